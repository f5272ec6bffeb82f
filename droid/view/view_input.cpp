// View input and lifecycle: touch with press, click and long-press timers,
// hit testing, focus, click keys, visibility, the state flags, attachment
// and destruction.

#include <algorithm>

#include "droid/lang/pooled_copy.h"
#include "droid/view/animator.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace droid {

namespace {

// Also passed to checkForLongPress as time already waited, so a delayed press still reaches its
// long press at 400 after the touch went down: 100 for the tap step, then 400 - 100 = 300 more.
constexpr long long kTapTimeout = 100;
constexpr long long kLongPressTimeout = 400;
constexpr long long kPressedStateDuration = 64;

// Per-view touch record kept outside View. onTouchEvent creates it through t2::state; the other
// users look it up with findState, so that cancelling never creates one.
struct PressState : t2::ViewState {
  // True from a down inside a scrolling ancestor until the tap step shows the press or something
  // cancels it; pressed is not set by that down itself.
  bool prepressed = false;
  Runnable tapStep;
  Runnable clickStep;
};

Looper* mainLooper() { return Looper::getMainLooper(); }

// Takes the step out of both the main looper and the animation list, so callers need not know
// which one holds it.
void withdraw(const Runnable& r) {
  if (r.empty()) return;
  mainLooper()->remove(r, nullptr);
  t2::removeAnimation(r);
}

// The flag is cleared as well as the step, because tapStep and the release branch both decide by
// it.
void removeTap(View* view) {
  if (auto* press = t2::findState<PressState>(view)) {
    press->prepressed = false;
    withdraw(press->tapStep);
  }
}

// The reset leaves pendingLongPress empty, which is what the touch code tests before it cancels
// again.
void removeLongPress(View* view) {
  withdraw(view->pendingLongPress);
  view->pendingLongPress.reset();
}

// Restarts the long-press wait, replacing a pending one; offset is the time the press has already
// lasted. A view that is not long-clickable schedules nothing.
void checkForLongPress(View* view, long long offset) {
  if (!view->longClickable) return;
  view->hasPerformedLongPress = false;
  withdraw(view->pendingLongPress);
  // The queued step holds only a weak reference, so waiting for it does not keep a removed view
  // alive.
  std::weak_ptr<View> weak = view->weak_from_this();
  view->pendingLongPress = Runnable([weak] {
    auto v = weak.lock();
    // Everything is checked again when the step fires, since the view may have been released,
    // detached or destroyed meanwhile. A view without a parent gets no long press this way.
    if (!v || !v->pressed || !v->parent || !v->attached) return;
    // Only a long press that its listener consumed sets the flag; an unconsumed one still ends in
    // a click on release.
    if (v->performLongClick()) v->hasPerformedLongPress = true;
  });
  mainLooper()->enqueue(view->pendingLongPress, t2::now() + kLongPressTimeout - offset, nullptr);
}

bool clickKey(int keyCode) {
  return keyCode == KeyEvent::KEYCODE_DPAD_CENTER || keyCode == KeyEvent::KEYCODE_SPACE ||
         keyCode == KeyEvent::KEYCODE_ENTER || keyCode == KeyEvent::KEYCODE_NUMPAD_ENTER;
}

// Held by the dispatchers while listeners run, so that a listener dropping the last outside
// reference cannot destroy the tree under them. The result is null when no shared_ptr owns the
// root.
std::shared_ptr<View> rootKeep(View* view) { return view->getRootView()->weak_from_this().lock(); }

}  // namespace

// ---------------------------------------------------------------------------
// Clicks.

bool View::callOnClick() {
  if (!onClickListener) return false;
  auto keep = self();
  auto keepRoot = rootKeep(this);
  // The local copy keeps the callable alive if the handler replaces or clears onClickListener
  // while it runs.
  auto listener = onClickListener;
  listener(this);
  return true;
}

// The qualified name calls this class's callOnClick even where a subclass defines its own.
bool View::performClick() { return View::callOnClick(); }

// Returns the listener's own answer, which the long-press step and onKeyUp rely on to tell a
// consumed long press from one that may still click.
bool View::performLongClick() {
  if (!onLongClickListener) return false;
  auto keep = self();
  auto keepRoot = rootKeep(this);
  auto listener = onLongClickListener;
  return listener(this);
}

// The tap step has to go too: left queued, it would press the view and schedule a fresh long
// press.
void View::cancelLongPress() {
  removeLongPress(this);
  removeTap(this);
}

