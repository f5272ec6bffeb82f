// The test tab: presses, releases and stick directions go to the centre's
// own router with the draft profile, and ten readings show what the
// controller holds and what the profile would do. Nothing reaches the game.
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "game/centre/PadCenter.h"
#include "game/centre/PadCenterShell.h"
#include "game/input/GameController.h"
#include "game/pad/PadGlyph.h"
#include "game/pad/PadInput.h"

namespace orvek {

namespace {

constexpr uint32_t kValueColor = 0xffe1d9e8u;
constexpr uint32_t kNoneColor = 0xff8c8299u;
constexpr uint32_t kActionColor = 0xfff3deb2u;

using Tokens = std::vector<PadModel::Token>;

PadModel::Token plain(std::string text) {
  return {PadModel::Token::Text, std::move(text), kValueColor};
}

// Two decimals; a value that rounds to zero reads without a sign.
std::string decimals(double value) {
  char out[32];
  std::snprintf(out, sizeof out, "%.2f", value);
  // The test is on the printed text because the sign survives rounding: -0.004 prints as "-0.00".
  if (std::string(out) == "-0.00") return "0.00";
  return out;
}

bool stickName(const std::string& name) {
  // Matches the bare stick name or one that starts with "ls." or "rs."; a longer name such as
  // "lsx" does not count.
  return name == "ls" || name == "rs" || name.rfind("ls.", 0) == 0 || name.rfind("rs.", 0) == 0;
}

}  // namespace

void PadCenter::testEdge(const std::string& control, bool down, int64_t timeMs) {
  if (down) {
    // Cleared before the router handles the press, so that clearing cannot wipe anything the press
    // itself puts in lastRun. A release skips this branch and leaves lastCombo standing, so the
    // combo can still be read after the buttons are let go.
    testOutput.lastRun.clear();
    const std::string& modifier = testRouter.heldModifier();
    // With "lb" held, pressing "a" gives "lb+a". A press with no modifier held, or of the modifier
    // itself, empties the combo.
    lastCombo = !modifier.empty() && modifier != control ? modifier + "+" + control : "";
    testRouter.press(control, timeMs);
  } else {
    testRouter.release(control, timeMs);
  }
  refreshReadings();
}

void PadCenter::refreshReadings() {
  // Without built views, or on another tab, this does nothing, so testEdge() can call it
  // unconditionally.
  if (!parts || tab != Test) return;
  auto& readings = parts->readings;
  const Tokens none = PadGlyph::text(t("pad.test.none"), static_cast<int>(kNoneColor));
  const PadInput::Device* d = liveDevice();
  if (!d) {
    for (const auto& reading : readings) reading->set(none);
    return;
  }
  const auto glyphs = [this, &none](const std::vector<std::string>& names) {
    if (names.empty()) return none;
    Tokens out;
    for (size_t i = 0; i < names.size(); ++i) {
      if (i > 0) out.push_back(plain("  "));
      for (PadModel::Token& token : glyph(names[i])) out.push_back(std::move(token));
    }
    return out;
  };
  std::vector<std::string> pressed;
  std::vector<std::string> dpad;
  for (const std::string& name : controller->input.held(*d)) {
    // D-pad directions go to reading 1. Stick names are dropped, because readings 2 and 3 show the
    // sticks as coordinates; everything else lands in reading 0.
    if (name.size() > 4 && name.rfind("dpad.", 0) == 0) {
      dpad.push_back(name);
    } else if (!stickName(name)) {
      pressed.push_back(name);
    }
  }
  readings[0]->set(glyphs(pressed));
  readings[1]->set(glyphs(dpad));

  using State = droid::GameControllerState;
  const PadModel::Profile& profile = draftProfile();
  for (int k = 0; k < 2; ++k) {
    const bool right = k == 1;
    // The X axis alone decides whether a stick counts as present.
    if (!d->hasAxis[right ? State::kRightX : State::kLeftX]) {
      readings[static_cast<size_t>(2 + k)]->set(none);
      continue;
    }
    double x = 0;
    double y = 0;
    PadInput::stick(*d, right, liveCenter(), right ? profile.right : profile.left, x, y);
    // y is shown with its sign turned. A y of 0 becomes -0.0 here, and decimals() brings it back
    // to "0.00".
    readings[static_cast<size_t>(2 + k)]->set(
        {plain(t("pad.test.coords", decimals(x), decimals(-y)))});
  }

  const auto percent = [this](double value) {
    // Rounds to the nearest whole percent: 0.456 reads as 46.
    return t("pad.percent", std::to_string(static_cast<long>(std::lround(value * 100))));
  };
  // One trigger axis is enough to show both triggers.
  if (d->hasAxis[State::kLeftTrigger] || d->hasAxis[State::kRightTrigger]) {
    Tokens out = glyph("lt");
    out.push_back(plain(" " + percent(d->axes[State::kLeftTrigger]) + "   "));
    for (PadModel::Token& token : glyph("rt")) out.push_back(std::move(token));
    out.push_back(plain(" " + percent(d->axes[State::kRightTrigger])));
    readings[4]->set(out);
  } else {
    readings[4]->set(none);
  }

  readings[5]->set(lastCombo.empty() ? none : glyph(lastCombo));
  const std::string& action = testOutput.reading();
  readings[6]->set(
      action.empty() ? none : PadGlyph::text(actionText(action), static_cast<int>(kActionColor)));
  readings[7]->set({plain(controller->modelName(d->family))});
  readings[8]->set({plain(t("pad.pc.connection." + d->connection))});

  const auto drift = [&percent](const PadInput::Drift& record) {
    // A record above 1, or NaN, fails the comparison and reads as 0 percent; 0.034 reads as 3.
    const double m = record.reading();
    return percent(m <= 1 ? m : 0);
  };
  readings[9]->set({plain(t("pad.glyph.ls.short") + " " + drift(d->leftDrift) + "   " +
                          t("pad.glyph.rs.short") + " " + drift(d->rightDrift))});
}

}  // namespace orvek
