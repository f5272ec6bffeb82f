// The UI host's window stack: the host object, adding, updating and removing
// windows, the surface and its visibility, and the view tree's seam.

#include "droid/app/ui_host.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "droid/app/ui_host_impl.h"
#include "droid/content/context.h"
#include "droid/content/resources.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/pooled_copy.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace droid {

using Flags = WindowManager::LayoutParams;

// ---------------------------------------------------------------------------
// The host object.

UiHost::UiHost() : impl_(std::make_shared<Impl>()) {
  // Both globals hold this object's bare address, so every later lookup of the view host or window
  // manager reaches this instance. resetForTesting makes the same two calls again, in case a test
  // installed another host in between.
  t2::setViewHost(this);
  t2::setWindowManager(this);
}

UiHost::~UiHost() = default;

UiHost* UiHost::get() {
  // A function static is initialised once, and as it is a plain pointer no destructor runs at
  // exit: code that runs during static destruction can still call the host.
  static UiHost* host = new UiHost();
  return host;
}

void UiHost::resetForTesting() {
  Impl& im = *impl_;
  im.dropTooltip();
  // The top is read again in each turn because a removal runs view code that may change the stack.
  // Climbing to the outermost live parent first lets removeWindow close its sub-windows in its own
  // order, with their onParentRemoved callbacks.
  while (!im.stack.empty()) {
    Window* top = im.stack.back().get();
    while (top->parent && im.live(top->parent)) top = top->parent;
    im.removeWindow(top);
  }
  if (!im.tooltipTimer.empty()) Looper::getMainLooper()->remove(im.tooltipTimer, nullptr);
  // The old state goes with its last owner, so `im` must not be used from here on.
  impl_ = std::make_shared<Impl>();
  impl_->frameBudgetMs = kTestFrameDrawBudgetMs;
  t2::setViewHost(this);
  t2::setWindowManager(this);
}

void UiHost::setFrameDrawBudgetForTesting(long long ms) { impl_->frameBudgetMs = ms; }

const std::vector<std::unique_ptr<UiHost::Window>>& UiHost::windows() const { return impl_->stack; }

// ---------------------------------------------------------------------------
// Stack queries.

bool UiHost::Impl::inStack(const Window* w) const {
  // Only addresses are compared and `w` is never dereferenced, so a pointer to a freed record may
  // be asked about.
  if (!w) return false;
  for (const auto& record : stack)
    if (record.get() == w) return true;
  return false;
}

bool UiHost::Impl::decorVisible(const Window* w) {
  return w->decor && w->decor->visibility == View::VISIBLE;
}

bool UiHost::Impl::containsPoint(const Window* w, float x, float y) {
  const Rect& f = w->frame;
  // Right and bottom edges are exclusive, and a frame without area contains nothing. The floor
  // matters left of zero: x = -0.5 becomes -1 and misses a window starting at 0, where a plain
  // cast would give 0 and hit it.
  if (!(f.left < f.right) || !(f.top < f.bottom)) return false;
  int xi = static_cast<int>(std::floor(x));
  int yi = static_cast<int>(std::floor(y));
  return f.left <= xi && xi < f.right && f.top <= yi && yi < f.bottom;
}

UiHost::Window* UiHost::Impl::touchTarget(float x, float y, std::vector<Window*>* outside) const {
  // The walk goes from the top down and stops at the first window that contains the point or is
  // touch modal; the latter takes touches outside its frame too. Windows passed on the way that
  // watch outside touches are collected in `outside`, topmost first. A window flagged not
  // touchable is skipped before that, so it is not collected either.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    Window* w = it->get();
    if (!w->attached || !w->laidOut || !decorVisible(w)) continue;
    if (w->params.flags & Flags::FLAG_NOT_TOUCHABLE) continue;
    if (containsPoint(w, x, y)) return w;
    if (touchModal(w)) return w;
    if (outside && (w->params.flags & Flags::FLAG_WATCH_OUTSIDE_TOUCH)) outside->push_back(w);
  }
  return nullptr;
}

