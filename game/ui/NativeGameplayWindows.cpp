#include "game/ui/NativeGameplayWindows.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_map>
#include <utility>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/content/assets.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/exceptions.h"
#include "droid/view/animator.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "droid/view/window_manager.h"
#include "game/i18n/I18n.h"
#include "game/session/GameContext.h"
#include "game/session/NativeHudGeometry.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/Immersive.h"
#include "game/ui/NativeFit.h"
#include "game/ui/NativeWindowGeometry.h"
#include "game/ui/TextGround.h"

namespace orvek {

namespace {

using droid::Gravity;

using droid::MeasureSpec;
using WindowParams = droid::WindowManager::LayoutParams;

using droid::LayoutParams;
constexpr int TRANSPARENT = 0x0106000D;
constexpr int BITMAP_UNIT_PX = 0;
const char* const WINDOW_FONT = "fonts/Roboto-variable.ttf";
// The editor actions of Tab and Shift+Tab.
constexpr int kActionNext = 5;
constexpr int kActionPrevious = 7;

int nearest(float x) { return static_cast<int>(std::floor(x + 0.5f)); }
int exactly(int size) { return MeasureSpec::makeMeasureSpec(size, MeasureSpec::EXACTLY); }
int unspecified() { return MeasureSpec::makeMeasureSpec(0, MeasureSpec::UNSPECIFIED); }

std::shared_ptr<droid::FrameLayout::LayoutParams> frameParams(int width, int height, int gravity) {
  return std::make_shared<droid::FrameLayout::LayoutParams>(width, height, gravity);
}

}  // namespace

// --- WindowFit ------------------------------------------------------------------

NativeGameplayWindows::WindowFit::WindowFit(GameContext* activity,
                                            const std::shared_ptr<droid::View>& view, int maximum,
                                            bool stretch)
    : droid::FrameLayout(activity), content(view), maxHeight(maximum), fill(stretch) {
  setClipChildren(false);
  addView(content, std::make_shared<droid::FrameLayout::LayoutParams>(LayoutParams::MATCH_PARENT,
                                                                      LayoutParams::WRAP_CONTENT));
}

NativeGameplayWindows::WindowFit::~WindowFit() = default;

void NativeGameplayWindows::WindowFit::onMeasure(int widthSpec, int) {
  const int w = MeasureSpec::getSize(widthSpec);
  content->measure(exactly(w), unspecified());
  int h = std::max(1, content->getMeasuredHeight());
  scale =
      forced > 0 ? forced : std::min(static_cast<float>(maxHeight) / static_cast<float>(h), 1.0f);
  if (fill && maxHeight > h) {
    content->measure(exactly(w), exactly(maxHeight));
    h = maxHeight;
  }
  setMeasuredDimension(w, nearest(static_cast<float>(h) * scale));
}

void NativeGameplayWindows::WindowFit::onLayout(bool, int left, int, int right, int) {
  const int width = right - left;
  content->layout(0, 0, width, content->getMeasuredHeight());
  content->setPivotX(static_cast<float>(width) * 0.5f);
  content->setPivotY(0);
  content->setScaleX(scale);
  content->setScaleY(scale);
}

// --- Pages ------------------------------------------------------------------------

NativeGameplayWindows::Pages::Pages(GameContext* activity, std::shared_ptr<droid::View> shrunk,
                                    std::shared_ptr<droid::View> measure)
    : droid::FrameLayout(activity), content(std::move(shrunk)), frame(std::move(measure)) {
  setClipChildren(false);
  addView(content);
  addView(frame);
}

NativeGameplayWindows::Pages::~Pages() = default;

void NativeGameplayWindows::Pages::onMeasure(int widthSpec, int) {
  const int w = MeasureSpec::getSize(widthSpec);
  frame->measure(exactly(w), unspecified());
  const int f = frame->getMeasuredHeight();
  content->measure(exactly(w), unspecified());
  const int c = content->getMeasuredHeight();
  const float e = static_cast<float>(f) / static_cast<float>(std::max(1, c));
  if (e < 1.0f) {
    scale = e;
    content->measure(exactly(nearest(static_cast<float>(w) / e)), unspecified());
  } else {
    scale = 1.0f;
  }
  setMeasuredDimension(w, f);
}

void NativeGameplayWindows::Pages::onLayout(bool, int, int, int, int) {
  content->layout(0, 0, content->getMeasuredWidth(), content->getMeasuredHeight());
  frame->layout(0, 0, frame->getMeasuredWidth(), frame->getMeasuredHeight());
  content->setPivotX(0);
  content->setPivotY(0);
  content->setScaleX(scale);
  content->setScaleY(scale);
}

// --- Room and bounded lists -----------------------------------------------------------

namespace {

// A scroll view as tall as its content up to a most.
class BoundedScroll : public droid::ScrollView {
 public:
  BoundedScroll(droid::Context* context, int most) : droid::ScrollView(context), most_(most) {}
  void onMeasure(int widthSpec, int heightSpec) override {
    droid::ScrollView::onMeasure(widthSpec, unspecified());
    const int height = std::min(getMeasuredHeight(), std::max(most_, 0));
    droid::ScrollView::onMeasure(widthSpec, exactly(height));
    (void)heightSpec;
  }