// ---------------------------------------------------------------------------
// Touch.

bool View::dispatchTouchEvent(MotionEvent& event) {
  // The touch listener goes first, but only on an enabled view; when it returns true, onTouchEvent
  // does not see the event.
  auto keep = self();
  auto keepRoot = rootKeep(this);
  if (enabled && onTouchListener) {
    auto listener = onTouchListener;
    if (listener(this, event)) return true;
  }
  return onTouchEvent(event);
}

// Turns a gesture into pressed state, focus, click or long press. A down starts the timers, a move
// outside or a cancel ends the gesture, and a release inside posts the click. The result tells the
// caller whether the event was consumed.
bool View::onTouchEvent(MotionEvent& event) {
  int action = event.getActionMasked();
  // An enabled view that is neither clickable nor long-clickable refuses the event. A disabled one
  // goes on to the next block, which also returns false for it but first clears its press state.
  if (!clickable && !longClickable) {
    if (enabled) return false;
  }
  // A disabled clickable view swallows the touch without acting on it. A press begun before it was
  // disabled is still cleared on release.
  if (!enabled) {
    if (action == MotionEvent::ACTION_UP && pressed) setPressed(false);
    if (auto* press = t2::findState<PressState>(this)) press->prepressed = false;
    return clickable || longClickable;
  }
  float slop = static_cast<float>(ViewConfiguration::get(context).touchSlop);
  auto& press = t2::state<PressState>(this);
  // The slop widens the bounds on every side: with a slop of 8, a view 100 wide accepts x from -8
  // up to, but not including, 108.
  float x = event.getX(), y = event.getY();
  bool inside = x >= -slop && y >= -slop && x < static_cast<float>(getWidth()) + slop &&
                y < static_cast<float>(getHeight()) + slop;
  std::weak_ptr<View> weak = weak_from_this();

  // Ends the gesture for good: with pressed and prepressed both false, sliding back inside does
  // not press again and the release returns before any click.
  auto leave = [this] {
    removeTap(this);
    if (!pendingLongPress.empty()) removeLongPress(this);
    if (pressed) setPressed(false);
  };

  switch (action) {
    case MotionEvent::ACTION_DOWN: {
      hasPerformedLongPress = false;
      downX = x;
      downY = y;
      // One scrolling or delaying ancestor at any depth is enough to postpone the press, so a drag
      // that leaves or is cancelled within 100 never shows it.
      for (ViewGroup* p = parent; p; p = p->parent) {
        if (p->shouldDelayChildPressedState() || t2::scrollKind(p) != 0) {
          press.prepressed = true;
          // An earlier tap step is withdrawn before its Runnable is overwritten; afterwards there
          // would be no handle left to remove it by.
          withdraw(press.tapStep);
          press.tapStep = Runnable([weak] {
            auto v = weak.lock();
            if (!v) return;
            auto* record = t2::findState<PressState>(v.get());
            // A cleared flag means the finger left, the touch was cancelled or the view was
            // disabled or detached since the down.
            if (!record || !record->prepressed) return;
            // Cleared before the press shows, so the release can tell a press already visible from
            // one still waiting.
            record->prepressed = false;
            v->setPressed(true);
            checkForLongPress(v.get(), kTapTimeout);
          });
          mainLooper()->enqueue(press.tapStep, t2::now() + kTapTimeout, nullptr);
          return true;
        }
      }
      setPressed(true);
      checkForLongPress(this, 0);
      return true;
    }
    case MotionEvent::ACTION_MOVE:
      if (!inside) leave();
      return true;
    case MotionEvent::ACTION_UP: {
      if (!inside) {
        leave();
        return true;
      }
      // Read before focus moves, because focus listeners can change the record. A release before
      // the tap step ran still counts as a press.
      bool prepressed = press.prepressed;
      // Neither flag is set when the gesture was cancelled earlier, so this release belongs to no
      // press.
      if (!pressed && !prepressed) return true;
      bool focusTaken = false;
      // A touch that gains the focus is spent on that: it posts no click, and the next tap on the
      // focused view does.
      if (focusable && focusableInTouchMode && !isFocused()) focusTaken = requestFocus();
      // A tap quicker than the tap timeout has not shown its press yet, so it is shown now and
      // held for kPressedStateDuration below.
      if (prepressed) setPressed(true);
      // The record may have moved while focus listeners ran.
      auto& record = t2::state<PressState>(this);
      if (!hasPerformedLongPress) {
        if (!pendingLongPress.empty()) removeLongPress(this);
        if (!focusTaken) {
          // Posted rather than called here, so the click listener does not run inside this
          // handler. The step checks attachment again, and detaching withdraws it.
          record.clickStep = Runnable([weak] {
            auto v = weak.lock();
            if (v && v->attached) v->performClick();
          });
          post(record.clickStep);
        }
      }
      withdraw(pendingUnsetPressed);
      pendingUnsetPressed = Runnable([weak] {
        if (auto v = weak.lock()) v->setPressed(false);
      });
      // A press that was already visible is released by a plain post; one first shown at this
      // release gets 64 more.
      if (prepressed)
        postDelayed(pendingUnsetPressed, kPressedStateDuration);
      else
        post(pendingUnsetPressed);
      // Without this, a tap step still queued from the down would press the view again after the
      // release.
      removeTap(this);
      return true;
    }
    case MotionEvent::ACTION_CANCEL:
      if (pressed) setPressed(false);
      removeTap(this);
      if (!pendingLongPress.empty()) removeLongPress(this);
      return true;
    default:
      return true;
  }
}

