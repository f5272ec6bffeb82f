// The skin boxes, the death window, the arena and the service characters
// against the local world (tests/server/local_world.py): the box seller's
// offers bought through the window's confirmation and the OD bought in the
// real-money shop on its balance, the trap, the death window and the
// respawn, the arena's duel leaving the queue, and the words said to a
// woman, with what was sent read from the world's log.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "droid/view/buttons.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/features/FeatureWindows.h"
#include "game/features/hunts_fixture.h"
#include "game/hud/NativeHud.h"
#include "game/input/local_world_session.h"
#include "game/pvp/GuildScene.h"

namespace orvek {
namespace {

using droid::JSONObject;

class FeatureLocalWorld : public test::HuntsTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    // The coin art of the monk's and the travel master's prices.
    store.putWorldArt({"item-tooltip-v2/currency"});
    HuntsTest::configure(setup);
  }
  void SetUp() override {
    HuntsTest::SetUp();
    session = std::make_unique<test::WorldSession>();
    enterWorld(*session);
  }
  void TearDown() override {
    leaveWorld();
    activity->socket.reset();
    HuntsTest::TearDown();
    session.reset();
  }
  int send(const std::string& type, const JSONObject& body) {
    return activity->commands().actionAfter(type, body, droid::Runnable());
  }
  // The world log's actions of the type, once `count` have come (10 s).
  std::vector<JSONObject> sent(const std::string& type, size_t count = 1) {
    return session->actions(type, count);
  }
  // Hands the world's answer to action `id` out, with the newest state.
  void answer(int id) {
    const JSONObject reply = session->reply(id);
    MainActivityProbe::handOut(*activity, session->until([](const JSONObject&) { return true; }),
                               reply, 0, 0);
    settle();
  }
  // A step from the cell above onto the world's trap at (12, 19).
  void ontoTheTrap() {
    walkTo(12, 18);
    send("walkStep", Json::obj("dx", 0, "dy", 1, "fromX", 12, "fromY", 18, "floor", 7));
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

  // The negative button only closes the confirmation. The world names its
  // boxes in pt-BR; the English client reads them in English.
  price->performClick();
  advance(0);
  ASSERT_TRUE(topText(activity->t("plunder.box_confirm", "Blue Box", "10 OD")));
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
  EXPECT_TRUE(hasText(root(), activity->t("plunder.box_received", "Blue Box")));
  EXPECT_NE(Json::object(activity->lastFeature, "data").optString("ticket"), ticket);
}

TEST_F(FeatureLocalWorld, TheServicesNameWhatTheyOfferInThePlayersLanguage) {
  // The world names its boxes, blessings and destinations in pt-BR.
  const struct {
    const char* language;
    const char* npc;
    const char* window;
    const char* name;
  } cases[] = {
      {"en", "npc-caixas", "survival", "Golden Box"},
      {"es", "npc-caixas", "survival", "Caja Dorada"},
      {"en", "npc-monge", "blessings", "Blessing of the Earth"},
      {"es", "npc-monge", "blessings", "Bendición de la Tierra"},
      {"pt-BR", "npc-monge", "blessings", "Bênção da Terra"},
      {"en", "npc-viagem", "travel", "Eastern Fields"},
      {"es", "npc-viagem", "travel", "Campos del Este"},
      {"pt-BR", "npc-viagem", "travel", "Campos do Leste"},
  };
  walkTo(7, 10);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.npc);
    if (std::string(c.npc) != "npc-caixas" &&
        Json::object(activity->snapshot, "player").optInt("floor", 0) != 8) {
      // Down the stairs to the cellar of the monk and the travel master.
      send("move", Json::obj("x", 9, "y", 8));
      activity->snapshot = session->until(
          [](const JSONObject& s) { return Json::object(s, "player").optInt("floor", 0) == 8; });
    }
    activity->i18n->setLanguage(c.language);
    answer(send("interact", Json::obj("entityId", c.npc)));
    ASSERT_EQ(activity->windowKey, c.window);
    EXPECT_TRUE(hasText(root(), c.name));
    activity->closeDialog();
    settle();
  }
}

