#pragma once
// The drawing surface: a target bitmap, a stack of states (matrix, clip box
// with an optional coverage mask, layer), offscreen layers, and the drawing
// operations.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"

namespace droid {

class Canvas {
 public:
  Canvas();
  explicit Canvas(std::shared_ptr<Bitmap> bitmap);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void setBitmap(std::shared_ptr<Bitmap> bitmap);
  // Makes the whole room of the store of blurred masks (shadows) at once: for
  // a canvas that lives long and draws on every frame, so that storing masks
  // as its frames go allocates nothing.
  void makeMaskRoom();
  int getWidth() const;
  int getHeight() const;

  int getSaveCount() const;
  int save();
  int saveLayer(const RectF* bounds, const Paint* paint);
  int saveLayerAlpha(const RectF* bounds, int alpha);
  void restore();
  void restoreToCount(int count);

  void translate(float dx, float dy);
  void scale(float sx, float sy);
  void scale(float sx, float sy, float px, float py);
  void rotate(float degrees);
  void rotate(float degrees, float px, float py);
  void skew(float sx, float sy);
  void concat(const Matrix& m);
  void setMatrix(const Matrix& m);
  Matrix getMatrix() const;

  bool clipRect(float left, float top, float right, float bottom);
  bool clipRect(const RectF& r) { return clipRect(r.left, r.top, r.right, r.bottom); }
  bool clipRect(const Rect& r) {
    return clipRect(static_cast<float>(r.left), static_cast<float>(r.top),
                    static_cast<float>(r.right), static_cast<float>(r.bottom));
  }
  bool clipOutRect(float left, float top, float right, float bottom);
  bool clipPath(const Path& path);
  bool getClipBounds(Rect& out) const;
  // Whether the clip is a box of whole device pixels (none of it covered in
  // part), as a rectangle under a matrix that keeps rectangles leaves it.
  bool isClipRect() const;
  bool quickReject(float left, float top, float right, float bottom) const;

  void drawRect(float left, float top, float right, float bottom, const Paint& paint);
  void drawRect(const RectF& r, const Paint& paint) {
    drawRect(r.left, r.top, r.right, r.bottom, paint);
  }
  void drawRect(const Rect& r, const Paint& paint) {
    drawRect(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
             static_cast<float>(r.bottom), paint);
  }
  void drawRoundRect(const RectF& rect, float rx, float ry, const Paint& paint);
  void drawCircle(float cx, float cy, float radius, const Paint& paint);
  void drawOval(const RectF& rect, const Paint& paint);
  void drawArc(const RectF& oval, float startAngle, float sweepAngle, bool useCenter,
               const Paint& paint);
  void drawPath(const Path& path, const Paint& paint);
  void drawLine(float x0, float y0, float x1, float y1, const Paint& paint);
  void drawLines(const float* pts, int count, const Paint& paint);
  void drawPoint(float x, float y, const Paint& paint);
  void drawColor(int color, int mode);
  void drawColor(int color) { drawColor(color, PorterDuff::SRC_OVER); }
  void drawPaint(const Paint& paint);

  void drawText(const std::string& text, float x, float y, const Paint& paint);
  // The same for UTF-16 text, as layouts hold it.
  void drawText(std::u16string_view text, float x, float y, const Paint& paint);
  void drawText(const std::string& text, int start, int end, float x, float y, const Paint& paint);
  void drawTextOnPath(const std::string& text, const Path& path, float hOffset, float vOffset,
                      const Paint& paint);

  void drawBitmap(const Bitmap& bitmap, float left, float top, const Paint* paint);
  void drawBitmap(const Bitmap& bitmap, const Rect* src, const RectF& dst, const Paint* paint);
  void drawBitmap(const Bitmap& bitmap, const Rect* src, const Rect& dst, const Paint* paint);
  void drawBitmap(const Bitmap& bitmap, const Matrix& matrix, const Paint* paint);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

namespace gfx {

// Gaussian blur of an 8-bit coverage image in place (integer kernel of 4096).
void gaussianBlurA8(unsigned char* data, int64_t stride, int width, int height, double sigma);
// The integer kernel weights for a sigma (2r + 1 values summing to 4096).
std::vector<int32_t> blurWeights(double sigma);

}  // namespace gfx

}  // namespace droid
