/*
 * Drives a button that tells a click from a one-second hold, with touch events and a clock the
 * tests move by hand. The fixture binds the press to a button and counts its clicks and long
 * clicks, then reads the state back from the button's foreground drawable: at rest activePointer
 * is -1 and progress is 0. Advancing the clock alone draws nothing, so tests that watch the bar
 * advance it and then run a frame. The last test uses the drawable alone and reads its pixels from
 * a bitmap.
 */
#include "game/itemcard/UpgradePress.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "droid/app/ui_host_test_util.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/view/buttons.h"
#include "droid/view/view_group.h"
#include "support/project_fonts.h"

namespace orvek {
namespace {

using droid::MotionEvent;

// Counts the bar's redraws in place of the button.
struct Redraws : droid::Drawable::Callback {
  void invalidateDrawable(droid::Drawable&) override { ++count; }
  void scheduleDrawable(droid::Drawable&, const droid::Runnable&, long long) override {}
  void unscheduleDrawable(droid::Drawable&, const droid::Runnable&) override {}
  int count = 0;
};

// A bound button at (100, 100), 200 x 60, on the real UI host.
class UpgradePressTest : public droid::test::UiHostTest {
 protected:
  void SetUp() override {
    UiHostTest::SetUp();
    testing_support::useProjectFonts();
    clicks = longClicks = 0;
    root = std::make_shared<droid::FrameLayout>(nullptr);
    add(root, droid::test::params(1280, 720), droid::UiHost::LAYER_ACTIVITY);
    // Comes last because it adds to root and runs a frame, so root must already be on the host for
    // the button to be laid out.
    makeButton();
  }
  void makeButton() {
    // On the first call there is no button yet, and a test may already have detached the old one,
    // so both are checked before removing it.
    if (button && button->getParent()) root->removeView(button.get());
    button = std::make_shared<droid::Button>(nullptr);
    auto lp = std::make_shared<droid::FrameLayout::LayoutParams>(200, 60);
    lp->leftMargin = 100;
    lp->topMargin = 100;
    root->addView(button, lp);
    button->setOnClickListener([this](droid::View*) { ++clicks; });
    UpgradePress::bind(button.get(), [this] { ++longClicks; });
    frame();
  }
  // The cast is unchecked: it relies on bind() having set the foreground, so this is for use after
  // makeButton() only.
  UpgradePress& bar() { return static_cast<UpgradePress&>(*button->getForeground()); }
  bool send(int action, float x, float y, int buttons = MotionEvent::BUTTON_PRIMARY) {
    // An UP carries no pressed buttons, whatever the caller passed, because the button is already
    // released by then.
    MotionEvent ev =
        droid::test::mouse(action, x, y, action == MotionEvent::ACTION_UP ? 0 : buttons);
    return host->dispatchMotion(ev);
  }
  // Host coordinates: (150, 120) is (50, 20) inside the button, the point the direct dispatches
  // below use.
  bool down() { return send(MotionEvent::ACTION_DOWN, 150, 120); }
  void up() { send(MotionEvent::ACTION_UP, 150, 120); }
  // Frames of 16 ms for `ms`.
  void frames(long long ms) {
    // Rounds up to whole frames: frames(100) runs 7 of them, which is 112 ms, and frames(1100)
    // runs 69, which is 1104 ms.
    for (long long t = 0; t < ms; t += 16) {
      droid::SystemClock::advanceUptimeForTesting(16);
      frame();
    }
  }

