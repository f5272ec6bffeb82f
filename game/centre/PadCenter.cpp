// The control centre's shell: construction, the dialog, its widgets and
// their layout, tabs, the common refresh, the hint line, confirmations,
// closing and saving.
#include "game/centre/PadCenter.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/content/resources.h"
#include "droid/lang/casemap.h"
#include "droid/lang/exceptions.h"
#include "droid/view/view_misc.h"
#include "game/centre/PadCenterShell.h"
#include "game/diag/FailureLog.h"
#include "game/input/CommandContext.h"
#include "game/input/GameController.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/Immersive.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

// Opaque ARGB: 0xff in the top byte is the alpha. The value is beyond the range of a signed int,
// hence the unsigned literal and the cast.
constexpr int kHintColor = static_cast<int>(0xffe2cda5u);
constexpr int kBodyColor = static_cast<int>(0xffe1d9e8u);
// How far the centre darkens the game behind it.
constexpr float kBehindDim = 0.55f;

int argb(uint32_t color) { return static_cast<int>(color); }

droid::RectF rect(float l, float t, float r, float b) { return {l, t, r, b}; }

// GONE rather than INVISIBLE, so a hidden widget takes no part in layout. A null view is skipped.
void shown(const std::shared_ptr<droid::View>& view, bool visible) {
  if (view) view->setVisibility(visible ? droid::View::VISIBLE : droid::View::GONE);
}

// Runs `work` as a failure boundary of the game.
template <class Work>
void guarded(CommandContext* activity, Work&& work) {
  // An exception ends `work` at the point of the throw, and whatever it had changed by then stays
  // changed. Only std::exception and its subclasses stop here; anything else passes on to the
  // caller.
  try {
    work();
  } catch (const std::exception& e) {
    FailureLog::record(activity, "game", e);
  }
}

}  // namespace

// Centres must come from here: show() takes the weak reference for its resize and key callbacks
// from `self`. With `self` unset those callbacks would lock to null and silently do nothing.
std::shared_ptr<PadCenter> PadCenter::make(GameController* controller) {
  auto center = std::make_shared<PadCenter>(controller);
  center->self = center;
  return center;
}

// Editing happens on `draft`, not on the controller's configuration, which changes only through
// controller->store(). Two ids are kept: `draftId` names the profile being edited and `selectedId`
// the one picked in the profile list; both start at the controller's current profile.
PadCenter::PadCenter(GameController* controller)
    : draft(controller->config), controller(controller), activity(&controller->context()) {
  draftId = controller->profile().id;
  selectedId = draftId;
  style.regular = NativeGameplayWindows::font(activity, 400);
  style.medium = NativeGameplayWindows::font(activity, 500);
  style.bold = NativeGameplayWindows::font(activity, 700);
  // Must follow the assignment of draftId, which draftProfile() looks up and throws without.
  testRouter.apply(draftProfile());
}

// Defined here because `overlay` is a unique_ptr, and deleting through it needs the complete
// Overlay type.
PadCenter::~PadCenter() = default;

// --- Source --------------------------------------------------------------------------

const PadInput::Device* PadCenter::liveDevice() const {
  // Null when there is no current device, which the rest of the class reads as "disconnected".
  return controller->input.device(controller->input.current());
}

// A missing id throws instead of returning null, so callers can use the reference unchecked. The
// button and input callbacks run inside guarded(), which records the exception.
const PadModel::Profile& PadCenter::draftProfile() const {
  const PadModel::Profile* found = draft.find(draftId);
  if (!found) throw droid::IllegalStateException("Controller profile not found: " + draftId);
  return *found;
}

// The writable twin of draftProfile(). After a write through it, draftChanged() has to run, or the
// test router and the picture keep the old settings.
PadModel::Profile& PadCenter::editing() {
  PadModel::Profile* found = draft.find(draftId);
  if (!found) throw droid::IllegalStateException("Controller profile not found: " + draftId);
  return *found;
}

// Null has two causes: no device is connected, or the draft holds no calibration for the connected
// one.
const PadModel::Center* PadCenter::liveCenter() const {
  const PadInput::Device* device = liveDevice();
  return device ? draftCenter(device->id) : nullptr;
}

// Uses find() so that asking about an unknown device does not add an empty entry, which would make
// the draft differ from the stored configuration. The pointer leads into the draft's own map.
const PadModel::Center* PadCenter::draftCenter(const std::string& device) const {
  const auto found = draft.calibration.find(device);
  return found == draft.calibration.end() ? nullptr : &found->second;
}

// Worked out from the edited profile, so symbols follow unsaved changes too.
std::string PadCenter::drawnFamily() const { return controller->family(draftProfile()); }

std::vector<PadModel::Token> PadCenter::symbolOf(const std::string& control) const {
  return {PadModel::symbol(control, drawnFamily(), controller->text())};
}

std::string PadCenter::actionText(const std::string& action) const {
  return controller->actionText(action);
}

std::string PadCenter::shortText(const std::string& action) const {
  return controller->shortText(action);
}