TEST_F(FeatureLocalWorld, TheDeathWindowClosesOnlyOnASuccessfulRespawn) {
  ontoTheTrap();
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

TEST_F(FeatureLocalWorld, ALateRespawnAnswerLeavesAWindowOpenedSince) {
  ontoTheTrap();
  activity->snapshot = session->until(
      [](const JSONObject& s) { return Json::object(s, "player").optInt("hp", 1) == 0; });
  // Another window opened meanwhile, and the death window opened anew.
  for (const bool sameKey : {false, true}) {
    SCOPED_TRACE(sameKey);
    FeatureWindows::deathWindow(activity.get());
    settle();
    auto* back = static_cast<droid::Button*>(find(root(), [&](droid::View* v) {
      auto* b = dynamic_cast<droid::Button*>(v);
      return b && b->text.toString() == activity->t("main.death.return");
    }));
    ASSERT_TRUE(back);
    back->performClick();
    const std::vector<JSONObject> asked = sent("respawn", sameKey ? 2 : 1);
    ASSERT_EQ(asked.size(), sameKey ? 2u : 1u);
    if (sameKey) {
      activity->closeDialog();
      FeatureWindows::deathWindow(activity.get());
    } else {
      activity->show("Other", std::make_shared<droid::FrameLayout>(activity.get()), "other");
    }
    settle();
    const droid::Dialog* shown = activity->openDialog.get();
    ASSERT_NE(shown, nullptr);
    answer(asked.back().optInt("id", 0));
    EXPECT_EQ(activity->openDialog.get(), shown);
    EXPECT_EQ(activity->windowKey, sameKey ? "death" : "other");
    activity->closeDialog();
    // Dead again for the second round.
    ontoTheTrap();
    activity->snapshot = session->until(
        [](const JSONObject& s) { return Json::object(s, "player").optInt("hp", 1) == 0; });
  }
}

TEST_F(FeatureLocalWorld, AFallInAWarCountsDownInsteadOfTheDeathWindow) {
  walkTo(11, 9);
  answer(send("interact", Json::obj("entityId", "npc-guerra")));
  answer(send("genesisChoose", Json::obj("source", "npc-guerra", "language", "pt-BR", "choice",
                                         "join", "keyword", "")));
  ASSERT_TRUE(Json::object(Json::object(activity->snapshot, "player"), "gvg").has("id"));
  ontoTheTrap();
  activity->snapshot = session->until([](const JSONObject& s) {
    return Json::object(Json::object(s, "player"), "gvg").optInt("respawn", 0) > 0;
  });
  const JSONObject self = Json::object(activity->snapshot, "player");
  EXPECT_EQ(self.optInt("hp", 1), 0);
  // The war holds the fallen player and shows its own countdown: no death
  // window, no step taken.
  EXPECT_TRUE(GuildScene::locked(self));
  enterWorld();
  MainActivityProbe::hud(*activity) = std::make_shared<NativeHud>(activity.get(), 1280, 720);
  activity->updateHud();
  EXPECT_NE(activity->windowKey, "death");
  MainActivityProbe::hud(*activity).reset();
  const int step =
      send("walkStep", Json::obj("dx", 0, "dy", -1, "fromX", 12, "fromY", 19, "floor", 7));
  EXPECT_EQ(session->action(step).optString("result"), "ok");
  EXPECT_FALSE(session->action(step).optBoolean("accepted", true));
}

TEST_F(FeatureLocalWorld, AnAcceptedPassClaimShowsClaimedAtOnce) {
  FeatureWindows::pass(activity.get());
  settle();
  ASSERT_EQ(activity->windowKey, "pass");
  const auto claimOf = [&](const std::string& id) {
    return static_cast<droid::Button*>(find(view("pass.reward." + id), [](droid::View* v) {
      return dynamic_cast<droid::Button*>(v) != nullptr;
    }));
  };
  ASSERT_TRUE(claimOf("pass-2"));
  EXPECT_EQ(claimOf("pass-2")->text.toString(), activity->t("main.pass.claim"));
  EXPECT_TRUE(claimOf("pass-2")->isEnabled());
  claimOf("pass-2")->performClick();
  const std::vector<JSONObject> claimed = sent("claimPass");
  ASSERT_EQ(claimed.size(), 1u);
  EXPECT_EQ(claimed[0].optString("result"), "ok");
  answer(claimed[0].optInt("id", 0));
  ASSERT_EQ(activity->windowKey, "pass");
  ASSERT_TRUE(claimOf("pass-2"));
  EXPECT_EQ(claimOf("pass-2")->text.toString(), activity->t("main.pass.claimed"));
  EXPECT_FALSE(claimOf("pass-2")->isEnabled());
}

TEST_F(FeatureLocalWorld, ALateGodSlotAnswerClosesOnlyThePickerItCameFrom) {
  activity->socket.reset();
  session = std::make_unique<test::WorldSession>(std::vector<std::string>{}, "c2");
  activity->socket = session->socket;
  activity->snapshot = session->first;
  activity->catalog = JSONObject(
      R"({"classes": [{"id": "deus", "allAbilities": [{"id": "divino_1", "name": "Um"}]}]})");
  for (const bool sameKey : {false, true}) {
    SCOPED_TRACE(sameKey);
    activity->godSlots(0);
    settle();
    ASSERT_EQ(activity->windowKey, "godSlots");
    droid::View* cell = find(root(), [](droid::View* v) {
      auto* t = dynamic_cast<droid::TextView*>(v);
      return t && t->text.toString() == "Um";
    });
    ASSERT_TRUE(cell && cell->getParent());
    static_cast<droid::View*>(cell->getParent())->performClick();
    const std::vector<JSONObject> chosen = sent("godSlot", sameKey ? 2 : 1);
    ASSERT_EQ(chosen.size(), sameKey ? 2u : 1u);
    EXPECT_EQ(chosen.back().optString("result"), "ok");
    if (sameKey) {
      activity->closeDialog();
      activity->godSlots(1);
    } else {
      activity->show("Other", std::make_shared<droid::FrameLayout>(activity.get()), "other");
    }
    settle();
    const droid::Dialog* shown = activity->openDialog.get();
    answer(chosen.back().optInt("id", 0));
    EXPECT_EQ(activity->openDialog.get(), shown);
    EXPECT_EQ(activity->windowKey, sameKey ? "godSlots" : "other");
    activity->closeDialog();
  }
  // The picker's own answer closes it.
  activity->godSlots(2);
  settle();
  droid::View* cell = find(root(), [](droid::View* v) {
    auto* t = dynamic_cast<droid::TextView*>(v);
    return t && t->text.toString() == "Um";
  });
  ASSERT_TRUE(cell);
  static_cast<droid::View*>(cell->getParent())->performClick();
  const std::vector<JSONObject> chosen = sent("godSlot", 3);
  ASSERT_EQ(chosen.size(), 3u);
  answer(chosen.back().optInt("id", 0));
  EXPECT_EQ(activity->windowKey, "");
}

// What the real-money shop sells reaches the box seller's balance.
TEST_F(FeatureLocalWorld, BoughtOdReachTheBoxSellersBalance) {
  const std::string url = session->api
                              ->call("/api/game/shop", Json::obj("operation", "create", "item",
                                                                 "od-1000", "foreign", false))
                              .optString("url");
  const std::string order = url.substr(url.rfind('/') + 1);
  ASSERT_EQ(session->api->open("/pay/" + order)->getResponseCode(), 200);
  ASSERT_TRUE(session->api->call("/api/game/shop", Json::obj("operation", "claim", "order", order))
                  .optBoolean("paid", false));
  walkTo(7, 10);
  answer(send("interact", Json::obj("entityId", "npc-caixas")));
  ASSERT_EQ(activity->windowKey, "survival");
  EXPECT_TRUE(hasText(root(), activity->t("plunder.box_balance", "1,025 OD")));
}

// The arena's duel as its window shows it: queued, then out of the queue
// while the duel's clock runs.
TEST_F(FeatureLocalWorld, TheArenaWindowFollowsTheDuelOutOfTheQueue) {
  send("move", Json::obj("x", 9, "y", 8));
  activity->snapshot = session->until(
      [](const JSONObject& s) { return Json::object(s, "player").optInt("floor", 0) == 8; });
  answer(send("interact", Json::obj("entityId", "npc-arena")));
  ASSERT_EQ(activity->windowKey, "arena");
  ASSERT_TRUE(button("arena.join"));
  button("arena.join")->performClick();
  const std::vector<JSONObject> joined = sent("arena");
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].optString("result"), "ok");
  // The master's interaction that the states push, as the hand-out reads it.
  const auto pushed = [&](const std::function<bool(const JSONObject&)>& wanted) {
    const auto [snapshot,
                message] = session->untilMessage([&](const JSONObject&, const JSONObject& m) {
      return wanted(Json::object(Json::object(Json::object(m, "state"), "interaction"), "arena"));
    });
    MainActivityProbe::handOut(*activity, snapshot, message, 0, 0);
    settle();
    return snapshot;
  };
  pushed([](const JSONObject& arena) { return arena.optBoolean("registered", false); });
  auto status = [&] { return dynamic_cast<droid::TextView*>(view("arena.status")); };
  ASSERT_TRUE(status());
  EXPECT_EQ(status()->text.toString(), activity->t("main.arena.registered", "1", "1"));
  // The duel starts: the player has left the queue and its rival is there.
  const JSONObject running = pushed([](const JSONObject& arena) {
    return arena.has("duel") && !arena.optBoolean("registered", true);
  });
  ASSERT_EQ(activity->windowKey, "arena");
  // The card says the duel and offers nothing the world refuses now.
  EXPECT_FALSE(status());
  EXPECT_FALSE(view("arena.leave"));
  EXPECT_FALSE(view("arena.join"));
  ASSERT_TRUE(dynamic_cast<droid::TextView*>(view("arena.duel")));
  EXPECT_NE(dynamic_cast<droid::TextView*>(view("arena.duel"))->text.toString().find(":"),
            std::string::npos);
  EXPECT_TRUE(Json::find(Json::array(running, "entities"), "p-rival-c1"));
}