UiHost::Window* UiHost::Impl::keyWindow() const {
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    Window* w = it->get();
    // Unlike touchTarget, this asks for neither attachment nor layout: a window just added already
    // counts as the key window before its first frame.
    if (w->removed || !decorVisible(w)) continue;
    if (w->params.flags & Flags::FLAG_NOT_FOCUSABLE) continue;
    return w;
  }
  return nullptr;
}

UiHost::Window* UiHost::Impl::attachedKeyWindow() {
  Window* w = keyWindow();
  if (!w || w->attached) return w;
  // A key can arrive before the frame that would attach its window, so the attach and focus steps
  // of a frame are done here early.
  attachPass();
  if (focusDirty) updateFocus();
  // Attaching may have run a view's code that closed or covered it.
  w = keyWindow();
  return w && w->attached ? w : nullptr;
}

UiHost::Window* UiHost::keyWindow() const { return impl_->keyWindow(); }

View* UiHost::decorOf(Window* window) const {
  return impl_->live(window) ? window->decor.get() : nullptr;
}

// ---------------------------------------------------------------------------
// Adding windows.

std::unique_ptr<UiHost::Window> UiHost::Impl::makeRecord(const std::shared_ptr<View>& decor,
                                                         const WindowManager::LayoutParams& lp,
                                                         int layer) {
  auto record = std::make_unique<Window>();
  record->decor = decor;
  record->params = lp;
  record->layer = layer;
  // Serials rise in order of creation, whatever place the record takes in the stack.
  record->serial = ++counter;
  record->layoutPending = true;
  return record;
}

UiHost::Window* UiHost::Impl::insertWindow(std::unique_ptr<Window> record, size_t index) {
  // The stack owns records through unique pointers, so this address stays good while the vector
  // shifts or reallocates. `index` may be at most the stack's size.
  Window* raw = record.get();
  stack.insert(stack.begin() + static_cast<std::ptrdiff_t>(index), std::move(record));
  focusDirty = true;
  return raw;
}

UiHost::Window* UiHost::addWindow(const std::shared_ptr<View>& decor,
                                  const WindowManager::LayoutParams& lp, int layer) {
  Impl& im = *impl_;
  if (!decor) throw IllegalArgumentException("decor null");
  if (decor->parent) throw IllegalStateException("The specified child already has a parent.");
  // A record marked removed can still be in the stack while its removal callbacks run; its decor
  // is already free to be added again.
  for (const auto& w : im.stack)
    if (!w->removed && w->decor == decor)
      throw IllegalStateException("View has already been added to the window manager.");
  auto record = im.makeRecord(decor, lp, layer);
  // The new window goes just below the first window of a higher layer, or on top when there is
  // none. With layers 0, 1, 1, 2 a new window of layer 1 gets index 3, above its equals and below
  // the 2.
  size_t index = im.stack.size();
  for (size_t i = 0; i < im.stack.size(); ++i) {
    if (im.stack[i]->layer > layer) {
      index = i;
      break;
    }
  }
  return im.insertWindow(std::move(record), index);
}

UiHost::Window* UiHost::addSubWindow(ViewHost::Window* parentWindow,
                                     const std::shared_ptr<View>& decor,
                                     const WindowManager::LayoutParams& lp) {
  Impl& im = *impl_;
  // Found by address: a stale handle may point at a freed record.
  UiHost::Window* parent = nullptr;
  for (const auto& record : im.stack)
    if (static_cast<ViewHost::Window*>(record.get()) == parentWindow) parent = record.get();
  if (!im.live(parent))
    throw IllegalStateException(
        "Unable to add window -- token is not valid; is your activity running?");
  // A sub-window takes its parent's layer, which keeps the stack sorted by layer as addWindow's
  // search expects.
  auto record = im.makeRecord(decor, lp, parent->layer);
  record->parent = parent;
  // The place is right after the parent and the unbroken run of its descendants. In the stack A,
  // A1, A1a, B a new child of A lands at index 3, just below B. The first loop needs no bound, as
  // the parent was found in this stack.
  size_t at = 0;
  while (im.stack[at].get() != parent) ++at;
  ++at;
  auto descends = [parent](const UiHost::Window* w) {
    for (const UiHost::Window* p = w->parent; p; p = p->parent)
      if (p == parent) return true;
    return false;
  };
  while (at < im.stack.size() && descends(im.stack[at].get())) ++at;
  return im.insertWindow(std::move(record), at);
}

