// Canvas drawing: shapes, colour fills, shadows and mask filters, bitmaps and
// text.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "droid/graphics/canvas.h"
#include "droid/graphics/canvas_impl.h"
#include "droid/graphics/text_hook.h"
#include "droid/graphics/text_watch.h"
#include "droid/lang/exceptions.h"

namespace droid {

using canvas_detail::div255;
using gfx::BoxI;
using gfx::Matrix2D;

namespace canvas_detail {

// The scale is the geometric mean of the lengths to which the matrix takes the two unit axes, so
// one round blur stands in for an uneven scale: 4 by 1 gives 2. Radius 10 under a plain scale of 2
// gives (5.7735 + 0.5) * 2 = 12.547 device pixels. Radius 0 would still give a blur through the
// 0.5, so callers test the radius first.
double blurSigma(double radius, const Matrix2D& m) {
  double scale = std::sqrt(std::hypot(m.m00, m.m01) * std::hypot(m.m10, m.m11));
  return (radius * 0.57735 + 0.5) * scale;
}

// In user units, since deviceBox adds it before mapping. Width 4 with a miter join and a limit of
// 4 gives 2 * 4 = 8. A hairline gets 0 here; its room is the two-pixel rim that drawGeometry and
// drawShadow add to the device box.
double strokeOutset(const Paint& paint, bool stroke) {
  double w = paint.strokeWidth;
  if (!stroke || !(w > 0)) return 0;
  double o = 0.5 * w;
  if (paint.strokeJoin == Paint::MITER && paint.strokeMiter > 1) o *= paint.strokeMiter;
  // The corner of a square cap lies w/2 along and w/2 across from the line's end, about 0.7071 w
  // away, so half the width would be too little for a slanted line.
  if (paint.strokeCap == Paint::SQUARE) o = std::max(o, 0.7072 * w);
  return o;
}

// A width of 0 or less, or NaN, means a hairline: width 1 with transformBefore set, which asks for
// the path to be transformed ahead of the stroking so that the matrix does not widen the line.
gfx::StrokeOptions strokeOptions(const Paint& paint) {
  gfx::StrokeOptions so;
  bool hairline = !(paint.strokeWidth > 0);
  so.width = hairline ? 1.0 : paint.strokeWidth;
  so.miterLimit = paint.strokeMiter;
  so.join = paint.strokeJoin == Paint::ROUND_JOIN ? gfx::StrokeJoin::kRound
            : paint.strokeJoin == Paint::BEVEL    ? gfx::StrokeJoin::kBevel
                                                  : gfx::StrokeJoin::kMiterBevel;
  so.cap = paint.strokeCap == Paint::ROUND    ? gfx::StrokeCap::kRound
           : paint.strokeCap == Paint::SQUARE ? gfx::StrokeCap::kSquare
                                              : gfx::StrokeCap::kButt;
  so.transformBefore = hairline;
  return so;
}

// Splits a paint into a style and a global alpha so that the paint's alpha counts once. With a
// shader, a colour of 0x80FF0000 gives alpha 128/255; as a solid colour it keeps its own alpha
// byte and the global alpha is 1. The matrix is passed where the context fills in layer pixels,
// and null where the context carries the transform itself.
void paintStyle(const Paint& paint, const Matrix2D* matrix, gfx::Style& style, double& alpha) {
  if (paint.shader) {
    gfx::shaderStyle(*paint.shader, paint.colorFilter, matrix, style);
    alpha = static_cast<double>(static_cast<uint32_t>(paint.color) >> 24) / 255.0;
  } else {
    style.kind = gfx::FillStyle::kSolid;
    int c = paint.colorFilter ? paint.colorFilter->apply(paint.color) : paint.color;
    style.color = static_cast<uint32_t>(c);
    alpha = 1;
  }
}

// Fill, bold rim and stroke all go into one coverage image, and the colour is laid through it
// later in a single step. Overlaps of the three therefore do not blend twice, which is why
// drawGeometry sends translucent paints this way.
void PaintCoverage::operator()(gfx::Context& c) const {
  if (fill) {
    c.setFillRule(g.fillRule);
    c.fillPath(g.path);
    if (g.fakeBold > 0) {
      gfx::StrokeOptions so;
      // The rim is centred on the outline, so a width of 2 thickens the shape by 1 on each side.
      so.width = g.fakeBold;
      so.join = gfx::StrokeJoin::kMiterBevel;
      c.strokePath(g.path, so);
    }
  }
  if (stroke) c.strokePath(g.path, strokeOptions(paint));
}

}  // namespace canvas_detail

using namespace canvas_detail;

namespace {

// The origin is taken off after the matrix, in device pixels, so the matrix's scale does not touch
// it. A translation of (120, 60) on a layer with origin (100, 50) becomes (20, 10).
Matrix2D layerMatrix(const Matrix2D& m, const CanvasLayer& l) {
  Matrix2D r = m;
  r.m20 -= l.originX;
  r.m21 -= l.originY;
  return r;
}

void applyMaskFilter(gfx::Image& c, const BlurMaskFilter& f, double sigma) {
  gfx::Image orig;
  // The blur works in place, so the styles that combine the blurred with the sharp coverage need a
  // copy taken beforehand. NORMAL needs none and ends after the blur.
  if (f.blurStyle != BlurMaskFilter::NORMAL) orig = c.deepCopy();
  gfx::gaussianBlurA8(c.data(), c.stride(), c.width(), c.height(), sigma);
  if (orig.empty()) return;
  for (int y = 0; y < c.height(); y++) {
    uint8_t* b = c.row(y);
    const uint8_t* o = orig.row(y);
    for (int x = 0; x < c.width(); x++) {
      uint32_t bv = b[x], ov = o[x];
      // With ov the sharp and bv the blurred coverage: SOLID keeps the shape whole and adds the
      // halo; OUTER keeps the halo where the shape is not (ov 255 gives 0, ov 0 gives bv); INNER
      // keeps the blur inside the shape (ov 0 gives 0, ov 255 gives bv).
      switch (f.blurStyle) {
        case BlurMaskFilter::SOLID:
          b[x] = static_cast<uint8_t>(std::max(bv, ov));
          break;
        case BlurMaskFilter::OUTER:
          b[x] = static_cast<uint8_t>(div255((255 - ov) * bv));
          break;
        case BlurMaskFilter::INNER:
          b[x] = static_cast<uint8_t>(div255(ov * bv));
          break;
        default:
          break;
      }
    }
  }
}

void invertMask(gfx::Image& c) {
  for (int y = 0; y < c.height(); y++) {
    uint8_t* p = c.row(y);
    for (int x = 0; x < c.width(); x++) p[x] = static_cast<uint8_t>(255 - p[x]);
  }
}

int ceilInt(double v) { return gfx::deviceInt(std::ceil(v)); }

// How far a blur of this sigma spreads, bounded so that boxes stay in range.
int blurMargin(double sigma) {
  // The bound is taken in double, ahead of the cast, so a huge sigma cannot overflow the int.
  // Sigma 12.547 gives ceil(37.64) + 1 = 39; sigma 0 gives 1.
  return static_cast<int>(std::min(std::ceil(3 * sigma) + 1, 1024.0));
}

// The device box of a geometry's control box grown by an outset.
bool deviceBox(const Geometry& g, double outset, const Matrix2D& m, BoxI& out) {
  gfx::Box cb;
  // The control box holds the whole curve, though it may be larger than it. On false, out is left
  // untouched, so a caller must not read it.
  if (g.path.empty() || !g.path.controlBox(cb)) return false;
  // Growing comes before mapping, so an outset in user units scales and turns with the matrix.
  cb.x0 -= outset;
  cb.y0 -= outset;
  cb.x1 += outset;
  cb.y1 += outset;
  out = gfx::roundOut(gfx::mapBox(m, cb));
  return true;
}

// Lets the canvas's scratch mask go when a draw grew it past its bound.
struct ScratchMask {
  gfx::Image& mask;
  ~ScratchMask() {
    // Runs on every way out of the drawing scope, exceptions included. It goes by capacity, not by
    // the mask's present size, as a small draw may be using storage that an earlier large one
    // left.
    if (mask.capacity() > Canvas::Impl::kKeptMaskBytes) mask.reset();
  }
};

// A copy of a mask that the cache shares, for changing its pixels.
gfx::Image privateCopy(const gfx::Image& mask) {
  gfx::Image c = mask.deepCopy();
  if (c.empty()) throw RuntimeException("Sem memória para a máscara");
  return c;
}

}  // namespace

// Fills every field that tells one blurred mask from another. The key object is reused between
// draws, so a field left unset would carry over from the last one. Colour, shader and clip mask
// are left out: they are applied after the cached mask is taken, so a draw that differs in these
// alone still finds it. The route keeps shadows (1) apart from mask filters (0).
void Canvas::Impl::maskKey(uint8_t route, const Geometry& g, const Paint& paint, bool fill,
                           bool stroke, const Matrix2D& m, const BoxI& n, double sigma,
                           MaskKey& key) {
  key.route = route;
  key.fill = fill;
  key.stroke = stroke;
  // Defaults for both routes; drawGeometry overwrites aliased and blurStyle before its lookup,
  // while a shadow keeps them.
  key.aliased = false;
  key.inverse = g.inverse;
  // Fields that have no effect on the draw get a fixed value, here and for strokeOptions below, so
  // that draws differing in nothing visible share a key.
  key.fillRule = fill ? g.fillRule : gfx::FillRule::kNonZero;
  key.blurStyle = 0;
  key.fakeBold = g.fakeBold;
  key.strokeOptions = stroke ? strokeOptions(paint) : gfx::StrokeOptions();
  key.sigma = sigma;
  // The placement exactly as coverage() makes it.
  key.matrix = m;
  // Taking the box's corner off leaves the shape's place within the mask, so moves by whole pixels
  // hit the same entry. Matrix x 110.25 with a box at 100 gives 10.25, and so does 117.25 with a
  // box at 107, as long as the clip does not change the box's size.
  key.matrix.m20 -= n.x0;
  key.matrix.m21 -= n.y0;
  key.width = n.width();
  key.height = n.height();
  key.setPath(g.path);
}

// ---------------------------------------------------------------------------
// drawGeometry

void Canvas::Impl::drawGeometry(const Geometry& g, const Paint& paint) {
  // Settles what to fill and stroke, lays the shadow first so that it lies beneath, then takes one
  // of three routes: coverage mask, snapped pixel rectangle, or direct drawing under the context's
  // transform. The geometry's strokeOnly and fillOnly win over the paint's style, as lines and
  // points need.
  if (!drawable()) return;
  bool fill, stroke;
  if (g.strokeOnly) {
    fill = false, stroke = true;
  } else if (g.fillOnly) {
    fill = true, stroke = false;
  } else {
    fill = paint.paintStyle != Paint::STROKE;
    stroke = paint.paintStyle != Paint::FILL;
  }
  // An empty path with an inverse fill still draws: its outside is the whole clip.
  if (g.path.empty() && !g.inverse) return;
  gfx::CompOp op = gfx::compOp(paint.xfermode);
  if (paint.shadowRadius > 0 && (static_cast<uint32_t>(paint.shadowColor) >> 24) != 0) {
    drawShadow(g, paint, fill, stroke);
  }
  // A null filter, or one of another kind, gives null here and the shape is drawn without a blur.
  const auto* blur = dynamic_cast<const BlurMaskFilter*>(paint.maskFilter.get());
  bool aliased = (paint.flags & Paint::ANTI_ALIAS_FLAG) == 0;
  // A shader counts as translucent whatever the colour's alpha, since its own pixels may be.
  bool translucent = paint.shader || (static_cast<uint32_t>(paint.color) >> 24) != 255;
  const CanvasState& s = state();
  const Matrix2D& m = s.matrix;
  bool pixelRect = aliased && g.isRect && fill && !stroke && m.axisAligned();
  bool maskRoute;
  // A clip mask, a blur or an inverse fill can be done only on a coverage image.
  if (s.mask || blur || g.inverse) {
    maskRoute = true;
  } else if (pixelRect || !aliased) {
    // Two overlapping translucent steps would show: half alpha laid twice covers 0.5 + 0.5 * 0.5 =
    // 0.75. So fill with stroke, or fill with a bold rim, goes through one mask unless the paint
    // is opaque.
    maskRoute = g.fakeBold > 0 ? translucent : (fill && stroke && translucent);
  } else {
    // What is left is an aliased shape other than a snapped rectangle; it needs the mask for its
    // coverage to be cut to 0 or 255.
    maskRoute = true;
  }
  CanvasLayer& l = *layer();
  Matrix2D lm = layerMatrix(m, l);

  if (maskRoute) {
    double sigma = 0;
    int e = 0;
    if (blur) {
      sigma = blur->radius > 0 ? blurSigma(blur->radius, m) : 0;
      e = blurMargin(sigma);
    }
    BoxI n;
    if (g.inverse) {
      // The inverse covers everything outside the path, so the clip alone bounds it. The e pixels
      // beyond the clip are needed because their coverage blurs inward across the clip's edge.
      n = {s.clip.x0 - e, s.clip.y0 - e, s.clip.x1 + e, s.clip.y1 + e};
      if (n.empty()) return;
    } else {
      BoxI dbox;
      if (!deviceBox(g, strokeOutset(paint, stroke) + g.fakeBold, m, dbox)) return;
      // The blur spreads coverage by e beyond the shape as well as beyond the clip.
      n = {std::max(s.clip.x0 - e, dbox.x0 - 2 - e), std::max(s.clip.y0 - e, dbox.y0 - 2 - e),
           std::min(s.clip.x1 + e, dbox.x1 + 2 + e), std::min(s.clip.y1 + e, dbox.y1 + 2 + e)};
      if (n.empty()) return;
    }
    // A blurred mask is worth keeping: equal draws reuse it.
    const bool keep = blur && sigma > 0;
    MaskKey& key = keptKey;
    gfx::Image found;
    if (keep) {
      maskKey(0, g, paint, fill, stroke, m, n, sigma, key);
      // These two must be set before find and seenBefore, or masks that differ in hard edges or
      // blur style would be taken for one another.
      key.aliased = aliased;
      key.blurStyle = blur->blurStyle;
      found = maskCache.find(key);
    }
    const bool stored = !found.empty();
    // Stored on its second sight; until then, and when not kept at all,
    // drawn in the canvas's scratch mask.
    const bool store = !stored && keep && maskCache.seenBefore(key);
    // From here c is either the local handle found, whose pixels the cache may share, or the
    // canvas's scratch mask. The difference matters once the clip mask is multiplied in.
    gfx::Image& c = stored || store ? found : keptMask;
    ScratchMask release{keptMask};
    if (!stored) {
      if (store) c = maskCache.reclaim();
      coverageInto(c, n, m, PaintCoverage{g, paint, fill, stroke});
      // Hard edges are cut at half coverage: 127 becomes 0 and 128 becomes 255. This must come
      // before the blur, whose soft ramp it would otherwise flatten.
      if (aliased) {
        for (int y = 0; y < c.height(); y++) {
          uint8_t* p = c.row(y);
          for (int x = 0; x < c.width(); x++) p[x] = p[x] >= 128 ? 255 : 0;
        }
      }
      // Inverting comes before the blur, so that the blur style sees the outside area as the
      // shape.
      if (g.inverse) invertMask(c);
      if (blur) applyMaskFilter(c, *blur, sigma);
      // Stored after the blur but before the clip mask, because the key says nothing of the clip
      // mask.
      if (store) maskCache.insert(key, c);
    }
    KeptStyle kept(*this);
    gfx::Style& st = kept.style;
    double a;
    paintStyle(paint, &lm, st, a);
    if (s.mask) {
      // Assigning to c replaces the local handle and leaves the cache's pixels alone. Multiplying
      // in place would bake this clip into the entry and later hits would show it. The scratch
      // mask has no such sharer and is changed directly.
      if (stored || store) c = privateCopy(c);
      multiplyMask(c, n, *s.mask);
    }
    prepareContext(l, s.clip);
    l.context.setCompOp(op);
    l.context.setGlobalAlpha(a);
    st.apply(l.context);
    // The mask's box is in device pixels, the context in the layer's, hence the origin taken off.
    l.context.fillMaskI(n.x0 - l.originX, n.y0 - l.originY, c);
    touchTarget(l);
    return;
  }

  if (pixelRect) {
    gfx::Box db = gfx::mapBox(m, {g.rect.x, g.rect.y, g.rect.x + g.rect.w, g.rect.y + g.rect.h});
    // Rounding the edges, not the size, makes neighbours meet: a shared edge at 10.5 becomes 11
    // for both, with neither gap nor overlap.
    int x0 = gfx::roundHalfUp(db.x0), y0 = gfx::roundHalfUp(db.y0);
    int x1 = gfx::roundHalfUp(db.x1), y1 = gfx::roundHalfUp(db.y1);
    // A rectangle whose two edges round to one pixel line, such as 10.2 to 10.4, draws nothing.
    // The 64-bit difference keeps far-apart edges from overflowing.
    if (static_cast<int64_t>(x1) - x0 < 1 || static_cast<int64_t>(y1) - y0 < 1) return;
    KeptStyle kept(*this);
    gfx::Style& st = kept.style;
    double a;
    paintStyle(paint, &lm, st, a);
    prepareContext(l, s.clip);
    l.context.setCompOp(op);
    l.context.setGlobalAlpha(a);
    st.apply(l.context);
    // Clamp to the layer so that huge rectangles stay in the int range.
    BoxI r = gfx::intersect({x0, y0, x1, y1}, s.clip);
    if (!r.empty()) {
      l.context.fillRectI({r.x0 - l.originX, r.y0 - l.originY, r.width(), r.height()});
    }
    touchTarget(l);
    return;
  }

  KeptStyle kept(*this);
  gfx::Style& st = kept.style;
  double a;
  // No matrix goes into the style here, because the context itself gets lm as its transform below;
  // passing both would apply it twice to a shader.
  paintStyle(paint, nullptr, st, a);
  prepareContext(l, s.clip);
  l.context.setTransform(lm);
  l.context.setCompOp(op);
  l.context.setGlobalAlpha(a);
  if (fill) {
    l.context.setFillRule(g.fillRule);
    st.apply(l.context);
    l.context.fillPath(g.path);
    if (g.fakeBold > 0) {
      gfx::StrokeOptions so;
      so.width = g.fakeBold;
      so.join = gfx::StrokeJoin::kMiterBevel;
      st.applyStroke(l.context);
      l.context.strokePath(g.path, so);
    }
  }
  if (stroke) {
    st.applyStroke(l.context);
    l.context.strokePath(g.path, strokeOptions(paint));
  }
  touchTarget(l);
}

// Draws the shape's blurred coverage, moved by the shadow's offset, in the shadow's colour. The
// offset is in user units, so it goes two ways: into sm to move the path, and as dx, dy in device
// pixels to move the box. An offset of (3, 4) under a scale of 2 gives (6, 8); under a quarter
// turn it gives (-4, 3).
void Canvas::Impl::drawShadow(const Geometry& g, const Paint& paint, bool fill, bool stroke) {
  const CanvasState& s = state();
  const Matrix2D& m = s.matrix;
  double sigma = blurSigma(paint.shadowRadius, m);
  int margin = blurMargin(sigma);
  Matrix2D sm = m;
  sm.translate(paint.shadowDx, paint.shadowDy);
  double dx = paint.shadowDx * m.m00 + paint.shadowDy * m.m10;
  double dy = paint.shadowDx * m.m01 + paint.shadowDy * m.m11;
  BoxI n;
  if (g.inverse) {
    n = {s.clip.x0 - margin, s.clip.y0 - margin, s.clip.x1 + margin, s.clip.y1 + margin};
  } else {
    BoxI b;
    if (deviceBox(g, strokeOutset(paint, stroke) + g.fakeBold, m, b)) {
      b = {b.x0 - 2, b.y0 - 2, b.x1 + 2, b.y1 + 2};
    } else {
      b = {};
    }
    // Floor on the near side and ceil on the far side lose no pixel of a fractional offset: 2.5
    // moves the left by 2 and the right by 3. The box is cut to the clip before the margin is
    // added, so coverage just outside the clip can still blur into it.
    n = {std::max(b.x0 + gfx::deviceInt(std::floor(dx)), s.clip.x0) - margin,
         std::max(b.y0 + gfx::deviceInt(std::floor(dy)), s.clip.y0) - margin,
         std::min(b.x1 + ceilInt(dx), s.clip.x1) + margin,
         std::min(b.y1 + ceilInt(dy), s.clip.y1) + margin};
  }
  if (n.empty()) return;
  const bool keep = sigma > 0;
  MaskKey& key = keptKey;
  gfx::Image found;
  if (keep) {
    // Passing sm puts the shadow's offset into the key's matrix, so shadows at different offsets
    // within their box do not share a mask.
    maskKey(1, g, paint, fill, stroke, sm, n, sigma, key);
    found = maskCache.find(key);
  }
  const bool stored = !found.empty();
  // Stored on its second sight; until then drawn in the scratch mask.
  const bool store = !stored && keep && maskCache.seenBefore(key);
  gfx::Image& c = stored || store ? found : keptMask;
  ScratchMask release{keptMask};
  if (!stored) {
    if (store) c = maskCache.reclaim();
    coverageInto(c, n, sm, PaintCoverage{g, paint, fill, stroke});
    // As in drawGeometry, the order is invert, blur, store, and the clip mask after that on a
    // private copy.
    if (g.inverse) invertMask(c);
    gfx::gaussianBlurA8(c.data(), c.stride(), c.width(), c.height(), sigma);
    if (store) maskCache.insert(key, c);
  }
  uint32_t sc = static_cast<uint32_t>(paint.shadowColor);
  // The shadow fades with the paint: shadow alpha 128 and paint alpha 128 give 16384 / 255, about
  // 64. The result sits in the fill colour, so the global alpha stays 1. The paint's shader and
  // colour filter play no part.
  uint32_t alpha = div255((sc >> 24) * (static_cast<uint32_t>(paint.color) >> 24));
  if (s.mask) {
    if (stored || store) c = privateCopy(c);
    multiplyMask(c, n, *s.mask);
  }
  CanvasLayer& l = *layer();
  prepareContext(l, s.clip);
  l.context.setCompOp(gfx::compOp(paint.xfermode));
  l.context.setGlobalAlpha(1);
  l.context.setFillColor((alpha << 24) | (sc & 0xFFFFFF));
  l.context.fillMaskI(n.x0 - l.originX, n.y0 - l.originY, c);
}

// ---------------------------------------------------------------------------
// Shapes

namespace {

// A drawing's geometry whose path takes the canvas's kept storage and gives
// it back when the drawing ends, so that steady frames of plain shapes
// (rectangles, ovals, lines) and text outlines make no path. A drawing inside a drawing
// finds no storage kept and makes its own; a path of more than
// kKeptCommands commands is not kept.
class KeptGeometry {
 public:
  static constexpr std::size_t kKeptCommands = 4096;
  explicit KeptGeometry(Canvas::Impl& impl) : impl_(impl) {
    g.path = std::move(impl.keptPath);
    g.path.clear();
  }
  ~KeptGeometry() {
    // Moving the path back here, not at the draw's end, covers early returns and exceptions too.
    // An oversized path is freed with g.
    if (g.path.size() <= kKeptCommands) impl_.keptPath = std::move(g.path);
  }
  KeptGeometry(const KeptGeometry&) = delete;
  KeptGeometry& operator=(const KeptGeometry&) = delete;
  Geometry g;

