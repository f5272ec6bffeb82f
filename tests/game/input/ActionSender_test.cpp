// The action sender of the real game activity: refusals, the keys every
// action carries, the callbacks kept for the reply, and the road to the
// local world's game port.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/content/assets.h"
#include "game/audio/NativeAudio.h"
#include "game/common/Json.h"
#include "game/input/command_fixture.h"
#include "game/input/local_world_session.h"

namespace orvek {
namespace {

using droid::JSONObject;

constexpr const char* kSkillCooldown =
    "transport.server.835834fd5d1551b3f593cc4821dcc8700562c919a2015296d415de6df87cc86d";
constexpr const char* kRuneCooldown =
    "transport.server.d8bea941b6e81795177f4d40e15d9cb065571aa3fd9ac8a6de7fd809ef67341e";
constexpr const char* kItemCooldown =
    "transport.server.bd915b04254bf275e8a47f64ce8c8e12bec1d407cecda351732fa5e1acffa542";
// An action that passes every check but finds no connection ends in this notice with id 0, so in
// the refusal table it means "not refused".
constexpr const char* kWaiting = "main.connection.waiting";

// The fixture leaves the activity without a socket. An action therefore stops either at a check or
// at the missing connection, and the notice tells which of the two it was.
class ActionSender : public test::CommandTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    // The groups are the keys of "cooldownGroups"; their values differ here (true and 1) and do
    // not matter. "fogo" and "runa" have no group, so their waits come from their own ids.
    setup.catalog = JSONObject(R"({
      "skills": [{"id": "fogo"},
                 {"id": "gelo", "cooldownGroups": {"magia": true}}],
      "consumables": [{"id": "pocao", "kind": "consumable", "cooldownGroups": {"potions": 1}}],
      "runes": [{"id": "runa", "kind": "rune"}],
      "equipment": [{"id": "espada", "kind": "equipment"}]})");
  }
};

// The body is completed in place before the connection is looked at: "type":"old" gives way to
// "buy" and keeps its position, "itemId" stays, and the language and an empty terrain key are
// added. The 0 returned means nothing was sent, and the callback would fail the test if it ran.
TEST_F(ActionSender, WithoutAConnectionTheBodyIsStillCompletedAndTheWaitIsTold) {
  JSONObject body = Json::obj("type", "old", "itemId", "x");
  EXPECT_EQ(activity->commands().actionAfter("buy", body, droid::Runnable([] { FAIL(); })), 0);
  EXPECT_EQ(body.toString(), R"({"type":"buy","itemId":"x","language":"pt-BR","terrainKey":""})");
  EXPECT_EQ(notice(), info(kWaiting));
  // A refused action keeps no callback.
  EXPECT_TRUE(activity->commands().replySuccess.empty());
  EXPECT_TRUE(activity->commands().replyError.empty());
  // The terrain key comes from the snapshot's map.
  state("{}", R"("map": {"terrainKey": "prado"})");
  JSONObject step = Json::obj();
  activity->commands().action("move", step);
  EXPECT_EQ(step.optString("terrainKey"), "prado");
}

TEST_F(ActionSender, Refusals) {
  struct Case {
    const char* name;
    const char* player;
    const char* type;
    const char* body;
    long long since;     // ms since the snapshot arrived
    std::string notice;  // "" = nothing; kWaiting = passed every check
  };
  // Three cooldown errors, since the text depends on what is cooling: a skill, a rune or another
  // item.
  const std::string skill = error(kSkillCooldown), item = error(kItemCooldown),
                    rune = error(kRuneCooldown), waiting = info(kWaiting);
  // Refusals come in two kinds. The war's checks are silent (""), while a cooldown names what is
  // cooling. The "god" rows show that this flag lifts the wait for casting but not for using an
  // item, and the "unknown" rows that a stored wait counts for nothing when the catalog lacks the
  // id.
  const std::vector<Case> cases = {
      {"spectator selects", R"({"gvg": {"id": "w", "side": -1}})", "selectTarget",
       R"({"targetId": "m1"})", 0, ""},
      {"held by respawn", R"({"gvg": {"id": "w", "respawn": 3}})", "attack", "{}", 0, ""},
      {"held by the result", R"({"gvg": {"id": "w", "phase": "result"}})", "use",
       R"({"itemId": "pocao"})", 0, ""},
      {"a spectator may walk", R"({"gvg": {"id": "w", "side": -1}})", "move", "{}", 0, waiting},
      {"skill cooling", R"({"cooldowns": {"fogo": 3}})", "cast", R"({"skillId": "fogo"})", 1200,
       skill},
      {"skill cooled", R"({"cooldowns": {"fogo": 3}})", "cast", R"({"skillId": "fogo"})", 3000,
       waiting},
      {"skill group", R"({"cooldowns": {"@group:magia": 2}})", "cast", R"({"skillId": "gelo"})", 0,
       skill},
      {"unknown skill", R"({"cooldowns": {"nada": 9}})", "cast", R"({"skillId": "nada"})", 0,
       waiting},
      {"god casts", R"({"god": true, "cooldowns": {"fogo": 3}})", "cast", R"({"skillId": "fogo"})",
       0, waiting},
      {"god still waits to use", R"({"god": true, "cooldowns": {"pocao": 3}})", "use",
       R"({"itemId": "pocao"})", 0, item},
      {"item group", R"({"cooldowns": {"@group:potions": 5}})", "use", R"({"itemId": "pocao"})", 0,
       item},
      {"rune", R"({"cooldowns": {"runa": 5}})", "use", R"({"itemId": "runa"})", 0, rune},
      {"equipment never waits", R"({"cooldowns": {"espada": 5}})", "use", R"({"itemId": "espada"})",
       0, waiting},
      {"unknown item", R"({"cooldowns": {"nada": 5}})", "use", R"({"itemId": "nada"})", 0, waiting},
  };
  for (const Case& c : cases) {
    state(c.player);
    // Stored waits are seconds at kReceived. With 3 stored and 1200 ms gone, 1.8 s are left and
    // the cast is refused; at 3000 ms nothing is left and it passes.
    droid::SystemClock::setElapsedForTesting(kReceived + c.since);
    JSONObject body(c.body);
    EXPECT_EQ(activity->commands().actionAfter(c.type, body, droid::Runnable([] {})), 0) << c.name;
    EXPECT_EQ(notice(), c.notice) << c.name;
    // A refusal leaves the body as it was.
    if (c.notice != waiting) {
      EXPECT_FALSE(body.has("type")) << c.name;
    }
  }
}

