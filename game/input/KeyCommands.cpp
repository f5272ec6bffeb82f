// The keyboard command layer of the game activity: the keys no window took
// arrive here and are tried in a fixed order (screen keys, the ignore rules,
// the keybind table, then the built-in keys of chat, walking, interaction,
// hotkey slots, the skills window and Escape).
#include <string>

#include "droid/app/ui_host.h"
#include "droid/graphics/geometry.h"
#include "droid/lang/numbers.h"
#include "droid/view/view_misc.h"
#include "game/input/CommandContext.h"
#include "game/input/HudControls.h"
#include "game/input/PlayerCommands.h"
#include "game/input/TutorialSteps.h"
#include "game/pvp/GuildScene.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "platform/platform.h"

namespace orvek {

namespace {

using droid::KeyEvent;

bool movementKey(int code) {
  return code == KeyEvent::KEYCODE_DPAD_UP || code == KeyEvent::KEYCODE_DPAD_DOWN ||
         code == KeyEvent::KEYCODE_DPAD_LEFT || code == KeyEvent::KEYCODE_DPAD_RIGHT ||
         code == KeyEvent::KEYCODE_A || code == KeyEvent::KEYCODE_D ||
         code == KeyEvent::KEYCODE_S || code == KeyEvent::KEYCODE_W;
}

// A text field has the caret: the keys are its own, also before the field's
// first layout (a chat just opened by a press).
bool typing() {
  droid::UiHost* host = droid::UiHost::get();
  const droid::UiHost::Window* window = host ? host->keyWindow() : nullptr;
  if (!window || !window->attached || !window->focused) return false;
  const droid::View* focused = window->focused;
  return focused->enabled && focused->onCheckIsTextEditor();
}

// The chat popover lies in the game's content frame while it is open.
droid::View* chatPanel(const WindowShell& windows) {
  return windows.contentFrame
             ? windows.contentFrame->findViewWithTag(droid::Obj(std::string("chat.popover")))
             : nullptr;
}

bool chatShown(const WindowShell& windows) { return chatPanel(windows) != nullptr; }

// The open chat has the keyboard (its composer, or its panel while the
// composer cannot write): no key of it is a game command.
bool chatHasKeys(const WindowShell& windows) {
  const droid::View* panel = chatPanel(windows);
  return panel && panel->hasFocus();
}

// "Imagens/Orvek Devizu": the saved file's folder and its parent.
std::string shotFolder(const std::string& path) {
  const std::size_t file = path.find_last_of('/');
  if (file == std::string::npos || file == 0) return path;
  const std::string folder = path.substr(0, file);
  const std::size_t parent = folder.find_last_of('/');
  if (parent == std::string::npos) return folder;
  const std::size_t above = parent == 0 ? std::string::npos : folder.find_last_of('/', parent - 1);
  return folder.substr(above == std::string::npos ? 0 : above + 1);
}

}  // namespace

bool PlayerCommands::onKeyDown(int keyCode, droid::KeyEvent& event) {
  const bool repeated = event.getRepeatCount() > 0;
  const int meta = event.getMetaState();
  const KeyChord chord{keyCode, (meta & droid::KeyEvent::META_CTRL_ON) != 0,
                       (meta & droid::KeyEvent::META_ALT_ON) != 0,
                       (meta & droid::KeyEvent::META_SHIFT_ON) != 0};
  if ((keyCode == KeyEvent::KEYCODE_F11 || keyCode == KeyEvent::KEYCODE_F12) && !chord.ctrl &&
      !chord.alt) {
    if (repeated) return true;
    if (keyCode == KeyEvent::KEYCODE_F11) {
      platform::toggleFullscreen();
      return true;
    }
    std::weak_ptr<CommandContext> weak = activity.sharedCommandContext();
    platform::captureScreen([weak](const std::string& path, const std::string& error) {
      std::shared_ptr<CommandContext> self = weak.lock();
      if (!self) return;
      if (!error.empty()) {
        self->notices().toast(self->t("main.screenshot.failed", error), true);
      } else {
        self->notices().toast(self->t("main.screenshot.saved", shotFolder(path)), false);
      }
    });
    return true;
  }
  if (!state.gameBuilt || !state.snapshot || typing()) return false;
  if (chatHasKeys(windows) && keyCode != KeyEvent::KEYCODE_ESCAPE) return false;
  useKeybinds();
  if (windows.openDialog && windows.windowKey != "inventory" && windows.windowKey != "skills")
    return false;
  // The tutorial's keys are its own only while nothing else may want them:
  // an open chat or a waiting area selection keeps Escape and Enter.
  if (!windows.openDialog && areaSelection.empty() && !chatShown(windows) && !chord.ctrl &&
      !chord.alt && !chord.shift) {
    TutorialSteps* tutorial = activity.tutorial();
    if (tutorial && tutorial->shortcut(keyCode, repeated)) return true;
  }
  if (GuildScene::spectator(state.player()) && !movementKey(keyCode) &&
      keyCode != KeyEvent::KEYCODE_ESCAPE)
    return true;
  switch (keyCode) {
    case KeyEvent::KEYCODE_UNKNOWN:
    case KeyEvent::KEYCODE_ALT_LEFT:
    case KeyEvent::KEYCODE_ALT_RIGHT:
    case KeyEvent::KEYCODE_SHIFT_LEFT:
    case KeyEvent::KEYCODE_SHIFT_RIGHT:
    case KeyEvent::KEYCODE_TAB:
    case KeyEvent::KEYCODE_CTRL_LEFT:
    case KeyEvent::KEYCODE_CTRL_RIGHT:
      return false;
    default:
      break;
  }
  const std::string bound = boundControl(chord);
  if (!bound.empty()) {
    if (!repeated) runControl(bound);
    return true;
  }
  if (keyCode == KeyEvent::KEYCODE_ENTER || keyCode == KeyEvent::KEYCODE_NUMPAD_ENTER) {
    if (!repeated) activity.chatFromKeyboard();
    return true;
  }
  if (movementKey(keyCode)) {
    if (std::find(heldDirectionKeys.begin(), heldDirectionKeys.end(), keyCode) ==
        heldDirectionKeys.end()) {
      heldDirectionKeys.push_back(keyCode);
    }
    keyboardIntent();
    return true;
  }
  if (chord.ctrl || chord.alt) return false;
  switch (keyCode) {
    case KeyEvent::KEYCODE_E:
      if (!repeated) interactNearest();
      return true;
    case KeyEvent::KEYCODE_Q:  // hotkey slots 1 to 3
    case KeyEvent::KEYCODE_R:
    case KeyEvent::KEYCODE_F:
      if (!repeated)
        activateSlot(keyCode == KeyEvent::KEYCODE_Q ? 0 : keyCode == KeyEvent::KEYCODE_R ? 1 : 2);
      return true;
    case KeyEvent::KEYCODE_K:
      if (!repeated) {
        if (windows.windowKey == "skills") {
          windows.closeDialog();
        } else {
          windows.skills();
        }
      }
      return true;
    case KeyEvent::KEYCODE_ESCAPE:
      if (activity.dismissChat()) return true;
      if (!areaSelection.empty()) {
        areaSelection.clear();
        notices.toast(activity.t("main.area.cancelled"), false);
        return true;
      }
      state.targetId.clear();
      stopMoving();
      action("stop", droid::JSONObject());
      return true;
    default:
      return false;
  }
}

bool PlayerCommands::onKeyUp(int keyCode, droid::KeyEvent&) {
  if (!movementKey(keyCode)) return false;
  const auto held = std::find(heldDirectionKeys.begin(), heldDirectionKeys.end(), keyCode);
  if (held == heldDirectionKeys.end()) return false;
  heldDirectionKeys.erase(held);
  keyboardIntent();
  return true;
}

void PlayerCommands::runControl(const std::string& name) {
  HudControls* hud = activity.hudControls();
  if (!hud || GuildScene::spectator(state.player())) return;
  if (name.rfind("slot", 0) == 0) {
    activateSlot(droid::jstr::parseInt(name.substr(4), 10) - 1);
  } else if (name.rfind("spell", 0) == 0) {
    cast(hud->classSpell(droid::jstr::parseInt(name.substr(5), 10) - 1));
  } else if (name == "target") {
    attackSelected();
  } else if (name == "loot") {
    collectLoot();
  } else if (name == "ranking") {
    droid::JSONObject body;
    body.put("view", "ranking");
    action("socialView", body);
  } else if (name == "heal" || name == "speed") {
    const droid::JSONObject skill = hud->supportSkill(name == "heal" ? 0 : 1);
    if (skill.length() > 0) {
      cast(skill);
    } else {
      notices.toast(activity.t("main.skills.unavailable"), true);
    }
  } else if (name == "inventory" && windows.windowKey == "inventory") {
    windows.closeDialog();
  } else if (const std::shared_ptr<droid::View> view = hud->keybindControl(name)) {
    view->performClick();
  }
}

}  // namespace orvek