bool View::dispatchGenericMotionEvent(MotionEvent& event) {
  auto keep = self();
  if (enabled && onGenericMotionListener) {
    auto listener = onGenericMotionListener;
    if (listener(this, event)) return true;
  }
  return onGenericMotionEvent(event);
}

// Finds the topmost visible view under a point given in this view's own coordinates, searching
// children before answering with the view itself. A child is only reached if the point also lies
// inside its parent.
View* View::hitTest(float x, float y) {
  // The far edges are exclusive: a width of 100 accepts 0 up to just below 100. Writing the test
  // as !(x < width) also rejects NaN.
  if (visibility != VISIBLE || x < 0 || y < 0 || !(x < static_cast<float>(getWidth())) ||
      !(y < static_cast<float>(getHeight())))
    return nullptr;
  if (auto* group = dynamic_cast<ViewGroup*>(this)) {
    std::vector<View*> order;
    order.reserve(group->children.size());
    for (auto& child : group->children) order.push_back(child.get());
    // The sort is stable, so equal z keeps child order, and the walk goes backwards. Children A (z
    // 0), B (z 2) and C (z 0) sort to A, C, B and are tried as B, C, A.
    std::stable_sort(order.begin(), order.end(),
                     [](View* a, View* b) { return t2::zOf(a) < t2::zOf(b); });
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      // Each child starts from fresh copies, because transformFromParent rewrites the coordinates
      // in place.
      float cx = x, cy = y;
      if (!(*it)->transformFromParent(cx, cy)) continue;
      if (View* hit = (*it)->hitTest(cx, cy)) return hit;
    }
  }
  return this;
}

// ---------------------------------------------------------------------------
// Focus.

