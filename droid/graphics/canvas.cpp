// Canvas state, transforms, layers, clipping, coverage masks and blur.

#include "droid/graphics/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "droid/graphics/canvas_impl.h"
#include "droid/lang/exceptions.h"

namespace droid {

using canvas_detail::div255;
using gfx::BoxI;
using gfx::Matrix2D;

// ---------------------------------------------------------------------------
// Construction and targets

Canvas::Impl::Impl() { states.push_back(CanvasState()); }

// Layers end before the bitmap is let go, because the base layer's context draws straight into the
// bitmap's image.
Canvas::Impl::~Impl() {
  endLayers();
  bitmap.reset();
}

// Ends contexts from the top layer down to the base, and only then destroys the layers, so each
// context finishes while the image it draws into still exists.
void Canvas::Impl::endLayers() {
  for (size_t i = layers.size(); i-- > 0;) layers[i]->context.end();
  layers.clear();
}

// The old layers, bitmap and save stack are dropped before the target is checked, so a null or
// rejected target leaves the canvas with no bitmap and a single default state.
void Canvas::Impl::attach(std::shared_ptr<Bitmap> target) {
  endLayers();
  bitmap.reset();
  states.clear();
  states.push_back(CanvasState());
  if (!target) return;
  if (target->isRecycled() || target->getWidth() <= 0) {
    throw RuntimeException("Canvas: trying to use a recycled bitmap");
  }
  if (!target->isMutable()) {
    throw IllegalStateException("Immutable bitmap passed to Canvas constructor");
  }
  bitmap = std::move(target);
  // Layer 0 stands for the bitmap itself: its context draws into the bitmap's pixels, and it has
  // no image of its own to composite on restore.
  auto base = std::make_unique<CanvasLayer>();
  base->isTarget = true;
  if (!base->context.begin(bitmap->impl()->image)) {
    throw RuntimeException("Canvas: falha ao iniciar o contexto");
  }
  layers.push_back(std::move(base));
  state().clip = {0, 0, bitmap->getWidth(), bitmap->getHeight()};
}

// Puts a layer's context into a known state before drawing. The clip is in device pixels and is
// shifted by the layer's origin: a clip of {30, 40, 50, 60} on a layer with origin (20, 40)
// becomes a 20 by 20 rectangle at (10, 0). Callers that need another operator or alpha set it
// after this call, as restore() does.
void Canvas::Impl::prepareContext(CanvasLayer& layer, const BoxI& clip) {
  gfx::Context& c = layer.context;
  // The transform is reset first so that the rectangle is taken in whole pixels, and the old
  // clipping is lifted so that the new clip replaces it rather than being intersected with it.
  c.resetTransform();
  c.restoreClipping();
  c.clipToRect(clip.x0 - layer.originX, clip.y0 - layer.originY, clip.x1 - clip.x0,
               clip.y1 - clip.y0);
  c.setCompOp(gfx::CompOp::kSrcOver);
  c.setGlobalAlpha(1);
  c.setFillRule(gfx::FillRule::kNonZero);
}

Canvas::Canvas() : impl_(std::make_unique<Impl>()) {}

Canvas::Canvas(std::shared_ptr<Bitmap> bitmap) : impl_(std::make_unique<Impl>()) {
  impl_->attach(std::move(bitmap));
}

Canvas::~Canvas() = default;

void Canvas::setBitmap(std::shared_ptr<Bitmap> bitmap) { impl_->attach(std::move(bitmap)); }
void Canvas::makeMaskRoom() { impl_->maskCache.makeRoom(); }
int Canvas::getWidth() const { return impl_->bitmap ? impl_->bitmap->getWidth() : 0; }
int Canvas::getHeight() const { return impl_->bitmap ? impl_->bitmap->getHeight() : 0; }

// ---------------------------------------------------------------------------
// Save levels and layers

int Canvas::getSaveCount() const { return static_cast<int>(impl_->states.size()); }

// Returns the count from before the push, so passing it to restoreToCount() undoes this save and
// all those made after it.
int Canvas::save() {
  int n = getSaveCount();
  CanvasState s = impl_->state();
  // The copied state may itself have opened a layer; without this reset, restoring the plain save
  // would pop and composite that layer too early.
  s.opensLayer = false;
  impl_->states.push_back(std::move(s));
  return n;
}

// Pushes a state whose drawing goes to an offscreen image, which restore() later composites onto
// the parent. The image covers only the part of the bounds inside the current clip. Both stacks
// are touched last, so running out of memory throws with the save levels unchanged.
int Canvas::saveLayer(const RectF* bounds, const Paint* paint) {
  Impl& d = *impl_;
  int n = getSaveCount();
  auto layer = std::make_unique<CanvasLayer>();
  const CanvasState& cur = d.state();
  BoxI b = cur.clip;
  if (d.bitmap && bounds) {
    gfx::Box ub{bounds->left, bounds->top, bounds->right, bounds->bottom};
    b = gfx::intersect(gfx::roundOut(gfx::mapBox(cur.matrix, ub)), cur.clip);
  }
  CanvasLayer* parent = d.layer();
  // A layer with nothing to show still gets an entry, marked empty and without an image, so that
  // saves and restores stay paired. Layers nested in an empty one are empty too.
  if (!d.bitmap || b.empty() || !parent || parent->empty) {
    layer->empty = true;
    b = {};
  } else {
    if (!layer->image.create(b.width(), b.height(), gfx::Format::kPRGB32)) {
      throw RuntimeException("Sem memória para saveLayer");
    }
    if (!layer->context.begin(layer->image)) throw RuntimeException("Sem memória para saveLayer");
    layer->context.clearAll();
    // The origin records which device pixel the image's top left corner stands for; drawing and
    // compositing subtract it.
    layer->originX = b.x0;
    layer->originY = b.y0;
  }
  if (paint) {
    // The unsigned cast keeps the shift from dragging in the sign: alpha 0xFF gives 255, not -1.
    // An alpha of 128 becomes about 0.502.
    layer->alpha = static_cast<double>(static_cast<uint32_t>(paint->color) >> 24) / 255.0;
    layer->colorFilter = paint->colorFilter;
    layer->compOp = gfx::compOp(paint->xfermode);
  }
  CanvasState s = cur;
  s.clip = b;
  // Without a bitmap no layer is pushed, so the state must not claim one, or restore() would pop a
  // layer that was not added.
  s.opensLayer = d.bitmap != nullptr;
  if (d.bitmap) {
    d.layers.push_back(std::move(layer));
    s.layerIndex = static_cast<int>(d.layers.size()) - 1;
  }
  d.states.push_back(std::move(s));
  return n;
}

int Canvas::saveLayerAlpha(const RectF* bounds, int alpha) {
  Paint p;
  // Only the alpha byte of the colour matters to saveLayer(). Values are clamped, so 300 acts as
  // 255, and the shift is done unsigned because 128 << 24 does not fit a signed int.
  p.color = static_cast<int>(static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24);
  p.xfermode = PorterDuff::SRC_OVER;
  return saveLayer(bounds, &p);
}

// Pops one state and, if that state opened a layer, composites the layer onto its parent. The
// bottom state can't be popped, so there is one to draw with at all times.
void Canvas::restore() {
  Impl& d = *impl_;
  if (d.states.size() <= 1) {
    throw IllegalStateException("Underflow in restore - more restores than saves");
  }
  CanvasState s = std::move(d.states.back());
  d.states.pop_back();
  if (!s.opensLayer || d.layers.empty()) return;
  std::unique_ptr<CanvasLayer> l = std::move(d.layers.back());
  d.layers.pop_back();
  // Drawing into the layer has to be finished before its pixels are filtered and copied below.
  l->context.end();
  if (!l->empty && l->alpha > 0) {
    // The filter runs on the layer's finished pixels, ahead of the layer alpha and operator, which
    // apply while blitting.
    if (l->colorFilter) gfx::filterImage(l->image, *l->colorFilter);
    // Both stacks have been popped by now, so this finds the parent layer, and the clip used below
    // is the one in force before saveLayer().
    CanvasLayer* p = d.layer();
    if (p && !p->empty) {
      Impl::prepareContext(*p, d.state().clip);
      p->context.setCompOp(l->compOp);
      p->context.setGlobalAlpha(l->alpha);
      // Origins are device positions, so their difference places the layer in the parent: a layer
      // at (50, 60) in a parent at (20, 40) lands at (30, 20).
      p->context.blitImageI(l->originX - p->originX, l->originY - p->originY, l->image);
      d.touchTarget(*p);
    }
  }
}

// A count of 1 unwinds to the bottom state; a count at or above the current one does nothing.
void Canvas::restoreToCount(int count) {
  if (count <= 0) {
    throw IllegalArgumentException("Underflow in restoreToCount - more restores than saves");
  }
  while (getSaveCount() > count) restore();
}

// ---------------------------------------------------------------------------
// Transforms

void Canvas::translate(float dx, float dy) {
  // The offset is in the caller's units, so it passes through the current scale and rotation
  // before reaching the translation. Under a scale of 2, translate(10, 5) moves the origin by (20,
  // 10) pixels.
  Matrix2D& m = impl_->state().matrix;
  m.m20 += static_cast<double>(dx) * m.m00 + static_cast<double>(dy) * m.m10;
  m.m21 += static_cast<double>(dx) * m.m01 + static_cast<double>(dy) * m.m11;
}

void Canvas::scale(float sx, float sy) {
  // Only the linear part changes: the translation stays, since scaling happens about the current
  // origin.
  Matrix2D& m = impl_->state().matrix;
  m.m00 *= sx;
  m.m01 *= sx;
  m.m10 *= sy;
  m.m11 *= sy;
}

void Canvas::scale(float sx, float sy, float px, float py) {
  // Points meet these steps in reverse: shifted so the pivot is at the origin, scaled, then
  // shifted back. With scale(2, 2, 10, 10), x = 10 stays put and x = 15 goes to 20.
  translate(px, py);
  scale(sx, sy);
  translate(-px, -py);
}

void Canvas::rotate(float degrees) {
  Matrix r;
  r.setRotate(degrees);
  impl_->state().matrix.transform(r.toMatrix2D());
}

void Canvas::rotate(float degrees, float px, float py) {
  translate(px, py);
  rotate(degrees);
  translate(-px, -py);
}

void Canvas::skew(float sx, float sy) { impl_->state().matrix.transform({1, sy, sx, 1, 0, 0}); }

void Canvas::concat(const Matrix& m) { impl_->state().matrix.transform(m.toMatrix2D()); }

void Canvas::setMatrix(const Matrix& m) { impl_->state().matrix = m.toMatrix2D(); }

Matrix Canvas::getMatrix() const {
  const Matrix2D& m = impl_->state().matrix;
  // The nine values go row by row, with the x equation first, so m10 comes before m01. Narrowing
  // to float means that a matrix read here and set again may lose some precision.
  float v[9] = {static_cast<float>(m.m00),
                static_cast<float>(m.m10),
                static_cast<float>(m.m20),
                static_cast<float>(m.m01),
                static_cast<float>(m.m11),
                static_cast<float>(m.m21),
                0,
                0,
                1};
  Matrix out;
  out.setValues(v);
  return out;
}

// ---------------------------------------------------------------------------
// Coverage masks

gfx::Image Canvas::Impl::newA8(int width, int height) {
  gfx::Image img;
  if (!img.create(width, height, gfx::Format::kA8)) {
    throw RuntimeException("Sem memória para a máscara");
  }
  return img;
}

// Renders a shape as one byte of coverage per pixel of the box, which is in device pixels. The
// matrix maps the shape to device space.
gfx::Image Canvas::Impl::coverage(const BoxI& box, const Matrix2D& m, const CoverageFn& draw) {
  gfx::Image img;
  coverageInto(img, box, m, draw);
  return img;
}

void Canvas::Impl::coverageInto(gfx::Image& img, const BoxI& box, const Matrix2D& m,
                                const CoverageFn& draw) {
  if (!img.recreate(box.width(), box.height(), gfx::Format::kA8)) {
    throw RuntimeException("Sem memória para a máscara");
  }
  gfx::Context& c = coverageContext;
  if (!c.begin(img)) return;
  Matrix2D t = m;
  // Moves device pixel (box.x0, box.y0) to the image's pixel (0, 0).
  t.m20 -= box.x0;
  t.m21 -= box.y0;
  c.setTransform(t);
  // Opaque white for both fill and stroke makes the stored alpha equal the coverage, whichever of
  // the two the callback uses.
  gfx::FillStyle white;
  white.color = 0xFFFFFFFF;
  c.setFillStyle(white);
  c.setStrokeStyle(white);
  draw(c);
  c.end();
}

// Scales the image's coverage by the mask's, matching pixels through the device positions of both
// boxes. Whatever lies outside the mask's box becomes 0.
void Canvas::Impl::multiplyMask(gfx::Image& image, const BoxI& box, const ClipMask& mask) {
  const gfx::Image& k = mask.image;
  const int w = image.width();
  // The columns of the image that the mask covers, the same on every row:
  // the rest of a row is outside the clip.
  const int u0 = box.x0 - mask.box.x0;
  // With box.x0 = 10, a mask 5 wide starting at 14 and w = 12, u0 is -4, from is 4 and to is 9:
  // columns 4 to 8 are multiplied and the rest cleared. The clamps keep from <= to <= w even when
  // the boxes do not meet.
  const int from = std::clamp(-u0, 0, w), to = std::clamp(k.width() - u0, from, w);
  for (int j = 0; j < image.height(); j++) {
    uint8_t* p = image.row(j);
    const int v = box.y0 + j - mask.box.y0;
    if (v < 0 || v >= k.height()) {
      std::memset(p, 0, static_cast<size_t>(w));
      continue;
    }
    std::memset(p, 0, static_cast<size_t>(from));
    if (to > from) {
      const uint8_t* kr = k.row(v) + (u0 + from);
      for (int i = from; i < to; i++)
        p[i] = static_cast<uint8_t>(div255(p[i] * uint32_t{kr[i - from]}));
    }
    std::memset(p + to, 0, static_cast<size_t>(w - to));
  }
}

// The mask goes along with the box, so isClipRect() reports true for an empty clip.
void Canvas::Impl::emptyClip() {
  state().clip = {};
  state().mask.reset();
}

// Makes c the clip over box n, whose size must match the image. Coverage only ever narrows the
// clip, as any mask already set is multiplied in first.
void Canvas::Impl::installCoverage(gfx::Image c, const BoxI& n) {
  CanvasState& s = state();
  if (s.mask) multiplyMask(c, n, *s.mask);
  s.clip = n;
  // A mask that is 255 throughout says no more than its box, so it is dropped and the clip counts
  // as a plain rectangle again.
  bool full = true;
  for (int j = 0; j < c.height() && full; j++) {
    const uint8_t* p = c.row(j);
    for (int i = 0; i < c.width(); i++) {
      if (p[i] != 255) {
        full = false;
        break;
      }
    }
  }
  if (full) {
    s.mask.reset();
  } else {
    // A new mask is made rather than the old one edited, because saved states may share the old
    // one and need it back on restore.
    auto m = std::make_shared<ClipMask>();
    m->image = std::move(c);
    m->box = n;
    s.mask = std::move(m);
  }
}

void Canvas::Impl::clipWithCoverage(const CoverageFn& shape, const BoxI& bounds, bool inverse) {
  CanvasState& s = state();
  // An inverse shape keeps what lies outside it, so the whole current clip has to be rendered, not
  // just the part near the shape.
  BoxI n = inverse ? s.clip : gfx::intersect(s.clip, bounds);
  if (n.empty()) {
    emptyClip();
    return;
  }
  gfx::Image c = coverage(n, s.matrix, shape);
  if (inverse) {
    for (int j = 0; j < c.height(); j++) {
      uint8_t* p = c.row(j);
      for (int i = 0; i < c.width(); i++) p[i] = static_cast<uint8_t>(255 - p[i]);
    }
  } else {
    // The box grows one pixel beyond the shape for its anti-aliased edges;
    // rows and columns the shape does not reach are dropped again, so that a
    // shape on whole pixels leaves a plain box.
    BoxI used{c.width(), c.height(), 0, 0};
    // The used box starts inside out (x0 at the width, x1 at 0), so the first covered pixel sets
    // all four edges, and with no covered pixel it stays empty.
    for (int j = 0; j < c.height(); j++) {
      const uint8_t* p = c.row(j);
      for (int i = 0; i < c.width(); i++) {
        if (p[i]) {
          used.x0 = std::min(used.x0, i);
          used.x1 = std::max(used.x1, i + 1);
          used.y0 = std::min(used.y0, j);
          used.y1 = std::max(used.y1, j + 1);
        }
      }
    }
    if (used.empty()) {
      emptyClip();
      return;
    }
    if (used.width() != c.width() || used.height() != c.height()) {
      gfx::Image t = newA8(used.width(), used.height());
      for (int j = 0; j < used.height(); j++) {
        std::memcpy(t.row(j), c.row(used.y0 + j) + used.x0, used.width());
      }
      c = std::move(t);
      // The used box is relative to the image, so it is shifted back to device pixels: n = {100,
      // 50, 110, 60} with used = {1, 1, 9, 9} becomes {101, 51, 109, 59}.
      n = {n.x0 + used.x0, n.y0 + used.y0, n.x0 + used.x1, n.y0 + used.y1};
    }
  }
  installCoverage(std::move(c), n);
}

// ---------------------------------------------------------------------------
// Clip operations

bool Canvas::clipRect(float left, float top, float right, float bottom) {
  Impl& d = *impl_;
  CanvasState& s = d.state();
  const Matrix2D& m = s.matrix;
  // An axis-aligned rectangle snaps to whole pixels, so it needs no mask: edges at 10.4 and 20.6
  // become 10 and 21. Taking min and max first accepts swapped edges.
  if (m.axisAligned()) {
    gfx::Box ub{std::min<double>(left, right), std::min<double>(top, bottom),
                std::max<double>(left, right), std::max<double>(top, bottom)};
    gfx::Box db = gfx::mapBox(m, ub);
    BoxI r{gfx::roundHalfUp(db.x0), gfx::roundHalfUp(db.y0), gfx::roundHalfUp(db.x1),
           gfx::roundHalfUp(db.y1)};
    BoxI n = gfx::intersect(r, s.clip);
    if (n.empty()) {
      d.emptyClip();
    } else {
      // An existing mask stays as it is; it carries its own box and may now reach beyond the clip.
      s.clip = n;
    }
    return !s.clip.empty();
  }
  BoxI dev = gfx::roundOut(gfx::mapBox(m, {left, top, right, bottom}));
  BoxI n = gfx::intersect(dev, s.clip);
  if (n.empty()) {
    d.emptyClip();
    return false;
  }
  // Slanted edges cut through pixels, so the rectangle is rendered as coverage and merged with any
  // earlier mask.
  gfx::RectD r{left, top, static_cast<double>(right - left), static_cast<double>(bottom - top)};
  gfx::Image c = d.coverage(n, m, [&](gfx::Context& ctx) { ctx.fillRectD(r); });
  d.installCoverage(std::move(c), n);
  return !d.state().clip.empty();
}

// Cuts a rectangle out of the clip. When what remains is a single rectangle, only the box is
// changed; otherwise the cut is rendered as inverted coverage over the whole clip.
bool Canvas::clipOutRect(float left, float top, float right, float bottom) {
  Impl& d = *impl_;
  CanvasState& s = d.state();
  const Matrix2D& m = s.matrix;
  bool general = !m.axisAligned();
  if (!general) {
    gfx::Box ub{std::min<double>(left, right), std::min<double>(top, bottom),
                std::max<double>(left, right), std::max<double>(top, bottom)};
    gfx::Box db = gfx::mapBox(m, ub);
    BoxI r{gfx::roundHalfUp(db.x0), gfx::roundHalfUp(db.y0), gfx::roundHalfUp(db.x1),
           gfx::roundHalfUp(db.y1)};
    BoxI& c = s.clip;
    if (gfx::intersect(r, c).empty()) return !c.empty();
    // With a mask in place the cut goes through coverage, which installCoverage() multiplies into
    // it.
    if (s.mask) {
      general = true;
    } else {
      bool spansH = r.x0 <= c.x0 && r.x1 >= c.x1;
      bool spansV = r.y0 <= c.y0 && r.y1 >= c.y1;
      if (spansH && spansV) {
        c = {};
      } else if (spansV) {
        // The cut runs the full height, so it leaves a strip on the left, the right or both; two
        // strips do not fit one box. For a clip of 0 to 100, cutting 60 to 120 leaves 0 to 60.
        bool leftStrip = c.x0 < r.x0, rightStrip = r.x1 < c.x1;
        if (leftStrip && rightStrip) {
          general = true;
        } else if (leftStrip) {
          c.x1 = r.x0;
        } else {
          c.x0 = r.x1;
        }
      } else if (spansH) {
        bool above = c.y0 < r.y0, below = r.y1 < c.y1;
        if (above && below) {
          general = true;
        } else if (above) {
          c.y1 = r.y0;
        } else {
          c.y0 = r.y1;
        }
      } else {
        // A cut that spans neither way takes out a corner, a notch or a hole, which no single box
        // can describe.
        general = true;
      }
      if (!general && c.empty()) c = {};
    }
  }
  if (general) {
    if (s.clip.empty()) {
      d.emptyClip();
      return false;
    }
    BoxI n = s.clip;
    gfx::RectD r{left, top, static_cast<double>(right - left), static_cast<double>(bottom - top)};
    gfx::Image c = d.coverage(n, m, [&](gfx::Context& ctx) { ctx.fillRectD(r); });
    for (int j = 0; j < c.height(); j++) {
      uint8_t* p = c.row(j);
      for (int i = 0; i < c.width(); i++) p[i] = static_cast<uint8_t>(255 - p[i]);
    }
    d.installCoverage(std::move(c), n);
  }
  return !d.state().clip.empty();
}

bool Canvas::clipPath(const Path& path) {
  Impl& d = *impl_;
  bool inverse = path.isInverseFillType();
  // The low bit of the fill type picks the rule; inversion is kept apart and handled by
  // clipWithCoverage().
  gfx::FillRule rule = (path.getFillType() & 1) ? gfx::FillRule::kEvenOdd : gfx::FillRule::kNonZero;
  gfx::Box cb;
  if (path.isEmpty() || !path.data().controlBox(cb)) {
    // A path without area removes everything, while its inverse removes nothing.
    if (!inverse) d.emptyClip();
    return !d.state().clip.empty();
  }
  // Control points enclose their curve, so their mapped box is a cheap bound, if sometimes a loose
  // one; unused margins are trimmed later.
  BoxI dev = gfx::roundOut(gfx::mapBox(d.state().matrix, cb));
  dev.x0 -= 1;
  dev.y0 -= 1;
  dev.x1 += 1;
  dev.y1 += 1;
  const gfx::PathData& geom = path.data();
  d.clipWithCoverage(
      [&](gfx::Context& ctx) {
        ctx.setFillRule(rule);
        ctx.fillPath(geom);
      },
      dev, inverse);
  return !d.state().clip.empty();
}

// Maps the device clip back to the caller's coordinates. Under rotation the result is the box
// around the mapped clip, so it can be larger than the clip itself. With an empty clip or a matrix
// that has no inverse, it gives zeros and false.
bool Canvas::getClipBounds(Rect& out) const {
  const CanvasState& s = impl_->state();
  Matrix2D inv;
  if (s.clip.empty() || !s.matrix.invert(inv)) {
    out.set(0, 0, 0, 0);
    return false;
  }
  gfx::Box b = gfx::mapBox(inv, {static_cast<double>(s.clip.x0), static_cast<double>(s.clip.y0),
                                 static_cast<double>(s.clip.x1), static_cast<double>(s.clip.y1)});
  auto r = [](double v) {
    // Narrowing to float before rounding absorbs tiny errors from the inverse: 0.49999999999
    // becomes 0.5 and rounds to 1, where the double would give 0.
    return gfx::saturateInt(std::floor(static_cast<double>(static_cast<float>(v)) + 0.5));
  };
  out.set(r(b.x0), r(b.y0), r(b.x1), r(b.y1));
  return true;
}

bool Canvas::isClipRect() const { return !impl_->state().mask; }

// True means the rectangle, with a pixel to spare on each side, misses the clip box. False
// promises nothing, as the mask is not looked at.
bool Canvas::quickReject(float left, float top, float right, float bottom) const {
  const CanvasState& s = impl_->state();
  if (s.clip.empty()) return true;
  gfx::Box ub{std::min<double>(left, right), std::min<double>(top, bottom),
              std::max<double>(left, right), std::max<double>(top, bottom)};
  BoxI r = gfx::roundOut(gfx::mapBox(s.matrix, ub));
  r.x0 -= 1;
  r.y0 -= 1;
  r.x1 += 1;
  r.y1 += 1;
  return gfx::intersect(r, s.clip).empty();
}

// ---------------------------------------------------------------------------
// Blur

namespace gfx {

namespace {

// Fills w with a Gaussian in fixed point, cut off at three sigma and summing to exactly 4096. For
// sigma 1 the rounded weights are 18, 221, 991, 1635, 991, 221, 18.
void weightsInto(double sigma, std::vector<double>& k, std::vector<int32_t>& w) {
  int r = static_cast<int>(std::ceil(3 * sigma));
  k.assign(2 * r + 1, 0);
  double sum = 0;
  for (int i = -r; i <= r; i++) {
    k[i + r] = std::exp(-static_cast<double>(i) * i / (2 * sigma * sigma));
    sum += k[i + r];
  }
  w.assign(2 * r + 1, 0);
  int32_t total = 0;
  for (int i = 0; i <= 2 * r; i++) {
    w[i] = static_cast<int32_t>(std::lround(k[i] / sum * 4096));
    total += w[i];
  }
  // Rounding can leave the total slightly off; the centre takes the difference so flat areas keep
  // their level. For sigma 1 the total is 4095, so 1635 becomes 1636.
  w[r] += 4096 - total;
}

// The blur's working rows, kept on each thread from blur to blur (a new
// blurred mask is made whenever a shadow's shape is new); past kKeptBytes
// each is let go.
struct BlurScratch {
  static constexpr size_t kKeptBytes = 1 << 20;
  std::vector<double> kernel;
  std::vector<int32_t> weights;
  std::vector<uint16_t> wt, h, padded;
  std::vector<uint32_t> acc;
  template <class T>
  static void bound(std::vector<T>& v) {
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    if (v.capacity() * sizeof(T) > kKeptBytes) std::vector<T>().swap(v);
  }
  void release() {
    bound(kernel);
    bound(weights);
    bound(wt);
    bound(h);
    bound(padded);
    bound(acc);
  }
};

}  // namespace

std::vector<int32_t> blurWeights(double sigma) {
  std::vector<double> k;
  std::vector<int32_t> w;
  weightsInto(sigma, k, w);
  return w;
}

// Blurs in place in two passes, first along rows into h, then down columns back into data. The
// stride is in bytes.
void gaussianBlurA8(unsigned char* data, int64_t stride, int width, int height, double sigma) {
  // Written as a negated test so that a NaN sigma is turned away too.
  if (!(sigma > 0) || width <= 0 || height <= 0) return;
  // Beyond this the kernel is wider than any image the canvas makes.
  sigma = std::min(sigma, 100000.0);
  thread_local BlurScratch scratch;
  // A destructor does the trimming so that it also happens if an allocation below throws.
  struct Release {
    BlurScratch& s;
    ~Release() { s.release(); }
  } release{scratch};
  std::vector<int32_t>& w = scratch.weights;
  weightsInto(sigma, scratch.kernel, w);
  // Outer weights that round to zero add nothing: dropping them gives the same
  // pixels, and keeps a huge sigma (whose weights are nearly all zero) cheap.
  size_t lead = 0;
  while (lead < w.size() / 2 && w[lead] == 0) lead++;
  // Equal numbers are dropped from both ends, so the length stays odd and the centre remains at
  // size / 2.
  if (lead > 0) {
    w.erase(w.end() - static_cast<std::ptrdiff_t>(lead), w.end());
    w.erase(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(lead));
  }
  const int r = static_cast<int>(w.size() / 2);
  // Pixels outside the image count as 0: a row padded with zeros gives
  // exactly the sums of the clamped ranges, and taps farther away than the
  // image is wide or high only ever meet padding. The weights are symmetric
  // about the centre (the kernel is), so in the first pass each pair of taps
  // at the same distance shares one multiplication.
  const int rx = std::min(r, width - 1), ry = std::min(r, height - 1);
  // Every product is of two 16-bit values (a weight is at most 4096, a pair
  // of pixels at most 510, a pass-one value at most 65280), which vector
  // units multiply eight at a time.
  std::vector<uint16_t>& wt = scratch.wt;
  wt.assign(w.begin(), w.end());
  std::vector<uint16_t>& h = scratch.h;
  h.assign(static_cast<size_t>(width) * height, 0);
  std::vector<uint32_t>& acc = scratch.acc;
  acc.assign(width, 0);
  std::vector<uint16_t>& padded = scratch.padded;
  padded.assign(static_cast<size_t>(width) + 2 * rx, 0);
  for (int y = 0; y < height; y++) {
    const unsigned char* src = data + y * stride;
    // With rx zeros on either side, p - k and p + k stay inside the buffer for every k up to rx.
    uint16_t* p = padded.data() + rx;
    for (int x = 0; x < width; x++) p[x] = src[x];
    const uint16_t wc = wt[r];
    for (int x = 0; x < width; x++) acc[x] = static_cast<uint32_t>(wc) * p[x];
    for (int k = 1; k <= rx; k++) {
      const uint16_t wk = wt[r - k];
      const uint16_t* lo = p - k;
      const uint16_t* hi = p + k;
      for (int x = 0; x < width; x++) {
        uint16_t pair = static_cast<uint16_t>(lo[x] + hi[x]);
        acc[x] += static_cast<uint32_t>(wk) * pair;
      }
    }
    uint16_t* out = h.data() + static_cast<size_t>(y) * width;
    // Dropping 4 bits makes the sum fit 16 bits: 255 * 4096 = 1044480 becomes 65280. The value
    // keeps 8 fractional bits for the second pass.
    for (int x = 0; x < width; x++) out[x] = static_cast<uint16_t>(acc[x] >> 4);
  }
  for (int y = 0; y < height; y++) {
    const uint16_t* centre = h.data() + static_cast<size_t>(y) * width;
    const uint16_t wc = wt[r];
    for (int x = 0; x < width; x++) acc[x] = static_cast<uint32_t>(wc) * centre[x];
    for (int k = 1; k <= ry; k++) {
      const uint16_t wk = wt[r - k];
      // Rows above and below are multiplied separately, since two pass-one values can add up to
      // 130560, too much for 16 bits. Rows outside the image are skipped, which counts them as 0.
      if (y - k >= 0) {
        const uint16_t* a = centre - static_cast<size_t>(k) * width;
        for (int x = 0; x < width; x++) acc[x] += static_cast<uint32_t>(wk) * a[x];
      }
      if (y + k < height) {
        const uint16_t* b = centre + static_cast<size_t>(k) * width;
        for (int x = 0; x < width; x++) acc[x] += static_cast<uint32_t>(wk) * b[x];
      }
    }
    // Overwriting data is fine here, as this pass reads only from h.
    unsigned char* dst = data + y * stride;
    for (int x = 0; x < width; x++) {
      // The weights add 12 bits each and the first pass removed 4, which leaves 20 to shift out;
      // 524288 is half of that unit, for rounding. Full white gives 65280 * 4096 >> 20 = 255.
      dst[x] = static_cast<unsigned char>(std::min<uint32_t>(255, (acc[x] + 524288) >> 20));
    }
  }
}

}  // namespace gfx

}  // namespace droid
