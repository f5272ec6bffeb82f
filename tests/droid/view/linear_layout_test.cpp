/*
 * Checks how a linear layout divides space, aligns children and converts layout params. Tests of
 * sizes add fixed-size boxes with addBox(), put the layout through a measure and layout pass with
 * run(), and then read the children's bounds. Test and layout share ownership of the boxes. Bounds
 * reflect the last pass, so a changed layout has to go through run() again before they are read.
 */
#include "droid/view/linear_layout.h"

#include <gtest/gtest.h>

#include "droid/view/layout_test_views.h"

namespace droid {
namespace {

using test::Box;
using test::exactly;

using LP = LinearLayout::LayoutParams;

std::shared_ptr<Box> addBox(LinearLayout& ll, int w, int h, std::shared_ptr<LP> lp,
                            int baseline = -1) {
  auto box = std::make_shared<Box>(w, h, baseline);
  ll.addView(box, lp);
  return box;
}

void run(LinearLayout& ll, int widthSpec, int heightSpec) {
  ll.measure(widthSpec, heightSpec);
  ll.layout(0, 0, ll.getMeasuredWidth(), ll.getMeasuredHeight());
}

// Each share is taken from what is still left: for 100 px the first child gets 100 × 1/3 = 33, the
// second 67 × 1/2 = 33 and the last the remaining 34. The rounding loss ends in the last child, so
// the heights add up to the parent's.
TEST(LinearLayoutTest, WeightsShareExactHeight) {
  struct Case {
    int height;
    int a, b, c;
  } cases[] = {{300, 100, 100, 100}, {100, 33, 33, 34}};
  for (const auto& c : cases) {
    auto ll = std::make_shared<LinearLayout>(nullptr);
    ll->setOrientation(LinearLayout::VERTICAL);
    auto a = addBox(*ll, 10, 10, std::make_shared<LP>(LayoutParams::MATCH_PARENT, 0, 1.f));
    auto b = addBox(*ll, 10, 10, std::make_shared<LP>(LayoutParams::MATCH_PARENT, 0, 1.f));
    auto d = addBox(*ll, 10, 10, std::make_shared<LP>(LayoutParams::MATCH_PARENT, 0, 1.f));
    run(*ll, exactly(50), exactly(c.height));
    EXPECT_EQ(a->getHeight(), c.a) << c.height;
    EXPECT_EQ(b->getHeight(), c.b) << c.height;
    EXPECT_EQ(d->getHeight(), c.c) << c.height;
    EXPECT_EQ(d->getTop(), c.a + c.b);
    EXPECT_EQ(a->getWidth(), 50);
  }
}

TEST(LinearLayoutTest, WeightSumLeavesRestEmpty) {
  LinearLayout ll(nullptr);
  ll.setOrientation(LinearLayout::VERTICAL);
  ll.setWeightSum(2.f);
  auto a = addBox(ll, 10, 10, std::make_shared<LP>(LayoutParams::MATCH_PARENT, 0, 1.f));
  run(ll, exactly(50), exactly(200));
  EXPECT_EQ(a->getHeight(), 100);
}

TEST(LinearLayoutTest, WeightSumBelowWeightsStaysWithinSpace) {
  // A fixed sum smaller than the weights: the child that exhausts the sum takes
  // what is left, later ones get nothing, and no size goes negative.
  LinearLayout ll(nullptr);
  ll.setOrientation(LinearLayout::VERTICAL);
  // The first child gets 300 × 1/1.5 = 200. Only 0.5 of the sum is then left for a weight of 1, so
  // the second takes the remaining 100.
  ll.setWeightSum(1.5f);
  auto a = addBox(ll, 10, 10, std::make_shared<LP>(LayoutParams::MATCH_PARENT, 0, 1.f));
  auto b = addBox(ll, 10, 10, std::make_shared<LP>(LayoutParams::MATCH_PARENT, 0, 1.f));
  auto c = addBox(ll, 10, 10, std::make_shared<LP>(LayoutParams::MATCH_PARENT, 0, 1.f));
  run(ll, exactly(50), exactly(300));
  EXPECT_EQ(a->getHeight(), 200);
  EXPECT_EQ(b->getHeight(), 100);
  EXPECT_EQ(c->getHeight(), 0);

  // The specs repeat those of the first pass and there is no requestLayout() here, so the new sum
  // has to reach the next measure without one.
  ll.setWeightSum(0.5f);
  run(ll, exactly(50), exactly(300));
  EXPECT_EQ(a->getHeight(), 300);
  EXPECT_EQ(b->getHeight(), 0);
  EXPECT_EQ(c->getHeight(), 0);
}

TEST(LinearLayoutTest, OverlongContentShrinksWeightedChildNotBelowZero) {
  LinearLayout ll(nullptr);
  ll.setOrientation(LinearLayout::VERTICAL);
  auto fixed = addBox(ll, 10, 120, std::make_shared<LP>(LayoutParams::MATCH_PARENT, 120));
  // 120 + 30 is 50 px too much for 100, and 30 − 50 would be −20, hence the clamp to 0.
  auto weighted = addBox(ll, 10, 30, std::make_shared<LP>(LayoutParams::MATCH_PARENT, 30, 1.f));
  run(ll, exactly(50), exactly(100));
  EXPECT_EQ(weighted->getHeight(), 0);
  ll.removeView(fixed.get());
  // Now 30 + 80 overflows by 10, which the weighted child alone gives up: 30 − 10 = 20.
  addBox(ll, 10, 80, std::make_shared<LP>(LayoutParams::MATCH_PARENT, 80));
  run(ll, exactly(50), exactly(100));
  EXPECT_EQ(weighted->getHeight(), 20);
}

TEST(LinearLayoutTest, BaselinesLineUpInRow) {
  LinearLayout ll(nullptr);
  // The largest baseline among the aligned children is 20, so the box with baseline 12 moves down
  // by 8.
  auto a = addBox(ll, 20, 16,
                  std::make_shared<LP>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT), 12);
  auto b = addBox(ll, 20, 24,
                  std::make_shared<LP>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT), 20);
  auto c = addBox(ll, 20, 24,
                  std::make_shared<LP>(LayoutParams::WRAP_CONTENT, LayoutParams::MATCH_PARENT), 3);
  run(ll, exactly(200), exactly(100));
  EXPECT_EQ(a->getTop(), 8);
  EXPECT_EQ(b->getTop(), 0);
  EXPECT_EQ(c->getTop(), 0);  // MATCH_PARENT height is not baseline-aligned
  EXPECT_EQ(a->getLeft(), 0);
  EXPECT_EQ(b->getLeft(), 20);
  EXPECT_EQ(ll.getBaseline(), -1);
  ll.setBaselineAligned(false);  // takes effect at the next measure
  ll.requestLayout();
  run(ll, exactly(200), exactly(100));
  EXPECT_EQ(a->getTop(), 0);
}

