/*
 * Supplies the value types that drawing code passes around: half-open rectangles in int and float
 * form, a 3x3 float matrix, colours packed into one int, and a path that keeps its commands in a
 * gfx::PathData. Float rectangles are the common currency, since the matrix maps them and the path
 * both builds shapes from them and reports its bounds in one. A path can be transformed by a
 * matrix, and its command data is exposed read-only in the form that the free functions in gfx
 * accept.
 */
#pragma once
// Value types of the drawing layer: rectangles, the 3x3 matrix, colours, the
// vector path, and small text and file helpers shared by the graphics code.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "droid/graphics/gfx.h"

namespace droid {

// Right and bottom are exclusive: Rect(0, 0, 10, 10) contains (9, 9) but not (10, 10).
// Construction keeps the edges as given, so left may exceed right and width() may then be
// negative.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;

  Rect() = default;
  Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

  bool isEmpty() const { return left >= right || top >= bottom; }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  // The shift rounds down rather than toward zero: edges -3 and 0 give -2, where dividing by 2
  // would give -1. The sum of the edges must fit in an int.
  int centerX() const { return (left + right) >> 1; }
  int centerY() const { return (top + bottom) >> 1; }
  void set(int l, int t, int r, int b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  void setEmpty() { set(0, 0, 0, 0); }
  void offset(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  // Positive amounts shrink and negative ones grow. Nothing stops the edges from crossing:
  // insetting 0..10 by 6 leaves 6..4, which isEmpty() reports as empty.
  void inset(int dx, int dy) {
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
  }
  bool contains(int x, int y) const {
    return left < right && top < bottom && x >= left && x < right && y >= top && y < bottom;
  }
  bool intersect(const Rect& r);
  void unionWith(const Rect& r);
  void unionWith(int x, int y);
  void sort();
  // Compares edges, not areas, so two empty rectangles with different edges are unequal.
  bool operator==(const Rect&) const = default;
};

struct RectF {
  float left = 0, top = 0, right = 0, bottom = 0;

  RectF() = default;
  RectF(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
  // Floats hold every integer only up to 2^24 in magnitude, so an edge of 16777217 becomes
  // 16777216.
  explicit RectF(const Rect& r)
      : left(static_cast<float>(r.left)),
        top(static_cast<float>(r.top)),
        right(static_cast<float>(r.right)),
        bottom(static_cast<float>(r.bottom)) {}

  // The negated form matters for NaN: a comparison with NaN is false, so a rectangle with a NaN
  // edge counts as empty. Testing left >= right instead would let it through.
  bool isEmpty() const { return !(left < right && top < bottom); }
  float width() const { return right - left; }
  float height() const { return bottom - top; }
  float centerX() const { return (left + right) * 0.5f; }
  float centerY() const { return (top + bottom) * 0.5f; }
  void set(float l, float t, float r, float b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  void offset(float dx, float dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  void inset(float dx, float dy) {
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
  }
  bool contains(float x, float y) const {
    return left < right && top < bottom && x >= left && x < right && y >= top && y < bottom;
  }
  bool intersect(const RectF& r);
  void unionWith(const RectF& r);
  void sort();
  void round(Rect& out) const;
  void roundOut(Rect& out) const;
  bool operator==(const RectF&) const = default;
};

class Matrix {
 public:
  enum ScaleToFit { FILL = 0, START = 1, CENTER = 2, END = 3 };
  // Indices run row by row, so row r, column c sits at r * 3 + c; MTRANS_Y, in row 1 and column 2,
  // is 5.
  enum {
    MSCALE_X = 0,
    MSKEW_X = 1,
    MTRANS_X = 2,
    MSKEW_Y = 3,
    MSCALE_Y = 4,
    MTRANS_Y = 5,
    MPERSP_0 = 6,
    MPERSP_1 = 7,
    MPERSP_2 = 8
  };

  Matrix() { reset(); }

  void reset();
  bool isIdentity() const;
  // An exact test of the bottom row against 0, 0, 1, with no tolerance for rounding residue.
  bool isAffine() const { return v_[6] == 0 && v_[7] == 0 && v_[8] == 1; }
  void setScale(float sx, float sy);
  void setScale(float sx, float sy, float px, float py);
  void setTranslate(float dx, float dy);
  void setRotate(float degrees);
  void setRotate(float degrees, float px, float py);
  bool setRectToRect(const RectF& src, const RectF& dst, int mode);
  void preScale(float sx, float sy);
  void preTranslate(float dx, float dy);
  void preConcat(const Matrix& m);
  void postScale(float sx, float sy);
  void postScale(float sx, float sy, float px, float py);
  void postTranslate(float dx, float dy);
  void postRotate(float degrees);
  void postRotate(float degrees, float px, float py);
  void postConcat(const Matrix& m);
  bool invert(Matrix& out) const;
  void mapPoints(float* pts, int count) const;
  bool mapRect(RectF& r) const;
  void getValues(float out[9]) const;
  void setValues(const float in[9]);
  // The index is not checked and must be 0 to 8.
  float get(int i) const { return v_[i]; }
  bool operator==(const Matrix& o) const;

  // The affine part as the rendering layer's matrix.
  gfx::Matrix2D toMatrix2D() const;

 private:
  static void multiply(const float* a, const float* b, float* out);
  float v_[9];
};

class Color {
 public:
  // The hex literal is too large for int and so is unsigned, hence the cast. Opaque colours come
  // out negative; this one is -16777216.
  static constexpr int BLACK = static_cast<int>(0xFF000000);
  static constexpr int DKGRAY = static_cast<int>(0xFF444444);
  static constexpr int GRAY = static_cast<int>(0xFF888888);
  static constexpr int LTGRAY = static_cast<int>(0xFFCCCCCC);
  static constexpr int WHITE = static_cast<int>(0xFFFFFFFF);
  static constexpr int RED = static_cast<int>(0xFFFF0000);
  static constexpr int GREEN = static_cast<int>(0xFF00FF00);
  static constexpr int BLUE = static_cast<int>(0xFF0000FF);
  static constexpr int YELLOW = static_cast<int>(0xFFFFFF00);
  static constexpr int CYAN = static_cast<int>(0xFF00FFFF);
  static constexpr int MAGENTA = static_cast<int>(0xFFFF00FF);
  static constexpr int TRANSPARENT = 0;

  // Shifting as unsigned keeps the sign bit from spreading: opaque black gives 255, where a signed
  // shift would give -1. The other channels mask after shifting, which drops those copied bits.
  static constexpr int alpha(int c) { return static_cast<int>(static_cast<uint32_t>(c) >> 24); }
  static constexpr int red(int c) { return (c >> 16) & 0xFF; }
  static constexpr int green(int c) { return (c >> 8) & 0xFF; }
  static constexpr int blue(int c) { return c & 0xFF; }
  // Channels wrap instead of clamping, since only the low 8 bits are kept: 256 becomes 0 and -1
  // becomes 255. Callers doing channel arithmetic must clamp first.
  static constexpr int argb(int a, int r, int g, int b) {
    return static_cast<int>(
        (static_cast<uint32_t>(a & 0xFF) << 24) | (static_cast<uint32_t>(r & 0xFF) << 16) |
        (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(b & 0xFF));
  }
  static constexpr int rgb(int r, int g, int b) { return argb(255, r, g, b); }

  static void colorToHSV(int color, float hsv[3]);
  static int HSVToColor(int alpha, const float hsv[3]);
  static int HSVToColor(const float hsv[3]) { return HSVToColor(255, hsv); }
  // "#RRGGBB", "#AARRGGBB" or a colour name; IllegalArgumentException "Unknown color".
  static int parseColor(const std::string& s);
};

class Path {
 public:
  // Bit 1 marks the inverse variants, so EVEN_ODD (1) plus 2 is INVERSE_EVEN_ODD (3).
  // isInverseFillType() tests that bit, so renumbering would break it.
  enum FillType { WINDING = 0, EVEN_ODD = 1, INVERSE_WINDING = 2, INVERSE_EVEN_ODD = 3 };
  enum Direction { CW = 0, CCW = 1 };

  struct Impl {
    gfx::PathData path;
    int fillType = WINDING;
    double startX = 0, startY = 0;
    double lastX = 0, lastY = 0;
    bool hasContour = false;
    bool closed = false;
  };

  Path();
  Path(const Path& o);
  Path& operator=(const Path& o);
  ~Path();

  void reset();
  void rewind();
  bool isEmpty() const;
  void setFillType(FillType ft) { impl_.fillType = ft; }
  FillType getFillType() const { return static_cast<FillType>(impl_.fillType); }
  bool isInverseFillType() const { return (impl_.fillType & 2) != 0; }

  void moveTo(float x, float y);
  void rMoveTo(float dx, float dy);
  void lineTo(float x, float y);
  void rLineTo(float dx, float dy);
  void quadTo(float x1, float y1, float x2, float y2);
  void cubicTo(float x1, float y1, float x2, float y2, float x3, float y3);
  void arcTo(const RectF& oval, float startAngle, float sweepAngle, bool forceMoveTo);
  void close();
  void addRect(float left, float top, float right, float bottom, Direction dir);
  void addRect(const RectF& r, Direction dir) { addRect(r.left, r.top, r.right, r.bottom, dir); }
  void addRoundRect(const RectF& rect, float rx, float ry, Direction dir);
  void addRoundRect(const RectF& rect, const float radii[8], Direction dir);
  void addCircle(float cx, float cy, float radius, Direction dir);
  void addOval(const RectF& oval, Direction dir);
  void addArc(const RectF& oval, float startAngle, float sweepAngle);
  void addPath(const Path& other);
  void addPath(const Path& other, float dx, float dy);
  void offset(float dx, float dy);
  void transform(const Matrix& m);
  void computeBounds(RectF& out, bool exact) const;

  // A reference into this object, valid only while the path lives. The type given to setFillType()
  // is stored beside the commands, not in them, so read it separately.
  const gfx::PathData& data() const { return impl_.path; }
  const Impl& impl() const { return impl_; }

 private:
  void openContour();
  // An empty path holds no storage; a copy shares the commands until one
  // of the two is written.
  Impl impl_;
};

namespace gfx {

std::string toU8(std::u16string_view s);
std::u16string toU16(std::string_view s);
// The same conversion into out, in out's storage.
void toU16(std::string_view s, std::u16string& out);
uint32_t codePointAt(std::u16string_view s, size_t i, int* units);
bool readFile(const std::string& path, std::vector<uint8_t>& out);

// The radii are passed by reference and adjusted in place; keep a copy if the requested values are
// needed afterwards.
void clampRoundRect(double width, double height, double& rx, double& ry);
// Don't pass a Path::Direction as clockwise: CW is 0 and would silently convert to false. Compare
// with Path::CW instead.
void addRoundRectRadii(PathData& path, double x0, double y0, double x1, double y1,
                       const float radii[8], bool clockwise);
// The callback receives its points by const reference, so copy them if they must outlast the call.
void flattenPath(const PathData& path, double tolerance,
                 const std::function<void(const std::vector<PointD>&, bool)>& callback);
PathData dashPath(const PathData& path, double on, double off, double phase);

}  // namespace gfx

}  // namespace droid