 private:
  int most_;
};

}  // namespace

NativeGameplayWindows::Room NativeGameplayWindows::room(GameContext* activity) {
  // The arithmetic of `open` for a window other than the skills and the
  // attributes: its width, the frame's inset and paddings, the most height.
  const auto [W, H] = activity->contentSize();
  const float s = activity->getResources().getDisplayMetrics().density * activity->hudScale;
  const NativeWindowGeometry g(static_cast<float>(W) / s, static_cast<float>(H) / s);
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  const int w = std::min(std::min(std::max(activity->hu(690), activity->dp(1120)),
                                  std::max(activity->dp(680), nearest(0.64f * W))),
                         W - activity->dp(32));
  const int o = activity->hu(g.inset);
  const int c = std::max(0, o - skin->u(8));
  const int top = std::max(activity->hu(g.top), c + skin->u(44) + activity->dp(6) - o);
  // From the window's top edge at full size (on the top line, or lower for
  // the map's fold toggle) to its margin at the bottom of the screen.
  const int closeRight =
      W / 2 + nearest(static_cast<float>(w) * 0.5f - static_cast<float>(skin->u(4)));
  const int line = topLine(activity);
  const int placedTop = std::max(
      line, clearOfMapToggle(activity, closeRight - skin->u(44), closeRight, line + c) - c);
  const int maximum =
      H - placedTop - std::max(activity->dp(8), nearest(0.02f * static_cast<float>(H)));
  return Room{w - 2 * activity->hu(g.side), maximum - o - top - activity->hu(g.bottom)};
}

std::shared_ptr<droid::ScrollView> NativeGameplayWindows::bounded(
    GameContext* activity, std::shared_ptr<droid::View> content, int most) {
  auto scroll = std::make_shared<BoundedScroll>(activity, most);
  scroll->addView(std::move(content), std::make_shared<droid::FrameLayout::LayoutParams>(
                                          LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  return scroll;
}

int NativeGameplayWindows::heightAt(droid::View* view, int width) {
  view->measure(exactly(width), unspecified());
  return view->getMeasuredHeight();
}

// --- The shell ----------------------------------------------------------------------

bool NativeGameplayWindows::portrait(GameContext* activity) {
  const auto [width, height] = activity->contentSize();
  return width < height;
}

int NativeGameplayWindows::topLine(GameContext* activity) {
  return nearest(0.12f * static_cast<float>(activity->contentSize().second));
}

int NativeGameplayWindows::readable(GameContext* activity) {
  const auto [W, H] = activity->contentSize();
  // Never under 11 pixels: a smaller screen keeps the size and scrolls.
  return std::max(SMALLEST, nearest(static_cast<float>(SMALLEST) *
                                    static_cast<float>(std::max(1, std::min(W, H))) / 720.0f));
}

float NativeGameplayWindows::smallestText(droid::View* view, bool withInvisible) {
  if (view == nullptr || view->getVisibility() == droid::View::GONE) return 0;
  if (!withInvisible && view->getVisibility() != droid::View::VISIBLE) return 0;
  float least = 0;
  if (auto* text = dynamic_cast<droid::TextView*>(view)) {
    if (!text->text.toString().empty() || !text->hint.toString().empty()) {
      least = text->effectiveTextSize();
    }
  }
  if (auto* group = dynamic_cast<droid::ViewGroup*>(view)) {
    for (int i = 0; i < group->getChildCount(); ++i) {
      const float child = smallestText(group->getChildAt(i), withInvisible);
      if (child > 0) least = least > 0 ? std::min(least, child) : child;
    }
  }
  return least;
}

float NativeGameplayWindows::legibleUnit(float unit, float smallestText) {
  return smallestText > 0 ? std::max(unit, static_cast<float>(SMALLEST) / smallestText) : unit;
}

int NativeGameplayWindows::clearOfMapToggle(GameContext* activity, int left, int right, int top) {
  const auto [W, H] = activity->contentSize();
  const float density = activity->getResources().getDisplayMetrics().density;
  if (W < 1 || H < 1 || !(density > 0)) return top;
  const NativeHudGeometry hud(W, H, density);
  const NativeHudGeometry::Bounds toggle = hud.mapToggleBounds();
  const int toggleLeft = nearest(toggle.x * hud.unit);
  const int toggleRight = nearest((toggle.x + toggle.width) * hud.unit);
  const int toggleBottom = nearest((toggle.y + toggle.height) * hud.unit);
  if (right <= toggleLeft || left >= toggleRight) return top;
  return std::max(top, toggleBottom + activity->dp(4));
}

// The size and scale of the window shown under the key, if it is showing.
void NativeGameplayWindows::keptSize(GameContext* activity, const std::string& key, int& keptHeight,
                                     int& keptWidth, int& keptMaximum, float& keptScale) {
  WindowShell& windows = activity->windows();
  if (windows.openDialog && windows.windowKey == key && windows.openDialog->isShowing()) {
    droid::View* shell = shellOf(windows.openDialog.get());
    if (auto* fit = dynamic_cast<WindowFit*>(shell)) {
      keptHeight = fit->getMeasuredHeight();
      keptWidth = fit->getMeasuredWidth();
      keptMaximum = fit->maxHeight;
      keptScale = fit->scale;
    } else if (auto* docked = dynamic_cast<NativeFit*>(shell)) {
      keptHeight = docked->requestedHeight;
      keptWidth = docked->requestedWidth;
      keptScale = docked->scale;
    }
  }
}

// The window's column in its frame, padded below the close button.
std::shared_ptr<droid::LinearLayout> NativeGameplayWindows::framedColumn(
    GameContext* activity, const std::shared_ptr<CartoonSkin>& skin, const std::string& key,
    bool skills, const NativeWindowGeometry& g, int c, int o) {
  auto column = activity->col();
  auto frame = skin->frame();
  if (key == "pass") {
    // The world shows through the lighter frame, but not through its
    // texts.
    frame->setAlpha(165);
    TextGround::under(*column, frame, skin->frame());
  } else {
    column->setBackground(frame);
  }
  const int top = skills ? activity->hu(g.top)
                         : std::max(activity->hu(g.top), c + skin->u(44) + activity->dp(6) - o);
  column->setPadding(activity->hu(g.side), top, activity->hu(g.side), activity->hu(g.bottom));
  return column;
}

// The content in its scrolling area inside the column, and the ribbon with
// the title.
void NativeGameplayWindows::frameContent(GameContext* activity,
                                         const std::shared_ptr<CartoonSkin>& skin,
                                         const std::shared_ptr<droid::FrameLayout>& root,
                                         const std::shared_ptr<droid::LinearLayout>& column,
                                         const std::shared_ptr<droid::View>& inner,
                                         const std::string& title, bool ownScroll, bool skills,
                                         int w, int W, int H, int o, int windowHeight, int chrome) {
  // The content scrolls inside the frame when it is taller than the
  // window: its text keeps its size. Content with a scrolling part of its
  // own (below a tab strip that stays) gets the room and scrolls that.
  std::shared_ptr<droid::FrameLayout> area;
  if (ownScroll) {
    area = std::make_shared<droid::FrameLayout>(activity);
    area->addView(inner, std::make_shared<droid::FrameLayout::LayoutParams>(
                             LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT));
  } else {
    area = std::make_shared<droid::ScrollView>(activity);
    if (inner) {
      area->addView(inner, std::make_shared<droid::FrameLayout::LayoutParams>(
                               LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
    }
  }
  area->setTag(droid::Obj(std::string(CONTENT_TAG)));
  column->addView(area, std::make_shared<droid::LinearLayout::LayoutParams>(
                            LayoutParams::MATCH_PARENT, windowHeight - chrome));

  auto columnParams = frameParams(LayoutParams::MATCH_PARENT,
                                  skills ? windowHeight - o : LayoutParams::WRAP_CONTENT, -1);
  columnParams->topMargin = o;
  root->addView(column, columnParams);

  const float k = W < H ? 0.95f : 0.8f;
  const int ribbonWidth = std::min({w - 2 * (skin->u(44) + skin->u(4)), activity->hu(350),
                                    nearest(static_cast<float>(w - activity->hu(36)) * k)});
  root->addView(skin->ribbon(title, 26),
                frameParams(ribbonWidth, skin->u(52), Gravity::TOP | Gravity::CENTER_HORIZONTAL));
}

// The close button.
void NativeGameplayWindows::closeButton(const std::shared_ptr<CartoonSkin>& skin,
                                        const std::shared_ptr<droid::FrameLayout>& root,
                                        const std::weak_ptr<GameContext>& owner, int c) {
  auto close = skin->close(droid::Runnable([owner] {
    if (auto self = owner.lock()) self->windows().closeDialog();
  }));
  auto closeParams = frameParams(skin->u(44), skin->u(44), Gravity::TOP | Gravity::RIGHT);
  closeParams->topMargin = c;
  closeParams->rightMargin = skin->u(4);
  root->addView(close, closeParams);
}

// Shows the dialog: its fit, its dismissal, its size and where it stands.
void NativeGameplayWindows::showWindow(GameContext* activity,
                                       const std::shared_ptr<droid::Dialog>& dialog,
                                       const std::shared_ptr<droid::FrameLayout>& root,
                                       const std::weak_ptr<GameContext>& owner,
                                       const std::string& key, const std::shared_ptr<bool>& opened,
                                       bool skills, int w, int windowHeight, int maximum,
                                       float scale, int W, int H, int placedTop) {
  if (skills) {
    dialog->setContentView(std::make_shared<NativeFit>(activity, root, w, windowHeight));
  } else {
    auto fit = std::make_shared<WindowFit>(activity, root, maximum, false);
    fit->forced = scale;
    dialog->setContentView(fit);
  }

  droid::Dialog* identity = dialog.get();
  dialog->setOnDismissListener([owner, identity, key, opened](droid::Dialog*) {
    const std::shared_ptr<GameContext> self = owner.lock();
    if (!self) return;
    if (self->windows().openDialog.get() == identity) {
      self->windows().openDialog.reset();
      self->windows().windowKey.clear();
    }
    // A window that never opened was never the player's to close.
    if (*opened) self->windows().npcDismissed(key);
  });

  Immersive::show(dialog.get());
  // A notice stands over the window from the moment it shows, not only
  // once the window is first drawn.
  activity->notices().raiseNotice();
  droid::Window* window = dialog->getWindow();
  window->setBackgroundDrawableResource(TRANSPARENT);
  if (skills) {
    window->setLayout(nearest(static_cast<float>(w) * scale),
                      nearest(static_cast<float>(windowHeight) * scale));
  } else {
    window->setLayout(w, LayoutParams::WRAP_CONTENT);
  }

  WindowParams attributes = window->getAttributes();
  if (skills) {
    dialog->setCanceledOnTouchOutside(false);
    attributes.flags |= WindowParams::FLAG_NOT_TOUCH_MODAL;
    attributes.dimAmount = 0;
    if (W < H) {
      attributes.gravity = Gravity::TOP | Gravity::CENTER_HORIZONTAL;
      attributes.x = 0;
      attributes.y = placedTop;
    } else {
      attributes.gravity = Gravity::RIGHT | Gravity::CENTER_VERTICAL;
      attributes.x = activity->hu(8);
      attributes.y = 0;
    }
  } else {
    attributes.dimAmount = key == "pass" ? 0.14f : 0.42f;
    attributes.gravity = Gravity::TOP | Gravity::CENTER_HORIZONTAL;
    attributes.y = placedTop;
  }
  window->setAttributes(attributes);
}

namespace {

// What a window's content asks of it at the column's inner width: its
// natural height, whether it has a scrolling part of its own, and the scale
// under which its smallest text would no longer be readable (0 for none).
struct ContentNeeds {
  int natural = 0;
  bool ownScroll = false;
  float readableScale = 0;
};

ContentNeeds needsOf(GameContext* activity, const std::shared_ptr<droid::View>& inner, int width) {
  ContentNeeds needs;
  // The content's natural height at the window's width.
  if (inner) {
    inner->measure(exactly(width), unspecified());
    needs.natural = inner->getMeasuredHeight();
  }

  // Content with a scrolling part of its own (a tab strip over a panel)
  // keeps its size on every tab: its panel scrolls.
  needs.ownScroll = inner && inner->findViewWithTag(droid::Obj(
                                 std::string(NativeGameplayWindows::SCROLLS_TAG))) != nullptr;
  const float smallest = needs.ownScroll ? 0.0f : NativeGameplayWindows::smallestText(inner.get());
  needs.readableScale =
      smallest > 0
          ? std::min(1.0f, static_cast<float>(NativeGameplayWindows::readable(activity)) / smallest)
          : 0.0f;
  return needs;
}

// The size a window opened again under the same key had.
struct KeptSize {
  int height = 0;
  int width = 0;
  int maximum = 0;
  float scale = 1.0f;
};

// Where a window stands (its top edge), the room below it, its scale and
// its height before the scale.
struct Placement {
  int top = 0;
  int room = 0;
  float scale = 1.0f;
  int height = 0;
};

using Sizing = NativeGameplayWindows::Sizing;

Placement placeWindow(GameContext* activity, const std::shared_ptr<CartoonSkin>& skin, bool skills,
                      Sizing sizing, int W, int H, int w, int c, const ContentNeeds& needs,
                      int chrome, float widthScale, const KeptSize& previous) {
  // Where the window stands and how high it may be, for a window shown at
  // a scale. A plain window's top edge is the same line for every window,
  // below the map's fold toggle; the docked skills window stands at the
  // edge clear of that toggle too. A window shown smaller has its close
  // button nearer its top edge and the screen's middle (a plain window
  // shrinks about its top centre, the docked one inside its corner).
  int placedTop = 0;
  int room = 0;
  const auto place = [&](float at) {
    const int closeOffset = nearest(static_cast<float>(c) * at);
    int closeLeft = 0;
    int closeRight = 0;
    int line = 0;
    if (skills && W >= H) {
      closeRight = W - activity->hu(8) - nearest(static_cast<float>(skin->u(4)) * at);
      closeLeft = closeRight - nearest(static_cast<float>(skin->u(44)) * at);
      line = activity->hu(8);
    } else {
      const float half = static_cast<float>(w) * 0.5f;
      closeRight = W / 2 + nearest((half - static_cast<float>(skin->u(4))) * at);
      closeLeft = W / 2 + nearest((half - static_cast<float>(skin->u(4) + skin->u(44))) * at);
      line = skills ? activity->hu(8) : NativeGameplayWindows::topLine(activity);
    }
    placedTop = std::max(line, NativeGameplayWindows::clearOfMapToggle(
                                   activity, closeLeft, closeRight, line + closeOffset) -
                                   closeOffset);
    if (skills) {
      room = W < H ? H - placedTop - activity->hu(8) : H - 2 * placedTop;
    } else {
      room = H - placedTop - std::max(activity->dp(8), nearest(0.02f * static_cast<float>(H)));
    }
    room = std::max(room, 1);
  };

  // The scale: content taller than the room is shrunk to fit it where its
  // smallest text stays readable at that scale, else it scrolls. A
  // window opened again under its key keeps its scale and its height,
  // growing downwards only where the room allows.
  const float widest = skills ? widthScale : 1.0f;
  bool kept = false;
  const auto scaleIn = [&] {
    kept = previous.height > 0 && previous.width == w && (skills || previous.maximum == room);
    if (kept && previous.scale > 0) return std::min(previous.scale, widest);
    if (needs.ownScroll || sizing != Sizing::Content) return widest;
    // Shrinking is worth it only where it brings the whole content into
    // view with its smallest text still readable; content that would
    // scroll anyway keeps its size and scrolls.
    const float fits =
        std::min(widest, static_cast<float>(room) / static_cast<float>(needs.natural + chrome));
    return fits >= needs.readableScale ? fits : widest;
  };
  // The place depends on the scale and the scale on the room the place
  // leaves: a few rounds settle both (a smaller scale only lowers the
  // window, which only shrinks the room).
  float scale = widest;
  for (int round = 0; round < 4; ++round) {
    place(scale);
    const float next = scaleIn();
    if (std::fabs(next - scale) < 0.0001f) break;
    scale = next;
  }
  place(scale);
  scale = std::min(scale, scaleIn());
  // Heights below are before the scale.
  const int unscaledRoom =
      std::max(chrome + 1, static_cast<int>(std::floor(static_cast<float>(room) / scale)));
  int least = 0;
  if (kept) {
    least = skills ? previous.height
                   : static_cast<int>(std::ceil(static_cast<float>(previous.height) / scale));
  }
  const int windowHeight =
      sizing == Sizing::Whole
          ? unscaledRoom
          : std::clamp(needs.natural + chrome, std::min(least, unscaledRoom), unscaledRoom);
  return Placement{placedTop, room, scale, windowHeight};
}

}  // namespace

void NativeGameplayWindows::open(GameContext* activity, const std::string& title,
                                 const std::shared_ptr<droid::View>& content,
                                 const std::string& key, Sizing sizing) {
  activity->stopMoving();
  // A window opened again under the key of the one it replaces (another
  // tab, another page, a rebuild after an answer) keeps the height the
  // player saw, growing only when its new content needs room: it never
  // shrinks or moves under the next click.
  // Its scale is kept as well, so that nothing in it changes size either.
  KeptSize kept;
  keptSize(activity, key, kept.height, kept.width, kept.maximum, kept.scale);
  activity->windows().closeDialog();

  auto dialog = std::make_shared<droid::Dialog>(activity, 0);
  activity->windows().openDialog = dialog;
  activity->windows().windowKey = key;
  // Set once the window is built and shown; a build that fails takes its
  // half-made window down without it.
  const auto opened = std::make_shared<bool>(false);
  try {
    const bool skills = key == "skills";
    const std::pair<int, int> screen = activity->contentSize();
    const int W = screen.first;
    const int H = screen.second;
    const float s = activity->getResources().getDisplayMetrics().density * activity->hudScale;
    const NativeWindowGeometry g(static_cast<float>(W) / s, static_cast<float>(H) / s);
    const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();

    const int w = skills || key == "attributes"
                      ? activity->hu(g.width)
                      : std::min(std::min(std::max(activity->hu(690), activity->dp(1120)),
                                          std::max(activity->dp(680), nearest(0.64f * W))),
                                 W - activity->dp(32));
    const int o = activity->hu(g.inset);
    const int c = std::max(0, o - skin->u(8));

    auto root = std::make_shared<droid::FrameLayout>(activity);
    root->setClipChildren(false);
    root->setClipToPadding(false);
    const std::shared_ptr<droid::LinearLayout> column =
        framedColumn(activity, skin, key, skills, g, c, o);
    // What the frame adds around the content: the overhang and the
    // column's paddings.
    const int chrome = o + column->getPaddingTop() + column->getPaddingBottom();

    std::shared_ptr<droid::View> inner = NativeFit::content(content);
    const ContentNeeds needs =
        needsOf(activity, inner, w - column->getPaddingLeft() - column->getPaddingRight());
    const float widthScale = skills ? NativeFit::ratio(activity, w, 1) : 1.0f;

    // Where the window stands, how high it may be and its scale.
    const Placement placed =
        placeWindow(activity, skin, skills, sizing, W, H, w, c, needs, chrome, widthScale, kept);
    const int placedTop = placed.top;
    const int windowHeight = placed.height;
    const int maximum = placed.room;
    const float scale = placed.scale;

    frameContent(activity, skin, root, column, inner, title, needs.ownScroll, skills, w, W, H, o,
                 windowHeight, chrome);

    // The window's listeners are held by the dialog, which the activity
    // holds: they point back at it weakly.
    const std::weak_ptr<GameContext> owner = activity->weak_from_this();
    closeButton(skin, root, owner, c);

    showWindow(activity, dialog, root, owner, key, opened, skills, w, windowHeight, maximum, scale,
               W, H, placedTop);
    *opened = true;
  } catch (...) {
    // Nothing may stay recorded (or on screen) of a window that failed to
    // build.
    if (activity->windows().openDialog == dialog) {
      activity->windows().openDialog.reset();
      activity->windows().windowKey.clear();
    }
    dialog->dismiss();
    throw;
  }
}

droid::View* NativeGameplayWindows::shellOf(droid::Dialog* dialog) {
  if (dialog == nullptr) return nullptr;
  auto* decor = dynamic_cast<droid::ViewGroup*>(dialog->getWindow()->getDecorView());
  auto* frame = decor && decor->getChildCount() > 0
                    ? dynamic_cast<droid::ViewGroup*>(decor->getChildAt(0))
                    : nullptr;
  return frame && frame->getChildCount() > 0 ? frame->getChildAt(0) : nullptr;
}

// --- Helpers ------------------------------------------------------------------------

std::shared_ptr<droid::Typeface> NativeGameplayWindows::font(GameContext* activity, int weight) {
  static std::shared_ptr<droid::Typeface> family;
  static std::unordered_map<int, std::shared_ptr<droid::Typeface>> weights;
  auto found = weights.find(weight);
  if (found != weights.end()) return found->second;
  if (!family) {
    family = droid::Typeface::createFromAsset(
        const_cast<droid::AssetManager&>(activity->getAssets()), WINDOW_FONT);
  }
  auto face = droid::Typeface::create(family, weight, false);
  weights.emplace(weight, face);
  return face;
}

void NativeGameplayWindows::fit(droid::TextView* view, int lines) {
  // A caption of one word shrinks on one line rather than break the word.
  const std::string& text = view->text.text;
  const bool oneWord = !text.empty() && text.find_first_of(" \t\n") == std::string::npos;
  view->setMaxLines(oneWord ? 1 : lines);
  const float size = view->effectiveTextSize();
  view->setAutoSizeTextTypeUniformWithConfiguration(std::max(1, nearest(size * 0.5f)),
                                                    std::max(2, nearest(size)), 1, BITMAP_UNIT_PX);
}

void NativeGameplayWindows::oneSize(droid::ViewGroup* row) {
  row->addOnLayoutChangeListener([](droid::View* view, int, int, int, int, int, int, int, int) {
    auto* group = dynamic_cast<droid::ViewGroup*>(view);
    if (!group) return;
    std::vector<droid::TextView*> captions;
    for (int i = 0; i < group->getChildCount(); ++i) {
      captions.push_back(dynamic_cast<droid::TextView*>(group->getChildAt(i)));
    }
    sameSizeNow(captions);
  });
}

void NativeGameplayWindows::oneSize(droid::ViewGroup* group,
                                    const std::vector<std::shared_ptr<droid::TextView>>& captions) {
  std::vector<std::weak_ptr<droid::TextView>> held(captions.begin(), captions.end());
  group->addOnLayoutChangeListener(
      [held = std::move(held)](droid::View*, int, int, int, int, int, int, int, int) {
        std::vector<std::shared_ptr<droid::TextView>> alive;
        std::vector<droid::TextView*> views;
        for (const auto& caption : held) {
          if (auto view = caption.lock()) {
            views.push_back(view.get());
            alive.push_back(std::move(view));
          }
        }
        sameSizeNow(views);
      });
}

void NativeGameplayWindows::sameSizeNow(const std::vector<droid::TextView*>& views) {
  std::vector<droid::TextView*> captions;
  float least = 0;
  for (droid::TextView* caption : views) {
    if (!caption || caption->autoSizeTextType == 0 ||
        caption->getVisibility() != droid::View::VISIBLE) {
      continue;
    }
    const float size = caption->effectiveTextSize();
    least = captions.empty() ? size : std::min(least, size);
    captions.push_back(caption);
  }
  for (droid::TextView* caption : captions) {
    if (caption->effectiveTextSize() - least > 0.5f) shrinkTo(caption, least);
  }
}

void NativeGameplayWindows::autoSize(droid::TextView* view, int least, int largest) {
  const int top = std::max(SMALLEST, largest);
  const int bottom = std::max(SMALLEST, least);
  if (bottom >= top) {
    view->setAutoSizeTextTypeWithDefaults(0);
    view->setTextSize(BITMAP_UNIT_PX, static_cast<float>(top));
  } else {
    view->setAutoSizeTextTypeUniformWithConfiguration(bottom, top, 1, BITMAP_UNIT_PX);
  }
}

void NativeGameplayWindows::shrinkTo(droid::TextView* view, float largest) {
  const int smallest = std::max(1, static_cast<int>(std::ceil(view->autoSizeMinTextSize)));
  const int top = std::max(smallest + 1, static_cast<int>(std::floor(largest)));
  view->setAutoSizeTextTypeUniformWithConfiguration(smallest, top, 1, BITMAP_UNIT_PX);
}

void NativeGameplayWindows::typeAtEnd(droid::EditText& field) {
  field.setSelection(droid::CharSequence(field.text).length());
  field.requestFocus();
}

void NativeGameplayWindows::pressOnEnter(droid::EditText& field,
                                         const std::shared_ptr<droid::View>& button) {
  const std::weak_ptr<droid::View> pressed = button;
  field.setOnEditorActionListener([pressed](droid::TextView*, int action, droid::KeyEvent*) {
    // The Tab keys' next and previous still move between fields.
    if (action == kActionNext || action == kActionPrevious) return false;
    const std::shared_ptr<droid::View> target = pressed.lock();
    if (!target || !target->isEnabled()) return false;
    target->performClick();
    return true;
  });
}

std::shared_ptr<droid::TextView> NativeGameplayWindows::text(GameContext* activity,
                                                             const std::string& text, float size,
                                                             int color, int weight) {
  return activity->windows().cartoon()->label(text, size, color, weight);
}

std::shared_ptr<droid::Button> NativeGameplayWindows::button(GameContext* activity,
                                                             const std::string& caption,
                                                             bool selected,
                                                             droid::Runnable action) {
  auto view = activity->windows().cartoon()->button(
      caption, selected ? CartoonSkin::Kind::Gold : CartoonSkin::Kind::Base, std::move(action));
  view->setSelected(selected);
  return view;
}

std::shared_ptr<droid::Button> NativeGameplayWindows::arrow(GameContext* activity, bool next,
                                                            droid::Runnable action,
                                                            const std::string& tag) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  auto view = skin->button("", CartoonSkin::Kind::Base, std::move(action));
  view->contentDescription = activity->t(next ? "main.shop.next" : "main.shop.previous");
  view->setForeground(std::make_shared<CartoonSkin::Chevron>(skin->palette.ink,
                                                             static_cast<float>(skin->u(3)), next));
  view->setTag(droid::Obj(tag));
  return view;
}

std::shared_ptr<droid::LinearLayout> NativeGameplayWindows::pager(GameContext* activity, int page,
                                                                  int pages,
                                                                  std::function<void(int)> onPage,
                                                                  const std::string& prefix) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  auto row = activity->row();
  row->setGravity(Gravity::CENTER);
  const int width = skin->u(64);
  const int height = skin->u(46);

  auto previous = arrow(activity, false, droid::Runnable([onPage, page] { onPage(page - 1); }),
                        prefix + ".previous");
  previous->setEnabled(page > 0);
  row->addView(previous, std::make_shared<droid::LinearLayout::LayoutParams>(width, height));

  auto label = skin->label(activity->t("main.ranking.page", activity->i18n->integer(page + 1),
                                       activity->i18n->integer(pages)),
                           15, skin->palette.label, 900);
  label->setGravity(Gravity::CENTER);
  fit(label.get(), 1);
  row->addView(label, std::make_shared<droid::LinearLayout::LayoutParams>(
                          0, LayoutParams::WRAP_CONTENT, 1.0f));

  auto next = arrow(activity, true, droid::Runnable([onPage, page] { onPage(page + 1); }),
                    prefix + ".next");
  next->setEnabled(page < pages - 1);
  row->addView(next, std::make_shared<droid::LinearLayout::LayoutParams>(width, height));
  return row;
}

void NativeGameplayWindows::full(GameContext* activity, droid::LinearLayout* layout,
                                 std::shared_ptr<droid::View> view, float margin) {
  auto params = std::make_shared<droid::LinearLayout::LayoutParams>(LayoutParams::MATCH_PARENT,
                                                                    LayoutParams::WRAP_CONTENT);
  params->topMargin = activity->hu(margin);
  layout->addView(view, params);
}

void NativeGameplayWindows::gap(GameContext* activity, droid::LinearLayout* layout, float height) {
  layout->addView(std::make_shared<droid::View>(activity),
                  std::make_shared<droid::LinearLayout::LayoutParams>(1, activity->hu(height)));
}

std::shared_ptr<droid::GradientDrawable> NativeGameplayWindows::box(GameContext* activity, int fill,
                                                                    int stroke, float radius) {
  auto drawable = std::make_shared<droid::GradientDrawable>();
  drawable->setColor(fill);
  drawable->setCornerRadius(static_cast<float>(activity->hu(radius)));
  if (stroke != 0) drawable->setStroke(std::max(1, activity->hu(1)), stroke);
  return drawable;
}

std::shared_ptr<droid::ImageView> NativeGameplayWindows::icon(
    GameContext* activity, const droid::JSONObject& description) {
  auto view = std::make_shared<droid::ImageView>(activity);
  view->setScaleType(droid::ImageView::FIT_CENTER);
  try {
    auto drawable = std::make_shared<droid::BitmapDrawable>(activity->icon(description));
    drawable->setGravity(Gravity::FILL);
    drawable->getPaint().setFilterBitmap(false);
    view->setImageDrawable(std::move(drawable));
  } catch (const std::exception&) {
    throw droid::IllegalStateException(activity->t("hud.art_error"), std::current_exception());
  }
  return view;
}

void NativeGameplayWindows::pulse(droid::View* view) {
  view->setScaleX(1.12f);
  view->setScaleY(1.12f);
  view->animate().scaleX(1.0f).scaleY(1.0f).setDuration(520).setStartDelay(60).start();
}

}  // namespace orvek
