/*
 * Converts hue and saturation to an RGB dye at full value once, in the constructor, and keeps
 * brightness apart so that pixel() can apply it to each pixel's shade.
 */
#include "game/art/MaterialColor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/jregex.h"
#include "droid/lang/numbers.h"

namespace orvek {

MaterialColor::MaterialColor(const std::string& recipe) {
  // The limit of -1 keeps trailing empty parts, so "30,0.5,1," counts as four and is refused.
  const std::vector<std::string> parts = droid::jstr::split(recipe, ",", -1);
  if (parts.size() != 3) throw droid::IllegalArgumentException("Invalid material recipe");
  const double h = droid::jstr::parseDouble(parts[0]);
  const double s = droid::jstr::parseDouble(parts[1]);
  const double v = droid::jstr::parseDouble(parts[2]);
  brightness = v;
  // NaN fails every comparison, so the range tests alone would let it through.
  if (!std::isfinite(h) || !std::isfinite(s) || !std::isfinite(v) || h < 0 || h >= 360 || s < 0 ||
      s > 1 || v <= 0 || v > 2) {
    throw droid::IllegalArgumentException("Invalid material colour");
  }
  // The largest component is c + m = 1 and the smallest is m. Hue 30 with saturation 0.5 gives c
  // 0.5, x 0.25 and m 0.5, hence red 1, green 0.75, blue 0.5.
  const double c = s;
  const double x = s * (1.0 - std::fabs(std::fmod(h / 60.0, 2.0) - 1.0));
  const double m = 1.0 - s;
  if (h < 60) {
    red = c + m, green = x + m, blue = m;
  } else if (h < 120) {
    red = x + m, green = c + m, blue = m;
  } else if (h < 180) {
    red = m, green = c + m, blue = x + m;
  } else if (h < 240) {
    red = m, green = x + m, blue = c + m;
  } else if (h < 300) {
    red = x + m, green = m, blue = c + m;
  } else {
    red = c + m, green = m, blue = x + m;
  }
}

// With that dye and brightness 1.5, a source red of 128 gives 192, 144, 96. A source red of 200
// would pass full shade, so it is held at 1; this keeps each channel within 255 and the mask from
// cutting off bits.
int MaterialColor::pixel(int argb) const {
  const uint32_t source = static_cast<uint32_t>(argb);
  const double shade =
      std::min(static_cast<double>((source >> 16) & 0xFF) / 255.0 * brightness, 1.0);
  auto channel = [shade](double component) {
    return static_cast<uint32_t>(std::floor(component * shade * 255.0 + 0.5)) & 0xFF;
  };
  return static_cast<int>((source & 0xFF000000u) | channel(red) << 16 | channel(green) << 8 |
                          channel(blue));
}

}  // namespace orvek
