// The kit's scrolling list: content and scroll bar, selection by the
// controller, and taps, drags and the wheel on the UI host.
#include "game/pad/PadList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit_host.h"

namespace orvek {
namespace {

using Calls = std::vector<std::string>;

class PadListTest : public pad_test::KitHostTest {
 protected:
  // The list at (500, 100) - (700, 200) of a shown stage.
  std::shared_ptr<PadList> list(int n, float rowHeight, float rowGap) {
    s = stage();
    rows = std::make_unique<pad_test::Rows>(&style, n, rowHeight, rowGap);
    auto made = std::make_shared<PadList>(nullptr, &style, rows.get());
    s->place(made, {500, 100, 700, 200});
    frame();
    return made;
  }

  std::unique_ptr<pad_test::Rows> rows;  // outlives the list
  std::shared_ptr<PadStage> s;
};

TEST_F(PadListTest, ContentOffsetAndThumb) {
  const struct {
    int n;
    float height, gap;
    float content, most, thumbLength;
  } cases[] = {
      {10, 20, 4, 236, 136, 42.37f},
      {3, 30, 4, 98, 0, 0},             // fits: no bar
      {1, 100.5f, 4, 100.5f, 0.5f, 0},  // within half a unit: no bar
      {40, 20, 4, 956, 856, 18},        // the thumb is never shorter than 18
      {0, 20, 4, 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto l = list(c.n, c.height, c.gap);
    EXPECT_FLOAT_EQ(l->contentHeight(), c.content) << c.n;
    EXPECT_TRUE(l->scroll(100));  // consumed, also when nothing moves
    EXPECT_NEAR(l->offset, c.most, 1e-4) << c.n;
    const droid::RectF thumb = l->thumb();
    if (c.thumbLength == 0) {
      EXPECT_TRUE(thumb.isEmpty()) << c.n;
      continue;
    }
    EXPECT_NEAR(thumb.height(), c.thumbLength, 0.005) << c.n;
    EXPECT_NEAR(thumb.bottom, 200, 1e-3) << c.n;  // at the end of the run
    EXPECT_FLOAT_EQ(thumb.left, 694);
    EXPECT_FLOAT_EQ(thumb.right, 697);
    l->offset = 0;
    EXPECT_NEAR(l->thumb().top, 100, 1e-4);
  }
  auto l = list(10, 20, 4);
  l->scroll(100);
  EXPECT_NEAR(l->thumb().top - 100, 57.63, 0.005);
  l->offset = -5;
  l->clampOffset();
  EXPECT_FLOAT_EQ(l->offset, 0);
  l->offset = 500;
  l->clampOffset();
  EXPECT_FLOAT_EQ(l->offset, 136);
}

TEST_F(PadListTest, RowsLieOneAfterAnother) {
  auto l = list(10, 20, 4);
  l->offset = 30;
  const droid::RectF r = l->rowRect(3);
  EXPECT_FLOAT_EQ(r.left, 500);
  EXPECT_FLOAT_EQ(r.top, 142);  // 100 - 30 + 3 x 24
  EXPECT_FLOAT_EQ(r.bottom, 162);
  EXPECT_FLOAT_EQ(r.right, 700);
  EXPECT_EQ(l->at(142), 3);
  EXPECT_EQ(l->at(161.9f), 3);
  EXPECT_EQ(l->at(163), -1);  // in the gap
  EXPECT_EQ(l->at(400), -1);
  // Only rows that show are drawn; the selected one is focused only while
  // the list holds the focus with its ring shown.
  l->select(3);
  l->offset = 30;
  rows->drawn.clear();
  l->invalidate();
  frame();
  EXPECT_EQ(rows->drawn, (Calls{"1", "2", "3 selected", "4", "5"}));
  style.focused = l.get();
  style.focusShown = true;
  rows->drawn.clear();
  l->invalidate();
  frame();
  EXPECT_EQ(rows->drawn[2], "3 selected focused");
}

TEST_F(PadListTest, ArrowsWalkTheSelectableRows) {
  auto l = list(5, 20, 4);
  rows->selectables[0] = false;
  rows->selectables[2] = false;
  EXPECT_FALSE(l->arrow(0, -1));
  EXPECT_FALSE(l->arrow(1, 0));
  const struct {
    int dy;
    bool consumed;
    int selected;
  } steps[] = {{1, true, 1},  {1, true, 3},  {1, true, 4},  {1, false, 4},
               {-1, true, 3}, {-1, true, 1}, {-1, false, 1}};
  for (const auto& step : steps) {
    EXPECT_EQ(l->arrow(0, step.dy), step.consumed) << step.selected;
    EXPECT_EQ(l->selected, step.selected);
  }
  EXPECT_EQ(rows->take(),
            (Calls{"selected 1", "selected 3", "selected 4", "selected 3", "selected 1"}));
  l->activate();
  EXPECT_EQ(rows->take(), Calls{"activated 1"});
  l->select(2);  // not selectable
  l->select(9);
  l->select(-1);
  EXPECT_EQ(l->selected, 1);
  l->deselect();
  l->activate();
  EXPECT_EQ(l->selected, -1);
  EXPECT_EQ(rows->take(), Calls{});
}

TEST_F(PadListTest, SelectingRevealsTheRow) {
  auto l = list(10, 20, 4);
  l->select(9);
  EXPECT_FLOAT_EQ(l->offset, 136);  // its bottom at the frame's bottom
  l->offset = 100;
  l->select(9);  // the same row: shown again, not reported again
  EXPECT_FLOAT_EQ(l->offset, 136);
  EXPECT_EQ(rows->take(), Calls{"selected 9"});
  l->select(5);  // row 5 at 120 - 136: above the frame
  EXPECT_FLOAT_EQ(l->offset, 120);
  // The focus ring goes round the selected row, cut to the frame.
  l->offset = 110;
  const droid::RectF ring = l->focusRect();
  EXPECT_FLOAT_EQ(ring.top, 110);  // 100 - 110 + 120, the row's own top
  EXPECT_FLOAT_EQ(ring.bottom, 130);
  l->offset = 130;
  EXPECT_FLOAT_EQ(l->focusRect().top, 100);
  l->deselect();
  EXPECT_FLOAT_EQ(l->focusRect().bottom, 200);
}

TEST_F(PadListTest, TapsSelectAndReachTheRow) {
  auto l = list(10, 20, 4);
  rows->selectables[1] = false;
  // Row 4 shows only its top (196 - 200): the tap selects it, scrolls it in
  // and reports the position inside it as it lies now.
  press(550, 198);
  release(550, 198);
  EXPECT_FLOAT_EQ(l->offset, 16);
  EXPECT_EQ(rows->take(), (Calls{"selected 4", "tapped 4 50 18"}));
  press(510, 110);  // row 1 (108 - 128 after the scroll): not selectable
  release(510, 110);
  EXPECT_EQ(l->selected, 4);
  EXPECT_EQ(rows->take(), Calls{"tapped 1 10 2"});
  press(510, 190);  // the selected row again
  release(510, 190);
  EXPECT_EQ(rows->take(), Calls{"tapped 4 10 10"});

  auto few = list(3, 30, 4);  // rows end at 198
  press(600, 199);
  release(600, 199);
  EXPECT_EQ(rows->take(), Calls{});
  EXPECT_EQ(few->selected, -1);
}

TEST_F(PadListTest, WheelNotchesScrollThirtyUnits) {
  auto l = list(10, 20, 4);
  EXPECT_TRUE(wheel(600, 150, -1));
  EXPECT_FLOAT_EQ(l->offset, 30);
  EXPECT_TRUE(wheel(600, 150, -4));
  EXPECT_FLOAT_EQ(l->offset, 136);
  EXPECT_TRUE(wheel(600, 150, 1));
  EXPECT_FLOAT_EQ(l->offset, 106);
  EXPECT_TRUE(wheel(600, 150, 9));  // past the top: consumed all the same
  EXPECT_FLOAT_EQ(l->offset, 0);
  EXPECT_FALSE(wheel(300, 150, -1));  // nothing there takes it
}

TEST_F(PadListTest, ADragMovesTheContentByTheWholeDistance) {
  auto l = list(10, 20, 4);
  l->offset = 50;
  press(600, 150);
  drag(600, 147);  // within 4 units: not yet a drag
  EXPECT_FLOAT_EQ(l->offset, 50);
  drag(600, 140);
  EXPECT_FLOAT_EQ(l->offset, 60);
  drag(600, 300);
  EXPECT_FLOAT_EQ(l->offset, 0);
  release(600, 300);
  EXPECT_EQ(rows->take(), Calls{});
}

}  // namespace
}  // namespace orvek
