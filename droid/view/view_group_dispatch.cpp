// How a group passes work to its children: drawing order and culling, touch
// with one target and interception, position-routed generic events, keys
// along the focus path, focus queries and propagation.

#include <algorithm>
#include <cmath>

#include "droid/lang/pooled_copy.h"
#include "droid/view/view_group.h"

namespace droid {

// Depth decides both painting and pointer routing: drawing walks the children from lowest to
// highest, and pointer events are offered in the reverse order, so the child painted on top is
// asked first. A child receives a pointer event as a copy mapped into its own coordinates. A touch
// down that a child accepts sets touchTarget, which gets the rest of the gesture without new hit
// tests until interception, up or cancel clears it. Handlers may change the tree, so touch and
// generic dispatch hold shared pointers to the views they call.
std::vector<View*> ViewGroup::drawingOrder() const {
  std::vector<View*> order;
  order.reserve(children.size());
  fillDrawingOrder(order);
  return order;
}

void ViewGroup::fillDrawingOrder(std::vector<View*>& order) const {
  order.clear();
  bool flat = true;
  for (auto& child : children) {
    order.push_back(child.get());
    if (!(t2::zOf(child.get()) == 0)) flat = false;
  }
  if (flat) return;
  // Strictly less, so children of equal depth keep child order and the later one is drawn on top.
  const auto below = [](View* a, View* b) { return t2::zOf(a) < t2::zOf(b); };
  // A stable insertion sort needs no buffer; a long list takes the
  // standard one.
  if (order.size() > 256) {
    std::stable_sort(order.begin(), order.end(), below);
    return;
  }
  // With depths A0 B2 C1 D0, C moves below B, then D moves below B and C but stops at A because 0
  // is not below 0, giving A D C B.
  for (std::size_t i = 1; i < order.size(); ++i) {
    View* moved = order[i];
    std::size_t at = i;
    for (; at > 0 && below(moved, order[at - 1]); --at) order[at] = order[at - 1];
    order[at] = moved;
  }
}

ViewGroup::DrawOrder::DrawOrder(ViewGroup& group) : group_(group) {
  // Swapping leaves the group with an empty list, so a nested draw fills its own instead of
  // overwriting the one being iterated.
  list_.swap(group.keptOrder_);
  group.fillDrawingOrder(list_);
}

ViewGroup::DrawOrder::~DrawOrder() {
  if (list_.capacity() > kKeptOrder) return;
  // Clearing keeps the capacity for the next draw but leaves no raw child pointers in the group
  // between draws.
  list_.clear();
  group_.keptOrder_.swap(list_);
}

void ViewGroup::dispatchDraw(Canvas& canvas) {
  if (children.empty()) return;
  int saved = -1;
  if (clipToPadding && (paddingLeft | paddingTop | paddingRight | paddingBottom) != 0) {
    saved = canvas.save();
    // The clip moves with the scroll: scrollY 100, height 300, top padding 10 and bottom padding
    // 20 clip vertically from 110 to 380.
    canvas.clipRect(static_cast<float>(scrollX + paddingLeft),
                    static_cast<float>(scrollY + paddingTop),
                    static_cast<float>(scrollX + getWidth() - paddingRight),
                    static_cast<float>(scrollY + getHeight() - paddingBottom));
  }
  // The temporary lives until the loop ends and holds raw pointers, so drawing a child must not
  // destroy a sibling still to come.
  for (View* child : DrawOrder(*this)) {
    if (child->visibility != VISIBLE) continue;
    if (clipChildren) {
      // Widening by the shadow keeps a child whose body is off the canvas but whose shadow still
      // reaches it. A 100 by 50 child with extent 8 is tested as -8, -8, 108, 58.
      float e = t2::shadowExtent(child);
      RectF r = t2::mapRectToAncestor(child,
                                      RectF(-e, -e, static_cast<float>(child->getWidth()) + e,
                                            static_cast<float>(child->getHeight()) + e),
                                      this);
      r.offset(static_cast<float>(scrollX), static_cast<float>(scrollY));
      if (canvas.quickReject(r.left, r.top, r.right, r.bottom)) continue;
    }
    child->drawWithTransform(canvas);
  }
  if (saved >= 0) canvas.restoreToCount(saved);
}

// ---------------------------------------------------------------------------
// Touch.

namespace {

MotionEvent mapInto(const View* child, const MotionEvent& event) {
  MotionEvent copy = event;
  float oldX = event.getX(), oldY = event.getY();
  for (auto& p : copy.pointers) child->transformFromParent(p.x, p.y);
  if (!copy.pointers.empty()) {
    // Keeps position plus raw offset constant for the first pointer: x 50 with offset 20 becomes x
    // 10 with offset 60, both 70.
    copy.rawOffsetX = (oldX + event.rawOffsetX) - copy.pointers[0].x;
    copy.rawOffsetY = (oldY + event.rawOffsetY) - copy.pointers[0].y;
  }
  return copy;
}

// Offers the event to the group's shown children under its point, the
// topmost first, until `take` accepts one: true once one did. `keep` holds
// every child of the group from the start, so that none goes while it runs.
template <typename Take>
bool offerUnderPoint(ViewGroup& group, const MotionEvent& event,
                     std::vector<std::shared_ptr<View>>& keep, const Take& take) {
  float x = event.getX(), y = event.getY();
  std::vector<View*> order = group.drawingOrder();
  keep.reserve(order.size());
  // Filled before the first offer, because a handler may remove siblings that the raw order list
  // still names.
  for (View* child : order) keep.push_back(child->weak_from_this().lock());
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    View* child = *it;
    // The parent check skips a child that an earlier handler took out of the group.
    if (child->visibility != View::VISIBLE || child->parent != &group) continue;
    float cx = x, cy = y;
    if (!child->transformFromParent(cx, cy)) continue;
    // Right and bottom edges are exclusive: in a child 100 wide, 99.5 hits and 100 misses.
    if (!(cx >= 0 && cy >= 0 && cx < static_cast<float>(child->getWidth()) &&
          cy < static_cast<float>(child->getHeight())))
      continue;
    if (take(child)) return true;
  }
  return false;
}

}  // namespace

