#pragma once
// Text shaping with font fallback: UTF-16 text and a paint become glyph runs,
// one advance per UTF-16 unit and the total width (HarfBuzz, left to right).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "droid/graphics/gfx.h"
#include "droid/graphics/text_hook.h"
#include "droid/graphics/typeface.h"

namespace droid {
class Paint;
}

namespace droid::gfx {

// The resolved face record of the paint's typeface, else of Typeface::DEFAULT.
const Typeface::Impl& resolveTypeface(const Paint& paint);

Shaped shape(std::u16string_view text, const Paint& paint);
// The same shaping without a copy: a hit of the shaped-text cache hands out
// the cached result itself, shared and never changed, valid as long as it is
// held. Looking up makes no allocation; only shaping anew does.
std::shared_ptr<const Shaped> shapeShared(std::u16string_view text, const Paint& paint);

// The text's advances written to advances (one per UTF-16 unit), and its
// total advance, as shape() gives them.
float shapeAdvances(std::u16string_view text, const Paint& paint, float* advances);

// While one lives, measurements on this thread (shapeAdvances) that miss the
// cache of shaped texts shape into the thread's kept storage and are not
// cached: for trials, such as the sizes that automatic text sizing tries,
// that would fill the cache with results no one draws. Hits are still read.
class TrialShaping {
 public:
  TrialShaping();
  ~TrialShaping();
  TrialShaping(const TrialShaping&) = delete;
  TrialShaping& operator=(const TrialShaping&) = delete;
};

// Appends the outline of the shaped text with its origin at (x, y), plus the
// underline and strike-through bars the paint asks for.
void textOutline(const Shaped& shaped, const Paint& paint, double x, double y, PathData& path);

// Installs shape and textOutline as the canvas's text services (once).
void installTextServices();

// The limits of the cache of shaped texts: its entries, the longest text it
// keeps, and the UTF-16 units its entries hold in all.
inline constexpr uint32_t kShapeCacheEntries = 4096;
inline constexpr size_t kShapeCacheLongestText = 4096;
inline constexpr size_t kShapeCacheUnits = size_t{1} << 18;

// Shaping counters, for tests and benchmarks: how many texts were shaped
// (cache misses) and served from the shaped-text cache, the UTF-16 units
// shaped in all, and the longest text shaped since the cache was last
// emptied for a test.
struct ShapeStats {
  long long shaped = 0;
  long long cached = 0;
  long long units = 0;
  long long longest = 0;
};
ShapeStats shapeStats();

}  // namespace droid::gfx
