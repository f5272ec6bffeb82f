// The depot's pure parts: the fitting rule, the grid's adaptation, the page
// size, the search folding and the rows each tab lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/core/main_activity_probe.h"
#include "game/features/Shops.h"
#include "game/hud/NativeHud.h"
#include "game/inventory/NativeDepot.h"
#include "game/inventory/loot_fixture.h"

namespace orvek::test {
namespace {

using droid::JSONObject;

// Turns a JSON array into a vector that EXPECT_EQ can compare and print whole. That comparison is
// exact, without a tolerance, which holds here because the expected coordinates are whole numbers.
std::vector<double> doubles(const droid::JSONArray& array) {
  std::vector<double> out;
  for (int i = 0; i < array.length(); ++i) out.push_back(array.getDouble(i));
  return out;
}

// Each button is given by its left, top, right and bottom edges, so the higher of the two starts
// at y 300. The price rectangles below differ: they hold x, y, width and height.
const char* kPager = R"({"prev": [20, 300, 60, 340], "next": [200, 310, 240, 350]})";

// A 6 by 4 grid whose derived sizes drive the expectations: the icon area is 40 - 2 * 5 = 30, the
// gaps are 48 - 40 = 8 across and 50 - 40 = 10 down, and the columns span 5 * 48 + 40 = 280, from
// x 20 to 300.
JSONObject regular() {
  return JSONObject(R"({"cell": 40, "iconInset": 5, "price": {"rect": [0, 30, 40, 14]},
      "slot": {"art": "s"}, "origin": [20, 100], "columns": 6, "rows": 4, "stepX": 48,
      "stepY": 50})");
}

// The result is a count and a gap. With length 100, size 40 and gap 10, two cells take 90 and a
// third would need 140, so the count is 2. The count is capped at `most` and stays at 1 even for a
// negative length, and in these cases the gap comes back as given.
TEST(NativeDepotGrid, FitKeepsAtLeastOneAndSpreadsTheRest) {
  struct Case {
    double length, size, gap;
    int most;
    std::vector<double> want;
  };
  for (const Case& c : std::vector<Case>{{100, 40, 20, 5, {2, 20}},
                                         {100, 40, 10, 5, {2, 10}},
                                         {30, 40, 10, 5, {1, 10}},
                                         {400, 40, 30, 3, {3, 30}},
                                         {-50, 40, 7, 5, {1, 7}}}) {
    EXPECT_EQ(NativeDepot::fit(c.length, c.size, c.gap, c.most), c.want)
        << c.length << " " << c.size << " " << c.gap << " " << c.most;
  }
}

TEST(NativeDepotGrid, ARegularGridGrowsToTheWantedIconAndKeepsWhatFits) {
  const JSONObject layout = regular();
  // The text is taken before the call, so that a change made through the layout's nested objects
  // would show in the last check too.
  const std::string before = layout.toString();
  const JSONObject g = NativeDepot::grid(layout, JSONObject(kPager), 60);
  // A 60 icon is twice the 30 icon area, so cell and inset double: 80 - 2 * 10 leaves exactly 60.
  EXPECT_DOUBLE_EQ(g.getDouble("cell"), 80);
  EXPECT_DOUBLE_EQ(g.getDouble("iconInset"), 10);
  EXPECT_DOUBLE_EQ(g.getDouble("icon"), 60);
  // The price keeps its height of 14 and its distance from the cell's bottom: it began 40 - 30 =
  // 10 above it, so it now begins at 80 - 10 = 70. Its width follows the cell.
  EXPECT_EQ(doubles(g.getJSONObject("price").getJSONArray("rect")),
            (std::vector<double>{0, 70, 80, 14}));
  // Three columns of 80 with gaps of 8 take 256 of the old 280, and half of the 24 left over moves
  // the origin from 20 to 32. A fourth column would need 344.
  EXPECT_EQ(doubles(g.getJSONArray("origin")), (std::vector<double>{32, 100}));
  EXPECT_EQ(g.getInt("columns"), 3);
  // Two rows from y 100 end at 270, while a third would end at 360, below the pager's top at 300.
  EXPECT_EQ(g.getInt("rows"), 2);
  EXPECT_DOUBLE_EQ(g.getDouble("stepX"), 88);
  EXPECT_DOUBLE_EQ(g.getDouble("stepY"), 90);
  EXPECT_EQ(NativeDepot::pageSize(g), 6);
  EXPECT_EQ(g.getJSONObject("slot").toString(), R"({"art":"s"})");
  // The layout itself never changes.
  EXPECT_EQ(layout.toString(), before);
}

TEST(NativeDepotGrid, AWantedSizeBelowTheIconAreaChangesOnlyTheIconAndThePrice) {
  // The icon area of 30 already holds a 20 icon, so the cell is not shrunk and the page stays at 6
  // * 4 = 24.
  const JSONObject g = NativeDepot::grid(regular(), JSONObject(kPager), 20);
  EXPECT_DOUBLE_EQ(g.getDouble("cell"), 40);
  EXPECT_DOUBLE_EQ(g.getDouble("icon"), 20);
  EXPECT_EQ(doubles(g.getJSONObject("price").getJSONArray("rect")),
            (std::vector<double>{0, 30, 40, 14}));
  EXPECT_EQ(doubles(g.getJSONArray("origin")), (std::vector<double>{20, 100}));
  EXPECT_EQ(g.getInt("columns"), 6);
  EXPECT_EQ(NativeDepot::pageSize(g), 24);
}

TEST(NativeDepotGrid, CentredRowsAndExplicitCells) {
  // No room above the pager: the row keeps its size and its page.
  const JSONObject tight(R"({"cell": 40, "iconInset": 5, "price": {"rect": [0, 30, 40, 14]},
      "centerX": 200, "y": 280, "step": 48, "perPage": 5})");
  // The row starts at 280 and its 40 cell already reaches 320, past the pager's top at 300.
  const JSONObject kept = NativeDepot::grid(tight, JSONObject(kPager), 60);
  EXPECT_DOUBLE_EQ(kept.getDouble("cell"), 40);
  EXPECT_EQ(kept.getInt("perPage"), 5);
  EXPECT_DOUBLE_EQ(kept.getDouble("step"), 48);
  // With room the row grows and keeps the width it had.
  const JSONObject roomy(R"({"cell": 40, "iconInset": 5, "price": {"rect": [0, 30, 40, 14]},
      "centerX": 200, "y": 100, "step": 48, "perPage": 5})");
  const JSONObject grown = NativeDepot::grid(roomy, JSONObject(kPager), 60);
  EXPECT_DOUBLE_EQ(grown.getDouble("cell"), 80);
  // Five cells spanned 4 * 48 + 40 = 232. With the gap of 8 kept, two cells of 80 take 168 and
  // three would take 256.
  EXPECT_EQ(grown.getInt("perPage"), 2);
  // Explicit cells are rebuilt row by row from the smallest corner.
  const JSONObject cells(R"({"cell": 40, "iconInset": 5, "price": {"rect": [0, 30, 40, 14]},
      "cells": [[120, 100], [20, 100], [70, 150], [20, 150]]})");
  const JSONObject rebuilt = NativeDepot::grid(cells, JSONObject(kPager), 60);
  const droid::JSONArray corners = rebuilt.getJSONArray("cells");
  // Must stop the test on a mismatch, since the next lines read both corners by index.
  ASSERT_EQ(corners.length(), 2);
  // The old cells span x 20 to 160, which holds one column of 80, centred at 20 + (140 - 80) / 2 =
  // 50. The rows use the room down to the pager, not just the old cells' height of 90: the second
  // starts at 100 + 80 + 10 = 190 and ends at 270.
  EXPECT_EQ(doubles(corners.getJSONArray(0)), (std::vector<double>{50, 100}));
  EXPECT_EQ(doubles(corners.getJSONArray(1)), (std::vector<double>{50, 190}));
}

