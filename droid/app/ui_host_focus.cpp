// The UI host's window focus, pointer shapes, caret and hover tooltip.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/app/ui_host_impl.h"
#include "droid/content/looper.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/pooled_copy.h"
#include "droid/lang/system.h"
#include "droid/view/edit_text.h"
#include "droid/view/text_view.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace droid {

namespace {

using Window = UiHost::Window;
using Flags = WindowManager::LayoutParams;

// Rounds halves upward, also below zero: 2.5 becomes 3 and -2.5 becomes -2.
int roundHalfUp(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

// Turns a raw view pointer into an owning one, to hold across callbacks. Null comes back for null
// and for a view that no shared_ptr owns.
std::shared_ptr<View> keepAlive(View* v) { return v ? v->weak_from_this().lock() : nullptr; }

// The deepest view under a surface point of a window, or null.
View* viewAt(const Window* w, float x, float y) {
  // The hit test works in the decor's own coordinates, so the window's frame origin is subtracted
  // first.
  if (!w->decor) return nullptr;
  return w->decor->hitTest(x - static_cast<float>(w->frame.left),
                           y - static_cast<float>(w->frame.top));
}

}  // namespace

// ---------------------------------------------------------------------------
// Window focus.

void UiHost::Impl::dispatchWindowFocus(View* v, bool focused) {
  // The callbacks below may take this view out of its parent; the reference keeps it alive until
  // the recursion returns.
  std::shared_ptr<View> keep = keepAlive(v);
  if (!focused && v->pressed) v->setPressed(false);
  v->onWindowFocusChanged(focused);
  v->refreshDrawableState();
  if (auto* group = dynamic_cast<ViewGroup*>(v)) {
    // Goes through a separate list, because a child's focus callback may add or remove siblings
    // during the loop.
    PooledCopy children(group->children);
    for (auto& child : children) dispatchWindowFocus(child.get(), focused);
  }
}

void UiHost::Impl::updateFocus() {
  // Cleared before any callback runs, so that a focus change requested by one of them stays marked
  // for the next update.
  focusDirty = false;
  Window* focus = nullptr;
  // Searches from the top. The first visible, focusable window decides and ends the search even
  // when it is not attached yet; then no window has focus. A new dialog over an attached activity
  // thus leaves both unfocused until the dialog is attached.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    Window* w = it->get();
    if (w->removed || !decorVisible(w) || (w->params.flags & Flags::FLAG_NOT_FOCUSABLE)) continue;
    if (w->attached) focus = w;
    break;
  }
  PooledCopy<Window*> order;
  for (auto& w : stack) order.list().push_back(w.get());
  // Callbacks may remove windows, so each pointer is checked against the stack before use. The
  // order is bottom first, not loss before gain: when focus moves down the stack, the lower window
  // hears true before the upper one hears false.
  for (Window* w : order) {
    if (!live(w) || !w->attached) continue;
    const bool focused = w == focus;
    if (w->windowFocused == focused) continue;
    // Set before the callbacks, so that a nested update does not report the same change again.
    w->windowFocused = focused;
    std::shared_ptr<View> decor = w->decor;
    if (decor) {
      if (!focused && decor->pressed) decor->setPressed(false);
      decor->onWindowFocusChanged(focused);
      decor->refreshDrawableState();
      if (auto* group = dynamic_cast<ViewGroup*>(decor.get())) {
        PooledCopy children(group->children);
        for (auto& child : children) dispatchWindowFocus(child.get(), focused);
      }
      // The observer hears of the change only after the whole view tree has.
      if (decor->treeObserver) decor->treeObserver->dispatchOnWindowFocusChange(focused);
    }
    if (w->onFocusChanged) {
      // Calls a copy, since the callback may replace or clear onFocusChanged while it runs.
      auto callback = w->onFocusChanged;
      callback(focused);
    }
    if (w->focused) w->focused->invalidate();
  }
}

// ---------------------------------------------------------------------------
// Pointer shape and caret.

int UiHost::pointerIconAt(float x, float y) const {
  const Window* w = impl_->touchTarget(x, y, nullptr);
  // The target can be a touch-modal window that does not contain the point, or one whose frame is
  // still empty; both give the arrow.
  if (!w || !(w->frame.left < w->frame.right) || !Impl::containsPoint(w, x, y))
    return POINTER_ARROW;
  std::shared_ptr<View> keep = w->decor;
  // Walks from the deepest view to the root, so a child's shape wins over its parent's. Within one
  // view an explicit icon wins over the text shape, and a disabled editor is passed over.
  for (View* v = viewAt(w, x, y); v; v = v->parent) {
    if (v->pointerIcon) return *v->pointerIcon;
    if (v->enabled && v->onCheckIsTextEditor()) return POINTER_TEXT;
  }
  return POINTER_ARROW;
}

bool UiHost::caretRect(Rect& out) const {
  const Window* w = impl_->keyWindow();
  // On each false return `out` keeps its old value.
  if (!w || !w->attached || !w->focused) return false;
  View* view = w->focused;
  std::shared_ptr<View> keep = keepAlive(view);
  Rect caret;
  if (!t2::editCaretRect(view, caret)) return false;
  RectF mapped = t2::mapRectToAncestor(view, RectF(caret), nullptr);
  const float dx = static_cast<float>(w->frame.left), dy = static_cast<float>(w->frame.top);
  // Rounds outward so that the whole caret is covered: 10.3 to 11.2 becomes 10 to 12.
  out.set(static_cast<int>(std::floor(mapped.left + dx)),
          static_cast<int>(std::floor(mapped.top + dy)),
          static_cast<int>(std::ceil(mapped.right + dx)),
          static_cast<int>(std::ceil(mapped.bottom + dy)));
  return true;
}

