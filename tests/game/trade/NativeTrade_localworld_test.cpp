// Whole trades with the local world's Bruna through the real activity: the
// request, the open board, an item put on the offer, typed gold and the two
// confirmations that swap the goods; a stack from the depot on the offer,
// and her confirmation showing before the swap.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "droid/view/edit_text.h"
#include "droid/view/view.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/input/PlayerCommands.h"
#include "game/input/local_world_session.h"
#include "game/trade/NativeTrade.h"
#include "game/trade/TradeModel.h"
#include "game/trade/trade_fixture.h"

namespace orvek {
namespace {

using droid::JSONObject;

class TradeLocalWorld : public test::TradeTest {
 protected:
  void SetUp() override {
    TradeTest::SetUp();
    session = std::make_unique<test::WorldSession>();
    activity->socket = session->socket;
    activity->snapshot = session->first;
  }
  void TearDown() override {
    activity->socket.reset();
    TradeTest::TearDown();
    session.reset();
  }
  // Hands out the newest message that passes the test, with its snapshot.
  void handOutWhen(const std::function<bool(const JSONObject&, const JSONObject&)>& wanted) {
    const auto [snapshot, message] = session->untilMessage(wanted);
    MainActivityProbe::handOut(*activity, snapshot, message, 0, 0);
    settle();
  }
  static std::string phase(const JSONObject& snapshot) {
    return TradeModel::phase(Json::object(snapshot, "trade"));
  }
  // The action types the world has taken so far, in order, of the trade.
  std::vector<std::string> tradeActions() {
    // A probe answered means that everything sent before it has arrived.
    session->action(activity->commands().actionAfter("stop", Json::obj(), droid::Runnable()));
    std::vector<std::string> out;
    for (const JSONObject& entry : session->world.log()) {
      const std::string type = entry.optString("type");
      if (entry.optString("kind") == "action" && type.rfind("trade", 0) == 0) {
        out.push_back(type + (entry.optString("result") == "ok" ? "" : " refused"));
      }
    }
    return out;
  }