namespace t2 {

// Focus lives in one of two places: an attached tree uses its window's focused pointer, a detached
// one a PendingFocus record on its root.
View* focusedViewOf(const View* view) {
  if (view->attached) return view->hostWindow ? view->hostWindow->focused : nullptr;
  const View* root = view->getRootView();
  auto* record = findState<PendingFocus>(root);
  if (!record) return nullptr;
  auto pending = record->view.lock();
  // The record holds a weak reference, so a target that died or moved to another tree no longer
  // counts as focused.
  if (!pending || pending->getRootView() != root) return nullptr;
  return pending.get();
}

// Tells one view about a change that the caller has already stored. Losing focus also releases the
// press, and the listener runs last, after the view's own hook.
void focusChanged(View* view, bool gained) {
  auto keep = view->weak_from_this().lock();
  if (gained) {
    scrollIntoView(view);
    view->onFocusChanged(true, View::FOCUS_DOWN, nullptr);
  } else {
    if (view->pressed) view->setPressed(false);
    view->onFocusChanged(false, 0, nullptr);
  }
  view->drawableStateChanged();
  view->invalidate();
  if (view->onFocusChangeListener) {
    auto listener = view->onFocusChangeListener;
    listener(view, gained);
  }
}

void setFocused(ViewHost::Window* window, View* view) {
  if (!window || window->focused == view) return;
  View* previous = window->focused;
  // Keeps the old view alive through its own notification, since the window holds only a raw
  // pointer.
  std::shared_ptr<View> keepPrevious = previous ? previous->weak_from_this().lock() : nullptr;
  // Stored before anyone is told, so listeners that ask see the new state. The old view hears
  // first; if its listener moves focus again, the check below keeps this view from being told of a
  // gain it no longer has.
  window->focused = view;
  if (previous) focusChanged(previous, false);
  if (view && window->focused == view) focusChanged(view, true);
}

// Carries focus requested in a detached tree over to what that tree has joined: the window when
// attached, otherwise the record of the new root.
void adoptPendingFocus(View* view) {
  if (!view) return;
  auto* record = findState<PendingFocus>(view);
  if (!record) return;
  auto pending = record->view.lock();
  // Emptied before use, so one request is adopted once. A target that has left this subtree is
  // then dropped.
  record->view.reset();
  if (!pending || !isSelfOrDescendant(pending.get(), view)) return;
  if (view->attached) {
    // The target was told it gained focus when it asked for it; only the
    // view it replaces hears of the change now.
    ViewHost::Window* window = view->hostWindow;
    if (!window || window->focused == pending.get()) return;
    View* previous = window->focused;
    std::shared_ptr<View> keepPrevious = previous ? previous->weak_from_this().lock() : nullptr;
    window->focused = pending.get();
    if (previous) focusChanged(previous, false);
    return;
  }
  // If view is still its own root, this is the same record, and the request is simply put back.
  View* root = view->getRootView();
  auto& target = state<PendingFocus>(root);
  auto old = target.view.lock();
  target.view = pending;
  if (old && old != pending) focusChanged(old.get(), false);
}

}  // namespace t2

bool View::isFocused() const { return t2::focusedViewOf(this) == this; }
// Only the view itself counts here; no children are searched, and findFocus below follows the same
// rule.
bool View::hasFocus() const { return isFocused(); }
View* View::findFocus() { return isFocused() ? this : nullptr; }

bool View::hasWindowFocus() const { return attached && hostWindow && hostWindow->hasInputFocus; }

namespace {

// Gives focus to exactly this view, or returns false without changing anything when its own flags
// or a blocking ancestor forbid it. A view already focused answers true and is not notified again.
bool takeFocus(View* view) {
  if (!view->focusable || view->visibility != View::VISIBLE || !view->enabled ||
      !view->focusableInTouchMode)
    return false;
  for (ViewGroup* p = view->parent; p; p = p->parent)
    if (p->descendantFocusability == ViewGroup::FOCUS_BLOCK_DESCENDANTS) return false;
  if (view->isFocused()) return true;
  if (view->attached) {
    t2::setFocused(view->hostWindow, view);
    return true;
  }
  View* root = view->getRootView();
  // No window exists yet, so the request waits on the root. It is stored before the callbacks, so
  // that isFocused already answers for the new target.
  auto& record = t2::state<t2::PendingFocus>(root);
  auto previous = record.view.lock();
  record.view = view->weak_from_this();
  if (previous && previous.get() != view) t2::focusChanged(previous.get(), false);
  t2::focusChanged(view, true);
  return true;
}

// Offers focus to the visible children in list order until one accepts. It walks a copy, because
// focus listeners may add or remove children.
bool focusChildren(ViewGroup* group) {
  PooledCopy copy(group->children);
  for (auto& child : copy)
    if (child->visibility == View::VISIBLE && child->requestFocus()) return true;
  return false;
}

}  // namespace

// A group's descendantFocusability sets the order: children first, the group first, or the group
// alone. Blocking shuts out descendants but not the group itself.
bool View::requestFocus() {
  if (auto* group = dynamic_cast<ViewGroup*>(this)) {
    switch (group->descendantFocusability) {
      case ViewGroup::FOCUS_AFTER_DESCENDANTS:
        if (focusChildren(group)) return true;
        return takeFocus(this);
      case ViewGroup::FOCUS_BLOCK_DESCENDANTS:
        return takeFocus(this);
      default:
        if (takeFocus(this)) return true;
        return focusChildren(group);
    }
  }
  return takeFocus(this);
}

// Acts only when this view holds the focus. The detached path empties the root's record and
// notifies by hand, while the attached path leaves both to setFocused.
void View::clearFocus() {
  View* f = findFocus();
  if (!f) return;
  if (!attached) {
    if (auto* record = t2::findState<t2::PendingFocus>(getRootView())) {
      record->view.reset();
      t2::focusChanged(f, false);
    }
    return;
  }
  if (hostWindow && hostWindow->focused == f) t2::setFocused(hostWindow, nullptr);
}

