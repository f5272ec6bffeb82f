/*
 * Turns a zoom step into a tile count and pixel size: 1080 by 720 at step 2 gives 11 tiles of
 * about 65.5 pixels.
 */
#include "game/world/Camera.h"

#include <algorithm>

#include "droid/lang/exceptions.h"

namespace orvek {

float Camera::shortSide(int step) {
  if (step < 1 || step > 4) throw droid::IllegalArgumentException("Câmera de 1× a 4×.");
  return static_cast<float>(2 * step + 7);
}

float Camera::tileSize(int width, int height, int step) {
  return static_cast<float>(std::min(width, height)) / shortSide(step);
}

}  // namespace orvek
