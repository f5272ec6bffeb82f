// The mapping tab's action list: its rows, the chip of each binding, the
// remove button of the selected row, and what selecting or removing does.
#include <exception>
#include <string>
#include <vector>

#include "droid/lang/casemap.h"
#include "game/centre/PadCenter.h"
#include "game/centre/PadCenterShell.h"
#include "game/diag/FailureLog.h"
#include "game/input/CommandContext.h"
#include "game/input/GameController.h"
#include "game/pad/PadGlyph.h"

namespace orvek {

namespace {

// Feeds two lists, the actions with their bindings and the draft's profiles, and turns taps,
// confirms and selections on their rows into calls on the centre. Bindings and profiles are read
// from the draft at each draw, so a changed draft shows after a redraw with nothing to update
// here. The action rows themselves are fixed when ActionRows is built. Drawing and hit-testing use
// the same distances from the right edge, which have to be changed together.
constexpr int kLabelColor = static_cast<int>(0xffe1d9e8u);
constexpr int kMoreColor = static_cast<int>(0xffe3c588u);

droid::Paint shape(uint32_t color, bool filled, float width) {
  droid::Paint p;
  p.setAntiAlias(true);
  p.setColor(static_cast<int>(color));
  if (!filled) {
    p.setStyle(droid::Paint::STROKE);
    p.setStrokeWidth(width);
  }
  return p;
}

// A tap, a confirm or a selection of a row is a failure boundary of its own.
template <class Work>
void guarded(PadCenter* center, Work&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    FailureLog::record(center->activity, "game", e);
  }
}

}  // namespace

// Each category gives a header row followed by its actions in the model's order. An action whose
// category isn't among the listed ones gets no row, and rowOf returns -1 for it.
ActionRows::ActionRows(PadCenter* center, PadStyle* style) : center(center), style(style) {
  for (const std::string& category : PadModel::categories()) {
    items.push_back({true, category});
    for (const PadModel::Action& action : PadModel::actions()) {
      if (action.category == category) items.push_back({false, action.id});
    }
  }
}

int ActionRows::rowOf(const std::string& action) const {
  for (size_t i = 0; i < items.size(); ++i) {
    // Headers are skipped, so a category that shares its name with an action isn't taken for it.
    if (!items[i].header && items[i].name == action) return static_cast<int>(i);
  }
  return -1;
}

void ActionRows::draw(droid::Canvas& canvas, int index, const droid::RectF& rect, bool selected,
                      bool focused) {
  const Item& item = items[static_cast<size_t>(index)];
  const float L = rect.left;
  const float T = rect.top;
  const float R = rect.right;
  // Headers return before the row background and focus marks are drawn, so they don't look
  // selectable.
  if (item.header) {
    droid::Paint paint = style->text(9, 700, static_cast<int>(0xff9789a8u), droid::Paint::LEFT);
    paint.setLetterSpacing(0.08f);
    canvas.drawText(droid::jstr::toUpperCase(center->t("pad.category." + item.name)), L + 2, T + 11,
                    paint);
    return;
  }
  PadCenterParts::row(canvas, rect, selected);
  if (focused) PadCenterParts::rowFocus(canvas, rect);

  const std::vector<std::string> triggers = PadModel::triggersOf(center->editing(), item.name);
  const bool capturing = center->capture.active() && center->capture.action() == item.name;
  // The remove button needs a selected row and something to remove, and it gives way while this
  // action is being captured.
  const bool removable = selected && !triggers.empty() && !capturing;
  // The label ends 4 short of what follows it: the remove button at R - 140 or the chip at R - 88.
  const float limit = removable ? R - 144 : R - 92;

  droid::Paint paint = style->text(11, 400, kLabelColor, droid::Paint::LEFT);
  for (const Line& line : label(item.name, limit - L - 9)) {
    paint.setTextSize(line.size);
    PadGlyph::draw(canvas, line.tokens, L + 9, T + line.baseline, paint, 0);
  }
  PadCenterParts::chip(canvas, {R - 88, T + 4, R - 8, T + 22}, chipOf(item.name), *style,
                       capturing);

  if (removable) {
    // The half-unit inset lets the stroke of width 1 end exactly on R - 140 and R - 92, the bounds
    // that tapped tests.
    const droid::RectF box{R - 140 + 0.5f, T + 4 + 0.5f, R - 92 - 0.5f, T + 22 - 0.5f};
    canvas.drawRoundRect(box, 4, 4, shape(0xff3a2430, true, 0));
    canvas.drawRoundRect(box, 4, 4, shape(0xff8a5060, false, 1));
    const PadGlyph::Tokens remove =
        PadGlyph::text(center->t("pad.remove"), static_cast<int>(0xfff3a1a1u));
    droid::Paint small = style->text(9, 400, static_cast<int>(0xfff3a1a1u), droid::Paint::CENTER);
    PadGlyph::fit(remove, small, 9, 44);
    PadGlyph::draw(canvas, remove, R - 116, T + 16, small, 0);
  }
}

