// The control centre's painted parts.
#include "game/centre/PadCenterParts.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "droid/graphics/shader.h"

namespace orvek::PadCenterParts {

namespace {

// Paints the control centre's small parts with canvas calls at fixed offsets inside a rectangle,
// in literal ARGB colours. The free functions row, rowFocus and chip keep no state and get their
// rectangle from the caller, while the part classes use frame() and read their fields at paint
// time. The setters compare, store and then call invalidate(), so a field written directly asks
// for no redraw. Tokens on a single line pass through PadGlyph::fit with the same paint that later
// draws them.
int argb(uint32_t color) { return static_cast<int>(color); }

droid::Paint fill(uint32_t color) {
  droid::Paint p;
  p.setAntiAlias(true);
  p.setColor(argb(color));
  return p;
}

droid::Paint stroke(uint32_t color, float width) {
  droid::Paint p = fill(color);
  p.setStyle(droid::Paint::STROKE);
  p.setStrokeWidth(width);
  return p;
}

// A positive `by` shrinks the rectangle on all four sides and a negative one grows it. A stroke is
// centred on its path, so 0.5 keeps a 1-wide edge inside: with left at 10 the line covers 10 to
// 11.
droid::RectF inset(const droid::RectF& r, float by) {
  return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

}  // namespace

void row(droid::Canvas& canvas, const droid::RectF& rect, bool selected) {
  const droid::RectF r = inset(rect, 0.5f);
  canvas.drawRoundRect(r, 4, 4, fill(selected ? 0xff3c3040 : 0xff262130));
  if (selected) canvas.drawRoundRect(r, 4, 4, stroke(0xffc3a064, 1));
}

void rowFocus(droid::Canvas& canvas, const droid::RectF& rect) {
  // The outline lies 0.9 to 2.1 outside the row, so it doesn't cover the gold edge that row()
  // draws just inside.
  canvas.drawRoundRect(inset(rect, -1.5f), 5, 5, stroke(0xfff3deb2, 1.2f));
}

void chip(droid::Canvas& canvas, const droid::RectF& rect, const Tokens& tokens,
          const PadStyle& style, bool active) {
  const droid::RectF c = inset(rect, 0.5f);
  canvas.drawRoundRect(c, 4, 4, fill(0xff14121c));
  canvas.drawRoundRect(c, 4, 4, active ? stroke(0xfff3deb2, 1.4f) : stroke(0xff54465e, 1));
  if (tokens.empty()) return;
  droid::Paint paint = style.text(10, 700, argb(0xffe3c588), droid::Paint::CENTER);
  // Leaves 3 free on each side: a chip 60 wide gives its tokens 54.
  PadGlyph::fit(tokens, paint, 10, rect.right - rect.left - 6);
  PadGlyph::draw(canvas, tokens, (rect.left + rect.right) / 2, rect.top + 13, paint, 0);
}

void Backdrop::paint(droid::Canvas& canvas) {
  const droid::RectF f = frame();
  droid::Paint p = fill(0xffffffff);
  // The gradient replaces the white of the paint, whose alpha still counts, so that colour has to
  // stay opaque.
  p.setShader(std::make_shared<droid::LinearGradient>(0, f.top, 0, f.bottom, argb(0xff241d32),
                                                      argb(0xff100f19), droid::Shader::CLAMP));
  canvas.drawRoundRect(f, 13, 13, p);
  canvas.drawRoundRect(inset(f, 5.5f), 11, 11, stroke(0xff927344, 1));
}

void Shade::paint(droid::Canvas& canvas) {
  canvas.drawRoundRect(frame(), 13, 13, fill(0xb0100c16));
}

void Close::tap(float, float) { activate(); }

void Close::activate() {
  // A copy: closing may drop this part.
  const std::function<void()> run = close;
  // Calling an empty std::function throws, so a button without a callback does nothing.
  if (run) run();
}

void Close::paint(droid::Canvas& canvas) {
  const droid::RectF f = frame();
  canvas.drawRoundRect(f, 4, 4, fill(pressed ? 0xff4a3c57 : 0xff382d43));
  const droid::Paint cross = stroke(0xffd5c8b6, 1.5f);
  canvas.drawLine(f.left + 7, f.top + 7, f.left + 15, f.top + 16, cross);
  canvas.drawLine(f.left + 15, f.top + 7, f.left + 7, f.top + 16, cross);
}

void Status::set(bool on, const std::string& value) {
  if (on == connected && value == text) return;
  connected = on;
  text = value;
  invalidate();
}

void Status::paint(droid::Canvas& canvas) {
  const droid::RectF f = frame();
  const uint32_t color = connected ? 0xff9cdbb6 : 0xff8c8299;
  droid::Paint p = style->text(11, 400, argb(color), droid::Paint::LEFT);
  const Tokens tokens = PadGlyph::text(text, argb(color));
  // The 14 holds the dot: its centre is 8 left of the text and its radius 4, so it reaches 12 and
  // leaves 2 spare.
  PadGlyph::fit(tokens, p, 11, f.right - f.left - 14);
  // Measured after fit(), so the start matches the paint as it will be drawn. The dot hangs on
  // this x too and moves with the length of the text.
  const float x = f.right - PadGlyph::measure(tokens, p);
  canvas.drawCircle(x - 8, f.top + 9, 4, fill(connected ? 0xff73d7a3 : 0xff8c8299));
  PadGlyph::draw(canvas, tokens, x, f.top + 13, p, 0);
}

void Reading::set(const Tokens& value) {
  if (value == tokens) return;
  tokens = value;
  invalidate();
}

void Reading::paint(droid::Canvas& canvas) {
  const droid::RectF f = frame();
  canvas.drawLine(f.left, f.bottom - 0.5f, f.right, f.bottom - 0.5f, stroke(0x40655371, 1));
  const droid::Paint name = style->text(10, 400, argb(0xff9789a8), droid::Paint::LEFT);
  canvas.drawText(label, f.left + 2, f.top + 13, name);
  const float labelWidth = name.measureText(label) + 10;
  droid::Paint value = style->text(10, 700, argb(0xffe1d9e8), droid::Paint::RIGHT);
  // The label is measured first and the value gets the rest. In a frame 200 wide with a label of
  // 50, labelWidth is 60 and the value may take 138, which leaves 8 between them.
  PadGlyph::fit(tokens, value, 10, f.right - f.left - labelWidth - 2);
  PadGlyph::draw(canvas, tokens, f.right - 2, f.top + 13, value, 0);
}

void Bar::setHint(const Tokens& value) {
  if (value == hint) return;
  hint = value;
  invalidate();
}

void Bar::setCapture(bool on, float seconds) {
  // During a capture each new elapsed time passes this test, and the redraw it asks for is what
  // moves the pulse.
  if (on == capturing && seconds == elapsed) return;
  capturing = on;
  elapsed = seconds;
  invalidate();
}

void Bar::halo(float seconds, float& radius, int& alpha) {
  // The factor is about two pi, so s runs from 0 to 1 and back once a second. Radius and alpha
  // move against each other: at 0 s they are 6 and 105, at 0.25 s 8 and 60, at 0.75 s about 4 and
  // 150.
  const double s = std::sin(6.2832 * seconds) * 0.5 + 0.5;
  radius = static_cast<float>(4 + 4 * s);
  alpha = static_cast<int>((1 - s) * 90 + 60);
}

void Bar::paint(droid::Canvas& canvas) {
  const droid::RectF f = frame();
  const droid::RectF r = inset(f, 0.5f);
  canvas.drawRoundRect(r, 5, 5, fill(0xff302739));
  canvas.drawRoundRect(r, 5, 5, stroke(0xff655371, 1));
  const float cy = (f.top + f.bottom) / 2;
  if (capturing) {
    float radius = 0;
    int alpha = 0;
    halo(elapsed, radius, alpha);
    // Alpha goes into the top byte, so 105 gives 0x69d3b072. The solid dot is drawn afterwards and
    // covers the halo at its smallest radius.
    canvas.drawCircle(f.left + 15, cy, radius,
                      fill(static_cast<uint32_t>(alpha) << 24 | 0xd3b072u));
  }
  canvas.drawCircle(f.left + 15, cy, 4, fill(0xffd3b072));
  droid::Paint p = style->text(11, 400, argb(0xffe2cda5), droid::Paint::LEFT);
  // Text starts at 27 and stops 8 short of the reserve: a bar 300 wide with the default reserve
  // leaves 175.
  PadGlyph::fit(hint, p, 11, f.right - f.left - 27 - reserve - 8);
  PadGlyph::draw(canvas, hint, f.left + 27, cy + 4, p, 0);
}

void Block::paint(droid::Canvas& canvas) {
  const droid::RectF f = frame();
  const droid::Paint p = style->text(11, 400, argb(0xffe1d9e8), droid::Paint::CENTER);
  // Only the width limits the text. Baselines lie at 13, 29, 45 and so on below the top, whatever
  // the frame's height, so the frame has to be tall enough for the wrapped lines.
  const std::vector<Tokens> lines = PadGlyph::wrap(tokens, p, f.right - f.left);
  for (std::size_t n = 0; n < lines.size(); ++n)
    PadGlyph::draw(canvas, lines[n], (f.left + f.right) / 2,
                   f.top + 13 + 16 * static_cast<float>(n), p, 0);
}

}  // namespace orvek::PadCenterParts