std::vector<PadModel::Token> PadCenter::glyph(const std::string& control) const {
  return controller->glyph(control, drawnFamily());
}

// A name given by the user wins; otherwise the text comes from the preset's key, and a profile
// with neither is shown under "pad.profile.custom".
std::string PadCenter::profileName(const PadModel::Profile& profile) const {
  if (!profile.name.empty()) return profile.name;
  return t("pad.profile." + (profile.preset.empty() ? std::string("custom") : profile.preset));
}

std::string PadCenter::t(const std::string& key) const { return activity->t(key); }

std::string PadCenter::t(const std::string& key, const std::string& a) const {
  return activity->t(key, a);
}

std::string PadCenter::t(const std::string& key, const std::string& a, const std::string& b) const {
  return activity->t(key, a, b);
}

// --- Opening -------------------------------------------------------------------------

void PadCenter::show() {
  // The old dialog is closed before this one is registered in openDialog; the other way round,
  // closeDialog() would meet the new one.
  activity->stopMoving();
  WindowShell& windows = activity->windows();
  windows.closeDialog();

  dialog = std::make_shared<droid::Dialog>(activity, 0);
  windows.openDialog = dialog;
  windows.windowKey = "gamepad";

  stage = std::make_shared<PadStage>(activity, 760, 445, 0);
  // The callbacks hold the centre weakly. The centre owns the stage and the dialog, so a strong
  // capture in either would form a cycle and keep all of them alive.
  const std::weak_ptr<PadCenter> weak = self;
  stage->onResize = [weak](int w, int h) {
    const std::shared_ptr<PadCenter> center = weak.lock();
    if (!center) return;
    guarded(center->activity, [&] {
      // Frames depend only on the orientation, so a resize that keeps it needs no new layout. For
      // example, 1280x800 to 1280x720 stays landscape and is left alone, while 800x1280 turns it.
      // A square counts as landscape, as it does in show().
      const bool turned = (h > w) != center->portrait;
      center->portrait = h > w;
      if (turned || !center->parts) center->arrange();
    });
  };
  // Has to come before arrange() and showTab(), which do nothing to the widgets while `parts` is
  // null.
  build();
  dialog->setContentView(stage);
  dialog->setCanceledOnTouchOutside(false);
  dialog->setOnKeyListener([weak](droid::Dialog*, int keyCode, droid::KeyEvent& event) {
    const std::shared_ptr<PadCenter> center = weak.lock();
    if (!center) return false;
    // Stays false if onKey() throws, so a failed key is reported as not handled.
    bool taken = false;
    guarded(center->activity, [&] { taken = center->onKey(keyCode, event); });
    return taken;
  });
  // The listener may run after the centre is gone, so it holds `identity` and `centre` as bare
  // addresses, compared and never dereferenced. `owner` and `bridge` are used, and must still
  // exist on that later turn.
  CommandContext* owner = activity;
  GameController* bridge = controller;
  droid::Dialog* identity = dialog.get();
  const PadCenter* centre = this;
  // Runs on a later looper turn; by then the bridge may hold a newer centre,
  // which it keeps.
  dialog->setOnDismissListener([owner, bridge, identity, centre](droid::Dialog*) {
    WindowShell& shell = owner->windows();
    // Another window may have registered itself in the meantime; its dialog and key must then
    // survive this one's dismissal.
    if (shell.openDialog.get() == identity) {
      shell.openDialog.reset();
      shell.windowKey.clear();
    }
    if (bridge->center.get() == centre) guarded(owner, [&] { bridge->closed(); });
  });

  Immersive::show(dialog.get());
  droid::Window* window = dialog->getWindow();
  window->setBackgroundDrawableResource(droid::Resources::COLOR_TRANSPARENT);
  window->setLayout(droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT);
  window->setDimAmount(kBehindDim);

  // Sets the orientation before the first arrange(), without waiting for a resize callback. When
  // onResize later reports the same orientation, nothing is laid out twice.
  const auto [width, height] = activity->contentSize();
  portrait = width < height;
  // arrange() places the widgets of every tab, many on the same area; showTab() then hides those
  // that do not belong to the chosen tab.
  arrange();
  showTab(Mapping);
}

// --- Widgets -------------------------------------------------------------------------

