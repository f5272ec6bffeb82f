// The stick meter: reading the live stick and painting the last reading.
#include "game/pad/PadStickMeter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace orvek {

namespace {

using State = droid::GameControllerState;

// Shows one stick's live position, shaped intensity and drift against the draft profile's dead
// zone. sync reads the source, reduces the reading to the values shown and stores them when one
// differs. paint and lines then work from those stored values alone, and both take their geometry
// from layout, so circle and texts keep their places together.
constexpr int kText = static_cast<int>(0xffcfc3dcu);
constexpr int kGreen = static_cast<int>(0xff73d7a3u);
constexpr int kWarn = static_cast<int>(0xfff18585u);

// Takes an unsigned colour so that callers can pass opaque literals, which do not fit an int,
// without a cast.
droid::Paint fill(uint32_t color) {
  droid::Paint p;
  p.setAntiAlias(true);
  p.setColor(static_cast<int>(color));
  return p;
}

droid::Paint stroke(uint32_t color, float width) {
  droid::Paint p = fill(color);
  p.setStyle(droid::Paint::STROKE);
  p.setStrokeWidth(width);
  return p;
}

// A decimal integer, halves away from zero.
std::string percent(double value) { return std::to_string(std::lround(value)); }

}  // namespace

PadStickMeter::PadStickMeter(droid::Context* context, PadStyle* style,
                             PadControllerView::Source* source, bool right, Text text)
    : PadPart(context, style), source(source), right(right), text(std::move(text)) {}

// The locals start as the picture of an absent stick, so losing the device resets the dot, level
// and drift through the same comparison.
bool PadStickMeter::sync() {
  const PadInput::Device* device = source->liveDevice();
  const PadModel::Profile& profile = source->draftProfile();
  const PadModel::Stick& s = right ? profile.right : profile.left;
  double px = 0, py = 0, lv = 0, dr = -1;
  bool hl = false, pr = false;
  if (device && device->hasAxis[right ? State::kRightX : State::kLeftX]) {
    PadInput::stick(*device, right, source->liveCenter(), s, px, py);
    const double m = std::hypot(px, py);
    // The level uses the full length, before the position is pulled onto the unit circle: a corner
    // at (1, 1) has length 1.41 and is drawn at about (0.71, 0.71).
    lv = PadModel::shaped(m, s);
    if (m > 1) {
      px /= m;
      py /= m;
    }
    hl = !(right ? device->rightDirection : device->leftDirection).empty();
    const double r = (right ? device->rightDrift : device->leftDrift).reading();
    // A reading above 1 counts as no drift value, which is stored as -1.
    dr = r > 1 ? -1 : r;
    pr = true;
  }
  // Narrowed before comparing, because the fields are floats; a double such as 0.1 would differ
  // from its stored float on every call.
  const auto fx = static_cast<float>(px), fy = static_cast<float>(py);
  const auto fd = static_cast<float>(dr), fl = static_cast<float>(lv);
  // The draft's dead and sens take part too, so editing them redraws the meter while the stick
  // rests.
  if (fx == x && fy == y && fd == drift && fl == level && hl == held && pr == present &&
      s.dead == dead && s.sens == sens)
    return false;
  x = fx;
  y = fy;
  drift = fd;
  level = fl;
  held = hl;
  present = pr;
  dead = s.dead;
  sens = s.sens;
  return true;
}

PadStickMeter::Layout PadStickMeter::layout() const {
  const droid::RectF f = frame();
  Layout out;
  out.cx = (f.left + f.right) / 2;
  // The 74 is 22 above the circle and 52 below for the three lines. A frame 120 wide and 174 high
  // allows 50 by height and 54 by width, so the radius is 50, cy is 22 + 50 = 72 from the top and
  // textTop is 137.
  out.radius = std::min((f.bottom - f.top - 74) / 2, (f.right - f.left) / 2 - 6);
  out.cy = f.top + 22 + out.radius;
  out.textTop = out.cy + out.radius + 15;
  return out;
}

std::vector<PadStickMeter::Line> PadStickMeter::lines() const {
  const float y0 = layout().textTop;
  std::vector<Line> out;
  out.push_back(
      {text("pad.sens.intensity", text("pad.percent", present ? percent(level * 100.0) : "0")), 400,
       kText, y0});
  if (!present) return out;
  out.push_back(
      {text("pad.sens.drift", text("pad.percent", drift >= 0 ? percent(drift * 100.0) : "0")), 400,
       kText, y0 + 14});
  // Compares percent with percent: drift 0.15 against a dead zone of 12 warns. Without a drift
  // value the line above shows 0 and the verdict stays at driftOk.
  const bool warn = drift >= 0 && drift * 100 > static_cast<float>(dead);
  out.push_back({text(warn ? "pad.sens.driftWarn" : "pad.sens.driftOk", ""), 700,
                 warn ? kWarn : kGreen, y0 + 28});
  return out;
}

void PadStickMeter::paint(droid::Canvas& canvas) {
  const droid::RectF f = frame();
  const Layout g = layout();
  const float r = g.radius;
  canvas.drawText(text(right ? "pad.sens.right" : "pad.sens.left", ""), g.cx, f.top + 12,
                  style->text(11, 700, static_cast<int>(0xffd0bdd9u), droid::Paint::CENTER));
  canvas.drawCircle(g.cx, g.cy, r, fill(0xff191722));
  const droid::Paint hair = stroke(0xff3a3346, 1);
  canvas.drawLine(g.cx - r, g.cy, g.cx + r, g.cy, hair);
  canvas.drawLine(g.cx, g.cy - r, g.cx, g.cy + r, hair);
  canvas.drawCircle(g.cx, g.cy, r, held ? stroke(0xfff3deb2, 1.6f) : stroke(0xff746680, 1));
  // The dead zone is a share of full travel, so 20 on a radius of 50 draws a circle of 10.
  const float rd = static_cast<float>(dead) * r / 100;
  canvas.drawCircle(g.cx, g.cy, rd, fill(0x33c5a166));
  canvas.drawCircle(g.cx, g.cy, rd, stroke(0xffc5a166, 1));
  if (present) {
    // sync keeps (x, y) within length 1, so the dot's centre never leaves the ring. Both y axes
    // point down, so no sign changes.
    const float dx = g.cx + x * r, dy = g.cy + y * r;
    const bool outside = std::hypot(x, y) * 100 > static_cast<float>(dead);
    canvas.drawCircle(dx, dy, 4.5f, fill(outside ? 0xff73d7a3 : 0xff8c8299));
    canvas.drawCircle(dx, dy, 4.5f, stroke(0xfff3deb2, 1));
  }
  for (const Line& line : lines()) {
    canvas.drawText(line.text, g.cx, line.y,
                    style->text(10, line.weight, line.color, droid::Paint::CENTER));
  }
}

}  // namespace orvek
