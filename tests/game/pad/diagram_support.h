#pragma once
// Fixtures of the controller drawing and the stick meters: a source that
// hands out a device, a draft profile, a centre and a family and writes
// down the picks, devices made from snapshots through the real snapshot
// translation, and the drawing placed on the kit's stage so that its
// logical units are the stage's (2 pixels a unit).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "droid/content/game_controller.h"
#include "droid/lang/exceptions.h"
#include "game/pad/PadControllerView.h"
#include "game/pad/PadInput.h"
#include "game/pad/PadModel.h"
#include "game/pad/PadStickMeter.h"
#include "pad_support.h"

namespace pad_test {

class DiagramSource : public orvek::PadControllerView::Source {
 public:
  explicit DiagramSource(orvek::PadModel::Translator translate)
      : translate(std::move(translate)), profile(orvek::PadModel::defaults().current()) {}

  const orvek::PadInput::Device* liveDevice() const override { return device; }
  const orvek::PadModel::Profile& draftProfile() const override {
    if (profileMissing)
      throw droid::IllegalStateException("Controller profile being edited not found");
    return profile;
  }
  const orvek::PadModel::Center* liveCenter() const override { return centre; }
  std::string drawnFamily() const override { return family; }
  // The tokens set for the control, else its glyph in the family.
  std::vector<orvek::PadModel::Token> symbolOf(const std::string& control) const override {
    const auto it = symbols.find(control);
    if (it != symbols.end()) return it->second;
    return orvek::PadModel::glyph(control, family, translate);
  }
  std::string actionText(const std::string& action) const override { return action; }
  // The text set for the action, else the action's name; "—" for none.
  std::string shortText(const std::string& action) const override {
    if (action.empty()) return unbound;
    const auto it = shorts.find(action);
    return it != shorts.end() ? it->second : action;
  }
  void componentPicked(const std::string& control) override {
    picks.push_back(control);
    if (onPick) onPick(control);
  }

  orvek::PadModel::Translator translate;
  const orvek::PadInput::Device* device = nullptr;
  orvek::PadModel::Profile profile;
  const orvek::PadModel::Center* centre = nullptr;
  std::string family = "xbox";
  std::map<std::string, std::string> shorts;
  std::map<std::string, std::vector<orvek::PadModel::Token>> symbols;
  std::string unbound = "\u2014";
  bool profileMissing = false;
  std::vector<std::string> picks;
  std::function<void(const std::string&)> onPick;  // run after a pick is written down
};

// Snapshots through the real translation under the source's profile; each
// update is 16 ms after the last.
struct Pads {
  const orvek::PadInput::Device* update(const droid::GameControllerState& state,
                                        const orvek::PadModel::Profile& profile,
                                        const orvek::PadModel::Center* centre = nullptr) {
    t += 16;
    input.update(state, t, &profile, centre);
    return input.device(state.id);
  }

  orvek::PadInput input;
  int64_t t = 1000;
};

// A controller the host could not map, with n raw buttons "B1" … "Bn".
inline droid::GameControllerState rawPad(const std::string& id, int n) {
  droid::GameControllerState s;
  s.id = id;
  s.name = "Raw " + id;
  s.connection = "usb";
  s.connected = true;
  s.mapped = false;
  for (int i = 0; i < n; ++i) s.raw.push_back({"B" + std::to_string(i + 1), "", false, 0});
  return s;
}

// The frame that puts the drawing's logical units on the stage's.
inline droid::RectF diagramFrame() { return {22, 110, 482, 358}; }

}  // namespace pad_test