// A woman hears her welcome and the monk's blessing in the feminine, in
// Portuguese and in Spanish.
TEST_F(FeatureLocalWorld, TheWorldGreetsAWomanInTheFormThatFitsHer) {
  activity->socket.reset();
  session = std::make_unique<test::WorldSession>(std::vector<std::string>{}, "c2");
  activity->socket = session->socket;
  activity->snapshot = session->first;
  JSONObject welcome(nullptr);
  for (const JSONObject& e : Json::list(Json::array(session->first, "events"))) {
    if (e.optString("type") == "info") welcome = e;
  }
  ASSERT_TRUE(welcome);
  const struct {
    const char* language;
    const char* welcome;
    const char* blessing;
  } cases[] = {
      {"pt-BR", "Bem-vinda a Orvek Devizu. Explore as ca\u00e7adas fora da zona protegida.",
       "Que a luz a proteja."},
      {"es", "Bienvenida a Orvek Devizu. Explora las cacer\u00edas fuera de la zona protegida.",
       "Que la luz te proteja."},
  };
  send("move", Json::obj("x", 9, "y", 8));
  activity->snapshot = session->until(
      [](const JSONObject& s) { return Json::object(s, "player").optInt("floor", 0) == 8; });
  send("move", Json::obj("x", 13, "y", 10));
  activity->snapshot = session->until([](const JSONObject& s) {
    return Json::object(s, "player").optInt("x", 0) == 13 &&
           Json::object(s, "player").optInt("y", 0) == 10;
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    activity->i18n->setLanguage(c.language);
    EXPECT_EQ(MainActivityProbe::eventText(*activity, droid::Obj(welcome)), c.welcome);
    answer(send("interact", Json::obj("entityId", "npc-monge")));
    ASSERT_EQ(activity->windowKey, "blessings");
    EXPECT_TRUE(hasText(root(), c.blessing));
    activity->closeDialog();
    settle();
  }
}

}  // namespace
}  // namespace orvek