std::vector<PadModel::Token> ActionRows::chipOf(const std::string& action) const {
  // An empty chip stands both for the action being captured and for one without bindings; draw
  // tells them apart through the capturing flag it passes along.
  if (center->capture.active() && center->capture.action() == action) return {};
  const std::vector<std::string> triggers = PadModel::triggersOf(center->editing(), action);
  if (triggers.empty()) return {};
  PadGlyph::Tokens tokens = center->glyph(triggers.front());
  // One binding is pictured and the rest are counted: with three triggers the chip shows the first
  // one's glyph and a text made with 2.
  if (triggers.size() > 1) {
    tokens.push_back(PadModel::Token{
        PadModel::Token::Text, " " + center->t("pad.pc.more", std::to_string(triggers.size() - 1)),
        static_cast<uint32_t>(kMoreColor)});
  }
  return tokens;
}

std::vector<ActionRows::Line> ActionRows::label(const std::string& action, float width) const {
  const PadGlyph::Tokens tokens = PadGlyph::text(center->actionText(action), kLabelColor);
  droid::Paint paint = style->text(11, 400, kLabelColor, droid::Paint::LEFT);
  const float one = PadGlyph::fit(tokens, paint, 11, width);
  // One line is kept as long as the text fits at 9.5 or larger; below that it is wrapped at 9.5
  // instead of being shrunk further.
  if (one >= 9.5f) return {{tokens, one, 17}};
  paint.setTextSize(9.5f);
  std::vector<PadGlyph::Tokens> lines = PadGlyph::wrap(tokens, paint, width);
  // A row has room for two lines, so words wrapped to a third or later line are joined to the
  // second with spaces, and the surplus lines are dropped below.
  for (size_t i = 2; i < lines.size(); ++i) {
    lines[1].push_back(PadModel::Token{PadModel::Token::Text, " ", 0xffe1d9e8u});
    lines[1].insert(lines[1].end(), lines[i].begin(), lines[i].end());
  }
  if (lines.size() > 2) lines.resize(2);
  std::vector<Line> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A fresh copy per line, because fitting the overfull second line may shrink it and that size
    // must not carry over to another line.
    droid::Paint copy = paint;
    const float size = PadGlyph::fit(lines[i], copy, 9.5f, width);
    // A single line sits at 16.5, two lines at 11.5 and 22.
    const float baseline = lines.size() == 1 ? 16.5f : 11.5f + 10.5f * static_cast<float>(i);
    out.push_back({lines[i], size, baseline});
  }
  return out;
}

void ActionRows::tapped(int index, float x, float y) {
  const Item& item = items[static_cast<size_t>(index)];
  if (item.header) return;
  const std::string action = item.name;
  guarded(center, [&] {
    // The button's place follows from the list's width: at a width of 402 it takes x from 262 up
    // to but not including 310, and y from 4 up to 22. An action without bindings has no such
    // button, so a tap there starts a capture like the rest of the row.
    const droid::RectF f = list->frame();
    const float w = f.right - f.left;
    if (PadModel::triggersOf(center->editing(), action).empty()) {
      center->startCapture(action);
    } else if (x >= w - 140 && x < w - 92 && y >= 4 && y < 22) {
      center->removeAction(action);
    } else {
      center->startCapture(action);
    }
  });
}

