/*
 * Supplies the arithmetic beneath the drawing classes: rectangles, 3 x 3 matrices, colours, text
 * conversion, file reading and paths. Matrices are row-major and every change to one ends in its
 * nine floats, either written directly or through multiply. A Path forwards geometry to a PathData
 * and keeps beside it the start and last points of the current contour and whether that is open,
 * so each method that adds geometry must update both. Dashing goes through flattenPath, which
 * turns curves into polylines that dashPath then cuts up.
 */
#include "droid/graphics/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "droid/lang/exceptions.h"

namespace droid {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// ---------------------------------------------------------------------------
// Rect, RectF

bool Rect::intersect(const Rect& r) {
  // Rectangles that merely share an edge do not intersect. On false this rectangle is left
  // unchanged.
  if (left >= r.right || r.left >= right || top >= r.bottom || r.top >= bottom) return false;
  left = std::max(left, r.left);
  top = std::max(top, r.top);
  right = std::min(right, r.right);
  bottom = std::min(bottom, r.bottom);
  return true;
}

void Rect::unionWith(const Rect& r) {
  // An empty rectangle contributes nothing, so its coordinates must not pull the union outwards.
  // For the same reason an empty receiver is simply replaced.
  if (r.isEmpty()) return;
  if (isEmpty()) {
    *this = r;
    return;
  }
  left = std::min(left, r.left);
  top = std::min(top, r.top);
  right = std::max(right, r.right);
  bottom = std::max(bottom, r.bottom);
}

// Expects left <= right and top <= bottom, since at most one side per axis moves. Emptiness is not
// special here: (0, 0, 0, 0) joined with (5, 7) becomes (0, 0, 5, 7).
void Rect::unionWith(int x, int y) {
  if (x < left) {
    left = x;
  } else if (right < x) {
    right = x;
  }
  if (y < top) {
    top = y;
  } else if (bottom < y) {
    bottom = y;
  }
}

void Rect::sort() {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
}

bool RectF::intersect(const RectF& r) {
  // The comparisons are negated so that a NaN coordinate yields false instead of a damaged
  // rectangle.
  if (!(left < r.right) || !(r.left < right) || !(top < r.bottom) || !(r.top < bottom)) {
    return false;
  }
  left = std::max(left, r.left);
  top = std::max(top, r.top);
  right = std::min(right, r.right);
  bottom = std::min(bottom, r.bottom);
  return true;
}

void RectF::unionWith(const RectF& r) {
  if (r.isEmpty()) return;
  if (isEmpty()) {
    *this = r;
    return;
  }
  if (r.left < left) left = r.left;
  if (r.top < top) top = r.top;
  if (right < r.right) right = r.right;
  if (bottom < r.bottom) bottom = r.bottom;
}

void RectF::sort() {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
}

void RectF::round(Rect& out) const {
  // Halves go up, towards positive infinity: 2.5 becomes 3 and -2.5 becomes -2.
  auto r = [](float v) { return gfx::saturateInt(std::floor(v + 0.5f)); };
  out.set(r(left), r(top), r(right), r(bottom));
}

// Moves each edge outwards, so the result covers the whole of the original: 1.2 to 3.1 becomes 1
// to 4.
void RectF::roundOut(Rect& out) const {
  out.set(gfx::saturateInt(std::floor(left)), gfx::saturateInt(std::floor(top)),
          gfx::saturateInt(std::ceil(right)), gfx::saturateInt(std::ceil(bottom)));
}

// ---------------------------------------------------------------------------
// Matrix

namespace {

// Computes sine and cosine in double and forces values within 1/4096 of zero to exactly zero. The
// cosine of 90 degrees otherwise comes out as a tiny nonzero number, and mapRect's exact tests
// would not recognise a quarter turn. The price is that rotations below about 0.014 degrees lose
// their sine.
void snapSinCos(float degrees, float& s, float& c) {
  double rad = static_cast<double>(degrees) * kPi / 180.0;
  s = static_cast<float>(std::sin(rad));
  c = static_cast<float>(std::cos(rad));
  constexpr float kTiny = 0.000244140625f;
  if (std::fabs(s) <= kTiny) s = 0;
  if (std::fabs(c) <= kTiny) c = 0;
}

}  // namespace

void Matrix::reset() {
  // Row-major: entries 2 and 5 hold the translation, 6 to 8 the perspective row.
  static constexpr float kId[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::memcpy(v_, kId, sizeof v_);
}

bool Matrix::isIdentity() const {
  return v_[0] == 1 && v_[1] == 0 && v_[2] == 0 && v_[3] == 0 && v_[4] == 1 && v_[5] == 0 &&
         v_[6] == 0 && v_[7] == 0 && v_[8] == 1;
}

bool Matrix::operator==(const Matrix& o) const {
  for (int i = 0; i < 9; i++) {
    if (v_[i] != o.v_[i]) return false;
  }
  return true;
}

void Matrix::setScale(float sx, float sy) {
  reset();
  v_[0] = sx;
  v_[4] = sy;
}

// The translation is chosen so that the pivot stays put: a scale of 2 about x = 10 gives an offset
// of -10, and 10 maps to 20 - 10 = 10.
void Matrix::setScale(float sx, float sy, float px, float py) {
  reset();
  v_[0] = sx;
  v_[2] = px - sx * px;
  v_[4] = sy;
  v_[5] = py - sy * py;
}

void Matrix::setTranslate(float dx, float dy) {
  reset();
  v_[2] = dx;
  v_[5] = dy;
}

void Matrix::setRotate(float degrees) {
  float s, c;
  snapSinCos(degrees, s, c);
  reset();
  v_[0] = c;
  v_[1] = -s;
  v_[3] = s;
  v_[4] = c;
}

// Same as moving the pivot to the origin, rotating and moving back, folded into one matrix. For 90
// degrees about (10, 0) the offsets are 10 and -10, which map (10, 0) onto itself.
void Matrix::setRotate(float degrees, float px, float py) {
  float s, c;
  snapSinCos(degrees, s, c);
  reset();
  v_[0] = c;
  v_[1] = -s;
  v_[2] = s * py + (1 - c) * px;
  v_[3] = s;
  v_[4] = c;
  v_[5] = -s * px + (1 - c) * py;
}

bool Matrix::setRectToRect(const RectF& src, const RectF& dst, int mode) {
  // No scale can be derived from an empty source, so the matrix becomes the identity and the call
  // reports failure. An empty target is accepted below and collapses every point to the origin.
  if (!(src.left < src.right) || !(src.top < src.bottom)) {
    reset();
    return false;
  }
  if (!(dst.left < dst.right) || !(dst.top < dst.bottom)) {
    std::memset(v_, 0, sizeof v_);
    v_[8] = 1;
    return true;
  }
  float sx = dst.width() / src.width();
  float sy = dst.height() / src.height();
  float tx = dst.left - src.left * sx;
  float ty = dst.top - src.top * sy;
  // Modes other than FILL use the smaller scale on both axes and then place the leftover space.
  // From 10 x 10 into 40 x 20 the scales are 4 and 2, so 2 is used and 20 units remain across:
  // CENTER shifts by 10, END by 20, and any other mode leaves the image at the near edge.
  if (mode != FILL) {
    if (sx > sy) {
      sx = sy;
      tx = dst.left - src.left * sy;
      float leftover = dst.width() - src.width() * sy;
      if (mode == END) tx += leftover;
      if (mode == CENTER) tx += leftover / 2;
    } else {
      sy = sx;
      ty = dst.top - src.top * sx;
      float leftover = dst.height() - src.height() * sx;
      if (mode == END) ty += leftover;
      if (mode == CENTER) ty += leftover / 2;
    }
  }
  reset();
  v_[0] = sx;
  v_[2] = tx;
  v_[4] = sy;
  v_[5] = ty;
  return true;
}

// Computes a times b into a temporary first, because the concat methods pass v_ as both an input
// and the output.
void Matrix::multiply(const float* a, const float* b, float* out) {
  float r[9];
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
    }
  }
  std::memcpy(out, r, sizeof r);
}

