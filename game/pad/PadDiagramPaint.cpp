// The controller drawing's painters: the body, the 17 controls by shape,
// and the callouts with the selection box.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

#include "droid/graphics/shader.h"
#include "game/pad/PadControllerView.h"

namespace orvek {

namespace {

using Tokens = PadGlyph::Tokens;

constexpr uint32_t kHeld = 0xfff3deb2;      // outline of a held control
constexpr uint32_t kSelected = 0xffc3a064;  // outline or ring of a selected control
constexpr uint32_t kWhite = 0xffffffff;     // label or arrow of a held control
constexpr uint32_t kWell = 0xff191722;      // stick well, d-pad cross
constexpr uint32_t kUnbound = 0xff8c8299;   // a callout of an unbound control

// The cast keeps the 32 bits as they are, so an opaque colour turns into a negative int:
// 0xffffffff becomes -1.
int argb(uint32_t color) { return static_cast<int>(color); }

// Sets no style and so relies on a new paint being a filling one.
droid::Paint fill(uint32_t color) {
  droid::Paint p;
  p.setAntiAlias(true);
  p.setColor(argb(color));
  return p;
}

// A stroke is centred on its path, so half of the width falls outside the shape. Callers that must
// stay within a rectangle inset it first.
droid::Paint stroke(uint32_t color, float width) {
  droid::Paint p;
  p.setAntiAlias(true);
  p.setStyle(droid::Paint::STROKE);
  p.setStrokeWidth(width);
  p.setColor(argb(color));
  return p;
}

droid::RectF inset(const droid::RectF& r, float by) {
  return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// One third of the way from the dark face fill to the family colour.
uint32_t heldFace(uint32_t family) {
  // The same dark colour, 0x211d2b, that face() fills with when the control is not held. The two
  // have to change together, or a held face would no longer be a tint of the resting one.
  constexpr uint32_t base[3] = {0x21, 0x1d, 0x2b};
  uint32_t out = 0xff000000u;
  for (int i = 0; i < 3; ++i) {
    const int shift = 16 - 8 * i;
    const uint32_t f = (family >> shift) & 0xff;
    // Integer mean of one family part and two base parts per channel. For a pure red 0xff0000 this
    // gives (255 + 66) / 3 = 0x6b, 58 / 3 = 0x13 and 86 / 3 = 0x1c, so 0xff6b131c. The largest
    // result is 113, so no channel spills into its neighbour.
    out |= ((f + 2 * base[i]) / 3) << shift;
  }
  return out;
}

// The three fixed callouts, in painting order.
struct Fixed {
  const char* control;
  // Corner points of the leader line, joined in order by line().
  std::vector<PadControllerView::Point> leader;
  // The text's horizontal anchor, read according to align, and the baseline of its first line, or
  // of its last line when upwards is set.
  float x, y;
  droid::Paint::Align align;
  // Widest line allowed. Text is wrapped to it first, then shrunk if a single word is still too
  // wide.
  float width;
  bool upwards;
  uint32_t leaderColor;  // 0: the family colour of the control
  uint32_t labelColor;   // 0: the family colour of the control
  int weight;
};

// Built on the first call and shared afterwards, so label() can keep an iterator into it. The
// control names are the keys that label() searches for, and paint() draws one callout per row.
const std::vector<Fixed>& fixedCallouts() {
  static const std::vector<Fixed> table = {
      {"ls",
       {{124, 209}, {54, 209}, {54, 188}},
       30,
       180,
       droid::Paint::LEFT,
       64,
       true,
       0xffd5ad64,
       0xffe5c78e,
       700},
      {"south",
       {{346, 232}, {419, 232}, {419, 253}},
       450,
       267,
       droid::Paint::RIGHT,
       46,
       false,
       0,
       0,
       400},
      {"east",
       {{367, 210}, {421, 210}},
       450,
       203,
       droid::Paint::RIGHT,
       58,
       true,
       0xfff18585,
       0xfff3a1a1,
       400},
  };
  return table;
}

// Where the selection box of a control goes: anchor x, top, and whether it
// is centred on x (0), ends at x (1) or starts at x (2). False: no box.
bool boxPlace(std::string_view selection, float& x, float& y, int& placement) {
  struct Row {
    std::string_view name;
    float x, y;
    int placement;
  };
  static constexpr Row rows[] = {
      {"lb", 129, 135, 0},        {"lt", 165, 135, 0},       {"rb", 317, 135, 0},
      {"rt", 353, 135, 0},        {"l3", 140, 238, 1},       {"rs", 289, 287, 0},
      {"r3", 289, 287, 0},        {"west", 298, 219, 1},     {"north", 349, 171, 2},
      {"select", 220.5f, 218, 0}, {"start", 260.5f, 218, 0}, {"home", 241, 164, 0},
  };
  // Exact names are tried first, so l3 and r3 are settled here before the broader tests below.
  for (const Row& row : rows) {
    if (row.name != selection) continue;
    x = row.x;
    y = row.y;
    placement = row.placement;
    return true;
  }
  const std::string_view whole = PadModel::wholeOf(selection);
  // Parts of a stick share one place. It repeats the l3 and r3 rows above: ending at x 140 for the
  // left stick, centred on 289 for the right.
  if (whole == "ls" || whole == "rs") {
    const bool left = whole == "ls";
    x = left ? 140 : 289;
    y = left ? 238 : 287;
    placement = left ? 1 : 0;
    return true;
  }
  // The prefix test gives the whole d-pad and each of its arms the same place, under the middle of
  // the cross.
  if (selection.substr(0, 4) == "dpad") {
    x = 185;
    y = 290;
    placement = 0;
    return true;
  }
  // The output arguments are untouched here, so the caller must look at the result before using
  // them.
  return false;
}

}  // namespace

// --- The body ---

void PadControllerView::Body::paint(droid::Canvas& canvas) {
  droid::Path shell;
  shell.moveTo(150, 166);
  shell.quadTo(104, 166, 92, 208);
  shell.lineTo(72, 292);
  shell.quadTo(64, 325, 89, 335);
  shell.quadTo(111, 345, 132, 314);
  shell.lineTo(173, 278);
  shell.quadTo(184, 270, 200, 270);
  shell.lineTo(284, 270);
  shell.quadTo(300, 270, 311, 278);
  shell.lineTo(351, 314);
  shell.quadTo(373, 345, 395, 335);
  shell.quadTo(419, 325, 410, 292);
  shell.lineTo(390, 208);
  shell.quadTo(380, 166, 332, 166);
  shell.close();
  // The gradient set next supplies the colours. The opaque white matters only through its alpha,
  // which would otherwise fade the gradient.
  droid::Paint gradient = fill(0xffffffff);
  gradient.setShader(std::make_shared<droid::LinearGradient>(
      0, 166, 0, 343, argb(0xff4a4358), argb(0xff272333), droid::Shader::CLAMP));
  canvas.drawPath(shell, gradient);
  // Outlined after the fill, which would otherwise cover the inner half of the stroke.
  canvas.drawPath(shell, stroke(0xff9585a6, 2));

  // The cross fills a 43 by 43 square from (164, 242) to (207, 285), with arms 15 wide. The arrows
  // in arm() use fixed coordinates that fit this place, so moving the cross means moving them too.
  droid::Path cross;
  cross.moveTo(178, 242);
  cross.lineTo(193, 242);
  cross.lineTo(193, 256);
  cross.lineTo(207, 256);
  cross.lineTo(207, 271);
  cross.lineTo(193, 271);
  cross.lineTo(193, 285);
  cross.lineTo(178, 285);
  cross.lineTo(178, 271);
  cross.lineTo(164, 271);
  cross.lineTo(164, 256);
  cross.lineTo(178, 256);
  cross.close();
  canvas.drawPath(cross, fill(kWell));
  canvas.drawPath(cross, stroke(0xff80758e, 1));
}

// --- The controls ---

void PadControllerView::Component::paint(droid::Canvas& canvas) {
  const std::string name = geometry.name;
  // Worked out once here and handed to the painters. Only stick() compares the selection again,
  // for its click.
  const bool selected = selects(owner->selected, name);
  switch (geometry.shape) {
    case Bumper:
    case Trigger:
      segment(canvas, name, selected);
      break;
    case Stick:
      stick(canvas, name, selected);
      break;
    case Arm:
      arm(canvas, name, selected);
      break;
    case Face:
      face(canvas, name, selected);
      break;
    case Pill:
      pill(canvas, selected);
      break;
    case Home:
      home(canvas, name, selected);
      break;
    default:
      break;
  }
}

// Draws half of a capsule. The rounded rectangle is made about twice as wide as the control and
// clipped to it, which leaves the bumper with round left corners and a flat right edge, and the
// trigger the reverse. With a bumper from x 100 to 136, the shape runs from 100.5 to 172 and is
// cut at 136.
void PadControllerView::Component::segment(droid::Canvas& canvas, const std::string& name,
                                           bool selected) {
  const droid::RectF& r = geometry.rect;
  const float w = r.right - r.left;
  const bool bumper = name == "lb" || name == "rb";
  const droid::RectF s =
      bumper ? droid::RectF(r.left + 0.5f, r.top + 0.5f, r.right + w, r.bottom - 0.5f)
             : droid::RectF(r.left - w, r.top + 0.5f, r.right - 0.5f, r.bottom - 0.5f);
  const int saved = canvas.save();
  if (bumper) {
    // The margin of 2 leaves room for the outline on the three outer sides. The flat side has
    // none, so nothing spills over that edge.
    canvas.clipRect(r.left - 2, r.top - 2, r.right, r.bottom + 2);
  } else {
    canvas.clipRect(r.left, r.top - 2, r.right + 2, r.bottom + 2);
  }
  canvas.drawRoundRect(s, 5, 5, fill(held ? 0xff4a4058 : 0xff302b3c));
  // The pull tints the trigger from its left edge in proportion to value.x, capped at the full
  // width: 0.25 of a 36 wide trigger colours the first 9. The inner save narrows the clip for the
  // tint alone, and it is undone before the outline, which has to go round the whole shape.
  if (geometry.shape == Trigger && value.x > 0) {
    const int pull = canvas.save();
    canvas.clipRect(r.left, r.top, r.left + w * std::min(value.x, 1.0f), r.bottom);
    canvas.drawRoundRect(s, 5, 5, fill(0x80c5a166));
    canvas.restoreToCount(pull);
  }
  // Held takes precedence over selected, so a control that is both shows the held outline.
  canvas.drawRoundRect(s, 5, 5,
                       held       ? stroke(kHeld, 1.6f)
                       : selected ? stroke(kSelected, 1.6f)
                                  : stroke(0xff8d819f, 1));
  canvas.restoreToCount(saved);
  // The dividing line lies on the clip edge, so it is drawn after the restore. Inside the clip,
  // half of its width would be lost.
  if (bumper) canvas.drawLine(r.right, r.top + 4, r.right, r.bottom - 4, stroke(0x668d819f, 1));
  const uint32_t color = held ? kWhite : 0xffded1e7;
  const droid::Paint text = style->text(10, 400, argb(color), droid::Paint::CENTER);
  // Moves the label 3 towards the flat side, away from the rounded corners.
  const float x = (r.left + r.right) / 2 + (bumper ? 3.0f : -3.0f);
  PadGlyph::draw(canvas, owner->source->symbolOf(name), x, 164, text, argb(color));
}

// Paints from the bottom up: well, cap at the current deflection, then the inner disc that shows
// the click. Any name other than rs gets the left stick's sizes.
void PadControllerView::Component::stick(droid::Canvas& canvas, const std::string& name,
                                         bool selected) {
  const bool right = name == "rs";
  const float c = right ? 16 : 18;
  const float k = right ? 10.5f : 12;
  const char* click = right ? "r3" : "l3";
  const Point a = geometry.anchor;
  const float r = geometry.radius;
  canvas.drawCircle(a.x, a.y, r, fill(kWell));
  canvas.drawCircle(a.x, a.y, r,
                    held       ? stroke(kHeld, 2)
                    : selected ? stroke(kSelected, 2)
                               : stroke(0xff746680, 1));
  // The cap's travel is the well radius less the cap radius less 1, which keeps the cap's edge 1
  // inside the well at full deflection. With r = 30 and c = 18 the travel is 11, so value.x = 0.5
  // moves it by 5.5.
  const float px = a.x + value.x * (r - c - 1);
  const float py = a.y + value.y * (r - c - 1);
  canvas.drawCircle(px, py, c, fill(held ? 0xff5a5166 : 0xff474050));
  canvas.drawCircle(px, py, c, stroke(0xff736981, 1));
  canvas.drawCircle(px, py, k, fill(clicked ? 0xff6d6180 : 0xff35303f));
  if (clicked) canvas.drawCircle(px, py, k, stroke(kHeld, 1.2f));
  // The click is a control of its own, drawn within the stick. Its ring needs the exact name and
  // lies 1.5 outside the disc, so it stays visible beside the outline of a pressed click.
  if (owner->selected == click) canvas.drawCircle(px, py, k + 1.5f, stroke(kSelected, 1.6f));
}

void PadControllerView::Component::arm(droid::Canvas& canvas, const std::string& name,
                                       bool selected) {
  const droid::RectF a = inset(geometry.rect, 1);
  // The held fill wins over the selected one, but the selection outline below is drawn in either
  // case, so an arm can show both states.
  if (held) {
    canvas.drawRect(a, fill(0xff4d4360));
  } else if (selected) {
    canvas.drawRect(a, fill(0xff2a2434));
  }
  if (selected) canvas.drawRect(a, stroke(kSelected, 1.3f));
  // The first point is the tip and the other two are the base. The last branch takes every name
  // not matched before it, which is meant for the right arm.
  Point p[3];
  if (name == "dpad.up") {
    p[0] = {185, 246}, p[1] = {181, 251}, p[2] = {189, 251};
  } else if (name == "dpad.down") {
    p[0] = {185, 281}, p[1] = {181, 276}, p[2] = {189, 276};
  } else if (name == "dpad.left") {
    p[0] = {168, 263}, p[1] = {173, 259}, p[2] = {173, 267};
  } else {
    p[0] = {203, 263}, p[1] = {198, 259}, p[2] = {198, 267};
  }
  droid::Path arrow;
  arrow.moveTo(p[0].x, p[0].y);
  arrow.lineTo(p[1].x, p[1].y);
  arrow.lineTo(p[2].x, p[2].y);
  arrow.close();
  canvas.drawPath(arrow, fill(held ? kWhite : 0xffc0b4ce));
}

void PadControllerView::Component::face(droid::Canvas& canvas, const std::string& name,
                                        bool selected) {
  const Point c = geometry.anchor;
  const float r = geometry.radius;
  const uint32_t f = PadModel::color(name, owner->source->drawnFamily());
  // The outline here carries the family colour or the held state, so selection needs a separate
  // ring 2.5 further out. All three can then be read together.
  canvas.drawCircle(c.x, c.y, r, fill(held ? heldFace(f) : 0xff211d2b));
  canvas.drawCircle(c.x, c.y, r, held ? stroke(kHeld, 1.6f) : stroke(f, 1));
  if (selected) canvas.drawCircle(c.x, c.y, r + 2.5f, stroke(kSelected, 1.6f));
  const uint32_t color = held ? kWhite : f;
  const droid::Paint text = style->text(12, 700, argb(color), droid::Paint::CENTER);
  PadGlyph::draw(canvas, owner->source->symbolOf(name), c.x, c.y + 4, text, argb(color));
}

void PadControllerView::Component::pill(droid::Canvas& canvas, bool selected) {
  // Half a unit of inset keeps the plain outline, 1 wide, exactly within the control's rectangle.
  const droid::RectF s = inset(geometry.rect, 0.5f);
  canvas.drawRoundRect(s, 4, 4, fill(held ? 0xff4d4360 : 0xff17141f));
  canvas.drawRoundRect(s, 4, 4,
                       held       ? stroke(kHeld, 1.5f)
                       : selected ? stroke(kSelected, 1.5f)
                                  : stroke(0xff7d708b, 1));
}

void PadControllerView::Component::home(droid::Canvas& canvas, const std::string& name,
                                        bool selected) {
  const Point c = geometry.anchor;
  const float r = geometry.radius;
  canvas.drawCircle(c.x, c.y, r, fill(held ? 0xffe3c78e : 0xffb99b65));
  if (held) canvas.drawCircle(c.x, c.y, r, stroke(kHeld, 1.4f));
  if (selected) canvas.drawCircle(c.x, c.y, r + 2.5f, stroke(kSelected, 1.6f));
  constexpr uint32_t dark = 0xff231e2e;
  droid::Paint text = style->text(9, 700, argb(dark), droid::Paint::CENTER);
  const Tokens tokens = owner->source->symbolOf(name);
  // fit() leaves the chosen size in the paint, and draw() reads it from there, so the order
  // matters. The limit is the diameter less 2: a radius of 8 allows a symbol 14 wide.
  PadGlyph::fit(tokens, text, 9, 2 * r - 2);
  PadGlyph::draw(canvas, tokens, c.x, c.y + 3, text, argb(dark));
}

// --- The callouts ---

PadControllerView::Callouts::Label PadControllerView::Callouts::label(
    const PadModel::Profile& profile, const std::string& control) const {
  const auto& table = fixedCallouts();
  const auto row = std::find_if(table.begin(), table.end(),
                                [&](const Fixed& f) { return control == f.control; });
  Label out;
  // A control without a fixed callout yields a label with no lines and no leader, for which line()
  // draws nothing.
  if (row == table.end()) return out;
  const uint32_t family = PadModel::color(control, owner->source->drawnFamily());
  out.leader = row->leader;
  out.leaderWidth = selects(owner->selected, control) ? 1.6f : 1.0f;
  out.leaderColor = argb(row->leaderColor ? row->leaderColor : family);
  const std::string action = PadModel::actionOf(profile, control);
  const std::string text = owner->source->shortText(action);
  // An unbound control is grey whatever its row says. Otherwise the row's colour applies, and the
  // family colour where the row holds 0.
  out.color = argb(action.empty() ? kUnbound : row->labelColor ? row->labelColor : family);
  out.align = row->align;
  out.weight = row->weight;
  out.x = row->x;

  droid::Paint paint = style->text(10, row->weight, out.color, row->align);
  const Tokens tokens = PadGlyph::text(text, out.color);
  // Takes the largest size at which the text wraps to two lines or fewer. If none does, the loop
  // ends with the result for 8, which may be longer. The size has to be set before wrap(), since
  // wrapping measures with the paint.
  for (const float size : {10.0f, 9.5f, 9.0f, 8.5f, 8.0f}) {
    paint.setTextSize(size);
    out.size = size;
    out.lines = PadGlyph::wrap(tokens, paint, row->width);
    if (out.lines.size() <= 2) break;
  }
  // Past three lines the rest of the text is dropped.
  if (out.lines.size() > 3) out.lines.resize(3);
  const float h = out.size + 1;
  float y = row->y;
  // Lifts the first baseline so that the last one lands on the row's y. At size 10 lines are 11
  // apart, so two lines for y = 180 sit at 169 and 180, while a downward row at 267 uses 267 and
  // 278. wrap() returns at least one line, so the subtraction cannot wrap round.
  if (row->upwards) y -= static_cast<float>(out.lines.size() - 1) * h;
  for (std::size_t j = 0; j < out.lines.size(); ++j) {
    out.baselines.push_back(y + static_cast<float>(j) * h);
    // wrap() does not split a word, so one wider than the row is shrunk here, on its line alone.
    // Baselines and sizes get one entry per line, and line() indexes all three lists together.
    out.sizes.push_back(PadGlyph::fit(out.lines[j], paint, out.size, row->width));
  }
  return out;
}

// Computes the box without drawing it. Returns false, with out unchanged, when the selection has
// no place.
bool PadControllerView::Callouts::box(const PadModel::Profile& profile, Box& out) const {
  float anchor = 0, top = 0;
  int placement = 0;
  const std::string& selection = owner->selected;
  if (!boxPlace(selection, anchor, top, placement)) return false;
  droid::Paint paint = style->text(9, 700, argb(kHeld), droid::Paint::LEFT);
  out.tokens = owner->source->symbolOf(selection);
  out.tokens.push_back({PadModel::Token::Text,
                        "  " + owner->source->shortText(PadModel::actionOf(profile, selection)),
                        kHeld});
  // The paint now holds the fitted size, so the width measured next matches the text as drawn. The
  // 12 added there is a padding of 6 on each side, the same 6 that paint() adds to the left edge.
  out.size = PadGlyph::fit(out.tokens, paint, 9, 150);
  const float w = PadGlyph::measure(out.tokens, paint) + 12;
  float x = placement == 0 ? anchor - w / 2 : placement == 1 ? anchor - w : anchor;
  // Keeps the box between x 28 and 454. A box 120 wide that should start at 349 is moved back to
  // 334. Fitting limits the width to about 162, so the two limits do not cross.
  x = std::min(std::max(x, 28.0f), 454 - w);
  out.rect = {x, top, x + w, top + 14};
  return true;
}

void PadControllerView::Callouts::line(droid::Canvas& canvas, const Label& label) const {
  const droid::Paint leader = stroke(static_cast<uint32_t>(label.leaderColor), label.leaderWidth);
  for (std::size_t i = 1; i < label.leader.size(); ++i) {
    canvas.drawLine(label.leader[i - 1].x, label.leader[i - 1].y, label.leader[i].x,
                    label.leader[i].y, leader);
  }
  droid::Paint paint = style->text(10, label.weight, label.color, label.align);
  for (std::size_t j = 0; j < label.lines.size(); ++j) {
    // Each line may have been shrunk on its own, so the size is set again per line. The colour 0
    // passed to draw() keeps the colour stored in the tokens.
    paint.setTextSize(label.sizes[j]);
    PadGlyph::draw(canvas, label.lines[j], label.x, label.baselines[j], paint, 0);
  }
}

void PadControllerView::Callouts::paint(droid::Canvas& canvas) {
  const PadModel::Profile& profile = owner->source->draftProfile();
  // Callouts come first so that the selection box covers them where they overlap.
  for (const Fixed& row : fixedCallouts()) line(canvas, label(profile, row.control));
  Box b;
  if (!box(profile, b)) return;
  canvas.drawRoundRect(b.rect, 4, 4, fill(0xf014121c));
  canvas.drawRoundRect(b.rect, 4, 4, stroke(kSelected, 1));
  // Must use the size found by box(). With any other size the text would not match the box's
  // width.
  droid::Paint paint = style->text(b.size, 700, argb(kHeld), droid::Paint::LEFT);
  PadGlyph::draw(canvas, b.tokens, b.rect.left + 6, b.rect.top + 10.5f, paint, 0);
}

}  // namespace orvek
