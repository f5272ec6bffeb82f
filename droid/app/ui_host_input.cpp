// The UI host's input: pointer events to the window under the pointer (a
// press keeps its window until release), outside notices, right-clicks, keys
// and characters to the key window, and wheel steps.

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "droid/app/activity.h"
#include "droid/app/ui_host.h"
#include "droid/app/ui_host_impl.h"
#include "droid/lang/system.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace droid {

namespace {

using Window = UiHost::Window;

// Delivers a copy of the event in the window's coordinates (surface
// positions are kept through the offset) to its handler or its decor.
void deliver(Window* w, const MotionEvent& event, int action) {
  // Works on a copy because the same event may go to several windows, each with its own origin.
  // For a window at left 100, x 130 becomes 30 and the raw offset grows by 100, so their sum is
  // still the surface position.
  MotionEvent copy = event;
  copy.action = action;
  const float dx = static_cast<float>(w->frame.left);
  const float dy = static_cast<float>(w->frame.top);
  for (auto& p : copy.pointers) {
    p.x -= dx;
    p.y -= dy;
  }
  copy.rawOffsetX += dx;
  copy.rawOffsetY += dy;
  if (w->touchHandler) {
    // A touch handler takes the event entirely; the decor is not asked. It is copied because it
    // may be replaced while running.
    auto handler = w->touchHandler;
    handler(copy);
    return;
  }
  std::shared_ptr<View> keep = w->decor;
  if (keep) keep->dispatchTouchEvent(copy);
}

std::shared_ptr<View> keepAlive(View* v) { return v ? v->weak_from_this().lock() : nullptr; }

bool rightClick(UiHost::Impl& im, float x, float y) {
  Window* w = im.touchTarget(x, y, nullptr);
  if (!w) return false;
  // A click outside the frame of a touch-modal window, or on one with an empty frame, counts as
  // handled, so it does nothing further.
  if (!(w->frame.left < w->frame.right) || !UiHost::Impl::containsPoint(w, x, y)) return true;
  std::shared_ptr<View> decor = w->decor;
  View* hit =
      decor->hitTest(x - static_cast<float>(w->frame.left), y - static_cast<float>(w->frame.top));
  if (!hit) return false;
  // The path up to the decor is recorded, with owning references, before any listener runs: a
  // listener may detach views and so change the parent links.
  std::vector<View*> chain;
  std::vector<std::shared_ptr<View>> keep;
  for (View* v = hit; v; v = v->parent) {
    chain.push_back(v);
    keep.push_back(keepAlive(v));
    if (v == decor.get()) break;
  }
  // Context-click listeners are tried along the whole path before any long click, so a parent's
  // context click wins over a child's long click. A listener that returns false passes the click
  // on upward.
  for (View* v : chain) {
    if (v->enabled && v->onContextClickListener) {
      auto listener = v->onContextClickListener;
      if (listener(v)) return true;
    }
  }
  // The first enabled view that takes long clicks settles the result, even when it returns false.
  for (View* v : chain)
    if (v->onLongClickListener && v->longClickable && v->enabled) return v->performLongClick();
  return false;
}

}  // namespace

