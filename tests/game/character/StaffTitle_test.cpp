/*
 * Checks the moving colours of the staff and origin titles and the validation of `staffGroup`. A
 * time goes through `shift` to become a position within `PERIOD`, and `color` turns a position
 * into a blended colour; the two steps are tested apart here, with `flow` also tried on a small
 * palette of its own.
 */
#include "game/character/StaffTitle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/character/OriginTitle.h"

namespace orvek {
namespace {

// With two colours the whole period is one blend: at 75 of 100 the red channel is 0.75 * 255 =
// 191.25, giving 0xBF, and at 100 it jumps back to the first colour.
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
  // Five colours: each quarter of the period is one blend; a negative
  // position wraps into the last quarter.
  for (const Row& row : std::vector<Row>{{0, 0xFFE45C},
                                         {StaffTitle::PERIOD, 0xFFE45C},
                                         {33.61111f, 0xFF9A1F},
                                         {16.805555f, 0xFFBF3E},
                                         {-10, 0xE9BC8C}}) {
    EXPECT_EQ(StaffTitle::color(row.position), row.colour) << row.position;
  }
  // Half and three quarters of the period, where one blend ends and the next begins.
  EXPECT_EQ(OriginTitle::color(StaffTitle::PERIOD / 2), 0xFFE58A);
  EXPECT_EQ(OriginTitle::color(100.83333f), 0xFFFFFF);
}

TEST(StaffTitleTest, TheGroupIsAWholeNumberFromOneToSix) {
  struct Row {
    const char* actor;
    int group;         // 0: refused
    const char* text;  // the refusal's value
  };
  // 4294967298 is 2^32 + 2, which would pass as group 2 if cut to 32 bits. 2.0 and "2" are refused
  // too: the type counts, not just the value.
  for (const Row& row : std::vector<Row>{{R"({"staffGroup": 1})", 1, ""},
                                         {R"({"staffGroup": 2})", 2, ""},
                                         {R"({"staffGroup": 6})", 6, ""},
                                         {R"({"staffGroup": 0})", 0, "0"},
                                         {R"({"staffGroup": 7})", 0, "7"},
                                         {R"({"staffGroup": -1})", 0, "-1"},
                                         {R"({"staffGroup": 4294967298})", 0, "4294967298"},
                                         {R"({"staffGroup": 2.0})", 0, "2.0"},
                                         {R"({"staffGroup": "2"})", 0, "2"},
                                         {R"({"staffGroup": true})", 0, "true"},
                                         {R"({"staffGroup": null})", 0, "null"},
                                         {R"({"name": "Ana"})", 0, "null"}}) {
    const droid::JSONObject actor(row.actor);
    if (row.group > 0) {
      EXPECT_EQ(StaffTitle::group(actor), row.group) << row.actor;
      continue;
    }
    try {
      StaffTitle::group(actor);
      // Reached only when nothing was thrown; without it an accepted value would pass unnoticed.
      ADD_FAILURE() << row.actor << " was taken";
    } catch (const droid::IllegalStateException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Grupo de staff desconhecido: ") + row.text);
    }
  }
  // Group 1 shows no tag; 2 and 6 are the first and the last.
  EXPECT_FALSE(StaffTitle::TITLES[1].has_value());
  // The index is the group number itself.
  EXPECT_EQ(StaffTitle::TITLES[2], "[Tutor]");
  EXPECT_EQ(StaffTitle::TITLES[6], "[GOD]");
}

TEST(StaffTitleTest, ShiftsRunOnePeriodPerCycleAndStandStill) {
  EXPECT_FLOAT_EQ(StaffTitle::shift(1300, true), StaffTitle::PERIOD / 2);
  // Seven full cycles of 2600 drop out, and the remaining 650 is a quarter of one.
  EXPECT_FLOAT_EQ(StaffTitle::shift(2600 * 7 + 650, true), StaffTitle::PERIOD / 4);
  // The origin title has a shorter cycle: 1100 is already half, so a full one takes 2200.
  EXPECT_FLOAT_EQ(OriginTitle::shift(1100, true), StaffTitle::PERIOD / 2);
  EXPECT_EQ(StaffTitle::shift(1300, false), 0);
  EXPECT_EQ(OriginTitle::shift(1100, false), 0);
  // A completed cycle gives exactly 0, not `PERIOD`.
  EXPECT_EQ(StaffTitle::shift(2600, true), 0);
}

}  // namespace
}  // namespace orvek
