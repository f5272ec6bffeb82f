#include "game/character/StaffTitle.h"

#include <gtest/gtest.h>

#include "game/character/OriginTitle.h"

namespace orvek {
namespace {

TEST(StaffTitleTest, TheFlowBlendsNeighboursAndWraps) {
  const std::vector<int> two = {0x000000, 0xFF8040};
  struct Row {
    float position;
    int colour;
  };
  // Halves round up; every whole period starts again; negative positions
  // wrap into the period.
  for (const Row& row : std::vector<Row>{{0, 0x000000},
                                         {50, 0x804020},
                                         {100, 0x000000},
                                         {-50, 0x804020},
                                         {75, 0xBF6030},
                                         {250, 0x804020}}) {
    EXPECT_EQ(StaffTitle::flow(two, 100, row.position), row.colour) << row.position;
  }
  // Five colours: each quarter of the period is one blend.
  EXPECT_EQ(StaffTitle::color(0), 0xFFE45C);
  EXPECT_EQ(StaffTitle::color(StaffTitle::PERIOD / 4), 0xFF9A1F);
  EXPECT_EQ(OriginTitle::color(StaffTitle::PERIOD / 2), 0xFFE58A);
}

TEST(StaffTitleTest, ShiftsRunOnePeriodPerCycleAndStandStill) {
  EXPECT_FLOAT_EQ(StaffTitle::shift(1300, true), StaffTitle::PERIOD / 2);
  EXPECT_FLOAT_EQ(StaffTitle::shift(2600 * 7 + 650, true), StaffTitle::PERIOD / 4);
  EXPECT_FLOAT_EQ(OriginTitle::shift(1100, true), StaffTitle::PERIOD / 2);
  EXPECT_EQ(StaffTitle::shift(1300, false), 0);
  EXPECT_EQ(OriginTitle::shift(1100, false), 0);
  EXPECT_FALSE(StaffTitle::TITLES[1].has_value());
  EXPECT_EQ(StaffTitle::TITLES[6], "[GOD]");
}

}  // namespace
}  // namespace orvek
