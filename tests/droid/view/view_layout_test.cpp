// Measure specs, the measure decision, layout and layout requests, damage.

#include <gtest/gtest.h>

#include "droid/lang/exceptions.h"
#include "droid/view/fake_host.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace droid {
namespace {

using test::atMost;
using test::exactly;
using test::FakeHost;
using test::ProbeView;
using test::unspecified;

TEST(MeasureSpecTest, ResolveAndDefaultSizes) {
  // The bit 0x01000000 marks a size that was cut: 100 was wanted and only 80 allowed.
  // resolveSize() gives the same size without the mark.
  EXPECT_EQ(View::resolveSizeAndState(100, atMost(80), 0), 80 | 0x01000000);
  EXPECT_EQ(View::resolveSize(100, atMost(80)), 80);
  EXPECT_EQ(View::resolveSize(60, atMost(80)), 60);
  EXPECT_EQ(View::resolveSize(100, exactly(80)), 80);
  EXPECT_EQ(View::resolveSize(100, unspecified(80)), 100);
  // Child state is merged in, but only its high state bits: the low 0x123 is dropped and 80 keeps
  // just the flag.
  EXPECT_EQ(View::resolveSizeAndState(10, exactly(80), 0x01000123), 80 | 0x01000000);
  EXPECT_EQ(View::getDefaultSize(10, unspecified(500)), 10);
  // An AT_MOST spec gives the whole 500 here, where resolveSize() would keep the smaller wanted
  // size.
  EXPECT_EQ(View::getDefaultSize(10, atMost(500)), 500);
  EXPECT_EQ(View::getDefaultSize(10, exactly(500)), 500);
}

TEST(MeasureSpecTest, ChildMeasureSpecTable) {
  // The expected value is a packed spec as well, so one comparison covers mode and size.
  struct Case {
    int spec, padding, dimension, expected;
  } cases[] = {
      {exactly(100), 120, LayoutParams::MATCH_PARENT, exactly(0)},
      {atMost(300), 20, LayoutParams::WRAP_CONTENT, atMost(280)},
      {unspecified(300), 20, LayoutParams::WRAP_CONTENT, unspecified(280)},
      {exactly(300), 0, -3, unspecified(0)},
      {unspecified(0), 0, 50, exactly(50)},
      {exactly(300), 10, LayoutParams::WRAP_CONTENT, atMost(290)},
      {atMost(300), 10, LayoutParams::MATCH_PARENT, atMost(290)},
      {static_cast<int>(0xC0000000u | 300), 0, LayoutParams::MATCH_PARENT, unspecified(300)},
  };
  // Padding comes off the parent's size first and the rest never drops below 0: 100 - 120 gives 0
  // and 300 - 20 gives 280. A fixed dimension such as 50 is exact whatever the parent says. A
  // negative dimension that is neither constant, like -3, gives an unspecified 0, and a parent
  // spec with both mode bits set is treated as unspecified with its size kept.
  for (const auto& c : cases)
    EXPECT_EQ(ViewGroup::getChildMeasureSpec(c.spec, c.padding, c.dimension), c.expected)
        << std::hex << c.spec << " " << c.padding << " " << c.dimension;
}

TEST(MeasureTest, MissingMeasuredDimensionFails) {
  auto v = std::make_shared<ProbeView>();
  // This good pass leaves 10 x 10 and its specs on record, so the checks at the end can show that
  // the failed pass changed neither.
  v->measure(exactly(10), exactly(10));
  v->skipSetDimension = true;
  v->forceLayout();
  try {
    v->measure(exactly(20), exactly(20));
    FAIL() << "no exception";
  } catch (const IllegalStateException& e) {
    EXPECT_STREQ(e.what(),
                 "View with id -1: onMeasure() did not set the measured dimension by calling "
                 "setMeasuredDimension()");
  }
  EXPECT_EQ(v->getMeasuredWidth(), 10);
  // The specs are recorded only after a successful pass. Otherwise a retry with exactly(20) would
  // look like a repeat and be skipped.
  EXPECT_EQ(v->oldWidthMeasureSpec, exactly(10));
}

TEST(MeasureTest, SkipsRepeatedAndMatchingExactSpecs) {
  auto v = std::make_shared<ProbeView>();
  v->measure(atMost(50), atMost(40));
  // Layout clears a pending request, which would force the next measure to run even with the same
  // specs.
  v->layout(0, 0, 50, 40);
  EXPECT_EQ(v->measures, 1);
  v->measure(atMost(50), atMost(40));
  EXPECT_EQ(v->measures, 1);
  // New exact specs equal to the measured size: recorded, no onMeasure.
  v->measure(exactly(50), exactly(40));
  EXPECT_EQ(v->measures, 1);
  EXPECT_EQ(v->oldWidthMeasureSpec, exactly(50));
  // These specs were used before, but only the latest pair is remembered and that is now the exact
  // one, so onMeasure runs again.
  v->measure(atMost(50), atMost(40));
  EXPECT_EQ(v->measures, 2);
}

// onLayout runs when the frame changed or when a measure pass came before it. The second layout
// has the same frame but follows a measure, so it runs with changed = false; the third has neither
// and does nothing, listeners included.
TEST(LayoutTest, SameFrameRunsOnLayoutOnlyAfterMeasure) {
  auto v = std::make_shared<ProbeView>();
  int listenerCalls = 0;
  v->addOnLayoutChangeListener(
      [&](View*, int, int, int, int, int, int, int, int) { ++listenerCalls; });
  v->measure(exactly(30), exactly(20));
  v->layout(5, 5, 35, 25);
  EXPECT_EQ(v->layouts, 1);
  EXPECT_TRUE(v->lastChanged);
  v->forceLayout();
  v->measure(exactly(30), exactly(20));
  v->layout(5, 5, 35, 25);
  EXPECT_EQ(v->layouts, 2);
  EXPECT_FALSE(v->lastChanged);
  EXPECT_EQ(listenerCalls, 2);
  v->layout(5, 5, 35, 25);
  EXPECT_EQ(v->layouts, 2);
  EXPECT_EQ(listenerCalls, 2);
  EXPECT_FALSE(v->isLayoutRequested());
  // The flag lives in a side record that layout() has created, so the lookup finds one here.
  EXPECT_TRUE(t2::findState<t2::LaidOut>(v.get())->laidOut);
}

TEST(LayoutTest, RequestClimbsToFirstMarkedAncestorAndSchedulesOnce) {
  FakeHost host;
  auto root = std::make_shared<FrameLayout>(nullptr);
  auto mid = std::make_shared<FrameLayout>(nullptr);
  auto leaf = std::make_shared<ProbeView>();
  mid->addView(leaf);
  root->addView(mid);
  auto* w = host.addWindow(root);
  host.layoutWindow(w);
  EXPECT_FALSE(root->isLayoutRequested());
  // Building the window may already have scheduled layouts, so the list is emptied to count only
  // what the padding changes cause.
  host.layoutsScheduled.clear();
  // The padding is already zero, so no request is made.
  leaf->setPadding(0, 0, 0, 0);
  EXPECT_TRUE(host.layoutsScheduled.empty());
  leaf->setPadding(1, 0, 0, 0);
  EXPECT_TRUE(mid->isLayoutRequested());
  ASSERT_EQ(host.layoutsScheduled.size(), 1u);
  EXPECT_EQ(host.layoutsScheduled[0], w);
  // The leaf and its ancestors still carry their marks from the first request, so this one stops
  // early and the window is not scheduled twice.
  leaf->setPadding(2, 0, 0, 0);
  EXPECT_EQ(host.layoutsScheduled.size(), 1u);
}

TEST(LayoutTest, DetachedRequestSchedulesNothing) {
  FakeHost host;
  auto v = std::make_shared<ProbeView>();
  // Cleared by hand, so that the flag checked below must come from requestLayout().
  v->layoutRequested = false;
  v->requestLayout();
  EXPECT_TRUE(v->isLayoutRequested());
  EXPECT_TRUE(host.layoutsScheduled.empty());
}

TEST(LayoutTest, SetLayoutParamsNullKeepsOldParams) {
  auto v = std::make_shared<View>(nullptr);
  auto lp = std::make_shared<LayoutParams>(10, 20);
  v->setLayoutParams(lp);
  try {
    // The null check has to come before the assignment, so the old parameters survive the
    // exception.
    v->setLayoutParams(nullptr);
    FAIL();
  } catch (const NullPointerException& e) {
    EXPECT_STREQ(e.what(), "Layout parameters cannot be null");
  }
  EXPECT_EQ(v->getLayoutParams(), lp);
}

// Fixture for the areas reported to the host, which are in window coordinates.
class DamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::make_shared<FrameLayout>(nullptr);
    group = std::make_shared<FrameLayout>(nullptr);
    child = std::make_shared<ProbeView>();
    group->addView(child, std::make_shared<FrameLayout::LayoutParams>(40, 20));
    root->addView(group, std::make_shared<FrameLayout::LayoutParams>(200, 100));
    window = host.addWindow(root);
    host.layoutWindow(window);
    // These frames replace the ones from the layout pass. The child's window area becomes 10 + 20
    // = 30 and 10 + 30 = 40 at the top left, and (70, 60) at the bottom right.
    group->layout(10, 10, 210, 110);
    child->layout(20, 30, 60, 50);
    host.damaged.clear();
  }
  FakeHost host;
  std::shared_ptr<FrameLayout> root, group;
  std::shared_ptr<ProbeView> child;
  ViewHost::Window* window = nullptr;
};

