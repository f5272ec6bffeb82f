// What lies under a drop point: a view, the world tile, a HUD control or one
// of the HUD's hotkey slots. Screen pixels throughout.
#include <cmath>
#include <limits>

#include "game/core/MainActivity.h"
#include "game/hud/NativeHud.h"
#include "game/items/NativeDrag.h"
#include "game/world/WorldView.h"

namespace orvek {

namespace {

// Rounds down rather than toward zero, so -0.5 is tile -1 and not a second tile 0. Values beyond
// the int range are pinned to its ends, since casting them directly is undefined.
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
  // A hidden view cannot be hit, even though it may still have a position and size.
  if (view == nullptr || !view->isShown()) return false;
  int at[2] = {0, 0};
  view->getLocationOnScreen(at);
  const float left = static_cast<float>(at[0]), top = static_cast<float>(at[1]);
  // The left and top edges belong to the view, the right and bottom do not, so views side by side
  // never both claim a point.
  return left <= x && x < left + static_cast<float>(view->getWidth()) && top <= y &&
         y < top + static_cast<float>(view->getHeight());
}

std::optional<std::pair<int32_t, int32_t>> NativeDrag::tile(MainActivity* activity, float x,
                                                            float y) {
  const WorldView* world = activity ? activity->worldView.get() : nullptr;
  if (world == nullptr) return std::nullopt;
  const float size = world->tileSize.load();
  // Written as a negated "greater than" so that a size that is not a number is refused along with
  // zero, before the division below.
  if (!(size > 0) || !inside(world, x, y)) return std::nullopt;
  int at[2] = {0, 0};
  world->getLocationOnScreen(at);
  // The camera values are where tile 0 starts inside the view. With the view at 0, camera -64 and
  // tile size 32, x 10 gives 74 / 32, which is tile 2.
  const float originX = world->cameraX.load(), originY = world->cameraY.load();
  return std::make_pair(floorTile((x - static_cast<float>(at[0]) - originX) / size),
                        floorTile((y - static_cast<float>(at[1]) - originY) / size));
}

bool NativeDrag::hudControl(MainActivity* activity, float x, float y) {
  const NativeHud* hud = activity ? activity->hud.get() : nullptr;
  if (hud == nullptr || !inside(hud, x, y)) return false;
  int at[2] = {0, 0};
  hud->getLocationOnScreen(at);
  const float unit = hud->geometry.unit;
  // Control bounds are kept in HUD units, so the point is made relative to the HUD and divided by
  // the unit before comparing.
  const float u = (x - static_cast<float>(at[0])) / unit;
  const float v = (y - static_cast<float>(at[1])) / unit;
  for (const NativeHudGeometry::Bounds* r : hud->geometry.controls()) {
    if (r->x <= u && u < r->x + r->width && r->y <= v && v < r->y + r->height) return true;
  }
  return false;
}

int NativeDrag::hotbarSlot(MainActivity* activity, float x, float y) {
  const NativeHud* hud = activity ? activity->hud.get() : nullptr;
  if (hud == nullptr) return -1;
  // In binding order: a hotbar slot wins over a floating hotkey above it.
  for (size_t i = 0; i < hud->slots.size(); ++i) {
    const auto& slot = hud->slots[i];
    // An empty slot is skipped but keeps its index, so the result indexes hud->slots directly.
    if (slot && inside(slot->frame.get(), x, y)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace orvek