void ActionRows::activated(int index) {
  const Item& item = items[static_cast<size_t>(index)];
  // A confirm has no position, so it starts a capture even where the row shows a remove button.
  if (!item.header) guarded(center, [&] { center->startCapture(item.name); });
}

void ActionRows::selectedChanged(int index) {
  const Item& item = items[static_cast<size_t>(index)];
  if (!item.header) guarded(center, [&] { center->actionSelected(item.name); });
}

void PadCenter::actionSelected(const std::string& action) {
  // During a capture the drawing and the hint belong to the capture, so a change of row must not
  // overwrite them.
  if (capture.active() || !parts) return;
  std::string control;
  const std::vector<std::string> triggers = PadModel::triggersOf(editing(), action);
  // Of the first binding just the part is marked, without the modifier of a combination. A raw
  // name isn't marked at all, and the empty string passed on clears the mark.
  if (!triggers.empty()) control = PadModel::parse(triggers.front()).second;
  if (PadModel::raw(control)) control.clear();
  parts->pad->select(control);
  hintHeld = false;
  refreshHint();
}

void PadCenter::removeAction(const std::string& action) {
  PadModel::removeAction(editing(), action);
  draftChanged();
  // The hint comes after draftChanged so that it is the last thing written.
  hintText(t("pad.hint.removed", actionText(action)));
}

// --- Profile rows ----------------------------------------------------------------------

int ProfileRows::count() const { return static_cast<int>(center->draft.profiles.size()); }

std::string ProfileRows::linkText(const PadModel::Profile& profile) const {
  // A link to one device is named before a link to a family; a profile with both shows the device
  // text.
  if (!profile.device.empty()) return center->t("pad.profile.linkedDevice");
  if (!profile.family.empty()) {
    return center->t("pad.profile.linked", center->controller->modelName(profile.family));
  }
  return "";
}

void ProfileRows::draw(droid::Canvas& canvas, int index, const droid::RectF& rect, bool selected,
                       bool focused) {
  const PadModel::Profile& p = center->draft.profiles[static_cast<size_t>(index)];
  const float L = rect.left;
  const float T = rect.top;
  const float R = rect.right;
  PadCenterParts::row(canvas, rect, selected);
  if (focused) PadCenterParts::rowFocus(canvas, rect);
  // The active profile and the selected row are separate: the chip marks the first, the row
  // background the second, and they may be different profiles.
  const bool active = p.id == center->draft.active;
  // The chip starts at R - 84, so the texts stop 4 before it; without a chip they may run to R -
  // 8.
  const float limit = active ? R - 88 : R - 8;

  const PadGlyph::Tokens name = PadGlyph::text(center->profileName(p), kLabelColor);
  droid::Paint paint = style->text(11, 700, kLabelColor, droid::Paint::LEFT);
  PadGlyph::fit(name, paint, 11, limit - L - 9);
  PadGlyph::draw(canvas, name, L + 9, T + 14, paint, 0);

  const std::string link = linkText(p);
  if (!link.empty()) {
    constexpr int kLinkColor = static_cast<int>(0xff9789a8u);
    const PadGlyph::Tokens tokens = PadGlyph::text(link, kLinkColor);
    droid::Paint small = style->text(9, 400, kLinkColor, droid::Paint::LEFT);
    PadGlyph::fit(tokens, small, 9, limit - L - 9);
    PadGlyph::draw(canvas, tokens, L + 9, T + 27, small, 0);
  }
  if (active) {
    PadCenterParts::chip(
        canvas, {R - 84, T + 8, R - 8, T + 26},
        PadGlyph::text(center->t("pad.profile.active"), static_cast<int>(0xff73d7a3u)), *style,
        false);
  }
}

void ProfileRows::tapped(int index, float, float) { activated(index); }

void ProfileRows::activated(int index) {
  // Copied, so the id doesn't depend on the draft's profile list while the centre refreshes.
  // Choosing a row selects the profile for the tab's buttons and leaves the active one unchanged.
  const std::string id = center->draft.profiles[static_cast<size_t>(index)].id;
  guarded(center, [&] { center->selectProfile(id); });
}

void PadCenter::selectProfile(const std::string& id) {
  if (!draft.find(id)) return;
  // Set before the refresh, which then works with the new selection.
  selectedId = id;
  refreshAll();
}

}  // namespace orvek