TEST(LinearLayoutTest, GoneChildrenTakeNoSpaceAndDividers) {
  auto divider = std::make_shared<ColorDrawable>(0xFF00FF00);
  LinearLayout ll(nullptr);
  ll.setOrientation(LinearLayout::VERTICAL);
  ll.setShowDividers(LinearLayout::SHOW_DIVIDER_BEGINNING | LinearLayout::SHOW_DIVIDER_MIDDLE);
  auto lp = [] {
    return std::make_shared<LP>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
  };
  auto gone = addBox(ll, 10, 10, lp());
  gone->setVisibility(View::GONE);
  auto a = addBox(ll, 10, 10, lp());
  auto b = addBox(ll, 10, 10, lp());
  // AT_MOST lets the column wrap, so its height shows what was counted: 10 + 10, where the GONE
  // child would have made it 30.
  run(ll, exactly(50), MeasureSpec::makeMeasureSpec(500, MeasureSpec::AT_MOST));
  EXPECT_EQ(a->getTop(), 0);
  EXPECT_EQ(b->getTop(), 10);
  EXPECT_EQ(ll.getMeasuredHeight(), 20);
}

TEST(LinearLayoutTest, RowSharesWidthAndRemeasuresWithoutSpare) {
  LinearLayout ll(nullptr);
  auto fixed = addBox(ll, 40, 10,
                      std::make_shared<LP>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT));
  auto weighted =
      addBox(ll, 30, 10,
             std::make_shared<LP>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT, 1.f));
  run(ll, exactly(100), exactly(20));
  EXPECT_EQ(weighted->getWidth(), 60);
  EXPECT_EQ(weighted->getLeft(), 40);
  int before = weighted->measures;
  ll.requestLayout();
  // The first pass gave the weighted child 30 + 30 spare = 60. Now 40 + 30 fills the row with
  // nothing to share, yet the child must be measured again to get back to 30.
  run(ll, exactly(70), exactly(20));
  EXPECT_EQ(weighted->getWidth(), 30);
  EXPECT_GT(weighted->measures, before);
}

TEST(LinearLayoutTest, GravitySetters) {
  LinearLayout ll(nullptr);
  // setGravity() fills in a default for an axis left at 0, whereas setHorizontalGravity(0) clears
  // the horizontal bits and leaves 0x30.
  ll.setGravity(0);
  EXPECT_EQ(ll.getGravity(), 0x800033);
  ll.setHorizontalGravity(0);
  EXPECT_EQ(ll.getGravity(), 0x30);
  ll.setGravity(Gravity::CENTER_VERTICAL);
  EXPECT_EQ(ll.getGravity(), 0x800013);
}

TEST(LinearLayoutTest, LayoutParamsConversion) {
  LinearLayout ll(nullptr);
  auto own = std::make_shared<LP>(5, 6, 2.f);
  // Params of the layout's own type come back as the same object, not as a copy.
  EXPECT_EQ(ll.generateLayoutParams(own), own);
  auto margins = std::make_shared<MarginLayoutParams>(7, 8);
  margins->setMargins(1, 2, 3, 4);
  auto converted = std::dynamic_pointer_cast<LP>(ll.generateLayoutParams(margins));
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->width, 7);
  EXPECT_EQ(converted->bottomMargin, 4);
  EXPECT_EQ(converted->weight, 0.f);
  EXPECT_EQ(converted->gravity, -1);
  auto def = ll.generateDefaultLayoutParams();
  EXPECT_EQ(def->width, LayoutParams::WRAP_CONTENT);
  ll.setOrientation(LinearLayout::VERTICAL);
  EXPECT_EQ(ll.generateDefaultLayoutParams()->width, LayoutParams::MATCH_PARENT);
}

}  // namespace
}  // namespace droid
