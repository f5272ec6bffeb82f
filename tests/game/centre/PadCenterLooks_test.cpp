// The control centre's button looks and the output of its test router.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/centre/PadCenter.h"
#include "game/pad/PadModel.h"

namespace orvek {
namespace {

namespace pm = PadModel;

TEST(PadCenter, LooksHoldTheirValues) {
  const struct {
    const char* name;
    PadButton::Look look;
    uint32_t fill, border, text;
    float size;
    int weight;
    float radius;
  } cases[] = {
      {"SMALL", PadCenter::SMALL, 0xff30273e, 0xff796388, 0xffd6c8e8, 10, 400, 4},
      {"DANGER", PadCenter::DANGER, 0xff3a2430, 0xff8a5060, 0xfff3a1a1, 10.5f, 400, 4},
      {"PRIMARY", PadCenter::PRIMARY, 0xff30273e, 0xff796388, 0xffd6c8e8, 10.5f, 700, 4},
      {"SECONDARY", PadCenter::SECONDARY, 0xff292332, 0xff64536e, 0xffc9bcd5, 10.5f, 400, 4},
      {"SAVE", PadCenter::SAVE, 0xffc5a166, 0xfff0d49a, 0xff211a22, 12, 700, 5},
      {"TEST", PadCenter::TEST, 0xff30273e, 0xff796388, 0xffd6c8e8, 11, 400, 5},
      {"RESTORE", PadCenter::RESTORE, 0xff292332, 0xff64536e, 0xffc9bcd5, 11, 400, 5},
      {"TAB_OFF", PadCenter::TAB_OFF, 0xff1d1a29, 0xff3e344b, 0xffb6adc6, 12, 700, 5},
      {"TAB_ON", PadCenter::TAB_ON, 0xff48374b, 0xffc6a15f, 0xfff2d08e, 12, 700, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<uint32_t>(c.look.fill), c.fill) << c.name;
    EXPECT_EQ(static_cast<uint32_t>(c.look.border), c.border) << c.name;
    EXPECT_EQ(static_cast<uint32_t>(c.look.textColor), c.text) << c.name;
    EXPECT_FLOAT_EQ(c.look.textSize, c.size) << c.name;
    EXPECT_EQ(c.look.weight, c.weight) << c.name;
    EXPECT_FLOAT_EQ(c.look.radius, c.radius) << c.name;
  }
}

// The test router over the default profile ("south" attacks, "lb" holds
// back for its combinations, the left stick walks), with "lb" alone bound
// to the chat.
struct TestRoad {
  TestRoad() : router(&output) {
    profile.bindings["lb"] = "chat";
    router.apply(profile);
  }
  pm::Profile profile = pm::defaults().current();
  PadCenter::TestOutput output;
  pm::Router router;
};

TEST(PadCenter, TestOutputKeepsTheLastActionAndHeading) {
  TestRoad road;
  EXPECT_EQ(road.output.reading(), "");
  road.router.press("south", 1000);
  road.router.release("south", 1050);
  ASSERT_EQ(road.output.lastRun, "attack");
  road.router.stick("ls", "up");
  EXPECT_EQ(road.output.lastSteer, "up");
  EXPECT_EQ(road.output.reading(), "up");
  road.router.stick("ls", "");  // released: the reading falls back
  EXPECT_EQ(road.output.lastSteer, "");
  EXPECT_EQ(road.output.reading(), road.output.lastRun);
}

TEST(PadCenter, AHeldModifierRunsNothingYet) {
  TestRoad road;
  road.router.press("lb", 1000);
  EXPECT_EQ(road.output.lastRun, "");
  road.router.press("south", 1100);  // combined
  EXPECT_EQ(road.output.lastRun, "spell.3");
  road.router.release("south", 1150);
  road.router.release("lb", 1200);
  // Alone and released in time, the modifier runs its own action.
  road.output.lastRun.clear();
  road.router.press("lb", 2000);
  EXPECT_EQ(road.output.lastRun, "");
  road.router.release("lb", 2100);
  EXPECT_EQ(road.output.lastRun, "chat");
}

}  // namespace
}  // namespace orvek
