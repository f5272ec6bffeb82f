#pragma once
// The kit on the real UI host: a stage shown as a window over the whole
// surface, touches and wheel notches sent through the host at logical
// points of the stage.

#include <memory>

#include "droid/app/ui_host_test_util.h"
#include "droid/lang/system.h"
#include "kit_support.h"
#include "support/project_fonts.h"

namespace pad_test {

class KitHostTest : public droid::test::UiHostTest {
 protected:
  void SetUp() override {
    UiHostTest::SetUp();
    testing_support::useProjectFonts();
    style = kitStyle();
  }
  // A 760 x 445 stage over a 1520 x 890 surface: 2 pixels a unit.
  // The stage shown before is taken away first.
  std::shared_ptr<orvek::PadStage> stage() {
    auto s = std::make_shared<orvek::PadStage>(nullptr, 760, 445);
    show(s, 1520, 890);
    return s;
  }
  void show(const std::shared_ptr<orvek::PadStage>& s, int w, int h) {
    if (shown) host->removeWindow(shown);
    host->setSurfaceSize(w, h, 1.0f);
    shown = add(s, droid::test::params(w, h), droid::WindowManager::LAYER_ACTIVITY);
    frame();
  }
  // A touch of the stage at a logical point (2 pixels a unit).
  bool touch(int action, float x, float y) {
    const long long t = droid::SystemClock::uptimeMillis();
    auto event = droid::MotionEvent::obtain(t, t, action, x * 2, y * 2, 0);
    return host->dispatchMotion(*event);
  }
  bool press(float x, float y) { return touch(droid::MotionEvent::ACTION_DOWN, x, y); }
  bool drag(float x, float y) { return touch(droid::MotionEvent::ACTION_MOVE, x, y); }
  bool release(float x, float y) { return touch(droid::MotionEvent::ACTION_UP, x, y); }
  bool wheel(float x, float y, float notches) { return host->dispatchWheel(x * 2, y * 2, notches); }

  orvek::PadStyle style;  // outlives the parts
  droid::UiHost::Window* shown = nullptr;
};

}  // namespace pad_test
