// The UI host's frame: damage bookkeeping, frame callbacks, attaching new
// windows, layout passes and compositing the dirty rectangles bottom up into
// the layer bitmap.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "droid/app/ui_host.h"
#include "droid/app/ui_host_impl.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/shader.h"
#include "droid/view/draw_guard.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace droid {

using Flags = WindowManager::LayoutParams;

namespace {

int64_t area(const Rect& r) {
  // Widened before multiplying: 65536 by 65536 would overflow 32 bits.
  return static_cast<int64_t>(r.right - r.left) * static_cast<int64_t>(r.bottom - r.top);
}

Rect unite(Rect a, const Rect& b) {
  a.unionWith(b);
  return a;
}

// Strict overlap: touching edges do not count.
bool overlaps(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// An opacity 0..1 as a byte, rounded to nearest.
int toByte(float amount) {
  // The negated test sends NaN to 0 along with negative values. In range, 0.5 gives 127.5, then
  // 128 after rounding.
  if (!(amount >= 0)) return 0;
  if (amount > 1) return 255;
  return static_cast<int>(std::floor(amount * 255.0f + 0.5f));
}

int roundHalfUp(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

// Restores the canvas to a count when drawing leaves early by an exception.
class CanvasRestore {
 public:
  CanvasRestore(Canvas& canvas, int count) : canvas_(canvas), count_(count) {}
  ~CanvasRestore() {
    // On the normal path the count has already been restored and this does nothing; it acts only
    // when an exception skipped that.
    if (canvas_.getSaveCount() > count_) canvas_.restoreToCount(count_);
  }
  CanvasRestore(const CanvasRestore&) = delete;
  CanvasRestore& operator=(const CanvasRestore&) = delete;

 private:
  Canvas& canvas_;
  int count_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Damage.

void UiHost::Impl::addDirty(Rect r) {
  // Clipping first keeps each entry inside the surface and turns away rectangles that miss it.
  if (!r.intersect(Rect(0, 0, width, height)) || r.isEmpty()) return;
  bool merged = false;
  for (Rect& e : dirty) {
    Rect u = unite(e, r);
    int64_t s = area(r) + area(e);
    // Two rectangles join when they overlap or when their union is at most a quarter larger than
    // both together. Two 10 x 10 squares 4 apart have a union of 240 against a limit of 250 and
    // join; 6 apart it is 260 and they stay separate. Only the first match grows, so entries may
    // come to overlap, which merely draws the shared part twice.
    if (overlaps(r, e) || area(u) <= s + s / 4) {
      e = u;
      merged = true;
      break;
    }
  }
  if (!merged) dirty.push_back(r);
  // A call adds at most one entry, so a single merge at seven keeps the list at six or fewer.
  if (dirty.size() < 7) return;
  size_t bestI = 0, bestJ = 1;
  int64_t best = INT64_MAX;
  for (size_t i = 0; i < dirty.size(); ++i) {
    for (size_t j = i + 1; j < dirty.size(); ++j) {
      // The cost is the area a union would add beyond its two parts; it is negative for parts that
      // overlap enough. The cheapest pair is merged.
      int64_t cost = area(unite(dirty[i], dirty[j])) - area(dirty[i]) - area(dirty[j]);
      if (cost < best) {
        best = cost;
        bestI = i;
        bestJ = j;
      }
    }
  }
  dirty[bestI] = unite(dirty[bestI], dirty[bestJ]);
  // bestJ is always greater than bestI, so erasing it does not move the entry just merged.
  dirty.erase(dirty.begin() + static_cast<std::ptrdiff_t>(bestJ));
}

void UiHost::addDirty(const Rect& rect) { impl_->addDirty(rect); }

std::vector<Rect> UiHost::dirtyRects() const { return impl_->dirty; }

void UiHost::Impl::dirtyAll() {
  dirty.clear();
  if (width > 0 && height > 0) dirty.emplace_back(0, 0, width, height);
}

void UiHost::Impl::decideDim() {
  Window* found = nullptr;
  // Only the topmost window that asks for dimming gets it, and not before it has been laid out.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    Window* w = it->get();
    if (w->attached && w->laidOut && decorVisible(w) &&
        (w->params.flags & Flags::FLAG_DIM_BEHIND)) {
      found = w;
      break;
    }
  }
  float amount = found ? found->params.dimAmount : 0.0f;
  if (found == dimWindow && amount == dimAmount) return;
  dimWindow = found;
  dimAmount = amount;
  // Dimming covers the whole surface beneath its window, so any change of window or amount redraws
  // everything.
  dirtyAll();
}

// ---------------------------------------------------------------------------
// Frames.

bool UiHost::needsFrame() const {
  const Impl& im = *impl_;
  // Waiting frame callbacks alone call for a frame, even when nothing is dirty.
  if (!im.dirty.empty() || !im.anims.empty() || im.focusDirty || !im.relayout.empty()) return true;
  for (const auto& w : im.stack) {
    if (w->removed) continue;
    if (!w->attached || w->layoutPending) return true;
    if (w->decor && w->decor->layoutRequested) return true;
  }
  return false;
}

void UiHost::Impl::runFrameCallbacks() {
  // The list is taken out before running, so a callback that posts itself again goes to the next
  // frame. Otherwise it would grow the list being walked and the loop might not end.
  std::vector<Anim> batch = std::move(anims);
  anims.clear();
  for (auto& entry : batch) {
    if (entry.runnable.empty()) continue;
    if (entry.tied) {
      // The lock keeps the view alive until its callback has returned.
      std::shared_ptr<View> keep = entry.view.lock();
      if (!keep) continue;
      entry.runnable.run();
    } else {
      entry.runnable.run();
    }
  }
}

void UiHost::Impl::attachPass() {
  // Walked by index with the size read each time, because attaching runs view code that may add or
  // remove windows and would invalidate iterators.
  for (size_t i = 0; i < stack.size(); ++i) {
    Window* w = stack[i].get();
    if (w->attached || w->removed) continue;
    // Set before the dispatch, so that a nested attach pass does not attach the window a second
    // time.
    w->attached = true;
    w->layoutPending = true;
    std::shared_ptr<View> keep = w->decor;
    if (!keep) continue;
    keep->dispatchAttachedToWindow(w);
    t2::adoptPendingFocus(keep.get());
  }
}

void UiHost::Impl::performLayout(Window* w) {
  std::shared_ptr<View> decor = w->decor;
  if (!decor) return;
  // Clears layoutWindow even when measuring or placing throws; otherwise inLayout would go on
  // answering true for this window.
  struct LayoutScope {
    Window*& slot;
    ~LayoutScope() { slot = nullptr; }
  } scope{layoutWindow};
  layoutWindow = w;

  const int W = width, H = height;
  const float d = density;
  const auto& p = w->params;
  auto exact = [](int size) {
    return MeasureSpec::makeMeasureSpec(std::max(0, size), MeasureSpec::EXACTLY);
  };
  auto atMost = [](int size) {
    return MeasureSpec::makeMeasureSpec(std::max(0, size), MeasureSpec::AT_MOST);
  };

  int heightSpec = p.height == LayoutParams::MATCH_PARENT   ? exact(H)
                   : p.height == LayoutParams::WRAP_CONTENT ? atMost(H)
                                                            : exact(p.height);
  if (p.width == LayoutParams::WRAP_CONTENT) {
    // A popup opened from a dialog shares the dialog's layer but has a parent, so it is not sized
    // as a dialog.
    bool dialog = w->layer == LAYER_DIALOG && !w->parent;
    if (dialog) {
      // A dialog first tries a comfortable width and widens only if its content reports being too
      // small. For 1080 x 1920 at density 3 the short side is 360 dp, so the base is 320 and the
      // first limit 960 pixels; then comes the midpoint to the surface, 1020, and last the full
      // 1080.
      float base = std::min(W, H) / d >= 600.0f ? 580.0f : 320.0f;
      int preferred = roundHalfUp(base * d);
      if (preferred != 0 && preferred < W) {
        decor->measure(atMost(preferred), heightSpec);
        if (decor->getMeasuredWidthAndState() & View::MEASURED_STATE_TOO_SMALL) {
          decor->measure(atMost((preferred + W) / 2), heightSpec);
          if (decor->getMeasuredWidthAndState() & View::MEASURED_STATE_TOO_SMALL)
            decor->measure(atMost(W), heightSpec);
        }
      } else {
        decor->measure(atMost(W), heightSpec);
      }
    } else {
      decor->measure(atMost(W), heightSpec);
    }
  } else {
    decor->measure(p.width == LayoutParams::MATCH_PARENT ? exact(W) : exact(p.width), heightSpec);
  }

  int windowW = p.width == LayoutParams::MATCH_PARENT   ? W
                : p.width == LayoutParams::WRAP_CONTENT ? decor->getMeasuredWidth()
                                                        : std::max(0, p.width);
  int windowH = p.height == LayoutParams::MATCH_PARENT   ? H
                : p.height == LayoutParams::WRAP_CONTENT ? decor->getMeasuredHeight()
                                                         : std::max(0, p.height);

  // A sub-window is placed within its parent's frame. The parent stands lower in the stack, so a
  // pass that lays out both reaches it first.
  Rect container = w->parent ? w->parent->frame : Rect(0, 0, W, H);
  Rect frame;
  int gravity = Gravity::getAbsoluteGravity(p.gravity, 0);
  Gravity::apply(gravity, windowW, windowH, container, p.x, p.y, frame);
  // Right is corrected before left and bottom before top, so an oversized window keeps its top
  // left corner in view. On a width of 1080, a frame from 900 to 1200 moves to 780 to 1080; one
  // 1300 wide ends at 0 to 1300.
  if (!(p.flags & Flags::FLAG_LAYOUT_NO_LIMITS)) {
    if (frame.right > W) frame.offset(W - frame.right, 0);
    if (frame.left < 0) frame.offset(-frame.left, 0);
    if (frame.bottom > H) frame.offset(0, H - frame.bottom);
    if (frame.top < 0) frame.offset(0, -frame.top);
  }

  // A moved window dirties both places: the old one to uncover what lay beneath, the new one to
  // show it there.
  if (!w->laidOut || !(frame == w->frame)) {
    if (w->laidOut) addDirty(w->frame);
    w->frame = frame;
    addDirty(frame);
  }

  // The decor is placed at the origin of its own window; compose applies the frame's offset when
  // drawing.
  decor->layout(0, 0, windowW, windowH);

  // The state is settled before the listeners run: inLayout then answers false, and a layout they
  // ask for is not wiped by clearing layoutPending afterwards.
  layoutWindow = nullptr;
  w->layoutPending = false;
  w->laidOut = true;
  if (decor->treeObserver) decor->treeObserver->dispatchOnGlobalLayout();
}

void UiHost::Impl::layoutPasses() {
  // Three rounds at most, so views that ask for layout each time they are laid out cannot hold up
  // the frame. What is still pending waits for the next one.
  for (int round = 0; round < 3; ++round) {
    bool laidOutAny = false;
    for (size_t i = 0; i < stack.size(); ++i) {
      Window* w = stack[i].get();
      if (!w->attached || w->removed) continue;
      if (!w->layoutPending && !(w->decor && w->decor->layoutRequested)) continue;
      if (width <= 0 || height <= 0) continue;
      performLayout(w);
      laidOutAny = true;
    }
    if (relayout.empty()) return;
    std::vector<std::weak_ptr<View>> requests = std::move(relayout);
    relayout.clear();
    for (auto& weak : requests) {
      std::shared_ptr<View> view = weak.lock();
      // The request marks the view's tree again, to be picked up by the next round.
      if (view && view->attached && view->hostWindow) view->requestLayout();
    }
    if (!laidOutAny) return;
  }
}

bool UiHost::Impl::compose(std::vector<Rect>& out) {
  // The dirty list is drawn from a copy (views may add to the dirty list
  // while they draw); each list keeps its own storage. A compose inside
  // this one would make a list of its own.
  std::vector<Rect> rects;
  rects.swap(composing);
  rects.assign(dirty.begin(), dirty.end());
  dirty.clear();
  Canvas& c = *canvas;
  // However costly the views, the frame's drawing ends within its budget.
  beginFrameDraw(frameBudgetMs);
  // Ends the budgeted drawing when an exception leaves the function as well. On the normal path it
  // runs after frameDrawCut has been read.
  struct FrameDraw {
    ~FrameDraw() { endFrameDraw(); }
  } frameDraw;
  for (const Rect& d : rects) {
    const int base = c.save();
    CanvasRestore guard(c, base);
    c.clipRect(d);
    // The layer still holds the previous frame, and translucent content would blend with it if the
    // area were not cleared.
    c.drawColor(0, PorterDuff::CLEAR);
    for (size_t i = 0; i < stack.size(); ++i) {
      Window* w = stack[i].get();
      if (!w->attached || !w->laidOut || !decorVisible(w)) continue;
      // Drawn just before its window, so the black veil covers only what lies below. It comes
      // ahead of the overlap test because it also darkens areas the window itself does not reach.
      // An amount of 0.6 becomes 153, an alpha of 0x99.
      if (w == dimWindow)
        c.drawColor(static_cast<int>(static_cast<uint32_t>(toByte(dimAmount)) << 24));
      if (!overlaps(w->frame, d)) continue;
      const int count = c.save();
      c.clipRect(w->frame);
      c.translate(static_cast<float>(w->frame.left), static_cast<float>(w->frame.top));
      // The window is blended as one picture, so overlapping views inside it do not show through
      // each other. Restoring to `count` closes this layer and drops the clip and offset.
      if (w->params.alpha < 1.0f) c.saveLayerAlpha(nullptr, toByte(w->params.alpha));
      std::shared_ptr<View> keep = w->decor;
      keep->drawWithTransform(c);
      c.restoreToCount(count);
    }
    c.restoreToCount(base);
  }
  // What a frame cut short left out is drawn by the next one: the whole area
  // it was to draw stays dirty.
  if (frameDrawCut()) {
    for (const Rect& d : rects) addDirty(d);
  }
  layer->touched();
  out.assign(rects.begin(), rects.end());
  // Emptied and handed back, so that the next frame reuses the storage.
  rects.clear();
  composing.swap(rects);
  return true;
}

bool UiHost::render(std::vector<Rect>& out) {
  Impl& im = *impl_;
  {
    // Freeing a record may free its decor, whose views may close other
    // windows (which retires them into the fresh list). The two lists trade
    // their storage, so that retiring a window allocates nothing.
    std::vector<std::unique_ptr<Window>> freed;
    // After the two swaps `freed` holds the retired records and `retired` the empty storage kept
    // from before. Storage larger than kKeptRecords is not kept, so one burst of closed windows
    // does not hold memory for good.
    freed.swap(im.freeing);
    freed.swap(im.retired);
    freed.clear();
    if (im.freeing.capacity() == 0 && freed.capacity() <= Impl::kKeptRecords)
      im.freeing.swap(freed);
  }
  // The order matters: callbacks may add windows, which are then attached and laid out in this
  // same frame. Dimming is decided after layout because it counts only windows laid out, and focus
  // is settled again because attach and layout code may have disturbed it.
  im.runFrameCallbacks();
  im.attachPass();
  if (im.focusDirty) im.updateFocus();
  im.layoutPasses();
  im.decideDim();
  if (im.focusDirty) im.updateFocus();

  // The host's kept list (a render inside a listener makes its own).
  std::vector<std::shared_ptr<View>> observed;
  observed.swap(im.observed);
  for (auto& w : im.stack)
    if (w->attached && w->decor && w->decor->treeObserver) observed.push_back(w->decor);
  bool cancel = false;
  // All observers are asked, even after one has cancelled. A cancelled frame leaves the dirty list
  // as it is, so a later render draws it.
  for (auto& decor : observed)
    if (decor->treeObserver && decor->treeObserver->dispatchOnPreDraw()) cancel = true;
  observed.clear();
  im.observed.swap(observed);
  if (cancel) return false;

  if (im.dirty.empty() || !im.layer || !im.canvas) return false;
  return im.compose(out);
}

}  // namespace droid
