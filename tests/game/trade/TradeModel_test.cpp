// The trade offer model: phase and state, offerable items, edits and their
// refusals, the check before a send, and the window's geometry.
#include "game/trade/TradeModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "support/error_of.h"

namespace orvek {
namespace {

using droid::JSONArray;
using droid::JSONObject;

// Only "a" and "b" can be offered. Each of the other five rows breaks one condition: equipped,
// bound, market only, a quantity of zero, no quantity. The extra rows x0, x1 and so on hold one
// unit each and serve to reach the limit on lines.
JSONObject player(int extra = 0) {
  JSONObject p(R"({"gold": 100, "inventory": [
    {"id": "a", "quantity": 5, "stackable": true},
    {"id": "b", "quantity": 2},
    {"id": "worn", "quantity": 1, "equipped": true},
    {"id": "bound", "quantity": 1, "bound": true},
    {"id": "market", "quantity": 1, "marketOnly": true},
    {"id": "empty", "quantity": 0},
    {"id": "none"}]})");
  // A handle on the player's own array, so the rows put here appear in the object returned.
  JSONArray inventory = p.optJSONArray("inventory");
  for (int i = 0; i < extra; ++i) {
    inventory.put(TradeModel::line("x" + std::to_string(i), 1));
  }
  return p;
}

JSONObject offerOf(const std::string& items, long long gold = 0) {
  return TradeModel::offer(JSONArray(items), gold);
}

// State names are matched exactly, so "Open" and "open " both fall back to "none". In an open
// trade a pending offer clears both confirmations, even where the server reports both as true,
// because they were given for other contents. Without one, canConfirm is simply the opposite of
// mineConfirmed, whatever the other side has done.
TEST(TradeModel, PhaseAndStateFollowTheServerExactly) {
  const JSONObject pending = offerOf("[]");
  // The null handle stands for having no pending offer.
  const JSONObject none(nullptr);
  struct Case {
    const char* trade;
    bool pending;
    const char* state;
  } cases[] = {
      {R"({"state": "Open"})", false, R"({"mode":"none"})"},
      {R"({"state": "open "})", false, R"({"mode":"none"})"},
      {R"({})", false, R"({"mode":"none"})"},
      {R"({"state": "invited"})", true, R"({"mode":"invited"})"},
      {R"({"state": "waiting"})", false, R"({"mode":"waiting"})"},
      {R"({"state": "open", "mine": {"confirmed": true}, "theirs": {"confirmed": true}})", true,
       R"({"mode":"open","mineConfirmed":false,"theirsConfirmed":false,"canConfirm":true})"},
      {R"({"state": "open", "mine": {"confirmed": true}})", false,
       R"({"mode":"open","mineConfirmed":true,"theirsConfirmed":false,"canConfirm":false})"},
      {R"({"state": "open", "theirs": {"confirmed": true}})", false,
       R"({"mode":"open","mineConfirmed":false,"theirsConfirmed":true,"canConfirm":true})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TradeModel::state(JSONObject(c.trade), c.pending ? pending : none).toString(),
              c.state)
        << c.trade;
  }
  // A null trade is accepted and reads as no trade.
  EXPECT_EQ(TradeModel::phase(JSONObject(nullptr)), "none");
}

TEST(TradeModel, OnlyFreeStacksAreOfferable) {
  std::vector<std::string> ids;
  for (const JSONObject& item : TradeModel::offerable(player()))
    ids.push_back(item.optString("id"));
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));
  // "worn" is in the inventory, yet owned gives a handle that tests false: it finds only stacks
  // that may be offered.
  EXPECT_FALSE(TradeModel::owned(player(), "worn"));
  EXPECT_EQ(TradeModel::owned(player(), "b").optInt("quantity", 0), 2);
}

TEST(TradeModel, ToggleAddsTheWholeStackOrTakesEveryLineOfTheIdOff) {
  const JSONObject items = player();
  // Adding takes the full stack of 5 and leaves the 7 coins as they were.
  JSONObject offer = TradeModel::toggle(offerOf("[]", 7), TradeModel::owned(items, "a"));
  // The action carries only id and quantity for each line; other keys of the stack, such as
  // "stackable", stay out.
  EXPECT_EQ(TradeModel::action(offer).toString(),
            R"({"items":[{"id":"a","quantity":5}],"gold":7})");
  // Two lines of one id both go.
  offer = TradeModel::toggle(offerOf(R"([{"id": "a", "quantity": 1}, {"id": "b", "quantity": 1},
                                         {"id": "a", "quantity": 2}])",
                                     3),
                             TradeModel::owned(items, "a"));
  EXPECT_EQ(offer.toString(), R"({"items":[{"id":"b","quantity":1}],"gold":3})");

  // The 20th line passes, a 21st is refused, a listed id still comes off.
  JSONObject many = offerOf("[]");
  // Gives 22 stacks to offer: a, b and x0 to x19. The loop lists 19 of them, "a" becomes the 20th
  // line, and "b" would be the 21st.
  const JSONObject wide = player(20);
  for (int i = 0; i < 19; ++i) {
    many = TradeModel::toggle(many, TradeModel::owned(wide, "x" + std::to_string(i)));
  }
  many = TradeModel::toggle(many, TradeModel::owned(wide, "a"));
  EXPECT_EQ(TradeModel::lines(many).size(), 20u);
  EXPECT_EQ(::test::errorOf([&] { TradeModel::toggle(many, TradeModel::owned(wide, "b")); }),
            "trade.error.lines");
  // Taking off must work on a full offer, so the limit may be applied only once it is known that
  // the id is not listed yet.
  EXPECT_EQ(TradeModel::lines(TradeModel::toggle(many, TradeModel::owned(wide, "a"))).size(), 19u);
}

