// The floating hotkey keeper on the real UI host: presses become clicks or
// long clicks by their length, a three-second hold drags the container
// inside its parent, and the place is stored per key and put back.
#include "game/input/FloatingHotkeyPosition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "droid/app/ui_host.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "game/core/activity_fixture.h"

namespace orvek {
namespace {

using droid::MotionEvent;

// The container is 100 x 100 in a 1000 x 600 parent, so its left edge can travel 900 and its top
// 500. Stored places are fractions of that travel, not of the parent's size.
class FloatingHotkey : public test::ActivityTest {
 protected:
  void SetUp() override {
    ActivityTest::SetUp();
    activity->account = "ana";
    activity->characterId = "42";
    parent = std::make_shared<droid::FrameLayout>(activity.get());
    container = std::make_shared<droid::FrameLayout>(activity.get());
    button = std::make_shared<droid::View>(activity.get());
    button->setOnClickListener([this](droid::View*) { ++clicks; });
    button->setOnLongClickListener([this](droid::View*) {
      ++longClicks;
      return true;
    });
    // The button fills the container, so a press anywhere on the container lands on the button.
    container->addView(button,
                       std::make_shared<droid::FrameLayout::LayoutParams>(
                           droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT));
    parent->addView(container, std::make_shared<droid::FrameLayout::LayoutParams>(100, 100, 51));
    window = add(parent, droid::test::params(1000, 600, 51), 1);
    // A frame is run before the keeper is made, so that the views have been laid out by then.
    frame();
    keeper =
        FloatingHotkeyPosition::create(container.get(), button.get(), *activity->preferences, key);
  }
  // The keeper was given raw pointers to the container and the button, so it is released before
  // them, after the window is gone.
  void TearDown() override {
    host->removeWindow(window);
    advance(0);
    keeper.reset();
    button.reset();
    container.reset();
    parent.reset();
    ActivityTest::TearDown();
  }
  // The mouse (pointer 0) through the host, at a place on the surface.
  void mouse(int action, float x, float y) {
    MotionEvent event = droid::test::mouse(action, x, y);
    // Moves and releases carry the time of their press, as one gesture does on the platform.
    if (action != MotionEvent::ACTION_DOWN) event.downTime = downAt;
    if (action == MotionEvent::ACTION_DOWN) downAt = event.eventTime;
    host->dispatchMotion(event);
  }
  // An event of the platform that the mouse cannot make, to the button.
  void synthetic(int action) {
    const long long now = droid::SystemClock::uptimeMillis();
    std::shared_ptr<MotionEvent> event = MotionEvent::obtain(downAt, now, action, 10, 10, 0);
    // Action 5 gets a second pointer, as when another finger joins; the cancel needs just the
    // first.
    if (action == 5) {
      MotionEvent::Pointer second;
      second.id = 1;
      event->pointers.push_back(second);
    }
    button->dispatchTouchEvent(*event);
  }
  // Dragging and place() move the translation and not the layout, so the visible edge is the sum
  // of both.
  float left() const { return container->getLeft() + container->getTranslationX(); }
  float top() const { return container->getTop() + container->getTranslationY(); }
  void place(float x, float y) {
    container->setTranslationX(x);
    container->setTranslationY(y);
  }
  float stored(const std::string& axis) {
    // NaN equals nothing, itself included, so a missing value cannot pass a comparison by
    // accident.
    return activity->preferences->getFloat(key + axis, std::numeric_limits<float>::quiet_NaN());
  }
  bool storedAny() {
    return activity->preferences->contains(key + ".x") ||
           activity->preferences->contains(key + ".y");
  }

