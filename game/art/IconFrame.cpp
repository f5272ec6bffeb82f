/*
 * Picks one of three sources for an icon's rectangle, computes it in 64 bits and narrows it to the
 * 32-bit fields only after a shared bounds check. An atlas index comes first, then a sprite or the
 * item's own keys, and animation frames last. The branches leave bad coordinates for that check to
 * refuse.
 */
#include "game/art/IconFrame.h"

#include <limits>

#include "droid/lang/exceptions.h"
#include "game/common/Saturated.h"

namespace orvek {

IconFrame::IconFrame(const droid::JSONObject& item, int r, int W, int H, int f) {
  if (r < 1 || r > 8) throw droid::IllegalArgumentException("Invalid icon pixel ratio");
  const droid::JSONObject sprite = item ? item.optJSONObject("iconSprite") : nullptr;
  const droid::JSONObject animation = item ? item.optJSONObject("animation") : nullptr;
  // Products and sums in 64 bits: coordinates times the ratio may pass 32.
  int64_t x64, y64, w64, h64, fw64, fh64;
  // Atlas cells are already image pixels, so this branch leaves the ratio out. Index 35 is column
  // 3, row 1, which gives x 144 and y 48.
  if (item && item.has("iconIndex")) {
    const int n = intOf(item, "iconIndex", -1);
    if (n < 0 || n / ATLAS_COLUMNS >= H / ATLAS_CELL) {
      throw droid::IllegalArgumentException("Collection icon outside its atlas");
    }
    x64 = static_cast<int64_t>(n % ATLAS_COLUMNS) * ATLAS_CELL;
    y64 = static_cast<int64_t>(n / ATLAS_COLUMNS) * ATLAS_CELL;
    w64 = h64 = fw64 = fh64 = ATLAS_CELL;
  } else if (sprite || !animation) {
    const droid::JSONObject source = sprite ? sprite : item;
    // The sprite's value wins over the item's, and the item's over the whole image. W / r rounds
    // down, so a 65 pixel image at ratio 2 falls back to 32 * 2 = 64 and stays inside.
    auto read = [&](const char* key, int fallback) {
      const int own = item ? intOf(item, key, fallback) : fallback;
      return static_cast<int64_t>(source ? intOf(source, key, own) : own) * r;
    };
    x64 = source ? static_cast<int64_t>(intOf(source, "sx", 0)) * r : 0;
    y64 = source ? static_cast<int64_t>(intOf(source, "sy", 0)) * r : 0;
    w64 = read("frameWidth", W / r);
    h64 = read("frameHeight", H / r);
    fw64 = w64;
    fh64 = h64;
  } else {
    const droid::JSONArray frames = animation.optJSONArray("frames");
    const droid::JSONArray entry = frames && f >= 0 ? frames.optJSONArray(f) : nullptr;
    if (!entry || entry.length() != 4) {
      throw droid::IllegalArgumentException("Missing item icon source rectangle");
    }
    // A missing coordinate becomes negative and a missing size 0, so both fail the check below.
    x64 = static_cast<int64_t>(intOf(entry, 0, -1)) * r;
    y64 = static_cast<int64_t>(intOf(entry, 1, -1)) * r;
    w64 = static_cast<int64_t>(intOf(entry, 2, 0)) * r;
    h64 = static_cast<int64_t>(intOf(entry, 3, 0)) * r;
    fw64 = static_cast<int64_t>(intOf(animation, "frameWidth", 0)) * r;
    fh64 = static_cast<int64_t>(intOf(animation, "frameHeight", 0)) * r;
  }
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // The image bounds already limit the rectangle to 32 bits; the logical frame may exceed the
  // image, so it needs its own limit.
  if (x64 < 0 || y64 < 0 || w64 <= 0 || h64 <= 0 || w64 > fw64 || h64 > fh64 || x64 + w64 > W ||
      y64 + h64 > H || fw64 > kMax || fh64 > kMax) {
    throw droid::IllegalArgumentException("Icon rectangle outside source image or logical frame");
  }
  x = static_cast<int32_t>(x64);
  y = static_cast<int32_t>(y64);
  width = static_cast<int32_t>(w64);
  height = static_cast<int32_t>(h64);
  frameWidth = static_cast<int32_t>(fw64);
  frameHeight = static_cast<int32_t>(fh64);
}

}  // namespace orvek
