/*
 * Paints the stock widget backgrounds and marks from code. The stateful drawables read the
 * inherited state list on each draw, so their onStateChange() only has to ask for a repaint.
 * Buttons, fields, check marks and switches also read the density on each draw, while a
 * RoundDrawable keeps the pixel sizes its factory worked out at creation. Padding and outlines are
 * measured from the same bounds as the painting, so a changed inset must be carried over to them.
 */
#include "droid/view/material.h"

#include <algorithm>

#include "droid/view/view_host.h"

namespace droid::t2::material {

namespace {

bool has(const std::vector<int>& state, int value) {
  return std::find(state.begin(), state.end(), value) != state.end();
}

// A fresh anti-aliased fill paint in the colour.
Paint fillPaint(int color) {
  Paint paint(Paint::ANTI_ALIAS_FLAG | Paint::FILTER_BITMAP_FLAG);
  paint.setStyle(Paint::FILL);
  paint.setStrokeWidth(0);
  paint.setColor(color);
  return paint;
}

// Constants such as 0xFF424242 do not fit an int; in the braced colour lists below, an unconverted
// one would be a narrowing error.
int argb(unsigned value) { return static_cast<int>(value); }

}  // namespace

// Adding 0.5 before the cut to int rounds sizes of zero or more to the nearest pixel: at density
// 1.5, dp(5) is 7.5 + 0.5 = 8.
int dp(float n) { return static_cast<int>(n * density() + 0.5f); }

// ---- ButtonDrawable --------------------------------------------------------

RectF ButtonDrawable::face() const {
  // getOutline() repeats these insets in whole pixels, so the two must change together.
  int h = dp(4), v = dp(6);
  return RectF(static_cast<float>(bounds.left + h), static_cast<float>(bounds.top + v),
               static_cast<float>(bounds.right - h), static_cast<float>(bounds.bottom - v));
}

void ButtonDrawable::draw(Canvas& canvas) {
  bool enabled = has(state, STATE_ENABLED);
  float radius = 2 * density();
  RectF rect = face();
  if (!borderless) {
    // The state's opacity is scaled by the drawable's alpha: disabled at alpha 128 gives 77 * 128
    // / 255 = 38. The result becomes unsigned before the shift because 255 << 24 does not fit an
    // int.
    int e = enabled ? 255 : 77;
    canvas.drawRoundRect(
        rect, radius, radius,
        fillPaint(argb(static_cast<unsigned>((e * alpha) / 255) << 24 | 0x5A595Bu)));
  }
  // The press highlight is a translucent white layer over the face, so it has to come last. It is
  // all that a borderless button paints.
  if (enabled && has(state, STATE_PRESSED))
    canvas.drawRoundRect(
        rect, radius, radius,
        fillPaint(argb(static_cast<unsigned>((51 * alpha) / 255) << 24 | 0xFFFFFFu)));
}

void ButtonDrawable::setAlpha(int a) {
  alpha = a;
  invalidateSelf();
}

bool ButtonDrawable::getPadding(Rect& padding) const {
  // Less the insets of the face, this leaves the content 8 dp at the sides and 4 dp above and
  // below inside the painted area.
  padding = Rect(dp(12), dp(10), dp(12), dp(10));
  return true;
}

void ButtonDrawable::getOutline(Outline& outline) const {
  int h = dp(4), v = dp(6);
  outline.setRoundRect(Rect(bounds.left + h, bounds.top + v, bounds.right - h, bounds.bottom - v),
                       2 * density());
  outline.alpha = borderless ? 0.0f : 1.0f;
}

bool ButtonDrawable::onStateChange(const std::vector<int>&) {
  invalidateSelf();
  return true;
}

// ---- FieldDrawable ---------------------------------------------------------

void FieldDrawable::draw(Canvas& canvas) {
  float d = density();
  bool enabled = has(state, STATE_ENABLED);
  bool highlighted =
      has(state, STATE_FOCUSED) || has(state, STATE_ACTIVATED) || has(state, STATE_PRESSED);
  // Disabled wins over focus, activation and press, so a disabled field does not take the accent.
  int color = !enabled ? argb(0x36FFFFFF) : highlighted ? ACCENT : argb(0xB3FFFFFF);
  Paint paint = fillPaint(color);
  float left = static_cast<float>(bounds.left), right = static_cast<float>(bounds.right);
  float top = static_cast<float>(bounds.top), bottom = static_cast<float>(bounds.bottom);
  float y = bottom - (spinner ? 4 : 7) * d;
  // The line thickens upwards from a fixed lower edge. At density 2 with the bottom at 100, y is
  // 86 and a text field's line covers 84 to 86, or 82 to 86 when highlighted.
  float t = (!spinner && highlighted) ? 2 * d : d;
  canvas.drawRect(left + 4 * d, y - t, right - 4 * d, y, paint);
  if (spinner) {
    // The arrow spans 11 to 21 dp from the right edge, within the 28 dp that getPadding() reserves
    // there.
    float x0 = right - 4 * d - 12 * d, cy = (top + bottom) * 0.5f;
    Path arrow;
    arrow.moveTo(x0 - 5 * d, cy - 2.5f * d);
    arrow.lineTo(x0 + 5 * d, cy - 2.5f * d);
    arrow.lineTo(x0, cy + 2.5f * d);
    arrow.close();
    canvas.drawPath(arrow, paint);
  }
}

bool FieldDrawable::getPadding(Rect& padding) const {
  // The text field's 13 dp at the bottom clears the highlighted underline, whose top is 7 + 2 = 9
  // dp above the bottom edge.
  if (spinner)
    padding = Rect(dp(4), dp(4), dp(24) + dp(4), dp(4));
  else
    padding = Rect(dp(4), dp(10), dp(4), dp(13));
  return true;
}

bool FieldDrawable::onStateChange(const std::vector<int>&) {
  invalidateSelf();
  return true;
}

// ---- RoundDrawable ---------------------------------------------------------

void RoundDrawable::draw(Canvas& canvas) {
  RectF rect(static_cast<float>(bounds.left + inset), static_cast<float>(bounds.top + inset),
             static_cast<float>(bounds.right - inset), static_cast<float>(bounds.bottom - inset));
  canvas.drawRoundRect(rect, radius, radius, fillPaint(color));
}

bool RoundDrawable::getPadding(Rect& out) const {
  // The padding is written even when it is all zero; the result only says whether there is any.
  out = padding;
  return padding.left != 0 || padding.top != 0 || padding.right != 0 || padding.bottom != 0;
}

void RoundDrawable::getOutline(Outline& outline) const {
  outline.setRoundRect(
      Rect(bounds.left + inset, bounds.top + inset, bounds.right - inset, bounds.bottom - inset),
      radius);
  // The outline's opacity follows the top byte of the fill colour: 0xE6323232 gives 230 / 255,
  // about 0.9.
  outline.alpha = static_cast<float>((static_cast<unsigned>(color) >> 24) & 0xFF) / 255.0f;
}

// ---- CheckDrawable ---------------------------------------------------------

void CheckDrawable::draw(Canvas& canvas) {
  float d = density();
  bool enabled = has(state, STATE_ENABLED), checked = has(state, STATE_CHECKED);
  int color = checked ? (enabled ? ACCENT : argb(0x4DE6B75A))
                      : (enabled ? argb(0xB3FFFFFF) : argb(0x36FFFFFF));
  float cx = static_cast<float>(bounds.left + bounds.right) * 0.5f;
  float cy = static_cast<float>(bounds.top + bounds.bottom) * 0.5f;
  Paint paint = fillPaint(color);
  if (radio) {
    paint.setStyle(Paint::STROKE);
    paint.setStrokeWidth(2 * d);
    // The 2 dp stroke is centred on the radius, so the ring covers 8 to 10 dp and leaves a 3 dp
    // gap around the 5 dp dot.
    canvas.drawCircle(cx, cy, 9 * d, paint);
    if (checked) {
      paint.setStyle(Paint::FILL);
      canvas.drawCircle(cx, cy, 5 * d, paint);
    }
    return;
  }
  if (!checked) {
    paint.setStyle(Paint::STROKE);
    paint.setStrokeWidth(2 * d);
    // Half of the stroke falls outside the path. Pulling the path in by 1 dp puts the outer edge
    // at 9 dp, where the filled box of the checked state ends, so toggling does not change the
    // box's size.
    float half = 9 * d - d;
    canvas.drawRoundRect(RectF(cx - half, cy - half, cx + half, cy + half), d, d, paint);
    return;
  }
  canvas.drawRoundRect(RectF(cx - 9 * d, cy - 9 * d, cx + 9 * d, cy + 9 * d), 2 * d, 2 * d, paint);
  Paint tick = fillPaint(argb(0xFF303030));
  tick.setStyle(Paint::STROKE);
  tick.setStrokeWidth(2 * d);
  tick.setStrokeCap(Paint::SQUARE);
  Path path;
  path.moveTo(cx - 5 * d, cy);
  path.lineTo(cx - 1.5f * d, cy + 3.5f * d);
  path.lineTo(cx + 5.5f * d, cy - 4 * d);
  canvas.drawPath(path, tick);
}

int CheckDrawable::getIntrinsicWidth() const { return dp(32); }
int CheckDrawable::getIntrinsicHeight() const { return dp(32); }

bool CheckDrawable::onStateChange(const std::vector<int>&) {
  invalidateSelf();
  return true;
}

// ---- ErrorDrawable ---------------------------------------------------------

void ErrorDrawable::draw(Canvas& canvas) {
  // Every part is a fraction of r, so the icon scales with its bounds and not with the density.
  // The bar ends at 0.15 r below the centre and the dot starts at 0.33 r, which keeps them apart.
  float r = static_cast<float>(std::min(bounds.width(), bounds.height())) * 0.42f;
  float cx = static_cast<float>(bounds.left + bounds.right) * 0.5f;
  float cy = static_cast<float>(bounds.top + bounds.bottom) * 0.5f;
  canvas.drawCircle(cx, cy, r, fillPaint(argb(0xFFFF7043)));
  Paint white = fillPaint(argb(0xFFFFFFFF));
  canvas.drawRect(cx - 0.1f * r, cy - 0.6f * r, cx + 0.1f * r, cy + 0.15f * r, white);
  canvas.drawCircle(cx, cy + 0.45f * r, 0.12f * r, white);
}

int ErrorDrawable::getIntrinsicWidth() const { return dp(24); }
int ErrorDrawable::getIntrinsicHeight() const { return dp(24); }

// ---- SwitchDrawable --------------------------------------------------------

void SwitchDrawable::draw(Canvas& canvas) {
  float d = density();
  bool enabled = has(state, STATE_ENABLED), checked = has(state, STATE_CHECKED);
  float cx = static_cast<float>(bounds.left + bounds.right) * 0.5f;
  float cy = static_cast<float>(bounds.top + bounds.bottom) * 0.5f;
  int track = checked ? (enabled ? argb(0x4CE6B75A) : argb(0x16E6B75A))
                      : (enabled ? argb(0x4CFFFFFF) : argb(0x16FFFFFF));
  canvas.drawRoundRect(RectF(cx - 18 * d, cy - 7 * d, cx + 18 * d, cy + 7 * d), 7 * d, 7 * d,
                       fillPaint(track));
  float f = enabled ? 1.0f : 0.3f;
  // The cast cuts 0.3 * 255 = 76.5 to 76, so a disabled thumb is translucent and the track shows
  // through.
  unsigned a = static_cast<unsigned>(static_cast<int>(f * 255)) << 24;
  int thumb = argb(a | (checked ? 0xE6B75Au : 0xBDBDBDu));
  // An 8 dp shift plus the 10 dp radius brings the thumb flush with the track's end, 18 dp from
  // the centre.
  canvas.drawCircle(checked ? cx + 8 * d : cx - 8 * d, cy, 10 * d, fillPaint(thumb));
}

int SwitchDrawable::getIntrinsicWidth() const { return dp(52); }
int SwitchDrawable::getIntrinsicHeight() const { return dp(48); }

bool SwitchDrawable::onStateChange(const std::vector<int>&) {
  invalidateSelf();
  return true;
}

// ---- factories -------------------------------------------------------------

std::shared_ptr<Drawable> buttonBackground() { return std::make_shared<ButtonDrawable>(false); }
std::shared_ptr<Drawable> borderlessButtonBackground() {
  return std::make_shared<ButtonDrawable>(true);
}
std::shared_ptr<Drawable> editTextBackground() { return std::make_shared<FieldDrawable>(false); }
std::shared_ptr<Drawable> spinnerBackground() { return std::make_shared<FieldDrawable>(true); }
std::shared_ptr<Drawable> popupBackground() {
  return std::make_shared<RoundDrawable>(argb(0xFF424242), 2 * density(), 0,
                                         Rect(0, dp(8), 0, dp(8)));
}
std::shared_ptr<Drawable> dialogBackground() {
  int p = dp(16);
  // Inset and padding are both 16 dp from the bounds, so the content starts right at the panel's
  // edge.
  return std::make_shared<RoundDrawable>(argb(0xFF424242), 2 * density(), dp(16), Rect(p, p, p, p));
}
std::shared_ptr<Drawable> toastBackground() {
  return std::make_shared<RoundDrawable>(argb(0xE6323232), 24 * density(), 0,
                                         Rect(dp(16), dp(12), dp(16), dp(12)));
}
std::shared_ptr<Drawable> checkBoxButton() { return std::make_shared<CheckDrawable>(false); }
std::shared_ptr<Drawable> radioButton() { return std::make_shared<CheckDrawable>(true); }
std::shared_ptr<Drawable> errorIcon() { return std::make_shared<ErrorDrawable>(); }

std::shared_ptr<ColorStateList> primaryTextColors() {
  // The first matching entry wins. A negated state matches when that state is absent, and the
  // empty entry matches everything, so it must stay last. Colours pair with entries by position.
  return std::make_shared<ColorStateList>(std::vector<std::vector<int>>{{-STATE_ENABLED}, {}},
                                          std::vector<int>{argb(0x4DFFFFFF), argb(0xFFFFFFFF)});
}
std::shared_ptr<ColorStateList> secondaryTextColors() {
  return std::make_shared<ColorStateList>(std::vector<std::vector<int>>{{-STATE_ENABLED}, {}},
                                          std::vector<int>{argb(0x4DFFFFFF), argb(0xB3FFFFFF)});
}

}  // namespace droid::t2::material