TEST_F(DamageTest, InvalidateMapsToWindow) {
  child->invalidate();
  ASSERT_EQ(host.damaged.size(), 1u);
  EXPECT_EQ(host.damaged[0].rect, Rect(30, 40, 70, 60));
  EXPECT_EQ(host.damaged[0].window, window);
}

TEST_F(DamageTest, ElevationWidensParentArea) {
  root->setClipChildren(false);
  group->setClipChildren(false);
  child->setElevation(2);
  host.damaged.clear();
  // A move reports the area left behind and then the new one, so the second rectangle is the first
  // shifted by 1.
  child->setTranslationX(1);
  ASSERT_EQ(host.damaged.size(), 2u);
  // (-4, -4, w + 4, h + 4) of the child, in the parent, then the window.
  EXPECT_EQ(host.damaged[0].rect, Rect(30 - 4, 40 - 4, 70 + 4, 60 + 4));
  EXPECT_EQ(host.damaged[1].rect, Rect(31 - 4, 40 - 4, 71 + 4, 60 + 4));
  EXPECT_EQ(t2::shadowExtent(child.get()), 4.0f);
  // Writing the field directly skips the setter and its damage; only the computed extent is of
  // interest. A small elevation still gets an extent of 2, and a negative one gets none.
  child->elevation = 0.1f;
  EXPECT_EQ(t2::shadowExtent(child.get()), 2.0f);
  child->elevation = -1;
  EXPECT_EQ(t2::shadowExtent(child.get()), 0.0f);
}

