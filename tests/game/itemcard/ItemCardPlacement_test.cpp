/*
 * Pins the pure arithmetic that puts an item card beside its cell and sizes it to the screen. Each
 * placement is {left, top, side}, worked out from the cell, card and root sizes and the unit; the
 * second test covers the height limit, the unit and the shrinking of a card too tall for its room.
 */
#include "game/itemcard/ItemCardPlacement.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvek {
namespace {

// The cell's centre picks the preferred side: 600 + 40 = 640 is not past half of 1280, so the card
// goes right, at 600 + 80 + 4 = 684. From 601 it goes left, at 601 - 4 - 400 = 197.
TEST(ItemCardPlacement, PlacesBesideAboveBelowOrOver) {
  // A 1280 x 720 root at unit 1: margin 8, gap 4.
  const struct {
    const char* what;
    double x, y, w, h, cw, ch;
    std::vector<int> placed;
  } cases[] = {
      {"centred cell, room both sides", 600, 300, 80, 80, 400, 300, {684, 300, 0}},
      {"centre right of the middle", 601, 300, 80, 80, 400, 300, {197, 300, 1}},
      {"only the left has room", 1000, 300, 80, 80, 400, 300, {596, 300, 1}},
      {"low cell: top pushed up", 600, 600, 80, 80, 400, 300, {684, 412, 0}},
      {"card taller than the root", 600, 300, 80, 80, 400, 800, {684, 8, 0}},
      {"above, centred", 600, 400, 80, 80, 1200, 300, {40, 96, 2}},
      {"above, held off the left edge", 0, 400, 80, 80, 1200, 300, {8, 96, 2}},
      {"above, held off the right edge", 1200, 400, 80, 80, 1200, 300, {72, 96, 2}},
      {"only below", 600, 100, 80, 80, 1200, 300, {40, 184, 3}},
      {"nowhere, prefers the right", 600, 200, 80, 80, 1200, 500, {72, 200, 4}},
      {"nowhere, prefers the left", 601, 200, 80, 80, 1200, 500, {8, 200, 4}},
      {"halves round up", 600, 300.5, 80, 80, 400, 300, {684, 301, 0}},
      {"below a half rounds down", 600, 300.49, 80, 80, 400, 300, {684, 300, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ItemCardPlacement::place(c.x, c.y, c.w, c.h, c.cw, c.ch, 1280, 720, 1), c.placed)
        << c.what;
  }
  // The margins and gap scale with the unit.
  EXPECT_EQ(ItemCardPlacement::place(600, 300, 80, 80, 400, 800, 1280, 720, 2),
            (std::vector<int>{688, 16, 0}));
}

TEST(ItemCardPlacement, UnitHeightAndFit) {
  EXPECT_DOUBLE_EQ(ItemCardPlacement::maxHeight(2, 1280, 720), 688);
  // Only a root taller than wide gets 0.7 of its height; a square one keeps the landscape rule,
  // 720 - 32.
  EXPECT_DOUBLE_EQ(ItemCardPlacement::maxHeight(2, 720, 1280), 896);
  EXPECT_DOUBLE_EQ(ItemCardPlacement::maxHeight(2, 720, 720), 688);
  EXPECT_DOUBLE_EQ(ItemCardPlacement::unit(2, 1000), 1);
  EXPECT_DOUBLE_EQ(ItemCardPlacement::unit(2, 400), 368.0 / 403);

  const struct {
    double size, content, room;
    int attempt;
    double unit;
  } fits[] = {
      {1, 800, 688, 0, 0.86},
      {1, 800, 688, 1, 0.86 * 255 / 256},
      {1, 800, 688, 7, 0.86 * 129 / 256},
      {1, 800, 688, 32, 0.86},  // the shift count is taken modulo 32
      {1.5, 600, 688, 0, 1.5},
      {1.5, 600, 688, 5, 1.5},
      {1.5, 688, 688, 7, 1.5},
  };
  // Content that fits keeps its size at these attempts. Otherwise 688 / 800 = 0.86 is scaled by
  // (257 - 2^attempt) / 256, so attempt 7 gives 129 / 256.
  for (const auto& f : fits) {
    EXPECT_DOUBLE_EQ(ItemCardPlacement::fit(f.size, f.content, f.room, f.attempt), f.unit)
        << f.content << " in " << f.room << ", attempt " << f.attempt;
  }

  EXPECT_DOUBLE_EQ(ItemCardPlacement::clamp(5, 0, 10), 5);
  EXPECT_DOUBLE_EQ(ItemCardPlacement::clamp(-1, 0, 10), 0);
  EXPECT_DOUBLE_EQ(ItemCardPlacement::clamp(11, 0, 10), 10);
  // With crossed bounds the lower one wins.
  EXPECT_DOUBLE_EQ(ItemCardPlacement::clamp(5, 8, 2), 8);
}

}  // namespace
}  // namespace orvek