// The player holds 100 coins and a stack of 5, so 100 and 5 are the highest amounts that pass, 101
// and 6 the first that fail. An empty gold text means 0 and outer blanks are ignored, but signs
// and fractions are refused. 9223372036854775808 is one more than a 64-bit signed number can hold
// and must be refused, not wrapped to a negative.
TEST(TradeModel, TypedGoldAndQuantities) {
  const JSONObject items = player();
  // One line and 9 coins, so that an edit of the gold can be seen to keep the line, and an edit of
  // a quantity to keep the gold.
  const JSONObject offer = offerOf(R"([{"id": "a", "quantity": 1}])", 9);
  struct Gold {
    const char* text;
    long long gold;  // -1: refused
  } golds[] = {{"", 0},
               {" 15 ", 15},
               {"100", 100},
               {"101", -1},
               {"1.5", -1},
               {"+1", -1},
               {"-1", -1},
               {"12345678901234567890", -1},
               {"9223372036854775808", -1},
               {"abc", -1}};
  for (const Gold& g : golds) {
    JSONObject out(nullptr);
    // errorOf gives the key of the error thrown, or the empty text if nothing was thrown. After a
    // refusal out is still the null handle.
    const std::string key = ::test::errorOf([&] { out = TradeModel::gold(offer, g.text, items); });
    if (g.gold < 0) {
      EXPECT_EQ(key, "trade.error.gold") << g.text;
    } else {
      // Has to stop the test here, as the reads below need an offer that was really made.
      ASSERT_EQ(key, "") << g.text;
      // The fallback -1 is never a valid amount, so a missing "gold" cannot pass for one.
      EXPECT_EQ(out.optLong("gold", -1), g.gold) << g.text;
      EXPECT_EQ(TradeModel::lines(out).size(), 1u);
    }
  }
  // The line is looked for as well as the stack: "b" is owned but not in this offer, so its
  // quantity cannot be edited. "worn" fails with the same key.
  struct Quantity {
    const char* id;
    const char* text;
    const char* key;
  } quantities[] = {{"a", "5", ""},
                    {"a", " 2", ""},
                    {"a", "0", "trade.error.quantity"},
                    {"a", "6", "trade.error.quantity"},
                    {"a", "12345678901", "trade.error.quantity"},
                    {"b", "1", "trade.error.item"},
                    {"worn", "1", "trade.error.item"}};
  for (const Quantity& q : quantities) {
    JSONObject out(nullptr);
    EXPECT_EQ(::test::errorOf([&] { out = TradeModel::quantity(offer, q.id, q.text, items); }),
              q.key)
        << q.id << " " << q.text;
    // An empty key marks an edit that must succeed. The stored quantity is compared with what
    // units reads from the same text, for example 2 from " 2".
    if (!*q.key) {
      EXPECT_EQ(TradeModel::lines(out)[0].optLong("quantity", 0), TradeModel::units(q.text, 5));
      EXPECT_EQ(out.optLong("gold", 0), 9);
    }
  }
  // A typed 0 is read as the number 0 and only quantity refuses it, while text that is no number
  // gives -1.
  EXPECT_EQ(TradeModel::units("0", 5), 0);
  EXPECT_EQ(TradeModel::units("x", 5), -1);
}

