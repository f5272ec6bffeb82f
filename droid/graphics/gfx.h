#pragma once
// The rendering layer of the drawing API: images, path geometry, fill styles
// and a drawing context over an image. Everything above this layer (bitmaps,
// canvas, shaders) speaks these types; only the implementation knows the
// rasteriser underneath.
//
// Pixels: 32-bit premultiplied words 0xAARRGGBB (memory order B, G, R, A), or
// 8-bit coverage. Coordinates are doubles; pixel centres lie at +0.5.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace droid::gfx {

struct PointD {
  double x = 0, y = 0;
};

// Integer box: x0 <= x < x1, y0 <= y < y1; empty when x0 >= x1 or y0 >= y1.
struct BoxI {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
  bool operator==(const BoxI&) const = default;
};

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct RectI {
  int x = 0, y = 0, w = 0, h = 0;
};

struct RectD {
  double x = 0, y = 0, w = 0, h = 0;
};

BoxI intersect(const BoxI& a, const BoxI& b);

// Affine matrix, row-vector form: x' = x*m00 + y*m10 + m20, y' = x*m01 + y*m11 + m21.
struct Matrix2D {
  double m00 = 1, m01 = 0, m10 = 0, m11 = 1, m20 = 0, m21 = 0;

  static Matrix2D translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Matrix2D scaling(double x, double y) { return {x, 0, 0, y, 0, 0}; }
  // a applied first, then b.
  static Matrix2D multiply(const Matrix2D& a, const Matrix2D& b);

  PointD map(double x, double y) const {
    return {x * m00 + y * m10 + m20, x * m01 + y * m11 + m21};
  }
  double determinant() const { return m00 * m11 - m01 * m10; }
  // False (and out untouched) for a singular or non-finite matrix.
  bool invert(Matrix2D& out) const;
  bool invertible() const;
  // this = m applied first, then this.
  void transform(const Matrix2D& m) { *this = multiply(m, *this); }
  // this = this, then m.
  void postTransform(const Matrix2D& m) { *this = multiply(*this, m); }
  void translate(double x, double y) { transform(translation(x, y)); }
  void postTranslate(double x, double y) {
    m20 += x;
    m21 += y;
  }
  bool axisAligned() const { return (m01 == 0 && m10 == 0) || (m00 == 0 && m11 == 0); }
  bool operator==(const Matrix2D&) const = default;
};

// Bounds of the four corners of a box mapped by m.
Box mapBox(const Matrix2D& m, const Box& b);
// Device coordinates are kept within +-2^29 (NaN gives 0), so that boxes can
// grow by margins without overflow.
int deviceInt(double v);
// floor of x0, y0 and ceil of x1, y1.
BoxI roundOut(const Box& b);
// floor(v + 0.5).
int roundHalfUp(double v);
// v truncated and saturated to the int range (NaN gives 0).
int saturateInt(double v);

enum class Format : uint8_t { kNone = 0, kPRGB32 = 1, kA8 = 2 };

// A pixel image. Copies share the pixels; deepCopy makes a separate one.
class Image {
 public:
  Image() = default;

  // Replaces this image by a new zero-filled one; false when the size is not
  // positive or the memory cannot be had (the image is then empty).
  bool create(int width, int height, Format format);
  // The same, in the image's own storage when nothing else shares it and the
  // new size fits it (kept scratch images, which bound their own storage).
  bool recreate(int width, int height, Format format);
  // The bytes of the pixels' storage.
  std::size_t capacity() const { return d_ ? d_->capacity : 0; }
  void reset() { d_.reset(); }
  Image deepCopy() const;

  bool empty() const { return !d_; }
  int width() const { return d_ ? d_->width : 0; }
  int height() const { return d_ ? d_->height : 0; }
  Format format() const { return d_ ? d_->format : Format::kNone; }
  std::ptrdiff_t stride() const { return d_ ? d_->stride : 0; }
  uint8_t* data() const { return d_ ? d_->pixels.get() : nullptr; }
  uint8_t* row(int y) const { return d_->pixels.get() + y * d_->stride; }
  bool sameAs(const Image& o) const { return d_ == o.d_; }

 private:
  struct FreeDeleter {
    void operator()(uint8_t* p) const;
  };
  struct Storage {
    int width = 0, height = 0;
    std::ptrdiff_t stride = 0;
    Format format = Format::kNone;
    std::size_t capacity = 0;
    std::unique_ptr<uint8_t[], FreeDeleter> pixels;
  };
  std::shared_ptr<Storage> d_;
};

// Vector geometry: one command per vertex. A quadratic is a kQuad control
// vertex followed by its kOn end point; a cubic two kCubic controls and a kOn
// end point; kClose carries no coordinates of its own.
class PathData {
 public:
  enum Cmd : uint8_t { kMove = 0, kOn = 1, kQuad = 2, kCubic = 3, kClose = 4 };

  // An empty path holds no storage until its first command.
  PathData() = default;

