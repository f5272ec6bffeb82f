/*
 * Checks an index built from a player's inventory rows and equipment slots, using small JSON
 * players written in place. Worn instances are taken off their stacks first, so pile, count and
 * items see what is free, while owned still gives the full row. Container questions go through
 * cell, used, holder and reachable, the last following containers up to the worn bag. Finally,
 * holds compares object identity to tell whether the index still fits a player.
 */
#include "game/items/Backpack.h"

#include <gtest/gtest.h>

#include <string>

namespace orvek {
namespace {

droid::JSONObject player(const std::string& inventory, const std::string& equipment) {
  return droid::JSONObject("{\"inventory\":" + inventory + ",\"equipment\":" + equipment + "}");
}

TEST(Backpack, WornInstancesReduceTheirStack) {
  const auto p = player(
      R"([{"id":"bag1","baseId":"bag","quantity":1},
          {"id":"arrows","baseId":"arrow","quantity":10,"container":"bag1","index":0},
          {"id":"note","container":"bag1"},
          {"id":"x7","quantity":1},
          {"id":"null","quantity":1}])",
      R"({"bag":{"id":"bag1"},"quiver":"arrows","ring":"x7","hat":null})");
  const Backpack index(p);
  EXPECT_EQ(index.mainBag, "bag1");
  // Only the arrows are left: bag1, x7 and the row named null each lose their single piece to a
  // slot, and note has no quantity.
  ASSERT_EQ(index.items.size(), 1u);
  EXPECT_EQ(index.items[0].optInt("quantity", 0), 9);
  EXPECT_EQ(index.pile("arrow").optInt("quantity", 0), 9);
  EXPECT_EQ(index.owned("arrows").optInt("quantity", 0), 10);
  // The player's own row still says 10, so the 9 above is kept apart from the source data.
  EXPECT_EQ(p.optJSONArray("inventory").optJSONObject(1).optInt("quantity", 0), 10);
  // The worn main bag and ring are owned but never stacks.
  EXPECT_TRUE(index.owned("bag1"));
  EXPECT_FALSE(index.pile("bag"));
  EXPECT_FALSE(index.pile("x7"));
  EXPECT_FALSE(index.pile("null"));  // a JSON null slot wears the id "null"
  // No "quantity": never a stack; no "index": cell -1.
  EXPECT_FALSE(index.pile("note"));
  EXPECT_EQ(index.cell("bag1", -1).optString("id"), "note");
  // The arrows in cell 0 and the note in cell -1.
  EXPECT_EQ(index.used("bag1"), 2);
  EXPECT_EQ(index.holder("note"), "bag1");
  EXPECT_EQ(index.holder("bag1"), "");
  EXPECT_FALSE(index.owned("missing"));
}

TEST(Backpack, FirstRowWinsForIdsAndPilesLastForCellsAndHolders) {
  const Backpack index(player(
      R"([{"id":"a","baseId":"gem","quantity":2,"container":"b1","index":3},
          {"id":"a","baseId":"gem","quantity":5,"container":"b2","index":3},
          {"id":"c","baseId":"gem","quantity":4,"container":"b1","index":3}])",
      R"({})"));
  EXPECT_EQ(index.owned("a").optInt("quantity", 0), 2);
  EXPECT_EQ(index.holder("a"), "b2");
  EXPECT_EQ(index.pile("gem").optInt("quantity", 0), 2);
  // A repeated id does not merge or drop stacks.
  EXPECT_EQ(index.items.size(), 3u);
  EXPECT_EQ(index.cell("b1", 3).optString("id"), "c");
  // Cells are counted, not rows: a and c both claim cell 3 of b1.
  EXPECT_EQ(index.used("b1"), 1);
  EXPECT_EQ(index.used("none"), 0);
}

TEST(Backpack, CountsEveryFreeStackOfAKind) {
  const Backpack index(player(
      R"([{"id":"a","baseId":"gem","quantity":2},{"id":"b","baseId":"gem","quantity":5},
          {"id":"c","baseId":"gem","quantity":3},{"id":"d","baseId":"gem","quantity":1},
          {"id":"e","quantity":4},{"id":"f","baseId":"gem","quantity":2147483647},
          {"id":"g","baseId":"gem","quantity":2147483647}])",
      R"({"ring":"c","hat":"d"})"));
  // c gives two of its three, d none; f and g's sum stands as it is.
  EXPECT_EQ(index.count("gem"), 2 + 5 + 2 + 2LL * 2147483647);
  EXPECT_EQ(index.pile("gem").optString("id"), "a");
  // A row without a baseId is counted under its own id.
  EXPECT_EQ(index.count("e"), 4);
  EXPECT_EQ(index.count("none"), 0);
}

TEST(Backpack, Reachability) {
  const Backpack index(player(
      R"([{"id":"inner","container":"mid"},{"id":"mid","container":"main"},
          {"id":"loose"},{"id":"l1","container":"l2"},{"id":"l2","container":"l1"}])",
      R"({"bag":"main"})"));
  // The worn bag is reachable although no row describes it.
  EXPECT_TRUE(index.reachable("main"));
  EXPECT_TRUE(index.reachable("inner"));
  EXPECT_FALSE(index.reachable("loose"));
  // l1 and l2 contain each other, so the walk up must end without ever meeting the main bag.
  EXPECT_FALSE(index.reachable("l1"));

  const Backpack noBag(player(R"([{"id":"x","container":""}])", R"({"ring":"x"})"));
  EXPECT_EQ(noBag.mainBag, "");
  for (const char* bag : {"", "x", "main"}) EXPECT_FALSE(noBag.reachable(bag)) << bag;
}

TEST(Backpack, HoldsWhileTheRowsAreTheSameObjects) {
  const auto first = player(R"([{"id":"a","quantity":1},{"id":"b","quantity":2}])", R"({})");
  const Backpack index(first);
  EXPECT_TRUE(index.holds(first));

  droid::JSONObject again;
  droid::JSONArray rows;
  const droid::JSONArray old = first.optJSONArray("inventory");
  rows.put(old.opt(0)).put(old.opt(1));
  again.put("inventory", rows).put("equipment", first.opt("equipment"));
  // The player and the array are new, but the rows and the equipment are the same objects, and
  // that is enough.
  EXPECT_TRUE(index.holds(again));

  droid::JSONArray replaced;
  replaced.put(old.opt(0)).put(droid::JSONObject("{\"id\":\"b\",\"quantity\":2}"));
  again.put("inventory", replaced);
  // Row b has equal content but is a new object, so the index no longer fits.
  EXPECT_FALSE(index.holds(again));

  again.put("inventory", rows).put("equipment", droid::JSONObject());
  // Both equipments are empty; only their identity differs.
  EXPECT_FALSE(index.holds(again));
}

}  // namespace
}  // namespace orvek