TEST(TradeModel, CheckRefusesInItsOrder) {
  const JSONObject items = player(21);
  // Writes an array of 21 lines, with a comma before each one but the first.
  std::string lines = "[";
  for (int i = 0; i < 21; ++i) {
    // Every line also bad otherwise: the count is looked at first.
    lines += std::string(i ? "," : "") + R"({"id": "worn", "quantity": 0})";
  }
  lines += "]";
  // Apart from the first, each refused offer has a single fault. The same id twice is an item
  // error even though 1 + 1 would fit into the stack of 5. The bounds themselves are allowed:
  // whole stacks together with all 100 coins pass, and so does an empty offer.
  struct Case {
    std::string items;
    long long gold;
    const char* key;
  } cases[] = {
      {lines, 0, "trade.error.lines"},
      {R"([{"id": "a", "quantity": 1}, {"id": "a", "quantity": 1}])", 0, "trade.error.item"},
      {R"([{"id": "worn", "quantity": 1}])", 0, "trade.error.item"},
      {R"([{"id": "a", "quantity": 0}])", 0, "trade.error.quantity"},
      {R"([{"id": "a", "quantity": 6}])", 0, "trade.error.quantity"},
      {R"([{"id": "a", "quantity": 5}])", 101, "trade.error.gold"},
      {R"([{"id": "a", "quantity": 5}])", -1, "trade.error.gold"},
      {R"([{"id": "a", "quantity": 5}, {"id": "b", "quantity": 2}])", 100, ""},
      {"[]", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(::test::errorOf([&] { TradeModel::check(offerOf(c.items, c.gold), items); }), c.key)
        << c.items;
  }
}

// The coins held are those every window shows (none below none, at most
// nine digits); the offer is checked as sent, so a negative or oversized
// offer is refused whatever is held.
TEST(TradeModel, AnOfferIsCheckedAgainstTheCoinsAsShown) {
  // The held amount is kept as raw JSON so that it can be a text or a number too large for an
  // integer. Held -5 counts as 0: offering 0 passes and 1 does not. Held 1e300 counts as
  // 999999999, so offering 1000000000 is refused although the raw number is far larger.
  struct Case {
    const char* held;
    long long offered;
    const char* key;
  } cases[] = {
      {"-5", 0, ""},
      {"-5", 1, "trade.error.gold"},
      {"\"abc\"", 0, ""},
      {"1e300", 999999999, ""},
      {"1e300", 1000000000, "trade.error.gold"},
      {"9223372036854775807", 999999999, ""},
      {"9223372036854775807", 9223372036854775807LL, "trade.error.gold"},
      {"9223372036854775807", -1, "trade.error.gold"},
      {"100", 100, ""},
      {"100", 101, "trade.error.gold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.held) + " " + std::to_string(c.offered));
    const JSONObject held(std::string(R"({"gold": )") + c.held + R"(, "inventory": []})");
    EXPECT_EQ(::test::errorOf([&] { TradeModel::check(offerOf("[]", c.offered), held); }), c.key);
    const std::string typed = c.offered < 0 ? "-1" : std::to_string(c.offered);
    // The typed amount has to give the same answer as the check before sending; otherwise an
    // amount could be accepted in the field and then refused when the offer goes out.
    EXPECT_EQ(::test::errorOf([&] { TradeModel::gold(offerOf("[]"), typed, held); }), c.key);
  }
}

// Offers are equal when they hold the same lines in whatever order, with the same quantities and
// gold. The first two cases are one pair with its sides swapped, since the answer must not depend
// on which offer comes first. Missing "items" and "gold" equal an empty list and 0.
TEST(TradeModel, SameLooksFromBothOffers) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      // The fault: [A×1, A×1] read only from the first offer matched [A×1, B×2].
      {R"({"items": [{"id": "A", "quantity": 1}, {"id": "A", "quantity": 1}]})",
       R"({"items": [{"id": "A", "quantity": 1}, {"id": "B", "quantity": 2}]})", false},
      {R"({"items": [{"id": "A", "quantity": 1}, {"id": "B", "quantity": 2}]})",
       R"({"items": [{"id": "A", "quantity": 1}, {"id": "A", "quantity": 1}]})", false},
      {R"({"items": [{"id": "A", "quantity": 1}, {"id": "B", "quantity": 2}], "gold": 3})",
       R"({"items": [{"id": "B", "quantity": 2}, {"id": "A", "quantity": 1}], "gold": 3})", true},
      {R"({"items": [{"id": "A", "quantity": 1}], "gold": 3})",
       R"({"items": [{"id": "A", "quantity": 1}], "gold": 4})", false},
      {R"({"items": [{"id": "A", "quantity": 1}]})", R"({"items": [{"id": "A", "quantity": 2}]})",
       false},
      {R"({"items": [], "gold": 0})", R"({})", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TradeModel::same(JSONObject(c.a), JSONObject(c.b)), c.same) << c.a << " / " << c.b;
  }
}