void PadCenter::build() {
  // Filled locally and moved into `parts` at the end, so a failure halfway leaves `parts` null
  // rather than half built.
  auto p = std::make_unique<Parts>();
  droid::Context* c = activity;
  // All widgets share this one style object, including its `focused` pointer, so at most one of
  // them holds the focus.
  PadStyle* s = &style;
  using Align = droid::Paint::Align;
  const auto label = [&](float size, int weight, uint32_t color, Align align, float baseline) {
    return std::make_shared<PadLabel>(c, s, size, weight, argb(color), align, baseline);
  };
  const auto button = [&](const std::string& key, const Look& look, droid::Runnable run) {
    return std::make_shared<PadButton>(c, s, t(key), look, std::move(run));
  };
  // Every callback is a failure boundary of its own.
  const auto act = [this](void (PadCenter::*operation)()) {
    // Turns a member function into a button callback. An exception in one operation is logged and
    // leaves the other buttons working.
    PadCenter* center = this;
    return droid::Runnable(
        [center, operation] { guarded(center->activity, [&] { (center->*operation)(); }); });
  };
  const auto percent = [this](int value) { return t("pad.percent", std::to_string(value)); };

  PadCenter* center = this;
  p->backdrop = std::make_shared<PadCenterParts::Backdrop>(c, s);
  p->brand = label(10, 700, 0xffbca06a, droid::Paint::LEFT, 12);
  p->brand->letterSpacing = 0.2f;
  p->brand->setText(t("pad.brand"));
  p->title = label(21, 700, 0xfff3deb2, droid::Paint::LEFT, 21);
  p->title->setText(t("pad.title"));
  p->status = std::make_shared<PadCenterParts::Status>(c, s);
  p->close = std::make_shared<PadCenterParts::Close>(
      c, s, [center] { guarded(center->activity, [&] { center->requestClose(); }); });
  static const char* const TAB_KEYS[] = {"pad.tab.mapping", "pad.tab.sensitivity",
                                         "pad.tab.profiles", "pad.tab.test"};
  // The index is cast to Tab, so the order of TAB_KEYS must match the enum. refreshAll() indexes
  // its captions the same way.
  for (int i = 0; i < 4; ++i) {
    p->tabs[static_cast<size_t>(i)] =
        button(TAB_KEYS[i], TAB_OFF, droid::Runnable([center, i] {
                 guarded(center->activity, [&] { center->showTab(static_cast<Tab>(i)); });
               }));
  }
  p->visualPanel = std::make_shared<PadPanel>(c, s, argb(0xff15131f), argb(0xff393142));
  p->detailPanel = std::make_shared<PadPanel>(c, s, argb(0xff191622), argb(0xff473a50));
  p->visualCaption = label(11, 400, 0xffd0bdd9, droid::Paint::CENTER, 12);
  p->visualCaption->letterSpacing = 0.09f;
  p->detailCaption = label(12, 700, 0xffe8c992, droid::Paint::LEFT, 12);
  p->visualNote = label(10, 400, 0xff9c8fae, droid::Paint::CENTER, 10);
  p->detailNote = label(10, 400, 0xff9789a8, droid::Paint::LEFT, 10);
  p->pad = std::make_shared<PadControllerView>(c, s, this);
  p->actionRows = std::make_unique<ActionRows>(this, s);
  p->actions = std::make_shared<PadList>(c, s, p->actionRows.get());
  // The rows are created first because the list needs them; the link back can only be set once the
  // list exists.
  p->actionRows->list = p->actions.get();

  const PadStickMeter::Text meterText = [this](const std::string& key,
                                               const std::string& argument) {
    return argument.empty() ? t(key) : t(key, argument);
  };
  static const char* const STICK_KEYS[] = {"pad.sens.left", "pad.sens.right"};
  for (size_t k = 0; k < 2; ++k) {
    // The flag is true for the right stick: index 0 is left and 1 is right in all the per-stick
    // arrays.
    p->meters[k] = std::make_shared<PadStickMeter>(c, s, this, k == 1, meterText);
    p->stickCaptions[k] = label(10, 700, 0xffd0bdd9, droid::Paint::LEFT, 11);
    p->stickCaptions[k]->setText(t(STICK_KEYS[k]));
    // Each writes into the edited profile's stick k.
    const auto tune = [center, k](auto write) {
      // Builds a callback in two steps: tune() gets the field to write, and the result takes the
      // new value. Moving the right dead-zone slider to 20 runs write(e.right, 20) and then
      // draftChanged(). editing() is looked up at call time, so the value goes to the profile
      // edited then, not to the one edited when the widget was built.
      return [center, k, write](auto value) {
        guarded(center->activity, [&] {
          PadModel::Profile& e = center->editing();
          write(k == 0 ? e.left : e.right, value);
          center->draftChanged();
        });
      };
    };
    p->dead[k] = std::make_shared<PadSlider>(c, s, t("pad.sens.dead"), 0, 50, 1, percent,
                                             tune([](PadModel::Stick& st, int v) { st.dead = v; }));
    p->sensitivity[k] =
        std::make_shared<PadSlider>(c, s, t("pad.sens.sensitivity"), 50, 200, 5, percent,
                                    tune([](PadModel::Stick& st, int v) { st.sens = v; }));
    p->invertX[k] = std::make_shared<PadCheck>(
        c, s, t("pad.sens.invertX"), tune([](PadModel::Stick& st, bool v) { st.invertX = v; }));
    p->invertY[k] = std::make_shared<PadCheck>(
        c, s, t("pad.sens.invertY"), tune([](PadModel::Stick& st, bool v) { st.invertY = v; }));
  }
  p->trigger =
      std::make_shared<PadSlider>(c, s, t("pad.sens.trigger"), 10, 90, 5, percent, [center](int v) {
        guarded(center->activity, [&] {
          center->editing().trigger = v;
          center->draftChanged();
        });
      });
  p->calibrateButton = button("pad.sens.calibrate", PRIMARY, act(&PadCenter::calibrate));
  p->profileRows = std::make_unique<ProfileRows>(this, s);
  p->profiles = std::make_shared<PadList>(c, s, p->profileRows.get());
  p->character = label(10, 400, 0xff9789a8, droid::Paint::LEFT, 10);
  // Read once, while building; the refresh methods do not renew it.
  p->character->setText(
      activity->t("pad.profile.character", activity->state().player().optString("name", "")));
  p->useButton = button("pad.profile.use", PRIMARY, act(&PadCenter::useProfile));
  p->createButton = button("pad.profile.create", SECONDARY, act(&PadCenter::createProfile));
  p->renameButton = button("pad.profile.rename", SECONDARY, act(&PadCenter::renameField));
  p->duplicateButton =
      button("pad.profile.duplicate", SECONDARY, act(&PadCenter::duplicateProfile));
  p->deleteButton = button("pad.profile.delete", DANGER, act(&PadCenter::deleteProfile));
  p->linkButton = button("pad.profile.link", SECONDARY, act(&PadCenter::linkProfile));
  p->resetButton = button("pad.profile.restore", SECONDARY, act(&PadCenter::resetProfile));
  static const char* const READINGS[] = {
      "pad.test.pressed",    "pad.test.dpad",  "pad.test.left",   "pad.test.right",
      "pad.test.triggers",   "pad.test.combo", "pad.test.action", "pad.test.model",
      "pad.test.connection", "pad.test.drift"};
  // arrange() stacks the readings in the order of these keys, one row each.
  for (const char* key : READINGS) {
    p->readings.push_back(std::make_shared<PadCenterParts::Reading>(c, s, t(key)));
  }
  p->bar = std::make_shared<PadCenterParts::Bar>(c, s);
  p->cancelButton = button("pad.cancel.capture", SMALL, act(&PadCenter::cancelCapture));
  p->restoreButton = button("pad.restore", RESTORE, act(&PadCenter::restore));
  p->testButton = button("pad.testConfig", TEST, droid::Runnable([center] {
                           guarded(center->activity, [&] { center->showTab(Test); });
                         }));
  p->saveButton = button("pad.save", SAVE, act(&PadCenter::save));
  // From here on the methods that return early on null `parts` become effective.
  parts = std::move(p);
}

