// The panel, label, button, check box and slider of the controller kit.
#include "game/pad/PadWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvek {

namespace {

using Token = PadModel::Token;

// Paints the kit's widgets and turns taps, drags and arrows into changes of their values. Setters
// store a value and ask for a redraw, while activate, pick and arrow also call the owner's
// callback. Painting reads the stored fields and the current frame, so a change made without
// invalidate is not shown until something else redraws. Labels and buttons share one path for
// text: PadGlyph::fit adjusts the paint to the width, then PadGlyph::draw uses it.
droid::Paint fillPaint(int color) {
  droid::Paint p;
  p.setAntiAlias(true);
  p.setColor(color);
  return p;
}

droid::Paint strokePaint(int color, float width) {
  droid::Paint p = fillPaint(color);
  p.setStyle(droid::Paint::STROKE);
  p.setStrokeWidth(width);
  return p;
}

// Works on its own copy, so the caller's frame stays as it is. A negative amount enlarges the box.
droid::RectF inset(droid::RectF r, float by) {
  r.inset(by, by);
  return r;
}

// Each of red, green and blue raised by 22 (at most 255), opaque.
int lighter(int color) {
  const auto c = static_cast<uint32_t>(color);
  uint32_t out = 0xff000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    // Capped before it is shifted back, so a bright channel cannot carry into its neighbour: 0xf0
    // + 22 is 262 and becomes 255.
    const uint32_t channel = std::min<uint32_t>(((c >> shift) & 0xffu) + 22, 255);
    out |= channel << shift;
  }
  return static_cast<int>(out);
}

constexpr int kLabelColor = static_cast<int>(0xffcfc3dcu);

}  // namespace

// --- Panel ---

void PadPanel::paint(droid::Canvas& canvas) {
  // A stroke of width 1 is centred on its outline, so half a unit inwards keeps the whole border
  // inside the frame.
  const droid::RectF r = inset(frame(), 0.5f);
  canvas.drawRoundRect(r, 8, 8, fillPaint(fill));
  canvas.drawRoundRect(r, 8, 8, strokePaint(border, 1));
}

// --- Label ---

void PadLabel::setColor(int value) {
  if (value == color) return;
  color = value;
  invalidate();
}

// Colour 0 marks a token that follows the label, so a later setColor recolours the text without
// setting it again.
void PadLabel::setText(const std::string& text) { setTokens(PadGlyph::text(text, 0)); }

void PadLabel::setTokens(const std::vector<Token>& value) {
  if (value == tokens) return;
  tokens = value;
  invalidate();
}

void PadLabel::paint(droid::Canvas& canvas) {
  const droid::RectF f = frame();
  droid::Paint p = style->text(size, weight, color, align);
  p.setLetterSpacing(letterSpacing);
  PadGlyph::fit(tokens, p, size, f.right - f.left);
  const float x = align == droid::Paint::CENTER  ? (f.left + f.right) / 2
                  : align == droid::Paint::RIGHT ? f.right
                                                 : f.left;
  // The colours are filled in on a copy; writing them into tokens would fix the present colour and
  // make the comparison in setTokens fail.
  std::vector<Token> shown = tokens;
  for (Token& token : shown) {
    if (token.color == 0) token.color = static_cast<uint32_t>(color);
  }
  PadGlyph::draw(canvas, shown, x, f.top + baseline, p, tint);
}

// --- Button ---

void PadButton::setText(const std::string& value) {
  if (value == text) return;
  text = value;
  invalidate();
}

// Redraws without comparing, so calling it with an unchanged look still costs a repaint.
void PadButton::setLook(const Look& value) {
  look = value;
  invalidate();
}

void PadButton::setEnabled(bool value) {
  if (value == isEnabled()) return;
  droid::View::setEnabled(value);
  invalidate();
}

void PadButton::tap(float, float) { activate(); }

void PadButton::activate() {
  // tap comes through here as well, so a disabled button ignores both touch and controller.
  if (!isEnabled() || action.empty()) return;
  const droid::Runnable run = action;  // the action may replace itself or drop the button
  run.run();
}

void PadButton::paint(droid::Canvas& canvas) {
  const droid::RectF f = frame();
  const int fill = pressed ? lighter(look.fill) : look.fill;
  const droid::RectF layer = inset(f, -2);
  // One layer fades fill, border and text together; separate translucent paints would let the fill
  // show through the text. The layer reaches 2 units past the frame to leave room for soft edges,
  // and restoreToCount must close it.
  const int saved = canvas.saveLayerAlpha(&layer, isEnabled() ? 255 : 110);
  const droid::RectF r = inset(f, 0.5f);
  canvas.drawRoundRect(r, look.radius, look.radius, fillPaint(fill));
  canvas.drawRoundRect(r, look.radius, look.radius, strokePaint(look.border, 1));
  droid::Paint p = style->text(look.textSize, look.weight, look.textColor, droid::Paint::CENTER);
  const std::vector<Token> tokens = PadGlyph::text(text, look.textColor);
  PadGlyph::fit(tokens, p, look.textSize, (f.right - f.left) - 10);
  // Read after fit, as a smaller text size has other metrics. ascent is negative, so with -10 and
  // 2 the baseline lies 4 below the middle and the text looks centred.
  droid::Paint::FontMetrics metrics;
  p.getFontMetrics(&metrics);
  PadGlyph::draw(canvas, tokens, (f.left + f.right) / 2,
                 (f.top + f.bottom) / 2 - (metrics.ascent + metrics.descent) / 2, p, 0);
  canvas.restoreToCount(saved);
}

