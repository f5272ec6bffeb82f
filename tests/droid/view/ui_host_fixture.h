#pragma once
// A fixture over the real UI host: a 1280 x 720 surface at density 1, a
// frozen uptime clock, the packaged fonts, an activity window to hang popups
// from, and helpers that run frames, the main looper and pointer input.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/content/assets.h"
#include "droid/content/looper.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/system.h"
#include "droid/view/view_group.h"
#include "support/project_fonts.h"

namespace droid::test {

class UiHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::useProjectFonts();
    SystemClock::setUptimeForTesting(1000000);
    host = UiHost::get();
    host->resetForTesting();
    t2::setViewHost(host);
    host->setSurfaceSize(1280, 720, 1.0f);
    root = std::make_shared<FrameLayout>(nullptr);
    activity = host->addWindow(root, WindowManager::LayoutParams(), UiHost::LAYER_ACTIVITY);
    frame();
  }
  void TearDown() override {
    // A set-up that failed before the host was made leaves nothing to reset.
    if (host != nullptr) {
      host->resetForTesting();
      drain();
    }
    SystemClock::resetUptimeForTesting();
  }

  // One frame: attaches new windows, lays out and draws.
  void frame() {
    std::vector<Rect> out;
    host->render(out);
  }
  // Runs what is due on the main looper now.
  void drain() { Looper::getMainLooper()->runDue(SystemClock::uptimeMillis()); }
  // Moves the clock on and runs what became due.
  void advance(long long ms) {
    SystemClock::advanceUptimeForTesting(ms);
    drain();
  }
  // Adds a view to the activity window at a place and lays it out.
  template <class V>
  std::shared_ptr<V> place(std::shared_ptr<V> view, int left, int top, int width, int height) {
    auto lp = std::make_shared<FrameLayout::LayoutParams>(width, height);
    lp->leftMargin = left;
    lp->topMargin = top;
    root->addView(view, lp);
    frame();
    return view;
  }
  // A press and release of the primary button at a surface position.
  void click(float x, float y) {
    press(MotionEvent::ACTION_DOWN, x, y);
    press(MotionEvent::ACTION_UP, x, y);
    drain();
  }
  bool press(int action, float x, float y) {
    long long t = SystemClock::uptimeMillis();
    auto ev = MotionEvent::obtain(t, t, action, x, y, 0);
    ev->pointers[0].toolType = MotionEvent::TOOL_TYPE_MOUSE;
    ev->buttonState = action == MotionEvent::ACTION_UP ? 0 : MotionEvent::BUTTON_PRIMARY;
    return host->dispatchMotion(*ev);
  }
  // The windows of the stack, bottom first.
  size_t windowCount() const { return host->windows().size(); }
  UiHost::Window* topWindow() const { return host->windows().back().get(); }

  UiHost* host = nullptr;
  std::shared_ptr<FrameLayout> root;
  UiHost::Window* activity = nullptr;
};

}  // namespace droid::test
