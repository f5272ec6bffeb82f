// The guild-war overlay's touches: the result screen's stats button, the big
// map's pings and kind bar, the minimap-mode map, the spectator's exit and
// cave buttons, the score bar, the plate row and the treasury. A down only
// says whether the overlay keeps the gesture; commands run on release.

#include <algorithm>
#include <cmath>
#include <string>

#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/hud/GuildHud.h"
#include "game/hud/NativeHud.h"
#include "game/input/CommandContext.h"

namespace orvek {

// The answer stays false unless touch() runs to its return.
bool GuildHud::onTouchEvent(droid::MotionEvent& event) {
  const float x = event.getX() / hud->unit, y = event.getY() / hud->unit;
  // Downs and moves go through the same tests as a release, but only tell whether the point
  // belongs to the overlay.
  const bool released = event.getActionMasked() == droid::MotionEvent::ACTION_UP;
  bool taken = false;
  guard("game", [&] { taken = touch(x, y, released); });
  return taken;
}

// Shared by drawing, touch and painted(), so the three agree. In portrait the button is centred
// under the score panel, lower when the name plate is open; otherwise it stands 10 to the panel's
// right. The tops are fixed because a spectator's panel always stands at 13.
droid::RectF GuildHud::exitButton() const {
  const float W = panelWidth, X = panelX;
  if (hud->geometry.portrait) {
    const float left = X + (W - 62) / 2, top = panelsOpen ? 106.0f : 59.0f;
    return droid::RectF(left, top, left + 62, top + 26);
  }
  return droid::RectF(X + W + 10, 20, X + W + 72, 46);
}

// Lists rectangles around what onDraw paints, grown for shadows and outlines. The conditions
// repeat those of the drawing, so a part added or moved there needs its change here.
std::vector<droid::RectF> GuildHud::painted() const {
  std::vector<droid::RectF> out;
  if (!war) return out;
  const float W = panelWidth, X = panelX, CX = X + W / 2;
  const bool watching = spectating();
  const bool result = Json::text(war, "phase") == "result";
  // A spectator's score panel stands at the top; its shadow and border reach
  // a little past its rectangle.
  const float Y = watching ? 13.0f : panelY;
  out.emplace_back(X - 2, Y - 3, X + W + 2, Y + (panelsOpen ? 89.0f : 43.0f));
  if (panelsOpen && !watching && !result) out.emplace_back(CX - 92, Y + 89, CX + 92, Y + 119);
  if (treasuryOpen) out.emplace_back(X - 1, panelY + 124, X + W + 1, panelY + 241);
  if (war.optLong("respawn", 0) > 0) {
    const float DX = hudWidth / 2, DY = hudHeight / 2 + 88;
    out.emplace_back(DX - 126, DY - 52, DX + 126, DY + 53);
  } else if (war.optLong("shield", 0) > 0) {
    // The shield's countdown: one line of text at most 175 wide.
    const float DX = hudWidth / 2, DY = hudHeight / 2 + 35;
    // Half of 175 is 87.5, and the outline adds 1 more, which 89 covers.
    out.emplace_back(DX - 89, DY - 12, DX + 89, DY + 10);
  }
  if (watching && !result) out.push_back(exitButton());
  if (result) {
    const float top = hudHeight / 2 - 112, DX = hudWidth / 2;
    out.emplace_back(DX - 175, top - 1, DX + 175, top + 246);
  } else if (bigMap) {
    // Worked out anew instead of read from mapRect, which holds the new place only after the next
    // draw.
    const float G = std::min((hudHeight - 112) * 4 / 3, hudWidth - 40);
    const float left = (hudWidth - G) / 2, top = (hudHeight - 0.75f * G) / 2 - 8;
    out.emplace_back(left - 8, top - 33, left + G + 8, top + 0.75f * G + 53);
  } else {
    const auto& M = hud->geometry.minimap;
    out.emplace_back(M.x, M.y, M.x + M.width, M.y + M.height);
  }
  return out;
}

// Tests the layers from the most exclusive down: result, fade, big map, minimap, spectator
// buttons, score panel. The first that claims the point decides, and false leaves the touch to
// others.
bool GuildHud::touch(float x, float y, bool released) {
  if (!war) return false;
  auto send = [this](const droid::JSONObject& body) {
    if (hud->sendAction) hud->sendAction("gvg", body);
  };
  const float W = panelWidth, X = panelX, Y = panelY, CX = X + W / 2;
  const bool watching = spectating();

  // The result screen keeps every touch, even outside its box, so nothing beneath it can be
  // operated.
  if (Json::text(war, "phase") == "result") {
    if (released && std::fabs(x - hudWidth / 2) < 115 && y > hudHeight / 2 + 65 &&
        y < hudHeight / 2 + 98) {
      send(Json::obj("op", "stats"));
    }
    return true;
  }
  // Touches during a fade are swallowed, so a second press cannot start it again.
  if (fade != Fade::None) return true;

  if (bigMap) {
    if (!released) return true;
    // The right and bottom edges are excluded, so a press does not count as the cell just past the
    // area.
    const bool columns = x >= mapRect.left && x < mapRect.right;
    if (columns && y >= mapRect.top && y < mapRect.bottom) {
      if (!watching) {
        // The cell under the press, held to the 64-bit range whatever the
        // area's corner and size.
        const auto cell = [](long long origin, long long length, double offset, double size) {
          return saturatedAdd(origin, saturated<long long>(
                                          std::trunc(static_cast<double>(length) * offset / size)));
        };
        const long long cx = cell(war.optLong("x", 0), war.optLong("width", 0), x - mapRect.left,
                                  static_cast<double>(mapRect.width()));
        const long long cy = cell(war.optLong("y", 0), war.optLong("height", 0), y - mapRect.top,
                                  static_cast<double>(mapRect.height()));
        send(Json::obj("op", "ping", "kind", pingKind, "x", cx, "y", cy));
      }
      // A release on the map closes it for players and spectators alike; only a player's sends a
      // ping.
      bigMap = false;
    } else if (columns && y >= mapRect.bottom + 6 && y <= mapRect.bottom + 44) {
      if (watching) {
        send(Json::obj("op", "exit"));
      } else {
        // On a bar 500 wide an offset of 320 gives 3.2 and kind 3. The cap guards against rounding
        // up to 5 at the right edge. The map stays open for the ping itself.
        pingKind =
            std::min(static_cast<int>(std::trunc(5 * (x - mapRect.left) / mapRect.width())), 4);
      }
    } else {
      bigMap = false;
    }
    invalidate();
    return true;
  }

  const auto& M = hud->geometry.minimap;
  if (x >= M.x && x <= M.x + M.width && y >= M.y && y <= M.y + M.height) {
    if (released) {
      bigMap = true;
      // The big map and the open panels exclude each other from this side: opening the map also
      // closes the treasury.
      setPanels(false, false);
      invalidate();
    }
    return true;
  }
  if (watching) {
    const droid::RectF exit = exitButton();
    if (exit.width() > 0 && exit.height() > 0 && x >= exit.left && x < exit.right &&
        y >= exit.top && y < exit.bottom) {
      if (released) send(Json::obj("op", "exit"));
      return true;
    }
    const auto& P = hud->geometry.pvp;
    const auto& F = hud->geometry.follow;
    if (x >= P.x && x <= F.x + F.width && y >= P.y && y <= P.y + P.height) {
      if (released) {
        // Sends no command here: it halts the player's movement and starts the fade to black.
        activity->stopMoving();
        beginFade(Fade::Out);
      }
      return true;
    }
    // Undoes the upward shift of the spectator's score panel, so the tests below serve both cases.
    y += Y - 13;
  }
  if (x < X || x > X + W || y < Y) return false;
  if (y <= Y + 40) {
    if (released) {
      setPanels(!panelsOpen, false);
      invalidate();
    }
    return true;
  }
  if (!panelsOpen) return false;
  // The open name plate keeps its touches but does nothing with them.
  if (y <= Y + 90) return true;
  if (watching) return false;
  if (y <= Y + 120 && std::fabs(x - CX) <= 91) {
    if (released) {
      // The gap between the two plates counts as the menu's.
      if (x < CX - 8) {
        send(Json::obj("op", "menu"));
      } else {
        setPanels(true, !treasuryOpen);
        invalidate();
      }
    }
    return true;
  }
  if (!treasuryOpen) return false;
  if (y >= Y + 125 && y <= Y + 239) {
    if (released) {
      // A release anywhere on the treasury closes it and leaves the name plate open.
      setPanels(true, false);
      invalidate();
    }
    return true;
  }
  return false;
}

}  // namespace orvek
