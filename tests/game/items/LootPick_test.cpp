// The bags the collect command takes: the player's floor only, within each
// bag's reach, nearest first with ids in code-unit order, and the nearest
// bag alone when none is in reach.
#include "game/items/LootPick.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvek {
namespace {

using Ids = std::vector<std::string>;

droid::JSONObject state(const std::string& player, const std::string& entities) {
  return droid::JSONObject(R"({"player": )" + player + R"(, "entities": [)" + entities + "]}");
}

TEST(LootPick, BagsInReachNearestFirst) {
  const std::string me = R"({"x": 10, "y": 10, "floor": 2})";
  struct Case {
    const char* player;
    const char* entities;
    Ids expected;
  } cases[] = {
      {me.c_str(), "", {}},
      // Other floors never count, not even as the fallback.
      {me.c_str(), R"({"kind": "loot", "id": "a", "x": 10, "y": 10, "floor": 3})", {}},
      // No player: measured from (0, 0) on floor 0.
      {"{}", R"({"kind": "loot", "id": "o", "x": 1, "y": 2})", {"o"}},
      // Default reach 4: taken at 4, left at 5 while another is in reach.
      {me.c_str(),
       R"({"kind": "loot", "id": "near", "x": 10, "y": 11, "floor": 2},
          {"kind": "loot", "id": "four", "x": 14, "y": 10, "floor": 2},
          {"kind": "loot", "id": "five", "x": 5, "y": 10, "floor": 2})",
       {"near", "four"}},
      // Exactly at its reach is taken, one further is not; reach 0 only on the tile.
      {me.c_str(),
       R"({"kind": "loot", "id": "r2", "x": 12, "y": 12, "floor": 2, "reach": 2},
          {"kind": "loot", "id": "r1", "x": 12, "y": 10, "floor": 2, "reach": 1},
          {"kind": "loot", "id": "here", "x": 10, "y": 10, "floor": 2, "reach": 0},
          {"kind": "loot", "id": "zero", "x": 11, "y": 10, "floor": 2, "reach": 0})",
       {"here", "r2"}},
      // Equal distances by id in code-unit order.
      {me.c_str(),
       R"({"kind": "loot", "id": "b7", "x": 13, "y": 10, "floor": 2},
          {"kind": "loot", "id": "b10", "x": 13, "y": 13, "floor": 2})",
       {"b10", "b7"}},
      // None in reach: the nearest alone, the lowest id among equals.
      {me.c_str(),
       R"({"kind": "loot", "id": "z", "x": 30, "y": 10, "floor": 2, "reach": 1},
          {"kind": "loot", "id": "y", "x": 10, "y": 30, "floor": 2, "reach": 1},
          {"kind": "loot", "id": "x", "x": 40, "y": 40, "floor": 2})",
       {"y"}},
      // A nearer bag out of reach does not hide one further in reach.
      {me.c_str(),
       R"({"kind": "loot", "id": "short", "x": 12, "y": 10, "floor": 2, "reach": 1},
          {"kind": "loot", "id": "long", "x": 13, "y": 10, "floor": 2})",
       {"long"}},
      // Only "loot" is a bag; a bag without id still counts.
      {me.c_str(),
       R"({"kind": "Loot", "id": "L", "x": 10, "y": 10, "floor": 2},
          {"kind": "item", "id": "i", "x": 10, "y": 10, "floor": 2},
          {"kind": "loot", "x": 10, "y": 10, "floor": 2})",
       {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LootPick::bags(state(c.player, c.entities)), c.expected) << c.entities;
  }
  EXPECT_EQ(LootPick::bags(droid::JSONObject(R"({"player": {}})")), Ids{});
}

TEST(LootPick, DistanceIsTheLargerAxis) {
  const droid::JSONObject a(R"({"x": 3, "y": -4, "floor": 1})");
  const droid::JSONObject b(R"({"x": -2, "y": 9, "floor": 8})");
  EXPECT_EQ(LootPick::distance(a, b), 13);
  EXPECT_EQ(LootPick::distance(b, a), 13);
  EXPECT_EQ(LootPick::distance(a, droid::JSONObject("{}")), 4);
  const droid::JSONObject far(R"({"x": 2147483647, "y": 0})");
  const droid::JSONObject other(R"({"x": -2147483648, "y": 0})");
  EXPECT_EQ(LootPick::distance(far, other), 2147483647) << "saturates, never wraps";
}

}  // namespace
}  // namespace orvek
