// Binding: the capture of the next control pressed, assigning it with the
// question about what it displaces, and the picker of a control tapped on
// the drawing.
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/lang/system.h"
#include "game/centre/PadCenter.h"
#include "game/centre/PadCenterShell.h"
#include "game/diag/FailureLog.h"
#include "game/input/CommandContext.h"
#include "game/input/GameController.h"
#include "game/pad/PadGlyph.h"

namespace orvek {

namespace {

// Binds controls to actions in the draft profile. startCapture opens a capture and starts a
// repeating tick; the centre's edge and stick handlers feed inputs to it and pass its verdicts to
// captureResult, which hands a finished control to assign. assign writes the draft at once, or
// asks through confirm first when the control displaces something. A part tapped on the drawing
// takes the other path: picker builds an overlay list whose rows bind, unbind or open a further
// picker. The capture, the overlay and the hint line are shared with the other tabs, so the order
// in which they are closed and opened matters.
constexpr int kHintColor = static_cast<int>(0xffe2cda5u);
constexpr int kLabelColor = static_cast<int>(0xffe1d9e8u);
constexpr int kChipColor = static_cast<int>(0xffe3c588u);
constexpr int kNoneColor = static_cast<int>(0xfff3a1a1u);
constexpr int64_t kTickMs = 50;
// Compared with a strict greater-than: a tick that finds 9999 ms since the capture's last time
// goes on, one that finds 10000 ms cancels.
constexpr int64_t kQuietMs = 9999;

// Given to a translation as the argument where a control's picture belongs; PadGlyph::rich then
// gets the translated text together with the glyph tokens.
const std::string kMarker(1, '\1');

void shown(const std::shared_ptr<PadButton>& view, bool visible) {
  if (view) view->setVisibility(visible ? droid::View::VISIBLE : droid::View::GONE);
}

}  // namespace

// --- Capture -------------------------------------------------------------------------

void PadCenter::startCapture(const std::string& action) {
  // Without a live controller there is nothing to capture from, so the player gets a hint and the
  // capture state stays as it was.
  const PadInput::Device* device = liveDevice();
  if (!device) {
    hintText(t("pad.hint.noController"));
    return;
  }
  if (!parts) return;
  const int64_t now = droid::SystemClock::uptimeMillis();
  // A capture can be started while another runs. A tick still queued from the earlier one would
  // find the capture active and keep posting itself, giving two chains of ticks side by side.
  if (stage && captureTick) stage->removeCallbacks(captureTick);
  // The controls held at this moment are handed over, so the capture knows which were down before
  // it began. It must start before the row is selected below, because actionSelected returns early
  // while a capture is active and so leaves the drawing and hint alone.
  capture.start(action, controller->input.held(*device), now);
  const int row = parts->actionRows->rowOf(action);
  if (row >= 0) parts->actions->select(row);
  parts->pad->select("");
  hintHeld = false;
  parts->bar->setCapture(true, 0);
  shown(parts->cancelButton, true);
  parts->actions->invalidate();
  refreshHint();

  captureStart = now;
  // The runnable is stored in the centre itself, so capturing a shared pointer here would make a
  // cycle that keeps the centre alive.
  const std::weak_ptr<PadCenter> weak = self;
  // Posts itself again every 50 ms while the capture runs; it holds the
  // centre weakly, so a centre gone ends it.
  captureTick = droid::Runnable([weak] {
    const std::shared_ptr<PadCenter> center = weak.lock();
    // Returning without posting is what ends the chain, so a finished or cancelled capture needs
    // no further step here.
    if (!center || !center->capture.active() || !center->parts) return;
    try {
      const int64_t at = droid::SystemClock::uptimeMillis();
      if (at - center->capture.last() > kQuietMs) {
        center->cancelCapture();
        return;
      }
      // The bar takes seconds: 1500 ms after the start it is given 1.5.
      center->parts->bar->setCapture(true, static_cast<float>(at - center->captureStart) / 1000);
      center->parts->bar->invalidate();
      // Posts the member, not a copy, so removeCallbacks with captureTick finds the queued tick.
      // As the last step, it is skipped when something above throws.
      center->stage->postDelayed(center->captureTick, kTickMs);
    } catch (const std::exception& e) {
      FailureLog::record(center->activity, "game", e);
    }
  });
  stage->postDelayed(captureTick, kTickMs);
}

void PadCenter::captureResult(PadModel::Capture::Result result) {
  if (!parts) return;
  switch (result) {
    // The tick and the cancel button are left alone, so the player can go on and press something
    // else.
    case PadModel::Capture::StickOnly:
      parts->bar->setHint(PadGlyph::text(t("pad.hint.stickOnly"), kHintColor));
      parts->bar->invalidate();
      return;
    case PadModel::Capture::Done:
      // The tick and the capture display are shut down before assign, which may open a
      // confirmation over the tabs. The elapsed time is passed back unchanged, so the bar keeps
      // its last value.
      if (stage && captureTick) stage->removeCallbacks(captureTick);
      parts->bar->setCapture(false, parts->bar->elapsed);
      shown(parts->cancelButton, false);
      parts->actions->invalidate();
      assign(capture.result(), capture.action());
      return;
    case PadModel::Capture::Pending:
      return;
  }
}

// --- Assigning -----------------------------------------------------------------------

void PadCenter::assign(const std::string& control, const std::string& action) {
  // Checked before the draft is touched; a refused pair changes nothing but the hint. Mind the
  // argument order: accepts takes the action first, while assign takes the control first.
  if (!PadModel::accepts(action, control)) {
    hintText(t("pad.hint.stickOnly"));
    return;
  }
  PadCenter* center = this;
  // Holds copies of control and action, because the confirmation may run it long after assign has
  // returned and its reference parameters are gone. The hint is set after draftChanged so that it
  // is the last thing written.
  const auto apply = [center, control, action] {
    PadModel::assign(center->editing(), control, action);
    center->draftChanged();
    center->hint(PadGlyph::rich(center->t("pad.hint.captured", kMarker, center->actionText(action)),
                                {center->glyph(control)}, kHintColor));
    if (center->parts) center->parts->actions->invalidate();
  };
  // With nothing displaced the binding is made at once. Otherwise the draft stays as it is until
  // the player chooses to replace, and the question names the first displaced control even if
  // there are several.
  const std::vector<std::string> displaced = PadModel::conflicts(editing(), control, action);
  if (displaced.empty()) {
    apply();
    return;
  }
  const std::string& first = displaced.front();
  const std::string old = PadModel::actionOf(editing(), first);
  const std::string body =
      activity->t("pad.conflict.text", kMarker, actionText(old), actionText(action));
  confirm(t("pad.conflict.title"), PadGlyph::rich(body, {glyph(first)}, kLabelColor),
          {{t("pad.replace"), droid::Runnable([center, apply] {
              center->closeOverlay();
              apply();
            })},
           {t("pad.keep"), droid::Runnable([center] {
              center->closeOverlay();
              center->hintHeld = false;
              center->refreshHint();
            })}});
}

// --- The picker ------------------------------------------------------------------------

void PadCenter::componentPicked(const std::string& control) {
  // Taps on the drawing count on the mapping tab alone, and not during a capture, when the next
  // input belongs to the action being bound.
  if (tab != Mapping || capture.active() || !parts) return;
  parts->actions->deselect();
  parts->pad->select(control);
  hintHeld = false;
  refreshHint();
  picker(control);
}

void PadCenter::picker(const std::string& control) {
  // A picker opened from a row of another picker replaces it; layers are not stacked.
  closeOverlay();
  overlay = std::make_unique<Overlay>();
  const auto [modifier, part] = PadModel::parse(control);
  const PadModel::Profile& profile = editing();
  const std::string current = PadModel::actionOf(profile, control);
  using Option = OptionRows::Option;
  // The chip text for a control: the action it runs now, or no tokens when it is unbound.
  const auto bound = [&](const std::string& c) {
    const std::string a = PadModel::actionOf(profile, c);
    return a.empty() ? PadGlyph::Tokens{} : PadGlyph::text(actionText(a), kChipColor);
  };

  // The kind decides what choosing a row does: 0 unbinds the control, 1 binds it to the row's
  // action, 2 (a combination) and 3 (a stick direction) open the picker for the row's own control.
  std::vector<Option> options;
  options.push_back({0, control, "", PadGlyph::text(t("pad.pick.none"), kNoneColor), {}});
  // A whole stick can take just the move action, so its list has six rows: none, move and the four
  // directions, which for ls are ls.up, ls.down, ls.left and ls.right.
  if (part == "ls" || part == "rs") {
    options.push_back({1, control, "move", PadGlyph::text(actionText("move"), kLabelColor),
                       current == "move" ? glyph(control) : PadGlyph::Tokens{}});
    for (const char* suffix : {".up", ".down", ".left", ".right"}) {
      const std::string d = part + suffix;
      options.push_back({3, d, "", glyph(d), bound(d)});
    }
  } else {
    // A control that is already a combination gets no combination rows, so modifiers don't nest.
    if (modifier.empty()) {
      // From one direction the player can give the whole d-pad to movement; this row binds dpad,
      // not the direction that was tapped.
      if (part.starts_with("dpad.")) {
        options.push_back(
            {1, "dpad", "move", PadGlyph::text(actionText("move"), kLabelColor), glyph("dpad")});
      }
      if (PadModel::button(part) || PadModel::direction(part)) {
        for (const char* m : {"lb", "rb", "lt", "rt"}) {
          // A button can't be its own modifier, so lb is offered with rb, lt and rt.
          if (part == m) continue;
          const std::string c = PadModel::combo(m, part);
          options.push_back(
              {2, c, "", PadGlyph::rich(t("pad.pick.comboWith", kMarker), {glyph(m)}, kLabelColor),
               bound(c)});
        }
      }
    }
    for (const PadModel::Action& x : PadModel::actions()) {
      // The same test as in assign, so a listed action isn't refused after it is picked. Movement
      // is left out because it has its own row above.
      if (x.id == "move" || !PadModel::accepts(x.id, control)) continue;
      options.push_back({1, control, x.id, PadGlyph::text(actionText(x.id), kLabelColor),
                         x.id == current ? glyph(control) : PadGlyph::Tokens{}});
    }
  }
  // Worked out before the options are moved into the rows. The last binding row with a chip wins;
  // an unbound south has none, so row 0, the unbind row, stays selected.
  int preselect = 0;
  for (size_t i = 0; i < options.size(); ++i) {
    if (options[i].kind == 1 && !options[i].chipTokens.empty()) preselect = static_cast<int>(i);
  }

  PadCenter* center = this;
  const std::string picked = control;
  auto rows = std::make_unique<OptionRows>(
      std::move(options),
      [center](const Option& option) {
        try {
          if (option.kind == 1) {
            // The picker closes before assign runs, since assign may open a confirmation that
            // lives in the same overlay member.
            center->closeOverlay();
            center->assign(option.control, option.action);
          } else if (option.kind == 0) {
            center->closeOverlay();
            PadModel::Profile& p = center->editing();
            // Read before unbinding, because the hint has to name the action that was lost. An
            // unbound control gives no hint.
            const std::string old = PadModel::actionOf(p, option.control);
            PadModel::unbind(p, option.control);
            center->draftChanged();
            if (!old.empty()) {
              center->hintText(center->t("pad.hint.removed", center->actionText(old)));
            }
          } else {
            center->picker(option.control);
          }
        } catch (const std::exception& e) {
          FailureLog::record(center->activity, "game", e);
        }
      },
      &style);

  const float sw = portrait ? 445 : 760;
  const float sh = portrait ? 790 : 445;
  // Both panels sit in the middle of the stage: upright (20 + 425) / 2 = 222.5 is half of 445,
  // sideways (165 + 595) / 2 = 380 is half of 760.
  const droid::RectF panel =
      portrait ? droid::RectF{20, 115, 425, 675} : droid::RectF{165, 42.5f, 595, 402.5f};
  const float L = panel.left;
  const float T = panel.top;
  const float R = panel.right;
  const float B = panel.bottom;
  // The order of these calls is the focus order that stops() walks, so the list comes before the
  // cancel button.
  const auto put = [this](const std::shared_ptr<droid::View>& view, const droid::RectF& frame) {
    stage->place(view, frame);
    overlay->views.push_back(view);
  };
  put(std::make_shared<PadCenterParts::Shade>(activity, &style), {0, 0, sw, sh});
  put(std::make_shared<PadPanel>(activity, &style, static_cast<int>(0xff191622u),
                                 static_cast<int>(0xffc3a064u)),
      panel);
  auto title = std::make_shared<PadLabel>(activity, &style, 13, 700, static_cast<int>(0xfff3deb2u),
                                          droid::Paint::CENTER, 13);
  title->setTokens(
      PadGlyph::rich(t("pad.pick.title", kMarker), {glyph(picked)}, static_cast<int>(0xfff3deb2u)));
  put(title, {L + 12, T + 12, R - 12, T + 30});
  // The list keeps a plain pointer to the rows. Moving the unique_ptr into the overlay below
  // leaves the object where it is, so the pointer stays good for the overlay's life.
  auto list = std::make_shared<PadList>(activity, &style, rows.get());
  put(list, {L + 14, T + 38, R - 14, B - 44});
  const float cx = (L + R) / 2;
  auto cancel = std::make_shared<PadButton>(activity, &style, t("pad.cancelEdit"), RESTORE,
                                            droid::Runnable([center] {
                                              try {
                                                center->closeOverlay();
                                              } catch (const std::exception& e) {
                                                FailureLog::record(center->activity, "game", e);
                                              }
                                            }));
  put(cancel, {cx - 80, B - 36, cx + 80, B - 10});
  overlay->rows = std::move(rows);
  overlay->list = list;
  // Must come before focus, which would otherwise select the first selectable row of a list that
  // has none.
  list->select(preselect);
  focus(list.get(), style.focusShown);
}

// --- Option rows -----------------------------------------------------------------------

void OptionRows::draw(droid::Canvas& canvas, int index, const droid::RectF& rect, bool selected,
                      bool focused) {
  const Option& option = options[static_cast<size_t>(index)];
  PadCenterParts::row(canvas, rect, selected);
  if (focused) PadCenterParts::rowFocus(canvas, rect);
  const bool chip = !option.chipTokens.empty();
  // The chip spans 80 units, from right - 88 to right - 8, and 92 leaves a gap of 4 before it.
  const float limit = chip ? rect.right - 92 : rect.right - 8;
  droid::Paint paint = style->text(11, option.kind == 1 ? 400 : 700,
                                   option.kind == 0 ? kNoneColor : kLabelColor, droid::Paint::LEFT);
  PadGlyph::fit(option.label, paint, 11, limit - rect.left - 9);
  PadGlyph::draw(canvas, option.label, rect.left + 9, rect.top + 16, paint, paint.getColor());
  if (chip) {
    PadCenterParts::chip(canvas, {rect.right - 88, rect.top + 3, rect.right - 8, rect.top + 21},
                         option.chipTokens, *style, false);
  }
}

void OptionRows::tapped(int index, float, float) { activated(index); }

void OptionRows::activated(int index) {
  // Running the choice can replace the overlay, which owns these rows. The copies keep the option
  // and the function alive until the call returns.
  const Option copy = options[static_cast<size_t>(index)];
  const Picked run = picked;
  run(copy);
}

}  // namespace orvek
