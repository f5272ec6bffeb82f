// The player's movement intent: the held direction keys, the touch pad and
// the controller write it; the world view's step motion walks it.
#include <memory>
#include <string>
#include <utility>

#include "game/input/CommandContext.h"
#include "game/input/GameController.h"
#include "game/input/HudControls.h"
#include "game/input/PlayerCommands.h"
#include "game/net/GameSocket.h"
#include "game/pvp/GuildScene.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/world/WorldView.h"

namespace orvek {

namespace {

using droid::KeyEvent;

bool horizontalKey(int code) {
  return code == KeyEvent::KEYCODE_A || code == KeyEvent::KEYCODE_D ||
         code == KeyEvent::KEYCODE_DPAD_LEFT || code == KeyEvent::KEYCODE_DPAD_RIGHT;
}
bool verticalKey(int code) {
  return code == KeyEvent::KEYCODE_W || code == KeyEvent::KEYCODE_S ||
         code == KeyEvent::KEYCODE_DPAD_UP || code == KeyEvent::KEYCODE_DPAD_DOWN;
}

}  // namespace

void PlayerCommands::keyboardIntent() {
  auto held = [this](int a, int b) {
    for (int code : heldDirectionKeys) {
      if (code == a || code == b) return 1;
    }
    return 0;
  };
  int dx = held(32, 22) - held(29, 21);
  int dy = held(47, 20) - held(51, 19);
  if (dx != 0 && dy != 0) {
    for (auto code = heldDirectionKeys.rbegin(); code != heldDirectionKeys.rend(); ++code) {
      if (horizontalKey(*code)) {
        dy = 0;
        break;
      }
      if (verticalKey(*code)) {
        dx = 0;
        break;
      }
    }
  }
  if (!state.gameBuilt ||
      (windows.openDialog && windows.windowKey != "inventory" && windows.windowKey != "skills")) {
    dx = 0;
    dy = 0;
  }
  const bool held_ = dx != 0 || dy != 0;
  // Walking by hand gives up the walk up to a character.
  if (held_) approach = {};
  if (heldDirection == std::make_pair(dx, dy) && moving == held_) return;
  heldDirection = {dx, dy};
  moving = held_;
  sendIntent();
}

void PlayerCommands::sendIntent() {
  WorldView* worldView = activity.scene();
  if (!state.gameBuilt || !worldView) return;
  if (!state.socket || !state.socket->isReady() || GuildScene::locked(state.player())) {
    worldView->setIntent(0, 0);
    return;
  }
  worldView->setIntent(heldDirection.first, heldDirection.second);
}

void PlayerCommands::stopMoving() {
  approach = {};
  controller->stopWalking();
  HudControls* hud = activity.hudControls();
  if (hud) hud->resetJoystick();
  moving = false;
  heldDirection = {0, 0};
  heldDirectionKeys.clear();
  // The same gate as any intent: in the world, with a world view.
  sendIntent();
}

void PlayerCommands::walkTo(int x, int y) {
  approach = {};
  walk(x, y, droid::Runnable());
}

void PlayerCommands::walk(int x, int y, droid::Runnable onError) {
  controller->stopWalking();
  HudControls* hud = activity.hudControls();
  if (hud) hud->resetJoystick();
  moving = false;
  heldDirection = {0, 0};
  heldDirectionKeys.clear();
  sendIntent();
  droid::JSONObject body;
  body.put("x", x);
  body.put("y", y);
  actionAfter("move", body, droid::Runnable(), std::move(onError));
}

int PlayerCommands::walkStep(droid::JSONObject step) {
  // The world view's step motion calls this under its scene lock, and the
  // sender takes the connection's lock inside: the scene first, then the
  // connection. The held reference keeps the connection for the call.
  const std::shared_ptr<GameSocket> connection = state.socket;
  if (!state.gameBuilt || !connection || !connection->isReady()) return 0;
  const int sequence = actionAfter("walkStep", std::move(step), droid::Runnable());
  return sequence > 0 ? sequence : 0;
}

void PlayerCommands::onWindowFocusChanged(bool hasFocus) {
  if (hasFocus || heldDirectionKeys.empty()) return;
  heldDirectionKeys.clear();
  keyboardIntent();
}

}  // namespace orvek
