// The intake on the real road: the activity as the listener of a real game
// connection into the local world (tests/server/local_world.py). Its
// welcome, the answer to the player's own "interact" and a refused action
// arrive on the connection's thread and are handed out on the UI thread.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/common/Json.h"
#include "game/core/intake_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/i18n/I18nCatalog.h"
#include "game/input/local_world_session.h"
#include "game/net/Api.h"
#include "game/net/GameSocket.h"
#include "game/net/Http.h"
#include "game/net/NetTestSupport.h"
#include "game/net/local_world.h"
#include "game/support/content_store.h"
#include "game/world/WorldView.h"

namespace orvek {
namespace {

#ifdef ORVEK_LOCAL_WORLD_BUILD

class IntakeLocalWorldTest : public test::InWorldTest {
 protected:
  void SetUp() override {
    InWorldTest::SetUp();
    ASSERT_NO_THROW(server =
                        std::make_unique<test::LocalWorld>(test::LocalWorld::UpdateKey::LEAVE));
    world = server->enter();
  }
  void TearDown() override {
    if (activity->socket) activity->socket->close();
    activity->socket.reset();
    InWorldTest::TearDown();
  }
  // Sends an action over the activity's connection with its callbacks, as
  // the action sender registers them.
  int send(const droid::JSONObject& action, bool* answered, bool* refused) {
    const int sequence = activity->socket->send(action);
    activity->commands().replySuccess[sequence] = droid::Runnable([answered] { *answered = true; });
    activity->commands().replyError[sequence] = droid::Runnable([refused] { *refused = true; });
    return sequence;
  }

