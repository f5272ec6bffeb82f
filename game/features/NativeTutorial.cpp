/*
 * Leads the player through a five-step introduction, drawn as a layer over the HUD. The field
 * `step` drives it all: 0 means nothing is shown, 1 and 5 are plain cards in the middle, and 2 to
 * 4 each teach one HUD control. Every change of step ends in a forced `sync`, which takes down the
 * old layer and builds a new one if `showing` allows it. A change of connection asks only for an
 * unforced `sync`, which leaves a layer already on the current HUD alone. Presses and keys come
 * back through `practice`, `shortcut` and the card's buttons, and these move the step on or finish
 * the introduction.
 */
#include "game/features/NativeTutorial.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/paint.h"
#include "droid/lang/exceptions.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/diag/FailureLog.h"
#include "game/diag/StoredSetting.h"
#include "game/hud/HudFrame.h"
#include "game/hud/NativeHud.h"
#include "game/input/CommandContext.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/ApprovedSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {
namespace {

using droid::KeyEvent;

constexpr const char* kHints = "/game-assets/hud-cartoon/npc-hints.webp";
// In HUD units, as are the other positions and sizes passed to the HUD's `add`.
constexpr float kCardWidth = 316;

droid::Obj tag(const char* name) { return droid::Obj(std::string(name)); }

// A point of the window in `view`'s own coordinates.
void fromWindow(const droid::View& view, float& x, float& y) {
  // The parents come first, outermost before innermost, because each view's transform expects a
  // point already in its parent's coordinates.
  if (const droid::View* parent = view.getParent()) fromWindow(*parent, x, y);
  view.transformFromParent(x, y);
}

// Leaves out of the canvas, which draws `view`, the box of each key caption
// the HUD's controls show: what the view draws next runs under the
// captions, never through their texts.
void leaveOutCaptions(droid::Canvas& canvas, const droid::View& view,
                      const droid::ViewGroup& group) {
  for (int i = 0; i < group.getChildCount(); ++i) {
    const droid::View* child = group.getChildAt(i);
    if (child->getVisibility() != droid::View::VISIBLE) continue;
    const auto* name = std::get_if<std::string>(&child->getTag());
    // With 0 as its second argument, `rfind` tests only the start of the tag, so this is a prefix
    // check.
    if (name && (name->rfind("hud.keybind.", 0) == 0 || name->rfind("hud.padbadge.", 0) == 0)) {
      const droid::RectF box =
          droid::t2::mapRectToAncestor(child,
                                       droid::RectF(0, 0, static_cast<float>(child->getWidth()),
                                                    static_cast<float>(child->getHeight())),
                                       nullptr);
      float x0 = box.left, y0 = box.top, x1 = box.right, y1 = box.bottom;
      // Two opposite corners are enough for a view turned by quarter turns, such as the arrow in
      // portrait. The turn can swap left with right or top with bottom, hence the min and max
      // below.
      fromWindow(view, x0, y0);
      fromWindow(view, x1, y1);
      // Each call narrows the clip further and nothing here restores it, so the caller must save
      // the canvas before and restore it after.
      canvas.clipOutRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
    } else if (const auto* inner = dynamic_cast<const droid::ViewGroup*>(child)) {
      leaveOutCaptions(canvas, view, *inner);
    }
  }
}

// The glow frame around the taught control. It lies over the control, yet a
// press on it is the control's: the HUD's frames keep a press on any plain
// view they show, so the frame declares itself one that answers for itself,
// and answers nothing. It runs under the key captions.
class Glow : public droid::View, public HudFrame::SeeThrough {
 public:
  Glow(droid::Context* context, const std::shared_ptr<droid::FrameLayout>& controls)
      : droid::View(context), controls(controls) {}

  // Overrides `draw` and not `onDraw` because the frame is the view's background, which is painted
  // before `onDraw` runs. The captions must be clipped out by then.
  void draw(droid::Canvas& canvas) override {
    const int save = canvas.save();
    if (const auto shown = controls.lock()) leaveOutCaptions(canvas, *this, *shown);
    droid::View::draw(canvas);
    canvas.restoreToCount(save);
  }