  std::unique_ptr<test::WorldSession> session;
};

TEST_F(TradeLocalWorld, AnOfferTypedAndConfirmedSwapsTheGoods) {
  const long long goldBefore = Json::object(session->first, "player").optLong("gold", 0);
  ASSERT_GE(goldBefore, 10);
  activity->commands().actionAfter("tradeRequest", Json::obj("targetId", "p-bruna"),
                                   droid::Runnable());
  handOutWhen([](const JSONObject& s, const JSONObject&) { return phase(s) == "waiting"; });
  ASSERT_TRUE(NativeTrade::window);
  EXPECT_EQ(NativeTrade::window->phase, "waiting");
  handOutWhen([](const JSONObject& s, const JSONObject&) { return phase(s) == "open"; });
  ASSERT_TRUE(NativeTrade::window);
  ASSERT_EQ(NativeTrade::window->phase, "open");
  EXPECT_TRUE(NativeTrade::window->theirsCells[0]->item);

  // The sword from the backpack onto the offer: pending until taken.
  droid::View* sword = named(activity->t("trade.add", std::string("Espada Curta")));
  ASSERT_TRUE(sword);
  sword->performClick();
  settle();
  ASSERT_TRUE(NativeTrade::pending);
  const int64_t sent = NativeTrade::pendingCommand;
  EXPECT_EQ(NativeTrade::window->mineCells[0]->id,
            TradeModel::lines(NativeTrade::pending)[0].optString("id"));
  handOutWhen(
      [sent](const JSONObject&, const JSONObject& m) { return m.optLong("ack", 0) >= sent; });
  EXPECT_FALSE(NativeTrade::pending);
  EXPECT_FALSE(NativeTrade::window->mineCells[0]->id.empty());

  // Gold beyond the purse is refused, and confirm then sends nothing.
  const auto gold = NativeTrade::window->gold;
  gold->requestFocus();
  gold->setText(std::to_string(goldBefore + 1));
  named(activity->t("trade.confirm"))->performClick();
  settle();
  EXPECT_EQ(gold->text.toString(), "");
  EXPECT_EQ(tradeActions(), (std::vector<std::string>{"tradeRequest", "tradeOffer"}));

  // Typed gold then confirm: the offer first, the confirmation after it.
  gold->requestFocus();
  gold->setText("10");
  named(activity->t("trade.confirm"))->performClick();
  settle();
  EXPECT_EQ(tradeActions(),
            (std::vector<std::string>{"tradeRequest", "tradeOffer", "tradeOffer", "tradeConfirm"}));
  handOutWhen([goldBefore](const JSONObject& s, const JSONObject&) {
    return phase(s) == "none" && Json::object(s, "player").optLong("gold", 0) != goldBefore;
  });
  EXPECT_FALSE(NativeTrade::window);
  EXPECT_NE(activity->windowKey, "trade");
  const JSONObject player = Json::object(activity->snapshot, "player");
  EXPECT_EQ(player.optLong("gold", 0), goldBefore - 10 + 250);
}

// Potions taken from the depot keep their count on the offer, and Bruna's
// side shows confirmed before the swap, as a player's would.
TEST_F(TradeLocalWorld, ADepotStackKeepsItsCountAndBrunaConfirmsBeforeTheSwap) {
  // Down the hatch to the banker, the depot's potions into the bag, and up
  // again to Bruna.
  const auto send = [&](const std::string& type, const JSONObject& body) {
    return activity->commands().actionAfter(type, body, droid::Runnable());
  };
  const auto take = [&](const std::function<bool(const JSONObject&)>& wanted) {
    const JSONObject state = session->until(wanted);
    handOut(state);
    return state;
  };
  const auto floorOf = [](const JSONObject& s) {
    return Json::object(s, "player").optInt("floor", 0);
  };
  send("move", Json::obj("x", 9, "y", 8));
  take([&](const JSONObject& s) { return floorOf(s) == 8; });
  const int withdrawn = send("depot", Json::obj("entityId", "npc-banco", "operation", "withdraw",
                                                "entry", "depot-pocao", "quantity", 5));
  ASSERT_FALSE(session->reply(withdrawn).has("error"));
  const auto potions = [](const JSONObject& s) {
    return Json::find(Json::array(Json::object(s, "player"), "inventory"), "depot-pocao");
  };
  send("move", Json::obj("x", 12, "y", 14));
  const JSONObject up = take([&](const JSONObject& s) {
    return floorOf(s) == 7 && potions(s).has("quantity");  // back up, the stack held
  });
  ASSERT_EQ(potions(up).optInt("quantity", 0), 5);

  send("tradeRequest", Json::obj("targetId", "p-bruna"));
  take([](const JSONObject& s) { return Json::object(s, "trade").optString("state") == "open"; });
  ASSERT_TRUE(NativeTrade::window);
  send("tradeOffer",
       Json::obj("items", droid::JSONArray().put(Json::obj("id", "depot-pocao", "quantity", 2)),
                 "gold", 0));
  // Her confirmation of the table as it stands shows on her pill; the
  // stack from the depot is offered as a stack, its count editable.
  take([](const JSONObject& s) {
    const JSONObject trade = Json::object(s, "trade");
    return Json::array(Json::object(trade, "mine"), "items").length() == 1 &&
           Json::object(trade, "theirs").optBoolean("confirmed", false);
  });
  ASSERT_TRUE(NativeTrade::window);
  EXPECT_EQ(NativeTrade::window->theirsStatus.shown, 1);
  EXPECT_EQ(NativeTrade::window->mineStatus.shown, 0);
  const auto& offered = NativeTrade::window->mineCells[0];
  ASSERT_TRUE(offered->quantity);
  EXPECT_EQ(offered->quantity->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(offered->quantity->text.toString(), "2");

  // The player's confirmation is the second: the trade ends with the swap.
  NativeTrade::window->confirmPressed(activity.get());
  take([](const JSONObject& s) { return !s.has("trade") || s.isNull("trade"); });
  EXPECT_FALSE(NativeTrade::window);
}

// Another player in the world asks: the player sees the invitation on the
// board, accepts it, and the goods both confirm arrive on the right side; a
// second trade the other cancels midway closes the board with her word and
// hands nothing over.
TEST_F(TradeLocalWorld, AnotherPlayersRequestIsAnsweredOnTheBoardAndEndsWithTheirWord) {
  activity->i18n->setLanguage("en");
  test::SecondPlayer divina(session->world);
  const auto her = [](const JSONObject& s) { return Json::object(s, "player"); };
  const JSONObject first = divina.until([](const JSONObject& s) { return s.has("player"); });
  const JSONObject weapon = Json::list(Json::array(her(first), "inventory")).at(1);
  ASSERT_FALSE(weapon.optBoolean("equipped", false));
  const long long goldBefore = Json::object(session->first, "player").optLong("gold", 0);
  const auto has = [](const JSONObject& s, const std::string& base) {
    for (const JSONObject& row : Json::list(Json::array(Json::object(s, "player"), "inventory"))) {
      if (row.optString("baseId") == base) return true;
    }
    return false;
  };
  ASSERT_FALSE(has(session->first, weapon.optString("baseId")));

  divina.socket->send(Json::obj("type", "tradeRequest", "targetId", "p-c1"));
  handOutWhen([](const JSONObject& s, const JSONObject&) { return phase(s) == "invited"; });
  ASSERT_TRUE(NativeTrade::window);
  EXPECT_EQ(NativeTrade::window->phase, "invited");
  EXPECT_EQ(Json::object(Json::object(activity->snapshot, "trade"), "partner").optString("name"),
            "Divina");
  divina.until([](const JSONObject& s) { return phase(s) == "waiting"; });
  named(activity->t("trade.accept"))->performClick();
  handOutWhen([](const JSONObject& s, const JSONObject&) { return phase(s) == "open"; });
  ASSERT_EQ(NativeTrade::window->phase, "open");

  // She offers her weapon; the player 10 coins, and confirms; hers is the second.
  divina.socket->send(Json::obj(
      "type", "tradeOffer", "items",
      droid::Obj(droid::JSONArray().put(Json::obj("id", weapon.optString("id"), "quantity", 1))),
      "gold", 0));
  handOutWhen([](const JSONObject& s, const JSONObject&) {
    return Json::array(Json::object(Json::object(s, "trade"), "theirs"), "items").length() == 1;
  });
  EXPECT_TRUE(NativeTrade::window->theirsCells[0]->item);
  const auto gold = NativeTrade::window->gold;
  gold->requestFocus();
  // She sees the coins as they are typed, the field still in hand.
  for (const char32_t key : {U'1', U'0'}) gold->onCharTyped(key);
  settle();
  ASSERT_TRUE(gold->isFocused());
  const JSONObject typed = divina.until([](const JSONObject& s) {
    return Json::object(Json::object(s, "trade"), "theirs").optLong("gold", 0) == 10;
  });
  EXPECT_FALSE(Json::object(Json::object(typed, "trade"), "theirs").optBoolean("confirmed", true));
  named(activity->t("trade.confirm"))->performClick();
  settle();
  divina.until([](const JSONObject& s) {
    return Json::object(Json::object(s, "trade"), "theirs").optBoolean("confirmed", false);
  });
  divina.socket->send(Json::obj("type", "tradeConfirm"));
  handOutWhen([goldBefore](const JSONObject& s, const JSONObject&) {
    return phase(s) == "none" && Json::object(s, "player").optLong("gold", 0) == goldBefore - 10;
  });
  EXPECT_FALSE(NativeTrade::window);
  EXPECT_TRUE(has(activity->snapshot, weapon.optString("baseId")));
  EXPECT_EQ(
      her(divina.until([](const JSONObject& s) { return phase(s) == "none"; })).optLong("gold", 0),
      her(first).optLong("gold", 0) + 10);

  // A second trade she cancels while the player waits for her answer.
  activity->commands().actionAfter("tradeRequest", Json::obj("targetId", "p-c2"),
                                   droid::Runnable());
  handOutWhen([](const JSONObject& s, const JSONObject&) { return phase(s) == "waiting"; });
  EXPECT_EQ(shownTexts(activity->t("trade.waiting", std::string("Divina"))), 1);
  divina.until([](const JSONObject& s) { return phase(s) == "invited"; });
  divina.socket->send(Json::obj("type", "tradeDecline"));
  const auto [snapshot, message] =
      session->untilMessage([](const JSONObject& s, const JSONObject&) {
        return phase(s) == "none" && Json::array(s, "events").length() > 0 &&
               Json::list(Json::array(s, "events")).back().optString("text") ==
                   "Divina declined the trade.";
      });
  MainActivityProbe::handOut(*activity, snapshot, message, 0, 0);
  settle();
  EXPECT_FALSE(NativeTrade::window);
  EXPECT_EQ(Json::object(activity->snapshot, "player").optLong("gold", 0), goldBefore - 10);
}

}  // namespace
}  // namespace orvek