bool ViewGroup::childDispatch(View* child, const MotionEvent& event, bool cancel) {
  auto keep = child->weak_from_this().lock();
  MotionEvent copy = mapInto(child, event);
  if (cancel) copy.action = MotionEvent::ACTION_CANCEL;
  return child->dispatchTouchEvent(copy);
}

bool ViewGroup::selfDispatch(MotionEvent& event, bool cancel) {
  // The qualified call runs the group's own touch handling and does not come back into child
  // dispatch.
  if (!cancel) return View::dispatchTouchEvent(event);
  MotionEvent copy = event;
  copy.action = MotionEvent::ACTION_CANCEL;
  return View::dispatchTouchEvent(copy);
}

void ViewGroup::cancelTouchTarget(View* child) {
  if (!child || child != touchTarget) return;
  // Cleared before the cancel is sent, so a handler that calls back in finds no target and the
  // child is not cancelled twice.
  touchTarget = nullptr;
  auto keep = child->weak_from_this().lock();
  long long t = t2::now();
  auto cancel = MotionEvent::obtain(t, t, MotionEvent::ACTION_CANCEL, 0, 0, 0);
  child->dispatchTouchEvent(*cancel);
}

bool ViewGroup::dispatchTouchEvent(MotionEvent& event) {
  auto keepSelf = self();
  int code = event.getActionMasked();
  bool result = false;
  if (code == MotionEvent::ACTION_DOWN) {
    // A target left at a new down belongs to a gesture that never ended, so it is cancelled first.
    if (touchTarget) cancelTouchTarget(touchTarget);
    touchTarget = nullptr;
    disallowIntercept = false;
  }
  // Without a target the group handles the rest of the gesture itself, and interception is not
  // asked.
  if (code != MotionEvent::ACTION_DOWN && !touchTarget) {
    result = selfDispatch(event, code == MotionEvent::ACTION_CANCEL);
  } else {
    bool intercepted = false;
    if (code == MotionEvent::ACTION_DOWN || (touchTarget && !disallowIntercept)) {
      // The action is put back after the call, so an override that changes it does not affect the
      // routing below.
      int action = event.action;
      intercepted = onInterceptTouchEvent(event);
      event.action = action;
    }
    if (code == MotionEvent::ACTION_CANCEL || intercepted) {
      if (touchTarget) {
        View* target = touchTarget;
        // The intercepted event reaches the child as a cancel and not the group's own handler. If
        // the second move is intercepted, the group itself handles events from the third on.
        result = childDispatch(target, event, intercepted || code == MotionEvent::ACTION_CANCEL);
        if (intercepted && touchTarget == target) touchTarget = nullptr;
      } else {
        result = selfDispatch(event, code == MotionEvent::ACTION_CANCEL);
      }
    } else if (code != MotionEvent::ACTION_DOWN) {
      // The target is tested again because the interception call may have cleared it.
      result = touchTarget ? childDispatch(touchTarget, event, false) : selfDispatch(event, false);
    } else if (children.empty()) {
      result = selfDispatch(event, false);
    } else {
      std::vector<std::shared_ptr<View>> keep;
      const bool taken = offerUnderPoint(*this, event, keep, [&](View* child) {
        if (!childDispatch(child, event, false)) return false;
        touchTarget = child;
        return true;
      });
      result = taken || selfDispatch(event, false);
    }
  }
  if (code == MotionEvent::ACTION_UP || code == MotionEvent::ACTION_CANCEL) {
    touchTarget = nullptr;
    disallowIntercept = false;
  }
  return result;
}

