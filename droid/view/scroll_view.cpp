/*
 * Turns touch and wheel input into scroll positions for a vertical and a horizontal container,
 * both built on the same helper functions. Touch handlers feed recent finger positions into a
 * per-view t2::ScrollState; on release these become a velocity, and a fast enough one starts a
 * fling that moves the view through posted animation steps. Reading the flinging flag has to come
 * before stopFling, which clears it. Hooks registered by the constructors let the general widget
 * code ask for clamping, report a scroll, or bring a descendant into view. Layout finishes
 * requests that arrived while sizes were out of date, and the vertical view also paints its own
 * fading bar.
 */
#include "droid/view/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "droid/graphics/drawable.h"
#include "droid/graphics/paint.h"
#include "droid/lang/system.h"

namespace droid {

namespace {

constexpr double kInflexion = 0.35;
// The two exponents below follow from this one: the duration exponent is kR - 1 and the distance
// exponent is kR / (kR - 1). Change them together, or the fling's length, time and easing no
// longer agree.
constexpr double kR = 2.3582018154259448;
constexpr double kDurationExponent = 1.3582018154259448;
constexpr double kDistanceExponent = 1.736267606656372;
constexpr int kMaxSamples = 20;

// Gives 1 for the vertical container, 2 for the horizontal one and 0 for other views; the hooks
// use 0 to leave ordinary views alone.
int kindOf(const View* view) {
  if (dynamic_cast<const ScrollView*>(view)) return 1;
  if (dynamic_cast<const HorizontalScrollView*>(view)) return 2;
  return 0;
}

// The cast is unchecked, so the view must be a ViewGroup. Only the first child counts as content,
// and the result is null when there is none.
View* childOf(const View* view) {
  auto* group = static_cast<const ViewGroup*>(view);
  return group->children.empty() ? nullptr : group->children[0].get();
}

struct Margins {
  int l = 0, t = 0, r = 0, b = 0;
};
// Layout params without margins, or missing ones, give four zeros.
Margins marginsOf(const View* child) {
  Margins m;
  if (auto* mp = dynamic_cast<const MarginLayoutParams*>(child->getLayoutParams().get()))
    m = {mp->leftMargin, mp->topMargin, mp->rightMargin, mp->bottomMargin};
  return m;
}

// The largest vertical offset: child height less the padded window, never below 0. A child of 1000
// in a view of 400 with padding 10 + 10 gives 1000 - 380 = 620.
int rangeY(const View* view) {
  View* child = childOf(view);
  if (!child) return 0;
  return std::max(0, child->getHeight() -
                         (view->getHeight() - view->getPaddingTop() - view->getPaddingBottom()));
}
int rangeX(const View* view) {
  View* child = childOf(view);
  if (!child) return 0;
  return std::max(
      0, child->getWidth() - (view->getWidth() - view->getPaddingLeft() - view->getPaddingRight()));
}

// Keeps an offset inside the content. With 380 available and a size of 1000, 700 becomes 620 and
// -5 becomes 0; content that fits gives 0 for whatever value is passed.
int clampAxis(int value, int available, int size) {
  if (available >= size || value < 0) return 0;
  if (value + available > size) return size - available;
  return value;
}

// Adjusts x and y in place. Ordinary views return true with both untouched, while a container
// without a child returns false, also without touching them.
bool clampHook(View* view, int& x, int& y) {
  if (kindOf(view) == 0) return true;
  View* child = childOf(view);
  if (!child) return false;
  x = clampAxis(x, view->getWidth() - view->getPaddingLeft() - view->getPaddingRight(),
                child->getWidth());
  y = clampAxis(y, view->getHeight() - view->getPaddingTop() - view->getPaddingBottom(),
                child->getHeight());
  return true;
}

// Keeps the bar at full strength for 300 ms from the latest scroll; the invalidate makes draw run
// and schedule the fade.
void changedHook(View* view) {
  if (kindOf(view) == 0) return;
  t2::state<t2::ScrollState>(view).barUntil = SystemClock::uptimeMillis() + 300;
  view->invalidate();
}

// Scrolls by the smallest amount that shows the target, or not at all if it is already visible or
// spans the whole window. With scrollY 100, height 400 and a target at 550 to 600, the window ends
// at 500, so it moves down by 100.
void scrollToChild(ScrollView* scroll, View* target) {
  RectF rect = t2::mapRectToAncestor(
      target,
      RectF(0, 0, static_cast<float>(target->getWidth()), static_cast<float>(target->getHeight())),
      scroll);
  // Adding the scroll offset turns window coordinates into content coordinates, which the
  // comparisons below need.
  rect.offset(static_cast<float>(scroll->getScrollX()), static_cast<float>(scroll->getScrollY()));
  Rect r;
  rect.round(r);
  View* child = childOf(scroll);
  if (!child) return;
  int screenTop = scroll->getScrollY();
  int screenBottom = screenTop + scroll->getHeight();
  bool taller = scroll->getHeight() < r.bottom - r.top;
  if (r.bottom > screenBottom && r.top > screenTop) {
    // A target taller than the window can't fit, so its top edge is aligned instead of its bottom
    // edge.
    int delta = taller ? r.top - screenTop : r.bottom - screenBottom;
    // Stops the move at the child's bottom edge.
    delta = std::min(delta, child->getBottom() - screenBottom);
    if (delta != 0) scroll->scrollBy(0, delta);
  } else if (r.top < screenTop && r.bottom < screenBottom) {
    // The upward case mirrors the one above: a taller target aligns its bottom edge, and the move
    // is limited to scrollY so that the offset stays at 0 or more.
    int up = taller ? screenBottom - r.bottom : screenTop - r.top;
    scroll->scrollBy(0, -std::min(up, scroll->getScrollY()));
  }
}

// Goes through the whole parent chain, so nested vertical containers each get to reveal the view;
// horizontal ones are skipped.
void intoViewHook(View* view) {
  for (ViewGroup* p = view->getParent(); p; p = p->getParent()) {
    auto* scroll = dynamic_cast<ScrollView*>(p);
    if (!scroll) continue;
    // Positions are stale while a layout is due, so the view is only remembered, weakly, and
    // onLayout does the scrolling. A later request replaces an earlier one.
    if (scroll->isLayoutRequested())
      t2::state<t2::ScrollState>(scroll).pendingChild = view->weak_from_this();
    else
      scrollToChild(scroll, view);
  }
}

void installHooks() {
  // A function-local static is initialised once, so later constructor calls find the hooks already
  // in place.
  static bool installed = [] {
    auto& hooks = t2::widgetHooks();
    hooks.scrollKind = kindOf;
    hooks.scrollClamp = clampHook;
    hooks.scrollChanged = changedHook;
    hooks.scrollIntoView = intoViewHook;
    return true;
  }();
  (void)installed;
}

// Records the first pointer's position along the scrolling axis. Events without a time use the
// current uptime, so that samples can still be compared.
void track(View* view, const MotionEvent& event, bool vertical) {
  auto& s = t2::state<t2::ScrollState>(view);
  long long time = event.getEventTime() != 0 ? event.getEventTime() : SystemClock::uptimeMillis();
  float pos = event.getPointerCount() == 0 ? 0.0f : vertical ? event.getY(0) : event.getX(0);
  s.samples.emplace_back(time, pos);
  // Dropping the oldest entry bounds the list; releaseVelocity looks only at its recent end.
  if (static_cast<int>(s.samples.size()) > kMaxSamples) s.samples.erase(s.samples.begin());
}

void clearSamples(View* view) { t2::state<t2::ScrollState>(view).samples.clear(); }

// Finger speed in pixels per second over the last 100 ms, limited to the platform's maximum fling
// speed. Going from 500 at 920 ms to 300 at 1000 ms gives -200 * 1000 / 80 = -2500. Fewer than two
// samples give 0.
float releaseVelocity(View* view) {
  auto& samples = t2::state<t2::ScrollState>(view).samples;
  if (samples.size() < 2) return 0;
  const auto& last = samples.back();
  // Steps back to the oldest sample still within 100 ms of the last, so a pause before release
  // isn't averaged with the faster motion before it.
  size_t start = samples.size() - 1;
  while (start > 0 && last.first - samples[start - 1].first <= 100) --start;
  const auto& first = samples[start];
  // Samples sharing one timestamp would divide by zero.
  if (last.first == first.first) return 0;
  float v = (last.second - first.second) * 1000.0f / static_cast<float>(last.first - first.first);
  float maxV = static_cast<float>(
      ViewConfiguration::get(view->getContext()).getScaledMaximumFlingVelocity());
  return std::clamp(v, -maxV, maxV);
}

// Clears the flag and removes the queued step, so a step that still gets to run returns early. It
// looks state up without requiring that any exists.
void stopFling(View* view) {
  auto* s = t2::findState<t2::ScrollState>(view);
  if (!s) return;
  s->flinging = false;
  t2::removeAnimation(s->flingStep);
}

// One animation frame of a fling. The position comes from elapsed time and not from the previous
// frame, so late frames skip ahead without changing where the fling ends. From 100 with distance
// 500, at half time e is about 0.195 and the position is 502.
void flingStep(const std::weak_ptr<View>& weak, bool vertical) {
  auto view = weak.lock();
  if (!view) return;
  auto* s = t2::findState<t2::ScrollState>(view.get());
  // The flag is set only with a duration above 0, so the division below has a nonzero divisor.
  if (!s || !s->flinging) return;
  double t = static_cast<double>(SystemClock::uptimeMillis() - s->flingStart) /
             static_cast<double>(s->flingDuration);
  double e;
  // Past the end, 1 - t would be negative, and pow of a negative base with a fractional exponent
  // is NaN; hence the fixed end values.
  if (t < 1) {
    e = std::pow(1 - t, kR);
  } else {
    e = 0;
    t = 1;
  }
  int position = s->flingFrom + static_cast<int>(std::lround((1 - e) * s->flingDistance));
  int range = vertical ? rangeY(view.get()) : rangeX(view.get());
  // Without a child the range is meaningless, so the view goes back to 0.
  int target = childOf(view.get()) ? std::clamp(position, 0, range) : 0;
  if (vertical)
    view->scrollTo(view->getScrollX(), target);
  else
    view->scrollTo(target, view->getScrollY());
  // The state is looked up afresh because scrollTo can run other code before it returns.
  s = t2::findState<t2::ScrollState>(view.get());
  if (!s) return;
  // The next frame is posted only while time is left and the clamp changed nothing; a position
  // outside the range means an edge was reached, which ends the fling.
  if (t >= 1)
    s->flinging = false;
  else if (position == target)
    t2::postAnimation(view.get(), s->flingStep);
  else
    s->flinging = false;
}

// Takes a scroll velocity in pixels per second, positive towards the end of the content, and works
// out duration and distance up front. At density 2 the deceleration is about 1557, so a velocity
// of 3000 gives x = 0.6745, a duration of 748 ms and a distance of about 786 pixels.
void fling(View* view, int velocity, bool vertical) {
  auto& s = t2::state<t2::ScrollState>(view);
  double deceleration = t2::densityOf(view->getContext()) * 160 * 386.08781049999993 * 0.84 * 0.015;
  double x = kInflexion * std::abs(velocity) / deceleration;
  // A velocity of 0 makes this minus infinity; both exponentials then yield 0 and no fling starts.
  double l = std::log(x);
  s.flingDuration = static_cast<long long>(1000 * std::exp(l / kDurationExponent));
  s.flingDistance = deceleration * std::exp(l * kDistanceExponent) * (velocity < 0 ? -1 : 1);
  s.flingStart = SystemClock::uptimeMillis();
  // Very small velocities truncate to 0 ms, which must not reach the division in flingStep.
  s.flinging = s.flingDuration > 0;
  s.flingFrom = vertical ? view->getScrollY() : view->getScrollX();
  std::weak_ptr<View> weak = view->weak_from_this();
  // The step is kept in the state so that stopFling can remove this same Runnable, and it holds
  // the view weakly so that a queued frame doesn't extend the view's life.
  s.flingStep = Runnable([weak, vertical] { flingStep(weak, vertical); });
  if (s.flinging) t2::postAnimation(view, s.flingStep);
}

// Called when a drag is recognised, so that an outer scrolling container doesn't take over the
// gesture halfway.
void askParentNotToIntercept(View* view) {
  if (auto* p = view->getParent()) p->requestDisallowInterceptTouchEvent(true);
}

// Translates a stable pointer id into its index in this event, since indexes shift as fingers
// lift. Both no id and an id not present give -1, which callers test as a negative index.
int findPointer(const MotionEvent& event, int id) {
  if (id == -1) return -1;
  for (int i = 0; i < event.getPointerCount(); ++i)
    if (event.getPointerId(i) == id) return i;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Vertical.

ScrollView::ScrollView(Context* context) : FrameLayout(context) {
  installHooks();
  // Focus goes to a descendant first, and the container takes it only if none accepts.
  setDescendantFocusability(FOCUS_AFTER_DESCENDANTS);
  setFocusable(true);
  verticalScrollBarEnabled = true;
}

void ScrollView::setScrollbarFadingEnabled(bool fading) {
  if (fading == scrollbarFading) return;
  scrollbarFading = fading;
  invalidate();
}

void ScrollView::setVerticalScrollbarThumbDrawable(std::shared_ptr<Drawable> drawable) {
  thumbDrawable = std::move(drawable);
  invalidate();
}

void ScrollView::setScrollBarSize(int size) {
  barSize = size;
  invalidate();
}

void ScrollView::setFillViewport(bool value) {
  if (value == fillViewport) return;
  fillViewport = value;
  // The flag is read in onMeasure, so a repaint alone would not show the change.
  requestLayout();
}

// Jumps to an end in one step; any direction but FOCUS_DOWN means the top. Returns false if
// already there. With the child's bottom at 1010, bottom padding 10, height 400 and scrollY 100,
// delta is 1020 - 500 = 520, giving 620.
bool ScrollView::fullScroll(int direction) {
  View* child = childOf(this);
  const int h = getHeight();
  int delta;
  if (direction == View::FOCUS_DOWN) {
    int bottomEdge = child ? child->getBottom() + paddingBottom : h;
    if (scrollY <= bottomEdge - h && scrollY + h >= bottomEdge) return false;
    delta = bottomEdge - (h + scrollY);
  } else {
    if (scrollY == 0) return false;
    delta = -scrollY;
  }
  scrollTo(scrollX, scrollY + delta);
  return true;
}

// A negative direction asks about scrolling up, others about scrolling down.
bool ScrollView::canScrollVertically(int direction) const {
  const int h = getHeight();
  View* child = childOf(this);
  int content = child ? child->getBottom() : h - paddingTop - paddingBottom;
  int range = content - h;
  if (range == 0) return false;
  if (direction < 0) return scrollY > 0;
  // The last pixel counts as the end: with a range of 600, 598 can still scroll down but 599
  // can't.
  return std::max(scrollY, 0) < range - 1;
}

// Measures normally first, then stretches a child that is too short when fillViewport is set. It
// never shrinks a taller child, and with an unspecified height there is no window to fill.
void ScrollView::onMeasure(int widthSpec, int heightSpec) {
  t2::frameMeasure(this, widthSpec, heightSpec, t2::ScrollAxis::Vertical);
  View* child = childOf(this);
  if (!fillViewport || MeasureSpec::getMode(heightSpec) == MeasureSpec::UNSPECIFIED || !child)
    return;
  Margins m = marginsOf(child);
  // The child's margins take up room too: a height of 400 with padding 20 and margins 30 in total
  // leaves 350 for the child.
  int available = getMeasuredHeight() - paddingTop - paddingBottom - m.t - m.b;
  if (child->getMeasuredHeight() < available)
    child->measure(getChildMeasureSpec(widthSpec, paddingLeft + paddingRight + m.l + m.r,
                                       child->getLayoutParams()->width),
                   MeasureSpec::makeMeasureSpec(available, MeasureSpec::EXACTLY));
}

// Children are placed first because revealing a pending view depends on their new positions.
void ScrollView::onLayout(bool, int l, int t, int r, int b) {
  t2::frameLayoutChildren(this, l, t, r, b, false);
  if (auto* s = t2::findState<t2::ScrollState>(this)) {
    auto pending = s->pendingChild.lock();
    // Cleared before scrolling so that the request is served once.
    s->pendingChild.reset();
    // The view may have been detached or moved elsewhere since the request, in which case its
    // position here means nothing.
    if (pending && pending->isAttachedToWindow() && t2::isSelfOrDescendant(pending.get(), this))
      scrollToChild(this, pending.get());
  }
  // Asks for the current position again, because a child that shrank can leave the old offset
  // beyond the new range.
  scrollTo(scrollX, scrollY);
}

// A positive wheel value moves towards the top, by 64 dp per unit: at density 2, -1 adds 128
// pixels to scrollY. It returns false when nothing moves, leaving the event unclaimed at the
// edges.
bool ScrollView::onGenericMotionEvent(MotionEvent& event) {
  if (event.getActionMasked() != MotionEvent::ACTION_SCROLL) return false;
  int delta = static_cast<int>(std::lroundf(t2::density() * 64 * event.axisVScroll));
  if (delta == 0) return false;
  int target = std::clamp(scrollY - delta, 0, rangeY(this));
  if (target == scrollY) return false;
  // A running fling computes positions from its own start and would overwrite the wheel's position
  // on its next frame.
  stopFling(this);
  scrollTo(scrollX, target);
  return true;
}

// Returning true takes the gesture away from the child. That happens once a finger has moved
// beyond the touch slop, or at once when it lands on content still flinging.
bool ScrollView::onInterceptTouchEvent(MotionEvent& event) {
  const int action = event.getActionMasked();
  const int slop = ViewConfiguration::get(context).getScaledTouchSlop();
  if (action == MotionEvent::ACTION_MOVE) {
    if (dragging) return true;
    if (scrollY == 0 && !canScrollVertically(1)) return false;
    int index = findPointer(event, activePointerId);
    if (index < 0) return dragging;
    float y = event.getY(index);
    if (std::abs(y - lastMotionY) > static_cast<float>(slop)) {
      dragging = true;
      // Restarting from here keeps the distance spent on the slop from appearing as a jump.
      lastMotionY = y;
      track(this, event, true);
      askParentNotToIntercept(this);
    }
    return dragging;
  }
  if (scrollY == 0 && !canScrollVertically(1)) return false;
  if (action == MotionEvent::ACTION_UP || action == MotionEvent::ACTION_CANCEL) {
    dragging = false;
    activePointerId = -1;
    clearSamples(this);
    return false;
  }
  if (action == MotionEvent::ACTION_DOWN) {
    float x = event.getX(), y = event.getY();
    View* child = childOf(this);
    // The child's edges are in content coordinates, so scrollY is subtracted to compare them with
    // the touch.
    if (child && child->getTop() - scrollY <= y && y < child->getBottom() - scrollY &&
        child->getLeft() <= x && x < child->getRight()) {
      lastMotionY = y;
      activePointerId = event.getPointerCount() > 0 ? event.getPointerId(0) : -1;
      // Samples of an earlier gesture would distort the release velocity.
      clearSamples(this);
      track(this, event, true);
      auto& s = t2::state<t2::ScrollState>(this);
      // Must be read before stopFling clears it. Touching moving content catches it as a drag, so
      // the child doesn't receive a click.
      dragging = s.flinging;
      stopFling(this);
      return dragging;
    }
    dragging = false;
    clearSamples(this);
    return false;
  }
  return dragging;
}

// Handles touches that no child took and those intercepted above, so it does its own slop check
// for drags not yet started.
bool ScrollView::onTouchEvent(MotionEvent& event) {
  const int action = event.getActionMasked();
  const auto config = ViewConfiguration::get(context);
  const int slop = config.getScaledTouchSlop();
  switch (action) {
    case MotionEvent::ACTION_DOWN: {
      if (!childOf(this)) return false;
      dragging = t2::state<t2::ScrollState>(this).flinging;
      if (dragging) askParentNotToIntercept(this);
      stopFling(this);
      lastMotionY = event.getY();
      activePointerId = event.getPointerCount() > 0 ? event.getPointerId(0) : -1;
      clearSamples(this);
      track(this, event, true);
      return true;
    }
    case MotionEvent::ACTION_MOVE: {
      int index = findPointer(event, activePointerId);
      if (index < 0) {
        track(this, event, true);
        return true;
      }
      float y = event.getY(index);
      float dy = lastMotionY - y;
      if (!dragging) {
        if (std::abs(dy) <= static_cast<float>(slop)) {
          track(this, event, true);
          return true;
        }
        askParentNotToIntercept(this);
        dragging = true;
        // Removes the slop from the first step so that content starts smoothly: with a slop of 16,
        // a dy of 20 scrolls 4 pixels.
        dy = dy > 0 ? dy - static_cast<float>(slop) : dy + static_cast<float>(slop);
      }
      lastMotionY = y;
      int target = std::clamp(scrollY + static_cast<int>(std::lroundf(dy)), 0, rangeY(this));
      // No movement, at an edge or from a dy that rounds to 0, discards the history. The track
      // call below then leaves one sample, so releasing right there gives velocity 0 and no fling.
      if (target == scrollY)
        clearSamples(this);
      else
        scrollTo(scrollX, target);
      track(this, event, true);
      return true;
    }
    case MotionEvent::ACTION_UP: {
      if (!dragging) return true;
      track(this, event, true);
      float v = releaseVelocity(this);
      if (std::abs(v) > static_cast<float>(config.getScaledMinimumFlingVelocity()) && childOf(this))
        fling(this, static_cast<int>(-v), true);
      activePointerId = -1;
      dragging = false;
      // Has to follow releaseVelocity, which reads these samples.
      clearSamples(this);
      return true;
    }
    case MotionEvent::ACTION_CANCEL:
      if (dragging && childOf(this)) {
        activePointerId = -1;
        dragging = false;
      }
      clearSamples(this);
      return true;
    default:
      track(this, event, true);
      return true;
  }
}

// Paints the bar after the content so that it lies on top. With height 400, no padding, content
// 1600, scrollY 600 and thickness 8, the thumb is 400 * 400 / 1600 = 100 long, travel is 300 and
// the offset is 300 * 600 / 1200 = 150.
void ScrollView::draw(Canvas& canvas) {
  View::draw(canvas);
  View* child = childOf(this);
  if (!verticalScrollBarEnabled || !child) return;
  const int content = child->getBottom() + paddingBottom;
  const int h = getHeight();
  if (content <= h) return;
  float f = 1.0f;
  if (scrollbarFading) {
    auto* s = t2::findState<t2::ScrollState>(this);
    if (!s) return;
    const long long now = SystemClock::uptimeMillis();
    // Full until barUntil, then linear to nothing over 250 ms; 100 ms into the fade gives 0.6.
    f = now < s->barUntil ? 1.0f : 1.0f - static_cast<float>(now - s->barUntil) / 250.0f;
    if (f <= 0) return;
    // Created once and reused, so that removeCallbacks below finds the one already queued.
    if (s->barFade.empty()) {
      std::weak_ptr<View> weak = weak_from_this();
      s->barFade = Runnable([weak] {
        if (auto v = weak.lock()) v->invalidate();
      });
    }
    // Several draws can happen during a fade; removing the earlier request leaves a single repaint
    // pending.
    removeCallbacks(s->barFade);
    // While the bar is held, one wake-up at the end of the hold is enough; during the fade a
    // repaint is needed every frame.
    if (now < s->barUntil)
      postDelayed(s->barFade, s->barUntil - now);
    else
      t2::postAnimation(this, s->barFade);
  }

  const int thickness = barSize > 0 ? barSize : static_cast<int>(t2::densityOf(context) * 4 + 0.5f);
  const int track = h - paddingTop - paddingBottom;
  // The minimum of twice the thickness keeps the thumb visible for very long content.
  const int thumb = std::max(
      2 * thickness, static_cast<int>(std::lroundf(static_cast<float>(track) * h / content)));
  const int travel = track - thumb;
  int offset = 0;
  // A thumb filling or exceeding the track leaves nothing to travel, and std::clamp needs an upper
  // bound that isn't below 0.
  if (travel >= 1)
    offset = std::clamp(
        static_cast<int>(std::lroundf(static_cast<float>(travel) * scrollY / (content - h))), 0,
        travel);
  // Adding the scroll offsets holds the bar still in the window while the content moves beneath
  // it.
  const float x1 = static_cast<float>(scrollX + getWidth() - paddingRight);
  const float y0 = static_cast<float>(scrollY + paddingTop + offset);
  if (thumbDrawable) {
    thumbDrawable->setBounds(static_cast<int>(x1) - thickness, static_cast<int>(y0),
                             static_cast<int>(x1), static_cast<int>(y0) + thumb);
    thumbDrawable->setAlpha(static_cast<int>(f * 255));
    thumbDrawable->draw(canvas);
    return;
  }
  Paint paint;
  paint.setFlags(3);
  // The plain bar is white and reaches an alpha of 92 at most, whereas a custom drawable goes up
  // to 255.
  int alpha = static_cast<int>(f * 92);
  paint.setColor(static_cast<int>((static_cast<unsigned>(alpha) << 24) | 0xFFFFFFu));
  canvas.drawRect(x1 - static_cast<float>(thickness), y0, x1, y0 + static_cast<float>(thumb),
                  paint);
}

// ---------------------------------------------------------------------------
// Horizontal.

HorizontalScrollView::HorizontalScrollView(Context* context) : FrameLayout(context) {
  installHooks();
  setDescendantFocusability(FOCUS_AFTER_DESCENDANTS);
  setFocusable(true);
}

void HorizontalScrollView::setFillViewport(bool value) {
  if (value == fillViewport) return;
  fillViewport = value;
  requestLayout();
}

// The sideways counterpart of the vertical version: 66 goes to the right edge and other values to
// the left. Returns false if already at that edge.
bool HorizontalScrollView::fullScroll(int direction) {
  View* child = childOf(this);
  const int w = getWidth();
  int delta;
  if (direction == 66) {
    int rightEdge = child ? child->getRight() + paddingRight : w;
    if (scrollX <= rightEdge - w && scrollX + w >= rightEdge) return false;
    delta = rightEdge - (w + scrollX);
  } else {
    if (scrollX == 0) return false;
    delta = -scrollX;
  }
  scrollTo(scrollX + delta, scrollY);
  return true;
}

// Negative asks about scrolling left, others right, with the last pixel again counted as the end.
bool HorizontalScrollView::canScrollHorizontally(int direction) const {
  const int w = getWidth();
  View* child = childOf(this);
  int content = child ? child->getRight() : w - paddingLeft - paddingRight;
  int range = content - w;
  if (range == 0) return false;
  if (direction < 0) return scrollX > 0;
  return std::max(scrollX, 0) < range - 1;
}

// With fillViewport set, a child narrower than the padded width less its margins is measured again
// at exactly that width; its height follows its own layout params.
void HorizontalScrollView::onMeasure(int widthSpec, int heightSpec) {
  t2::frameMeasure(this, widthSpec, heightSpec, t2::ScrollAxis::Horizontal);
  View* child = childOf(this);
  if (!fillViewport || MeasureSpec::getMode(widthSpec) == MeasureSpec::UNSPECIFIED || !child)
    return;
  Margins m = marginsOf(child);
  int available = getMeasuredWidth() - paddingLeft - paddingRight - m.l - m.r;
  if (child->getMeasuredWidth() < available)
    child->measure(MeasureSpec::makeMeasureSpec(available, MeasureSpec::EXACTLY),
                   getChildMeasureSpec(heightSpec, paddingTop + paddingBottom + m.t + m.b,
                                       child->getLayoutParams()->height));
}

void HorizontalScrollView::onLayout(bool, int l, int t, int r, int b) {
  View* child = childOf(this);
  int w = child ? child->getMeasuredWidth() : 0;
  int m = 0;
  if (child) {
    Margins mm = marginsOf(child);
    m = mm.l + mm.r;
  }
  Rect fg;
  if (foreground) foreground->getPadding(fg);
  // A foreground with larger padding than the view's own narrows the space on that side.
  int available = (r - l) - std::max(paddingLeft, fg.left) - std::max(paddingRight, fg.right);
  // The last argument tells whether the child overflows: width 400, padding 10 + 10 and margins 20
  // leave 360, so a child of 500 passes true.
  t2::frameLayoutChildren(this, l, t, r, b, available - m < w);
  scrollTo(scrollX, scrollY);
}

bool HorizontalScrollView::onGenericMotionEvent(MotionEvent& event) {
  if (event.getActionMasked() != MotionEvent::ACTION_SCROLL) return false;
  float amount =
      (event.getMetaState() & MotionEvent::META_SHIFT_ON) ? -event.axisVScroll : event.axisHScroll;
  int delta = static_cast<int>(std::lroundf(t2::density() * 64 * amount));
  if (delta == 0) return false;
  int target = std::clamp(scrollX + delta, 0, rangeX(this));
  if (target == scrollX) return false;
  scrollTo(target, scrollY);
  return true;
}

// Works like the vertical interception but follows the event's first pointer instead of
// remembering an id.
bool HorizontalScrollView::onInterceptTouchEvent(MotionEvent& event) {
  const int action = event.getActionMasked();
  const int slop = ViewConfiguration::get(context).getScaledTouchSlop();
  const float x = event.getX();
  switch (action) {
    case MotionEvent::ACTION_MOVE:
      if (dragging) return true;
      if (std::abs(x - lastMotionX) > static_cast<float>(slop)) {
        dragging = true;
        lastMotionX = x;
        track(this, event, false);
        askParentNotToIntercept(this);
      }
      return dragging;
    case MotionEvent::ACTION_UP:
    case MotionEvent::ACTION_CANCEL:
      dragging = false;
      clearSamples(this);
      return false;
    case MotionEvent::ACTION_DOWN:
      lastMotionX = x;
      clearSamples(this);
      track(this, event, false);
      // Taken before stopFling resets it, so that a touch during a fling becomes a drag straight
      // away.
      dragging = t2::state<t2::ScrollState>(this).flinging;
      stopFling(this);
      return dragging;
    default:
      return dragging;
  }
}

bool HorizontalScrollView::onTouchEvent(MotionEvent& event) {
  const int action = event.getActionMasked();
  const auto config = ViewConfiguration::get(context);
  const int slop = config.getScaledTouchSlop();
  const float x = event.getX();
  switch (action) {
    case MotionEvent::ACTION_DOWN:
      if (!childOf(this)) return false;
      dragging = t2::state<t2::ScrollState>(this).flinging;
      stopFling(this);
      lastMotionX = x;
      clearSamples(this);
      track(this, event, false);
      return true;
    case MotionEvent::ACTION_MOVE: {
      float dx = lastMotionX - x;
      if (!dragging) {
        if (std::abs(dx) <= static_cast<float>(slop)) {
          track(this, event, false);
          return true;
        }
        askParentNotToIntercept(this);
        dragging = true;
        // Only the distance beyond the slop scrolls, on either side: with a slop of 16, a dx of
        // -20 becomes -4.
        dx = dx > 0 ? dx - static_cast<float>(slop) : dx + static_cast<float>(slop);
      }
      lastMotionX = x;
      int target = std::clamp(scrollX + static_cast<int>(std::lroundf(dx)), 0, rangeX(this));
      // When the offset stays put, old samples go, so pushing against an edge builds up no fling
      // velocity.
      if (target == scrollX)
        clearSamples(this);
      else
        scrollTo(target, scrollY);
      track(this, event, false);
      return true;
    }
    case MotionEvent::ACTION_UP:
      if (dragging) {
        track(this, event, false);
        float v = releaseVelocity(this);
        if (std::abs(v) > static_cast<float>(config.getScaledMinimumFlingVelocity()))
          fling(this, static_cast<int>(-v), false);
      }
      dragging = false;
      clearSamples(this);
      return true;
    case MotionEvent::ACTION_CANCEL:
      dragging = false;
      clearSamples(this);
      return true;
    default:
      track(this, event, false);
      return true;
  }
}

}  // namespace droid