// ---------------------------------------------------------------------------
// Removing and updating windows.

void UiHost::Impl::removeWindow(Window* w) {
  if (!live(w)) return;
  // Marked before any callback runs, so that a nested removal of the same window returns at the
  // check above.
  w->removed = true;

  // Children are gathered first because their callbacks may change the stack. Each is tested again
  // before use, as the callback of an earlier child may have closed it.
  PooledCopy<Window*> children;
  for (const auto& record : stack)
    if (record->parent == w && !record->removed) children.list().push_back(record.get());
  for (Window* child : children) {
    if (!live(child)) continue;
    if (child->onParentRemoved) {
      // The callback is copied because running it may remove the child or replace the member that
      // holds it. A child that its callback did not close is removed below, which also takes that
      // child's own sub-windows.
      auto callback = child->onParentRemoved;
      callback();
    }
    if (live(child)) removeWindow(child);
  }

  // What lay beneath the window must be redrawn. One never laid out has covered nothing.
  if (w->laidOut) addDirty(w->frame);
  // The hostWindow test leaves a decor alone that by now belongs to another window. `keep` holds
  // it alive while its views' detach code runs.
  if (w->decor && w->decor->attached && w->decor->hostWindow == w) {
    std::shared_ptr<View> keep = w->decor;
    keep->dispatchDetachedFromWindow();
  }
  // No host pointer may outlive the record. dimWindow needs no line here: once the record has left
  // the stack, decideDim chooses afresh.
  if (touchWindow == w) touchWindow = nullptr;
  if (tooltipWindow == w) tooltipWindow = nullptr;
  if (layoutWindow == w) layoutWindow = nullptr;

  for (auto it = stack.begin(); it != stack.end(); ++it) {
    if (it->get() == w) {
      // The record is parked, not freed, since callers further up may still hold its address. The
      // next render frees it.
      retired.push_back(std::move(*it));
      stack.erase(it);
      break;
    }
  }
  focusDirty = true;
  decideDim();
}

void UiHost::removeWindow(Window* window) { impl_->removeWindow(window); }

void UiHost::updateWindow(Window* window, const WindowManager::LayoutParams& lp) {
  Impl& im = *impl_;
  if (!im.live(window)) return;
  // Read before the new attributes overwrite them. A changed alpha leaves the frame as it was, so
  // layout would mark nothing dirty and the area is damaged here; a moved frame is damaged by
  // performLayout.
  const int oldFlags = window->params.flags;
  const float oldAlpha = window->params.alpha;
  window->params = lp;
  if (lp.flags != oldFlags) im.focusDirty = true;
  window->layoutPending = true;
  if (lp.alpha != oldAlpha && window->laidOut) im.addDirty(window->frame);
  im.decideDim();
}

// ---------------------------------------------------------------------------
// Surface and visibility.

void UiHost::setSurfaceSize(int width, int height, float density) {
  Impl& im = *impl_;
  // Written as a negation so that NaN is caught too. Layout divides by the density, so it must
  // stay above zero.
  if (!(density > 0) || !std::isfinite(density)) density = 1.0f;
  if (width == im.width && height == im.height && density == im.density && im.layer) return;
  im.density = density;
  im.width = std::max(0, width);
  im.height = std::max(0, height);
  // Done before any layout, so that views measuring themselves read the new metrics.
  detail::resources().setSurface(im.width, im.height, density);

  im.dropTooltip();

  if (im.width > 0 && im.height > 0) {
    im.layer = Bitmap::createBitmap(im.width, im.height, Bitmap::ARGB_8888);
    // One canvas serves for good and is pointed at each new bitmap. An empty surface keeps the
    // former layer, but nothing is drawn while width or height is zero.
    if (!im.canvas) {
      im.canvas = std::make_unique<Canvas>();
      im.canvas->makeMaskRoom();
    }
    im.canvas->setBitmap(im.layer);
  }
  // Frames and measure limits depend on the surface size, so every window is laid out again.
  for (auto& w : im.stack) w->layoutPending = true;
  im.dirtyAll();
  im.updateWindowVisibility();
}