// ---------------------------------------------------------------------------
// Keys.

bool View::dispatchKeyEvent(KeyEvent& event) {
  auto keep = self();
  auto keepRoot = rootKeep(this);
  if (enabled && onKeyListener) {
    auto listener = onKeyListener;
    if (listener(this, event.keyCode, event)) return true;
  }
  if (event.action == KeyEvent::ACTION_DOWN) return onKeyDown(event.keyCode, event);
  if (event.action == KeyEvent::ACTION_UP) return onKeyUp(event.keyCode, event);
  return false;
}

// Click keys press the view as a touch does. A disabled view consumes them without acting, and
// repeats are turned away, so holding a key does not restart the long-press wait.
bool View::onKeyDown(int keyCode, KeyEvent& event) {
  if (!clickKey(keyCode)) return false;
  if (!enabled) return true;
  if (event.repeatCount != 0) return false;
  if (!clickable && !longClickable) return false;
  setPressed(true);
  checkForLongPress(this, 0);
  return true;
}

bool View::onKeyUp(int keyCode, KeyEvent&) {
  if (!clickKey(keyCode)) return false;
  if (!enabled) return true;
  // Requires the press made on key down, so a release whose down went elsewhere does not click.
  if (clickable && pressed) {
    setPressed(false);
    // A consumed long press already answered this key, so no click follows. Unlike a touch
    // release, the click below runs directly and its result is returned.
    if (hasPerformedLongPress) return false;
    removeLongPress(this);
    return performClick();
  }
  return false;
}

// ---------------------------------------------------------------------------
// Visibility and state flags.

void View::setVisibility(int v) {
  // Bits other than INVISIBLE and GONE are dropped before the comparison.
  int value = v & (INVISIBLE | GONE);
  if (value == visibility) return;
  int old = visibility;
  if (value != VISIBLE) {
    // Hiding gives up the focus, except that a view without a parent keeps it when it only becomes
    // INVISIBLE.
    if (hasFocus() && (value == GONE || parent != nullptr)) clearFocus();
    // The parent's area is marked before the field changes when hiding and after it when showing,
    // so the view counts as visible both times.
    if (old == VISIBLE) invalidateParentArea();
    visibility = value;
  } else {
    visibility = value;
    invalidateParentArea();
  }
  // Layout is marked only when the GONE bit flips: VISIBLE to INVISIBLE keeps its space, INVISIBLE
  // to GONE gives it up.
  if (((old ^ value) & GONE) != 0) {
    invalidate();
    t2::markLayout(this);
  }
  dispatchVisibilityChanged(this, value);
}

void View::dispatchVisibilityChanged(View* changedView, int value) {
  onVisibilityChanged(changedView, value);
  t2::viewDrawableVisibility(this);
}

// Every view up to the top must be VISIBLE, and the top one must be attached.
bool View::isShown() const {
  const View* v = this;
  for (;;) {
    if (v->visibility != VISIBLE) return false;
    if (!v->parent) return v->attached;
    v = v->parent;
  }
}

void View::setEnabled(bool value) {
  if (value == enabled) return;
  enabled = value;
  // Pending timers would otherwise press or long-press a disabled view. The pressed flag stays
  // until a release reaches onTouchEvent.
  if (!value) {
    removeLongPress(this);
    removeTap(this);
  }
  drawableStateChanged();
  invalidate();
}

void View::setSelected(bool value) {
  if (value == selected) return;
  selected = value;
  if (!value && pressed) setPressed(false);
  invalidate();
  drawableStateChanged();
  // Children follow only when this view's own flag changes, because an equal value returned above.
  // The copy allows callbacks to change the child list.
  if (auto* group = dynamic_cast<ViewGroup*>(this)) {
    PooledCopy copy(group->children);
    for (auto& child : copy) child->setSelected(value);
  }
}

void View::setActivated(bool value) {
  if (value == activated) return;
  activated = value;
  invalidate();
  drawableStateChanged();
  if (auto* group = dynamic_cast<ViewGroup*>(this)) {
    PooledCopy copy(group->children);
    for (auto& child : copy) child->setActivated(value);
  }
}