  std::unique_ptr<test::LocalWorld> server;
  std::shared_ptr<Api> world;
};

TEST_F(IntakeLocalWorldTest, RepliesOfTheRealConnectionRunTheirCallbacks) {
  activity->commands().lastViewport = {20, 15};
  activity->commands().moving = true;
  // Held, so that no new snapshot can take its contents' address.
  const droid::JSONObject before = activity->snapshot;
  activity->socket = std::make_shared<GameSocket>(world, activity.get());
  activity->socket->start();

  // The welcome: a new snapshot, the movement released, the viewport forgotten.
  ASSERT_TRUE(waitFor([&] { return activity->snapshot.identity() != before.identity(); }, 20000));
  EXPECT_EQ(activity->player().optString("characterId"), "c1");
  EXPECT_FALSE(activity->commands().moving);
  EXPECT_EQ(activity->commands().lastViewport, std::make_pair(0, 0));
  EXPECT_GT(activity->snapshotReceivedAt, 0);

  // The player's own "interact" with the guide two tiles away.
  bool answered = false, refused = false;
  activity->commands().pendingInteraction =
      send(Json::obj("type", "interact", "entityId", "npc-guia"), &answered, &refused);
  ASSERT_GT(activity->commands().pendingInteraction, 0);
  ASSERT_TRUE(waitFor([&] { return answered || refused; }, 10000));
  EXPECT_TRUE(answered);
  EXPECT_FALSE(refused);
  EXPECT_EQ(activity->commands().pendingInteraction, 0);

  // A refused action runs its error callback and shows the world's text in
  // the player's language.
  activity->changeLanguage("en");
  answered = refused = false;
  send(Json::obj("type", "dance"), &answered, &refused);
  ASSERT_TRUE(waitFor([&] { return answered || refused; }, 10000));
  EXPECT_TRUE(refused);
  EXPECT_FALSE(answered);
  advance(0);
  ASSERT_TRUE(MainActivityProbe::shownFeedback(*activity));
  EXPECT_TRUE(MainActivityProbe::shownFeedback(*activity)->error);
  EXPECT_EQ(MainActivityProbe::shownFeedback(*activity)->text, "Unknown action.");
  EXPECT_TRUE(activity->commands().replySuccess.empty());
  EXPECT_TRUE(activity->commands().replyError.empty());
}

// A language switched in the world reaches the server at once, which words
// its own texts in it from then on, without waiting for the player's next
// action.
TEST_F(IntakeLocalWorldTest, ALanguageSwitchInTheWorldTellsTheServerAtOnce) {
  MainActivityProbe::worldView(*activity) = std::make_shared<WorldView>(
      activity.get(), activity->updater,
      Json::obj("characters", Json::object(test::catalog(), "characters")), droid::JSONObject(),
      nullptr);
  activity->worldView()->layout(0, 0, 1280, 720);
  activity->i18n->setLanguage("pt-BR");
  const droid::JSONObject before = activity->snapshot;
  activity->socket = std::make_shared<GameSocket>(world, activity.get());
  activity->socket->start();
  ASSERT_TRUE(waitFor([&] { return activity->snapshot.identity() != before.identity(); }, 20000));
  const auto viewports = [&](const std::string& language) {
    int n = 0;
    for (const droid::JSONObject& entry : server->log()) {
      const droid::JSONObject action = entry.optJSONObject("action");
      if (entry.optString("kind") == "action" && action && action.optString("type") == "viewport" &&
          action.optString("language") == language)
        ++n;
    }
    return n;
  };
  ASSERT_TRUE(waitFor([&] { return viewports("pt-BR") == 1; }, 10000));
  activity->changeLanguage("es");
  EXPECT_TRUE(waitFor([&] { return viewports("es") == 1; }, 10000));
  MainActivityProbe::worldView(*activity).reset();
}

// The events of a kill and of its loot, as the player reads them in each
// language: the texts a server writes in pt-BR and the client knows, and
// the world's own, which it writes in the language the actions name.
class WorldEventTexts : public test::InWorldTest {};

TEST_F(WorldEventTexts, AKillAndItsLootReadInThePlayersLanguage) {
  struct Case {
    std::string code, loot, letters;
  };
  for (const Case& c : {Case{"es", "Botín recogido.", "Tienes 1 carta sin leer."},
                        Case{"en", "Loot collected.", "You have 1 unread letter."},
                        Case{"pt-BR", "Saque coletado.", "Você tem 1 carta não lida."}}) {
    SCOPED_TRACE(c.code);
    activity->changeLanguage(c.code);
    test::WorldSession world;
    int id = 0;
    const auto act = [&](droid::JSONObject action) {
      action.put("language", c.code);
      id = world.socket->send(action);
      return world.reply(id);
    };
    act(Json::obj("type", "move", "x", 12, "y", 10));
    world.until(
        [](const droid::JSONObject& s) { return Json::object(s, "player").optInt("x", 0) == 12; });
    act(Json::obj("type", "attack", "targetId", "m1"));
    world.until([](const droid::JSONObject& s) {
      return !Json::find(Json::array(s, "entities"), "m1").has("id");
    });
    const droid::JSONObject looted =
        act(Json::obj("type", "collectLoot", "bagId", "b1", "all", true));
    ASSERT_FALSE(looted.has("error")) << looted.toString();
    const droid::JSONArray events = Json::array(Json::object(looted, "state"), "events");
    std::vector<std::string> shown;
    for (int i = 0; i < events.length(); ++i)
      shown.push_back(MainActivityProbe::eventText(*activity, events.get(i)));
    ASSERT_EQ(shown.size(), 4u);
    const auto& i18n = activity->i18n;
    EXPECT_EQ(shown[0], i18n->t("main.event.welcome"));
    // The demo character's unread welcome letter, told after the entry.
    EXPECT_EQ(shown[1], c.letters);
    // The kill gives the rat's own experience, the 5 its card shows.
    EXPECT_EQ(shown[2], i18n->tv("main.event.defeat", {droid::Obj(I18nCatalog::text("Rato", i18n)),
                                                       droid::Obj(i18n->integer(5))}));
    EXPECT_EQ(shown[3], c.loot);
  }
}

#endif

}  // namespace
}  // namespace orvek