void ViewGroup::requestDisallowInterceptTouchEvent(bool disallow) {
  // Stopping on an equal value also ends the climb at the first ancestor that already has it.
  if (disallow == disallowIntercept) return;
  disallowIntercept = disallow;
  if (parent) parent->requestDisallowInterceptTouchEvent(disallow);
}

bool ViewGroup::dispatchGenericMotionEvent(MotionEvent& event) {
  auto keepSelf = self();
  int code = event.getActionMasked();
  if (code == MotionEvent::ACTION_HOVER_MOVE || code == MotionEvent::ACTION_SCROLL ||
      code == MotionEvent::ACTION_BUTTON_PRESS || code == MotionEvent::ACTION_BUTTON_RELEASE) {
    std::vector<std::shared_ptr<View>> keep;
    if (offerUnderPoint(*this, event, keep, [&](View* child) {
          MotionEvent copy = mapInto(child, event);
          return child->dispatchGenericMotionEvent(copy);
        }))
      return true;
  }
  return View::dispatchGenericMotionEvent(event);
}

// ---------------------------------------------------------------------------
// Keys and focus.

bool ViewGroup::dispatchKeyEvent(KeyEvent& event) {
  if (isFocused()) return View::dispatchKeyEvent(event);
  if (!attached || !hostWindow || !hostWindow->focused) return false;
  View* focused = hostWindow->focused;
  if (focused == this || !t2::isSelfOrDescendant(focused, this)) return false;
  // Climbs to the direct child on the focus path. The descendant check above guarantees that the
  // loop meets this group before running out of parents.
  View* step = focused;
  while (step->parent != this) step = step->parent;
  auto keep = step->weak_from_this().lock();
  return step->dispatchKeyEvent(event);
}

View* ViewGroup::findFocus() {
  if (isFocused()) return this;
  View* f = t2::focusedViewOf(this);
  return f && t2::isSelfOrDescendant(f, this) ? f : nullptr;
}

// The group's own findFocus answers exactly when the group or a descendant
// is focused, so asking it (virtually) also honours a subclass's override.
bool ViewGroup::hasFocus() const { return const_cast<ViewGroup*>(this)->findFocus() != nullptr; }

// ---------------------------------------------------------------------------
// Propagation.

void ViewGroup::dispatchAttachedToWindow(ViewHost::Window* window) {
  View::dispatchAttachedToWindow(window);
  // Iterates a copy because attach callbacks may edit the child list. The test in the loop then
  // skips children since removed or already attached.
  PooledCopy copy(children);
  for (auto& child : copy)
    if (child->parent == this && !child->attached) child->dispatchAttachedToWindow(window);
}

void ViewGroup::dispatchDetachedFromWindow() {
  PooledCopy copy(children);
  for (auto& child : copy)
    if (child->attached) child->dispatchDetachedFromWindow();
  // Children detach before the group does, and the target is dropped without a cancel.
  touchTarget = nullptr;
  View::dispatchDetachedFromWindow();
}

void ViewGroup::dispatchVisibilityChanged(View* changedView, int value) {
  View::dispatchVisibilityChanged(changedView, value);
  PooledCopy copy(children);
  for (auto& child : copy) child->dispatchVisibilityChanged(changedView, value);
}

void ViewGroup::jumpDrawablesToCurrentState() {
  View::jumpDrawablesToCurrentState();
  for (size_t i = 0; i < children.size(); ++i) children[i]->jumpDrawablesToCurrentState();
}

}  // namespace droid
