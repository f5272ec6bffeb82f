// The skin boxes and the death window against the local world
// (tests/server/local_world.py): the box seller's offers bought through the
// window's confirmation, and the trap, the death window and the respawn,
// with what was sent read from the world's log.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "droid/view/buttons.h"
#include "game/common/Json.h"
#include "game/features/FeatureWindows.h"
#include "game/features/hunts_fixture.h"
#include "game/input/local_world_session.h"

namespace orvek {
namespace {

using droid::JSONObject;

class FeatureLocalWorld : public test::HuntsTest {
 protected:
  void SetUp() override {
    HuntsTest::SetUp();
    session = std::make_unique<test::WorldSession>();
    activity->socket = session->socket;
    activity->gameBuilt = true;
    activity->snapshot = session->first;
  }
  void TearDown() override {
    activity->gameBuilt = false;
    activity->socket.reset();
    HuntsTest::TearDown();
    session.reset();
  }
  int send(const std::string& type, const JSONObject& body) {
    return activity->commands().actionAfter(type, body, droid::Runnable());
  }
  // The world log's actions of the type, once `count` have come (10 s).
  std::vector<JSONObject> sent(const std::string& type, size_t count = 1) {
    std::vector<JSONObject> out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      out.clear();
      for (const JSONObject& e : session->world.log()) {
        if (e.optString("kind") == "action" && e.optString("type") == type) out.push_back(e);
      }
      if (out.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return out;
  }
  // Hands the world's answer to action `id` out, with the newest state.
  void answer(int id) {
    const JSONObject reply = session->reply(id);
    activity->handOut(session->until([](const JSONObject&) { return true; }), reply, 0, 0);
    settle();
  }
  void walkTo(int x, int y) {
    send("move", Json::obj("x", x, "y", y));
    activity->snapshot = session->until([&](const JSONObject& s) {
      const JSONObject p = Json::object(s, "player");
      return p.optInt("x", 0) == x && p.optInt("y", 0) == y;
    });
  }

  std::unique_ptr<test::WorldSession> session;
};

TEST_F(FeatureLocalWorld, ABoxIsBoughtWithTheTicketOfTheOffers) {
  walkTo(7, 10);
  answer(send("interact", Json::obj("entityId", "npc-caixas")));
  ASSERT_EQ(activity->windowKey, "survival");
  EXPECT_TRUE(hasText(root(), activity->t("plunder.box_balance", "25 OD")));
  const std::string ticket = Json::object(activity->lastFeature, "data").optString("ticket");
  ASSERT_FALSE(ticket.empty());
  auto* price = dynamic_cast<droid::Button*>(
      static_cast<droid::ViewGroup*>(view("survival.offer.2"))->getChildAt(2));
  ASSERT_TRUE(price);

  // The negative button only closes the confirmation.
  price->performClick();
  advance(0);
  ASSERT_TRUE(topText(activity->t("plunder.box_confirm", "Caixa Azul", "10 OD")));
  topText(activity->t("item.collection.back"))->performClick();
  advance(0);
  price->performClick();
  advance(0);
  topText(activity->t("trade.confirm"))->performClick();
  advance(0);
  const std::vector<JSONObject> bought = sent("buySurvivalBox");
  ASSERT_EQ(bought.size(), 1u);
  EXPECT_EQ(bought[0].optString("result"), "ok");
  // "shop", "offer" (an integer) and "ticket", in this order; the world's
  // log hides the ticket, and its "ok" says it was the one handed out.
  const std::string body = Json::object(bought[0], "action").toString();
  EXPECT_EQ(body.rfind(R"({"shop":"caixas","offer":2,"ticket":)", 0), 0u) << body;

  // The world answers with new offers: a new ticket and the box received.
  answer(bought[0].optInt("id", 0));
  EXPECT_TRUE(hasText(root(), activity->t("plunder.box_balance", "15 OD")));
  EXPECT_TRUE(hasText(root(), activity->t("plunder.box_received", "Caixa Azul")));
  EXPECT_NE(Json::object(activity->lastFeature, "data").optString("ticket"), ticket);
}

TEST_F(FeatureLocalWorld, TheDeathWindowClosesOnlyOnASuccessfulRespawn) {
  walkTo(12, 11);
  send("walkStep", Json::obj("dx", 0, "dy", 1, "fromX", 12, "fromY", 11, "floor", 7));
  activity->snapshot = session->until(
      [](const JSONObject& s) { return Json::object(s, "player").optInt("hp", 1) == 0; });
  FeatureWindows::deathWindow(activity.get());
  settle();
  ASSERT_EQ(activity->windowKey, "death");
  auto* back = static_cast<droid::Button*>(find(root(), [&](droid::View* v) {
    auto* b = dynamic_cast<droid::Button*>(v);
    return b && b->text.toString() == activity->t("main.death.return");
  }));
  ASSERT_TRUE(back);
  // Two presses before an answer: two requests.
  back->performClick();
  back->performClick();
  const std::vector<JSONObject> asked = sent("respawn", 2);
  ASSERT_EQ(asked.size(), 2u);
  // The first is answered without an error, the second with one (the
  // player lives again by then).
  EXPECT_EQ(asked[0].optString("result"), "ok");
  EXPECT_NE(asked[1].optString("result"), "ok");
  answer(asked[1].optInt("id", 0));
  EXPECT_EQ(activity->windowKey, "death");
  answer(asked[0].optInt("id", 0));
  EXPECT_EQ(activity->windowKey, "");
  const JSONObject self = Json::object(activity->snapshot, "player");
  EXPECT_EQ(self.optInt("x", 0), 10);
  EXPECT_EQ(self.optInt("y", 0), 10);
  EXPECT_GT(self.optInt("hp", 0), 0);
}

}  // namespace
}  // namespace orvek