// Runs at opening and again on each turn, placing the same widgets anew. It leaves tab visibility,
// values and selection alone.
void PadCenter::arrange() {
  if (!parts) return;
  Parts& p = *parts;
  PadStage& g = *stage;
  // The frames below are in these design units, not in pixels.
  g.designWidth = portrait ? 445 : 760;
  g.designHeight = portrait ? 790 : 445;
  g.place(p.backdrop, portrait ? rect(0, 0, 445, 790) : rect(0, 0, 760, 445));
  g.place(p.brand, portrait ? rect(22, 12, 325, 28) : rect(22, 12, 640, 28));
  g.place(p.title, portrait ? rect(22, 28, 395, 56) : rect(22, 28, 580, 56));
  g.place(p.status, portrait ? rect(200, 48, 423, 64) : rect(430, 24, 700, 44));
  g.place(p.close, portrait ? rect(401, 19, 423, 42) : rect(722, 19, 744, 42));
  // In portrait, tabs are 97.25 wide at a pitch of 101.25, so the last one ends at 119.25 + 303.75
  // = 423, level with the panels' right edge.
  for (int i = 0; i < 4; ++i) {
    const float f = static_cast<float>(i);
    g.place(p.tabs[static_cast<size_t>(i)],
            portrait ? rect(22 + 101.25f * f, 67, 119.25f + 101.25f * f, 98)
                     : rect(22 + 180 * f, 65, 193 + 180 * f, 98));
  }
  // A holds the picture, meters or profile list, B the details. They stand side by side in
  // landscape and one above the other in portrait.
  const droid::RectF A = portrait ? rect(22, 110, 423, 356) : rect(22, 110, 460, 356);
  const droid::RectF B = portrait ? rect(22, 366, 423, 656) : rect(472, 110, 738, 356);
  g.place(p.visualPanel, A);
  g.place(p.detailPanel, B);
  const float y = B.top + 30;
  // Width of one stick meter: 12 at either side and 10 between make the 34. In landscape A is 438
  // wide, so h = 202 and the meters span 34..236 and 246..448.
  const float h = (A.right - A.left - 34) / 2;
  // Width of one settings column: margins of 11 twice and a gap of 12 make the 34. In landscape B
  // is 266 wide, so c = 116 and the columns span 483..599 and 611..727.
  const float c = (B.right - B.left - 34) / 2;
  // The absolute heights used inside A (119, 334, 142 and so on) work for both orientations only
  // because A runs from 110 to 356 in each. Moving A means changing them too.
  g.place(p.visualCaption, rect(A.left + 8, 119, A.right - 8, 135));
  g.place(p.detailCaption, rect(B.left + 15, B.top + 9, B.right - 11, B.top + 25));
  g.place(p.visualNote, rect(A.left + 8, 334, A.right - 8, 350));
  // The ratio of A's portrait width to its landscape width, 401 to 438, so the picture shrinks as
  // the panel does.
  p.pad->zoom = portrait ? 401.0f / 438.0f : 1;
  p.pad->shiftY = portrait ? 6 : 0;
  g.place(p.pad, A);
  g.place(p.actions, rect(B.left + 11, y, B.right - 11, B.bottom - 30));
  g.place(p.detailNote, rect(B.left + 15, B.bottom - 26, B.right - 11, B.bottom - 10));
  g.place(p.meters[0], rect(A.left + 12, 142, A.left + 12 + h, 346));
  g.place(p.meters[1], rect(A.left + 22 + h, 142, A.right - 12, 346));
  for (size_t k = 0; k < 2; ++k) {
    const float x0 = B.left + 11 + static_cast<float>(k) * (c + 12);
    const float x1 = x0 + c;
    g.place(p.stickCaptions[k], rect(x0, y, x1, y + 14));
    g.place(p.dead[k], rect(x0, y + 16, x1, y + 44));
    g.place(p.sensitivity[k], rect(x0, y + 48, x1, y + 76));
    g.place(p.invertX[k], rect(x0, y + 80, x1, y + 96));
    g.place(p.invertY[k], rect(x0, y + 98, x1, y + 114));
  }
  g.place(p.trigger, rect(B.left + 11, y + 122, B.right - 11, y + 150));
  g.place(p.calibrateButton, rect(B.left + 11, y + 158, B.right - 11, y + 182));
  g.place(p.profiles, rect(A.left + 11, 140, A.right - 11, A.bottom - 26));
  g.place(p.character, rect(A.left + 15, A.bottom - 26, A.right - 11, A.bottom - 10));
  // The column must end inside B. In landscape the seventh button starts at 140 + 6 * 28 = 308 and
  // ends at 331, above B's bottom of 356; in portrait it ends at 396 + 204 + 28 = 628, above 656.
  const float pitch = portrait ? 34 : 28;
  const float tall = portrait ? 28 : 23;
  const std::array<std::shared_ptr<PadButton>, 7> buttons = {
      p.useButton,    p.createButton, p.renameButton, p.duplicateButton,
      p.deleteButton, p.linkButton,   p.resetButton};
  for (size_t k = 0; k < buttons.size(); ++k) {
    const float top = y + static_cast<float>(k) * pitch;
    g.place(buttons[k], rect(B.left + 11, top, B.right - 11, top + tall));
  }
  // Ten readings just fit: 140 + 190 = 330 in landscape and 396 + 240 = 636 in portrait. More
  // rows, or taller ones, need checking against B's bottom.
  const float q = portrait ? 24 : 19;
  for (size_t i = 0; i < p.readings.size(); ++i) {
    const float f = static_cast<float>(i);
    g.place(p.readings[i], rect(B.left + 11, y + f * q, B.right - 11, y + (f + 1) * q));
  }
  const droid::RectF bar = portrait ? rect(22, 666, 423, 693) : rect(22, 365, 738, 392);
  g.place(p.bar, bar);
  g.place(p.cancelButton, rect(bar.right - 86, bar.top + 3, bar.right - 4, bar.bottom - 3));
  // The cancel button lies on top of the bar and begins 86 units from its right end, so 90 covers
  // it with 4 to spare.
  p.bar->reserve = 90;
  g.place(p.restoreButton, portrait ? rect(22, 703, 218, 730) : rect(22, 403, 197, 430));
  g.place(p.testButton, portrait ? rect(227, 703, 423, 730) : rect(375, 403, 542, 430));
  g.place(p.saveButton, portrait ? rect(22, 740, 423, 773) : rect(553, 403, 738, 430));

  // The action list is 186 units high in landscape and 230 in portrait, so a scroll offset that
  // suited the old height may lie past the end in the new one.
  p.actions->clampOffset();
  p.profiles->clampOffset();
  // A question's frames were computed for the old orientation. Turning the screen therefore closes
  // it without running any of its options.
  closeOverlay();
  g.requestLayout();
  g.invalidate();
}

