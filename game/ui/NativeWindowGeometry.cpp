/*
 * Picks a modal window's frame sizes once, at construction; a square area (w equal to h) counts as
 * landscape.
 */
#include "game/ui/NativeWindowGeometry.h"

#include <algorithm>

namespace orvek {

NativeWindowGeometry::NativeWindowGeometry(float w, float h) {
  if (w < h) {
    width = w - 24;
    side = 21;
    top = 46;
    bottom = 25;
  } else {
    width = std::min(w - 28, 850.0f);
    side = 30;
    top = h < 500 ? 39 : 47;
    bottom = 29;
  }
}

}  // namespace orvek