 private:
  // Held by reference, so the canvas's Impl must outlive the drawing scope.
  Canvas::Impl& impl_;
};

}  // namespace

void Canvas::drawRect(float left, float top, float right, float bottom, const Paint& paint) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  KeptGeometry kept(*impl_);
  Geometry& g = kept.g;
  float w = right - left, h = bottom - top;
  g.path.addRect(left, top, w, h, true);
  // The flag and rect open the snapped route in drawGeometry, which reads rect, while the other
  // routes read the path. Both must describe the same rectangle.
  g.isRect = true;
  g.rect = {left, top, w, h};
  impl_->drawGeometry(g, paint);
}

void Canvas::drawRoundRect(const RectF& rect, float rx, float ry, const Paint& paint) {
  RectF r = rect;
  r.sort();
  // Written as a negated test so that NaN radii also end in a plain rectangle. It returns before
  // any kept path is taken, since drawRect takes that storage itself.
  if (!(rx > 0) || !(ry > 0)) {
    drawRect(r.left, r.top, r.right, r.bottom, paint);
    return;
  }
  double w = r.width(), h = r.height(), crx = rx, cry = ry;
  gfx::clampRoundRect(w, h, crx, cry);
  KeptGeometry kept(*impl_);
  Geometry& g = kept.g;
  g.path.addRoundRect(r.left, r.top, w, h, crx, cry, true);
  impl_->drawGeometry(g, paint);
}