 private:
  // Weak, so that the frame doesn't keep the HUD's content alive. Once the content is gone, the
  // frame is drawn without any cut-outs.
  std::weak_ptr<droid::FrameLayout> controls;
};

// The card's left edge moved left of every control the HUD shows that its
// box would lie over (the combat ring, the floating hotkeys where the
// player left them), so that the card hides none of them; it stops at the
// screen's left margin. Boxes are in HUD units.
float clearOfControls(const NativeHud& hud, float left, float top, float width, float height) {
  struct Box {
    float x, y, width, height;
  };
  std::vector<Box> shown;
  const float unit = hud.unit;
  const droid::FrameLayout* content = hud.content.get();
  // The test on `unit` guards the divisions below. Without content or a usable unit no box is
  // collected and the card keeps its place.
  for (int i = 0; content && unit > 0 && i < content->getChildCount(); ++i) {
    const droid::View* child = content->getChildAt(i);
    if (child->getVisibility() != droid::View::VISIBLE) continue;
    const auto* p =
        dynamic_cast<const droid::FrameLayout::LayoutParams*>(child->getLayoutParams().get());
    // The layout constants for matching the parent or wrapping the content are negative, so such
    // children have no box that could be compared here.
    if (!p || p->width <= 0 || p->height <= 0) continue;
    shown.push_back({(static_cast<float>(p->leftMargin) + child->getTranslationX()) / unit,
                     (static_cast<float>(p->topMargin) + child->getTranslationY()) / unit,
                     static_cast<float>(p->width) / unit, static_cast<float>(p->height) / unit});
  }
  constexpr float kGap = 8;
  // Passes repeat until one moves nothing, since a card moved clear of one control may now lie
  // over another checked earlier. It must end: each move strictly lowers `left`, and the possible
  // places are one per control.
  for (bool moved = true; moved;) {
    moved = false;
    for (const Box& c : shown) {
      const bool across =
          c.x < left + width && c.x + c.width > left && c.y < top + height && c.y + c.height > top;
      // For a card 316 wide and a control at x 500, this gives 500 - 8 - 316 = 176. For a control
      // at x 300 it gives -24, which is under the margin of 8, so that control doesn't move the
      // card.
      const float to = c.x - kGap - width;
      if (across && to >= kGap && to < left) {
        left = to;
        moved = true;
      }
    }
  }
  return left;
}

// The radius is in HUD units and is scaled here. The outline is kept to at least one pixel, so it
// doesn't vanish on a small HUD.
std::shared_ptr<droid::GradientDrawable> pill(NativeHud& hud, int top, int bottom, float radius,
                                              int stroke) {
  auto drawable = std::make_shared<droid::GradientDrawable>(droid::GradientDrawable::TOP_BOTTOM,
                                                            std::vector<int>{top, bottom});
  drawable->setShape(droid::GradientDrawable::RECTANGLE);
  drawable->setCornerRadius(static_cast<float>(hud.px(radius)));
  drawable->setStroke(std::max(1, hud.px(2)), stroke);
  return drawable;
}

// A text of the card: the HUD's text at the size, colour and weight, fitted
// to its lines.
std::shared_ptr<droid::TextView> words(CommandContext* activity, const std::string& text,
                                       float size, int colour, int weight, int gravity, int lines) {
  auto view = NativeHud::text(activity, text, size, colour, weight);
  view->setGravity(gravity);
  NativeGameplayWindows::fit(view.get(), lines);
  return view;
}

}  // namespace

NativeTutorial::Pointer::~Pointer() = default;

NativeTutorial::Pointer::Pointer(droid::Context* context,
                                 const std::shared_ptr<droid::FrameLayout>& controls)
    : droid::View(context), controls(controls) {}

