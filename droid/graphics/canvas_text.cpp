// Canvas text through cached glyph masks: every glyph's coverage comes from
// the glyph cache, the masks of one text are added into one coverage image
// and that is composited once with the paint's colour or shader.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "droid/graphics/canvas.h"
#include "droid/graphics/canvas_impl.h"
#include "droid/graphics/glyph_cache.h"
#include "droid/lang/exceptions.h"

namespace droid {

using canvas_detail::paintStyle;
using gfx::BoxI;
using gfx::Matrix2D;

namespace {

// The canvas's kept glyph list, sampled rows and coverage, lent to one text
// and given back when it is drawn, the glyphs let go (a text drawn while
// another is finds none kept and makes its own). Storage grown past its
// bound is not kept.
class TextScratch {
 public:
  static constexpr size_t kKeptGlyphs = 4096, kKeptRows = 1 << 16, kKeptBytes = 1 << 20;
  explicit TextScratch(Canvas::Impl& impl)
      : placed(std::move(impl.keptGlyphs)),
        rows(std::move(impl.keptRows)),
        coverage(std::move(impl.keptTextCoverage)),
        impl_(impl) {}
  ~TextScratch() {
    placed.clear();
    if (placed.capacity() <= kKeptGlyphs) impl_.keptGlyphs = std::move(placed);
    if (rows.capacity() <= kKeptRows) impl_.keptRows = std::move(rows);
    if (coverage.capacity() <= kKeptBytes) impl_.keptTextCoverage = std::move(coverage);
  }
  TextScratch(const TextScratch&) = delete;
  TextScratch& operator=(const TextScratch&) = delete;
  std::vector<PlacedGlyph> placed;
  std::vector<uint8_t> rows;
  gfx::Image coverage;

