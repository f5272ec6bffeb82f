// A merchant's interaction resolved into offer and sale rows.
#include "game/trade/ShopWindow.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/diag/FailureLog.h"
#include "game/trade/NativeShop.h"

namespace orvek {
namespace {

using droid::JSONArray;
using droid::JSONObject;

// Hands each row back as it came, so what these tests see in a sale row is the work of resolve
// itself.
const ShopWindow::Transform identity = [](const JSONObject& row) { return row; };

// "espada" stands in two lists under different names, which shows the list a row was taken from.
// Each call parses a new object, so a change made in one test cannot reach another.
JSONObject catalogue() {
  return JSONObject(R"({
    "items": [{"id": "espada", "name": "Items sword", "price": 1},
              {"id": "pocao_vida", "name": "Potion"}],
    "equipment": [{"id": "espada", "name": "Equipment sword"}, {"id": "elmo", "name": "Helm"}],
    "runes": [{"id": "runa", "name": "Rune"}]})");
}

// Sale rows are looked up by "id", not by "baseId". Two rows share the id "i2" with quantities 3
// and 9 to show which one counts, and "i1" is equipped so that the loss of that key can be seen.
JSONArray backpack() {
  return JSONArray(R"([{"id": "i1", "baseId": "espada", "quantity": 1, "equipped": true},
                       {"id": "i2", "baseId": "pocao_vida", "quantity": 3},
                       {"id": "i2", "baseId": "pocao_vida", "quantity": 9}])");
}

TEST(ShopWindow, ResolvesOffersAndSalesAndKeepsTheRest) {
  // "espada" is offered twice at different prices, and "extra" is a key that resolve has no list
  // for and must pass on.
  const JSONObject window(R"({"entityId": "npc", "role": "seller", "extra": {"k": 1},
    "shop": [{"id": "espada", "price": "12"}, {"id": "runa", "price": 5}, {"id": "espada", "price": 7}],
    "sellItems": [{"id": "i1", "sellPrice": 3}, {"id": "i2", "sellPrice": 1}]})");
  const JSONObject out = ShopWindow::resolve(window, catalogue(), backpack(), identity);
  EXPECT_EQ(out.keys(), window.keys());
  // Shared, not copied.
  EXPECT_EQ(out.optJSONObject("extra").identity(), window.optJSONObject("extra").identity());
  const JSONArray shop = out.optJSONArray("shop");
  ASSERT_EQ(shop.length(), 3);
  // "items" wins over "equipment"; the offer's price wins even as a text.
  EXPECT_EQ(shop.optJSONObject(0).optString("name"), "Items sword");
  // The kind of the stored value is checked as well, since optString would also give "12" for a
  // number.
  EXPECT_EQ(shop.optJSONObject(0).opt("price").index(), 5u);
  EXPECT_EQ(shop.optJSONObject(0).optString("price"), "12");
  EXPECT_EQ(shop.optJSONObject(1).optString("name"), "Rune");
  // Two offers of one catalogue entry need rows of their own: were the row shared, the 7 written
  // here would also show in the first offer, which has to keep 12.
  EXPECT_EQ(shop.optJSONObject(2).optInt("price", 0), 7);
  // The catalogue is untouched.
  EXPECT_EQ(catalogue().optJSONArray("items").optJSONObject(0).optInt("price", 0), 1);
  const JSONArray sale = out.optJSONArray("sellItems");
  ASSERT_EQ(sale.length(), 2);
  // "equipped" is dropped from a sale row. No name is filled in from the catalogue either; a name
  // has to come from the transform.
  EXPECT_FALSE(sale.optJSONObject(0).has("equipped"));
  EXPECT_FALSE(sale.optJSONObject(0).has("name"));
  EXPECT_EQ(sale.optJSONObject(0).optInt("sellPrice", 0), 3);
  // The later backpack row of one id.
  EXPECT_EQ(sale.optJSONObject(1).optInt("quantity", 0), 9);
}