TEST_F(ActionSender, CooldownReadersAgeTheSnapshot) {
  state(R"({"cooldowns": {"fogo": 3, "runa": 2.5}})");
  const JSONObject fire = Json::find(Json::array(activity->catalog, "skills"), "fogo");
  // 1200 ms after arrival, "fogo" has 3 - 1.2 = 1.8 s left and "runa" 2.5 - 1.2 = 1.3 s. "espada"
  // has no stored wait and reads 0.
  droid::SystemClock::setElapsedForTesting(kReceived + 1200);
  EXPECT_DOUBLE_EQ(activity->commands().skillCooldown(fire), 1.8);
  EXPECT_DOUBLE_EQ(
      activity->commands().bindingCooldown("i:runa", activity->commands().item("runa")), 1.3);
  EXPECT_DOUBLE_EQ(
      activity->commands().bindingCooldown("i:espada", activity->commands().item("espada")), 0);
  droid::SystemClock::setElapsedForTesting(kReceived + 3000);
  EXPECT_DOUBLE_EQ(activity->commands().skillCooldown(fire), 0);
  // A bad value fails loudly.
  state(R"({"cooldowns": {"fogo": "soon"}})");
  EXPECT_THROW(activity->commands().skillCooldown(fire), droid::IllegalArgumentException);
}

// action() drops depotChosen even though nothing can be sent here, while actionAfter() leaves the
// flag to its caller. Swapping one form for the other therefore changes more than the callbacks.
TEST_F(ActionSender, OnlyTheShortFormClearsTheDepotChoice) {
  activity->depotChosen = true;
  activity->commands().actionAfter("interact", Json::obj("entityId", "npc"), droid::Runnable());
  EXPECT_TRUE(activity->depotChosen);
  activity->commands().action("interact", Json::obj("entityId", "npc"));
  EXPECT_FALSE(activity->depotChosen);
}

// --- Against the local world --------------------------------------------------------

class ActionSenderInTheWorld : public ActionSender {
 protected:
  // The activity has to exist before it is given the socket. The world's first snapshot goes in as
  // well, because the terrain key of an outgoing action is read from it.
  void SetUp() override {
    ActionSender::SetUp();
    world = std::make_unique<test::WorldSession>();
    activity->socket = world->socket;
    activity->snapshot = world->first;
  }
  // Reverse order of the setup: the activity lets go of the socket first, then the world behind it
  // ends, and the base takes the activity down last.
  void TearDown() override {
    activity->socket.reset();
    world.reset();
    ActionSender::TearDown();
  }
  std::unique_ptr<test::WorldSession> world;
};