bool UiHost::dispatchMotion(MotionEvent& event) {
  Impl& im = *impl_;
  const int action = event.getActionMasked();
  const float x = event.getX(), y = event.getY();

  // Hover moves are the only motion that can start a tooltip; every other action drops it on the
  // next step.
  if (action == MotionEvent::ACTION_HOVER_MOVE || action == MotionEvent::ACTION_HOVER_ENTER) {
    im.hoverTooltip(x, y);
    return im.rightGesture;
  }
  im.dropTooltip();

  if (action == MotionEvent::ACTION_BUTTON_PRESS) {
    if (event.buttonState & MotionEvent::BUTTON_SECONDARY) return rightClick(im, x, y);
    if (im.rightGesture) return true;
  } else if (action == MotionEvent::ACTION_BUTTON_RELEASE) {
    return true;
  } else if (action == MotionEvent::ACTION_DOWN &&
             (event.buttonState & 3) == MotionEvent::BUTTON_SECONDARY) {
    // Set before the click is handled, so that the moves up to the release or cancel are swallowed
    // and no window gets a gesture without its press. With both buttons held the mask gives 3,
    // which is an ordinary press.
    im.rightGesture = true;
    return rightClick(im, x, y);
  } else if (im.rightGesture) {
    if (action == MotionEvent::ACTION_UP || action == MotionEvent::ACTION_CANCEL)
      im.rightGesture = false;
    return true;
  } else if (action == MotionEvent::ACTION_SCROLL || action == MotionEvent::ACTION_HOVER_EXIT) {
    return false;
  } else if (action == MotionEvent::ACTION_DOWN) {
    std::vector<Window*> outside;
    Window* target = im.touchTarget(x, y, &outside);
    // Outside notices go first, and their handlers may remove windows; hence the check before each
    // delivery and again for the target.
    for (Window* w : outside)
      if (im.live(w)) deliver(w, event, MotionEvent::ACTION_OUTSIDE);
    if (!im.live(target)) {
      im.touchWindow = nullptr;
      return false;
    }
    im.touchWindow = target;
  }

  Window* w = im.touchWindow;
  // Later events follow the window that took the press, wherever the pointer is now. If that
  // window has gone, the rest of the gesture is reported as unhandled.
  if (!im.live(w)) {
    im.touchWindow = nullptr;
    return false;
  }
  // Passes the full action, not the masked one, so a pointer index held in its upper bits is kept.
  deliver(w, event, event.action);
  if (action == MotionEvent::ACTION_UP || action == MotionEvent::ACTION_CANCEL)
    im.touchWindow = nullptr;
  return true;
}

bool UiHost::dispatchKey(KeyEvent& event) {
  Impl& im = *impl_;
  if (event.action == KeyEvent::ACTION_DOWN) im.dropTooltip();
  Window* w = im.attachedKeyWindow();
  if (w) {
    bool result;
    if (w->keyHandler) {
      auto handler = w->keyHandler;
      result = handler(event);
    } else {
      std::shared_ptr<View> keep = w->decor;
      result = keep->dispatchKeyEvent(event);
    }
    // An unhandled key goes on to the activity unless the window is key-modal, which ends the
    // search here.
    if (result || w->keyModal) return result;
  }
  if (im.activity) return t2::activityKey(im.activity, event);
  return false;
}

bool UiHost::dispatchChar(char32_t codePoint) {
  Window* w = impl_->attachedKeyWindow();
  // Typed characters go to the focused view only; unlike keys, they have no fallback to the
  // activity.
  if (!w || !w->focused) return false;
  View* focused = w->focused;
  std::shared_ptr<View> keep = keepAlive(focused);
  if (!focused->enabled) return false;
  return focused->onCharTyped(codePoint);
}

bool UiHost::dispatchWheel(float x, float y, float amount) {
  Impl& im = *impl_;
  im.dropTooltip();
  if (im.stack.empty()) return false;
  Window* w = im.touchTarget(x, y, nullptr);
  if (!w) return false;
  // As with right-clicks, a wheel step outside a touch-modal window is consumed without effect.
  if (!(w->frame.left < w->frame.right) || !Impl::containsPoint(w, x, y)) return true;
  MotionEvent event;
  event.action = MotionEvent::ACTION_SCROLL;
  MotionEvent::Pointer pointer;
  pointer.id = 0;
  pointer.x = x - static_cast<float>(w->frame.left);
  pointer.y = y - static_cast<float>(w->frame.top);
  pointer.toolType = MotionEvent::TOOL_TYPE_MOUSE;
  event.pointers.push_back(pointer);
  // Local position plus offset gives back the surface position, as in deliver.
  event.rawOffsetX = static_cast<float>(w->frame.left);
  event.rawOffsetY = static_cast<float>(w->frame.top);
  event.axisVScroll = amount;
  event.eventTime = event.downTime = SystemClock::uptimeMillis();
  std::shared_ptr<View> keep = w->decor;
  return keep->dispatchGenericMotionEvent(event);
}

}  // namespace droid