void UiHost::Impl::updateWindowVisibility() {
  // Views count as visible only when the host is shown and the surface has an area; they are told
  // only when this combined value changes.
  const bool effective = hostVisible && width > 0 && height > 0;
  if (effective == windowVisible) return;
  windowVisible = effective;
  // Over a copy: a view's notice may add or remove windows.
  PooledCopy<std::shared_ptr<View>> decors;
  for (auto& w : stack)
    if (w->attached && w->decor && w->decor->attached) decors.list().push_back(w->decor);
  for (auto& decor : decors)
    if (decor->attached) t2::applyWindowVisibility(decor.get(), effective);
  if (effective) dirtyAll();
}

int UiHost::surfaceWidth() const { return impl_->width; }
int UiHost::surfaceHeight() const { return impl_->height; }
float UiHost::density() const { return impl_->density; }
std::shared_ptr<Bitmap> UiHost::layer() const { return impl_->layer; }
bool UiHost::windowVisible() const { return impl_->windowVisible; }

// ---------------------------------------------------------------------------
// The view tree's seam.

void UiHost::damage(ViewHost::Window* window, const Rect& rect) {
  auto* w = dynamic_cast<Window*>(window);
  if (!w || w->removed) return;
  Rect r = rect;
  // `rect` comes in window coordinates and is moved to the surface: with a frame at (100, 50), a
  // rectangle starting at (10, 10) starts at (110, 60). It is then cut to the frame, and damage
  // wholly outside it is dropped.
  r.offset(w->frame.left, w->frame.top);
  if (w->laidOut && !r.intersect(w->frame)) return;
  impl_->addDirty(r);
}

void UiHost::scheduleLayout(ViewHost::Window* window) {
  if (auto* w = dynamic_cast<Window*>(window)) w->layoutPending = true;
}

bool UiHost::inLayout(const ViewHost::Window* window) const {
  // True only while performLayout is measuring or placing this very window.
  return window && impl_->layoutWindow == window;
}

void UiHost::layoutDuringLayout(View* view) {
  // Held weakly and taken up by layoutPasses after the round; a view gone by then is skipped.
  if (view) impl_->relayout.push_back(view->weak_from_this());
}

void UiHost::postAnimation(View* view, const Runnable& runnable) {
  if (runnable.empty()) return;
  Impl::Anim entry;
  // An expired weak pointer looks the same as one never set, so this flag tells them apart: a
  // callback whose view has died is dropped, one posted without a view still runs.
  entry.tied = view != nullptr;
  if (view) entry.view = view->weak_from_this();
  entry.runnable = runnable;
  impl_->anims.push_back(std::move(entry));
}

bool UiHost::removeAnimation(const Runnable& runnable) {
  if (runnable.empty()) return false;
  return std::erase_if(impl_->anims,
                       [&](const Impl::Anim& a) { return a.runnable.sameAs(runnable); }) > 0;
}

const DisplayMetrics* UiHost::metricsOf(const Context* context) const {
  return context ? &context->getResources().getDisplayMetrics() : nullptr;
}

std::shared_ptr<Drawable> UiHost::drawableResource(const Context* context, int id) const {
  return (context ? context->getResources() : detail::resources()).getDrawable(id);
}

void UiHost::registerActivity(Activity* activity) { impl_->activity = activity; }

Activity* UiHost::activity() const { return impl_->activity; }

namespace t2 {

void setWindowVisible(bool visible) {
  UiHost::Impl& im = UiHost::get()->impl();
  // Kept even when the surface is still empty; the views then hear of it once setSurfaceSize gives
  // the surface an area.
  im.hostVisible = visible;
  im.updateWindowVisibility();
}

}  // namespace t2

}  // namespace droid