TEST_F(ActionSenderInTheWorld, ActionsCarryTheCommonKeysAndKeepTheirCallbacks) {
  activity->changeLanguage("en");
  const JSONObject body = Json::obj("targetId", "m1");
  const int attack =
      activity->commands().actionAfter("attack", body, droid::Runnable(), droid::Runnable());
  ASSERT_GT(attack, 0);
  // Empty Runnables are not stored, so an action sent without callbacks leaves no entry behind.
  EXPECT_TRUE(activity->commands().replySuccess.empty());
  int interact = activity->commands().actionAfter("interact", Json::obj("entityId", "npc-guia"),
                                                  droid::Runnable([] {}), droid::Runnable([] {}));
  // Ids rise by one with each action sent. An "interact" also leaves its id in pendingInteraction.
  ASSERT_EQ(interact, attack + 1);
  EXPECT_EQ(activity->commands().pendingInteraction, interact);
  EXPECT_EQ(activity->commands().replySuccess.count(interact), 1u);
  EXPECT_EQ(activity->commands().replyError.count(interact), 1u);
  EXPECT_EQ(world->reply(interact).optString("reply"), std::to_string(interact));
  const JSONObject logged = world->action(attack);
  EXPECT_EQ(logged.optString("type"), "attack");
  // Compared as text, so the order counts too: the caller's own key first, then type, language and
  // terrain key. "en" shows that the language is read when the action is sent.
  EXPECT_EQ(Json::object(logged, "action").toString(),
            R"({"targetId":"m1","type":"attack","language":"en","terrainKey":")" +
                Json::object(world->first, "map").optString("terrainKey") + R"("})");
}

TEST_F(ActionSenderInTheWorld, RepliesRunTheirCallbacksAndTheCueOnlyOnSuccess) {
  droid::AssetManager assets(ORVEK_SOURCE_DIR "/assets");
  activity->audio = std::make_shared<NativeAudio>(assets, *activity->preferences,
                                                  droid::File(activity->getFilesDir()));
  std::vector<std::string> ran;
  // A cue counts whether it still waits to be played or is already active, so the check does not
  // depend on how far the player has got.
  auto played = [this] { return activity->audio->waiting.size() + activity->audio->active.size(); };
  size_t before = 0;
  auto buy = [&](const std::string& tag) {
    // The success callback looks at the count while it runs. "cue" is recorded if the sound was
    // requested before the caller's callback, which is how the order of the two is tested. Since
    // `before` is captured by reference, it can be set after the action is sent.
    return activity->commands().actionAfter(
        "buy", Json::obj("itemId", "pocao_vida"), droid::Runnable([&, tag] {
          ran.push_back(tag + (played() > before ? " cue" : " silent"));
        }),
        droid::Runnable([&, tag] { ran.push_back(tag + " error"); }));
  };
  // This world sells nothing: its error reply runs only the error callback
  // (the sound of a refusal is the intake's own).
  const int refused = buy("refused");
  ASSERT_GT(refused, 0);
  activity->message(world->first, world->reply(refused));
  // The callbacks do not have to run inside message(), so the test waits for them.
  ASSERT_TRUE(waitFor([&] { return !ran.empty(); }));
  EXPECT_EQ(ran, (std::vector<std::string>{"refused error"}));
  // A reply without "error": the "purchase" cue first, then the caller.
  const int bought = buy("bought");
  // The baseline is taken right before the reply, so that sounds from the refused purchase are not
  // mistaken for this one's cue.
  before = played();
  activity->message(world->first, Json::obj("reply", bought));
  ASSERT_TRUE(waitFor([&] { return ran.size() == 2; }));
  EXPECT_EQ(ran[1], "bought cue");
  // One reply removes both callbacks of its id, the one that ran and the one that did not.
  EXPECT_TRUE(activity->commands().replySuccess.empty());
  EXPECT_TRUE(activity->commands().replyError.empty());
  // A type without a cue stores the caller's own callback.
  droid::Runnable mine([] {});
  // "buy" has a cue to play before the caller's callback; "cancelAttack" has none, and the map
  // holds the very Runnable passed in.
  const int other = activity->commands().actionAfter("cancelAttack", Json::obj(), mine);
  EXPECT_TRUE(activity->commands().replySuccess[other].sameAs(mine));
  // The asset manager is a local of this test while the audio belongs to the activity, so the
  // audio is closed before the local ends.
  activity->audio->close();
}

// Losing the connection answers every action still waiting: the error callbacks run in the order
// of sending, and the success callbacks are dropped without running.
TEST_F(ActionSenderInTheWorld, ALostConnectionRunsEveryErrorCallbackInOrder) {
  std::vector<std::string> ran;
  for (const char* target : {"m1", "m2", "m3"}) {
    activity->commands().actionAfter("attack", Json::obj("targetId", target),
                                     droid::Runnable([&ran] { ran.push_back("success"); }),
                                     droid::Runnable([&ran, target] { ran.push_back(target); }));
  }
  ASSERT_EQ(activity->commands().replyError.size(), 3u);
  activity->status(false);
  ASSERT_TRUE(waitFor([&] { return ran.size() == 3; }));
  EXPECT_EQ(ran, (std::vector<std::string>{"m1", "m2", "m3"}));
  EXPECT_TRUE(activity->commands().replySuccess.empty());
}

}  // namespace
}  // namespace orvek
