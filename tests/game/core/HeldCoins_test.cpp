// The player's coins read alike by every window that shows them (the bag's
// footer, the merchant's shop, an NPC's wallet, the trade) and a side's or a
// loot bag's coins as those windows show theirs, whatever the server sends
// under "gold": each window shows the same coins for the same value.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/common/Json.h"
#include "game/core/content_world_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/features/Shops.h"
#include "game/i18n/I18n.h"
#include "game/inventory/NativeInventory.h"
#include "game/inventory/NativeLoot.h"
#include "game/session/WindowShell.h"
#include "game/trade/MoneyView.h"
#include "game/trade/NativeTrade.h"
#include "game/trade/TradePresentation.h"
#include "support/view_tree.h"

namespace orvek {
namespace {

using droid::JSONArray;
using droid::JSONObject;
using testing_support::ViewTree;

class HeldCoins : public test::ContentWorldTest {
 protected:
  // The seed's message with "gold" of every row named by `rows` set to the
  // value (left out for a null value).
  static JSONObject withGold(const std::string& name, const droid::Obj& gold,
                             const std::function<std::vector<JSONObject>(JSONObject&)>& rows) {
    JSONObject message = resolved(seed(name));
    for (JSONObject row : rows(message)) {
      row.remove("gold");
      if (gold.index() != 0) row.put("gold", gold);
    }
    return message;
  }
  static std::vector<JSONObject> player(JSONObject& m) { return {m.getJSONObject("player")}; }

  droid::View* root() {
    const auto& dialog = activity->windows().openDialog;
    return dialog ? dialog->getWindow()->getDecorView() : nullptr;
  }
  // The spoken description of the coins the window shows; "" when the
  // window is not open or shows no coins.
  std::string open(const JSONObject& message, const std::function<droid::View*()>& show) {
    activity->closeDialog();
    advance(0);
    MainActivityProbe::handOut(*activity, message, message, 0, 0);
    advance(0);
    droid::View* coins = show();
    frame();
    return coins ? coins->contentDescription : std::string();
  }
  droid::View* tagged(const std::string& tag) { return ViewTree::withTag(root(), tag); }
};

TEST_F(HeldCoins, EveryWindowShowsTheSameCoinsForTheSameGold) {
  struct Case {
    const char* name;
    droid::Obj gold;
    long long shown;
  } cases[] = {
      {"negative", droid::Obj(-5LL), 0},
      {"none", droid::Obj(0LL), 0},
      {"some", droid::Obj(1234567LL), 1234567},
      {"nine digits", droid::Obj(999999999LL), 999999999},
      {"past nine digits", droid::Obj(1000000000LL), 999999999},
      {"largest", droid::Obj(LLONG_MAX), 999999999},
      {"missing", droid::Obj(), 0},
      {"no number", droid::Obj(std::string("abc")), 0},
      {"a huge float", droid::Obj(1e300), 999999999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The coins as a coin view of their own shows them.
    const std::string expected =
        MoneyView(activity.get(), c.shown, 12, 1, 0, nullptr).contentDescription;
    ASSERT_FALSE(expected.empty());

    EXPECT_EQ(open(withGold("state", c.gold, player),
                   [&]() -> droid::View* {
                     activity->inventory();
                     const auto& bag = activity->inventoryWindow;
                     return bag ? bag->money.get() : nullptr;
                   }),
              expected)
        << "bag footer";

    const auto interaction = [&](const JSONObject& m) {
      MainActivityProbe::shops(*activity)->shop(m.getJSONObject("interaction"));
    };
    const JSONObject merchant = withGold("interact-npc-mercador-0", c.gold, player);
    EXPECT_EQ(open(merchant,
                   [&] {
                     interaction(merchant);
                     return tagged("shop.balance");
                   }),
              expected)
        << "shop";

    const JSONObject monk = withGold("interact-npc-monge-0", c.gold, player);
    EXPECT_EQ(open(monk,
                   [&] {
                     interaction(monk);
                     return tagged("npc.wallet");
                   }),
              expected)
        << "NPC window";

    // The trade shows the coins held and those the other side offers.
    JSONObject trade = withGold("trade-state", c.gold, player);
    const auto side = [&](bool offering) {
      JSONObject out = Json::obj("items", JSONArray(), "confirmed", false);
      if (offering && c.gold.index() != 0) out.put("gold", c.gold);
      return out;
    };
    trade.put("trade", Json::obj("id", "t1", "state", "open", "partner", Json::obj("name", "Bruna"),
                                 "mine", side(false), "theirs", side(true)));
    EXPECT_EQ(open(trade,
                   [&]() -> droid::View* {
                     return NativeTrade::window ? NativeTrade::window->carried.get() : nullptr;
                   }),
              expected)
        << "trade, carried";
    ASSERT_TRUE(NativeTrade::window);
    EXPECT_EQ(NativeTrade::window->theirsGold->contentDescription, expected) << "trade, theirs";

    // A loot bag's coins.
    std::string bagId;
    const JSONObject loot = withGold("loot-state", c.gold, [&](JSONObject& m) {
      std::vector<JSONObject> bags;
      for (const JSONObject& row : Json::list(Json::array(m, "entities"))) {
        if (row.optString("kind") != "loot") continue;
        bagId = row.optString("id");
        bags.push_back(row);
      }
      return bags;
    });
    ASSERT_FALSE(bagId.empty());
    // The loot window draws each coin's count on its own: the counts of the
    // coins shown, in order, among its texts.
    std::vector<std::string> counts;
    const std::vector<long long> coins = TradePresentation::coins(c.shown);
    for (size_t i = 0; i < coins.size(); ++i) {
      if (coins[i] != 0 || (i + 1 == coins.size() && c.shown == 0)) {
        counts.push_back(activity->i18n->integer(coins[i]));
      }
    }
    open(loot, [&]() -> droid::View* {
      NativeLoot::open(activity.get(), bagId);
      return nullptr;
    });
    const std::vector<std::string> texts = ViewTree::texts(root());
    auto at = texts.begin();
    for (const std::string& count : counts) {
      at = std::find(at, texts.end(), count);
      EXPECT_NE(at, texts.end()) << "loot: no count " << count;
      if (at == texts.end()) break;
      ++at;
    }
  }
  activity->closeDialog();
  advance(0);
}

}  // namespace
}  // namespace orvek
