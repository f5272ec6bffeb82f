#pragma once
// A view that shows one drawable inside its padding, scaled and placed by a
// scale type, with an optional tint list, colour filter, alpha and level;
// and the image button, an image view with the button background.

#include <memory>

#include "droid/graphics/drawable.h"
#include "droid/view/view.h"

namespace droid {

class ImageView : public View {
 public:
  enum ScaleType {
    MATRIX = 0,
    FIT_XY = 1,
    FIT_START = 2,
    FIT_CENTER = 3,
    FIT_END = 4,
    CENTER = 5,
    CENTER_CROP = 6,
    CENTER_INSIDE = 7,
  };

  explicit ImageView(Context* context);
  ~ImageView() override;

  void setImageDrawable(std::shared_ptr<Drawable> drawable);
  void setImageResource(int id);
  void setImageBitmap(std::shared_ptr<Bitmap> bitmap);
  void setImageLevel(int level);
  void setImageAlpha(int alpha);
  void setImageTintList(std::shared_ptr<ColorStateList> list);
  void setColorFilter(std::shared_ptr<ColorFilter> filter);
  void setColorFilter(int color, PorterDuff::Mode mode);
  void setScaleType(int type);
  const std::shared_ptr<Drawable>& getDrawable() const { return image; }
  // Re-applies the scale type now (with an image, once laid out).
  void configureBounds();

  void drawableStateChanged() override;
  void onDraw(Canvas& canvas) override;
  void onAttachedToWindow() override;
  void onDetachedFromWindow() override;
  bool verifyDrawable(const Drawable* drawable) const override;
  void onMeasure(int widthMeasureSpec, int heightMeasureSpec) override;
  void onLayout(bool changed, int l, int t, int r, int b) override;
  void dispatchVisibilityChanged(View* changedView, int visibility) override;

  std::shared_ptr<Drawable> image;
  Matrix imageMatrix;
  Matrix drawMatrix;
  int scaleType = FIT_CENTER;
  bool adjustViewBounds = false;
  bool cropToPadding = false;
  int maxWidth = 2147483647;
  int maxHeight = 2147483647;
  std::shared_ptr<ColorFilter> colorFilter;
  int imageAlpha = 255;

 private:
  bool laidOut() const;
  bool imageShown() const;
  void applyTint();
  void applyColorMod();
  bool imageVisible = false;
};

class ImageButton : public ImageView {
 public:
  explicit ImageButton(Context* context);
  ~ImageButton() override;
};

namespace t2 {
// The image view's per-view record, created by the setters that need it.
struct ImageState : ViewState {
  int level = 0;
  bool colorMod = false;
  std::shared_ptr<ColorStateList> tint;
};
}  // namespace t2

}  // namespace droid