 private:
  Canvas::Impl& impl_;
};

// Adds a glyph, each row from the form the whole text's outline gives it:
// sampled where rowSampled (indexed from device row y0) says so.
void addGlyph(gfx::Image& dst, const BoxI& box, const gfx::GlyphMask& g, int x, int y,
              const std::vector<uint8_t>& rowSampled, int y0) {
  const int x0 = std::max(x, box.x0), y0c = std::max(y, box.y0);
  const int x1 = std::min(x + g.analytic.width(), box.x1);
  const int y1 = std::min(y + g.analytic.height(), box.y1);
  if (x0 >= x1 || y0c >= y1) return;
  const int n = x1 - x0;
  for (int row = y0c; row < y1; row++) {
    const gfx::Image& src = rowSampled[static_cast<size_t>(row - y0)] ? g.sampled : g.analytic;
    uint8_t* d = dst.row(row - box.y0) + (x0 - box.x0);
    const uint8_t* s = src.row(row - y) + (x0 - x);
    for (int i = 0; i < n; i++) {
      const unsigned v = static_cast<unsigned>(d[i]) + s[i];
      d[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  }
}

BoxI unite(const BoxI& a, const BoxI& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

bool Canvas::Impl::drawTextMasks(const gfx::Shaped& shaped, const Paint& paint, double x, double y,
                                 double fakeBold) {
  if (gfx::textRoute() != gfx::TextRoute::kMasks) return false;
  // Strokes, fake bold, aliased text, coverage filters and shadows need the
  // outline; so do underline and strike-through, whose bars the rasteriser
  // covers differently on their own than as part of the text's outline.
  if (paint.paintStyle != Paint::FILL || fakeBold > 0 ||
      (paint.flags & Paint::ANTI_ALIAS_FLAG) == 0 ||
      (paint.flags & (Paint::UNDERLINE_TEXT_FLAG | Paint::STRIKE_THRU_TEXT_FLAG)) != 0 ||
      paint.maskFilter) {
    return false;
  }
  if (paint.shadowRadius > 0 && (static_cast<uint32_t>(paint.shadowColor) >> 24) != 0) return false;
  if (!drawable()) return false;
  const CanvasState& s = state();
  const Matrix2D& m = s.matrix;
  // Scale and translation only: rotated, skewed and mirrored text is filled.
  if (m.m01 != 0 || m.m10 != 0 || !(m.m00 > 0) || !(m.m11 > 0) || !std::isfinite(m.m00) ||
      !std::isfinite(m.m11) || !std::isfinite(m.m20) || !std::isfinite(m.m21)) {
    return false;
  }
  if (!std::isfinite(x) || !std::isfinite(y)) return false;

  size_t count = 0;
  for (const auto& run : shaped.runs) {
    if (!run.font) continue;
    if (run.skewX != 0 || !(run.scaleX > 0) || !std::isfinite(run.scaleX)) return false;
    const double size = paint.textSize * std::max(m.m00 * run.scaleX, m.m11);
    if (!(size <= gfx::kMaxMaskedTextSize)) return false;
    count += std::min(run.glyphs.size(), run.positions.size());
  }

  TextScratch scratch(*this);
  std::vector<PlacedGlyph>& placed = scratch.placed;
  BoxI box;
  bool allRectilinear = true, deferred = false;
  // Looks up (or rasterises) every glyph's mask; false to fill the outline.
  auto collect = [&](bool alone) {
    placed.clear();
    placed.reserve(count);
    box = {};
    allRectilinear = true;
    constexpr double kLimit = 1 << 29;
    for (const auto& run : shaped.runs) {
      if (!run.font) continue;
      gfx::GlyphKey key;
      if (!run.font->cacheIdentity(key.font, key.fontScale)) return false;
      key.scaleX = run.scaleX;
      key.deviceX = m.m00;
      key.deviceY = m.m11;
      key.alone = alone;
      key.em = paint.textSize * std::max(m.m00 * run.scaleX, m.m11);
      const size_t n = std::min(run.glyphs.size(), run.positions.size());
      for (size_t i = 0; i < n; i++) {
        const double ox = m.m00 * (x + run.positions[i].x) + m.m20;
        const double oy = m.m11 * (y + run.positions[i].y) + m.m21;
        if (!(std::abs(ox) < kLimit && std::abs(oy) < kLimit)) return false;
        const double fx = std::floor(ox), fy = std::floor(oy);
        key.glyph = run.glyphs[i];
        key.phaseX = ox - fx;
        key.phaseY = oy - fy;
        std::shared_ptr<const gfx::GlyphMask> mask;
        const gfx::GlyphLookup found = gfx::glyphMask(*run.font, key, !alone, mask);
        if (found == gfx::GlyphLookup::kUnavailable) return false;
        if (found == gfx::GlyphLookup::kDeferred) {
          deferred = true;  // noted; the outline route draws this time
          continue;
        }
        if (deferred || mask->analytic.empty()) continue;
        allRectilinear = allRectilinear && mask->rectilinear;
        PlacedGlyph g{std::move(mask), static_cast<int>(fx), static_cast<int>(fy)};
        g.x += g.mask->left;
        g.y += g.mask->top;
        box =
            unite(box, {g.x, g.y, g.x + g.mask->analytic.width(), g.y + g.mask->analytic.height()});
        placed.push_back(std::move(g));
      }
    }
    return true;
  };
  if (!collect(false) || deferred) return false;
  const bool alone = !placed.empty() && allRectilinear;
  // Only straight axis-aligned edges: the rasteriser covers such a text
  // exactly, and its glyphs are rasterised the same way.
  if (alone && (!collect(true) || deferred)) return false;

  // The area the outline route would fill: the clip within the layer.
  CanvasLayer& l = *layer();
  const BoxI layerBox = l.isTarget ? BoxI{0, 0, bitmap->getWidth(), bitmap->getHeight()}
                                   : BoxI{l.originX, l.originY, l.originX + l.image.width(),
                                          l.originY + l.image.height()};
  const BoxI area = gfx::intersect(s.clip, layerBox);
  const BoxI n = gfx::intersect(box, area);
  if (n.empty()) return true;
  // The rows the rasteriser would sample for the whole text: those that any
  // glyph forces, and the clip's top row when an outline enters it from
  // above (its edges are cut to start there). An outline that reaches past
  // the clip's left or right side is cut into edges along that side, which
  // change how other rows are sampled: such text is filled as outlines.
  std::vector<uint8_t>& sampledRows = scratch.rows;
  sampledRows.assign(static_cast<size_t>(box.height()), 0);
  for (const auto& g : placed) {
    const int w = g.mask->analytic.width(), h = g.mask->analytic.height();
    // The outline lies within the mask less its margins (columns 0 and
    // w - 1, rows 0, 1, h - 2 and h - 1).
    const int oy0 = g.y + 2, oy1 = g.y + h - 2;
    if (oy1 <= area.y0 || oy0 >= area.y1) continue;
    if (g.x + 1 < area.x0 || g.x + w - 1 > area.x1) return false;
    if (alone) continue;
    if (oy0 < area.y0) sampledRows[static_cast<size_t>(area.y0 - box.y0)] = 1;
    const auto& f = g.mask->forces;
    for (size_t r = 0; r < f.size(); r++)
      if (f[r]) sampledRows[static_cast<size_t>(g.y - box.y0) + r] = 1;
  }
  gfx::Image& cov = scratch.coverage;
  if (!cov.recreate(n.width(), n.height(), gfx::Format::kA8)) {
    throw RuntimeException("Sem memória para a máscara");
  }
  for (const auto& g : placed) addGlyph(cov, n, *g.mask, g.x, g.y, sampledRows, box.y0);
  if (s.mask) multiplyMask(cov, n, *s.mask);

  Matrix2D lm = m;
  lm.m20 -= l.originX;
  lm.m21 -= l.originY;
  KeptStyle kept(*this);
  gfx::Style& st = kept.style;
  double alpha;
  paintStyle(paint, &lm, st, alpha);
  prepareContext(l, s.clip);
  l.context.setCompOp(gfx::compOp(paint.xfermode));
  l.context.setGlobalAlpha(alpha);
  st.apply(l.context);
  l.context.fillMaskI(n.x0 - l.originX, n.y0 - l.originY, cov);
  touchTarget(l);
  return true;
}

}  // namespace droid
