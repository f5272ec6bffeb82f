#pragma once
// Rasterised glyphs for text drawing: the coverage of one glyph of one font at
// one size, placed at one sub-pixel phase under an axis-aligned transform, as
// an 8-bit mask. Drawing the same text again composites the cached masks
// instead of filling every glyph outline anew. One process-wide cache,
// bounded in bytes (least recently used masks go first), safe to use from any
// thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "droid/graphics/gfx.h"
#include "droid/graphics/text_hook.h"

namespace droid::gfx {

// How text is drawn: through cached glyph masks where the paint and the
// transform allow it (the default), or always as filled outlines.
enum class TextRoute : uint8_t { kMasks = 0, kPaths = 1 };
void setTextRoute(TextRoute route);
TextRoute textRoute();

// A glyph's mask is made for the exact fraction of a pixel at which its
// origin falls. The rasteriser places outline points on a grid of 1/256
// pixel and decides per pixel row between sampling and exact coverage, so
// moving a glyph by even a fraction of a grid step can change its coverage
// by more than one level; a coarser phase would not draw like the outline.
// Text drawn again at the same place, and glyphs whose advances fall on the
// same fractions, reuse their masks.

// Text above this device size (pixels per em on either axis) is filled as
// outlines: its masks would be large and rarely reused.
constexpr double kMaxMaskedTextSize = 256;

// One glyph's coverage, in the two forms the rasteriser can give it. Its
// scan converter computes a pixel row of a filled outline analytically when
// no edge of the whole outline starts, ends or crosses another in that row,
// and samples it in sub-rows otherwise; so a glyph's coverage in a row
// depends on the rest of the text. `sampled` holds every row sampled,
// `analytic` the glyph as the rasteriser fills it alone, and `forces` says,
// row by row, whether the glyph alone makes the rasteriser sample the row. A
// text samples a row when any of its glyphs forces it; each glyph's row is
// then taken from the form the whole outline would have had.
//
// Both images have the same size; their top-left pixel lies at (left, top)
// relative to the whole device pixel of the glyph origin. A glyph that
// covers nothing has empty images.
struct GlyphMask {
  Image sampled;
  Image analytic;
  std::vector<uint8_t> forces;  // one per row
  int left = 0;
  int top = 0;
  // The outline has only horizontal and vertical edges.
  bool rectilinear = false;
};

// What identifies a glyph mask. font and fontScale are the glyph source's
// cache identity; scaleX is the run's horizontal scale; deviceX and deviceY
// the transform's scale factors; phaseX and phaseY the origin's fraction of a
// pixel. The rasteriser covers an outline that has only horizontal and
// vertical edges exactly, without scan conversion: alone is true for the
// glyphs of such a text (only `analytic` is made, as the glyph fills alone),
// false for glyphs of any other text.
struct GlyphKey {
  uint64_t font = 0;
  uint32_t glyph = 0;
  double phaseX = 0;  // in [0, 1)
  double phaseY = 0;
  double fontScale = 0;
  double scaleX = 1;
  double deviceX = 1;
  double deviceY = 1;
  bool alone = false;
  // The text size in device pixels (the larger axis); outlines reaching
  // more than a few of these from the origin are not masked.
  double em = 0;
  bool operator==(const GlyphKey&) const = default;
};

// The glyph's mask. With deferNew, a glyph looked up for the first time is
// only noted (kDeferred): text drawn once is filled as outlines, which is
// cheaper than making its masks, and masks are made when a glyph comes
// again. kUnavailable when the glyph cannot be drawn through a mask (its
// outline reaches implausibly far from the origin); the caller then fills
// the outline.
enum class GlyphLookup : uint8_t { kFound, kDeferred, kUnavailable };
GlyphLookup glyphMask(const GlyphSource& font, const GlyphKey& key, bool deferNew,
                      std::shared_ptr<const GlyphMask>& out);
// At most this many glyphs are noted at once (in storage made up front, so
// that noting one allocates nothing): the next one forgets all of them.
constexpr size_t kGlyphsNotedAtMost = size_t{1} << 16;

struct GlyphCacheStats {
  long long hits = 0;
  long long misses = 0;  // lookups not in the cache, the deferred ones included
  long long evictions = 0;
  long long deferred = 0;  // first lookups, noted and not made
  size_t entries = 0;
  size_t bytes = 0;
  size_t capacity = 0;
};
GlyphCacheStats glyphCacheStats();
// The byte budget (masks plus bookkeeping); shrinking it evicts at once.
void setGlyphCacheCapacity(size_t bytes);
constexpr size_t kDefaultGlyphCacheBytes = size_t{4} << 20;
// Drops every mask and resets the counters.
void clearGlyphCache();

}  // namespace droid::gfx