// --- Tabs and refreshing ---------------------------------------------------------------

void PadCenter::showTab(Tab value) {
  // Done while `tab` still holds the old value, because ending a running capture refreshes the
  // whole window.
  cancelCapture();
  tab = value;
  if (!parts) return;
  Parts& p = *parts;
  for (int i = 0; i < 4; ++i) p.tabs[static_cast<size_t>(i)]->setLook(i == tab ? TAB_ON : TAB_OFF);
  const bool mapping = tab == Mapping;
  const bool sensitivity = tab == Sensitivity;
  const bool profiles = tab == Profiles;
  const bool test = tab == Test;
  // The picture serves two tabs: on Mapping it takes selections and shows callouts, on Test it
  // only displays.
  shown(p.pad, mapping || test);
  p.pad->interactive = mapping;
  p.pad->setCallouts(mapping);
  // A selection left behind would bring back the hint about that control on returning to Mapping.
  if (!mapping) p.pad->select("");
  shown(p.visualNote, mapping);
  shown(p.actions, mapping);
  shown(p.detailNote, mapping);
  for (size_t k = 0; k < 2; ++k) {
    shown(p.meters[k], sensitivity);
    shown(p.stickCaptions[k], sensitivity);
    shown(p.dead[k], sensitivity);
    shown(p.sensitivity[k], sensitivity);
    shown(p.invertX[k], sensitivity);
    shown(p.invertY[k], sensitivity);
  }
  shown(p.trigger, sensitivity);
  shown(p.calibrateButton, sensitivity);
  shown(p.profiles, profiles);
  shown(p.character, profiles);
  // These are bare pointers, which shown() does not accept.
  for (PadButton* b : p.profileButtons()) {
    b->setVisibility(profiles ? droid::View::VISIBLE : droid::View::GONE);
  }
  for (const auto& reading : p.readings) shown(reading, test);
  if (test) {
    // Each entry to the test tab starts from the current draft, unsaved edits included, and
    // without the results of an earlier visit.
    testRouter.apply(draftProfile());
    testOutput.lastRun.clear();
    testOutput.lastSteer.clear();
    lastCombo.clear();
  }
  hintHeld = false;
  // Has to follow the visibility changes above: a widget that has just been hidden must not keep
  // the focus, where the user could no longer see it.
  if (style.focused && style.focused->getVisibility() != droid::View::VISIBLE) {
    style.focused->invalidate();
    style.focused = nullptr;
  }
  refreshAll();
}