void Matrix::preScale(float sx, float sy) {
  Matrix m;
  m.setScale(sx, sy);
  preConcat(m);
}

void Matrix::preTranslate(float dx, float dy) {
  Matrix m;
  m.setTranslate(dx, dy);
  preConcat(m);
}

// The matrix goes on the right, so m acts on points before the existing transform. On a scale by
// 2, preTranslate(5, 0) maps x to 2(x + 5), whereas postTranslate(5, 0) maps it to 2x + 5.
void Matrix::preConcat(const Matrix& m) { multiply(v_, m.v_, v_); }

void Matrix::postScale(float sx, float sy) {
  Matrix m;
  m.setScale(sx, sy);
  postConcat(m);
}

// The pivot is given in the coordinates that the existing transform produces, since the scaling is
// applied after it.
void Matrix::postScale(float sx, float sy, float px, float py) {
  Matrix m;
  m.setScale(sx, sy, px, py);
  postConcat(m);
}

void Matrix::postTranslate(float dx, float dy) {
  Matrix m;
  m.setTranslate(dx, dy);
  postConcat(m);
}

void Matrix::postRotate(float degrees) {
  Matrix m;
  m.setRotate(degrees);
  postConcat(m);
}

void Matrix::postRotate(float degrees, float px, float py) {
  Matrix m;
  m.setRotate(degrees, px, py);
  postConcat(m);
}

// The matrix goes on the left, so m acts after the existing transform.
void Matrix::postConcat(const Matrix& m) { multiply(m.v_, v_, v_); }