TEST_F(DamageTest, HiddenViewsDamageNothing) {
  // The fields are written directly because setVisibility() would report damage of its own. The
  // second half shows that a hidden ancestor silences its children too.
  child->visibility = View::INVISIBLE;
  child->invalidate();
  EXPECT_TRUE(host.damaged.empty());
  child->visibility = View::VISIBLE;
  group->visibility = View::GONE;
  child->invalidate();
  EXPECT_TRUE(host.damaged.empty());
}

TEST_F(DamageTest, BecomingInvisibleDamagesCoveredArea) {
  // The area the view covered has to be redrawn, so it must be reported even though the view is
  // hidden once the call returns.
  child->setVisibility(View::INVISIBLE);
  ASSERT_EQ(host.damaged.size(), 1u);
  EXPECT_EQ(host.damaged[0].rect, Rect(30, 40, 70, 60));
  host.damaged.clear();
  // The extra bit leaves the view as hidden as before, so nothing new is uncovered.
  child->setVisibility(View::INVISIBLE | 1);
  EXPECT_TRUE(host.damaged.empty());
}

TEST_F(DamageTest, RotationDamagesRotatedBox) {
  root->setClipChildren(false);
  group->setClipChildren(false);
  host.damaged.clear();
  // The upright box is reported first and the rotated one second, which in the window is (40, 30,
  // 60, 70).
  child->setRotation(90);
  ASSERT_EQ(host.damaged.size(), 2u);
  // 40 x 20 about its centre (20, 10): the box becomes 20 x 40 around it.
  EXPECT_EQ(host.damaged[1].rect, Rect(30 + 10, 40 - 10, 30 + 30, 40 + 30));
}

TEST_F(DamageTest, ClippingParentClipsDamage) {
  // The child now hangs over the corner of the 200 x 100 group. Its window area would be (200,
  // 100, 240, 120), and the group's edge at (210, 110) cuts it.
  child->layout(190, 90, 230, 110);
  host.damaged.clear();
  child->invalidate();
  ASSERT_EQ(host.damaged.size(), 1u);
  EXPECT_EQ(host.damaged[0].rect, Rect(200, 100, 210, 110));
}

TEST(TransformTest, FromParentInvertsToParent) {
  auto v = std::make_shared<View>(nullptr);
  v->layout(10, 20, 50, 60);
  v->setRotation(30);
  v->setScaleX(2);
  v->setScaleY(2);
  float x = 7, y = 9;
  v->transformToParent(x, y);
  // Mapping back has to undo translation, rotation and scale together. The comparison allows a
  // small error because the rotation is computed in floating point.
  ASSERT_TRUE(v->transformFromParent(x, y));
  EXPECT_NEAR(x, 7, 1e-4);
  EXPECT_NEAR(y, 9, 1e-4);
  // A zero scale flattens the view, so no inverse exists and the method answers false.
  v->setScaleX(0);
  EXPECT_FALSE(v->transformFromParent(x, y));
}

TEST(ScrollTest, ScrollToSamePositionDoesNothing) {
  auto v = std::make_shared<View>(nullptr);
  int calls = 0;
  v->onScrollChangeListener = [&](View*, int, int, int, int) { ++calls; };
  // A new view is already at (0, 0), so the listener stays silent.
  v->scrollTo(0, 0);
  EXPECT_EQ(calls, 0);
  v->scrollTo(3, 4);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(v->getScrollX(), 3);
}

}  // namespace
}  // namespace droid
