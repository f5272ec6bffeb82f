/*
 * Views reach the host through the global set by t2::setViewHost; its overrides append each
 * request to a public vector that a test can inspect, or answer from plain fields the test may
 * change. Nothing moves by itself: layoutWindow, runFrame and advance drive layout, animation and
 * the looper separately. The host must outlive the views' use of it. ProbeView counts measure and
 * layout passes, and the free functions build measure specs and touch events.
 */
#pragma once
// A test double of the UI host: a list of windows, the damage and layout
// requests they receive, and the animation-frame list, run one frame at a
// time by the test. Installing it also freezes the uptime clock.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "droid/lang/system.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace droid::test {

class FakeHost : public ViewHost {
 public:
  FakeHost() {
    SystemClock::setUptimeForTesting(1000000);
    t2::setViewHost(this);
  }
  ~FakeHost() override {
    // Detaching comes while this host is still installed, so calls the views make on their way out
    // still find it. The looper is drained before the clock is released, so due entries run
    // against the frozen time.
    for (auto& w : windows) removeWindow(w.get());
    t2::setViewHost(nullptr);
    drainLooper();
    SystemClock::resetUptimeForTesting();
  }

  // Adds a window with the root and attaches the tree.
  Window* addWindow(const std::shared_ptr<View>& root, Rect frame = Rect(0, 0, 400, 300)) {
    auto w = std::make_unique<Window>();
    w->root = root;
    w->frame = frame;
    w->hasInputFocus = true;
    Window* raw = w.get();
    // The vector owns the window through a unique_ptr, so the raw pointer stays valid when later
    // windows make the vector grow.
    windows.push_back(std::move(w));
    root->dispatchAttachedToWindow(raw);
    t2::adoptPendingFocus(root.get());
    return raw;
  }
  void removeWindow(Window* w) {
    // The window stays in the list. The attached check makes a second call do nothing, as when a
    // test removes a window and the destructor visits it again.
    if (w->root && w->root->attached) w->root->dispatchDetachedFromWindow();
  }

  // Measures and lays the window's root out at its frame size.
  void layoutWindow(Window* w) {
    // inLayout answers true for this window alone, and only until the pass ends.
    inLayoutWindow = w;
    int width = w->frame.width(), height = w->frame.height();
    w->root->measure(MeasureSpec::makeMeasureSpec(width, MeasureSpec::EXACTLY),
                     MeasureSpec::makeMeasureSpec(height, MeasureSpec::EXACTLY));
    w->root->layout(0, 0, width, height);
    inLayoutWindow = nullptr;
  }

  // Runs one frame's animation callbacks.
  void runFrame() {
    // The queue is emptied before anything runs, so a callback that posts itself again waits for
    // the next frame instead of extending this one.
    auto batch = std::move(animations);
    animations.clear();
    for (auto& entry : batch)
      if (!entry.tied || !entry.view.expired()) entry.runnable.run();
  }
  // Advances the clock and runs the due looper entries.
  void advance(long long ms) {
    // The clock moves first, so entries falling due within the step run now. Animation callbacks
    // are untouched; they need runFrame.
    SystemClock::advanceUptimeForTesting(ms);
    Looper::getMainLooper()->runDue(SystemClock::uptimeMillis());
  }
  void drainLooper() { Looper::getMainLooper()->runDue(SystemClock::uptimeMillis()); }

  void damage(Window* window, const Rect& rect) override { damaged.push_back({window, rect}); }
  void scheduleLayout(Window* window) override { layoutsScheduled.push_back(window); }
  bool inLayout(const Window* window) const override { return window == inLayoutWindow; }
  void layoutDuringLayout(View* view) override { relayout.push_back(view); }
  void postAnimation(View* view, const Runnable& runnable) override {
    animations.push_back(
        {view != nullptr, view ? view->weak_from_this() : std::weak_ptr<View>(), runnable});
  }
  bool removeAnimation(const Runnable& runnable) override {
    size_t before = animations.size();
    std::erase_if(animations, [&](const auto& e) { return e.runnable.sameAs(runnable); });
    return animations.size() != before;
  }
  bool windowVisible() const override { return visible; }
  float density() const override { return hostDensity; }
  int surfaceWidth() const override { return 1280; }
  int surfaceHeight() const override { return 720; }
  const DisplayMetrics* metricsOf(const Context*) const override { return nullptr; }
  std::shared_ptr<Drawable> drawableResource(const Context*, int) const override { return nullptr; }

  struct Damage {
    Window* window;
    Rect rect;
  };
  std::vector<std::unique_ptr<Window>> windows;
  std::vector<Damage> damaged;
  std::vector<Window*> layoutsScheduled;
  std::vector<View*> relayout;
  struct Animation {
    // Tells an entry posted without a view, which always runs, from one whose view has died. The
    // weak pointer is expired in both cases.
    bool tied;
    std::weak_ptr<View> view;
    Runnable runnable;
  };
  std::vector<Animation> animations;
  Window* inLayoutWindow = nullptr;
  bool visible = true;
  float hostDensity = 1.0f;
};

// A view that records its callbacks.
class ProbeView : public View {
 public:
  explicit ProbeView(Context* c = nullptr) : View(c) {}
  void onMeasure(int w, int h) override {
    ++measures;
    lastWidthSpec = w;
    lastHeightSpec = h;
    // Leaves without setting a measured size, though the pass has already been counted and its
    // specs recorded.
    if (skipSetDimension) return;
    if (fixedW >= 0)
      setMeasuredDimension(resolveSizeAndState(fixedW, w, 0), resolveSizeAndState(fixedH, h, 0));
    else
      View::onMeasure(w, h);
  }
  void onLayout(bool changed, int, int, int, int) override {
    ++layouts;
    lastChanged = changed;
  }
  void onFocusChanged(bool gained, int, const Rect*) override { focusNotices.push_back(gained); }
  int measures = 0;
  int layouts = 0;
  bool lastChanged = false;
  int lastWidthSpec = 0, lastHeightSpec = 0;
  bool skipSetDimension = false;
  // A negative fixedW selects the default measuring; fixedH counts only when fixedW is zero or
  // more.
  int fixedW = -1, fixedH = -1;
  std::vector<bool> focusNotices;
};

inline int exactly(int size) { return MeasureSpec::makeMeasureSpec(size, MeasureSpec::EXACTLY); }
inline int atMost(int size) { return MeasureSpec::makeMeasureSpec(size, MeasureSpec::AT_MOST); }
inline int unspecified(int size) {
  return MeasureSpec::makeMeasureSpec(size, MeasureSpec::UNSPECIFIED);
}

inline MotionEvent touch(int action, float x, float y) {
  // Down time and event time are both the current frozen uptime, so advance the clock between
  // calls to space events out.
  long long t = SystemClock::uptimeMillis();
  return *MotionEvent::obtain(t, t, action, x, y, 0);
}

}  // namespace droid::test
