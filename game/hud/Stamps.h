#pragma once
// Kept bitmaps of what is dear to draw and drawn the same frame after frame:
// a picture scaled into a rectangle, and small drawings such as the stroked
// outline of a text. Each is drawn once into a bitmap and laid down again
// by whole pixels, a copy instead of a filtered scale or a stroke of every
// glyph outline.
//
// The scaled picture is kept while the canvas's whole transformation stays
// the same, in a bitmap that starts at the device's origin (the bilinear
// sampling is worked out in fixed point from there), so it lays down the
// pixels of the straight draw. A stamp is kept per key, canvas scale and
// fraction of a device pixel of its place (in the rasteriser's 1/256
// steps), so it lays down the same coverage; where its colour is opaque the
// copy may round an anti-aliased edge pixel by one per channel otherwise
// than the straight fill does. Two drawings that overlap keep a stamp each,
// laid one after the other, as they are drawn.
//
// A canvas that turns or skews, and a paint with a shader, a colour filter
// or another transfer mode than source-over, draw straight. Callers under a
// clip path draw straight too (its mask is applied after the copy). UI
// thread only.

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "droid/graphics/canvas.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"

namespace droid {
class Bitmap;
}  // namespace droid

namespace orvek {

class ScaledArt {
 public:
  // Draws `source` of `art` into `destination` (canvas units) with `paint`.
  void draw(droid::Canvas& canvas, const std::shared_ptr<droid::Bitmap>& art,
            const droid::Rect& source, const droid::RectF& destination, const droid::Paint& paint);
  // Lets the kept bitmap go.
  void reset();

  // How many times the art was scaled into the kept bitmap.
  int builds = 0;

 private:
  std::shared_ptr<droid::Bitmap> art_, scaled_;
  droid::Rect source_;
  droid::RectF destination_;
  droid::Matrix matrix_;
  int alpha_ = -1, flags_ = 0;
  // The covered pixels' top-left corner in the bitmap.
  int left_ = 0, top_ = 0;
  droid::Paint copy_{0};
};

// Drawings kept by a key that the caller makes of everything they depend
// on but the place: an outline of a text, a disc of a colour. The place's
// fraction of a device pixel and the canvas's scale are added to the key.
class Stamps {
 public:
  // Draws with `paint` through `draw(canvas)`, which draws within the
  // rectangle (canvas units) that `extent()` gives, or lays down what that
  // drew before at the same fraction of a pixel from (x, y).
  template <typename Extent, typename Draw>
  void draw(droid::Canvas& canvas, const std::string& key, float x, float y,
            const droid::Paint& paint, Extent&& extent, Draw&& draw) {
    const Stamp* stamp = find(canvas, key, x, y, paint);
    if (!stamp && placing_.usable) {
      droid::Canvas* into = begin(canvas, extent());
      if (into) {
        draw(*into);
        stamp = end();
      }
    }
    if (stamp) {
      layDown(canvas, *stamp);
    } else {
      draw(canvas);
    }
  }
  // The stroked outline of `text` at (x, baseline) with `paint`, whose style
  // is STROKE.
  void stroke(droid::Canvas& canvas, const std::string& text, float x, float baseline,
              const droid::Paint& paint);
  void reset();

  // How many drawings were made into a bitmap.
  int builds = 0;
  // At most this many are kept; one more starts afresh.
  static constexpr size_t kKept = 128;

 private:
  struct Stamp {
    std::shared_ptr<droid::Bitmap> bitmap;
    int left = 0, top = 0;
  };
  // The place of the drawing being looked up.
  struct Placing {
    bool usable = false;
    float wholeX = 0, wholeY = 0;
  };
  const Stamp* find(droid::Canvas& canvas, const std::string& key, float x, float y,
                    const droid::Paint& paint);
  droid::Canvas* begin(droid::Canvas& canvas, const droid::RectF& extent);
  const Stamp* end();
  void layDown(droid::Canvas& canvas, const Stamp& stamp);

  std::unordered_map<std::string, Stamp> stamps_;
  std::string key_, scratch_;
  Placing placing_;
  Stamp making_;
  std::unique_ptr<droid::Canvas> into_;
  droid::Paint copy_{0};
};

}  // namespace orvek