TEST(NativeDepotGrid, LayoutsThatCannotBeLaidOutAreRefused) {
  // `grid` holds JSON members without the outer braces, so that the shared price can be joined to
  // each.
  struct Case {
    const char* grid;
    double wanted;
  };
  const char* price = R"("price": {"rect": [0, 30, 40, 14]})";
  // In order: an inset that leaves no icon area (10 - 2 * 5 = 0), no columns, cells in a single
  // column, and cells in a single row. The last two give no step in one direction to take a gap
  // from.
  for (const Case& c :
       std::vector<Case>{{R"("cell": 10, "iconInset": 5, "origin": [0, 0], "columns": 2, "rows": 2,
               "stepX": 12, "stepY": 12)",
                          60},
                         {R"("cell": 40, "iconInset": 5, "origin": [0, 0], "columns": 0, "rows": 2,
               "stepX": 48, "stepY": 50)",
                          60},
                         {R"("cell": 40, "iconInset": 5, "cells": [[0, 0], [0, 50]])", 60},
                         {R"("cell": 40, "iconInset": 5, "cells": [[0, 0], [50, 0]])", 60}}) {
    const JSONObject grid("{" + std::string(c.grid) + ", " + price + "}");
    try {
      NativeDepot::grid(grid, JSONObject(kPager), c.wanted);
      ADD_FAILURE() << c.grid;
    } catch (const droid::IllegalStateException& e) {
      EXPECT_STREQ(e.what(), "Layout da interface inválido") << c.grid;
    }
  }
  // A missing key is the JSON failure the window turns into the same text.
  EXPECT_THROW(NativeDepot::grid(JSONObject(R"({"cell": 40})"), JSONObject(kPager), 60),
               droid::JSONException);
}

TEST(NativeDepotGrid, PageSizeOfEachForm) {
  EXPECT_EQ(NativeDepot::pageSize(JSONObject(R"({"cells": [[0, 0], [1, 1], [2, 2]]})")), 3);
  // `perPage` wins over columns times rows, which would give 81.
  EXPECT_EQ(NativeDepot::pageSize(JSONObject(R"({"perPage": 4, "columns": 9, "rows": 9})")), 4);
  EXPECT_EQ(NativeDepot::pageSize(JSONObject(R"({"columns": 3, "rows": 2})")), 6);
  EXPECT_EQ(NativeDepot::pageSize(JSONObject("{}")), 0);
}