void NativeTutorial::Pointer::onDraw(droid::Canvas& canvas) {
  const int save = canvas.save();
  if (const auto shown = controls.lock()) leaveOutCaptions(canvas, *this, *shown);
  const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
  // Fractions of the view's width and height, outlining an arrow that points right with its tip at
  // 0.94. `highlight` turns the whole view to aim it elsewhere.
  static constexpr float kPoints[][2] = {{0.08f, 0.36f}, {0.52f, 0.36f}, {0.52f, 0.09f},
                                         {0.94f, 0.5f},  {0.52f, 0.91f}, {0.52f, 0.64f},
                                         {0.08f, 0.64f}};
  droid::Path arrow;
  arrow.moveTo(kPoints[0][0] * w, kPoints[0][1] * h);
  for (size_t i = 1; i < std::size(kPoints); ++i)
    arrow.lineTo(kPoints[i][0] * w, kPoints[i][1] * h);
  arrow.close();
  droid::Paint paint(3);
  // The dark pass goes first and the yellow fill covers its inside, leaving only the outer half of
  // the stroke as a border. That half is 0.06 of the width, so at the tip it reaches 0.94 + 0.06 =
  // 1, just the view's edge.
  paint.setStyle(droid::Paint::FILL_AND_STROKE);
  paint.setColor(static_cast<int>(0xFF23152Fu));
  paint.setStrokeWidth(0.12f * w);
  paint.setStrokeJoin(droid::Paint::ROUND_JOIN);
  paint.setStrokeCap(droid::Paint::BUTT);
  canvas.drawPath(arrow, paint);
  paint.setStyle(droid::Paint::FILL);
  paint.setColor(static_cast<int>(0xFFFFD469u));
  canvas.drawPath(arrow, paint);
  canvas.restoreToCount(save);
}

// `self_` is a shared cell holding this object's address. Listeners keep only a weak reference to
// it, so they can tell whether the tutorial still exists.
NativeTutorial::NativeTutorial(CommandContext* owner)
    : activity(owner), self_(std::make_shared<NativeTutorial*>(this)) {
  // Without preferences the tutorial counts as not done and starts at step 1.
  const bool done =
      activity->preferences && StoredSetting::flag(activity, *activity->preferences,
                                                   activity->state().key("tutorialDone"), false);
  step = done ? 0 : 1;
}

// Empties the shared cell so that a listener still held by a view does nothing, then takes the
// layer off the HUD.
NativeTutorial::~NativeTutorial() {
  *self_ = nullptr;
  if (layer && layer->getParent()) layer->getParent()->removeView(layer.get());
}

// Records a failure once per key, so a fault that returns at each `sync` or rebuild doesn't fill
// the log. After 33 different keys nothing more is recorded.
void NativeTutorial::once(const std::string& what, const std::exception& e) {
  if (recorded_.size() > 32 || !recorded_.insert(what).second) return;
  FailureLog::record(activity, "game", e);
}

// Null when the current controls are not a `NativeHud`; `showing` takes that as a reason to hide.
NativeHud* NativeTutorial::hud() const { return dynamic_cast<NativeHud*>(activity->hudControls()); }

// Decides whether the card may be up at all. It changes nothing, so a tutorial hidden by one of
// these tests comes back at the same step on a later `sync`.
bool NativeTutorial::showing(NativeHud* h) const {
  if (step <= 0 || !isConnected || h == nullptr || !activity->state().gameBuilt) return false;
  const auto& root = activity->windows().contentFrame;
  if (!root || h->getParent() != root.get()) return false;
  const double hp =
      activity->state().player().optDouble("hp", std::numeric_limits<double>::quiet_NaN());
  // Written as a negated comparison because a missing hp is read as NaN, which fails every
  // comparison; `hp <= 0` would let it through.
  if (!(hp > 0)) return false;
  if (!h->content || h->content->getVisibility() != droid::View::VISIBLE) return false;
  return !h->cancelling();
}

// Brings the layer into line with the state. Pass `force` after a change of step, as the layer on
// screen still shows the old one.
void NativeTutorial::sync(bool force) {
  try {
    NativeHud* h = hud();
    if (!showing(h)) {
      // Dropping the layer also switches off `practice` and `shortcut`, which do nothing without
      // one.
      if (layer) {
        if (layer->getParent()) layer->getParent()->removeView(layer.get());
        layer.reset();
      }
      return;
    }
    if (layer) {
      // A layer whose parent is another HUD than the current one is rebuilt even without `force`.
      if (layer->getParent() == h && !force) return;
      if (layer->getParent()) layer->getParent()->removeView(layer.get());
      layer.reset();
    }
    build(*h);
  } catch (const std::exception& e) {
    once(std::string("sync ") + typeid(e).name() + e.what(), e);
  }
}