// The transform sets "equipped" itself, so the key can be absent at the end only if resolve
// removes it after the transform has run.
TEST(ShopWindow, TheTransformShapesSaleRowsBeforeEquippedGoes) {
  const JSONObject out =
      ShopWindow::resolve(JSONObject(R"({"sellItems": [{"id": "i1", "sellPrice": 3}]})"),
                          catalogue(), backpack(), [](const JSONObject& row) {
                            // Built anew from the row's text, so that the two puts land on this
                            // copy and not on the row handed in.
                            JSONObject copy(row.toString());
                            copy.put("name", "shown");
                            copy.put("equipped", true);
                            return copy;
                          });
  const JSONObject row = out.optJSONArray("sellItems").optJSONObject(0);
  EXPECT_EQ(row.optString("name"), "shown");
  EXPECT_FALSE(row.has("equipped"));
  EXPECT_TRUE(backpack().optJSONObject(0).has("equipped"));
}

TEST(ShopWindow, WithoutListsTheWindowIsAShallowCopy) {
  // With neither list in the window, none is made up: a missing "shop" stays missing and does not
  // become an empty array.
  const JSONObject window(R"({"role": "bank", "depot": [1]})");
  const JSONObject out = ShopWindow::resolve(window, catalogue(), backpack(), identity);
  EXPECT_NE(out.identity(), window.identity());
  EXPECT_EQ(out.toString(), window.toString());
  EXPECT_FALSE(out.has("shop"));
  EXPECT_FALSE(out.has("sellItems"));
}

TEST(ShopWindow, ABadRowIsLeftOutAndToldWithItsCause) {
  // Each bad row stands between two good ones; only it goes.
  const struct {
    std::string bad;
    std::string list;
    std::string message;
    // True where reading the row fails (no price, no id, not an object): the JSON error is then
    // the cause under one general message. An id that is read but not found has a message of its
    // own, naming the id.
    bool jsonCause;
  } cases[] = {
      {R"({"id": "x", "price": 1})", "shop", "Shop item outside the catalog: x", false},
      {R"({"id": "y", "sellPrice": 1})", "sellItems", "Sale item outside the backpack: y", false},
      {R"({"id": "espada"})", "shop", "Invalid NPC window", true},
      {R"({"id": "i2"})", "sellItems", "Invalid NPC window", true},
      {"3", "shop", "Invalid NPC window", true},
      {R"({"sellPrice": 1})", "sellItems", "Invalid NPC window", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad);
    const std::string good =
        c.list == "shop" ? R"({"id": "espada", "price": 2})" : R"({"id": "i1", "sellPrice": 2})";
    // For the first case this gives a "shop" of three rows: espada, x, espada.
    const JSONObject window("{\"" + c.list + "\": [" + good + ", " + c.bad + ", " + good + "]}");
    std::vector<std::string> told;
    // A bad row does not make resolve throw; it reaches the callback together with the key of its
    // list.
    const JSONObject out = ShopWindow::resolve(
        window, catalogue(), backpack(), identity,
        [&](const std::string& kind, const std::exception& why) {
          told.push_back(kind);
          EXPECT_EQ(FailureLog::className(why), "java.lang.IllegalStateException");
          EXPECT_EQ(std::string(why.what()), c.message);
          // Compared with the flag, so the check works both ways: a failed lookup must not carry a
          // JSON cause.
          EXPECT_EQ(FailureLog::className(FailureLog::cause(why)) == "org.json.JSONException",
                    c.jsonCause);
        });
    // Exactly one report for one bad row.
    EXPECT_EQ(told, std::vector<std::string>{c.list});
    ASSERT_EQ(out.optJSONArray(c.list).length(), 2);
    // With two rows left, index 1 is the good row from behind the bad one, so the work went on
    // after the failure.
    EXPECT_EQ(out.optJSONArray(c.list).optJSONObject(1).optInt(
                  c.list == "shop" ? "price" : "sellPrice", 0),
              2);
  }
  // A null window or catalogue is refused as a whole, unlike a bad row, which costs only itself.
  EXPECT_THROW(ShopWindow::resolve(JSONObject(nullptr), catalogue(), backpack(), identity),
               droid::IllegalArgumentException);
  EXPECT_THROW(ShopWindow::resolve(JSONObject("{}"), JSONObject(nullptr), backpack(), identity),
               droid::IllegalArgumentException);
}

TEST(NativeShop, IdsOfRowsWithoutIdGiveTheEmptyText) {
  // Rows without an id are not skipped. Both give the empty text, and the set keeps it once.
  EXPECT_EQ(NativeShop::ids({JSONObject("{}"), JSONObject(R"({"id": "a"})"), JSONObject("{}")}),
            (std::unordered_set<std::string>{"", "a"}));
}

}  // namespace
}  // namespace orvek