TEST(NativeDepotModel, FoldAndContainers) {
  EXPECT_EQ(NativeDepot::BAG, NativeHud::KIT + "hud-btn-bag.webp");
  EXPECT_EQ(NativeDepot::fold("Poção ÉPICA"), "pocao epica");
  EXPECT_EQ(NativeDepot::fold("POCAO"), "pocao");
  EXPECT_TRUE(NativeDepot::backpack(JSONObject(R"({"contents": []})")));
  EXPECT_TRUE(NativeDepot::backpack(JSONObject(R"({"containerSize": 4})")));
  EXPECT_TRUE(NativeDepot::backpack(JSONObject(R"({"slot": "bag"})")));
  EXPECT_FALSE(NativeDepot::backpack(JSONObject(R"({"containerSize": 0, "slot": "head"})")));
}

TEST(NativeDepotModel, StoredEntriesOfAFolder) {
  // Bag A lists its whole content flat, with `container` naming the direct parent, so x sits
  // beside B although it lies inside it. The bare 7 is there to be skipped, as it is no object.
  const JSONObject interaction(R"({"depot": [
      {"id": "A", "name": "Bolsa", "contents": [
        {"id": "B", "name": "Interna", "container": "A"},
        {"id": "x", "name": "Espada", "container": "B"},
        {"id": "y", "name": "Elmo", "container": "A"}]},
      {"id": "p", "name": "Poção"}, 7]})");
  const auto ids = [](const std::vector<JSONObject>& rows) {
    std::vector<std::string> out;
    for (const JSONObject& r : rows) out.push_back(r.optString("id"));
    return out;
  };
  EXPECT_EQ(ids(NativeDepot::storedEntries(interaction, {})), (std::vector<std::string>{"A", "p"}));
  EXPECT_EQ(ids(NativeDepot::storedEntries(interaction, {"A"})),
            (std::vector<std::string>{"B", "y"}));
  EXPECT_EQ(ids(NativeDepot::storedEntries(interaction, {"A", "B"})),
            (std::vector<std::string>{"x"}));
  // B exists, but the path has to resolve from its first step, so an unknown folder gives no rows.
  EXPECT_TRUE(NativeDepot::storedEntries(interaction, {"nada", "B"}).empty());
}

class NativeDepotEntries : public LootTest {
 protected:
  // Returns the ids of the rows, in listed order, because several rows share a name.
  std::vector<std::string> names(bool bagTab, const JSONObject& interaction) {
    std::vector<std::string> out;
    for (const JSONObject& row : NativeDepot::entries(activity.get(), interaction, bagTab)) {
      out.push_back(row.optString("id"));
    }
    return out;
  }
};

TEST_F(NativeDepotEntries, SearchFoldsBothSidesAndEqualNamesGoByIdText) {
  const JSONObject interaction(R"({"depot": [
      {"id": "9", "name": "Poção"}, {"id": "10", "name": "Poção"}, {"id": "3", "name": "POCAO"},
      {"id": "1", "name": "Elmo"}]})");
  // The search text is not an argument of `entries`: it is read from the activity's shops, so it
  // has to be set there before each call.
  Shops& shops = *MainActivityProbe::shops(*activity);
  shops.depotSearch = "";
  // The unaccented name sorts first; the equal ones by id text.
  EXPECT_EQ(names(false, interaction), (std::vector<std::string>{"1", "3", "10", "9"}));
  for (const char* needle : {"pocao", "POCAO", "Poção"}) {
    shops.depotSearch = needle;
    EXPECT_EQ(names(false, interaction), (std::vector<std::string>{"3", "10", "9"})) << needle;
  }
  shops.depotSearch = "";
}

TEST_F(NativeDepotEntries, TheBagTabListsEveryCarriedBagButNoWornRow) {
  player(R"({"inventory": [
      {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true},
      {"id": "elmo-1", "baseId": "elmo", "quantity": 1, "equipped": true},
      {"id": "bolsa-1", "baseId": "mochila", "quantity": 1, "container": "mochila-1", "index": 1},
      {"id": "espada-1", "baseId": "espada_curta", "quantity": 1, "container": "bolsa-1",
       "index": 0},
      {"id": "pocao-1", "baseId": "pocao_vida", "quantity": 3, "container": "mochila-1",
       "index": 0}]})");
  MainActivityProbe::shops(*activity)->depotSearch = "";
  const std::vector<std::string> listed = names(true, JSONObject("{}"));
  // The sword lies two bags deep, in bolsa-1 inside mochila-1, and is still listed. Both equipped
  // rows are left out, though the worn bag's content is not. The order is not that of the ids,
  // which would put bolsa-1 first.
  EXPECT_EQ(listed, (std::vector<std::string>{"espada-1", "bolsa-1", "pocao-1"}));
}

}  // namespace
}  // namespace orvek::test
