// The keys of the controls on the HUD: the badge beside each control, the
// key label inside each hotbar slot and the tooltips of the control
// buttons, the chat button and the eleven hotkey slots. A pure redraw from
// the control table and the keybind table, run after every HUD build and
// every keybind change.
#include <memory>
#include <optional>
#include <string>

#include "droid/data/json.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/numbers.h"
#include "droid/lang/system.h"
#include "droid/view/view.h"
#include "game/input/CommandContext.h"
#include "game/input/GameController.h"
#include "game/input/HudControls.h"
#include "game/input/PlayerCommands.h"

namespace orvek {

namespace {

std::string tooltip(const std::string& caption, const std::string& label) {
  return label.empty() ? caption : caption + " (" + label + ")";
}

}  // namespace

void PlayerCommands::keyBadges() {
  HudControls* hud = activity.hudControls();
  if (!hud) return;
  auto firstLabel = [this](const std::string& name) {
    const std::vector<KeyChord> chords = keybindChords(name);
    return chords.empty() ? std::string() : keyLabel(chords.front());
  };
  for (const KeyControl& c : keyControls()) {
    const std::string label = firstLabel(c.name);
    if (c.name.rfind("slot", 0) == 0) {
      hud->setSlotKey(droid::jstr::parseInt(c.name.substr(4), 10) - 1, label);
    } else {
      hud->setKeyBadge(c.name, label);
    }
  }
  for (const KeyControl& c : keyControls()) {
    if (c.name.rfind("slot", 0) == 0) continue;
    const std::shared_ptr<droid::View> view = hud->keybindControl(c.name);
    if (!view) continue;
    std::string caption;
    if (c.name.rfind("spell", 0) == 0) {
      // A class without its five spells (inconsistent data) keeps the
      // table's caption; the spell buttons tell of it themselves.
      try {
        caption =
            hud->classSpell(droid::jstr::parseInt(c.name.substr(5), 10) - 1).optString("name", "");
      } catch (const droid::Exception& e) {
        if (loggedOnce_.insert("badge spell").second) {
          droid::Log::w("OrvekGame", std::string("Spell caption unavailable: ") + e.what());
        }
      }
    } else if (c.name == "heal" || c.name == "speed") {
      caption = hud->supportSkill(c.name == "heal" ? 0 : 1).optString("name", "");
    }
    if (caption.empty()) caption = activity.t(c.caption);
    view->tooltipText = tooltip(caption, firstLabel(c.name));
  }
  // Enter opens the chat whatever the table says: it is a reserved key.
  if (const std::shared_ptr<droid::View> chat = hud->padControl("chat")) {
    chat->tooltipText = tooltip(activity.t("keybind.chat"), keyLabel(KeyChord{66}));
  }
  controller->refreshHud();
  // The first three hotbar slots also answer to Q, R and F while no control
  // has taken them.
  static constexpr int kBuiltIn[] = {45, 46, 34};
  for (int i = 0; i < 11; ++i) {
    const std::shared_ptr<droid::View> button = hud->slotButton(i);
    if (!button) continue;
    if (i >= 7) {
      button->tooltipText = activity.t("keybind.floating", std::to_string(i - 6));
      continue;
    }
    const std::string slot = "slot" + std::to_string(i + 1);
    std::string label = firstLabel(slot);
    if (i < 3 && boundControl(KeyChord{kBuiltIn[i]}).empty()) {
      const std::string builtIn = keyLabel(KeyChord{kBuiltIn[i]});
      label = label.empty() ? builtIn : label + ", " + builtIn;
    }
    button->tooltipText = tooltip(activity.t("keybind.control." + slot), label);
  }
}

}  // namespace orvek
