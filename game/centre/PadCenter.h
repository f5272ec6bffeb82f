#pragma once
// The controller control centre: a full-screen dialog over the game in
// which the player maps controls to actions, tunes the sticks, manages the
// controller profiles and tries the result. It edits a draft of the
// bridge's configuration and hands it back only on save.
//
// The controller bridge (game/input) makes it through its `makeCenter` and
// reaches it only as a `ControlCentre`. UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "droid/content/looper.h"
#include "game/input/ControlCentre.h"
#include "game/pad/PadControllerView.h"
#include "game/pad/PadList.h"
#include "game/pad/PadModel.h"
#include "game/pad/PadWidgets.h"

namespace droid {
class Dialog;
class EditText;
class KeyEvent;
class View;
}  // namespace droid

namespace orvek {

class CommandContext;
class GameController;

class PadCenter : public PadControllerView::Source, public ControlCentre {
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

  enum Tab : int { Mapping = 0, Sensitivity = 1, Profiles = 2, Test = 3 };

  // Every widget; defined by the centre's implementation.
  struct Parts;

  // A layer over the tabs: a picker, a confirmation or the rename field.
  // While it exists its views are the only focus stops.
  struct Overlay {
    std::vector<std::shared_ptr<droid::View>> views;  // placed on the stage, in focus order
    std::unique_ptr<PadList::Rows> rows;
    std::shared_ptr<PadList> list;
    std::shared_ptr<droid::EditText> field;
  };

  // A choice of a confirmation: its button text and what it does.
  struct Option {
    std::string text;
    droid::Runnable run;
  };

  // A centre for the bridge, holding a weak reference to itself.
  static std::shared_ptr<PadCenter> make(GameController* controller);

  // Copies the bridge's configuration as the draft; shows nothing yet.
  explicit PadCenter(GameController* controller);
  ~PadCenter() override;
  PadCenter(const PadCenter&) = delete;
  PadCenter& operator=(const PadCenter&) = delete;

  // Source.
  const PadInput::Device* liveDevice() const override;
  const PadModel::Profile& draftProfile() const override;
  const PadModel::Center* liveCenter() const override;
  std::string drawnFamily() const override;
  std::vector<PadModel::Token> symbolOf(const std::string& control) const override;
  std::string actionText(const std::string& action) const override;
  std::string shortText(const std::string& action) const override;
  void componentPicked(const std::string& control) override;

  // From the bridge.
  void show() override;
  void connection() override;
  void edge(const std::string& control, const std::string& alternative, bool down,
            int64_t timeMs) override;
  void stick(const std::string& whole, const std::string& direction, int64_t timeMs) override;
  void values() override;
  const PadModel::Center* draftCenter(const std::string& device) const override;
  const std::shared_ptr<droid::Dialog>& shownDialog() const override { return dialog; }

  // The draft profile for writing. IllegalStateException "Controller profile
  // not found: <id>" when the draft has none of `draftId`.
  PadModel::Profile& editing();
  void build();
  void arrange();
  void showTab(Tab value);
  void refreshAll();
  void draftChanged();
  std::vector<PadModel::Token> defaultHint() const;
  // Ends a capture or an overlay; else closes, asking first when the draft
  // differs from the stored configuration.
  void requestClose();
  void save();
  void dismiss();
  void closeOverlay();
  void confirm(const std::string& title, const std::vector<PadModel::Token>& body,
               const std::vector<Option>& options);
  void cancelCapture();

  // The mapping tab's list: the drawing follows the selected action; the
  // remove button unbinds every control of the action.
  void actionSelected(const std::string& action);
  void removeAction(const std::string& action);

  // Binding capture: the next control or combination pressed is bound to
  // the action, confirming first what it displaces.
  void startCapture(const std::string& action);
  void captureResult(PadModel::Capture::Result result);
  void assign(const std::string& control, const std::string& action);
  // What a control of the drawing can do, as a list over the tabs.
  void picker(const std::string& control);
  // Selects a profile of the draft in the profiles tab; nothing for an id
  // the draft does not hold.
  void selectProfile(const std::string& id);
  // The profiles tab's buttons, on the selected profile.
  void useProfile();
  void createProfile();
  void duplicateProfile();
  void deleteProfile();
  void linkProfile();
  void resetProfile();
  // Asks whether to restore the preset mapping of the profile with the id.
  void restoreMappingQuestion(const std::string& id);
  // The rename layer over the selected profile.
  void renameField();

  // The sensitivity tab: calibration of the live controller's resting
  // sticks over 20 samples 50 ms apart, and restoring defaults (of the
  // sensitivity on that tab, of the edited profile's mapping elsewhere).
  void calibrate();
  void finishCalibration();
  void restore();

  // The test tab: a press or release for the test router, and the readings.
  void testEdge(const std::string& control, bool down, int64_t timeMs);
  void refreshReadings();

  // Focus and navigation. The focus stops in their order: the overlay's
  // parts while one is open, else the header, the open tab's parts and the
  // bottom bar, each only while visible, enabled and a stop.
  std::vector<PadPart*> stops() const;
  void focus(PadPart* part, bool ring);
  void cycleFocus(bool backwards);
  void moveFocus(int dx, int dy);
  void navigate(int keyCode);
  bool onKey(int keyCode, droid::KeyEvent& event);

  // The hint line.
  void hint(const std::vector<PadModel::Token>& tokens);
  void hintText(const std::string& text);
  void refreshHint();
  std::vector<PadModel::Token> glyph(const std::string& control) const;
  // The profile's name, else the text of its preset.
  std::string profileName(const PadModel::Profile& profile) const;

  std::string t(const std::string& key) const;
  std::string t(const std::string& key, const std::string& a) const;
  std::string t(const std::string& key, const std::string& a, const std::string& b) const;

  PadModel::Config draft;
  std::string draftId;
  std::string selectedId;
  PadStyle style;
  Tab tab = Mapping;
  PadModel::Capture capture;
  GameController* controller;
  CommandContext* activity;
  std::shared_ptr<droid::Dialog> dialog;
  std::shared_ptr<PadStage> stage;
  std::unique_ptr<Parts> parts;
  std::unique_ptr<Overlay> overlay;
  bool portrait = false;
  TestOutput testOutput;
  PadModel::Router testRouter{&testOutput};
  std::vector<PadModel::Token> heldHint;
  bool hintHeld = false;
  droid::Runnable captureTick;
  droid::Runnable calibrationTick;
  int64_t captureStart = 0;
  int samples = 0;
  double sums[4] = {0, 0, 0, 0};
  bool calibrating = false;
  std::string calibratingDevice;  // the device whose samples are summed
  std::string lastCombo;
  std::weak_ptr<PadCenter> self;
};

}  // namespace orvek