// ---------------------------------------------------------------------------
// Hover tooltip.

UiHost::Window* UiHost::tooltipWindow() const { return impl_->tooltipWindow; }

void UiHost::Impl::closeTooltipWindow() {
  if (!tooltipWindow) return;
  Window* shown = tooltipWindow;
  // Forgotten before the removal, so that code run by removeWindow already sees no tooltip.
  tooltipWindow = nullptr;
  removeWindow(shown);
}

void UiHost::Impl::dropTooltip() {
  if (tooltipPending) {
    Looper::getMainLooper()->remove(tooltipTimer, nullptr);
    tooltipPending = false;
  }
  closeTooltipWindow();
  // Makes hoverTooltip wait until the pointer has left the slop around the old anchor, so a click
  // or key does not bring the same tooltip straight back.
  tooltipRearm = true;
}

void UiHost::Impl::hoverTooltip(float x, float y) {
  const float slop = 4.0f * density;
  // The distance is measured from the point where the timer was last started, not from the
  // previous event, so slow drift adds up. At density 2 the slop is 8 pixels.
  const bool near = std::hypot(x - hoverX, y - hoverY) <= slop;
  if (tooltipPending) {
    if (near) return;
    Looper::getMainLooper()->remove(tooltipTimer, nullptr);
    tooltipPending = false;
    closeTooltipWindow();
  } else if (tooltipWindow) {
    if (near) return;
    tooltipPending = false;
    closeTooltipWindow();
  } else if (tooltipRearm) {
    if (near) return;
    tooltipPending = false;
  }
  // Reached after a move beyond the slop, or on the first hover when nothing is pending, shown or
  // waiting to re-arm. The latter also holds after a timer found no tooltip text: the next move
  // starts a new wait.
  tooltipRearm = false;
  tooltipWindow = nullptr;
  hoverX = x;
  hoverY = y;
  // Built once and kept, so that enqueue and remove are given the same runnable.
  if (tooltipTimer.empty()) {
    tooltipTimer = Runnable([] {
      UiHost::Impl& im = UiHost::get()->impl();
      // Cleared first, since the timer has fired and there is nothing left to cancel.
      im.tooltipPending = false;
      im.showTooltip();
    });
  }
  tooltipPending = true;
  Looper::getMainLooper()->enqueue(tooltipTimer, SystemClock::uptimeMillis() + 500, nullptr);
}

void UiHost::Impl::showTooltip() {
  // Looks up the window when the timer fires; the stack may have changed during the half second
  // since the hover.
  Window* w = touchTarget(hoverX, hoverY, nullptr);
  if (!w || !containsPoint(w, hoverX, hoverY)) return;
  std::shared_ptr<View> keepDecor = w->decor;
  View* owner = viewAt(w, hoverX, hoverY);
  while (owner && owner->tooltipText.empty()) owner = owner->parent;
  // The owner is the nearest view, from the hit one upward, that has tooltip text.
  if (!owner || !owner->isShown()) return;

  const float d = density;
  const int A = roundHalfUp(4 * d);
  auto tip = std::make_shared<TextView>(owner->context);
  tip->setText(owner->tooltipText);
  tip->setTextSize(2, 12);
  tip->setTextColor(static_cast<int>(0xffffe9c6u));
  tip->setTypeface(Typeface::DEFAULT_BOLD);
  tip->setIncludeFontPadding(false);
  tip->maxWidth = roundHalfUp(320 * d);
  auto background = std::make_shared<GradientDrawable>();
  background->setColor(static_cast<int>(0xf2160d1du));
  background->setStroke(std::max(1, roundHalfUp(d)), static_cast<int>(0xffc49b5du));
  background->setCornerRadius(static_cast<float>(roundHalfUp(4 * d)));
  tip->setBackground(background);
  tip->setPadding(roundHalfUp(8 * d), roundHalfUp(5 * d), roundHalfUp(8 * d), roundHalfUp(5 * d));

  // Measured before placing, because the position depends on the size. The max keeps the limits
  // from going negative on a surface smaller than its two margins.
  tip->measure(MeasureSpec::makeMeasureSpec(std::max(0, width - 2 * A), MeasureSpec::AT_MOST),
               MeasureSpec::makeMeasureSpec(std::max(0, height - 2 * A), MeasureSpec::AT_MOST));
  const int tw = tip->getMeasuredWidth(), th = tip->getMeasuredHeight();
  const int hx = static_cast<int>(std::floor(hoverX));
  const int hy = static_cast<int>(std::floor(hoverY));
  // The inner max keeps the upper bound from falling below A, which std::clamp requires. With
  // width 800, tip 200, A 4 and pointer 700, x is 596.
  const int x = std::clamp(hx, A, std::max(A, width - tw - A));
  int y0 = hy + roundHalfUp(20 * d);
  // Flips above the pointer when the tip would cross the bottom margin. At density 1, height 600,
  // pointer 580 and tip 30: 600 + 30 exceeds 596, so y0 is 580 - 30 - 6 = 544.
  if (y0 + th > height - A) y0 = hy - th - roundHalfUp(6 * d);
  const int y = std::clamp(y0, A, std::max(A, height - th - A));

  WindowManager::LayoutParams lp(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
  lp.x = x;
  lp.y = y;
  lp.gravity = 51;
  // Not focusable, so updateFocus passes over the tooltip and the window below keeps its focus.
  lp.flags = Flags::FLAG_NOT_FOCUSABLE | Flags::FLAG_NOT_TOUCHABLE;
  lp.type = Flags::TYPE_TOAST;
  lp.dimAmount = 0.6f;
  lp.alpha = 1.0f;
  tooltipWindow = UiHost::get()->addWindow(tip, lp, LAYER_TOAST);
}

}  // namespace droid