void NativeTutorial::build(NativeHud& h) {
  ++builds;
  // The hint sheet first: without it the card is built without its icons.
  std::shared_ptr<droid::Bitmap> sheet;
  try {
    sheet = ApprovedSkin::bitmap(activity->updater, kHints);
  } catch (const std::exception& e) {
    once("hints", e);
  }
  // Cuts a 32 by 32 cell from the one-row sheet. Cell 2, for instance, needs a sheet at least 96
  // wide; a missing or smaller sheet gives null, and the callers then skip that icon.
  auto icon = [&](int cell) -> std::shared_ptr<droid::ImageView> {
    if (!sheet || sheet->getWidth() < 32 * (cell + 1) || sheet->getHeight() < 32) return nullptr;
    auto view = std::make_shared<droid::ImageView>(activity);
    view->setImageBitmap(droid::Bitmap::createBitmap(sheet, 32 * cell, 0, 32, 32));
    view->setScaleType(droid::ImageView::FIT_CENTER);
    return view;
  };

  layer = h.frame();
  layer->setTag(tag("tutorial"));
  h.addView(layer, std::make_shared<droid::FrameLayout::LayoutParams>(
                       droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT, -1));

  const std::string n = std::to_string(step);
  const std::string control = target();
  // The buttons sit at H - 48. With 136 that is 88, just under the body text that ends at 80; with
  // 174 it is 126, which leaves room for the icon row of step 5 at 87 to 111.
  const float H = step == 5 ? 174 : 136;
  const float hudWidth = h.geometry.width, hudHeight = h.geometry.height;
  // Only left and top are used, as the card's corner. This centred place holds unless a control is
  // highlighted below.
  droid::RectF place(hudWidth / 2 - kCardWidth / 2, hudHeight / 2 - H / 2, 0, 0);
  if (!control.empty()) {
    // `highlight` uses the control without a null check, so this test must come first. If the HUD
    // lacks the control, the card stays centred and can still be clicked onward.
    if (h.keybindControl(control)) {
      place = highlight(h, control, H);
    } else {
      once("control " + control,
           droid::IllegalStateException("The HUD has no tutorial control: " + control));
    }
  }

  auto card = h.frame();
  card->setTag(tag("tutorial.card"));
  card->setClickable(true);
  card->setBackground(pill(h, static_cast<int>(0xFF402955u), static_cast<int>(0xFF231D3Cu), 20,
                           static_cast<int>(0xFFFFD469u)));
  h.add(layer.get(), card, place.left, place.top, kCardWidth, H);
  droid::FrameLayout* c = card.get();

  if (auto hint = icon(1)) h.add(c, hint, 11, 7, 30, 30);
  const int cream = static_cast<int>(0xFFFFF6E4u), gold = static_cast<int>(0xFFFFD469u);
  auto title =
      words(activity,
            activity->i18n->tg("tutorial.title" + n, activity->state().player().optString("sex")),
            19, cream, 700, droid::Gravity::CENTER_VERTICAL | droid::Gravity::LEFT, 1);
  title->setTag(tag("tutorial.title"));
  h.add(c, title, 46, 8, 201, 28);
  auto counter = words(activity, n + "/5", 14, gold, 700, droid::Gravity::CENTER, 1);
  counter->setBackground(
      NativeGameplayWindows::box(activity, static_cast<int>(0xFF23152Fu), 0, 12));
  h.add(c, counter, 254, 10, 48, 24);
  auto body = words(activity, activity->t(step == 1 ? "tutorial.text1pc" : "tutorial.text" + n), 16,
                    cream, 500, droid::Gravity::CENTER_VERTICAL | droid::Gravity::LEFT, 2);
  body->setTag(tag("tutorial.text"));
  h.add(c, body, 16, 40, 284, 40);

  // The card's buttons can outlast the tutorial, so each press first checks that the cell exists
  // and still holds an address.
  const std::weak_ptr<NativeTutorial*> weak = self_;
  auto later = [weak](void (NativeTutorial::*step)()) {
    return droid::Runnable([weak, step] {
      if (auto held = weak.lock(); held && *held) ((**held).*step)();
    });
  };
  auto skip =
      NativeHud::button(activity, activity->t("tutorial.skip"), later(&NativeTutorial::finish));
  skip->setTag(tag("tutorial.skip"));
  skip->setBackgroundColor(0);
  skip->setPadding(0, 0, 0, 0);
  h.add(c, skip, 7, H - 48, 78, 38);

  // Only steps 2 to 4 have a target. These words move on without the control being used, by
  // calling `advance` directly and not through `practice`.
  if (!control.empty()) {
    auto click = words(activity, activity->t("tutorial.click"), 16, gold, 700,
                       droid::Gravity::CENTER_VERTICAL | droid::Gravity::RIGHT, 1);
    click->setTag(tag("tutorial.click"));
    click->setClickable(true);
    const droid::Runnable go = later(&NativeTutorial::advance);
    click->setOnClickListener([go](droid::View*) { go.run(); });
    h.add(c, click, 152, H - 48, 147, 38);
  }
  if (step == 5) {
    // The `cell` numbers follow the sheet's order, not the order on the card. The last text ends
    // at 200 + 102 = 302, inside the card's 316.
    static constexpr struct {
      const char* key;
      int cell;
      float iconX, textX, textWidth;
    } kItems[] = {{"tutorial.quest", 1, 14, 40, 64},
                  {"tutorial.info", 0, 104, 130, 44},
                  {"tutorial.turnin", 2, 174, 200, 102}};
    for (const auto& item : kItems) {
      if (auto picture = icon(item.cell)) h.add(c, picture, item.iconX, 87, 24, 24);
      auto text = words(activity, activity->t(item.key), 14, cream, 700,
                        droid::Gravity::CENTER_VERTICAL | droid::Gravity::LEFT, 1);
      text->setTag(tag(item.key));
      h.add(c, text, item.textX, 87, item.textWidth, 24);
    }
  }
  if (step == 1 || step == 5) {
    auto next =
        NativeHud::button(activity, activity->t(step == 1 ? "tutorial.start" : "tutorial.play"),
                          later(&NativeTutorial::advance));
    next->setTag(tag("tutorial.next"));
    next->setTextColor(static_cast<int>(0xFF23152Fu));
    // Unit 0 means raw pixels, so the size follows the HUD's scale and not the system's font
    // setting.
    next->setTextSize(0, static_cast<float>(h.px(15)));
    next->setBackground(pill(h, static_cast<int>(0xFFFFED91u), static_cast<int>(0xFFFFB637u), 13,
                             static_cast<int>(0xFFFFEFAAu)));
    h.add(c, next, 182, H - 48, 120, 38);
  }
}