void Canvas::drawCircle(float cx, float cy, float radius, const Paint& paint) {
  // Negated so that NaN draws nothing, like zero or a negative radius.
  if (!(radius > 0)) return;
  KeptGeometry kept(*impl_);
  Geometry& g = kept.g;
  g.path.addEllipse(cx, cy, radius, radius, true);
  impl_->drawGeometry(g, paint);
}

void Canvas::drawOval(const RectF& rect, const Paint& paint) {
  RectF r = rect;
  r.sort();
  // An oval with no width or no height draws nothing, even when stroked; drawRect makes no such
  // test.
  if (!(r.right > r.left) || !(r.bottom > r.top)) return;
  KeptGeometry kept(*impl_);
  Geometry& g = kept.g;
  g.path.addEllipse((r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f,
                    (static_cast<double>(r.right) - r.left) * 0.5,
                    (static_cast<double>(r.bottom) - r.top) * 0.5, true);
  impl_->drawGeometry(g, paint);
}

void Canvas::drawArc(const RectF& oval, float startAngle, float sweepAngle, bool useCenter,
                     const Paint& paint) {
  RectF r = oval;
  r.sort();
  if (!(r.right > r.left) || !(r.bottom > r.top) || sweepAngle == 0) return;
  Path p;
  // With the centre, the path starts there, arcTo joins it to the arc by a line, and close makes
  // the wedge; a sweep of 450 is cut to 360. Without it the arc starts its own contour and stays
  // open, and a sweep of a full turn or more becomes a whole oval.
  if (useCenter) {
    p.moveTo((r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f);
    p.arcTo(r, startAngle, std::clamp(sweepAngle, -360.0f, 360.0f), false);
    p.close();
  } else {
    if (sweepAngle >= 360 || sweepAngle <= -360) {
      drawOval(r, paint);
      return;
    }
    p.arcTo(r, startAngle, sweepAngle, true);
  }
  Geometry g;
  g.path = p.data();
  impl_->drawGeometry(g, paint);
}

void Canvas::drawPath(const Path& path, const Paint& paint) {
  Geometry g;
  g.path = path.data();
  // Bit 0 selects even-odd and bit 1 the inverse, so type 3 is inverse even-odd and type 2 inverse
  // winding.
  int ft = path.getFillType();
  g.fillRule = (ft & 1) ? gfx::FillRule::kEvenOdd : gfx::FillRule::kNonZero;
  g.inverse = (ft & 2) != 0;
  impl_->drawGeometry(g, paint);
}

void Canvas::drawLine(float x0, float y0, float x1, float y1, const Paint& paint) {
  KeptGeometry kept(*impl_);
  Geometry& g = kept.g;
  g.path.moveTo(x0, y0);
  g.path.lineTo(x1, y1);
  // A line has no inside, so it is stroked even when the paint's style is FILL.
  g.strokeOnly = true;
  impl_->drawGeometry(g, paint);
}

void Canvas::drawLines(const float* pts, int count, const Paint& paint) {
  KeptGeometry kept(*impl_);
  Geometry& g = kept.g;
  // Count is in floats, four to a line, and a remainder is ignored: 10 floats make two lines. All
  // of them go into one path, so they share one shadow and one stroke call; fewer than four floats
  // leave the path empty and nothing is drawn.
  for (int k = 0; k < count / 4; k++) {
    g.path.moveTo(pts[4 * k], pts[4 * k + 1]);
    g.path.lineTo(pts[4 * k + 2], pts[4 * k + 3]);
  }
  g.strokeOnly = true;
  impl_->drawGeometry(g, paint);
}

void Canvas::drawPoint(float x, float y, const Paint& paint) {
  const Matrix2D& m = impl_->state().matrix;
  double size;
  if (paint.strokeWidth > 0) {
    size = paint.strokeWidth;
  } else {
    // Without a stroke width a point is about one device pixel large, so its user size is the
    // inverse of the scale: scale 4 gives 0.25. A matrix that nearly collapses gets a fixed size
    // in place of a division by almost zero.
    double scale = std::sqrt(std::hypot(m.m00, m.m01) * std::hypot(m.m10, m.m11));
    size = scale > 0.000001 ? 1 / scale : 1000000;
  }
  KeptGeometry kept(*impl_);
  Geometry& g = kept.g;
  if (paint.strokeCap == Paint::ROUND) {
    g.path.addEllipse(x, y, size / 2, size / 2, true);
  } else {
    g.path.addRect(x - size / 2, y - size / 2, size, size, true);
  }
  // The dot already has the stroke's size, so it is filled even for a STROKE paint, which would
  // otherwise outline it.
  g.fillOnly = true;
  impl_->drawGeometry(g, paint);
}

// ---------------------------------------------------------------------------
// Colour fills

void Canvas::drawColor(int color, int mode) {
  Impl& d = *impl_;
  if (!d.drawable()) return;
  const CanvasState& s = d.state();
  CanvasLayer& l = *d.layer();
  gfx::CompOp op = gfx::compOp(mode);
  // Without a clip mask the clip box alone bounds the fill. With one, a mask full of 255 is
  // multiplied by it, which turns the clip's coverage into a mask to pour the colour through. The
  // canvas matrix has no effect on the fill.
  if (!s.mask) {
    Impl::prepareContext(l, s.clip);
    l.context.setCompOp(op);
    l.context.setFillColor(static_cast<uint32_t>(color));
    l.context.fillAll();
  } else {
    gfx::Image c = Impl::newA8(s.clip.width(), s.clip.height());
    // Clears whole strides, row padding included; the cast comes before the product so that it is
    // computed in size_t.
    std::memset(c.data(), 255, static_cast<size_t>(c.stride()) * c.height());
    Impl::multiplyMask(c, s.clip, *s.mask);
    Impl::prepareContext(l, s.clip);
    l.context.setCompOp(op);
    l.context.setGlobalAlpha(1);
    l.context.setFillColor(static_cast<uint32_t>(color));
    l.context.fillMaskI(s.clip.x0 - l.originX, s.clip.y0 - l.originY, c);
  }
  d.touchTarget(l);
}

void Canvas::drawPaint(const Paint& paint) {
  Impl& d = *impl_;
  if (!d.drawable()) return;
  const CanvasState& s = d.state();
  CanvasLayer& l = *d.layer();
  // Goes through a full mask of the clip's size even when no clip mask is set, so one path serves
  // both cases. The matrix matters here for a shader's placement; the paint's shadow and mask
  // filter are not used.
  gfx::Image c = Impl::newA8(s.clip.width(), s.clip.height());
  std::memset(c.data(), 255, static_cast<size_t>(c.stride()) * c.height());
  if (s.mask) Impl::multiplyMask(c, s.clip, *s.mask);
  Matrix2D lm = layerMatrix(s.matrix, l);
  KeptStyle kept(d);
  gfx::Style& st = kept.style;
  double a;
  paintStyle(paint, &lm, st, a);
  Impl::prepareContext(l, s.clip);
  l.context.setCompOp(gfx::compOp(paint.xfermode));
  l.context.setGlobalAlpha(a);
  st.apply(l.context);
  l.context.fillMaskI(s.clip.x0 - l.originX, s.clip.y0 - l.originY, c);
  d.touchTarget(l);
}

// ---------------------------------------------------------------------------
// Bitmaps

namespace {

// Draws the source pattern into a context, snapped to whole pixels or under
// the matrix; lm maps user space into the context's pixels.
void drawPattern(gfx::Context& ctx, const gfx::Image& image, const gfx::RectI& src,
                 const gfx::RectD& dst, const Matrix2D& m, const Matrix2D& lm, const Matrix2D& p,
                 bool snap, int originX, int originY) {
  gfx::FillStyle st;
  st.kind = gfx::FillStyle::kPattern;
  st.pattern.image = image;
  st.pattern.area = src;
  // Both branches place the image alike, p first and then lm. Snapped, the context's transform is
  // reset, so the pattern must carry both; otherwise the context carries lm and the pattern just
  // p.
  if (snap && m.axisAligned()) {
    gfx::Box b = gfx::mapBox(m, {dst.x, dst.y, dst.x + dst.w, dst.y + dst.h});
    // The origin is taken off after rounding, so an image snaps to the same device pixels whether
    // drawn on a layer or through a temporary image. Just the filled box is rounded: 10.4 to 20.4
    // fills 10 to 20, while the pattern keeps its offset of 10.4.
    int x0 = gfx::roundHalfUp(b.x0) - originX, y0 = gfx::roundHalfUp(b.y0) - originY;
    int x1 = gfx::roundHalfUp(b.x1) - originX, y1 = gfx::roundHalfUp(b.y1) - originY;
    st.pattern.transform = Matrix2D::multiply(p, lm);
    ctx.setFillStyle(st);
    ctx.resetTransform();
    if (static_cast<int64_t>(x1) - x0 > 0 && static_cast<int64_t>(y1) - y0 > 0) {
      ctx.fillRectI({x0, y0, x1 - x0, y1 - y0});
    }
  } else {
    st.pattern.transform = p;
    ctx.setFillStyle(st);
    ctx.setTransform(lm);
    ctx.fillRectD(dst);
  }
}

}  // namespace

void Canvas::Impl::drawImage(const Bitmap& bmp, gfx::RectI src, gfx::RectD dst,
                             const Matrix2D* extra, const Paint* paint) {
  if (bmp.isRecycled() || bmp.getWidth() <= 0) {
    throw RuntimeException("Canvas: trying to use a recycled bitmap");
  }
  // Also keeps the divisions by the source's size below from meeting a zero.
  if (!drawable() || src.w <= 0 || src.h <= 0 || dst.w == 0 || dst.h == 0) return;
  const CanvasState& s = state();
  CanvasLayer& l = *layer();
  // The extra matrix acts first, in the bitmap's own space, and the canvas's matrix after it.
  Matrix2D m = extra ? Matrix2D::multiply(*extra, s.matrix) : s.matrix;
  // Takes pixels counted from the source area's corner to the destination: 100 source pixels onto
  // a width of 50 at x = 20 is x * 0.5 + 20.
  Matrix2D p{dst.w / src.w, 0, 0, dst.h / src.h, dst.x, dst.y};
  Matrix2D lm = layerMatrix(m, l);
  gfx::Box b = gfx::mapBox(m, {dst.x, dst.y, dst.x + dst.w, dst.y + dst.h});
  Bitmap::Impl& bi = *bmp.impl();

  // An ALPHA_8 bitmap has no colour of its own: it is drawn as coverage, and the paint's colour or
  // shader is poured through it. A null paint stands for a default one.
  if (bi.config == Bitmap::ALPHA_8) {
    Paint pp = paint ? *paint : Paint();
    BoxI r = gfx::roundOut(b);
    // One pixel of rim leaves room for softened edges; cutting to the clip keeps the mask no
    // larger than needed.
    r = gfx::intersect({r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1}, s.clip);
    if (r.empty()) return;
    const gfx::Image& img = bi.image;
    bool bilinear = (pp.flags & Paint::FILTER_BITMAP_FLAG) != 0;
    gfx::Image c = coverage(r, m, [&](gfx::Context& ctx) {
      ctx.setBilinear(bilinear);
      gfx::FillStyle st;
      st.kind = gfx::FillStyle::kPattern;
      st.pattern.image = img;
      st.pattern.area = src;
      st.pattern.transform = p;
      ctx.setFillStyle(st);
      ctx.fillRectD(dst);
    });
    KeptStyle kept(*this);
    gfx::Style& st = kept.style;
    double a;
    paintStyle(pp, &lm, st, a);
    if (s.mask) multiplyMask(c, r, *s.mask);
    prepareContext(l, s.clip);
    l.context.setCompOp(gfx::compOp(pp.xfermode));
    l.context.setGlobalAlpha(a);
    st.apply(l.context);
    l.context.fillMaskI(r.x0 - l.originX, r.y0 - l.originY, c);
    touchTarget(l);
    return;
  }

  double a = 1;
  gfx::CompOp op = gfx::CompOp::kSrcOver;
  bool bilinear = false, snap = true;
  if (paint) {
    // Of the paint's colour, just the alpha counts for a bitmap that has colours.
    a = static_cast<double>(static_cast<uint32_t>(paint->color) >> 24) / 255.0;
    op = gfx::compOp(paint->xfermode);
    bilinear = (paint->flags & Paint::FILTER_BITMAP_FLAG) != 0;
    snap = (paint->flags & Paint::ANTI_ALIAS_FLAG) == 0;
  }
  // Declared outside the block so that a lock taken for the filtered copy lasts until the function
  // returns, through the drawing and not just the lookup.
  std::unique_lock<std::mutex> lock;
  gfx::Image source = bi.image;
  if (paint && paint->colorFilter) {
    uint64_t key = gfx::filterKey(*paint->colorFilter);
    // Read before the pixels are copied, so if the generation moves on meanwhile, the copy is
    // recorded under the older number and the next draw filters anew.
    int64_t gen = bi.generation.load();
    lock = std::unique_lock<std::mutex>(bi.pixelMutex);
    // The bitmap keeps one filtered copy, valid for one filter and one generation. Repeating the
    // same filter reuses it; alternating two filters makes a new copy each time.
    if (bi.filterKey != key || bi.filterGeneration != gen || bi.filteredImage.empty()) {
      gfx::Image copy = bi.image.deepCopy();
      if (copy.empty()) throw RuntimeException("Sem memória para o Bitmap");
      gfx::filterImage(copy, *paint->colorFilter);
      // Assigned after the filtering is done, so running out of memory above leaves the previous
      // copy and its key intact.
      bi.filteredImage = std::move(copy);
      bi.filterKey = key;
      bi.filterGeneration = gen;
    }
    source = bi.filteredImage;
  }
  if (!s.mask) {
    prepareContext(l, s.clip);
    l.context.setCompOp(op);
    l.context.setGlobalAlpha(a);
    l.context.setBilinear(bilinear);
    drawPattern(l.context, source, src, dst, m, lm, p, snap, l.originX, l.originY);
  } else {
    // With a clip mask the image is first drawn on its own into a temporary bitmap, then laid on
    // the layer once through the clip's coverage. The paint's alpha goes into the first step and
    // the blend mode into the second, so neither is applied twice.
    BoxI r = gfx::roundOut(b);
    r = gfx::intersect({r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1}, s.clip);
    if (r.empty()) return;
    gfx::Image tmp;
    if (!tmp.create(r.width(), r.height(), gfx::Format::kPRGB32)) {
      throw RuntimeException("Sem memória para a máscara");
    }
    {
      gfx::Context tc;
      if (tc.begin(tmp)) {
        tc.setGlobalAlpha(a);
        tc.setBilinear(bilinear);
        Matrix2D tm = m;
        tm.m20 -= r.x0;
        tm.m21 -= r.y0;
        drawPattern(tc, source, src, dst, m, tm, p, snap, r.x0, r.y0);
        tc.end();
      }
    }
    gfx::Image c = newA8(r.width(), r.height());
    std::memset(c.data(), 255, static_cast<size_t>(c.stride()) * c.height());
    multiplyMask(c, r, *s.mask);
    prepareContext(l, s.clip);
    l.context.setCompOp(op);
    l.context.setGlobalAlpha(1);
    gfx::FillStyle st;
    st.kind = gfx::FillStyle::kPattern;
    st.pattern.image = tmp;
    st.pattern.area = {0, 0, tmp.width(), tmp.height()};
    // A shift by whole pixels with filtering off copies the temporary image pixel for pixel;
    // scaling and smoothing were done when it was drawn.
    st.pattern.transform = Matrix2D::translation(r.x0 - l.originX, r.y0 - l.originY);
    l.context.setBilinear(false);
    l.context.setFillStyle(st);
    l.context.fillMaskI(r.x0 - l.originX, r.y0 - l.originY, c);
  }
  touchTarget(l);
}

void Canvas::drawBitmap(const Bitmap& bitmap, float left, float top, const Paint* paint) {
  int w = bitmap.getWidth(), h = bitmap.getHeight();
  impl_->drawImage(bitmap, {0, 0, w, h},
                   {left, top, static_cast<double>(w), static_cast<double>(h)}, nullptr, paint);
}

void Canvas::drawBitmap(const Bitmap& bitmap, const Rect* src, const RectF& dst,
                        const Paint* paint) {
  // 64-bit sums and differences, so extreme source edges do not overflow before they are cut to
  // the bitmap.
  int64_t sx = src ? src->left : 0, sy = src ? src->top : 0;
  int64_t sw = src ? static_cast<int64_t>(src->right) - src->left : bitmap.getWidth();
  int64_t sh = src ? static_cast<int64_t>(src->bottom) - src->top : bitmap.getHeight();
  double dx = dst.left, dy = dst.top;
  double dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  int64_t x0 = std::max<int64_t>(sx, 0), y0 = std::max<int64_t>(sy, 0);
  int64_t x1 = std::min<int64_t>(sx + sw, bitmap.getWidth());
  int64_t y1 = std::min<int64_t>(sy + sh, bitmap.getHeight());
  if (x1 <= x0 || y1 <= y0 || sw <= 0 || sh <= 0) return;
  // When the source reaches outside the bitmap, the destination shrinks in proportion so the
  // visible part keeps its place and scale. For a bitmap 100 wide, source -50 to 150 and
  // destination 0 to 400, kx is 2, so the 100 real pixels land at 100 with width 200.
  if (x0 != sx || y0 != sy || x1 != sx + sw || y1 != sy + sh) {
    double kx = dw / static_cast<double>(sw), ky = dh / static_cast<double>(sh);
    dx += static_cast<double>(x0 - sx) * kx;
    dy += static_cast<double>(y0 - sy) * ky;
    dw = static_cast<double>(x1 - x0) * kx;
    dh = static_cast<double>(y1 - y0) * ky;
  }
  impl_->drawImage(bitmap,
                   {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                    static_cast<int>(y1 - y0)},
                   {dx, dy, dw, dh}, nullptr, paint);
}

void Canvas::drawBitmap(const Bitmap& bitmap, const Rect* src, const Rect& dst,
                        const Paint* paint) {
  drawBitmap(bitmap, src,
             RectF(static_cast<float>(dst.left), static_cast<float>(dst.top),
                   static_cast<float>(dst.right), static_cast<float>(dst.bottom)),
             paint);
}

void Canvas::drawBitmap(const Bitmap& bitmap, const Matrix& matrix, const Paint* paint) {
  int w = bitmap.getWidth(), h = bitmap.getHeight();
  Matrix2D extra = matrix.toMatrix2D();
  impl_->drawImage(bitmap, {0, 0, w, h}, {0, 0, static_cast<double>(w), static_cast<double>(h)},
                   &extra, paint);
}

// ---------------------------------------------------------------------------
// Text

namespace {

// Tells the thread's watch of a text drawn at (x, y): its glyphs' box and
// size on the target, and the clip it was drawn through.
void tellWatch(TextWatch& watch, const Canvas::Impl& impl, std::u16string_view text,
               const gfx::Shaped& shaped, const gfx::TextServices& services, const Paint& paint,
               double x, double y) {
  gfx::PathData outline;
  services.textOutline(shaped, paint, x, y, outline);
  gfx::Box box;
  if (!outline.controlBox(box)) return;  // nothing but spaces
  const CanvasState& s = impl.state();
  TextSeen seen;
  seen.text = gfx::toU8(text);
  // The length of the matrix's vertical axis scales the text size: 16 under a scale of 3 is
  // reported as 48.
  seen.size = static_cast<float>(paint.textSize * std::hypot(s.matrix.m10, s.matrix.m11));
  seen.ink = gfx::mapBox(s.matrix, box);
  seen.clip = s.clip;
  seen.alpha = paint.getAlpha();
  seen.target = impl.bitmap.get();
  watch.seen(seen);
}

}  // namespace

void Canvas::drawText(const std::string& text, float x, float y, const Paint& paint) {
  if (text.empty()) return;
  // The converted string is a temporary that lives until the call returns, so the view stays valid
  // throughout.
  drawText(std::u16string_view(gfx::toU16(text)), x, y, paint);
}

void Canvas::drawText(std::u16string_view text, float x, float y, const Paint& paint) {
  if (text.empty()) return;
  auto services = gfx::textServices();
  // Drawing needs the outline service and at least one way to shape; otherwise the text is skipped
  // silently.
  if (!services || !services->textOutline || (!services->shape && !services->shapeShared)) return;
  // The shaping cache's own result when the text layer shares it, else a copy.
  std::shared_ptr<const gfx::Shaped> shared;
  gfx::Shaped copy;
  if (services->shapeShared) {
    shared = services->shapeShared(text, paint);
    if (!shared) return;
  } else {
    copy = services->shape(text, paint);
  }
  const gfx::Shaped& shaped = shared ? *shared : copy;
  float sx = x;
  // Alignment moves the start by the shaped width: at x = 100 with an advance of 80, CENTER starts
  // at 60 and RIGHT at 20.
  if (paint.textAlign == Paint::CENTER) {
    sx -= 0.5f * shaped.advance;
  } else if (paint.textAlign == Paint::RIGHT) {
    sx -= shaped.advance;
  }
  if (TextWatch* watch = gfx::textWatch())
    tellWatch(*watch, *impl_, text, shaped, *services, paint, sx, y);
  bool bold = false;
  // The geometry holds one bold width for the whole text, so a single bold run thickens all of it.
  for (const auto& run : shaped.runs) bold = bold || run.fakeBold;
  double fakeBold = bold ? gfx::fakeBoldWidth(paint.textSize) : 0;
  // True means the text is already drawn. Otherwise the glyph outlines go through drawGeometry
  // like any other shape.
  if (impl_->drawTextMasks(shaped, paint, sx, y, fakeBold)) return;
  KeptGeometry kept(*impl_);
  Geometry& g = kept.g;
  services->textOutline(shaped, paint, sx, y, g.path);
  g.fakeBold = fakeBold;
  impl_->drawGeometry(g, paint);
}

void Canvas::drawText(const std::string& text, int start, int end, float x, float y,
                      const Paint& paint) {
  // Start and end count UTF-16 units, not the bytes of the string passed in, so the text is
  // converted before the bounds are checked. Equal bounds are valid and draw nothing.
  std::u16string u = gfx::toU16(text);
  if (start < 0 || end > static_cast<int64_t>(u.size()) || start > end) {
    throw IndexOutOfBoundsException("drawText: start/end");
  }
  drawText(gfx::toU8(std::u16string_view(u).substr(start, end - start)), x, y, paint);
}

void Canvas::drawTextOnPath(const std::string& text, const Path& path, float hOffset, float vOffset,
                            const Paint& paint) {
  if (text.empty()) return;
  auto services = gfx::textServices();
  if (!services || !services->shape) return;
  gfx::Shaped shaped = services->shape(gfx::toU16(text), paint);
  std::vector<gfx::PointD> pts;
  bool got = false;
  gfx::flattenPath(path.data(), 0.25, [&](const std::vector<gfx::PointD>& poly, bool closed) {
    // The text follows the path's first contour and ignores the rest. A closed contour gets its
    // first point again at the end, so that the closing edge has length too.
    if (got) return;
    got = true;
    pts = poly;
    if (closed) pts.push_back(poly.front());
  });
  size_t n = pts.size();
  if (n < 2) return;
  // d[i] is the distance along the contour to point i: (0,0), (30,0), (30,40) gives 0, 30, 70. It
  // never decreases, which the binary search below relies on.
  std::vector<double> d(n, 0);
  for (size_t i = 1; i < n; i++) {
    d[i] = d[i - 1] + std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
  }
  double len = d[n - 1];
  double g0 = hOffset;
  // Alignment shares out the length left over: a path of 70 with an advance of 30 starts at 20
  // when centred and at 40 when right-aligned, plus hOffset.
  if (paint.textAlign == Paint::CENTER) g0 += (len - shaped.advance) * 0.5;
  if (paint.textAlign == Paint::RIGHT) g0 += len - shaped.advance;
  Geometry g;
  for (const auto& run : shaped.runs) {
    if (!run.font) continue;
    size_t count = std::min(run.glyphs.size(), run.positions.size());
    for (size_t i = 0; i < count; i++) {
      double sPos = run.positions[i].x + g0;
      // A glyph whose start falls off either end is dropped, not piled up at the end point.
      if (sPos < 0 || sPos > len) continue;
      // Finds the segment from k - 1 to k that holds the glyph's start. With d = 0, 30, 70 and a
      // start at 50, k is 2 and u is 20/40, giving the point (30, 20) and a quarter turn. The
      // clamp serves a start exactly at the path's end, where the search runs past the last point.
      size_t k = static_cast<size_t>(std::upper_bound(d.begin(), d.end(), sPos) - d.begin());
      k = std::clamp<size_t>(k, 1, n - 1);
      double t = d[k - 1];
      double u = d[k] - t > 0 ? (sPos - t) / (d[k] - t) : 0;
      double ax = pts[k - 1].x + u * (pts[k].x - pts[k - 1].x);
      double ay = pts[k - 1].y + u * (pts[k].y - pts[k - 1].y);
      double theta = std::atan2(pts[k].y - pts[k - 1].y, pts[k].x - pts[k - 1].x);
      // The order matters: vOffset is set before the rotation, so it shifts the glyph across the
      // path's direction and not straight down; the point on the path is added after it.
      Matrix2D gm{run.scaleX, 0, run.skewX, 1, 0, vOffset + run.positions[i].y};
      double c = std::cos(theta), sn = std::sin(theta);
      gm.postTransform({c, sn, -sn, c, 0, 0});
      gm.m20 += ax;
      gm.m21 += ay;
      run.font->appendGlyph(run.glyphs[i], gm, g.path);
      if (run.fakeBold) g.fakeBold = gfx::fakeBoldWidth(paint.textSize);
    }
  }
  // All glyphs form one geometry, so the text gets a single shadow and one pass through the
  // routes.
  impl_->drawGeometry(g, paint);
}

}  // namespace droid