// --- Check box ---

void PadCheck::setChecked(bool value) {
  if (value == checked) return;
  checked = value;
  invalidate();
}

void PadCheck::tap(float, float) { activate(); }

void PadCheck::activate() {
  checked = !checked;
  invalidate();
  // Reported last, so a callback that reads checked sees the new state and one that calls
  // setChecked has the final word.
  changed(checked);
}

void PadCheck::paint(droid::Canvas& canvas) {
  const droid::RectF f = frame();
  const float cy = (f.top + f.bottom) / 2;
  const droid::RectF box(f.left + 0.5f, cy - 6, f.left + 12.5f, cy + 6);
  canvas.drawRoundRect(box, 3, 3, fillPaint(static_cast<int>(checked ? 0xffc5a166u : 0xff14121cu)));
  canvas.drawRoundRect(box, 3, 3,
                       strokePaint(static_cast<int>(checked ? 0xfff0d49au : 0xff54465eu), 1));
  if (checked) {
    droid::Path tick;
    tick.moveTo(box.left + 3, cy);
    tick.lineTo(box.left + 5.5f, cy + 2.8f);
    tick.lineTo(box.right - 2.8f, cy - 3);
    droid::Paint p = strokePaint(static_cast<int>(0xff211a22u), 1.6f);
    p.setStrokeCap(droid::Paint::ROUND);
    p.setStrokeJoin(droid::Paint::ROUND_JOIN);
    canvas.drawPath(tick, p);
  }
  droid::Paint p = style->text(10, 400, kLabelColor, droid::Paint::LEFT);
  // Narrowed by the same 18 units that the text starts in from the left, which clear the box and a
  // gap.
  PadGlyph::fit(PadGlyph::text(label, kLabelColor), p, 10, (f.right - f.left) - 18);
  canvas.drawText(label, f.left + 18, cy + 3.5f, p);
}

// --- Slider ---

droid::RectF PadSlider::track() const {
  const droid::RectF f = frame();
  // The knob has radius 5.5 and a thin outline, so the 6 units at each side keep it inside the
  // frame at both ends.
  return {f.left + 6, f.bottom - 9, f.right - 6, f.bottom - 5};
}

void PadSlider::pick(float x) {
  const droid::RectF t = track();
  const double along = std::clamp((static_cast<double>(x) - t.left) / (t.right - t.left), 0.0, 1.0);
  // Rounds to whole steps counted from min: for 0 to 100 in steps of 5, a touch at 0.365 of the
  // track is 7.3 steps, so 7, giving 35.
  const long n = std::lround(static_cast<double>(max - min) * along / step);
  // Needed when the range is not a multiple of step: for 0 to 10 in steps of 4, the far end rounds
  // to 3 steps, or 12, and is cut to 10.
  const int v = std::clamp(static_cast<int>(min + step * n), min, max);
  // A drag calls this for each movement, so the callback fires once per new value and not once per
  // touch event.
  if (v == value) return;
  value = v;
  invalidate();
  changed(v);
}

void PadSlider::down(float x, float) { pick(x); }

void PadSlider::move(float x, float) { pick(x); }

bool PadSlider::arrow(int dx, int) {
  if (dx == 0) return false;
  // Counts from the current value, not from the grid of pick: from 10 with step 4, left gives 6.
  const int v = std::clamp(value + dx * step, min, max);
  if (v != value) {
    value = v;
    invalidate();
    changed(v);
  }
  return true;
}

void PadSlider::setValue(int v) {
  // Does not round to a step, so an owner's value between two steps is kept and shown as it is.
  v = std::clamp(v, min, max);
  if (v == value) return;
  value = v;
  invalidate();
}

void PadSlider::paint(droid::Canvas& canvas) {
  const droid::RectF f = frame();
  canvas.drawText(label, f.left, f.top + 11, style->text(10, 400, kLabelColor, droid::Paint::LEFT));
  canvas.drawText(format(value), f.right, f.top + 11,
                  style->text(10, 700, static_cast<int>(0xffe3c588u), droid::Paint::RIGHT));
  const droid::RectF t = track();
  canvas.drawRoundRect(t, 2, 2, fillPaint(static_cast<int>(0xff262130u)));
  // The value's share of the range sets both the end of the filled bar and the knob's centre. This
  // divides by max - min, so the two must differ.
  const float x =
      t.left + static_cast<float>(value - min) * (t.right - t.left) / static_cast<float>(max - min);
  canvas.drawRoundRect(droid::RectF(t.left, t.top, x, t.bottom), 2, 2,
                       fillPaint(static_cast<int>(0xffc5a166u)));
  const float cy = (t.top + t.bottom) / 2;
  canvas.drawCircle(x, cy, 5.5f, fillPaint(static_cast<int>(pressed ? 0xfff3deb2u : 0xfff0d49au)));
  canvas.drawCircle(x, cy, 5.5f, strokePaint(static_cast<int>(0xff6b5536u), 1));
}

}  // namespace orvek