// Adds the frame and the arrow to the layer and returns the corner for a card of height `H`. The
// layer must already exist, and the HUD must have the control.
droid::RectF NativeTutorial::highlight(NativeHud& h, const std::string& control, float H) {
  const std::shared_ptr<droid::View> v = h.keybindControl(control);
  const auto* params =
      dynamic_cast<const droid::FrameLayout::LayoutParams*>(v->getLayoutParams().get());
  const float unit = h.unit;
  // Layout margins and sizes are in pixels; dividing by the unit turns them into the HUD units
  // used below.
  const float X = params ? static_cast<float>(params->leftMargin) / unit : 0;
  const float Y = params ? static_cast<float>(params->topMargin) / unit : 0;
  const float W = params ? static_cast<float>(params->width) / unit : 0;
  const float Hc = params ? static_cast<float>(params->height) / unit : 0;
  const float cx = X + W / 2, cy = Y + Hc / 2;
  // The bag is the exception in portrait: its arrow and card go below it, while those of the other
  // controls go above.
  const bool bag = control == "inventory";

  auto glow = std::make_shared<Glow>(activity, h.content);
  glow->setTag(tag("tutorial.frame"));
  auto frame = pill(h, 0x2CFFEF91, 0x11FFDF79, bag ? 14 : W, static_cast<int>(0xFFFFD469u));
  // Replaces the thinner outline that `pill` has just set.
  frame->setStroke(std::max(1, h.px(3)), static_cast<int>(0xFFFFD469u));
  glow->setBackground(frame);
  h.add(layer.get(), glow, X - 4, Y - 4, W + 8, Hc + 8);

  const float d = bag ? 1 : -1;
  const bool portrait = h.geometry.portrait;
  float ax, ay, rotation;
  if (portrait) {
    ax = cx;
    // Puts the arrow's centre 22 past the control's edge. For a height of 60 the offset is (44 +
    // 60) / 2 = 52 from the centre; turned upright, the 26 long arrow then fills 9 to 35 of the 44
    // wide gap before the card.
    ay = cy + d * (44 + Hc) / 2;
    rotation = bag ? -90.0f : 90.0f;
  } else {
    ax = X - 22;
    ay = cy;
    rotation = 0;
  }
  auto arrow = std::make_shared<Pointer>(activity, h.content);
  arrow->setRotation(rotation);
  arrow->contentDescription = activity->t("tutorial.click");
  arrow->setTag(tag("tutorial.arrow"));
  const std::weak_ptr<NativeTutorial*> weak = self_;
  // Goes through `practice` with the control's name, so an arrow left from an earlier step no
  // longer matches the target and changes nothing.
  arrow->setOnClickListener([weak, control](droid::View*) {
    if (auto held = weak.lock(); held && *held) (**held).practice(control);
  });
  h.add(layer.get(), arrow, ax - 13, ay - 11, 26, 22);

  const float hudWidth = h.geometry.width, hudHeight = h.geometry.height;
  if (portrait) {
    // 158 is half the card and 324 is the card plus a margin of 8. With a HUD 400 wide and a
    // control centred at 350, the wish is 192 but the limit is 76, so the card ends at 392.
    const float x = std::min(hudWidth - 324, std::max(8.0f, cx - 158));
    return droid::RectF(x, bag ? Y + Hc + 44 : Y - 44 - H, 0, 0);
  }
  // The row of buttons is centred 29 above the card's bottom, so this offset brings it level with
  // the arrow, unless the 8 unit margins at top or bottom push the card away.
  const float top = std::min(hudHeight - H - 8, std::max(8.0f, cy - H + 28));
  // Starting at X - 360, the card ends 44 left of the control, leaving room for the arrow, before
  // other controls push it further left.
  return droid::RectF(clearOfControls(h, X - 360, top, kCardWidth, H), top, 0, 0);
}

