/*
 * Paints a framed picture in three layers, each over the last: a rounded rectangle in the rim
 * colour, a smaller one in the field colour, and the bitmap clipped to the field or to a disc. The
 * sizes follow from the bounds at each draw, so a resize needs no other call.
 */
#include "game/hud/ActionFace.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "droid/graphics/canvas.h"

namespace orvek {

ActionFace::ActionFace(std::shared_ptr<droid::Bitmap> picture, droid::Rect from, bool isSquare)
    : bitmap(std::move(picture)), source(from), square(isSquare) {}

droid::Rect ActionFace::centredSquare(int width, int height) {
  // For 100 x 80 this gives floor(51.2 + 0.5) = 51, and the rectangle (24, 14, 75, 65), again 51 a
  // side.
  const int c = static_cast<int>(std::floor(0.64 * std::min(width, height) + 0.5));
  return droid::Rect((width - c) / 2, (height - c) / 2, (width + c) / 2, (height + c) / 2);
}

void ActionFace::draw(droid::Canvas& canvas) {
  const droid::Rect& b = getBounds();
  const auto left = static_cast<float>(b.left), top = static_cast<float>(b.top);
  const auto right = static_cast<float>(b.right), bottom = static_cast<float>(b.bottom);
  const float h = bottom - top;
  // Below a height of about 29.4 the rim stays at 1, so it does not thin away.
  const float border = std::max(1.0f, 0.034f * h);
  const float corner = 0.2f * h;
  const float image = square ? right - left : 0.92f * h;
  paint.setStyle(droid::Paint::FILL);
  paint.setColor(static_cast<int>(0xFFDC9141u));
  canvas.drawRoundRect(droid::RectF(left, top, right, bottom), corner, corner, paint);
  const droid::RectF inner(left + border, top + border, right - border, bottom - border);
  paint.setColor(static_cast<int>(0xFF301A2Bu));
  canvas.drawRoundRect(inner, corner - border, corner - border, paint);
  const float cx = (left + right) / 2, cy = (top + bottom) / 2;
  // Saved so that the picture's clip ends at the restore below.
  canvas.save();
  path.reset();
  if (square) {
    path.addRoundRect(inner, corner - border, corner - border, droid::Path::CW);
  } else {
    path.addCircle(cx, cy, image / 2, droid::Path::CW);
  }
  canvas.clipPath(path);
  if (bitmap) {
    const float half = image / 2;
    canvas.drawBitmap(*bitmap, &source, droid::RectF(cx - half, cy - half, cx + half, cy + half),
                      &paint);
  }
  canvas.restore();
}

}  // namespace orvek