TEST(TradeModel, MineItemsDrawsOwnedCopiesOrTheServersLine) {
  // The three offered lines take three ways. "a" is in the bag and is drawn from there. "gone" is
  // no longer in the bag, so the server's line supplies its name, with the offered quantity 3 in
  // place of 4. "lost" is in neither place and is left out, hence two drawn items.
  const JSONObject trade(R"({"mine": {"items": [{"id": "gone", "quantity": 4, "name": "Old"}]}})");
  const JSONObject offer = offerOf(R"([{"id": "a", "quantity": 2}, {"id": "lost", "quantity": 1},
                                       {"id": "gone", "quantity": 3}])");
  const JSONObject items = player();
  const std::vector<JSONObject> drawn = TradeModel::mineItems(trade, offer, items);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].optString("id"), "a");
  EXPECT_EQ(drawn[0].optInt("quantity", 0), 2);
  EXPECT_EQ(drawn[1].optString("name"), "Old");
  EXPECT_EQ(drawn[1].optInt("quantity", 0), 3);
  // Copies: the snapshot keeps its own quantities.
  EXPECT_EQ(TradeModel::owned(items, "a").optInt("quantity", 0), 5);
  // The server's line is copied too: it still says 4 after 3 was drawn.
  EXPECT_EQ(
      trade.optJSONObject("mine").optJSONArray("items").optJSONObject(0).optInt("quantity", 0), 4);
}

TEST(TradeGeometry, PagesAndCells) {
  // Even an empty bag has one page. Otherwise the count is rounded up: 24 items fill one page of
  // 24, and the 25th opens a second.
  EXPECT_EQ(TradeModel::pages(0, 24), 1);
  EXPECT_EQ(TradeModel::pages(24, 24), 1);
  EXPECT_EQ(TradeModel::pages(25, 24), 2);
  EXPECT_EQ(TradeModel::pages(36, 35), 2);

  // Reads one box of the layout. A negative index counts from the end, so -1 becomes length - 1
  // and reaches the last cell without the test knowing how many there are.
  const auto cell = [](bool portrait, const char* side, const char* key, int index) {
    const JSONObject layout = TradeModel::layout(portrait);
    const JSONObject object = layout.optJSONObject(side);
    const JSONArray cells = object.optJSONArray(key);
    return TradeModel::box(cells.optJSONArray(index < 0 ? cells.length() + index : index));
  };
  using Box = std::vector<float>;
  // A box is left, top, width, height. Checking the first and the last cell pins both ends of the
  // grid, so a wrong step or cell count shows in the last one.
  EXPECT_EQ(cell(true, "mine", "cells", 0), (Box{70, 186, 100, 100}));
  EXPECT_EQ(cell(true, "mine", "cells", -1), (Box{425, 778, 100, 100}));
  // The tail sits directly under its cell: same left edge and width, and its top 878 is the cell's
  // 778 + 100.
  EXPECT_EQ(cell(true, "mine", "tails", -1), (Box{425, 878, 100, 40}));
  EXPECT_EQ(cell(true, "theirs", "cells", -1), (Box{931, 778, 100, 100}));
  EXPECT_EQ(cell(false, "theirs", "cells", -1), (Box{980, 586, 88, 88}));
  EXPECT_EQ(cell(true, "bag", "cells", -1), (Box{959, 1123, 72, 72}));
  EXPECT_EQ(cell(false, "bag", "cells", -1), (Box{1538, 526, 62, 62}));
  // The cell counts 24 and 35 are the page sizes used with pages above; a bag page holds as many
  // items as the layout has cells.
  EXPECT_EQ(TradeModel::layout(true).optJSONObject("bag").optJSONArray("cells").length(), 24);
  EXPECT_EQ(TradeModel::layout(false).optJSONObject("bag").optJSONArray("cells").length(), 35);
  EXPECT_EQ(
      TradeModel::box(TradeModel::layout(false).optJSONObject("mine").optJSONArray("gold"))[1],
      714);
  EXPECT_EQ(TradeModel::layout(false).optJSONArray("size").toString(), "[1672,941]");
  EXPECT_EQ(TradeModel::layout(true).optJSONArray("size").toString(), "[1101,1428]");

  // The icon is centred in its cell with equal margins: (100 - 72) / 2 = 14, (88 - 64) / 2 = 12
  // and (62 - 44) / 2 = 9.
  EXPECT_EQ(TradeModel::icon({0, 0, 100, 100}), (Box{14, 14, 72, 72}));
  EXPECT_EQ(TradeModel::icon({0, 0, 88, 88}), (Box{12, 12, 64, 64}));
  EXPECT_EQ(TradeModel::icon({0, 0, 62, 62}), (Box{9, 9, 44, 44}));
  // Numbers missing from a short array become NaN, not 0. They are tested with isnan because NaN
  // is unequal even to itself.
  const Box shortBox = TradeModel::box(JSONArray("[1, 2]"));
  EXPECT_EQ(shortBox[1], 2);
  EXPECT_TRUE(std::isnan(shortBox[2]) && std::isnan(shortBox[3]));
}

}  // namespace
}  // namespace orvek
