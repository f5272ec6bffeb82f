/*
 * Keeps one drawable fitted to a view's content box and forwards the view's state, level, tint,
 * alpha, filter and visibility to it. Setters store their value in the view or its per-view record
 * first, so a value given before an image exists still takes effect when setImageDrawable installs
 * one. configureBounds turns the scale type into drawable bounds plus drawMatrix, and onDraw
 * replays that matrix inside the padding. The fit waits for the laid-out record, because the
 * content box has no real size before layout.
 */
#include "droid/view/image_view.h"

#include <algorithm>
#include <cmath>

#include "droid/view/material.h"
#include "droid/view/view_host.h"

namespace droid {

namespace {
// Halves round towards positive infinity, so 24.5 gives 25 and -24.5 gives -24.
int roundPx(float v) { return static_cast<int>(std::floor(v + 0.5f)); }
}  // namespace

ImageView::ImageView(Context* context) : View(context) {}

ImageView::~ImageView() {
  // The drawable is shared and may have gained another owner since it was set here. Clearing the
  // callback only while it still points to this view avoids a dangling pointer without cutting off
  // that owner.
  if (image && image->getCallback() == static_cast<Drawable::Callback*>(this))
    image->setCallback(nullptr);
}

bool ImageView::laidOut() const {
  auto* record = t2::findState<t2::LaidOut>(this);
  return record && record->laidOut;
}

bool ImageView::imageShown() const { return attached && isShown() && windowVisibility == VISIBLE; }

void ImageView::setScaleType(int type) {
  scaleType = type;
  configureBounds();
  invalidate();
}

void ImageView::configureBounds() {
  if (!image || !laidOut()) return;
  int dw = image->getIntrinsicWidth(), dh = image->getIntrinsicHeight();
  int vw = right - left - paddingLeft - paddingRight;
  int vh = bottom - top - paddingTop - paddingBottom;
  // The stretched and exact-fit paths below set no matrix, so they rely on this reset to leave the
  // identity that onDraw tests for its direct path.
  drawMatrix.reset();
  // An intrinsic size below 1 gives no proportions to scale by, so such a drawable fills the
  // content box as FIT_XY does.
  if (dw < 1 || dh < 1 || scaleType == FIT_XY) {
    image->setBounds(0, 0, vw, vh);
    return;
  }
  image->setBounds(0, 0, dw, dh);
  if (scaleType == MATRIX) {
    drawMatrix = imageMatrix;
    return;
  }
  if (dw == vw && dh == vh) return;
  float fdw = static_cast<float>(dw), fdh = static_cast<float>(dh);
  float fvw = static_cast<float>(vw), fvh = static_cast<float>(vh);
  switch (scaleType) {
    case CENTER:
      drawMatrix.setTranslate(static_cast<float>(roundPx((fvw - fdw) * 0.5f)),
                              static_cast<float>(roundPx((fvh - fdh) * 0.5f)));
      return;
    case CENTER_CROP: {
      float s, dx = 0, dy = 0;
      // Cross-multiplying compares the two aspect ratios without division, and the wide type keeps
      // the products from overflowing. A 200x100 image in a 100x100 box gives 20000 > 10000, so
      // the height decides: s is 1 and dx is -50, which crops 50 pixels on either side.
      if (static_cast<long long>(dw) * vh > static_cast<long long>(vw) * dh) {
        s = fvh / fdh;
        dx = (fvw - fdw * s) * 0.5f;
      } else {
        s = fvw / fdw;
        dy = (fvh - fdh * s) * 0.5f;
      }
      drawMatrix.setScale(s, s);
      drawMatrix.postTranslate(static_cast<float>(roundPx(dx)), static_cast<float>(roundPx(dy)));
      return;
    }
    case CENTER_INSIDE: {
      // The image shrinks if needed but is not enlarged. A 200x100 image in a 100x100 box gets s =
      // 0.5 and is moved down by 25.
      float s = (dw <= vw && dh <= vh) ? 1.0f : std::min(fvw / fdw, fvh / fdh);
      drawMatrix.setScale(s, s);
      drawMatrix.postTranslate(static_cast<float>(roundPx((fvw - fdw * s) * 0.5f)),
                               static_cast<float>(roundPx((fvh - fdh * s) * 0.5f)));
      return;
    }
    default: {
      // FIT_CENTER lands on 2 here, and so does a scale type value that no other branch
      // recognises.
      int mode = scaleType == FIT_START ? 1 : scaleType == FIT_END ? 3 : 2;
      drawMatrix.setRectToRect(RectF(0, 0, fdw, fdh), RectF(0, 0, fvw, fvh), mode);
      return;
    }
  }
}

void ImageView::setImageDrawable(std::shared_ptr<Drawable> drawable) {
  // Setting the same object again is a complete no-op, so state, level and colours are not pushed
  // to it a second time.
  if (drawable == image) return;
  int oldW = -1, oldH = -1;
  if (image) {
    oldW = image->getIntrinsicWidth();
    oldH = image->getIntrinsicHeight();
    if (image->getCallback() == static_cast<Drawable::Callback*>(this)) image->setCallback(nullptr);
    // Work queued on the main looper under the old drawable's address has to go before the pointer
    // is replaced, since that may release the last reference.
    Looper::getMainLooper()->removeToken(image.get());
    if (attached) image->setVisible(false, false);
  }
  image = std::move(drawable);
  int newW = -1, newH = -1;
  if (image) {
    image->setCallback(this);
    if (image->isStateful()) image->setState(getDrawableState());
    imageVisible = imageShown();
    image->setVisible(imageVisible, true);
    auto* record = t2::findState<t2::ImageState>(this);
    image->setLevel(record ? record->level : 0);
    applyTint();
    applyColorMod();
    if (laidOut()) configureBounds();
    // The size is read after state and level are applied, so it reflects their effect. Swapping
    // one 48x48 image for another then costs a redraw but no new layout pass.
    newW = image->getIntrinsicWidth();
    newH = image->getIntrinsicHeight();
  }
  if (newW != oldW || newH != oldH) requestLayout();
  invalidate();
}

// An id of 0, a missing context or a missing host leaves the pointer null, which clears the
// current image.
void ImageView::setImageResource(int id) {
  std::shared_ptr<Drawable> drawable;
  if (id != 0 && context)
    if (ViewHost* host = t2::viewHost()) drawable = host->drawableResource(context, id);
  setImageDrawable(std::move(drawable));
}

void ImageView::setImageBitmap(std::shared_ptr<Bitmap> bitmap) {
  // A new wrapper is built per call, so passing the same bitmap twice does not hit the same-object
  // shortcut in setImageDrawable.
  setImageDrawable(bitmap ? std::make_shared<BitmapDrawable>(std::move(bitmap)) : nullptr);
}

void ImageView::setImageLevel(int level) {
  t2::state<t2::ImageState>(this).level = level;
  if (!image) return;
  image->setLevel(level);
  if (laidOut()) configureBounds();
  invalidate();
}

void ImageView::setImageAlpha(int alpha) {
  // Only the low eight bits count: 256 becomes 0 and -1 becomes 255.
  alpha &= 0xFF;
  if (alpha == imageAlpha) return;
  imageAlpha = alpha;
  t2::state<t2::ImageState>(this).colorMod = true;
  applyColorMod();
  invalidate();
}

void ImageView::setColorFilter(std::shared_ptr<ColorFilter> filter) {
  auto& record = t2::state<t2::ImageState>(this);
  // The colorMod test lets a first call with a null filter through, although it equals the
  // default. That call then removes a filter the drawable brought along.
  if (filter == colorFilter && record.colorMod) return;
  colorFilter = std::move(filter);
  record.colorMod = true;
  applyColorMod();
  invalidate();
}

void ImageView::setColorFilter(int color, PorterDuff::Mode mode) {
  setColorFilter(std::make_shared<PorterDuffColorFilter>(color, mode));
}

void ImageView::setImageTintList(std::shared_ptr<ColorStateList> list) {
  t2::state<t2::ImageState>(this).tint = std::move(list);
  applyTint();
  invalidate();
}

void ImageView::applyTint() {
  auto* record = t2::findState<t2::ImageState>(this);
  if (!record || !image || !record->tint) return;
  const auto& colors = record->tint->getColors();
  // The last colour of the list stands in when no entry matches the current state.
  int fallback = colors.empty() ? 0 : colors.back();
  image->setTint(record->tint->getColorForState(getDrawableState(), fallback));
}

void ImageView::applyColorMod() {
  auto* record = t2::findState<t2::ImageState>(this);
  // Until a setter raises colorMod, the drawable keeps its own alpha and filter. After that both
  // are written together, and mutate comes first so that other drawables sharing the same constant
  // state are not recoloured.
  if (!image || !record || !record->colorMod) return;
  image->mutate();
  image->setColorFilter(colorFilter);
  image->setAlpha(imageAlpha);
}

void ImageView::drawableStateChanged() {
  View::drawableStateChanged();
  if (image && image->isStateful() && image->setState(getDrawableState())) invalidate();
  applyTint();
}

void ImageView::onDraw(Canvas& canvas) {
  if (!image) return;
  // The fit is recomputed on each draw because the drawable is reachable from outside and its
  // bounds or intrinsic size may have changed since layout.
  if (laidOut()) configureBounds();
  int dw = image->getIntrinsicWidth(), dh = image->getIntrinsicHeight();
  if (dw == 0 || dh == 0) return;
  if (drawMatrix.isIdentity() && paddingLeft == 0 && paddingTop == 0) {
    image->draw(canvas);
    return;
  }
  int saved = canvas.save();
  if (cropToPadding)
    canvas.clipRect(static_cast<float>(scrollX + paddingLeft),
                    static_cast<float>(scrollY + paddingTop),
                    static_cast<float>(scrollX + getWidth() - paddingRight),
                    static_cast<float>(scrollY + getHeight() - paddingBottom));
  // The padding offset precedes the matrix because drawMatrix is expressed in content box
  // coordinates, while the clip above uses the view's own.
  canvas.translate(static_cast<float>(paddingLeft), static_cast<float>(paddingTop));
  if (!drawMatrix.isIdentity()) canvas.concat(drawMatrix);
  image->draw(canvas);
  canvas.restoreToCount(saved);
}

void ImageView::onAttachedToWindow() {
  View::onAttachedToWindow();
  imageVisible = imageShown();
  if (image) image->setVisible(imageVisible, false);
}

void ImageView::onDetachedFromWindow() {
  View::onDetachedFromWindow();
  imageVisible = false;
  if (image) image->setVisible(false, false);
}

void ImageView::dispatchVisibilityChanged(View* changedView, int visibility) {
  View::dispatchVisibilityChanged(changedView, visibility);
  bool now = imageShown();
  // A visibility change higher up may leave this view just as hidden as before, so the drawable is
  // told only when the combined result flips.
  if (now == imageVisible) return;
  imageVisible = now;
  if (image) image->setVisible(now, false);
}

bool ImageView::verifyDrawable(const Drawable* drawable) const {
  // Without the null test, a null drawable would match a view that has no image.
  return (drawable && drawable == image.get()) || View::verifyDrawable(drawable);
}

void ImageView::onLayout(bool changed, int l, int t, int r, int b) {
  View::onLayout(changed, l, t, r, b);
  if (image && laidOut()) configureBounds();
}

void ImageView::onMeasure(int widthMeasureSpec, int heightMeasureSpec) {
  int dw = 0, dh = 0;
  if (image) {
    // Raising the size to at least 1 covers drawables without an intrinsic size and keeps the
    // aspect division below from dividing by zero.
    dw = std::max(1, image->getIntrinsicWidth());
    dh = std::max(1, image->getIntrinsicHeight());
  }
  int wMode = MeasureSpec::getMode(widthMeasureSpec),
      wSize = MeasureSpec::getSize(widthMeasureSpec);
  int hMode = MeasureSpec::getMode(heightMeasureSpec),
      hSize = MeasureSpec::getSize(heightMeasureSpec);
  int padW = paddingLeft + paddingRight, padH = paddingTop + paddingBottom;
  // With no image, no wish to keep the aspect ratio, or both sides fixed, there is nothing to
  // adjust. maxWidth and maxHeight are consulted only after this branch.
  if (!image || !adjustViewBounds ||
      (wMode == MeasureSpec::EXACTLY && hMode == MeasureSpec::EXACTLY)) {
    int wantW = std::max(dw + padW, getSuggestedMinimumWidth());
    int wantH = std::max(dh + padH, getSuggestedMinimumHeight());
    setMeasuredDimension(resolveSizeAndState(wantW, widthMeasureSpec, 0),
                         resolveSizeAndState(wantH, heightMeasureSpec, 0));
    return;
  }
  float aspect = static_cast<float>(dw) / static_cast<float>(dh);
  auto resolve = [](int want, int mode, int size, int limit) {
    if (mode == MeasureSpec::EXACTLY) return size;
    if (mode == MeasureSpec::AT_MOST) return std::min({want, size, limit});
    return std::min(want, limit);
  };
  int width = resolve(dw + padW, wMode, wSize, maxWidth);
  int height = resolve(dh + padH, hMode, hSize, maxHeight);
  float cw = static_cast<float>(width - padW), ch = static_cast<float>(height - padH);
  if (aspect != 0 && std::fabs(cw / ch - aspect) > 1e-7f) {
    // With a fixed width the height follows. A 200x100 image at width 100 without padding first
    // resolves to 100x100, then newHeight becomes 50.
    if (wMode == MeasureSpec::EXACTLY) {
      int newHeight = static_cast<int>(cw / aspect) + padH;
      height = hMode == MeasureSpec::AT_MOST ? std::min({newHeight, hSize, maxHeight})
                                             : std::min(newHeight, maxHeight);
    } else {
      int newWidth = static_cast<int>(ch * aspect) + padW;
      if (hMode == MeasureSpec::EXACTLY) {
        width = wMode == MeasureSpec::AT_MOST ? std::min({newWidth, wSize, maxWidth})
                                              : std::min(newWidth, maxWidth);
      } else if (newWidth <= width) {
        // With neither side fixed, the width may only shrink to fit; otherwise the height gives
        // way. For a 200x100 image limited to 100x80, newWidth is 160, too wide, so the height
        // drops to 50.
        width = newWidth;
      } else {
        height = std::min(static_cast<int>(cw / aspect) + padH, height);
      }
    }
  }
  setMeasuredDimension(width, height);
}

ImageButton::ImageButton(Context* context) : ImageView(context) {
  setBackground(t2::material::buttonBackground());
  setFocusable(true);
  setClickable(true);
  // Writing the field directly is enough, as there is no image yet whose bounds would need
  // refitting.
  scaleType = CENTER;
}

ImageButton::~ImageButton() = default;

}  // namespace droid