  std::shared_ptr<droid::FrameLayout> root;
  std::shared_ptr<droid::Button> button;
  int clicks = 0;
  int longClicks = 0;
};

TEST_F(UpgradePressTest, ReleaseTimeDecidesBetweenClickAndLongClick) {
  const struct {
    long long held;
    int clicks, longClicks;
  } cases[] = {{0, 1, 0}, {999, 1, 0}, {1000, 0, 1}, {5000, 0, 1}};
  for (const auto& c : cases) {
    clicks = longClicks = 0;
    ASSERT_TRUE(down());
    // No frame runs between DOWN and UP, so the release itself must compare the times: 999 ms is
    // still a click, 1000 ms a long click.
    droid::SystemClock::advanceUptimeForTesting(c.held);
    up();
    EXPECT_EQ(clicks, c.clicks) << c.held;
    EXPECT_EQ(longClicks, c.longClicks) << c.held;
    EXPECT_EQ(bar().activePointer, -1);
    EXPECT_EQ(bar().progress, 0);
  }
}

TEST_F(UpgradePressTest, FramesGrowTheBarAndFireTheLongClick) {
  down();
  frames(480);
  // 480 of 1000 ms is about 0.48; the wide bounds leave room for a frame's difference.
  EXPECT_GT(bar().progress, 0.4f);
  EXPECT_LT(bar().progress, 0.6f);
  EXPECT_EQ(longClicks, 0);
  // 38 more frames bring the hold to 1088 ms, so the long click comes from a frame while the
  // pointer is still down, and the later UP must add nothing.
  frames(600);
  EXPECT_EQ(longClicks, 1);
  EXPECT_EQ(bar().progress, 0);
  up();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(longClicks, 1);
}

TEST_F(UpgradePressTest, LeavingTheButtonCancelsForGood) {
  down();
  // The button ends at x = 300, so 350 is outside; coming back to 150 must not revive the press.
  send(MotionEvent::ACTION_MOVE, 350, 120);
  send(MotionEvent::ACTION_MOVE, 150, 120);
  up();
  frames(1100);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(longClicks, 0);
}

// The host itself turns a right click into a context click; the press sees
// the button state of the events that reach the view.
TEST_F(UpgradePressTest, TheRightButtonIsConsumedAndStartsNothing) {
  for (const int buttons : {MotionEvent::BUTTON_SECONDARY, 0}) {
    MotionEvent press = droid::test::mouse(MotionEvent::ACTION_DOWN, 50, 20, buttons);
    // The event counts as handled although no press starts.
    EXPECT_TRUE(button->dispatchTouchEvent(press));
    EXPECT_EQ(bar().activePointer, -1);
    frames(100);
    EXPECT_EQ(bar().progress, 0);
    MotionEvent release = droid::test::mouse(MotionEvent::ACTION_UP, 50, 20, 0);
    EXPECT_TRUE(button->dispatchTouchEvent(release));
    frames(1100);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(longClicks, 0);
  }
}

TEST_F(UpgradePressTest, AFrameEndsAPressItCannotShow) {
  const std::pair<const char*, std::function<void(droid::Button&)>> cases[] = {
      {"focus lost", [](droid::Button& b) { b.hostWindow->hasInputFocus = false; }},
      {"hidden", [](droid::Button& b) { b.setVisibility(droid::View::INVISIBLE); }},
      {"disabled", [](droid::Button& b) { b.setEnabled(false); }},
      {"detached", [this](droid::Button& b) { root->removeView(&b); }},
  };
  for (const auto& [name, lose] : cases) {
    // The window gets its focus back from the case before.
    root->hostWindow->hasInputFocus = true;
    // A fresh button for each case, since being hidden, disabled or detached would last into the
    // next one.
    makeButton();
    longClicks = 0;
    down();
    frames(32);
    // Without a bar that has grown, the zero expected below would prove nothing.
    ASSERT_GT(bar().progress, 0) << name;
    lose(*button);
    droid::SystemClock::advanceUptimeForTesting(16);
    frame();
    EXPECT_EQ(bar().activePointer, -1) << name;
    EXPECT_EQ(bar().progress, 0) << name;
    frames(1100);
    EXPECT_EQ(longClicks, 0) << name;
  }
}

TEST_F(UpgradePressTest, ADownDuringAPressEndsItFirst) {
  down();
  frames(32);
  // The UP of that press was lost: the next DOWN reaches the button itself
  // (the host would cancel the first gesture).
  MotionEvent again =
      droid::test::mouse(MotionEvent::ACTION_DOWN, 50, 20, MotionEvent::BUTTON_PRIMARY);
  button->dispatchTouchEvent(again);
  Redraws redraws;
  // Counts one frame's redraws: a frame chain left over from the first press would add a second
  // one.
  bar().setCallback(&redraws);
  droid::SystemClock::advanceUptimeForTesting(16);
  frame();
  EXPECT_EQ(redraws.count, 1) << "one frame chain";
  // The bar outlives the local redraws, so the button must be its callback again before the test
  // ends.
  bar().setCallback(button.get());
  frames(1100);
  EXPECT_EQ(longClicks, 1);
}

TEST(UpgradePressDraw, BarAlongTheBottom) {
  const struct {
    float progress;
    int height;
    bool drawn;
  } cases[] = {{1, 50, true}, {0, 50, false}, {1, 0, false}};
  for (const auto& c : cases) {
    auto bitmap = droid::Bitmap::createBitmap(100, 50, droid::Bitmap::ARGB_8888);
    // Opaque black everywhere, so that a pixel of another colour is one the bar has drawn.
    bitmap->eraseColor(static_cast<int>(0xFF000000u));
    droid::Canvas canvas(bitmap);
    UpgradePress press;
    press.setBounds(0, 0, 100, c.height);
    press.progress = c.progress;
    press.draw(canvas);
    int changed = 0;
    for (int y = 0; y < 50; ++y) {
      for (int x = 0; x < 100; ++x)
        changed += bitmap->getPixel(x, y) != static_cast<int>(0xFF000000u);
    }
    EXPECT_EQ(changed > 0, c.drawn) << c.progress << " " << c.height;
    if (!c.drawn) continue;
    using droid::test::sameColor;
    EXPECT_TRUE(sameColor(bitmap->getPixel(50, 41), 0xFFFFE195u));
    EXPECT_TRUE(sameColor(bitmap->getPixel(50, 44), 0xFFFFBE56u));
    // Just above the bar, and beyond its left and right ends: even at full progress it does not
    // reach the edges.
    for (const auto& [x, y] : {std::pair{50, 40}, {2, 44}, {96, 44}}) {
      EXPECT_TRUE(sameColor(bitmap->getPixel(x, y), 0xFF000000u)) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace orvek