  const std::string key = "character.ana.42.floating.portrait.0";
  std::shared_ptr<droid::FrameLayout> parent, container;
  std::shared_ptr<droid::View> button;
  std::shared_ptr<FloatingHotkeyPosition> keeper;
  droid::UiHost::Window* window = nullptr;
  long long downAt = 0;
  int clicks = 0, longClicks = 0;
};

TEST_F(FloatingHotkey, TheLengthOfAPressDecides) {
  struct Case {
    long long held;
    float moved;
    int clicks, longClicks;
    bool saved;
  };
  // Below 400 ms a press is a click, from 400 to 2999 ms a long click, and from 3000 ms a hold
  // that stores the place and clicks nothing. Moving 8 px, the touch slop, still clicks; 9 px
  // before the hold is complete ends the press with no result.
  const Case cases[] = {
      {0, 0, 1, 0, false},   {399, 0, 1, 0, false}, {400, 0, 0, 1, false}, {2999, 0, 0, 1, false},
      {3000, 0, 0, 0, true}, {300, 8, 1, 0, false}, {300, 9, 0, 0, false}, {2999, 9, 0, 0, false},
  };
  EXPECT_EQ(keeper->touchSlop, 8);
  for (const Case& c : cases) {
    // Cleared for each case, so storedAny() speaks of this press alone.
    activity->preferences->edit().clear().commit();
    clicks = longClicks = 0;
    // The container now covers 450 to 550 across and 100 to 200 down, so the press at (500, 150)
    // hits its centre.
    place(450, 100);
    mouse(MotionEvent::ACTION_DOWN, 500, 150);
    EXPECT_TRUE(button->isPressed());
    if (c.moved > 0) {
      // The move comes halfway through. The second wait is the remainder, so an odd length such as
      // 2999 still adds up exactly (1499 + 1500).
      advance(c.held / 2);
      mouse(MotionEvent::ACTION_MOVE, 500 + c.moved, 150);
      advance(c.held - c.held / 2);
    } else {
      advance(c.held);
    }
    mouse(MotionEvent::ACTION_UP, 500 + c.moved, 150);
    const std::string name = std::to_string(c.held) + " ms, moved " + std::to_string(c.moved);
    EXPECT_EQ(clicks, c.clicks) << name;
    EXPECT_EQ(longClicks, c.longClicks) << name;
    EXPECT_FALSE(button->isPressed()) << name;
    EXPECT_EQ(left(), 450) << name;
    EXPECT_EQ(storedAny(), c.saved) << name;
    if (c.saved) {
      // 450 of 900 is 0.5 and 100 of 500 is 0.2.
      EXPECT_FLOAT_EQ(stored(".x"), 0.5f);
      EXPECT_FLOAT_EQ(stored(".y"), 0.2f);
    }
  }
}

TEST_F(FloatingHotkey, AHeldButtonIsDraggedInsideItsParent) {
  place(0, 0);
  mouse(MotionEvent::ACTION_DOWN, 50, 50);
  advance(3000);
  EXPECT_TRUE(keeper->unlocked);
  // The container follows the finger's distance from the press: 150 - 50 = 100 and 90 - 50 = 40.
  mouse(MotionEvent::ACTION_MOVE, 150, 90);
  EXPECT_EQ(left(), 100);
  EXPECT_EQ(top(), 40);
  // Beyond the far edge and above the top, it stays inside.
  mouse(MotionEvent::ACTION_MOVE, 5000, -300);
  // The finger asks for 4950 and -350; the container stops at 1000 - 100 = 900 and at 0.
  EXPECT_EQ(left(), 900);
  EXPECT_EQ(top(), 0);
  mouse(MotionEvent::ACTION_MOVE, 500, 300);
  mouse(MotionEvent::ACTION_UP, 500, 300);
  EXPECT_EQ(left(), 450);
  EXPECT_FLOAT_EQ(stored(".x"), 0.5f);
  EXPECT_FLOAT_EQ(stored(".y"), 0.5f);
  EXPECT_EQ(clicks + longClicks, 0);

  // Put back on a new HUD from the stored fractions.
  place(0, 0);
  // The stored fractions win over the defaults of 0.1: 0.5 * 900 = 450 and 0.5 * 500 = 250.
  keeper->restore(0.1f, 0.1f, 1000, 600, 100);
  EXPECT_EQ(left(), 450);
  EXPECT_EQ(top(), 250);
}

TEST_F(FloatingHotkey, AnInterruptedDragSnapsBackAndStoresNothing) {
  // A cancel and a second finger end the drag alike: back to where the press found the container,
  // with nothing stored.
  for (int interruption : {MotionEvent::ACTION_CANCEL, 5}) {
    place(200, 100);
    mouse(MotionEvent::ACTION_DOWN, 250, 150);
    advance(3000);
    mouse(MotionEvent::ACTION_MOVE, 400, 300);
    EXPECT_EQ(left(), 350) << interruption;
    synthetic(interruption);
    EXPECT_EQ(left(), 200) << interruption;
    EXPECT_EQ(top(), 100) << interruption;
    EXPECT_FALSE(button->isPressed()) << interruption;
    // The rest of the gesture does nothing.
    mouse(MotionEvent::ACTION_UP, 400, 300);
    EXPECT_EQ(left(), 200) << interruption;
    EXPECT_FALSE(storedAny()) << interruption;
    EXPECT_EQ(clicks + longClicks, 0) << interruption;
  }
}

TEST_F(FloatingHotkey, RestoreClampsAndKeepsLayoutsApart) {
  const std::string landscape = "character.ana.42.floating.landscape.0";
  struct Case {
    const char* name;
    float stored;  // NaN: nothing stored
    float left;
  };
  const float none = std::numeric_limits<float>::quiet_NaN();
  // The fraction is multiplied by the travel of 900 and then clamped: 0.25 gives 225, 1.5 would
  // give 1350 and stops at 900, and -0.2 stops at 0.
  const Case cases[] = {
      {"nothing stored gives the default", none, 225},
      {"beyond the far edge", 1.5f, 900},
      {"before the near edge", -0.2f, 0},
      {"inside", 0.5f, 450},
  };
  for (const Case& c : cases) {
    activity->preferences->edit().clear().commit();
    if (!std::isnan(c.stored))
      activity->preferences->edit().putFloat(key + ".x", c.stored).commit();
    // The other layout's place is present in every case; reading it by mistake would put the
    // container at 810.
    activity->preferences->edit().putFloat(landscape + ".x", 0.9f).commit();
    keeper->restore(0.25f, 0.5f, 1000, 600, 100);
    EXPECT_EQ(left(), c.left) << c.name;
    EXPECT_EQ(top(), 250) << c.name;
  }

  // A stored value of another kind: the default place, and the keys go.
  activity->preferences->edit().putString(key + ".x", "far").putFloat(key + ".y", 0.1f).commit();
  // One bad axis discards both: the valid y of 0.1 would give 50, but the default gives 250.
  keeper->restore(0.25f, 0.5f, 1000, 600, 100);
  EXPECT_EQ(left(), 225);
  EXPECT_EQ(top(), 250);
  EXPECT_FALSE(storedAny());
  EXPECT_FLOAT_EQ(activity->preferences->getFloat(landscape + ".x", 0), 0.9f);
}

// The second argument is the limit. A negative limit, as when the container is larger than its
// parent, gives 0, and so does NaN.
TEST(FloatingHotkeyClamp, SmallerOfTheTwoAndNeverBelowZero) {
  EXPECT_EQ(FloatingHotkeyPosition::clamp(5, 3), 3);
  EXPECT_EQ(FloatingHotkeyPosition::clamp(2, 3), 2);
  EXPECT_EQ(FloatingHotkeyPosition::clamp(-1, 3), 0);
  EXPECT_EQ(FloatingHotkeyPosition::clamp(4, -2), 0);
  EXPECT_EQ(FloatingHotkeyPosition::clamp(std::numeric_limits<float>::quiet_NaN(), 3), 0);
}

}  // namespace
}  // namespace orvek
