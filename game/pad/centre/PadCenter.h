#pragma once
// The controller control centre: the looks of its buttons and the router
// output of its test tab.

#include <string>

#include "game/pad/PadModel.h"
#include "game/pad/PadWidgets.h"

namespace orvek {

class PadCenter {
 public:
  using Look = PadButton::Look;

  // The buttons' looks: fill, border, text colour, text size, weight and
  // corner radius. The captions named are translation keys.
  // "pad.cancel.capture".
  static constexpr Look SMALL{static_cast<int>(0xff30273eu),
                              static_cast<int>(0xff796388u),
                              static_cast<int>(0xffd6c8e8u),
                              10,
                              400,
                              4};
  // "pad.profile.delete".
  static constexpr Look DANGER{static_cast<int>(0xff3a2430u),
                               static_cast<int>(0xff8a5060u),
                               static_cast<int>(0xfff3a1a1u),
                               10.5f,
                               400,
                               4};
  // "pad.sens.calibrate", "pad.profile.use".
  static constexpr Look PRIMARY{static_cast<int>(0xff30273eu),
                                static_cast<int>(0xff796388u),
                                static_cast<int>(0xffd6c8e8u),
                                10.5f,
                                700,
                                4};
  // "pad.profile.create", "pad.profile.rename", "pad.profile.duplicate",
  // "pad.profile.link", "pad.profile.restore".
  static constexpr Look SECONDARY{static_cast<int>(0xff292332u),
                                  static_cast<int>(0xff64536eu),
                                  static_cast<int>(0xffc9bcd5u),
                                  10.5f,
                                  400,
                                  4};
  // "pad.save", the first button of the confirmation, "pad.confirm" of the
  // rename dialog.
  static constexpr Look SAVE{static_cast<int>(0xffc5a166u),
                             static_cast<int>(0xfff0d49au),
                             static_cast<int>(0xff211a22u),
                             12,
                             700,
                             5};
  // "pad.testConfig".
  static constexpr Look TEST{static_cast<int>(0xff30273eu),
                             static_cast<int>(0xff796388u),
                             static_cast<int>(0xffd6c8e8u),
                             11,
                             400,
                             5};
  // "pad.restore", the further buttons of the confirmation, "pad.cancelEdit"
  // of the rename dialog and of the option picker.
  static constexpr Look RESTORE{static_cast<int>(0xff292332u),
                                static_cast<int>(0xff64536eu),
                                static_cast<int>(0xffc9bcd5u),
                                11,
                                400,
                                5};
  // The tab buttons ("pad.tab.mapping", "pad.tab.sensitivity",
  // "pad.tab.profiles", "pad.tab.test") of the tabs not shown …
  static constexpr Look TAB_OFF{static_cast<int>(0xff1d1a29u),
                                static_cast<int>(0xff3e344bu),
                                static_cast<int>(0xffb6adc6u),
                                12,
                                700,
                                5};
  // … and of the tab shown.
  static constexpr Look TAB_ON{static_cast<int>(0xff48374bu),
                               static_cast<int>(0xffc6a15fu),
                               static_cast<int>(0xfff2d08eu),
                               12,
                               700,
                               5};

  // What the test tab's router would do in the game, kept instead of done.
  class TestOutput : public PadModel::Router::Output {
   public:
    void run(const std::string& action) override { lastRun = action; }
    void steer(const std::string& direction) override { lastSteer = direction; }

    // What the test tab reads out: the heading while one is held, else the
    // last action run; empty when neither.
    const std::string& reading() const { return lastSteer.empty() ? lastRun : lastSteer; }

    std::string lastRun;    // "" for none
    std::string lastSteer;  // "" when none or stopped
  };
};

}  // namespace orvek
