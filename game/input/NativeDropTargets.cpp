// What lies under a drop point: a view, the world tile, a HUD control or one
// of the HUD's hotkey slots. Screen pixels throughout.
#include <cmath>
#include <limits>

#include "game/input/CommandContext.h"
#include "game/input/HudControls.h"
#include "game/input/NativeDrag.h"
#include "game/world/WorldView.h"

namespace orvek {

namespace {

// Rounds down instead of toward zero, so a point just left of or above the origin gets a negative
// tile: -0.5 becomes -1, where a plain cast would give 0. Values past either end are clamped,
// because casting a floating value that int32_t cannot hold is undefined.
int32_t floorTile(float value) {
  const double f = std::floor(static_cast<double>(value));
  if (f <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  if (f >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(f);
}

}  // namespace

bool NativeDrag::inside(const droid::View* view, float x, float y) {
  if (view == nullptr || !view->isShown()) return false;
  int at[2] = {0, 0};
  view->getLocationOnScreen(at);
  const float left = static_cast<float>(at[0]), top = static_cast<float>(at[1]);
  // The left and top edges belong to the view, the right and bottom ones do not: at left 100 and
  // width 50, x = 149.5 is inside and 150 is not. Views side by side thus never share a point, and
  // a view of no size holds none.
  return left <= x && x < left + static_cast<float>(view->getWidth()) && top <= y &&
         y < top + static_cast<float>(view->getHeight());
}

std::optional<std::pair<int32_t, int32_t>> NativeDrag::tile(CommandContext* activity, float x,
                                                            float y) {
  const WorldView* world = activity ? activity->scene() : nullptr;
  if (world == nullptr) return std::nullopt;
  const float size = world->tileSize.load();
  // Written as a negation so that a not-a-number size is refused along with zero and negatives
  // before the divisions below.
  if (!(size > 0) || !inside(world, x, y)) return std::nullopt;
  int at[2] = {0, 0};
  world->getLocationOnScreen(at);
  const float originX = world->cameraX.load(), originY = world->cameraY.load();
  // Undoes the projection tile * size + camera: with the view at 100, the camera at -64 and tiles
  // of 32, x = 150 gives (150 - 100 + 64) / 32 = 3.56, so tile 3.
  return std::make_pair(floorTile((x - static_cast<float>(at[0]) - originX) / size),
                        floorTile((y - static_cast<float>(at[1]) - originY) / size));
}

bool NativeDrag::hudControl(CommandContext* activity, float x, float y) {
  const HudControls* hud = activity ? activity->hudControls() : nullptr;
  return hud != nullptr && hud->controlAt(x, y);
}

int NativeDrag::hotbarSlot(CommandContext* activity, float x, float y) {
  const HudControls* hud = activity ? activity->hudControls() : nullptr;
  return hud != nullptr ? hud->hotbarSlotAt(x, y) : -1;
}

}  // namespace orvek
