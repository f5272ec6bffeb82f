#pragma once
// The ground of a panel drawn over the world with its own alpha, whose texts
// stand on it whole. What the window layer holds under a window's panel (the
// HUD, a window's veil) is taken away first, so that only the world shows
// through the panel's alpha; and under every line of text shown on the panel the
// ground is laid down opaque, so that nothing (the world's names and
// sprites) shows through a text. The lines are those of the panel's shown
// text views as they lie at the moment the ground is drawn, clipped to the
// views that hold them.
//
// UI thread only.

#include <memory>
#include <vector>

#include "droid/graphics/drawable.h"
#include "droid/graphics/geometry.h"

namespace droid {
class View;
}

namespace orvek {

class TextGround : public droid::Drawable {
 public:
  // `shown` is the panel's ground at its alpha; `solid` the same ground
  // opaque. `panel` owns this drawable as its background. `clears`: what
  // the window layer holds under the panel is taken away (a window over the
  // HUD); else the panel lies over what is there (a part of the HUD, over
  // its own shadow).
  TextGround(droid::View* panel, std::shared_ptr<droid::Drawable> shown,
             std::shared_ptr<droid::Drawable> solid, bool clears);
  // Sets a TextGround of the two grounds as the panel's background.
  static void under(droid::View& panel, std::shared_ptr<droid::Drawable> shown,
                    std::shared_ptr<droid::Drawable> solid, bool clears = true);
  // Appends the boxes (the panel's coordinates) of the lines of text shown
  // on the panel: each line's ink box with `pad` pixels around it, cut to
  // the views that hold it.
  static void lines(const droid::View& panel, float pad, std::vector<droid::RectF>& out);

  // The panel's ground at its alpha.
  const std::shared_ptr<droid::Drawable>& shown() const { return shown_; }

  void draw(droid::Canvas& canvas) override;
  void setAlpha(int alpha) override;
  int getAlpha() const override;
  int getOpacity() const override;
  bool getPadding(droid::Rect& padding) const override;
  void onBoundsChange(const droid::Rect& bounds) override;

 private:
  droid::View* panel_;
  std::shared_ptr<droid::Drawable> shown_, solid_;
  bool clears_;
  std::vector<droid::RectF> lines_;
};

}  // namespace orvek