// Divides the adjugate by the determinant, working in double to limit rounding loss. Input and
// result are held in local arrays, so out may be this same matrix.
bool Matrix::invert(Matrix& out) const {
  double m[9];
  for (int i = 0; i < 9; i++) m[i] = v_[i];
  double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
               m[2] * (m[3] * m[7] - m[4] * m[6]);
  // A determinant too close to zero, or NaN, counts as not invertible, and out is left untouched.
  if (!(std::fabs(det) > 1.4551915228366852e-11)) return false;
  double r[9] = {(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det,
                 (m[1] * m[5] - m[2] * m[4]) / det, (m[5] * m[6] - m[3] * m[8]) / det,
                 (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
                 (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det,
                 (m[0] * m[4] - m[1] * m[3]) / det};
  for (int i = 0; i < 9; i++) out.v_[i] = static_cast<float>(r[i]);
  return true;
}

// Transforms count points in place, stored as x, y pairs, so pts must hold 2 * count floats.
void Matrix::mapPoints(float* pts, int count) const {
  if (count <= 0) return;
  const float* m = v_;
  if (isAffine()) {
    for (int i = 0; i < count; i++) {
      // Both coordinates are read before either is written, since each result depends on both.
      float x = pts[2 * i], y = pts[2 * i + 1];
      pts[2 * i] = m[0] * x + m[1] * y + m[2];
      pts[2 * i + 1] = m[3] * x + m[4] * y + m[5];
    }
    return;
  }
  for (int i = 0; i < count; i++) {
    float x = pts[2 * i], y = pts[2 * i + 1];
    float nx = m[0] * x + m[1] * y + m[2];
    float ny = m[3] * x + m[4] * y + m[5];
    float w = m[6] * x + m[7] * y + m[8];
    // Perspective divides by w. A point with w = 0 has no finite image, so its undivided
    // coordinates are kept.
    if (w != 0) {
      nx /= w;
      ny /= w;
    }
    pts[2 * i] = nx;
    pts[2 * i + 1] = ny;
  }
}

bool Matrix::mapRect(RectF& r) const {
  // All four corners are mapped, because after a rotation any of them can become an extreme. The
  // result is the box around them.
  float p[8] = {r.left, r.top, r.right, r.top, r.right, r.bottom, r.left, r.bottom};
  mapPoints(p, 4);
  float x0 = p[0], x1 = p[0], y0 = p[1], y1 = p[1];
  for (int i = 1; i < 4; i++) {
    x0 = std::min(x0, p[2 * i]);
    x1 = std::max(x1, p[2 * i]);
    y0 = std::min(y0, p[2 * i + 1]);
    y1 = std::max(y1, p[2 * i + 1]);
  }
  r.set(x0, y0, x1, y1);
  // True means the image really is that rectangle: scaling and translation only, or with the axes
  // swapped as in a quarter turn. At 45 degrees the box is larger than the image, and the answer
  // is false.
  return isAffine() && ((v_[1] == 0 && v_[3] == 0) || (v_[0] == 0 && v_[4] == 0));
}

void Matrix::getValues(float out[9]) const { std::memcpy(out, v_, sizeof v_); }
void Matrix::setValues(const float in[9]) { std::memcpy(v_, in, sizeof v_); }

// The values are passed column by column, x part before y part, with the translation last. The
// perspective row is not carried over.
gfx::Matrix2D Matrix::toMatrix2D() const { return {v_[0], v_[3], v_[1], v_[4], v_[2], v_[5]}; }

// ---------------------------------------------------------------------------
// Color

void Color::colorToHSV(int color, float hsv[3]) {
  int r = red(color), g = green(color), b = blue(color);
  int mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
  float v = mx / 255.0f;
  float h = 0, s = 0;
  // A grey has no hue, so hue and saturation stay 0, which also avoids dividing by a zero spread.
  if (mx != mn) {
    float d = static_cast<float>(mx - mn);
    s = d / mx;
    // The largest channel selects the third of the colour circle, and the other two give the
    // offset in it. Red wins ties.
    if (r >= std::max(g, b)) {
      h = (g - b) / d;
    } else if (g == mx) {
      h = (b - r) / d + 2;
    } else {
      h = (r - g) / d + 4;
    }
    h *= 60;
    // Reds leaning to blue come out negative: magenta gives -60, which becomes 300.
    if (h < 0) h += 360;
  }
  hsv[0] = h;
  hsv[1] = s;
  hsv[2] = v;
}

int Color::HSVToColor(int alpha, const float hsv[3]) {
  float s = std::clamp(hsv[1], 0.0f, 1.0f);
  float v = std::clamp(hsv[2], 0.0f, 1.0f);
  // Scales 0..1 to 0..255, rounding to nearest.
  auto q8 = [](float x) { return static_cast<uint32_t>(std::floor(x * 255.0f + 0.5f)); };
  uint32_t a = static_cast<uint32_t>(alpha) << 24;
  uint32_t vv = q8(v);
  // With practically no saturation the hue is irrelevant. The multiplication copies the byte into
  // all three channels, so 0x80 becomes 0x808080.
  if (std::fabs(s) <= 0.000244140625f) return static_cast<int>(a | vv * 0x010101u);
  int sector = 0;
  float f = 0;
  // Hues outside 0 to 360, as well as NaN, keep sector 0 and fraction 0, so they are treated as
  // red; 360 itself is included.
  if (!(hsv[0] < 0) && hsv[0] < 360) {
    float h = hsv[0] / 60.0f;
    sector = static_cast<int>(std::floor(h));
    f = h - sector;
  }
  // p is the lowest channel, q one that falls across the sector and t one that rises. Hue 30 at
  // full saturation and value lies halfway through sector 0, so t is 128 and the colour is 255,
  // 128, 0.
  uint32_t p = q8((1 - s) * v), q = q8((1 - s * f) * v), t = q8((1 - s * (1 - f)) * v);
  uint32_t R, G, B;
  switch (sector) {
    case 0:
      R = vv, G = t, B = p;
      break;
    case 1:
      R = q, G = vv, B = p;
      break;
    case 2:
      R = p, G = vv, B = t;
      break;
    case 3:
      R = p, G = q, B = vv;
      break;
    case 4:
      R = t, G = p, B = vv;
      break;
    default:
      R = vv, G = p, B = q;
      break;
  }
  return static_cast<int>(a | (R << 16) | (G << 8) | B);
}

int Color::parseColor(const std::string& s) {
  if (!s.empty() && s[0] == '#') {
    // Six hex digits give red, green and blue; eight give alpha first. Other lengths are rejected,
    // including the three-digit shorthand.
    if (s.size() != 7 && s.size() != 9) throw IllegalArgumentException("Unknown color");
    uint32_t v = 0;
    for (size_t i = 1; i < s.size(); i++) {
      char c = s[i];
      int d;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      } else {
        throw IllegalArgumentException("Unknown color");
      }
      v = (v << 4) | static_cast<uint32_t>(d);
    }
    // A colour written without alpha is opaque.
    if (s.size() == 7) v |= 0xFF000000u;
    return static_cast<int>(v);
  }
  std::string n = s;
  // Lowers ASCII letters only, independent of the locale, so names match in any case.
  for (char& c : n) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  static const struct {
    const char* name;
    uint32_t color;
  } kNames[] = {
      {"black", 0xFF000000},     {"darkgray", 0xFF444444}, {"gray", 0xFF888888},
      {"lightgray", 0xFFCCCCCC}, {"white", 0xFFFFFFFF},    {"red", 0xFFFF0000},
      {"green", 0xFF00FF00},     {"blue", 0xFF0000FF},     {"yellow", 0xFFFFFF00},
      {"cyan", 0xFF00FFFF},      {"magenta", 0xFFFF00FF},  {"aqua", 0xFF00FFFF},
      {"fuchsia", 0xFFFF00FF},   {"darkgrey", 0xFF444444}, {"grey", 0xFF888888},
      {"lightgrey", 0xFFCCCCCC}, {"lime", 0xFF00FF00},     {"maroon", 0xFF800000},
      {"navy", 0xFF000080},      {"olive", 0xFF808000},    {"purple", 0xFF800080},
      {"silver", 0xFFC0C0C0},    {"teal", 0xFF008080},
  };
  for (const auto& e : kNames) {
    if (n == e.name) return static_cast<int>(e.color);
  }
  throw IllegalArgumentException("Unknown color");
}

// ---------------------------------------------------------------------------
// Text and file helpers

namespace gfx {

std::string toU8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); i++) {
    // Units below 0x80 take one byte and those below 0x800 two: 0xE9 becomes C3 A9.
    uint32_t u = s[i];
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
               s[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair into one code point before encoding it in four bytes: D83D DE00
      // gives 0x1F600, written F0 9F 98 80. The extra i++ below consumes the low half.
      uint32_t cp = ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00) + 0x10000;
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      i++;
    } else {
      // The rest of the 16-bit range takes three bytes. An unpaired surrogate also ends up here
      // and is encoded as it stands.
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

std::u16string toU16(std::string_view s) {
  std::u16string out;
  toU16(s, out);
  return out;
}

void toU16(std::string_view s, std::u16string& out) {
  // The caller's string is overwritten, so one buffer can serve many calls. The byte count is a
  // sufficient reservation, as no sequence yields more units than it has bytes.
  out.clear();
  out.reserve(s.size());
  size_t n = s.size();
  for (size_t i = 0; i < n;) {
    // The cast to unsigned keeps bytes from 0x80 up from being sign-extended where char is signed.
    uint32_t b = static_cast<uint8_t>(s[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char16_t>(b));
      i++;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < n) {
      out.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | (s[i + 1] & 0x3F)));
      i += 2;
    } else if ((b & 0xF0) == 0xE0 && i + 2 < n) {
      out.push_back(
          static_cast<char16_t>(((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F)));
      i += 3;
    } else if ((b & 0xF8) == 0xF0 && i + 3 < n) {
      uint32_t v = ((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
                   (s[i + 3] & 0x3F);
      // Values beyond 16 bits are split into a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
      // giving D83D and DE00.
      if (v > 0xFFFF) {
        out.push_back(static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
      } else {
        out.push_back(static_cast<char16_t>(v));
      }
      i += 4;
    } else {
      // A byte that cannot start a sequence, or a sequence cut off by the end of the text, becomes
      // one replacement character. Advancing a single byte lets decoding resume at the next one.
      out.push_back(u'\uFFFD');
      i++;
    }
  }
}

// Index i must be within s. An unpaired surrogate is returned as its own value with a length of
// one, so a caller that steps by units always moves on. The units pointer may be null.
uint32_t codePointAt(std::u16string_view s, size_t i, int* units) {
  uint32_t u = s[i];
  if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
    if (units) *units = 2;
    return ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00) + 0x10000;
  }
  if (units) *units = 1;
  return u;
}

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // A failed open leaves out as it was. After this point its old content is gone.
  if (!f) return false;
  out.clear();
  uint8_t buf[0x10000];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  // fread returns 0 both at the end and on an error, so only ferror tells them apart. After an
  // error out holds the bytes read so far and the result is false.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// ---------------------------------------------------------------------------
// Path helpers

void clampRoundRect(double width, double height, double& rx, double& ry) {
  if (rx < 0) rx = 0;
  if (ry < 0) ry = 0;
  // Radii that fit are left alone.
  if (2 * rx <= width && 2 * ry <= height) return;
  // Both radii shrink by one factor, so the corner keeps its proportions. For 100 x 40 with radii
  // of 30 the factor is 40 / 60, giving 20 each. The large starting value just loses to the first
  // real ratio, and a zero radius is skipped to avoid dividing by it.
  double s = 1e30;
  if (rx > 0) s = std::min(s, width / (2 * rx));
  if (ry > 0) s = std::min(s, height / (2 * ry));
  rx *= s;
  ry *= s;
}

void addRoundRectRadii(PathData& path, double x0, double y0, double x1, double y1,
                       const float radii[8], bool clockwise) {
  // Puts the corners in order, so a rectangle given backwards has the same outline.
  double right = x0 > x1 ? x0 : x1, left = x0 > x1 ? x1 : x0;
  double bottom = y0 > y1 ? y0 : y1, top = y0 > y1 ? y1 : y0;
  double r[8];
  for (int i = 0; i < 8; i++) {
    double v = radii[i];
    // Negative, infinite and NaN radii count as zero.
    r[i] = (v > 0 && v <= std::numeric_limits<float>::max()) ? v : 0;
  }
  for (int c = 0; c < 4; c++) {
    // A corner with one zero radius cannot curve and is made square.
    if (r[2 * c] == 0 || r[2 * c + 1] == 0) r[2 * c] = r[2 * c + 1] = 0;
  }
  double w = right - left, h = bottom - top;
  double f = 1;
  auto side = [&](double len, double a, double b) {
    double sum = a + b;
    // f ends as the smallest ratio of side length to the radii sharing that side. On a width of
    // 100, top radii of 80 and 80 give 0.625 and become 50 each. Scaling all eight by it keeps the
    // corners in proportion to one another.
    if (len < sum) f = std::min(f, len / sum);
  };
  side(w, r[0], r[2]);  // top: TL.rx + TR.rx
  side(h, r[3], r[5]);  // right: TR.ry + BR.ry
  side(w, r[4], r[6]);  // bottom: BR.rx + BL.rx
  side(h, r[7], r[1]);  // left: BL.ry + TL.ry
  if (f < 1) {
    for (double& v : r) v *= f;
  }
  // The fraction of a radius at which the control points must sit for a cubic to approximate a
  // quarter ellipse.
  constexpr double k = 0.5522847498307936;
  double tlx = r[0], tly = r[1], trx = r[2], try_ = r[3], brx = r[4], bry = r[5], blx = r[6],
         bly = r[7];
  // Both directions start and finish at the end of the top left curve on the top edge.
  path.moveTo(left + tlx, top);
  if (clockwise) {
    path.lineTo(right - trx, top);
    // For a square corner the preceding line already reaches the corner point, so no curve is
    // added.
    if (trx > 0) {
      path.cubicTo(right - trx + k * trx, top, right, top + try_ - k * try_, right, top + try_);
    }
    path.lineTo(right, bottom - bry);
    if (brx > 0) {
      path.cubicTo(right, bottom - bry + k * bry, right - brx + k * brx, bottom, right - brx,
                   bottom);
    }
    path.lineTo(left + blx, bottom);
    if (blx > 0) {
      path.cubicTo(left + blx - k * blx, bottom, left, bottom - bly + k * bly, left, bottom - bly);
    }
    path.lineTo(left, top + tly);
    if (tlx > 0) {
      path.cubicTo(left, top + tly - k * tly, left + tlx - k * tlx, top, left + tlx, top);
    }
  } else {
    // Going the other way, the top left curve comes first, because the start point is where it
    // touches the top edge.
    if (tlx > 0) {
      path.cubicTo(left + tlx - k * tlx, top, left, top + tly - k * tly, left, top + tly);
    }
    path.lineTo(left, bottom - bly);
    if (blx > 0) {
      path.cubicTo(left, bottom - bly + k * bly, left + blx - k * blx, bottom, left + blx, bottom);
    }
    path.lineTo(right - brx, bottom);
    if (brx > 0) {
      path.cubicTo(right - brx + k * brx, bottom, right, bottom - bry + k * bry, right,
                   bottom - bry);
    }
    path.lineTo(right, top + try_);
    if (trx > 0) {
      path.cubicTo(right, top + try_ - k * try_, right - trx + k * trx, top, right - trx, top);
    }
  }
  path.close();
}

void flattenPath(const PathData& path, double tolerance,
                 const std::function<void(const std::vector<PointD>&, bool)>& callback) {
  // The floor keeps the step count finite for a zero or negative tolerance.
  double t = std::max(0.01, tolerance);
  std::vector<PointD> poly;
  PointD cur{0, 0};
  const uint8_t* c = path.cmds();
  const PointD* v = path.vertices();
  size_t n = path.size();
  auto dist = [](PointD a, PointD b) { return std::hypot(b.x - a.x, b.y - a.y); };
  auto segments = [&](double len) {
    // The number of steps grows with the square root of the length of the control polygon, which
    // is never shorter than the curve. A length of 100 at tolerance 0.25 takes 20 steps. The
    // result stays within 1 to 100, and NaN gives 1.
    double q = std::ceil(std::sqrt(len / t));
    if (!(q >= 1)) return 1;
    return q > 100 ? 100 : static_cast<int>(q);
  };
  for (size_t i = 0; i < n;) {
    switch (c[i]) {
      case PathData::kMove:
        // A move ends the previous contour, delivered as open. A lone point is dropped, as it has
        // no segment.
        if (poly.size() >= 2) callback(poly, false);
        poly.clear();
        cur = v[i];
        poly.push_back(cur);
        i++;
        break;
      case PathData::kOn:
        cur = v[i];
        poly.push_back(cur);
        i++;
        break;
      case PathData::kQuad: {
        // A curve lacking its end point is skipped.
        if (i + 1 >= n) {
          i++;
          break;
        }
        PointD q = v[i], e = v[i + 1];
        int steps = segments(dist(cur, q) + dist(q, e));
        for (int k = 1; k <= steps; k++) {
          double u = static_cast<double>(k) / steps, w = 1 - u;
          // The end point is stored as given, so rounding cannot open a gap before the next
          // segment.
          if (k == steps) {
            poly.push_back(e);
          } else {
            poly.push_back({w * w * cur.x + 2 * w * u * q.x + u * u * e.x,
                            w * w * cur.y + 2 * w * u * q.y + u * u * e.y});
          }
        }
        // cur changes only after the loop, since each step is computed from the curve's start.
        cur = e;
        i += 2;
        break;
      }
      case PathData::kCubic: {
        if (i + 2 >= n) {
          i++;
          break;
        }
        PointD c1 = v[i], c2 = v[i + 1], e = v[i + 2];
        int steps = segments(dist(cur, c1) + dist(c1, c2) + dist(c2, e));
        for (int k = 1; k <= steps; k++) {
          double u = static_cast<double>(k) / steps, w = 1 - u;
          if (k == steps) {
            poly.push_back(e);
          } else {
            double a = w * w * w, b = 3 * w * w * u, cc = 3 * w * u * u, d = u * u * u;
            poly.push_back({a * cur.x + b * c1.x + cc * c2.x + d * e.x,
                            a * cur.y + b * c1.y + cc * c2.y + d * e.y});
          }
        }
        cur = e;
        i += 3;
        break;
      }
      case PathData::kClose:
        if (!poly.empty()) {
          // Closing returns the current point to the start of the contour. The closing segment is
          // not added to poly, so the callback has to derive it from the flag.
          cur = poly.front();
          if (poly.size() >= 2) callback(poly, true);
        }
        // poly is reused for the next contour, so a callback must copy the points it wants to
        // keep.
        poly.clear();
        i++;
        break;
      default:
        i++;
        break;
    }
  }
  // Delivers a last contour that no move or close has ended.
  if (poly.size() >= 2) callback(poly, false);
}

PathData dashPath(const PathData& path, double on, double off, double phase) {
  // Without any lengths there is no dashing, and the path comes back whole with its curves intact.
  if (on <= 0 && off <= 0) return path;
  PathData out;
  double period = on + off;
  if (!(period > 0) || on < 0 || off < 0) return out;  // no dash pattern to walk
  flattenPath(path, 0.25, [&](const std::vector<PointD>& poly, bool closed) {
    std::vector<PointD> pts = poly;
    // Repeats the first point so that the closing edge is dashed as well.
    if (closed) pts.push_back(pts.front());
    // fmod keeps the sign of the phase, so a negative one is moved up by a period. The phase then
    // fixes the starting state: with 4 on and 2 off, phase 5 starts in a gap with 1 left.
    double d = std::fmod(phase, period);
    if (d < 0) d += period;
    bool inDash = d < on;
    double left = inDash ? on - d : period - d;
    // The dash state outlives a single segment, so a dash runs on around a corner. It starts
    // afresh for each contour.
    bool open = false;
    for (size_t k = 1; k < pts.size(); k++) {
      PointD a = pts[k - 1], b = pts[k];
      double len = std::hypot(b.x - a.x, b.y - a.y);
      // Skips coincident points, whose zero length would be a divisor below.
      if (len <= 1e-9) continue;
      double pos = 0;
      while (len - pos > 1e-9) {
        // Advances to the end of the segment or of the current dash or gap, whichever is nearer. A
        // line of length 10 with 4 on and 2 off yields dashes from 0 to 4 and from 6 to 10.
        double step = std::min(len - pos, left);
        double u0 = pos / len, u1 = (pos + step) / len;
        if (inDash) {
          // A move is written only when a dash begins. On later segments the dash just gains more
          // lines.
          if (!open) {
            out.moveTo(a.x + (b.x - a.x) * u0, a.y + (b.y - a.y) * u0);
            open = true;
          }
          out.lineTo(a.x + (b.x - a.x) * u1, a.y + (b.y - a.y) * u1);
        }
        pos += step;
        left -= step;
        // The tolerance absorbs rounding, which could otherwise leave a sliver of a dash or gap.
        if (left <= 1e-9) {
          if (inDash) {
            inDash = false;
            open = false;
            left = off;
          } else {
            inDash = true;
            left = on;
          }
        }
      }
    }
  });
  return out;
}

}  // namespace gfx

// ---------------------------------------------------------------------------
// Path

Path::Path() = default;
Path::Path(const Path& o) = default;
Path& Path::operator=(const Path& o) = default;
Path::~Path() = default;

void Path::reset() {
  // The fill type survives a reset, whereas rewind puts that back to its default too.
  int ft = impl_.fillType;
  impl_ = Impl();
  impl_.fillType = ft;
}

void Path::rewind() { impl_ = Impl(); }

bool Path::isEmpty() const { return impl_.path.empty(); }

// Makes sure there is an open contour before a segment is added. After a close, the new contour
// begins at the start point of the old one: following moveTo(5, 5), some lines and close, the next
// lineTo starts at (5, 5).
void Path::openContour() {
  Impl& p = impl_;
  if (!p.hasContour || p.closed) {
    p.path.moveTo(p.startX, p.startY);
    p.hasContour = true;
    p.closed = false;
    p.lastX = p.startX;
    p.lastY = p.startY;
  }
}

void Path::moveTo(float x, float y) {
  Impl& p = impl_;
  p.path.moveTo(x, y);
  p.hasContour = true;
  p.closed = false;
  p.startX = p.lastX = x;
  p.startY = p.lastY = y;
}

void Path::rMoveTo(float dx, float dy) {
  Impl& p = impl_;
  // Without a contour the offset counts from the origin. After a close it counts from the
  // contour's start, which close has made the last point.
  double bx = p.hasContour ? p.lastX : 0, by = p.hasContour ? p.lastY : 0;
  moveTo(static_cast<float>(bx + dx), static_cast<float>(by + dy));
}

void Path::lineTo(float x, float y) {
  openContour();
  impl_.path.lineTo(x, y);
  impl_.lastX = x;
  impl_.lastY = y;
}

void Path::rLineTo(float dx, float dy) {
  // Must come before lastX and lastY are read, as opening a contour may set them. The call inside
  // lineTo then has nothing left to do.
  openContour();
  lineTo(static_cast<float>(impl_.lastX + dx), static_cast<float>(impl_.lastY + dy));
}

void Path::quadTo(float x1, float y1, float x2, float y2) {
  openContour();
  impl_.path.quadTo(x1, y1, x2, y2);
  impl_.lastX = x2;
  impl_.lastY = y2;
}

void Path::cubicTo(float x1, float y1, float x2, float y2, float x3, float y3) {
  openContour();
  impl_.path.cubicTo(x1, y1, x2, y2, x3, y3);
  impl_.lastX = x3;
  impl_.lastY = y3;
}

void Path::arcTo(const RectF& oval, float startAngle, float sweepAngle, bool forceMoveTo) {
  // Inverted ovals are ignored, while a zero width or height is allowed through.
  if (oval.right - oval.left < 0 || oval.bottom - oval.top < 0) return;
  Impl& p = impl_;
  // An empty path has no point to connect the arc to, so the arc starts its own contour.
  if (p.path.empty()) forceMoveTo = true;
  float cx = (oval.left + oval.right) * 0.5f, cy = (oval.top + oval.bottom) * 0.5f;
  double rx = (oval.right - oval.left) * 0.5f, ry = (oval.bottom - oval.top) * 0.5f;
  double s = startAngle * kPi / 180.0, sw = sweepAngle * kPi / 180.0;
  if (forceMoveTo) {
    p.path.arcTo(cx, cy, rx, ry, s, sw, true);
    p.hasContour = true;
    p.closed = false;
    // The start point is worked out here from the ellipse so that a later close or lineTo returns
    // to where the arc began.
    p.startX = cx + rx * std::cos(s);
    p.startY = cy + ry * std::sin(s);
  } else {
    openContour();
    p.path.arcTo(cx, cy, rx, ry, s, sw, false);
  }
  p.lastX = cx + rx * std::cos(s + sw);
  p.lastY = cy + ry * std::sin(s + sw);
}

void Path::close() {
  Impl& p = impl_;
  // A second close in a row, or one on an empty path, does nothing.
  if (p.hasContour && !p.closed) {
    p.path.close();
    p.closed = true;
    p.lastX = p.startX;
    p.lastY = p.startY;
  }
}

// Writes a complete contour of its own, without openContour. It leaves the path closed with the
// top left as its start, so a following lineTo begins there. The other shape methods follow the
// same pattern with their own start points.
void Path::addRect(float left, float top, float right, float bottom, Direction dir) {
  Impl& p = impl_;
  p.path.moveTo(left, top);
  if (dir == CW) {
    p.path.lineTo(right, top);
    p.path.lineTo(right, bottom);
    p.path.lineTo(left, bottom);
  } else {
    p.path.lineTo(left, bottom);
    p.path.lineTo(right, bottom);
    p.path.lineTo(right, top);
  }
  p.path.close();
  p.hasContour = true;
  p.closed = true;
  p.startX = p.lastX = left;
  p.startY = p.lastY = top;
}

void Path::addRoundRect(const RectF& rect, float rx, float ry, Direction dir) {
  RectF r = rect;
  r.sort();
  double w = static_cast<double>(r.right) - r.left, h = static_cast<double>(r.bottom) - r.top;
  double crx = rx, cry = ry;
  gfx::clampRoundRect(w, h, crx, cry);
  // With either radius zero after clamping, the corners are square and a plain rectangle will do.
  if (crx == 0 || cry == 0) {
    addRect(r.left, r.top, r.right, r.bottom, dir);
    return;
  }
  Impl& p = impl_;
  p.path.addRoundRect(r.left, r.top, w, h, crx, cry, dir == CW);
  p.hasContour = true;
  p.closed = true;
  p.startX = p.lastX = r.left + crx;
  p.startY = p.lastY = r.top;
}

void Path::addRoundRect(const RectF& rect, const float radii[8], Direction dir) {
  Impl& p = impl_;
  gfx::addRoundRectRadii(p.path, rect.left, rect.top, rect.right, rect.bottom, radii, dir == CW);
  p.hasContour = true;
  p.closed = true;
  p.startX = p.lastX = std::min(rect.left, rect.right) + std::max(radii[0], 0.0f);
  p.startY = p.lastY = std::min(rect.top, rect.bottom);
}

void Path::addCircle(float cx, float cy, float radius, Direction dir) {
  // The negated test turns away NaN as well as zero and negative radii.
  if (!(radius > 0)) return;
  Impl& p = impl_;
  p.path.addEllipse(cx, cy, radius, radius, dir == CW);
  p.hasContour = true;
  p.closed = true;
  p.startX = p.lastX = static_cast<double>(cx) + radius;
  p.startY = p.lastY = cy;
}

void Path::addOval(const RectF& oval, Direction dir) {
  RectF r = oval;
  r.sort();
  // An oval with no width or no height adds nothing. Inverted ones were put in order by the sort.
  if (r.right - r.left == 0 || r.bottom - r.top == 0) return;
  Impl& p = impl_;
  float cx = (r.left + r.right) * 0.5f, cy = (r.top + r.bottom) * 0.5f;
  p.path.addEllipse(cx, cy, (static_cast<double>(r.right) - r.left) / 2,
                    (static_cast<double>(r.bottom) - r.top) / 2, dir == CW);
  p.hasContour = true;
  p.closed = true;
  // The recorded start of an oval is its rightmost point, at angle zero.
  p.startX = p.lastX = r.right;
  p.startY = p.lastY = cy;
}

void Path::addArc(const RectF& oval, float startAngle, float sweepAngle) {
  if (!(oval.right > oval.left) || !(oval.bottom > oval.top) || sweepAngle == 0) return;
  // A full turn or more becomes a closed oval, with the sign of the sweep choosing the direction
  // and the start angle ignored. Shorter sweeps give an open arc in a contour of its own.
  if (sweepAngle >= 360 || sweepAngle <= -360) {
    addOval(oval, sweepAngle > 0 ? CW : CCW);
    return;
  }
  arcTo(oval, startAngle, sweepAngle, true);
}

void Path::addPath(const Path& other) {
  // Works from a copy so that a path can be added to itself.
  Impl src = other.impl_;
  impl_.path.addPath(src.path);
  // The contour state follows the geometry added last. If other never began a contour, this path's
  // own state stays valid.
  if (src.hasContour) {
    impl_.startX = src.startX;
    impl_.startY = src.startY;
    impl_.lastX = src.lastX;
    impl_.lastY = src.lastY;
    impl_.hasContour = true;
    impl_.closed = src.closed;
  }
}

void Path::addPath(const Path& other, float dx, float dy) {
  Impl src = other.impl_;
  impl_.path.addPath(src.path, dx, dy);
  if (src.hasContour) {
    // The tracked points need the same shift as the geometry, or the next relative segment would
    // start from the wrong place.
    impl_.startX = src.startX + dx;
    impl_.startY = src.startY + dy;
    impl_.lastX = src.lastX + dx;
    impl_.lastY = src.lastY + dy;
    impl_.hasContour = true;
    impl_.closed = src.closed;
  }
}

void Path::offset(float dx, float dy) {
  Impl& p = impl_;
  p.path.transform(gfx::Matrix2D::translation(dx, dy));
  // The start and last points move along with the geometry, since later segments are built on
  // them.
  p.startX += dx;
  p.startY += dy;
  p.lastX += dx;
  p.lastY += dy;
}

void Path::transform(const Matrix& m) {
  Impl& p = impl_;
  p.path.transform(m.toMatrix2D());
  // The tracked points go through the matrix as two x, y pairs, to keep step with the transformed
  // geometry.
  float pts[4] = {static_cast<float>(p.startX), static_cast<float>(p.startY),
                  static_cast<float>(p.lastX), static_cast<float>(p.lastY)};
  m.mapPoints(pts, 2);
  p.startX = pts[0];
  p.startY = pts[1];
  p.lastX = pts[2];
  p.lastY = pts[3];
}

void Path::computeBounds(RectF& out, bool /*exact*/) const {
  gfx::Box b;
  // The exact flag has no influence, as the box comes from controlBox either way. If there is
  // none, out is set to all zeros rather than left as it was.
  if (!impl_.path.controlBox(b)) {
    out.set(0, 0, 0, 0);
    return;
  }
  out.set(static_cast<float>(b.x0), static_cast<float>(b.y0), static_cast<float>(b.x1),
          static_cast<float>(b.y1));
}

}  // namespace droid