// Brings every widget in line with the draft, the connection and the capture state, whichever tab
// is showing. It can be called at any time, and does nothing before build().
void PadCenter::refreshAll() {
  if (!parts) return;
  Parts& p = *parts;
  const PadInput::Device* d = liveDevice();
  p.status->set(d != nullptr, t(d ? "pad.connected" : "pad.disconnected"));

  // May be null, unlike editing(); each use below checks for it.
  const PadModel::Profile* selected = draft.find(selectedId);
  static const char* const VISUAL[] = {"pad.visual", "pad.sens.sticks", "pad.profiles.title",
                                       "pad.test.live"};
  p.visualCaption->setText(t(VISUAL[tab]));
  switch (tab) {
    case Mapping:
      p.detailCaption->setText(t("pad.actions"));
      break;
    case Sensitivity:
      p.detailCaption->setText(t("pad.sens.settings"));
      break;
    case Profiles:
      p.detailCaption->setText(droid::jstr::toUpperCase(selected ? profileName(*selected) : ""));
      break;
    case Test:
      p.detailCaption->setText(t("pad.test.readings"));
      break;
  }
  p.visualNote->setText(t("pad.visual.hint"));
  p.detailNote->setText(t("pad.profile.caption", profileName(editing())));

  const PadModel::Profile& e = editing();
  const PadModel::Stick* sticks[] = {&e.left, &e.right};
  for (size_t k = 0; k < 2; ++k) {
    p.dead[k]->setValue(sticks[k]->dead);
    p.sensitivity[k]->setValue(sticks[k]->sens);
    p.invertX[k]->setChecked(sticks[k]->invertX);
    p.invertY[k]->setChecked(sticks[k]->invertY);
    p.meters[k]->sync();
    p.meters[k]->invalidate();
  }
  p.trigger->setValue(e.trigger);
  // Calibration needs a connected device, and a second run cannot be started while one is going
  // on.
  p.calibrateButton->setEnabled(d != nullptr && !calibrating);

  // One button does both jobs. A profile tied to a device or a family can be released with no
  // controller connected, but tying one needs a device to tie it to.
  if (selected && (!selected->device.empty() || !selected->family.empty())) {
    p.linkButton->setText(t("pad.profile.unlink"));
    p.linkButton->setEnabled(true);
  } else {
    p.linkButton->setText(t("pad.profile.link"));
    p.linkButton->setEnabled(d != nullptr);
  }
  // Compared with the draft's active profile, so the button reacts before anything is saved.
  p.useButton->setEnabled(selected && selected->id != draft.active);
  // The last remaining profile cannot be deleted, since the draft must keep one to edit.
  p.deleteButton->setEnabled(draft.profiles.size() > 1);

  for (size_t i = 0; i < draft.profiles.size(); ++i) {
    // The selection is kept by id, as a row number would shift when profiles are added or removed.
    // It is turned back into a row here, and applied only if the list has that row.
    if (draft.profiles[i].id == selectedId && static_cast<int>(i) < p.profileRows->count()) {
      p.profiles->select(static_cast<int>(i));
    }
  }
  p.profiles->clampOffset();
  p.profiles->invalidate();
  p.actions->invalidate();

  p.pad->refresh();
  p.pad->setCallouts(tab == Mapping);
  p.pad->interactive = tab == Mapping;

  // Passes the bar its own elapsed value back, so a refresh during a capture does not reset the
  // progress.
  p.bar->setCapture(capture.active(), p.bar->elapsed);
  shown(p.cancelButton, capture.active());
  refreshReadings();
  refreshHint();
}

