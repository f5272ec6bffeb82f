/*
 * Checks how the vertical and horizontal scroll views limit, move and draw their content. Most
 * cases lay out a child larger than the window first, because the scroll range comes from laid-out
 * sizes. Touch and wheel events then go straight to the view's handlers, without dispatch through
 * the window. Flings and the scroll bar's fade depend on a clock that the tests set by hand, and a
 * fling moves only when the clock is advanced and the host then runs a frame. Its progress is read
 * from the ScrollState attached to the view.
 */
#include "droid/view/scroll_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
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
    // The padding leaves 280 of the window's 300 px for the content, so the 1000 px child gives a
    // scroll range of 1000 - 280 = 720.
    scroll->setPadding(0, 10, 0, 10);
    scroll->addView(child, std::make_shared<FrameLayout::LayoutParams>(LayoutParams::MATCH_PARENT,
                                                                       LayoutParams::WRAP_CONTENT));
    window = host.addWindow(scroll, Rect(0, 0, 100, 300));
    host.layoutWindow(window);
  }
  // The caller passes the event time because the release speed is worked out from the samples'
  // times and positions. x stays at 50, so drags are purely vertical.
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
  // fullScroll returns whether the position changed, so the second call, already at the end,
  // returns false.
  EXPECT_TRUE(scroll->fullScroll(View::FOCUS_DOWN));
  EXPECT_EQ(scroll->getScrollY(), 720);
  EXPECT_FALSE(scroll->fullScroll(View::FOCUS_DOWN));
  // Half of the view's full height of 300, with the padding not taken off.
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
  // A scroll view takes a single child; adding a second one throws.
  scroll->addView(std::make_shared<Box>(10, 10));
  EXPECT_THROW(scroll->addView(std::make_shared<Box>(10, 10)), IllegalStateException);
}

TEST(ScrollViewTest, CanScrollVerticallyStopsOneShortOfRange) {
  FakeHost host;
  auto scroll = std::make_shared<ScrollView>(nullptr);
  scroll->addView(std::make_shared<Box>(100, 1000));
  host.layoutWindow(host.addWindow(scroll, Rect(0, 0, 100, 300)));
  // The range is 700. Scrolling down counts as possible only below range - 1, so 698 passes and
  // 699 does not, while scrolling up needs just an offset above 0.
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
  // 10 px every 10 ms makes 1000 px/s. The finger moves up, so the content scrolls towards its
  // end.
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
  // The start is read from the state because the slop takes part of the 100 px drag. From there
  // 194 px more stays well below 720, so the edge does not cut the fling short.
  int from = s->flingFrom;
  SystemClock::advanceUptimeForTesting(200);
  host.runFrame();
  EXPECT_GT(scroll->getScrollY(), from);
  // The clock stood still during the gesture and has now advanced 200 + 400 = 600 ms, past the
  // duration of 555, so this frame must finish the fling.
  SystemClock::advanceUptimeForTesting(400);
  host.runFrame();
  EXPECT_EQ(scroll->getScrollY(), from + 194);
  EXPECT_FALSE(s->flinging);
}

TEST_F(ScrollFixture, SlopThenExcessDrag) {
  long long t0 = SystemClock::uptimeMillis();
  scroll->scrollTo(0, 100);
  scroll->onTouchEvent(*touch(MotionEvent::ACTION_DOWN, t0, 200));
  // Moving exactly 8 px is still within the slop. At 8.5 px the drag starts and only the excess of
  // 0.5 px scrolls, which ends up as one whole pixel.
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
    // The bar is translucent, so without erasing, each draw would add to the one before.
    bitmap->eraseColor(0);
    Canvas canvas(bitmap);
    scroll->draw(canvas);
    return static_cast<int>(static_cast<unsigned>(bitmap->getPixel(98, 20)) >> 24);
  };
  long long t = SystemClock::uptimeMillis();
  // Scrolling away and back wakes the bar but leaves its thumb at the top, where the pixel at y =
  // 20 is read.
  scroll->scrollTo(0, 1);
  scroll->scrollTo(0, 0);
  EXPECT_EQ(alphaAt(), 92);
  // The bar stays at full alpha for 300 ms and then fades over 250 ms: at 425 ms half of that has
  // passed and 92 has become 46, and at 550 ms it is gone.
  SystemClock::setUptimeForTesting(t + 299);
  EXPECT_EQ(alphaAt(), 92);
  SystemClock::setUptimeForTesting(t + 425);
  EXPECT_EQ(alphaAt(), 46);
  SystemClock::setUptimeForTesting(t + 550);
  EXPECT_EQ(alphaAt(), 0);
}

