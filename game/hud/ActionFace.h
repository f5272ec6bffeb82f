#pragma once
// The framed picture of the support buttons and the follow and PvP toggles:
// a gold rim, a dark field and the source rectangle of a bitmap drawn into
// a square on the bounds' centre, clipped square (the field's own rounded
// outline, the square as wide as the bounds) or round (a disc of 0.92 x the
// bounds' height). UI thread only.

#include <memory>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"

namespace orvek {

class ActionFace : public droid::Drawable {
 public:
  ActionFace(std::shared_ptr<droid::Bitmap> picture, droid::Rect from, bool isSquare);
  void draw(droid::Canvas& canvas) override;

  // The centred square of side floor(0.64 x the shorter side + 0.5) of a
  // picture of width x height, halves truncated toward zero.
  static droid::Rect centredSquare(int width, int height);

  std::shared_ptr<droid::Bitmap> bitmap;
  droid::Rect source;
  droid::Paint paint{droid::Paint::ANTI_ALIAS_FLAG | droid::Paint::FILTER_BITMAP_FLAG};
  droid::Path path;
  bool square;
};

}  // namespace orvek