// The light refresh after a single edit. It does not write values back to the sliders and checks,
// which are where the edit came from. The test router is updated even when there are no widgets.
void PadCenter::draftChanged() {
  testRouter.apply(draftProfile());
  if (!parts) return;
  parts->actions->invalidate();
  parts->pad->refresh();
  parts->pad->setCallouts(tab == Mapping);
  parts->pad->interactive = tab == Mapping;
  for (const auto& meter : parts->meters) {
    // Redraws only the meters whose sync() returns true, whereas refreshAll() redraws both
    // regardless.
    if (meter->sync()) meter->invalidate();
  }
}

std::vector<PadModel::Token> PadCenter::defaultHint() const {
  switch (tab) {
    case Mapping:
      // Applies when a control is picked in the picture but no action row is. The \1 character
      // marks a place in the translated sentence, and the control's glyph is handed to rich()
      // alongside.
      if (parts && !parts->pad->selected.empty() && parts->actions->selected < 0) {
        return PadGlyph::rich(t("pad.hint.visual", std::string(1, '\1')),
                              {glyph(parts->pad->selected)}, kHintColor);
      }
      return PadGlyph::text(t(liveDevice() ? "pad.hint.mapping" : "pad.hint.noController"),
                            kHintColor);
    case Sensitivity:
      return PadGlyph::text(t("pad.hint.sensitivity"), kHintColor);
    case Profiles:
      return PadGlyph::text(t("pad.hint.profiles"), kHintColor);
    case Test:
      return PadGlyph::text(t("pad.hint.test"), kHintColor);
  }
  return {};
}

// The message replaces the tab's default until hintHeld is cleared by a tab change, a connection
// change or a cancelled capture.
void PadCenter::hint(const std::vector<PadModel::Token>& tokens) {
  heldHint = tokens;
  hintHeld = true;
  refreshHint();
}

void PadCenter::hintText(const std::string& text) { hint(PadGlyph::text(text, kHintColor)); }

// Order of precedence: capture prompt, held message, tab default. A message held during a capture
// is kept, and hidden only until the capture ends.
void PadCenter::refreshHint() {
  if (!parts) return;
  std::vector<PadModel::Token> message;
  if (capture.active()) {
    message = PadGlyph::text(t("pad.hint.capture"), kHintColor);
  } else if (hintHeld) {
    message = heldHint;
  } else {
    message = defaultHint();
  }
  parts->bar->setHint(message);
}

// --- Input -----------------------------------------------------------------------------

void PadCenter::values() {
  if (!parts) return;
  // Updates just what follows live input, and leaves captions and settings to refreshAll().
  parts->pad->live();
  if (tab == Sensitivity) {
    for (const auto& meter : parts->meters) {
      if (meter->sync()) meter->invalidate();
    }
  }
  if (tab == Test) refreshReadings();
}

void PadCenter::connection() {
  // A capture waits for input from a controller, so it cannot go on once none is connected.
  if (capture.active() && !liveDevice()) cancelCapture();
  hintHeld = false;
  refreshAll();
}

// Does nothing without a running capture, so callers need not check first. It then also leaves a
// held hint in place.
void PadCenter::cancelCapture() {
  if (!capture.active()) return;
  // Must come before refreshAll(), which reads capture.active() for the bar, the cancel button and
  // the hint.
  capture.cancel();
  if (stage && captureTick) stage->removeCallbacks(captureTick);
  hintHeld = false;
  refreshAll();
}

// --- Overlays ------------------------------------------------------------------------

void PadCenter::closeOverlay() {
  if (!overlay) return;
  // confirm() gives the focus to one of the overlay's buttons, so the pointer has to be cleared
  // before those views go.
  if (style.focused) style.focused->invalidate();
  style.focused = nullptr;
  for (const auto& view : overlay->views) {
    if (stage) stage->removeView(view.get());
  }
  // The overlay may be closing from one of its own buttons: its parts go on
  // a later looper turn.
  std::shared_ptr<Overlay> gone(overlay.release());
  // The empty task exists for its capture, which keeps the overlay alive until the handler drops
  // it. `overlay` itself is already null, so a new question can open at once.
  activity->handler.post([gone] {});
}