// A bar that does not fade is drawn from the first frame on, without a
// scroll, and long after one; it takes its thumb's drawable and size, and a
// child that fits shows none.
TEST_F(ScrollFixture, AScrollBarThatDoesNotFadeStaysShown) {
  auto bitmap = Bitmap::createBitmap(100, 300, Bitmap::ARGB_8888);
  const auto colourAt = [&](int x, int y) {
    bitmap->eraseColor(0);
    Canvas canvas(bitmap);
    scroll->draw(canvas);
    return static_cast<uint32_t>(bitmap->getPixel(x, y));
  };
  scroll->setScrollbarFadingEnabled(false);
  auto thumb = std::make_shared<ColorDrawable>(static_cast<int>(0xFF224466u));
  scroll->setVerticalScrollbarThumbDrawable(thumb);
  // At size 8 the bar covers x = 92 to 99 of the 100 px width, so 93 hits it and 91 just misses.
  scroll->setScrollBarSize(8);
  EXPECT_EQ(colourAt(93, 20), 0xFF224466u);
  EXPECT_EQ(colourAt(91, 20), 0u);
  SystemClock::setUptimeForTesting(SystemClock::uptimeMillis() + 60000);
  EXPECT_EQ(colourAt(93, 20), 0xFF224466u);
  scroll->removeAllViews();
  scroll->addView(std::make_shared<test::Box>(100, 100));
  // The new child changes the range only once it is laid out; its 100 px then fit in the 280
  // available.
  host.layoutWindow(window);
  EXPECT_EQ(colourAt(93, 20), 0u);
}

TEST(ScrollViewTest, WheelScrollsByDensity) {
  FakeHost host;
  auto scroll = std::make_shared<ScrollView>(nullptr);
  scroll->addView(std::make_shared<Box>(100, 1000));
  host.layoutWindow(host.addWindow(scroll, Rect(0, 0, 100, 300)));
  auto wheel = MotionEvent::obtain(0, 0, MotionEvent::ACTION_SCROLL, 10, 10, 0);
  // A positive wheel value scrolls up. At the top nothing can move, so the event is reported as
  // not handled.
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
  // 1000 - 300 = 700 is the horizontal limit, and the vertical position stays 0 because this view
  // scrolls sideways only.
  scroll->scrollTo(900, 50);
  EXPECT_EQ(scroll->getScrollX(), 700);
  EXPECT_EQ(scroll->getScrollY(), 0);
  auto wheel =
      MotionEvent::obtain(0, 0, MotionEvent::ACTION_SCROLL, 10, 10, MotionEvent::META_SHIFT_ON);
  // With Shift held, the vertical wheel axis moves the view sideways, and a positive value goes
  // towards the start.
  wheel->axisVScroll = 1;
  EXPECT_TRUE(scroll->onGenericMotionEvent(*wheel));
  EXPECT_LT(scroll->getScrollX(), 700);
}

}  // namespace
}  // namespace droid

namespace droid {
namespace {

TEST(ScrollViewTest, FittingChildIsNeverIntercepted) {
  FakeHost host;
  auto scroll = std::make_shared<ScrollView>(nullptr);
  scroll->addView(std::make_shared<test::Box>(100, 100));
  host.layoutWindow(host.addWindow(scroll, Rect(0, 0, 100, 300)));
  auto down = MotionEvent::obtain(0, 0, MotionEvent::ACTION_DOWN, 10, 10, 0);
  // The 190 px move is far beyond the slop, so only the empty scroll range keeps the view from
  // taking the gesture.
  auto move = MotionEvent::obtain(0, 0, MotionEvent::ACTION_MOVE, 10, 200, 0);
  EXPECT_FALSE(scroll->onInterceptTouchEvent(*down));
  EXPECT_FALSE(scroll->onInterceptTouchEvent(*move));
}

TEST_F(ScrollFixture, FlingStopsAtEdgeAndDragPastEndDoesNotFling) {
  // Only 20 px are left before the end at 720, so most of the 100 px drag runs against the edge.
  scroll->scrollTo(0, 700);
  long long t0 = SystemClock::uptimeMillis();
  scroll->onTouchEvent(*touch(MotionEvent::ACTION_DOWN, t0, 200));
  for (int i = 1; i <= 10; ++i)
    scroll->onTouchEvent(*touch(MotionEvent::ACTION_MOVE, t0 + 10 * i, 200.0f - 10.0f * i));
  scroll->onTouchEvent(*touch(MotionEvent::ACTION_UP, t0 + 100, 100));
  EXPECT_EQ(scroll->getScrollY(), 720);
  auto* s = t2::findState<t2::ScrollState>(scroll.get());
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->flinging);  // the samples were dropped at the edge

