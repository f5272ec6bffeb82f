#pragma once
// Helpers of the UI host tests: a fresh host on a 1280 x 720 surface with a
// frozen clock, views that record what the host does to them, and events.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/content/looper.h"
#include "droid/graphics/glyph_cache.h"
#include "droid/lang/system.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace droid::test {

using LP = WindowManager::LayoutParams;

// A view of a fixed wanted size that records its measure specifications,
// layouts, draws and window-focus notices.
class Probe : public FrameLayout {
 public:
  explicit Probe(int wantW = 100, int wantH = 50)
      : FrameLayout(nullptr), wantW(wantW), wantH(wantH) {}
  void onMeasure(int w, int h) override {
    widthSpecs.push_back(w);
    inLayoutDuringMeasure = t2::inLayout(this);
    setMeasuredDimension(resolveSizeAndState(wantW, w, 0), resolveSizeAndState(wantH, h, 0));
  }
  void onLayout(bool, int, int, int, int) override {
    ++layouts;
    if (relayoutsWanted > 0) {
      --relayoutsWanted;
      requestLayout();
    }
  }
  void onDraw(Canvas& canvas) override {
    ++draws;
    FrameLayout::onDraw(canvas);
  }
  void onWindowFocusChanged(bool focused) override { windowFocus.push_back(focused); }

  int wantW, wantH;
  std::vector<int> widthSpecs;
  bool inLayoutDuringMeasure = false;
  int layouts = 0;
  int relayoutsWanted = 0;
  int draws = 0;
  std::vector<bool> windowFocus;
};

// A view that records the touch events it is given, answering `consume`.
class TouchLog : public FrameLayout {
 public:
  TouchLog() : FrameLayout(nullptr) {}
  bool dispatchTouchEvent(MotionEvent& e) override {
    events.push_back(e);
    return consume;
  }
  bool dispatchGenericMotionEvent(MotionEvent& e) override {
    generic.push_back(e);
    return true;
  }
  bool dispatchKeyEvent(KeyEvent& e) override {
    keys.push_back(e.keyCode);
    return consumeKeys;
  }
  std::vector<MotionEvent> events;
  std::vector<MotionEvent> generic;
  std::vector<int> keys;
  bool consume = true;
  bool consumeKeys = false;
};

inline LP params(int w, int h, int gravity = 51, int x = 0, int y = 0, int flags = 0) {
  LP lp(w, h);
  lp.gravity = gravity;
  lp.x = x;
  lp.y = y;
  lp.flags = flags;
  return lp;
}

inline MotionEvent mouse(int action, float x, float y, int buttons = 0) {
  long long t = SystemClock::uptimeMillis();
  MotionEvent e = *MotionEvent::obtain(t, t, action, x, y, 0);
  e.buttonState = buttons;
  e.pointers[0].toolType = MotionEvent::TOOL_TYPE_MOUSE;
  return e;
}

inline bool near(int a, int b, int tolerance = 1) { return std::abs(a - b) <= tolerance; }

// Channels of a straight ARGB colour compared with a tolerance of one.
inline ::testing::AssertionResult sameColor(int actual, uint32_t expected) {
  uint32_t a = static_cast<uint32_t>(actual);
  for (int shift = 0; shift < 32; shift += 8) {
    if (!near(static_cast<int>((a >> shift) & 0xff), static_cast<int>((expected >> shift) & 0xff)))
      return ::testing::AssertionFailure() << std::hex << "0x" << a << " != 0x" << expected;
  }
  return ::testing::AssertionSuccess();
}

class UiHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SystemClock::setUptimeForTesting(1000000);
    // Text drawn before in the process draws through the glyph masks that
    // its first drawing noted; every test draws from an empty cache, as the
    // first of a process does.
    gfx::clearGlyphCache();
    host = UiHost::get();
    host->resetForTesting();
    host->setSurfaceSize(1280, 720, 1.0f);
  }
  void TearDown() override {
    // A set-up that failed before the host was made leaves nothing to reset.
    if (host != nullptr) {
      host->resetForTesting();
      Looper::getMainLooper()->runDue(std::numeric_limits<long long>::max() / 2);
    }
    SystemClock::resetUptimeForTesting();
  }
  // One frame; the rectangles drawn.
  std::vector<Rect> frame() {
    std::vector<Rect> out;
    host->render(out);
    return out;
  }
  // Advances the frozen clock and runs what the main looper has due.
  void advance(long long ms) {
    SystemClock::advanceUptimeForTesting(ms);
    Looper::getMainLooper()->runDue(SystemClock::uptimeMillis());
  }
  UiHost::Window* add(const std::shared_ptr<View>& decor, const LP& lp, int layer) {
    return host->addWindow(decor, lp, layer);
  }

  UiHost* host = nullptr;
};

}  // namespace droid::test
