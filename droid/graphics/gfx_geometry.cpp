// Geometry and image memory of the rendering layer (no rasteriser involved).

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "droid/graphics/gfx.h"

namespace droid::gfx {

// Box and matrix arithmetic, conversion from doubles to device integers, and the storage behind
// images and paths. Images and paths each hold a shared pointer, so ownership counts decide what
// may be changed in place. An image reuses its pixel block only while it is the sole owner; a path
// detaches from shared storage before it writes. The path builders all end in one push that keeps
// commands and points in step, and the readers rely on that pairing.
BoxI intersect(const BoxI& a, const BoxI& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Applies a first, then b: a's translation passes through b's linear part before b's own is added.
// With a moving x by 1 and b doubling, m20 is 2; the other order gives 1.
Matrix2D Matrix2D::multiply(const Matrix2D& a, const Matrix2D& b) {
  return {a.m00 * b.m00 + a.m01 * b.m10,         a.m00 * b.m01 + a.m01 * b.m11,
          a.m10 * b.m00 + a.m11 * b.m10,         a.m10 * b.m01 + a.m11 * b.m11,
          a.m20 * b.m00 + a.m21 * b.m10 + b.m20, a.m20 * b.m01 + a.m21 * b.m11 + b.m21};
}

bool Matrix2D::invert(Matrix2D& out) const {
  double det = determinant();
  // The limit is on the determinant, not on each scale: scaling both axes by 1e-8 gives 1e-16 and
  // is refused.
  if (!std::isfinite(det) || std::fabs(det) < 1e-15) return false;
  Matrix2D r;
  r.m00 = m11 / det;
  r.m01 = -m01 / det;
  r.m10 = -m10 / det;
  r.m11 = m00 / det;
  // Uses the linear part already inverted above, so it must come after it.
  r.m20 = -(m20 * r.m00 + m21 * r.m10);
  r.m21 = -(m20 * r.m01 + m21 * r.m11);
  if (!std::isfinite(r.m00) || !std::isfinite(r.m01) || !std::isfinite(r.m10) ||
      !std::isfinite(r.m11) || !std::isfinite(r.m20) || !std::isfinite(r.m21)) {
    return false;
  }
  // Written only on success, so a failed call leaves out as it was; going through r also lets out
  // be this very matrix.
  out = r;
  return true;
}

bool Matrix2D::invertible() const {
  Matrix2D tmp;
  return std::isfinite(m20) && std::isfinite(m21) && invert(tmp);
}

Box mapBox(const Matrix2D& m, const Box& b) {
  // All four corners are needed, since a rotation or mirroring can make any of them the extreme
  // one. Mirroring x turns 2..5 into -5..-2.
  PointD p[4] = {m.map(b.x0, b.y0), m.map(b.x1, b.y0), m.map(b.x0, b.y1), m.map(b.x1, b.y1)};
  Box r{p[0].x, p[0].y, p[0].x, p[0].y};
  for (int i = 1; i < 4; i++) {
    r.x0 = std::min(r.x0, p[i].x);
    r.y0 = std::min(r.y0, p[i].y);
    r.x1 = std::max(r.x1, p[i].x);
    r.y1 = std::max(r.y1, p[i].y);
  }
  return r;
}

int saturateInt(double v) {
  if (std::isnan(v)) return 0;
  // The range is tested before the cast, because casting a double outside int's range is
  // undefined. In range, the cast drops the fraction: -2.7 gives -2.
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(v);
}

int deviceInt(double v) {
  // Far beyond any image, and far enough from the int limits that boxes can
  // be grown by margins without overflow.
  constexpr double kLimit = 1 << 29;
  // Must precede the clamp, which would let NaN through to the cast.
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

// Halves go towards positive infinity: 2.5 gives 3, -2.5 gives -2.
int roundHalfUp(double v) { return deviceInt(std::floor(v + 0.5)); }

BoxI roundOut(const Box& b) {
  return {deviceInt(std::floor(b.x0)), deviceInt(std::floor(b.y0)), deviceInt(std::ceil(b.x1)),
          deviceInt(std::ceil(b.y1))};
}

// ---------------------------------------------------------------------------
// Image

void Image::FreeDeleter::operator()(uint8_t* p) const { std::free(p); }

bool Image::create(int width, int height, Format format) {
  // Gives up this handle's hold first, so any failure below leaves the image empty, while other
  // holders keep their pixels.
  d_.reset();
  if (width <= 0 || height <= 0 || format == Format::kNone) return false;
  // Five one-byte pixels make a stride of 8, five four-byte ones a stride of 20.
  std::ptrdiff_t bpp = format == Format::kPRGB32 ? 4 : 1;
  // Rows are 4-byte aligned, as the rasteriser wants them.
  std::ptrdiff_t stride = (static_cast<std::ptrdiff_t>(width) * bpp + 3) & ~std::ptrdiff_t(3);
  size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
  auto* p = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (!p) return false;
  auto s = std::make_shared<Storage>();
  s->width = width;
  s->height = height;
  s->stride = stride;
  s->format = format;
  s->capacity = bytes;
  s->pixels.reset(p);
  d_ = std::move(s);
  return true;
}

bool Image::recreate(int width, int height, Format format) {
  // Storage with another owner is never reshaped, as that owner would see its size and pixels
  // change.
  if (!d_ || d_.use_count() != 1 || width <= 0 || height <= 0 || format == Format::kNone) {
    return create(width, height, format);
  }
  std::ptrdiff_t bpp = format == Format::kPRGB32 ? 4 : 1;
  // The test below divides the capacity instead of multiplying, so it cannot overflow: with 800
  // bytes and 100 rows, strides up to 8 fit.
  std::ptrdiff_t stride = (static_cast<std::ptrdiff_t>(width) * bpp + 3) & ~std::ptrdiff_t(3);
  // Sizes beyond memory: create refuses them.
  if (static_cast<std::size_t>(stride) > d_->capacity / static_cast<std::size_t>(height)) {
    return create(width, height, format);
  }
  size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
  // The capacity keeps the size of the original block, so a shrunken image can grow back without
  // allocating.
  d_->width = width;
  d_->height = height;
  d_->stride = stride;
  d_->format = format;
  std::memset(d_->pixels.get(), 0, bytes);
  return true;
}

Image Image::deepCopy() const {
  Image out;
  if (!d_) return out;
  if (!out.create(d_->width, d_->height, d_->format)) return out;
  // Equal width and format give equal strides, so one copy covers all rows, padding included.
  std::memcpy(out.data(), data(), static_cast<size_t>(d_->stride) * d_->height);
  return out;
}

// ---------------------------------------------------------------------------
// PathData

PathData::Storage& PathData::mut() {
  // Copy on write: missing storage is made, shared storage is cloned, and storage held alone is
  // used as it is.
  if (!d_)
    d_ = std::make_shared<Storage>();
  else if (d_.use_count() > 1)
    d_ = std::make_shared<Storage>(*d_);
  return *d_;
}

void PathData::push(Cmd c, double x, double y) {
  Storage& s = mut();
  s.cmds.push_back(c);
  s.pts.push_back({x, y});
}

void PathData::clear() {
  if (!d_) return;
  // A sole owner keeps its vectors' memory for the next outline.
  if (d_.use_count() > 1) {
    d_.reset();
  } else {
    d_->cmds.clear();
    d_->pts.clear();
  }
}

void PathData::moveTo(double x, double y) { push(kMove, x, y); }
void PathData::lineTo(double x, double y) { push(kOn, x, y); }

void PathData::quadTo(double x1, double y1, double x2, double y2) {
  push(kQuad, x1, y1);
  push(kOn, x2, y2);
}

void PathData::cubicTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  push(kCubic, x1, y1);
  push(kCubic, x2, y2);
  push(kOn, x3, y3);
}

void PathData::close() {
  if (empty() || d_->cmds.back() == kClose) return;
  // The point is only filler that keeps both arrays the same length; transform and controlBox skip
  // it.
  push(kClose, 0, 0);
}

bool PathData::currentPoint(PointD& out) const {
  if (empty()) return false;
  const auto& c = d_->cmds;
  if (c.back() != kClose) {
    out = d_->pts.back();
    return true;
  }
  // After a close the current point is the start of the last contour, found by walking back to its
  // move.
  for (size_t i = c.size(); i-- > 0;) {
    if (c[i] == kMove) {
      out = d_->pts[i];
      return true;
    }
  }
  out = d_->pts.front();
  return true;
}

namespace {
constexpr double kPi = 3.14159265358979323846;
}

void PathData::arcTo(double cx, double cy, double rx, double ry, double start, double sweep,
                     bool moveToStart) {
  double sx = cx + rx * std::cos(start), sy = cy + ry * std::sin(start);
  PointD cur;
  if (moveToStart || !currentPoint(cur)) {
    moveTo(sx, sy);
  } else {
    lineTo(sx, sy);
  }
  if (sweep == 0 || !std::isfinite(sweep)) return;
  // Cubic segments of at most a quarter turn each (bounded for huge sweeps).
  double turns = std::min(std::fabs(sweep) / (kPi / 2), 4096.0);
  // The small subtraction stops rounding from adding a segment: a full circle gives 4, even if the
  // quotient comes out a hair above.
  int n = std::max(1, static_cast<int>(std::ceil(turns - 1e-9)));
  double step = sweep / n;
  // Handle length as a fraction of the radius, about 0.5523 for a quarter turn. It takes the sign
  // of the step, so negative sweeps need no separate case.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  double a0 = start;
  for (int i = 0; i < n; i++) {
    // The last segment ends at exactly start + sweep, so repeated addition leaves no drift.
    double a1 = (i == n - 1) ? start + sweep : a0 + step;
    double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    double x0 = cx + rx * c0, y0 = cy + ry * s0;
    double x3 = cx + rx * c1, y3 = cy + ry * s1;
    cubicTo(x0 - k * rx * s0, y0 + k * ry * c0, x3 + k * rx * s1, y3 - k * ry * c1, x3, y3);
    a0 = a1;
  }
}

void PathData::addRect(double x, double y, double w, double h, bool clockwise) {
  moveTo(x, y);
  if (clockwise) {
    lineTo(x + w, y);
    lineTo(x + w, y + h);
    lineTo(x, y + h);
  } else {
    lineTo(x, y + h);
    lineTo(x + w, y + h);
    lineTo(x + w, y);
  }
  close();
}

void PathData::addEllipse(double cx, double cy, double rx, double ry, bool clockwise) {
  arcTo(cx, cy, rx, ry, 0, clockwise ? 2 * kPi : -2 * kPi, true);
  close();
}

void PathData::addRoundRect(double x, double y, double w, double h, double rx, double ry,
                            bool clockwise) {
  // The arc factor for a quarter turn, as arcTo computes it. Radii are used as given: beyond half
  // the width or height, the straight edges run backwards.
  constexpr double k = 0.5522847498307936;
  double l = x, t = y, r = x + w, b = y + h;
  moveTo(l + rx, t);
  if (clockwise) {
    lineTo(r - rx, t);
    cubicTo(r - rx + k * rx, t, r, t + ry - k * ry, r, t + ry);
    lineTo(r, b - ry);
    cubicTo(r, b - ry + k * ry, r - rx + k * rx, b, r - rx, b);
    lineTo(l + rx, b);
    cubicTo(l + rx - k * rx, b, l, b - ry + k * ry, l, b - ry);
    lineTo(l, t + ry);
    cubicTo(l, t + ry - k * ry, l + rx - k * rx, t, l + rx, t);
  } else {
    // Starts with the top left corner; the top edge is left to the close.
    cubicTo(l + rx - k * rx, t, l, t + ry - k * ry, l, t + ry);
    lineTo(l, b - ry);
    cubicTo(l, b - ry + k * ry, l + rx - k * rx, b, l + rx, b);
    lineTo(r - rx, b);
    cubicTo(r - rx + k * rx, b, r, b - ry + k * ry, r, b - ry);
    lineTo(r, t + ry);
    cubicTo(r, t + ry - k * ry, r - rx + k * rx, t, r - rx, t);
  }
  close();
}

void PathData::addPath(const PathData& other) {
  if (other.empty()) return;
  if (empty()) {
    d_ = other.d_;  // shared until written
    return;
  }
  // Copied first because other may be this same path, and a vector cannot insert a range of its
  // own elements.
  Storage src = *other.d_;
  Storage& s = mut();
  s.cmds.insert(s.cmds.end(), src.cmds.begin(), src.cmds.end());
  s.pts.insert(s.pts.end(), src.pts.begin(), src.pts.end());
}

void PathData::addPath(const PathData& other, double dx, double dy) {
  if (other.empty()) return;
  // The copy also fixes the loop's length when a path is appended to itself.
  Storage src = *other.d_;
  Storage& s = mut();
  for (size_t i = 0; i < src.cmds.size(); i++) {
    s.cmds.push_back(src.cmds[i]);
    PointD p = src.pts[i];
    if (src.cmds[i] != kClose) {
      p.x += dx;
      p.y += dy;
    }
    s.pts.push_back(p);
  }
}

void PathData::transform(const Matrix2D& m) {
  if (empty()) return;
  Storage& s = mut();
  for (size_t i = 0; i < s.cmds.size(); i++) {
    if (s.cmds[i] == kClose) continue;
    s.pts[i] = m.map(s.pts[i].x, s.pts[i].y);
  }
}

// Bounds the control points, not the curve: a quad from (0,0) through (5,10) to (10,0) gives a
// height of 10, though the curve rises only to 5. On false, out is untouched.
bool PathData::controlBox(Box& out) const {
  if (empty()) return false;
  const auto& s = *d_;
  bool any = false;
  Box b;
  for (size_t i = 0; i < s.cmds.size(); i++) {
    if (s.cmds[i] == kClose) continue;
    const PointD& p = s.pts[i];
    if (!any) {
      b = {p.x, p.y, p.x, p.y};
      any = true;
    } else {
      b.x0 = std::min(b.x0, p.x);
      b.y0 = std::min(b.y0, p.y);
      b.x1 = std::max(b.x1, p.x);
      b.y1 = std::max(b.y1, p.y);
    }
  }
  if (!any) return false;
  out = b;
  return true;
}

}  // namespace droid::gfx