void NativeTutorial::connected(bool online) {
  isConnected = online;
  sync(false);
}

// Returns whether the event was taken. Steps 2 to 4 accept only their own target: at step 3 "loot"
// leads to step 4, while "inventory" is refused. Steps 1 and 5 accept only an empty event.
bool NativeTutorial::practice(const std::string& event) {
  if (!layer) return false;
  if (step >= 2 && step <= 4) {
    if (event != target()) return false;
    ++step;
    sync(true);
    return true;
  }
  if (!event.empty()) return false;
  advance();
  return true;
}

// Returns true when the key is used up. A repeat from a held key is used up too but does not act,
// so holding Enter can't confirm a card by itself. In steps 2 to 4 Enter is left to others.
bool NativeTutorial::shortcut(int keyCode, bool repeat) {
  if (!layer) return false;
  if (keyCode == KeyEvent::KEYCODE_ESCAPE || keyCode == KeyEvent::KEYCODE_BACK) {
    if (!repeat) finish();
    return true;
  }
  if ((keyCode == KeyEvent::KEYCODE_ENTER || keyCode == KeyEvent::KEYCODE_NUMPAD_ENTER) &&
      (step == 1 || step == 5)) {
    if (!repeat) advance();
    return true;
  }
  return false;
}

// Moves on without asking whether the control was used. Step 5 is the last, so it finishes there.
void NativeTutorial::advance() {
  if (step == 5) {
    finish();
    return;
  }
  ++step;
  sync(true);
}

// Skipping, Escape and completing the last step all end here, so each of them stores the tutorial
// as done. With `step` at 0, the `sync` only removes the layer.
void NativeTutorial::finish() {
  if (activity->preferences) {
    activity->preferences->edit().putBoolean(activity->state().key("tutorialDone"), true).apply();
  }
  step = 0;
  sync(true);
}

// Leaves the stored flag as it is, so a replay broken off by a restart doesn't start again by
// itself once the flag has been set.
void NativeTutorial::replay() {
  step = 1;
  sync(true);
}

// These names serve both as the HUD's control names and as the events `practice` waits for, so the
// two must stay the same. An empty name marks a step without a control.
std::string NativeTutorial::target() const {
  switch (step) {
    case 2:
      return "target";
    case 3:
      return "loot";
    case 4:
      return "inventory";
    default:
      return "";
  }
}

}  // namespace orvek
