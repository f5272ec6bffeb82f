#include "droid/view/scroll_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"
#include "droid/view/fake_host.h"
#include "droid/view/layout_test_views.h"

namespace droid {
namespace {

using test::Box;
using test::exactly;
using test::FakeHost;

struct ScrollFixture : ::testing::Test {
  FakeHost host;
  std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(nullptr);
  std::shared_ptr<Box> child = std::make_shared<Box>(100, 1000);

  void SetUp() override {
    scroll->setPadding(0, 10, 0, 10);
    scroll->addView(child, std::make_shared<FrameLayout::LayoutParams>(LayoutParams::MATCH_PARENT,
                                                                       LayoutParams::WRAP_CONTENT));
    window = host.addWindow(scroll, Rect(0, 0, 100, 300));
    host.layoutWindow(window);
  }
  std::shared_ptr<MotionEvent> touch(int action, long long t, float y) {
    return MotionEvent::obtain(0, t, action, 50, y, 0);
  }
  ViewHost::Window* window = nullptr;
};

TEST_F(ScrollFixture, RangeClampsScrollPosition) {
  ASSERT_EQ(child->getHeight(), 1000);
  scroll->scrollTo(0, 900);
  EXPECT_EQ(scroll->getScrollY(), 720);
  scroll->scrollTo(30, -50);
  EXPECT_EQ(scroll->getScrollY(), 0);
  EXPECT_EQ(scroll->getScrollX(), 0);
  EXPECT_TRUE(scroll->fullScroll(View::FOCUS_DOWN));
  EXPECT_EQ(scroll->getScrollY(), 720);
  EXPECT_FALSE(scroll->fullScroll(View::FOCUS_DOWN));
  EXPECT_EQ(scroll->getMaxScrollAmount(), 150);
}

TEST(ScrollViewTest, WithoutChildNothingScrolls) {
  FakeHost host;
  auto scroll = std::make_shared<ScrollView>(nullptr);
  host.layoutWindow(host.addWindow(scroll));
  scroll->scrollTo(0, 50);
  EXPECT_EQ(scroll->getScrollY(), 0);
  EXPECT_FALSE(scroll->fullScroll(View::FOCUS_DOWN));
  EXPECT_FALSE(scroll->canScrollVertically(1));
  EXPECT_FALSE(scroll->canScrollVertically(-1));
  scroll->addView(std::make_shared<Box>(10, 10));
  EXPECT_THROW(scroll->addView(std::make_shared<Box>(10, 10)), IllegalStateException);
}

TEST(ScrollViewTest, CanScrollVerticallyStopsOneShortOfRange) {
  FakeHost host;
  auto scroll = std::make_shared<ScrollView>(nullptr);
  scroll->addView(std::make_shared<Box>(100, 1000));
  host.layoutWindow(host.addWindow(scroll, Rect(0, 0, 100, 300)));
  struct Case {
    int y, direction;
    bool can;
  } cases[] = {{700, 1, false}, {699, 1, false}, {698, 1, true}, {1, -1, true}, {0, -1, false}};
  for (const auto& c : cases) {
    scroll->scrollTo(0, c.y);
    EXPECT_EQ(scroll->canScrollVertically(c.direction), c.can) << c.y;
  }
}

TEST_F(ScrollFixture, FlingFollowsCurve) {
  // A release at 1000 px/s upwards: 555 ms, about 194.31 px towards the end.
  long long t0 = SystemClock::uptimeMillis();
  scroll->scrollTo(0, 100);
  auto down = touch(MotionEvent::ACTION_DOWN, t0, 200);
  scroll->onTouchEvent(*down);
  for (int i = 1; i <= 10; ++i) {
    auto move = touch(MotionEvent::ACTION_MOVE, t0 + 10 * i, 200.0f - 10.0f * i);
    scroll->onTouchEvent(*move);
  }
  auto up = touch(MotionEvent::ACTION_UP, t0 + 100, 100);
  scroll->onTouchEvent(*up);
  auto* s = t2::findState<t2::ScrollState>(scroll.get());
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->flinging);
  EXPECT_EQ(s->flingDuration, 555);
  EXPECT_NEAR(s->flingDistance, 194.31, 0.01);
  int from = s->flingFrom;
  SystemClock::advanceUptimeForTesting(200);
  host.runFrame();
  EXPECT_GT(scroll->getScrollY(), from);
  SystemClock::advanceUptimeForTesting(400);
  host.runFrame();
  EXPECT_EQ(scroll->getScrollY(), from + 194);
  EXPECT_FALSE(s->flinging);
}

TEST_F(ScrollFixture, SlopThenExcessDrag) {
  long long t0 = SystemClock::uptimeMillis();
  scroll->scrollTo(0, 100);
  scroll->onTouchEvent(*touch(MotionEvent::ACTION_DOWN, t0, 200));
  scroll->onTouchEvent(*touch(MotionEvent::ACTION_MOVE, t0 + 1, 192));
  EXPECT_FALSE(scroll->dragging);
  EXPECT_EQ(scroll->getScrollY(), 100);
  scroll->onTouchEvent(*touch(MotionEvent::ACTION_MOVE, t0 + 2, 191.5f));
  EXPECT_TRUE(scroll->dragging);
  EXPECT_EQ(scroll->getScrollY(), 101);
}

TEST_F(ScrollFixture, ScrollBarFades) {
  auto bitmap = Bitmap::createBitmap(100, 300, Bitmap::ARGB_8888);
  auto alphaAt = [&] {
    bitmap->eraseColor(0);
    Canvas canvas(bitmap);
    scroll->draw(canvas);
    return static_cast<int>(static_cast<unsigned>(bitmap->getPixel(98, 20)) >> 24);
  };
  long long t = SystemClock::uptimeMillis();
  scroll->scrollTo(0, 1);
  scroll->scrollTo(0, 0);
  EXPECT_EQ(alphaAt(), 92);
  SystemClock::setUptimeForTesting(t + 299);
  EXPECT_EQ(alphaAt(), 92);
  SystemClock::setUptimeForTesting(t + 425);
  EXPECT_EQ(alphaAt(), 46);
  SystemClock::setUptimeForTesting(t + 550);
  EXPECT_EQ(alphaAt(), 0);
}

TEST(ScrollViewTest, WheelScrollsByDensity) {
  FakeHost host;
  auto scroll = std::make_shared<ScrollView>(nullptr);
  scroll->addView(std::make_shared<Box>(100, 1000));
  host.layoutWindow(host.addWindow(scroll, Rect(0, 0, 100, 300)));
  auto wheel = MotionEvent::obtain(0, 0, MotionEvent::ACTION_SCROLL, 10, 10, 0);
  wheel->axisVScroll = 1;
  EXPECT_FALSE(scroll->onGenericMotionEvent(*wheel));  // already at the top
  wheel->axisVScroll = -1;
  EXPECT_TRUE(scroll->onGenericMotionEvent(*wheel));
  EXPECT_EQ(scroll->getScrollY(), static_cast<int>(std::lroundf(t2::density() * 64)));
}

TEST(HorizontalScrollViewTest, ShiftWheelAndRange) {
  FakeHost host;
  auto scroll = std::make_shared<HorizontalScrollView>(nullptr);
  scroll->addView(std::make_shared<Box>(1000, 100),
                  std::make_shared<FrameLayout::LayoutParams>(LayoutParams::WRAP_CONTENT,
                                                              LayoutParams::MATCH_PARENT));
  host.layoutWindow(host.addWindow(scroll, Rect(0, 0, 300, 100)));
  scroll->scrollTo(900, 50);
  EXPECT_EQ(scroll->getScrollX(), 700);
  EXPECT_EQ(scroll->getScrollY(), 0);
  auto wheel =
      MotionEvent::obtain(0, 0, MotionEvent::ACTION_SCROLL, 10, 10, MotionEvent::META_SHIFT_ON);
  wheel->axisVScroll = 1;
  EXPECT_TRUE(scroll->onGenericMotionEvent(*wheel));
  EXPECT_LT(scroll->getScrollX(), 700);
}

}  // namespace
}  // namespace droid
