#include "game/art/NativeNameLayout.h"

#include <algorithm>
#include <cmath>

namespace orvek {

namespace {

// An anchor past any screen (an actor a server put far away) is held within
// 2^24 px of the origin, which leaves the line's own offsets room in 32 bits
// at every scale; NaN gives 0.
int32_t roundHalfUp(float v) {
  constexpr double kFar = 16777216.0;
  const double r = std::floor(static_cast<double>(v) + 0.5);
  if (std::isnan(r)) return 0;
  return static_cast<int32_t>(std::clamp(r, -kFar, kFar));
}

}  // namespace

int NativeNameLayout::healthPercent(float current, float maximum) {
  double v = current;
  if (!std::isnan(v) && v <= 0) v = 0;
  // A maximum of 1 or less leaves a fraction as it is and never divides by 0.
  if (maximum > 1 || std::isnan(maximum)) v /= maximum;
  v = std::ceil(v * 100);
  if (std::isnan(v)) return 0;
  if (v >= 100) return 100;
  return static_cast<int>(v);
}

int NativeNameLayout::healthTone(int percent) {
  if (percent > 92) return 0;
  if (percent > 60) return 1;
  if (percent > 30) return 2;
  if (percent > 8) return 3;
  if (percent > 3) return 4;
  return 5;
}

int32_t NativeNameLayout::healthColor(int percent) { return HEALTH_COLORS[healthTone(percent)]; }

int NativeNameLayout::scale(float tile) {
  const double s = std::floor(static_cast<double>(tile) / 32 + 0.5);
  return s >= 1 ? static_cast<int>(std::min(s, 65536.0)) : 1;
}

NativeNameLayout::NameLine::NameLine(float x, float y, int w, int h, int percent, int s)
    : scale(s),
      centerX(roundHalfUp(x)),
      nameLeft(centerX - s * ((w + 1) / 2)),
      nameTop(roundHalfUp(y) - s * (std::max(h - 11, 0) + 16)),
      nameWidth(w * s),
      lineHeight(h * s),
      barLeft(centerX - 16 * s),
      barTop(roundHalfUp(y) - 4 * s),
      barWidth(31 * s),
      barHeight(4 * s),
      fillLeft(centerX - 15 * s),
      fillTop(roundHalfUp(y) - 3 * s),
      fillWidth(s * static_cast<int32_t>(std::trunc(static_cast<double>(percent) / 100 * 29))),
      fillHeight(2 * s),
      iconLeft(nameLeft + w * s + 2 * s),
      iconTop(nameTop + s * ((h - 11) / 2)),
      iconSize(11 * s) {}

}  // namespace orvek
