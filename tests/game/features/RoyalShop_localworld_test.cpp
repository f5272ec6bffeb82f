// The dealer against the local world (tests/server/local_world.py): the
// answer to an "interact" opens the shop with its six offers, a search
// narrows it, and the talk button asks for the merchant's conversation.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "droid/data/io.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/features/shop_fixture.h"
#include "game/input/PlayerCommands.h"
#include "game/input/local_world_session.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/session/GameState.h"

namespace orvek {
namespace {

using droid::JSONObject;

// Plays the dealer against a running local world, from the player's first "interact" to the
// actions the window sends back. Each test enters the world, sends the interact, and hands the
// reply with the matching id to the activity, which opens the shop. Clicks then go through the
// real window, and the results are read from the world's log of actions, its later snapshots or
// the views. Each test leaves the world and drops the socket while its session object still
// exists.
class DealerLocalWorld : public test::ShopTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    // The item card's art too, for the card a listing opens.
    store.putWorldArt(
        {"items", "npcs", "item-tooltip-v2/types", "equipment", "reference-ui-cartoon"});
    ShopTest::configure(setup);
  }
  // Reads from the source tree through ORVEK_SOURCE_DIR, so the result does not depend on the
  // directory the tests are run from.
  static JSONObject generatedJson(const std::string& name) {
    return JSONObject(droid::Files::readString(
        droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated/" + name)));
  }
};

TEST_F(DealerLocalWorld, InteractOpensTheDealerAndTheSearchLeavesTheSword) {
  test::WorldSession world;
  activity->i18n->setLanguage("pt-BR");
  activity->setCatalog(generatedJson("catalog.json"));
  JSONObject document = generatedJson("world-document.json");
  JSONObject sources = Json::object(document, "genesisSources");
  // The talk button is shown for a merchant that is a key of "genesisSources"; an empty object is
  // enough for it.
  sources.put("npc-mercador", JSONObject());
  document.put("genesisSources", sources);
  activity->worldDocument = document;
  enterWorld(world);

  const int id = activity->commands().actionAfter("interact", Json::obj("entityId", "npc-mercador"),
                                                  droid::Runnable());
  // The reply is passed on by hand, so the shop opens at this point of the test and not whenever
  // the socket delivers it.
  MainActivityProbe::handOut(*activity, activity->snapshot, world.reply(id), 0, 0);
  settle();
  ASSERT_EQ(activity->windowKey, "shop");
  EXPECT_EQ(Json::array(activity->interaction, "shop").length(), 6);
  // Six rows for six offers: none is hidden by a filter or left to another page.
  EXPECT_EQ(tags("shop.item.").size(), 6u);
  EXPECT_TRUE(view("shop.tab.sell")) << "the dealer buys too";

  auto* field = dynamic_cast<droid::EditText*>(view("shop.query"));
  ASSERT_TRUE(field);
  field->setText("espada");
  // Typing alone does not narrow the list. The search runs on editor action 3, the one the field
  // asks for in its imeOptions.
  field->editorActionListener(field, 3, nullptr);
  settle();
  EXPECT_EQ(tags("shop.item."), std::vector<std::string>{"espada_curta"});

  click("shop.talk");
  // A null object tests false, so the loop below runs until an entry is found.
  JSONObject talk{nullptr};
  // The action reaches the log through another process, so the log is polled every 20 ms for at
  // most 10 seconds. On a timeout `talk` stays null and the assertion after the loop reports it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!talk && std::chrono::steady_clock::now() < deadline) {
    for (const JSONObject& entry : world.world.log()) {
      if (entry.optString("kind") == "action" && entry.optString("type") == "genesisOpen") {
        talk = entry;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(talk);
  const JSONObject body = Json::object(talk, "action");
  EXPECT_EQ(body.optString("source"), "npc-mercador");
  EXPECT_EQ(body.optString("choice"), "");
  EXPECT_EQ(body.optString("keyword"), "");
  // Done before `world` goes out of scope at the end of the test.
  leaveWorld();
  activity->socket.reset();
}

TEST_F(DealerLocalWorld, TheDetailBuysAndTheMarkedRowsSellInOneAction) {
  test::WorldSession world;
  activity->i18n->setLanguage("pt-BR");
  activity->setCatalog(generatedJson("catalog.json"));
  activity->worldDocument = generatedJson("world-document.json");
  enterWorld(world);
  // Later checks are relative to this starting gold, so they hold for whatever amount the world
  // gives. The 30 is the cost of the three potions bought below.
  const long long gold = Json::object(world.first, "player").optLong("gold", 0);
  ASSERT_GE(gold, 30);
  // `count` is the total of that type since the session began, not the number of new ones.
  const auto log = [&](const std::string& type, size_t count) {
    return world.actions(type, count);
  };

  int id = activity->commands().actionAfter("interact", Json::obj("entityId", "npc-mercador"),
                                            droid::Runnable());
  MainActivityProbe::handOut(*activity, activity->snapshot, world.reply(id), 0, 0);
  settle();
  ASSERT_EQ(activity->windowKey, "shop");
  click("shop.item.pocao_vida");
  // The potion reads as the world's catalogue gives it: among the supplies,
  // and its detail says what it heals.
  EXPECT_TRUE(view("shop.category.consumables"));
  const auto* heals = dynamic_cast<droid::TextView*>(view("shop.stat.0"));
  ASSERT_TRUE(heals);
  // Looks for the number alone, as the words around it depend on the language.
  EXPECT_NE(heals->text.toString().find("+30"), std::string::npos) << heals->text.toString();
  auto* field = dynamic_cast<droid::EditText*>(view("shop.quantity"));
  ASSERT_TRUE(field);
  field->setText("3");
  click("shop.trade");
  const std::vector<JSONObject> bought = log("buy", 1);
  ASSERT_EQ(bought.size(), 1u);
  const JSONObject body = Json::object(bought[0], "action");
  std::vector<std::string> keys;
  for (const std::string& key : body.keys()) {
    // Other keys of the action are passed over. The comparison below then checks that these three
    // are present and in this order.
    if (key == "entityId" || key == "itemId" || key == "quantity") keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"entityId", "itemId", "quantity"}));
  EXPECT_EQ(body.optString("entityId"), "npc-mercador");
  EXPECT_EQ(body.optString("itemId"), "pocao_vida");
  EXPECT_EQ(body.optLong("quantity", 0), 3);
  // Waits for the snapshot in which the world itself has taken the money: with 100 gold at the
  // start, the one that reads 70.
  const JSONObject after = world.until([&](const JSONObject& s) {
    return Json::object(s, "player").optLong("gold", 0) == gold - 30;
  });
  ASSERT_TRUE(after) << "three potions at 10";

  // The whole sell tab marked: one "sell" with a line per row.
  activity->snapshot = after;
  id = activity->commands().actionAfter("interact", Json::obj("entityId", "npc-mercador"),
                                        droid::Runnable());
  MainActivityProbe::handOut(*activity, after, world.reply(id), 0, 0);
  settle();
  click("shop.tab.sell");
  click("shop.pick");
  // The ids are read once, before the clicks, and their order is the one the sale's lines are
  // checked against.
  const std::vector<std::string> rows = tags("shop.item.");
  ASSERT_GE(rows.size(), 2u);
  for (const std::string& row : rows) click("shop.item." + row);
  click("shop.pick.confirm");
  const std::vector<JSONObject> sold = log("sell", 1);
  // One action for all the marked rows, not one for each.
  ASSERT_EQ(sold.size(), 1u);
  const droid::JSONArray lines = Json::array(Json::object(sold[0], "action"), "items");
  ASSERT_EQ(lines.length(), static_cast<int>(rows.size()));
  for (int i = 0; i < lines.length(); ++i) {
    EXPECT_EQ(lines.getJSONObject(i).optString("itemId"), rows[i]);
  }
  // The sum depends on the rows' sale prices, so any rise above the gold left after the purchase
  // is enough.
  EXPECT_TRUE(world.until([&](const JSONObject& s) {
    return Json::object(s, "player").optLong("gold", 0) > gold - 30;
  })) << "paid for the rows";

  // Enter in the amount field buys as the button does.
  click("shop.tab.buy");
  click("shop.item.pocao_vida");
  field = dynamic_cast<droid::EditText*>(view("shop.quantity"));
  ASSERT_TRUE(field);
  // The key events go to the host, not to the field, so the field needs the focus to receive them.
  ASSERT_TRUE(field->requestFocus());
  field->setText("2");
  for (int action : {droid::KeyEvent::ACTION_DOWN, droid::KeyEvent::ACTION_UP}) {
    droid::KeyEvent event(action, droid::KeyEvent::KEYCODE_ENTER);
    host->dispatchKey(event);
  }
  // The purchase made with the button is still in the log, so this one is the second, at index 1.
  const std::vector<JSONObject> typed = log("buy", 2);
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_EQ(Json::object(typed[1], "action").optLong("quantity", 0), 2);
  leaveWorld();
  activity->socket.reset();
}

// The card of a sale row is the merchant's: the sale heading and the price
// he pays, as the detail beside it offers, not the player's own row.
TEST_F(DealerLocalWorld, TheCardOfASaleRowShowsTheMerchantsPrice) {
  test::WorldSession world;
  activity->i18n->setLanguage("pt-BR");
  activity->setCatalog(generatedJson("catalog.json"));
  activity->worldDocument = generatedJson("world-document.json");
  enterWorld(world);
  const int id = activity->commands().actionAfter("interact", Json::obj("entityId", "npc-mercador"),
                                                  droid::Runnable());
  MainActivityProbe::handOut(*activity, activity->snapshot, world.reply(id), 0, 0);
  settle();
  ASSERT_EQ(activity->windowKey, "shop");
  click("shop.tab.sell");
  // Sale rows go by the id of the player's own item, "espada-1", not by the catalogue's
  // "espada_curta".
  const JSONObject sale =
      Json::find(Json::array(activity->state().rawInteraction, "sellItems"), "espada-1");
  ASSERT_TRUE(sale);
  // Pins the world's price first, so that a changed price stops the test here and is not taken for
  // a wrong card.
  ASSERT_EQ(sale.optLong("sellPrice", 0), 20);
  click("shop.item.espada-1");
  click("shop.inspect");
  // This shared pointer keeps the card alive for the checks and the dismissal below.
  const std::shared_ptr<NativeItemCard> card = NativeItemCard::shown;
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->item.optLong("sellPrice", 0), 20);
  auto shows = [&](const std::string& wanted) {
    // Searches the card's own views only, as the shop behind it may show the same text.
    return ViewTree::hasText(card->holder.get(), wanted);
  };
  EXPECT_TRUE(shows(activity->t("shop.sellUnit")));
  // The price is drawn as coins, so its number is found by the copper coin's tag: a price of 20
  // reads "20" there.
  auto* copper = dynamic_cast<droid::TextView*>(
      card->holder->findViewWithTag(droid::Obj(std::string("item.coin.copper"))));
  ASSERT_NE(copper, nullptr);
  EXPECT_EQ(copper->text.toString(), "20");
  card->dismiss();
  leaveWorld();
  activity->socket.reset();
}

}  // namespace
}  // namespace orvek
