#pragma once
// The point where the text layer plugs into the canvas. The canvas draws text
// as glyph outlines; shaping (fonts, fallback, glyph placement) lives in the
// text layer, which installs its services here once at start-up. Until then
// text draws nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "droid/graphics/gfx.h"

namespace droid {
class Paint;
}

namespace droid::gfx {

// A font at a size, as far as drawing needs it: glyph outlines.
class GlyphSource {
 public:
  virtual ~GlyphSource();
  // Appends the outline of one glyph, in user units relative to its origin,
  // transformed by m.
  virtual void appendGlyph(uint32_t glyphId, const Matrix2D& m, PathData& out) const = 0;
  // What identifies these outlines for caches of rasterised glyphs: sources
  // with the same id and scale give the same outline for every glyph. False
  // when the outlines must not be cached.
  virtual bool cacheIdentity(uint64_t& id, double& scale) const {
    (void)id;
    (void)scale;
    return false;
  }
};

struct GlyphRun {
  std::shared_ptr<const GlyphSource> font;
  bool fakeBold = false;
  double skewX = 0;   // horizontal skew of the glyph transform
  double scaleX = 1;  // horizontal scale of the glyph transform
  std::vector<uint32_t> glyphs;
  std::vector<PointD> positions;  // relative to the text origin, user units
};

struct Shaped {
  std::vector<GlyphRun> runs;
  float advance = 0;
  std::vector<float> advances;  // one per UTF-16 unit of the input
};

struct TextServices {
  // Shapes UTF-16 text with the paint's typeface, fallback and size.
  std::function<Shaped(std::u16string_view, const Paint&)> shape;
  // The same shaping without a copy: the result is shared with the cache of
  // shaped texts and never changes; it stays valid as long as it is held.
  std::function<std::shared_ptr<const Shaped>(std::u16string_view, const Paint&)> shapeShared;
  // Appends every glyph outline placed at (x, y) plus underline and
  // strike-through bars when the paint asks for them.
  std::function<void(const Shaped&, const Paint&, double x, double y, PathData&)> textOutline;
};

void setTextServices(std::shared_ptr<const TextServices> services);
std::shared_ptr<const TextServices> textServices();

// Width of the extra stroke that makes fake-bold glyphs heavier.
double fakeBoldWidth(double textSize);

}  // namespace droid::gfx