// Children are visited even when this view's flag does not change. Pressing skips clickable and
// long-clickable children, which have presses of their own; releasing reaches every child.
void View::setPressed(bool value) {
  bool changed = value != pressed;
  pressed = value;
  if (changed) drawableStateChanged();
  if (auto* group = dynamic_cast<ViewGroup*>(this)) {
    PooledCopy copy(group->children);
    for (auto& child : copy) {
      if (value) {
        if (!child->clickable && !child->longClickable) child->setPressed(true);
      } else {
        child->setPressed(false);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Attachment.

void View::dispatchAttachedToWindow(ViewHost::Window* window) {
  // Window and attached flag are set before anything else, because getViewTreeObserver and the
  // callbacks below depend on them.
  hostWindow = window;
  attached = true;
  windowVisibility = t2::windowVisible() ? VISIBLE : INVISIBLE;
  // Listeners registered before attachment move to the root's observer, behind those already
  // there. The old observer is moved out first, which leaves this view without one of its own.
  if (treeObserver && window && window->root.get() != this) {
    std::unique_ptr<ViewTreeObserver> own = std::move(treeObserver);
    ViewTreeObserver& target = getViewTreeObserver();
    for (auto& l : own->globalLayoutListeners) target.globalLayoutListeners.push_back(l);
    for (auto& l : own->preDrawListeners) target.preDrawListeners.push_back(l);
    for (auto& l : own->windowFocusListeners) target.windowFocusListeners.push_back(l);
  }
  onAttachedToWindow();
  PooledCopy copy(attachStateListeners);
  for (auto& listener : copy)
    if (listener) listener->onViewAttachedToWindow(this);
  t2::viewDrawableVisibility(this);
}

void View::onAttachedToWindow() {
  t2::state<t2::LaidOut>(this).laidOut = false;
  jumpDrawablesToCurrentState();
}

void View::dispatchDetachedFromWindow() {
  // The queued release would come after the detach, so the press is cleared now.
  if (!pendingUnsetPressed.empty() && pressed) {
    setPressed(false);
    withdraw(pendingUnsetPressed);
  }
  removeLongPress(this);
  if (auto* press = t2::findState<PressState>(this)) {
    press->prepressed = false;
    withdraw(press->tapStep);
    withdraw(press->clickStep);
  }
  onDetachedFromWindow();
  // These listeners and onDetachedFromWindow still find attached and hostWindow set; both are
  // cleared at the very end.
  PooledCopy copy(attachStateListeners);
  for (auto& listener : copy)
    if (listener) listener->onViewDetachedFromWindow(this);
  if (background && background->isVisible()) background->setVisible(false, false);
  if (foreground && foreground->isVisible()) foreground->setVisible(false, false);
  // The window's pointer is raw, so it must not outlive the attachment. It is cleared directly,
  // without a focusChanged call.
  if (hostWindow && hostWindow->focused == this) hostWindow->focused = nullptr;
  attached = false;
  hostWindow = nullptr;
}

// An attached view shares the root's observer; a detached one gets its own, which attachment
// merges later. Either is created on first use, so a reference obtained before attaching should
// not be kept.
ViewTreeObserver& View::getViewTreeObserver() {
  if (attached && hostWindow && hostWindow->root) {
    View* root = hostWindow->root.get();
    if (!root->treeObserver) root->treeObserver = std::make_unique<ViewTreeObserver>();
    return *root->treeObserver;
  }
  if (!treeObserver) treeObserver = std::make_unique<ViewTreeObserver>();
  return *treeObserver;
}

// ---------------------------------------------------------------------------
// Destruction.

View::~View() {
  // Parent and child links are raw pointers, so both directions are cut: this view leaves its
  // parent's list, and its children lose their parent.
  if (parent) {
    if (auto* kids = t2::findState<t2::Kids>(parent)) {
      auto& list = kids->kids;
      list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
  }
  if (auto* kids = t2::findState<t2::Kids>(this))
    for (View* child : kids->kids) child->parent = nullptr;
  // The drawable may outlive this view or already report to another one, so the callback is
  // cleared only if it still points here.
  if (background && background->getCallback() == static_cast<Drawable::Callback*>(this))
    background->setCallback(nullptr);
  if (foreground && foreground->getCallback() == static_cast<Drawable::Callback*>(this))
    foreground->setCallback(nullptr);
  // Comes last, because the Kids record read above is itself one of these states.
  t2::dropStates(this);
}

}  // namespace droid