  bool empty() const { return !d_ || d_->cmds.empty(); }
  size_t size() const { return d_ ? d_->cmds.size() : 0; }
  const uint8_t* cmds() const { return d_ ? d_->cmds.data() : nullptr; }
  const PointD* vertices() const { return d_ ? d_->pts.data() : nullptr; }
  void clear();

  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void quadTo(double x1, double y1, double x2, double y2);
  void cubicTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void close();
  // Elliptic arc; start and sweep in radians (positive sweep runs clockwise on
  // a y-down screen). With moveToStart a new figure starts at the arc's start,
  // otherwise a line joins the current point to it (or a figure starts there
  // when the path has no current point).
  void arcTo(double cx, double cy, double rx, double ry, double start, double sweep,
             bool moveToStart);
  void addRect(double x, double y, double w, double h, bool clockwise);
  void addEllipse(double cx, double cy, double rx, double ry, bool clockwise);
  void addRoundRect(double x, double y, double w, double h, double rx, double ry, bool clockwise);
  void addPath(const PathData& other);
  void addPath(const PathData& other, double dx, double dy);
  void transform(const Matrix2D& m);
  // The box of every vertex, control points included; false for an empty path.
  bool controlBox(Box& out) const;
  // Whether the last command left a current point, and where.
  bool currentPoint(PointD& out) const;

 private:
  struct Storage {
    std::vector<uint8_t> cmds;
    std::vector<PointD> pts;
  };
  Storage& mut();
  void push(Cmd c, double x, double y);
  std::shared_ptr<Storage> d_;
};

// Composition operators; the numbering follows the drawing API's modes.
enum class CompOp : uint8_t {
  kClear = 0,
  kSrcCopy,
  kDstCopy,
  kSrcOver,
  kDstOver,
  kSrcIn,
  kDstIn,
  kSrcOut,
  kDstOut,
  kSrcAtop,
  kDstAtop,
  kXor,
  kDarken,
  kLighten,
  kModulate,  // product of source and destination in all four channels
  kScreen,
  kPlus,
  kOverlay,
};

enum class FillRule : uint8_t { kNonZero = 0, kEvenOdd = 1 };
enum class ExtendMode : uint8_t { kPad = 0, kRepeat = 1, kReflect = 2 };
enum class StrokeJoin : uint8_t { kMiterBevel = 0, kRound = 1, kBevel = 2 };
enum class StrokeCap : uint8_t { kButt = 0, kRound = 1, kSquare = 2 };

struct StrokeOptions {
  double width = 1;
  double miterLimit = 4;
  StrokeJoin join = StrokeJoin::kMiterBevel;
  StrokeCap cap = StrokeCap::kButt;
  // true: the width is in device pixels (the transform applies to the
  // geometry before stroking); false: the width scales with the transform.
  bool transformBefore = false;
};

struct GradientStop {
  double offset = 0;
  uint64_t rgba64 = 0;  // 0xAAAARRRRGGGGBBBB, straight alpha
};

struct Gradient {
  enum Type : uint8_t { kLinear = 0, kRadial = 1, kConic = 2 };
  Type type = kLinear;
  // linear: (x0, y0) -> (x1, y1); radial: centre (x0, y0), focal (x1, y1),
  // radius r; conic: centre (x0, y0), start angle r (radians, clockwise).
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, r = 0;
  ExtendMode extend = ExtendMode::kPad;
  std::vector<GradientStop> stops;
  Matrix2D transform;
};

struct Pattern {
  Image image;
  RectI area;  // the part of the image that tiles, its top-left at the origin
  ExtendMode extendX = ExtendMode::kPad;
  ExtendMode extendY = ExtendMode::kPad;
  Matrix2D transform;
};

struct FillStyle {
  enum Kind : uint8_t { kSolid = 0, kGradient = 1, kPattern = 2 };
  Kind kind = kSolid;
  uint32_t color = 0xFF000000;  // straight ARGB
  Gradient gradient;
  Pattern pattern;
};

// A drawing context bound to one image. The state (transform, clip box,
// operator, alpha, styles) is set explicitly before every draw; a draw with a
// non-invertible transform or style matrix does nothing.
class Context {
 public:
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // Binds the context to the image (PRGB32 or A8); false when that fails.
  bool begin(const Image& image);
  void end();
  bool active() const;

  void resetTransform();
  void setTransform(const Matrix2D& m);
  const Matrix2D& transform() const;
  void restoreClipping();
  void clipToRect(int x, int y, int w, int h);
  void setCompOp(CompOp op);
  void setGlobalAlpha(double alpha);
  void setFillRule(FillRule rule);
  void setBilinear(bool bilinear);
  void setFillStyle(const FillStyle& style);
  void setFillColor(uint32_t argb);
  void setStrokeStyle(const FillStyle& style);

  void fillAll();
  void clearAll();
  void fillRectI(const RectI& r);
  void fillRectD(const RectD& r);
  void fillPath(const PathData& path);
  void strokePath(const PathData& path, const StrokeOptions& stroke);
  // Fills with the fill style through an A8 coverage image placed at (x, y).
  void fillMaskI(int x, int y, const Image& mask);
  // Composites a PRGB32 image at (x, y), pixel for pixel.
  void blitImageI(int x, int y, const Image& image);

  struct Impl;

 private:
  std::unique_ptr<Impl> d_;
};

}  // namespace droid::gfx
