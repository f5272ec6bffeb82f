/*
 * Each test builds a grid without a parent, adds boxes of known size through addBox, and compares
 * the resulting positions and sizes with hand-computed numbers. Most go through run, which
 * measures and then lays out; the bad-cell test stops at measure, where the exception is expected.
 * No state is shared between tests.
 */
#include "droid/view/grid_layout.h"

#include <gtest/gtest.h>

#include "droid/lang/exceptions.h"
#include "droid/view/layout_test_views.h"

namespace droid {
namespace {

using test::atMost;
using test::Box;
using test::exactly;
using test::unspecified;
using LP = GridLayout::LayoutParams;

std::shared_ptr<LP> wrap() {
  return std::make_shared<LP>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
}

// The default argument is evaluated on every call, so boxes added without parameters each get
// their own object and never share a spec.
std::shared_ptr<Box> addBox(GridLayout& g, int w, int h, std::shared_ptr<LP> lp = wrap(),
                            int baseline = -1) {
  auto box = std::make_shared<Box>(w, h, baseline);
  g.addView(box, lp);
  return box;
}

void run(GridLayout& g, int widthSpec, int heightSpec) {
  g.measure(widthSpec, heightSpec);
  // Layout uses the size just measured, so measure has to come first.
  g.layout(0, 0, g.getMeasuredWidth(), g.getMeasuredHeight());
}

TEST(GridLayoutTest, AutomaticPlacementFillsRows) {
  GridLayout g(nullptr);
  g.setColumnCount(2);
  std::vector<std::shared_ptr<Box>> boxes;
  for (int i = 0; i < 5; ++i) boxes.push_back(addBox(g, 10, 10));
  run(g, unspecified(0), unspecified(0));
  // Pairs are row and column, times the box size of 10. The fifth box, {2, 0}, lands at top 20 and
  // left 0, and three rows give the height of 30.
  const int expected[5][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(boxes[i]->getTop(), expected[i][0] * 10) << i;
    EXPECT_EQ(boxes[i]->getLeft(), expected[i][1] * 10) << i;
  }
  EXPECT_EQ(g.getMeasuredWidth(), 20);
  EXPECT_EQ(g.getMeasuredHeight(), 30);
}

TEST(GridLayoutTest, SpanThatDoesNotFitStartsNextRow) {
  GridLayout g(nullptr);
  g.setColumnCount(3);
  addBox(g, 10, 10);
  addBox(g, 10, 10);
  auto lp = wrap();
  // Two boxes fill columns 0 and 1, leaving one free cell in the row. A span of 2 cannot use it,
  // so the box moves to column 0 of the next row, at top 10.
  lp->columnSpec.size = 2;
  auto wide = addBox(g, 20, 10, lp);
  run(g, unspecified(0), unspecified(0));
  EXPECT_EQ(wide->getLeft(), 0);
  EXPECT_EQ(wide->getTop(), 10);
}

TEST(GridLayoutTest, WeightedColumnsShareExactWidth) {
  struct Case {
    int spec;
    // Only the exact spec hands out spare room: 200 - (50 + 30) = 120, split evenly by the equal
    // weights into 60 each, giving 110 and 90. At most 200 and unspecified both keep the natural
    // widths.
    int a, b;
  } cases[] = {{exactly(200), 110, 90}, {atMost(200), 50, 30}, {unspecified(0), 50, 30}};
  for (const auto& c : cases) {
    GridLayout g(nullptr);
    g.setColumnCount(2);
    auto lpA = wrap();
    lpA->columnSpec.weight = 1;
    auto lpB = wrap();
    lpB->columnSpec.weight = 1;
    auto a = addBox(g, 50, 10, lpA);
    auto b = addBox(g, 30, 10, lpB);
    run(g, c.spec, unspecified(0));
    EXPECT_EQ(a->getWidth(), c.a);
    EXPECT_EQ(b->getWidth(), c.b);
    EXPECT_EQ(b->getLeft(), c.a);
  }
}

TEST(GridLayoutTest, RowsAlignBaselines) {
  GridLayout g(nullptr);
  // The deeper baseline, 14, sets the row's line, so the box with baseline 10 drops by 14 - 10 =
  // 4.
  auto a = addBox(g, 10, 20, wrap(), 10);
  auto b = addBox(g, 10, 20, wrap(), 14);
  run(g, unspecified(0), unspecified(0));
  EXPECT_EQ(a->getTop(), 4);
  EXPECT_EQ(b->getTop(), 0);
}

TEST(GridLayoutTest, GravityOverridesColumnAlignment) {
  GridLayout g(nullptr);
  g.setColumnCount(1);
  // This box makes the column 40 wide. The centred one then starts at (40 - 10) / 2 = 15, and the
  // one aligned to the end at 40 - 10 = 30.
  addBox(g, 40, 10);
  auto lp = wrap();
  lp->gravity = Gravity::CENTER_HORIZONTAL;
  lp->columnSpec.alignment = GridLayout::END;
  lp->columnSpec.alignmentSet = true;
  auto centred = addBox(g, 10, 10, lp);
  auto lpEnd = wrap();
  lpEnd->gravity = Gravity::TOP;  // no horizontal bits: the column spec's END alignment holds
  lpEnd->columnSpec.alignment = GridLayout::END;
  lpEnd->columnSpec.alignmentSet = true;
  auto ended = addBox(g, 10, 10, lpEnd);
  run(g, unspecified(0), unspecified(0));
  EXPECT_EQ(centred->getLeft(), 15);
  EXPECT_EQ(ended->getLeft(), 30);
}

TEST(GridLayoutTest, FillChildTakesCellMinusMargins) {
  GridLayout g(nullptr);
  g.setColumnCount(1);
  addBox(g, 60, 10);
  auto lp = wrap();
  lp->columnSpec.alignment = GridLayout::FILL;
  lp->columnSpec.alignmentSet = true;
  // The column is 60 wide, so the filled box starts at 5 and is 60 - 5 - 5 = 50 wide, not its own
  // 10.
  lp->setMargins(5, 0, 5, 0);
  auto filled = addBox(g, 10, 10, lp);
  run(g, unspecified(0), unspecified(0));
  EXPECT_EQ(filled->getLeft(), 5);
  EXPECT_EQ(filled->getWidth(), 50);
}

TEST(GridLayoutTest, BadCellStartsFail) {
  struct Case {
    int row, column;
  } cases[] = {{-1, GridLayout::UNDEFINED},
               {GridLayout::UNDEFINED, -3},
               {0, 5},
               {GridLayout::UNDEFINED, 3},
               {2147483647, 0}};
  for (const auto& c : cases) {
    GridLayout g(nullptr);
    g.setColumnCount(2);
    auto lp = wrap();
    lp->rowSpec.start = c.row;
    lp->columnSpec.start = c.column;
    addBox(g, 10, 10, lp);
    EXPECT_THROW(g.measure(unspecified(0), unspecified(0)), IllegalArgumentException)
        << c.row << "," << c.column;
  }
}

TEST(GridLayoutTest, GivenColumnFindsFreeRow) {
  GridLayout g(nullptr);
  g.setColumnCount(2);
  addBox(g, 10, 10);
  auto lp = wrap();
  // Only the column is given. Row 0 of column 0 is already taken by the first box, so the search
  // goes down to row 1, not across to the free column 1.
  lp->columnSpec.start = 0;
  auto b = addBox(g, 10, 10, lp);
  run(g, unspecified(0), unspecified(0));
  EXPECT_EQ(b->getLeft(), 0);
  EXPECT_EQ(b->getTop(), 10);
}

TEST(GridLayoutTest, EmptyGridIsPaddingOnly) {
  GridLayout g(nullptr);
  // Left and right add up to 3 + 5 = 8, top and bottom to 4 + 6 = 10.
  g.setPadding(3, 4, 5, 6);
  run(g, unspecified(0), unspecified(0));
  EXPECT_EQ(g.getMeasuredWidth(), 8);
  EXPECT_EQ(g.getMeasuredHeight(), 10);
}

}  // namespace
}  // namespace droid
