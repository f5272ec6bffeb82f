/*
 * Turns sizes, depths and drawable levels into the coordinates the skin is drawn at. Every
 * function is static and keeps no state, so calls may come in any order. A count from repeats can
 * serve as the count for cuts, which yields the tile boundaries; an edge without length gives 0
 * and then a single position.
 */
#include "game/ui/CartoonGeometry.h"

#include <algorithm>
#include <cmath>

#include "droid/lang/exceptions.h"
#include "droid/lang/numbers.h"

namespace orvek {

int CartoonGeometry::corner(float size, int width, int height) {
  // NaN or a huge size must not reach the integer conversion.
  int half = std::min(width, height) / 2;
  float rounded = std::floor(size + 0.5f);
  if (!(rounded > 0.0f)) return 0;
  // The comparison comes before the cast, so a huge size takes half instead of overflowing int.
  int wanted = rounded >= static_cast<float>(half) ? half : static_cast<int>(rounded);
  return std::max(0, std::min(wanted, half));
}

int CartoonGeometry::repeats(float length, float tile) {
  if (!(tile > 0.0f)) {
    throw droid::IllegalArgumentException("Borda sem tamanho: " + droid::jstr::valueOf(tile));
  }
  if (!(length > 0.0f)) return 0;
  double count = std::floor(static_cast<double>(length) / tile + 0.5);
  // An edge millions of tiles long is no real frame: cap well inside int.
  if (count > 1e6) count = 1e6;
  // Rounds to the nearest count, so tiles stretch or shrink slightly: length 100 with tile 40
  // gives 3, while length 10 still gives 1.
  return std::max(1, static_cast<int>(count));
}

std::vector<int> CartoonGeometry::cuts(int start, int length, int count) {
  if (length < 0 || count < 0) {
    throw droid::IllegalArgumentException("Corte inválido: " + droid::jstr::valueOf(length) + "/" +
                                          droid::jstr::valueOf(count));
  }
  std::vector<int> out;
  out.reserve(static_cast<size_t>(count) + 1);
  out.push_back(start);
  for (int i = 1; i <= count; ++i) {
    // Each cut is computed from i, not from the previous cut, so rounding never accumulates:
    // length 10 in 4 gives offsets 0, 3, 5, 8, 10.
    float step = std::floor(
        static_cast<float>(i) * static_cast<float>(length) / static_cast<float>(count) + 0.5f);
    out.push_back(start + static_cast<int>(step));
  }
  return out;
}

float CartoonGeometry::ribbonCap(float height, float width) {
  return std::max(0.0f, std::min(0.5f * width, height * 43.0f / 52.0f));
}

float CartoonGeometry::press(float depth, float pressedDepth) { return depth - pressedDepth; }

std::vector<float> CartoonGeometry::face(float top, float bottom, float depth, float pressedDepth,
                                         bool pressed) {
  float faceBottom = bottom - depth;
  // With top 0, bottom 50, depth 8 and pressedDepth 3, the base ends at 50 raised and 45 pressed;
  // moving the pressed face down by press(8, 3) = 5 brings it back to 50.
  return {top, faceBottom, faceBottom + (pressed ? pressedDepth : depth)};
}

float CartoonGeometry::knob(float left, float right, float inset, bool on) {
  return on ? right - inset : left + inset;
}

float CartoonGeometry::fill(float from, float to, int level) {
  int clamped = std::clamp(level, 0, 10000);
  // Also works when from exceeds to: 200 to 100 at level 2500 gives 175.
  return from + (to - from) * static_cast<float>(clamped) / 10000.0f;
}

}  // namespace orvek