// The first option is the default: it gets the prominent look and the focus. A question already
// open is closed first, so there is never more than one.
void PadCenter::confirm(const std::string& title, const std::vector<PadModel::Token>& body,
                        const std::vector<Option>& options) {
  closeOverlay();
  overlay = std::make_unique<Overlay>();
  const float sw = portrait ? 445 : 760;
  const float sh = portrait ? 790 : 445;
  const float pw = portrait ? 380 : 400;
  // The wrap width of pw - 40 must match the text block's frame, inset by 20 at both sides, or the
  // line count used for the height would be wrong.
  const auto lines =
      PadGlyph::wrap(body, style.text(11, 400, kBodyColor, droid::Paint::LEFT), pw - 40);
  const float n = static_cast<float>(lines.size());
  // 38 above the text, 16 below it and 38 for the button row make 92, plus 16 per line. Three
  // lines give 140; in landscape the box then starts at 152.5, the text spans 190.5..238.5 and the
  // buttons 254.5..280.5.
  const float ph = 92 + 16 * n;
  const float l = (sw - pw) / 2;
  const float top = (sh - ph) / 2;
  const float r = l + pw;
  const float b = top + ph;
  // Views have to be added through here: closeOverlay() removes only those listed in
  // overlay->views.
  const auto put = [this](const std::shared_ptr<droid::View>& view, const droid::RectF& frame) {
    stage->place(view, frame);
    overlay->views.push_back(view);
  };
  // Placed first and over the whole stage, so that the box and its contents come after it.
  put(std::make_shared<PadCenterParts::Shade>(activity, &style), rect(0, 0, sw, sh));
  put(std::make_shared<PadPanel>(activity, &style, argb(0xff191622), argb(0xffc3a064)),
      rect(l, top, r, b));
  auto heading = std::make_shared<PadLabel>(activity, &style, 13, 700, argb(0xfff3deb2),
                                            droid::Paint::CENTER, 13);
  heading->setText(title);
  put(heading, rect(l + 12, top + 12, r - 12, top + 30));
  auto block = std::make_shared<PadCenterParts::Block>(activity, &style);
  block->tokens = body;
  put(block, rect(l + 20, top + 38, r - 20, top + 38 + 16 * n));
  const float k = static_cast<float>(options.size());
  // Equal widths with gaps of 8. Three options in landscape get (360 - 16) / 3 = 114.67 each, and
  // the last ends at 560, which is 20 short of the box's right edge.
  const float w = ((pw - 40) - (k - 1) * 8) / k;
  PadPart* first = nullptr;
  for (size_t i = 0; i < options.size(); ++i) {
    const float x = l + 20 + static_cast<float>(i) * (w + 8);
    PadCenter* center = this;
    // Copied, because `options` belongs to the caller and is gone by the time a button is pressed.
    droid::Runnable run = options[i].run;
    auto option = std::make_shared<PadButton>(
        activity, &style, options[i].text, i == 0 ? SAVE : RESTORE,
        droid::Runnable([center, run] { guarded(center->activity, [&] { run(); }); }));
    put(option, rect(x, b - 38, x + w, b - 12));
    if (i == 0) first = option.get();
  }
  if (style.focused) style.focused->invalidate();
  style.focused = first;
  if (first) first->invalidate();
}

// --- Closing and saving ------------------------------------------------------------------

void PadCenter::requestClose() {
  // Each request undoes one layer: first a capture, then an open question, and only then the
  // centre itself. Closing during a capture therefore takes a second request.
  if (capture.active()) {
    cancelCapture();
    return;
  }
  if (overlay) {
    closeOverlay();
    return;
  }
  // Compares contents rather than tracking edits, so a change that has been undone by hand closes
  // without a question.
  if (draft == controller->config) {
    dismiss();
    return;
  }
  PadCenter* center = this;
  confirm(t("pad.unsaved.title"), PadGlyph::text(t("pad.unsaved.text"), kBodyColor),
          {{t("pad.unsaved.save"), droid::Runnable([center] {
              // If store() throws, dismiss() is not reached: the question is gone, but the centre
              // stays open with the draft intact.
              center->closeOverlay();
              center->controller->store(center->draft);
              center->dismiss();
            })},
           {t("pad.unsaved.discard"), droid::Runnable([center] {
              // Nothing has to be rolled back, as the edits exist only in the draft.
              center->closeOverlay();
              center->dismiss();
            })},
           {t("pad.unsaved.back"), droid::Runnable([center] { center->closeOverlay(); })}});
}

void PadCenter::save() {
  // Must precede hintText(): ending a capture clears the held hint and would wipe out the "saved"
  // message.
  cancelCapture();
  controller->store(draft);
  // Takes over the configuration as the controller now holds it, so the draft counts as unchanged
  // and requestClose() can close without asking.
  draft = controller->config;
  hintText(t("pad.hint.saved"));
  refreshAll();
}

void PadCenter::dismiss() {
  // Cancels directly instead of through cancelCapture(), which would refresh a window that is
  // about to go.
  capture.cancel();
  calibrating = false;
  calibratingDevice.clear();
  if (stage) {
    // A tick still queued would otherwise run after the dismissal.
    if (captureTick) stage->removeCallbacks(captureTick);
    if (calibrationTick) stage->removeCallbacks(calibrationTick);
  }
  // The rest follows in the dismiss listener, which clears the window's registration and tells the
  // controller.
  if (dialog) dialog->dismiss();
}

}  // namespace orvek
