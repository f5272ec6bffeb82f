#pragma once
// Dragging on the real activity and UI host at density 1: a 1280 x 720 game
// screen holding one item cell at (100, 100), 80 x 80; an item with a
// one-colour picture and one without; events synthesised in screen pixels
// and sent through the host's own dispatch.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/core/activity_fixture.h"
#include "game/diag/FailureLog.h"
#include "game/input/NativeDrag.h"
#include "game/session/NativeHudGeometry.h"
#include "game/support/content_store.h"

namespace orvek::test {

class DragFixture : public ActivityTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    auto red = droid::Bitmap::createBitmap(16, 16, droid::Bitmap::ARGB_8888);
    red->eraseColor(static_cast<int>(0xFFD03030u));
    std::vector<uint8_t> webp;
    red->compressToBytes(droid::Bitmap::WEBP, 100, webp);
    store.put("/game-assets/items/red.webp", webp);
    extraContent(store);
    setup.updater = store.install();
  }
  virtual void extraContent(ContentStore&) {}

  void SetUp() override {
    ActivityTest::SetUp();
    // The icon is 36 HUD units: 50 pixels on this screen.
    activity->hudScale = NativeHudGeometry(1280, 720, 1.0f).scale;
    screen = std::make_shared<droid::FrameLayout>(activity.get());
    activity->contentFrame = screen;
    activity->setContentView(screen);
    cell = std::make_shared<droid::FrameLayout>(activity.get());
    cell->setClickable(true);
    cell->setOnClickListener([this](droid::View*) { ++clicks; });
    auto params = std::make_shared<droid::FrameLayout::LayoutParams>(80, 80, -1);
    params->leftMargin = 100;
    params->topMargin = 100;
    screen->addView(cell, params);
    frame();
  }
  void TearDown() override {
    gesture.reset();
    if (cell) cell->setOnTouchListener(nullptr);
    // Dismissed popups let go of themselves on a later turn.
    advance(0);
    ActivityTest::TearDown();
  }

  static droid::JSONObject withArt() {
    return Json::obj("id", "potion-1", "icon", "/game-assets/items/red.webp", "quantity", 25);
  }
  static droid::JSONObject withoutArt() { return Json::obj("id", "ghost-1"); }

  // The cell becomes a drag source of the item; drops are recorded.
  void makeSource(droid::JSONObject item, bool canStart = true) {
    gesture = NativeDrag::source(
        activity.get(), cell.get(), std::move(item), [canStart] { return canStart; },
        [this](float x, float y) {
          drops.push_back({x, y});
        });
  }

  // An event at a screen point, with the pointer of a finger or a mouse.
  droid::MotionEvent event(int action, float x, float y, bool mouse) const {
    const long long now = droid::SystemClock::uptimeMillis();
    droid::MotionEvent e = *droid::MotionEvent::obtain(now, now, action, x, y, 0);
    e.pointers[0].toolType =
        mouse ? droid::MotionEvent::TOOL_TYPE_MOUSE : droid::MotionEvent::TOOL_TYPE_FINGER;
    if (mouse && action != droid::MotionEvent::ACTION_UP) {
      e.buttonState = droid::MotionEvent::BUTTON_PRIMARY;
    }
    return e;
  }
  bool send(int action, float x, float y, bool mouse = false) {
    droid::MotionEvent e = event(action, x, y, mouse);
    return host->dispatchMotion(e);
  }
  // Windows over the activity's own (popups and the like).
  size_t popups() const { return host->windows().size() - 1; }
  std::vector<droid::JSONObject> failures() {
    return FailureLog::read(droid::File(activity->getFilesDir(), FailureLog::FILE));
  }

  struct Point {
    float x, y;
  };
  ContentStore store;
  std::shared_ptr<droid::FrameLayout> screen;
  std::shared_ptr<droid::FrameLayout> cell;
  std::shared_ptr<NativeDrag::Gesture> gesture;
  std::vector<Point> drops;
  int clicks = 0;
};

}  // namespace orvek::test
