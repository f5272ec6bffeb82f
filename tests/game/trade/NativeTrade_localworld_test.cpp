// A whole trade with the local world's Bruna through the real activity: the
// request, the open board, an item put on the offer, typed gold and the two
// confirmations that swap the goods.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "droid/view/edit_text.h"
#include "game/common/Json.h"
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
    activity->handOut(snapshot, message, 0, 0);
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

}  // namespace
}  // namespace orvek