  scroll->scrollTo(0, 600);
  t0 = SystemClock::uptimeMillis();
  scroll->onTouchEvent(*touch(MotionEvent::ACTION_DOWN, t0, 200));
  for (int i = 1; i <= 3; ++i)
    scroll->onTouchEvent(*touch(MotionEvent::ACTION_MOVE, t0 + 10 * i, 200.0f - 10.0f * i));
  scroll->onTouchEvent(*touch(MotionEvent::ACTION_UP, t0 + 30, 170));
  // After the slop the release is near 622, and a fling of about 194 px would pass 720. It has to
  // stop at the edge within 200 ms, well before its full duration.
  ASSERT_TRUE(s->flinging);
  SystemClock::advanceUptimeForTesting(100);
  host.runFrame();
  SystemClock::advanceUptimeForTesting(100);
  host.runFrame();
  EXPECT_EQ(scroll->getScrollY(), 720);
  EXPECT_FALSE(s->flinging);
}

TEST_F(ScrollFixture, DownCatchesRunningFling) {
  scroll->scrollTo(0, 100);
  long long t0 = SystemClock::uptimeMillis();
  scroll->onTouchEvent(*touch(MotionEvent::ACTION_DOWN, t0, 200));
  for (int i = 1; i <= 3; ++i)
    scroll->onTouchEvent(*touch(MotionEvent::ACTION_MOVE, t0 + 10 * i, 200.0f - 10.0f * i));
  scroll->onTouchEvent(*touch(MotionEvent::ACTION_UP, t0 + 30, 170));
  auto* s = t2::findState<t2::ScrollState>(scroll.get());
  ASSERT_TRUE(s && s->flinging);
  // A down during a fling is intercepted, so the touch stops the movement instead of reaching the
  // child. The queued frame has to be withdrawn as well.
  EXPECT_TRUE(scroll->onInterceptTouchEvent(*touch(MotionEvent::ACTION_DOWN, t0 + 40, 100)));
  EXPECT_FALSE(s->flinging);
  EXPECT_TRUE(host.animations.empty());
}

TEST(ScrollViewTest, FillViewportStretchesShortChild) {
  // With an exact height, a 100 px child is stretched to 300 while a 400 px one keeps its size.
  // With an unspecified height there is no viewport to fill, so the 300 in the spec is ignored.
  struct Case {
    int childHeight, heightSpec, expected;
  } cases[] = {{100, test::exactly(300), 300},
               {400, test::exactly(300), 400},
               {100, test::unspecified(300), 100}};
  for (const auto& c : cases) {
    auto scroll = std::make_shared<ScrollView>(nullptr);
    scroll->setFillViewport(true);
    auto child = std::make_shared<test::Box>(100, c.childHeight);
    scroll->addView(child);
    scroll->measure(test::exactly(100), c.heightSpec);
    EXPECT_EQ(child->getMeasuredHeight(), c.expected) << c.childHeight;
  }
}

TEST(ScrollViewTest, FocusScrollsViewIntoViewAfterLayout) {
  FakeHost host;
  auto scroll = std::make_shared<ScrollView>(nullptr);
  auto column = std::make_shared<FrameLayout>(nullptr);
  auto target = std::make_shared<test::Box>(50, 40);
  target->setFocusable(true);
  target->setFocusableInTouchMode(true);
  column->addView(std::make_shared<test::Box>(100, 1000));
  column->addView(target,
                  std::make_shared<FrameLayout::LayoutParams>(
                      LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT, Gravity::TOP));
  scroll->addView(column);
  auto* window = host.addWindow(scroll, Rect(0, 0, 100, 300));
  host.layoutWindow(window);
  auto lp = std::static_pointer_cast<FrameLayout::LayoutParams>(target->getLayoutParams());
  // Writing the field does not start a layout by itself, so requestLayout must follow. Until then
  // the target still has its old position at the top.
  lp->topMargin = 500;
  target->requestLayout();
  ASSERT_TRUE(scroll->isLayoutRequested());
  ASSERT_TRUE(target->requestFocus());  // waits for the pending layout
  ASSERT_TRUE(t2::findState<t2::ScrollState>(scroll.get()));
  ASSERT_FALSE(t2::findState<t2::ScrollState>(scroll.get())->pendingChild.expired());
  EXPECT_EQ(scroll->getScrollY(), 0);
  host.layoutWindow(window);
  // With the 500 px margin the target ends at 540. Scrolling by 540 - 300 = 240 is the least that
  // brings its lower edge into view.
  EXPECT_EQ(scroll->getScrollY(), 540 - 300);
}

TEST(HorizontalScrollViewTest, RightGravityChildPlacement) {
  // Right gravity puts the 100 px child at 300 - 100 = 200. For the 500 px child that would give
  // -200, a part no scroll position could reach, so its left edge is held at 0.
  struct Case {
    int childWidth, expectedLeft;
  } cases[] = {{100, 200}, {500, 0}};
  for (const auto& c : cases) {
    auto scroll = std::make_shared<HorizontalScrollView>(nullptr);
    auto child = std::make_shared<test::Box>(c.childWidth, 50);
    scroll->addView(child,
                    std::make_shared<FrameLayout::LayoutParams>(
                        LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT, Gravity::RIGHT));
    scroll->measure(test::exactly(300), test::exactly(100));
    scroll->layout(0, 0, 300, 100);
    EXPECT_EQ(child->getLeft(), c.expectedLeft) << c.childWidth;
  }
}

}  // namespace
}  // namespace droid
