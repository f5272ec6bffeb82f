// Gravity placement, dimension units, touch thresholds, motion events,
// outline providers and the tree observer.

#include "droid/view/view_misc.h"

#include <algorithm>

#include "droid/lang/pooled_copy.h"
#include "droid/view/view.h"

namespace droid {

// ---------------------------------------------------------------------------
// Gravity.

namespace {

// One axis of a placement: `bits` are the axis's two gravity bits (1 start,
// 2 end, 3 fill, 0 centre), [lo, hi) the container's extent on it.
void placeAxis(int bits, bool clip, int size, int lo, int hi, int adjust, int& outLo, int& outHi) {
  // In a container from 0 to 100 with size 30 and adjust 5, start gives 5 to 35, end gives 65 to
  // 95 and centre gives 40 to 70. Fill ignores size and shifts both edges, giving 5 to 105.
  switch (bits) {
    case 1:
      outLo = lo + adjust;
      outHi = outLo + size;
      // Start and end clip only the edge opposite the one they are anchored to; the anchored edge
      // stays where adjust put it.
      if (clip && outHi > hi) outHi = hi;
      break;
    case 2:
      outHi = hi - adjust;
      outLo = outHi - size;
      if (clip && outLo < lo) outLo = lo;
      break;
    case 3:
      outLo = lo + adjust;
      outHi = hi + adjust;
      break;
    default:
      // An object larger than the container hangs over on both sides: size 140 in 0 to 100 gives
      // -20 to 120, and clipping trims that to 0 to 100.
      outLo = lo + (hi - lo - size) / 2 + adjust;
      outHi = outLo + size;
      if (clip) {
        outLo = std::max(outLo, lo);
        outHi = std::min(outHi, hi);
      }
      break;
  }
}

}  // namespace

void Gravity::apply(int gravity, int w, int h, const Rect& container, int xAdj, int yAdj,
                    Rect& out) {
  // The mask drops each axis's lowest bit and keeps the two pull bits: LEFT 0x03 becomes 1, RIGHT
  // 0x05 becomes 2, FILL_HORIZONTAL 0x07 becomes 3. CENTER_HORIZONTAL and no gravity both become 0
  // and are centred.
  placeAxis((gravity & 0x06) >> 1, (gravity & CLIP_HORIZONTAL) != 0, w, container.left,
            container.right, xAdj, out.left, out.right);
  placeAxis((gravity & 0x60) >> 5, (gravity & CLIP_VERTICAL) != 0, h, container.top,
            container.bottom, yAdj, out.top, out.bottom);
}

int Gravity::getAbsoluteGravity(int gravity, int) {
  if ((gravity & RELATIVE_LAYOUT_DIRECTION) == 0) return gravity;
  // Other bits survive the change: END | TOP is 0x800035 and becomes 0x35, RIGHT | TOP. A relative
  // fill, 0x800007, matches START first and still ends as 0x07, because its remaining bit is kept.
  if ((gravity & START) == START) return (gravity & ~START) | LEFT;
  if ((gravity & END) == END) return (gravity & ~END) | RIGHT;
  return gravity & ~RELATIVE_LAYOUT_DIRECTION;
}

// ---------------------------------------------------------------------------
// Units and thresholds.

float TypedValue::applyDimension(int unit, float value, const DisplayMetrics& metrics) {
  // Physical units all use xdpi, also for vertical lengths. With an xdpi of 160, 72 points or 25.4
  // mm come to about 160 pixels; nothing is rounded here.
  switch (unit) {
    case COMPLEX_UNIT_PX:
      return value;
    case COMPLEX_UNIT_DIP:
      return value * metrics.density;
    case COMPLEX_UNIT_SP:
      return value * metrics.scaledDensity;
    case COMPLEX_UNIT_PT:
      return value * metrics.xdpi * 0.013888889f;
    case COMPLEX_UNIT_IN:
      return value * metrics.xdpi;
    case COMPLEX_UNIT_MM:
      return value * metrics.xdpi * 0.03937008f;
    default:
      return 0;
  }
}

ViewConfiguration ViewConfiguration::get(const Context* context) {
  float d = t2::densityOf(context);
  ViewConfiguration config;
  // Adding 0.5 before the cast rounds to the nearest whole number: density 1.5 gives 12, 75 and
  // 12000.
  config.touchSlop = static_cast<int32_t>(d * 8.0f + 0.5f);
  config.minimumFlingVelocity = static_cast<int32_t>(d * 50.0f + 0.5f);
  config.maximumFlingVelocity = static_cast<int32_t>(d * 8000.0f + 0.5f);
  return config;
}

// ---------------------------------------------------------------------------
// Motion events.

std::shared_ptr<MotionEvent> MotionEvent::obtain(long long downTime, long long eventTime,
                                                 int action, float x, float y, int metaState) {
  auto event = std::make_shared<MotionEvent>();
  event->downTime = downTime;
  event->eventTime = eventTime;
  event->action = action;
  event->metaState = metaState;
  event->pointers.push_back(Pointer{0, x, y, TOOL_TYPE_FINGER});
  return event;
}

std::shared_ptr<MotionEvent> MotionEvent::obtain(const MotionEvent& other) {
  // The copy has its own pointers vector, so changing one event's action or positions leaves the
  // other alone.
  return std::make_shared<MotionEvent>(other);
}

// ---------------------------------------------------------------------------
// Outline providers.

namespace {

class BackgroundOutline : public ViewOutlineProvider {
 public:
  void getOutline(View& view, Outline& outline) override {
    // The background is read on each call, so replacing it changes the next outline without a new
    // provider.
    if (view.background) {
      view.background->getOutline(outline);
      return;
    }
    outline.kind = Outline::RECTANGLE;
    outline.rect = Rect(0, 0, view.getWidth(), view.getHeight());
    outline.radius = 0;
    outline.alpha = 0;
  }
};

// Leaves alpha as the caller passed it, unlike the fallback of BackgroundOutline, which sets it to
// 0.
class BoundsOutline : public ViewOutlineProvider {
 public:
  void getOutline(View& view, Outline& outline) override {
    outline.kind = Outline::RECTANGLE;
    outline.rect = Rect(0, 0, view.getWidth(), view.getHeight());
    outline.radius = 0;
  }
};

class PaddedBoundsOutline : public ViewOutlineProvider {
 public:
  void getOutline(View& view, Outline& outline) override {
    outline.kind = Outline::RECTANGLE;
    // A view 100 wide with left padding 10 and right padding 20 gives a rectangle from 10 to 80.
    outline.rect = Rect(view.paddingLeft, view.paddingTop, view.getWidth() - view.paddingRight,
                        view.getHeight() - view.paddingBottom);
    outline.radius = 0;
  }
};

}  // namespace

// The three providers keep no state of their own and take the view as an argument, so one instance
// of each can serve many views.
const std::shared_ptr<ViewOutlineProvider> ViewOutlineProvider::BACKGROUND =
    std::make_shared<BackgroundOutline>();
const std::shared_ptr<ViewOutlineProvider> ViewOutlineProvider::BOUNDS =
    std::make_shared<BoundsOutline>();
const std::shared_ptr<ViewOutlineProvider> ViewOutlineProvider::PADDED_BOUNDS =
    std::make_shared<PaddedBoundsOutline>();

// ---------------------------------------------------------------------------
// Tree observer.

namespace {
// Removes one registration at most; an item that is not in the list changes nothing. The listeners
// are shared pointers, so equality means the same function object.
template <class List, class Item>
void eraseFirst(List& list, const Item& item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}
}  // namespace

void ViewTreeObserver::addOnGlobalLayoutListener(const Runnable& listener) {
  // Duplicates are kept: a listener added twice runs twice and needs two removals.
  globalLayoutListeners.push_back(listener);
}
void ViewTreeObserver::removeOnGlobalLayoutListener(const Runnable& listener) {
  // Runnables are matched with sameAs, so removal needs the Runnable that was added or one that
  // sameAs accepts as equal to it.
  auto it = std::find_if(globalLayoutListeners.begin(), globalLayoutListeners.end(),
                         [&](const Runnable& r) { return r.sameAs(listener); });
  if (it != globalLayoutListeners.end()) globalLayoutListeners.erase(it);
}
void ViewTreeObserver::addOnPreDrawListener(const PreDrawListener& listener) {
  preDrawListeners.push_back(listener);
}
void ViewTreeObserver::removeOnPreDrawListener(const PreDrawListener& listener) {
  eraseFirst(preDrawListeners, listener);
}
void ViewTreeObserver::addOnWindowFocusChangeListener(const WindowFocusListener& listener) {
  windowFocusListeners.push_back(listener);
}
void ViewTreeObserver::removeOnWindowFocusChangeListener(const WindowFocusListener& listener) {
  eraseFirst(windowFocusListeners, listener);
}

void ViewTreeObserver::dispatchOnGlobalLayout() {
  // Listeners may add or remove others while they run. The walk uses the list as it was at the
  // start: an addition waits for the next dispatch, and a removed one still runs in this pass.
  PooledCopy copy(globalLayoutListeners);
  for (auto& listener : copy)
    if (!listener.empty()) listener.run();
}

bool ViewTreeObserver::dispatchOnPreDraw() {
  PooledCopy copy(preDrawListeners);
  bool cancel = false;
  // One refusal does not stop the walk; the remaining listeners still run. Null pointers and empty
  // functions are skipped and do not cancel.
  for (auto& listener : copy)
    if (listener && *listener && !(*listener)()) cancel = true;
  return cancel;
}

void ViewTreeObserver::dispatchOnWindowFocusChange(bool focused) {
  PooledCopy copy(windowFocusListeners);
  for (auto& listener : copy)
    if (listener && *listener) (*listener)(focused);
}

}  // namespace droid
