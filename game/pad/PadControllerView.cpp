// The controller drawing's layout, modes, live state, selection and taps,
// and the raw-input cells.
#include "game/pad/PadControllerView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "droid/content/looper.h"
#include "droid/graphics/typeface.h"

namespace orvek {

namespace {

using State = droid::GameControllerState;

// Builds one of two sets of parts, the 17 drawn controls or a grid of raw cells, and keeps their
// live state in step with the source's device. `build` chooses the mode and stores it in
// `diagram`, which tells the other methods the concrete type behind each entry of `parts`. `live`
// and `refresh` first let `rebuilt` replace the parts if the mode no longer fits, then call `sync`
// on each one. Taps go the other way, from a part to the source's `componentPicked`.
constexpr int kLeftTrigger = 15;  // edge indices of "lt" and "rt"
constexpr int kRightTrigger = 16;
constexpr float kClickReach = 0.45f;  // of a stick's radius: a tap this close picks its button

// The parts of a rebuild live on until a later looper turn: one of them may
// be running the call that rebuilt the view.
void release(std::vector<std::shared_ptr<PadPart>> old) {
  droid::Looper* looper = droid::Looper::getMainLooper();
  if (!looper || old.empty()) return;
  // The posted runnable does nothing when run; its capture holds the last references kept here, so
  // the parts live until the looper discards it. Without a main looper they are dropped on return.
  auto held = std::make_shared<std::vector<std::shared_ptr<PadPart>>>(std::move(old));
  droid::Handler(looper).post(droid::Runnable([held] {}));
}

}  // namespace

// Rects surround their anchors: "ls" at (151, 209) with radius 27 spans 124 to 178 across and 182
// to 236 down. An anchor or radius must move together with its rect, because `tap` measures from
// the anchor while the part is placed by the rect.
const std::vector<PadControllerView::Geometry>& PadControllerView::geometries() {
  static const std::vector<Geometry> table = {
      {"lb", Bumper, {129, 161}, 0, {111, 151, 147, 171}, 4},
      {"lt", Trigger, {165, 161}, 0, {147, 151, 183, 171}, -1},
      {"rb", Bumper, {317, 161}, 0, {299, 151, 335, 171}, 5},
      {"rt", Trigger, {353, 161}, 0, {335, 151, 371, 171}, -1},
      {"ls", Stick, {151, 209}, 27, {124, 182, 178, 236}, 6},
      {"rs", Stick, {289, 259}, 24, {265, 235, 313, 283}, 7},
      {"dpad.up", Arm, {185.5f, 249}, 0, {178, 242, 193, 256}, 11},
      {"dpad.down", Arm, {185.5f, 278}, 0, {178, 271, 193, 285}, 12},
      {"dpad.left", Arm, {171, 263.5f}, 0, {164, 256, 178, 271}, 13},
      {"dpad.right", Arm, {200, 263.5f}, 0, {193, 256, 207, 271}, 14},
      {"north", Face, {334, 188}, 12, {322, 176, 346, 200}, 3},
      {"west", Face, {312, 210}, 12, {300, 198, 324, 222}, 2},
      {"east", Face, {356, 210}, 12, {344, 198, 368, 222}, 1},
      {"south", Face, {334, 232}, 12, {322, 220, 346, 244}, 0},
      {"select", Pill, {220.5f, 210}, 0, {212, 206, 229, 214}, 9},
      {"start", Pill, {260.5f, 210}, 0, {252, 206, 269, 214}, 8},
      {"home", Home, {241, 189}, 9, {232, 180, 250, 198}, 10},
  };
  return table;
}

// For example "dpad.up", 178 to 193 across and 242 to 256 down, becomes 176 to 195 and 240 to 258.
droid::RectF PadControllerView::grown(const Geometry& geometry) {
  const float g = geometry.shape == Pill ? 5.0f : geometry.shape == Arm ? 2.0f : 4.0f;
  const droid::RectF& r = geometry.rect;
  return {r.left - g, r.top - g, r.right + g, r.bottom + g};
}

// The last cell, index 41, is column 5 of row 6, so its corner is (40 + 5 * 68, 142 + 6 * 28) =
// (380, 310).
droid::RectF PadControllerView::cellFrame(int64_t index) {
  const float x = 40 + static_cast<float>(index % 6) * 68;
  const float y = 142 + static_cast<float>(index / 6) * 28;
  return {x, y, x + 62, y + 22};
}

// The length test keeps the read of the third character in range, and the dot is required so that
// only names such as "ls.up" count as directions of "ls". The d-pad gets no such rule: "dpad" does
// not select "dpad.up".
bool PadControllerView::selects(std::string_view selected, std::string_view name) {
  if (selected == name) return true;
  return (name == "ls" || name == "rs") && selected.size() > 2 && selected.substr(0, 2) == name &&
         selected[2] == '.';
}

// `build` already calls the source from here, so the source must be able to answer before the view
// is constructed.
PadControllerView::PadControllerView(droid::Context* context, PadStyle* style, Source* source)
    : PadGroup(context), source(source), style(style) {
  zoom = 1;
  originX = 22;
  originY = 110;
  shiftX = 0;
  shiftY = 0;
  build();
}

// The old parts are handed to `release` instead of being destroyed here, because a tap on one of
// them may have led to this call. In grid mode `body` and `callouts` stay null, which is why other
// methods test `callouts` before use.
void PadControllerView::build() {
  removeAllViews();
  std::vector<std::shared_ptr<PadPart>> old = std::move(parts);
  parts.clear();
  if (body) old.push_back(std::move(body));
  if (callouts) old.push_back(std::move(callouts));
  body.reset();
  callouts.reset();
  release(std::move(old));

  const PadInput::Device* device = source->liveDevice();
  // With no controller the diagram is shown, so the grid branch below can rely on `device` being
  // non-null.
  diagram = device ? device->mapped : true;
  rawDevice = device && !device->mapped ? device->id : std::string();
  droid::Context* context = getContext();
  if (diagram) {
    body = std::make_shared<Body>(context, style);
    place(body, kBodyFrame);
    for (const Geometry& g : geometries()) {
      auto part = std::make_shared<Component>(context, style, this, g);
      // Syncing before placement gives the new part the current state, so callers need not sync
      // again after a rebuild.
      part->sync();
      place(part, grown(g));
      parts.push_back(std::move(part));
    }
    callouts = std::make_shared<Callouts>(context, style, this);
    place(callouts, kCalloutsFrame);
    // The flag outlives rebuilds, so a choice made through `setCallouts` while the grid is shown
    // takes effect when the diagram returns.
    callouts->setVisibility(calloutsShown ? droid::View::VISIBLE : droid::View::GONE);
  } else {
    const int64_t n = std::min(static_cast<int64_t>(device->raws.size()), kMaxCells);
    for (int64_t i = 0; i < n; ++i) {
      auto cell = std::make_shared<RawCell>(context, style, this, i,
                                            device->raws[static_cast<std::size_t>(i)].name);
      cell->sync();
      place(cell, cellFrame(i));
      parts.push_back(std::move(cell));
    }
  }
  requestLayout();
  invalidate();
}

// Replacing one mapped controller by another keeps the parts, as the drawing is the same. A
// different raw-only device forces a rebuild even though the mode is unchanged, since cell names
// and count come from the device. Losing the device rebuilds only when the grid was shown.
bool PadControllerView::rebuilt() {
  const PadInput::Device* device = source->liveDevice();
  const bool fire =
      device ? device->mapped != diagram || (!device->mapped && device->id != rawDevice) : !diagram;
  if (fire) build();
  return fire;
}

void PadControllerView::live() {
  if (rebuilt()) return;
  for (const auto& part : parts) {
    const bool changed = diagram ? static_cast<Component*>(part.get())->sync()
                                 : static_cast<RawCell*>(part.get())->sync();
    if (changed) part->invalidate();
  }
}

// Unlike `live`, this ignores what `sync` returns: an edit of the draft can change how a part
// looks while its live state stays equal.
void PadControllerView::refresh() {
  if (rebuilt()) return;
  for (const auto& part : parts) {
    if (diagram) {
      static_cast<Component*>(part.get())->sync();
    } else {
      static_cast<RawCell*>(part.get())->sync();
    }
    part->invalidate();
  }
  if (callouts) callouts->invalidate();
}

void PadControllerView::select(const std::string& control) {
  if (control == selected) return;
  selected = control;
  // Both the part losing the mark and the one gaining it must be redrawn.
  for (const auto& part : parts) part->invalidate();
  if (callouts) callouts->invalidate();
}

void PadControllerView::setCallouts(bool shown) {
  calloutsShown = shown;
  if (callouts) callouts->setVisibility(shown ? droid::View::VISIBLE : droid::View::GONE);
}

// --- Controls ---

bool PadControllerView::Component::sync() {
  // These defaults stand when there is no device, so a control that was lit goes dark at the next
  // sync.
  bool h = false, c = false;
  Point v;
  const Source* src = owner->source;
  if (const PadInput::Device* device = src->liveDevice()) {
    const std::string_view name = geometry.name;
    if (geometry.shape == Trigger) {
      const bool left = name == "lt";
      v.x = device->axes[left ? State::kLeftTrigger : State::kRightTrigger];
      h = device->down[left ? kLeftTrigger : kRightTrigger];
    } else if (geometry.shape == Stick) {
      const bool right = name == "rs";
      const PadModel::Profile& profile = src->draftProfile();
      double x = 0, y = 0;
      PadInput::stick(*device, right, src->liveCenter(), right ? profile.right : profile.left, x,
                      y);
      // Positions outside the unit circle are scaled back onto it with their direction kept: (0.9,
      // 0.9) has length 1.27 and becomes about (0.71, 0.71).
      const double m = std::hypot(x, y);
      if (m > 1) {
        x /= m;
        y /= m;
      }
      v = {static_cast<float>(x), static_cast<float>(y)};
      // Held follows the device's reported direction, not the position computed above, so a stick
      // can be drawn off centre without being lit.
      h = !(right ? device->rightDirection : device->leftDirection).empty();
      c = device->pressed[static_cast<std::size_t>(geometry.button)];
    } else if (geometry.button >= 0 && geometry.button < State::kButtons) {
      h = device->pressed[static_cast<std::size_t>(geometry.button)];
    }
  }
  if (h == held && c == clicked && v.x == value.x && v.y == value.y) return false;
  held = h;
  clicked = c;
  value = v;
  return true;
}

// The point is compared with the anchor, so it must be in the same logical units. For "ls" the
// reach is 0.45 * 27 = 12.15: a tap 10 from the centre picks "l3", one 20 away picks "ls".
void PadControllerView::Component::tap(float x, float y) {
  std::string name = geometry.name;
  if (geometry.shape == Stick &&
      std::hypot(x - geometry.anchor.x, y - geometry.anchor.y) <= kClickReach * geometry.radius)
    name = name == "rs" ? "r3" : "l3";
  owner->source->componentPicked(name);
}

// --- Raw cells ---

bool PadControllerView::RawCell::sync() {
  float v = 0;
  bool h = false;
  if (const PadInput::Device* device = owner->source->liveDevice()) {
    const auto i = static_cast<std::size_t>(index);
    // The index was fixed at build time, so it is checked against both lists of the current
    // device; an input missing from one reads as zero or not held.
    if (index >= 0 && i < device->raws.size()) v = device->raws[i].value;
    if (index >= 0 && i < device->rawDown.size()) h = device->rawDown[i];
  }
  if (v == value && h == held) return false;
  value = v;
  held = h;
  return true;
}

void PadControllerView::RawCell::tap(float, float) {
  owner->source->componentPicked("raw:" + name);
}

void PadControllerView::RawCell::paint(droid::Canvas& canvas) {
  droid::RectF r = frame();
  r.left += 1;
  r.top += 1;
  r.right -= 1;
  r.bottom -= 1;
  // Matches "raw:" plus the name without building a string. The size test comes first, so the
  // comparison from offset 4 never starts past the end.
  const bool isSelected = owner->selected.size() == name.size() + 4 &&
                          owner->selected.compare(0, 4, "raw:") == 0 &&
                          owner->selected.compare(4, std::string::npos, name) == 0;
  droid::Paint fill;
  fill.setAntiAlias(true);
  fill.setColor(static_cast<int>(held ? 0xff4d4360u : 0xff211d2bu));
  canvas.drawRoundRect(r, 4, 4, fill);
  if (value > 0) {
    const int saved = canvas.save();
    // The level bar is the whole rounded cell drawn through a clip three units high, which makes
    // it follow the rounded corners. A value of 0.5 fills half the width and values above 1 fill
    // it all. The clip must be undone before the outline and name are drawn.
    canvas.clipRect(r.left, r.bottom - 3, r.left + r.width() * std::min(value, 1.0f), r.bottom);
    fill.setColor(static_cast<int>(0xa0c5a166u));
    canvas.drawRoundRect(r, 4, 4, fill);
    canvas.restoreToCount(saved);
  }
  droid::Paint outline;
  outline.setAntiAlias(true);
  outline.setStyle(droid::Paint::STROKE);
  // Held takes precedence over selected, so a selected cell shows its selection outline again once
  // let go.
  if (held) {
    outline.setColor(static_cast<int>(0xfff3deb2u));
    outline.setStrokeWidth(1.5f);
  } else if (isSelected) {
    outline.setColor(static_cast<int>(0xffc3a064u));
    outline.setStrokeWidth(1.5f);
  } else {
    outline.setColor(static_cast<int>(0xff54465eu));
    outline.setStrokeWidth(1);
  }
  canvas.drawRoundRect(r, 4, 4, outline);
  const droid::Paint text = style->text(10, 700, static_cast<int>(held ? 0xffffffffu : 0xffe3c588u),
                                        droid::Paint::CENTER);
  // Text is placed by its baseline, so it is moved down 3.5 units to look vertically centred.
  canvas.drawText(name, r.centerX(), r.centerY() + 3.5f, text);
}

}  // namespace orvek
