/*
 * Holds the drawing settings as plain objects with public fields and turns them into what a
 * drawing context takes. A shader carries geometry, colours and a local matrix, while a colour
 * filter maps one colour to another through a virtual call. shaderStyle takes a shader by its base
 * reference, with a filter and an outer matrix, and writes a Style, which is then put on a Context
 * for filling or stroking. Composition modes travel as bare integers and become operators in
 * compOp.
 */
#pragma once
// Shaders (gradients and bitmap patterns), colour filters, mask filters and
// the composition modes of the drawing API.

#include <cstdint>
#include <memory>
#include <vector>

#include "droid/graphics/geometry.h"
#include "droid/graphics/gfx.h"

namespace droid {

class Bitmap;

struct PorterDuff {
  // Unscoped, so a Mode converts silently to int; that is how it reaches
  // PorterDuffColorFilter::mode and compOp. Renumbering an entry changes what stored numbers mean.
  enum Mode {
    CLEAR = 0,
    SRC = 1,
    DST = 2,
    SRC_OVER = 3,
    DST_OVER = 4,
    SRC_IN = 5,
    DST_IN = 6,
    SRC_OUT = 7,
    DST_OUT = 8,
    SRC_ATOP = 9,
    DST_ATOP = 10,
    XOR = 11,
    DARKEN = 12,
    LIGHTEN = 13,
    MULTIPLY = 14,
    SCREEN = 15,
    ADD = 16,
    OVERLAY = 17,
  };
};

class Shader {
 public:
  enum TileMode { CLAMP = 0, REPEAT = 1, MIRROR = 2 };
  Shader() = default;
  // Virtual so a shader can be destroyed through the base, and so code holding a Shader& can ask
  // for its concrete type.
  virtual ~Shader();

  Matrix localMatrix;
};

class LinearGradient : public Shader {
 public:
  LinearGradient(float x0, float y0, float x1, float y1, int color0, int color1, TileMode tile);
  LinearGradient(float x0, float y0, float x1, float y1, std::vector<int> colors,
                 std::vector<float> positions, TileMode tile);
  float x0, y0, x1, y1;
  // The two-colour constructor has no fields of its own; both forms have to be expressed through
  // this list and positions.
  std::vector<int> colors;
  std::vector<float> positions;
  TileMode tileMode;
};

class RadialGradient : public Shader {
 public:
  RadialGradient(float centerX, float centerY, float radius, int color0, int color1, TileMode tile);
  RadialGradient(float centerX, float centerY, float radius, std::vector<int> colors,
                 std::vector<float> positions, TileMode tile);
  float centerX, centerY, radius;
  std::vector<int> colors;
  std::vector<float> positions;
  TileMode tileMode;
};

// A sweep runs all the way round its centre, leaving no outside to tile, so it takes no TileMode.
class SweepGradient : public Shader {
 public:
  SweepGradient(float centerX, float centerY, std::vector<int> colors,
                std::vector<float> positions);
  float centerX, centerY;
  std::vector<int> colors;
  std::vector<float> positions;
};

class BitmapShader : public Shader {
 public:
  BitmapShader(std::shared_ptr<Bitmap> bitmap, TileMode tileX, TileMode tileY);
  // Shared ownership keeps the Bitmap object alive, but does not stop it from being recycled
  // before shaderStyle uses it.
  std::shared_ptr<Bitmap> bitmap;
  TileMode tileX, tileY;
};

class ColorFilter {
 public:
  virtual ~ColorFilter();
  // Gets a colour and no pixel position, so a result can't depend on where the colour is drawn.
  virtual int apply(int color) const = 0;
};

class LightingColorFilter : public ColorFilter {
 public:
  LightingColorFilter(int mul, int add) : mul(mul), add(add) {}
  int apply(int color) const override;
  int mul, add;
};

class PorterDuffColorFilter : public ColorFilter {
 public:
  PorterDuffColorFilter(int color, PorterDuff::Mode mode) : color(color), mode(mode) {}
  int apply(int color) const override;
  int color;
  // Kept as int although the constructor takes a Mode, so a later assignment can store a number
  // outside the enum.
  int mode;
};

class ColorMatrix {
 public:
  ColorMatrix() { reset(); }
  explicit ColorMatrix(const float* src) {
    reset();
    set(src);
  }
  void reset();
  void set(const float* src);
  void setScale(float r, float g, float b, float a);
  void setSaturation(float sat);
  void setRotate(int axis, float degrees);
  void setConcat(const ColorMatrix& a, const ColorMatrix& b);
  void preConcat(const ColorMatrix& pre);
  void postConcat(const ColorMatrix& post);
  // Points into this object: it dies with the matrix and shows later changes to it.
  const float* getArray() const { return values; }

  // Has no initializer, which is why both constructors call reset() before anything else.
  float values[20];
};

class ColorMatrixColorFilter : public ColorFilter {
 public:
  explicit ColorMatrixColorFilter(const ColorMatrix& m);
  int apply(int color) const override;
  // The filter's own array, so editing the ColorMatrix afterwards leaves an existing filter as it
  // was.
  float values[20];
};

class MaskFilter {
 public:
  virtual ~MaskFilter();
};

class BlurMaskFilter : public MaskFilter {
 public:
  enum Blur { NORMAL = 0, SOLID = 1, OUTER = 2, INNER = 3 };
  BlurMaskFilter(float radius, int style) : radius(radius), blurStyle(style) {}
  float radius;
  int blurStyle;
};

namespace gfx {

// A fill style for a drawing context: a solid colour, a gradient or a pattern.
struct Style : FillStyle {
  void apply(Context& ctx) const;
  void applyStroke(Context& ctx) const;
};

ExtendMode extendMode(Shader::TileMode mode);
// Fills out for drawing with the shader; matrix, when given, applies after
// the shader's local matrix. Throws for a recycled bitmap or an unknown shader.
void shaderStyle(const Shader& shader, const std::shared_ptr<ColorFilter>& filter,
                 const Matrix2D* matrix, Style& out);
std::vector<GradientStop> stops(const std::vector<int>& colors, const std::vector<float>& positions,
                                const std::shared_ptr<ColorFilter>& filter);
void filterImage(Image& image, const ColorFilter& filter);
uint64_t filterKey(const ColorFilter& filter);
// The composition operator of a mode number (anything else: source-over).
CompOp compOp(int mode);

}  // namespace gfx

}  // namespace droid
