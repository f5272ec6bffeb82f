// Entering and leaving the world on the real activity, against the scripted
// web routes (start, world, ticket, leave) and the game port.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "activity_fixture.h"
#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/data/json_pool.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/audio/NativeAudio.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/diag/FailureLog.h"
#include "game/hud/NativeHud.h"
#include "game/login/LoginUI.h"
#include "game/net/Api.h"
#include "game/net/GameTerrain.h"
#include "game/net/NetTestSupport.h"
#include "game/social/BroadcastBanner.h"
#include "game/support/content_store.h"
#include "game/world/WorldView.h"
#include "game/world/world_view_probe.h"

namespace orvek::test {
namespace {

constexpr const char* kStart =
    R"({"state":{"time":100,"map":{"name":"m","terrainKey":"k","navigation":[[3,4,true]]},
  "entities":[]},"player":{"id":"p1","kind":"player","classId":"guerreiro","hp":10,"x":3,"y":4,"floor":0,"prevX":3,
  "prevY":4,"nextX":3,"nextY":4,"moveSequence":0,"moveElapsedMs":0,"moveStartedAt":0,
  "moveDurationMs":140,"moving":false,"walkResults":[]}})";
constexpr const char* kCatalog = R"({"classes":[{"id":"guerreiro","abilities":[{"id":"a1"},
  {"id":"a2"},{"id":"a3"},{"id":"a4"},{"id":"a5"}]}],"characters":{"count":4,
  "sheet":"/game-assets/characters/sheet.webp","perRow":11,"columns":3,"frameWidth":16,
  "frameHeight":20}})";
constexpr const char* kWorld = R"({"width":16,"height":12,"tilesets":{}})";

droid::JSONObject reply(int status, const std::string& body) {
  droid::JSONObject r;
  r.put("status", status);
  r.put("body", body);
  return r;
}

droid::JSONArray replies(std::initializer_list<droid::JSONObject> list) {
  droid::JSONArray out;
  for (const droid::JSONObject& r : list) out.put(r);
  return out;
}

droid::View* tagged(droid::View* root, const std::string& tag) {
  return root ? root->findViewWithTag(droid::Obj(tag)) : nullptr;
}

class WorldEntry : public ActivityTest {
 protected:
  // The scenarios of tests/server/game_server.py, one connection each; the
  // ticket route hands their ports out in this order.
  virtual std::vector<std::string> gamePorts() const { return {}; }
  // Replies of the ticket route after those of the game ports.
  virtual std::vector<droid::JSONObject> ticketsAfter() const { return {}; }
  // The scripted routes besides the ticket.
  virtual droid::JSONObject routes() const {
    droid::JSONObject r;
    r.put("/api/game/start", replies({reply(200, kStart)}));
    r.put("/api/game/world", replies({reply(200, kWorld)}));
    r.put("/api/game/leave", replies({reply(200, "{}")}));
    return r;
  }
  void configure(MainActivity::Setup& setup) override {
    droid::JSONObject script = droid::JSONObject();
    droid::JSONObject r = routes();
    droid::JSONArray tickets;
    for (const std::string& scenario : gamePorts()) {
      games.push_back(std::make_unique<ChildServer>(std::vector<std::string>{
          "/usr/bin/python3", std::string(ORVEK_SOURCE_DIR) + "/tests/server/game_server.py",
          scenario, records.file("game-" + std::to_string(games.size()) + ".log")}));
      const int port = std::atoi(games.back()->firstLine.c_str());
      tickets.put(reply(200, R"({"port":)" + std::to_string(port) + R"(,"ticket":"t-secret"})"));
    }
    for (const droid::JSONObject& after : ticketsAfter()) tickets.put(after);
    if (tickets.length() > 0) r.put("/api/game/ticket", tickets);
    script.put("routes", r);
    server = std::make_unique<TestServer>(script);
    setup.apiBase = server->base();
    setup.trustFile = server->dir.file("ca.pem");
    setup.catalog = droid::JSONObject(kCatalog);
    // The HUD's art as the local world serves it.
    store.putWorldHudArt();
    setup.updater = store.install();
  }
  void SetUp() override {
    ActivityTest::SetUp();
    activity->account = "a7";
  }
  std::vector<droid::JSONObject> sent(const std::string& path) const {
    std::vector<droid::JSONObject> out;
    for (const droid::JSONObject& r : server->requests()) {
      if (r.optString("path") == path) out.push_back(r);
    }
    return out;
  }
  // The stage of every failure recorded, once per occurrence (the log
  // merges repeats of one failure into one entry).
  std::vector<std::string> stages() {
    std::vector<std::string> out;
    for (const auto& [key, count] : recorded()) {
      for (int i = 0; i < count; ++i) out.push_back(key.substr(0, key.find('|')));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::map<std::string, int> recorded() {
    std::map<std::string, int> out;
    const droid::File file(activity->getFilesDir(), FailureLog::FILE);
    for (const droid::JSONObject& entry : FailureLog::read(file)) {
      if (entry.optString("stage") == "update") continue;
      out[entry.optString("stage") + "|" + entry.optString("error") + "|" +
          entry.optString("message")] += entry.optInt("count", 1);
    }
    return out;
  }
  bool inWorld() {
    return waitFor([this] { return activity->gameBuilt && activity->socket != nullptr; });
  }
  // The character list's own request has come back (no test ends while it
  // is on its way).
  bool rosterAnswered() {
    return waitFor([this] { return !MainActivityProbe::accountUI(*activity)->busy; });
  }
  bool playing() { return activity->resumeStore().getBoolean("playing", false); }
  // The start-error board's view with the tag, once it shows.
  droid::View* board(const std::string& tag) {
    droid::View* found = nullptr;
    waitFor([&] {
      frame();  // the board is made at the screen's first layout
      found = tagged(activity->screenRoot.get(), tag);
      return found != nullptr;
    });
    return found;
  }
  // The cue waits for its sample, or (the first state sounds nothing) it is
  // the one play so far.
  static bool greeted(const NativeAudio& audio) {
    const NativeAudio::Cue* login = audio.cues.at("login").get();
    if (std::count(audio.waiting.begin(), audio.waiting.end(), login) == 1) return true;
    return audio.waiting.empty() && audio.active.size() == 1u;
  }

  ContentStore store;
  testing_support::TempDir records;
  std::vector<std::unique_ptr<ChildServer>> games;
  std::unique_ptr<TestServer> server;
};

class ConnectedEntry : public WorldEntry {
 protected:
  // The server greets and hangs up a second later.
  std::vector<std::string> gamePorts() const override { return {"hangup"}; }
};

TEST_F(ConnectedEntry, TheStartReplyBuildsTheGameAndTheLostConnectionLeavesIt) {
  activity->enterCharacter("c1");
  ASSERT_TRUE(inWorld());
  ASSERT_EQ(sent("/api/game/start").size(), 1u);
  EXPECT_EQ(droid::JSONObject(sent("/api/game/start")[0].optString("body")).toString(),
            R"({"characterId":"c1"})");
  EXPECT_EQ(sent("/api/game/world").size(), 1u);
  EXPECT_EQ(sent("/api/game/world")[0].optString("method"), "GET");

  // The world view and the HUD (made for the frame's laid-out size) fill the
  // content frame, which is the content.
  ASSERT_TRUE(waitFor([this] {
    frame();
    return activity->hud() != nullptr;
  }));
  ASSERT_TRUE(activity->contentFrame && activity->worldView());
  EXPECT_EQ(activity->worldView()->getParent(), activity->contentFrame.get());
  EXPECT_EQ(MainActivityProbe::hudView(*activity)->getParent(), activity->contentFrame.get());
  EXPECT_EQ(activity->contentFrame->getChildAt(0), activity->worldView().get());
  EXPECT_FALSE(activity->worldView()->paused);
  EXPECT_TRUE(playing());
  // The sound player is made and greets the player.
  ASSERT_TRUE(activity->audio);
  EXPECT_FALSE(activity->audio->paused);
  EXPECT_TRUE(greeted(*activity->audio));

  // The server hangs up: the activity is back at the character list.
  ASSERT_TRUE(waitFor([this] { return !activity->gameBuilt; }));
  EXPECT_FALSE(activity->socket);
  EXPECT_FALSE(activity->audio);
  EXPECT_FALSE(playing());
  EXPECT_TRUE(activity->worldView()->paused);
  EXPECT_EQ(MainActivityProbe::accountUI(*activity)->mode, "characters");
  // Only the lost connection itself is on record.
  for (const auto& [key, count] : recorded())
    EXPECT_EQ(key.substr(0, key.find('|')), "connection") << key;
  EXPECT_TRUE(rosterAnswered());
}

class EndedEntry : public WorldEntry {
 protected:
  std::vector<std::string> gamePorts() const override {
    return {"end-superseded", "end-nan",   "end-deep", "end-budget",
            "end-drip",       "end-reset", "hangup"};
  }
  // The last entry's ticket request: the server ends it without a reply.
  std::vector<droid::JSONObject> ticketsAfter() const override {
    return {Json::obj("mode", "close")};
  }
  droid::JSONObject routes() const override {
    droid::JSONObject r = WorldEntry::routes();
    r.put("/api/game/characters",
          replies({reply(200, R"({"characters":[{"id":"c1","name":"Ana","classId":"guerreiro",
                                  "level":3}],"vipUntil":0})")}));
    return r;
  }
};

TEST_F(EndedEntry, TheRosterTellsWhyTheConnectionEnded) {
  // Each in the player's words, none blaming the player's own connection.
  const std::string why[] = {
      "Personagem conectado em outro dispositivo.",  // superseded
      activity->t("transport.unreadable_state"),     // a NaN refused by the decoder
      activity->t("transport.unreadable_state"),     // nesting past 64
      activity->t("transport.unreadable_state"),     // a frame over the decoding budget
      activity->t("transport.server_closed"),        // the server's reset
      activity->t("transport.server_closed"),        // the server's close
      activity->t("transport.server_closed"),        // the ticket request ended unanswered
  };
  for (const std::string& text : why) {
    SCOPED_TRACE(text);
    activity->enterCharacter("c1");
    ASSERT_TRUE(inWorld());
    ASSERT_TRUE(waitFor([this] { return !activity->gameBuilt; }));
    ASSERT_TRUE(rosterAnswered());
    LoginUI& roster = *MainActivityProbe::accountUI(*activity);
    EXPECT_EQ(roster.mode, "characters");
    EXPECT_EQ(roster.statusText, text);
    EXPECT_TRUE(roster.statusError);
  }
  // Leaving through the roster's own road clears it: a new roster says nothing.
  MainActivityProbe::accountUI(*activity)->showCharacters();
  ASSERT_TRUE(rosterAnswered());
  EXPECT_EQ(MainActivityProbe::accountUI(*activity)->statusText, "");
}

// A window's reply that drips at 100 bytes a second for far longer than
// the test.
class WindowCall : public WorldEntry {
 protected:
  droid::JSONObject routes() const override {
    droid::JSONObject r = WorldEntry::routes();
    r.put("/api/community", replies({Json::obj("mode", "trickle", "chunk", 100, "interval", 1,
                                               "seconds", 60, "body", "{\"a\":1")}));
    return r;
  }
};

TEST_F(WindowCall, AWindowsSlowCallHoldsNotTheWayInAndEndsWhenTheWorldIsLeft) {
  bool slowAnswered = false, started = false;
  activity->windowRequest("/api/community", droid::JSONObject(nullptr),
                          [&](droid::JSONObject, std::exception_ptr) { slowAnswered = true; });
  ASSERT_TRUE(waitFor([this] { return !sent("/api/community").empty(); }));
  // The way into the world does not wait behind it.
  activity->request("/api/game/start", Json::obj("characterId", "c1"),
                    [&](droid::JSONObject, std::exception_ptr failure) { started = !failure; });
  EXPECT_TRUE(waitFor([&] { return started; }, 5000));
  // Leaving the world ends it: the next window's call runs at once, and
  // the slow one's reply never comes.
  activity->stopWorld();
  bool nextAnswered = false;
  activity->windowRequest("/api/game/leave", droid::JSONObject(),
                          [&](droid::JSONObject, std::exception_ptr f) { nextAnswered = !f; });
  EXPECT_TRUE(waitFor([&] { return nextAnswered; }, 5000));
  advance(0);
  EXPECT_FALSE(slowAnswered);
}

class PausedEntry : public WorldEntry {
 protected:
  std::vector<std::string> gamePorts() const override { return {"stay"}; }
};

TEST_F(PausedEntry, AWorldReplyWhilePausedBuildsTheWorldPausedAndSilent) {
  activity->enterCharacter("c1");
  activity->performPause();
  ASSERT_TRUE(inWorld());
  EXPECT_TRUE(activity->worldView()->paused);
  ASSERT_TRUE(activity->audio);
  EXPECT_TRUE(activity->audio->paused);
  EXPECT_TRUE(activity->audio->waiting.empty());
  EXPECT_TRUE(activity->audio->active.empty());

  activity->performResume();
  EXPECT_FALSE(activity->worldView()->paused);
  EXPECT_FALSE(activity->audio->paused);
  activity->performPause();
  EXPECT_TRUE(activity->worldView()->paused);
  activity->performResume();
}

class ReEntry : public WorldEntry {
 protected:
  std::vector<std::string> gamePorts() const override { return {"stay", "hangup"}; }
};

TEST_F(ReEntry, TheReportOfAReplacedConnectionLeavesTheNewGameRunning) {
  activity->enterCharacter("c1");
  ASSERT_TRUE(inWorld());
  GameSocket* first = activity->socket.get();
  const std::shared_ptr<GameSocket> keep = activity->socket;  // its address stays unique
  const droid::JSONObject state = activity->snapshot;

  activity->stopWorld();
  EXPECT_FALSE(activity->gameBuilt);
  activity->begin(state);
  ASSERT_TRUE(inWorld());
  GameSocket* second = activity->socket.get();
  ASSERT_NE(first, second);

  // The first connection's late report changes nothing.
  activity->disconnected(first);
  advance(0);
  EXPECT_TRUE(activity->gameBuilt);
  EXPECT_EQ(activity->socket.get(), second);
  // The second one hangs up for real.
  ASSERT_TRUE(waitFor([this] { return !activity->gameBuilt; }));
  EXPECT_EQ(MainActivityProbe::accountUI(*activity)->mode, "characters");

  // Outside the world a report is ignored.
  activity->disconnected(nullptr);
  advance(0);
  EXPECT_EQ(MainActivityProbe::accountUI(*activity)->mode, "characters");
  // Neither game failed; the world was left by the hang-up alone.
  for (const std::string& stage : stages()) EXPECT_EQ(stage, "connection");
  EXPECT_TRUE(rosterAnswered());
}

// A crowded place: the start state lists 3,000 players besides the player.
class CrowdedEntry : public WorldEntry {
 protected:
  static constexpr int kRows = 3000;
  std::vector<std::string> gamePorts() const override { return {"stay"}; }
  droid::JSONObject routes() const override {
    droid::JSONObject r = WorldEntry::routes();
    droid::JSONObject start(kStart);
    droid::JSONArray rows;
    for (int i = 0; i < kRows; ++i) {
      rows.put(droid::Obj(droid::JSONObject(R"({"id":"crowd-)" + std::to_string(i) +
                                            R"(","kind":"player","x":3,"y":4,"floor":0})")));
    }
    start.getJSONObject("state").put("entities", droid::Obj(rows));
    r.put("/api/game/start", replies({reply(200, start.toString())}));
    return r;
  }
};

TEST_F(CrowdedEntry, TheMemoryOfTheFirstFullStateIsReadyBeforeTheConnectionStarts) {
  // The connection's first full state holds about the start state's rows:
  // the memory of its tree is ready by the time the connection exists (a
  // fresh thread may have taken a few ordinary slabs of it since).
  activity->enterCharacter("c1");
  ASSERT_TRUE(inWorld());
  EXPECT_GE(droid::detail::JsonPool::readyBytes() + (std::size_t{1} << 20),
            std::size_t{kRows} * MainActivityProbe::kStateRowBytes);
}

// Failed starts: each is recorded under its stage and shows the start-error
// board, whose retry repeats the failed step.
class FailedStart : public WorldEntry {
 protected:
  droid::JSONObject routes() const override {
    droid::JSONObject r = WorldEntry::routes();
    r.put("/api/game/start", replies({start}));
    r.put("/api/game/world", replies({world}));
    return r;
  }
  void configure(MainActivity::Setup& setup) override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = info->name();
    if (name == "AStartRefusedByTheServer") start = reply(500, R"({"error":"falhou"})");
    // Not a presented state: the reply itself is at fault.
    if (name == "AMalformedStartReply") start = reply(200, R"({"state":5})");
    if (name == "AFailedWorldDocument") world = reply(503, R"({"error":"fora"})");
    if (name == "AnEmptyWorldDocument") world = reply(204, "");
    WorldEntry::configure(setup);
  }
  void expectBoardAndRetry(const std::string& stage, const std::string& repeated) {
    activity->enterCharacter("c1");
    droid::View* retry = board("startError.retry");
    ASSERT_NE(retry, nullptr);
    EXPECT_FALSE(activity->gameBuilt);
    // The log's own writer puts the record into its file.
    EXPECT_TRUE(waitFor([&] { return stages() == std::vector<std::string>{stage}; }));
    ASSERT_NE(board("startError.diagnostic"), nullptr);
    const size_t before = sent(repeated).size();
    retry->performClick();
    EXPECT_TRUE(waitFor([&] { return sent(repeated).size() == before + 1; })) << repeated;
    EXPECT_TRUE(waitFor([&] { return stages() == std::vector<std::string>{stage, stage}; }));
  }

  droid::JSONObject start = reply(200, kStart);
  droid::JSONObject world = reply(200, kWorld);
};

TEST_F(FailedStart, AStartRefusedByTheServer) { expectBoardAndRetry("start", "/api/game/start"); }
TEST_F(FailedStart, AMalformedStartReply) { expectBoardAndRetry("start", "/api/game/start"); }
TEST_F(FailedStart, AFailedWorldDocument) { expectBoardAndRetry("world", "/api/game/world"); }
TEST_F(FailedStart, AnEmptyWorldDocument) {
  expectBoardAndRetry("world", "/api/game/world");
  // The card says the reply could not be read, not only that the start failed.
  const auto* text = dynamic_cast<droid::TextView*>(board("startError.diagnostic"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text.toString(), activity->t("transport.unreadable_reply"));
}

TEST_F(WorldEntry, AFailedTerrainFetchIsAFailedWorldRequest) {
  // The first state names a terrain file that the content store cannot give.
  droid::JSONObject first(R"({"time":100,"entities":[],"player":{"id":"p1"},
    "map":{"terrain":"a1b2c3d4e5f60718293a4b5c6d7e8f90","terrainKey":"k","floor":7,
    "bounds":{"x":0,"y":0,"width":16,"height":12}}})");
  activity->begin(first);
  ASSERT_NE(board("startError.retry"), nullptr);
  EXPECT_FALSE(activity->gameBuilt);
  EXPECT_TRUE(waitFor([&] { return stages() == std::vector<std::string>{"world"}; }));
}

class TerrainEntry : public WorldEntry {
 protected:
  std::vector<std::string> gamePorts() const override { return {"stay"}; }
  void configure(MainActivity::Setup& setup) override {
    store.put(kTerrain, droid::Files::readAllBytes(droid::File(
                            ORVEK_SOURCE_DIR "/tests/game/world/fixture/game-assets" +
                            std::string(kTerrain).substr(std::string("/game-assets").size()))));
    WorldEntry::configure(setup);
  }
  static constexpr const char* kTerrain =
      "/game-assets/world/terrain-a1b2c3d4e5f60718293a4b5c6d7e8f90.ovt.gz";
};

TEST_F(TerrainEntry, TheFirstStatesTerrainIsResolvedBeforeTheGameIsBuilt) {
  // The start reply was turned into a state without the terrain (nothing is
  // fetched on the UI thread); the entry brings its tiles.
  droid::JSONObject first(kStart);
  first = first.getJSONObject("state");
  first.put("map", droid::JSONObject(R"({"terrain":"a1b2c3d4e5f60718293a4b5c6d7e8f90",
    "terrainKey":"k7","floor":7,"bounds":{"x":0,"y":0,"width":16,"height":12},"roofs":[],
    "blocked":[],"doors":[]})"));
  droid::JSONObject player = droid::JSONObject(kStart).getJSONObject("player");
  player.put("floor", 7);
  first.put("player", player);
  activity->begin(first);
  ASSERT_TRUE(inWorld());
  const droid::JSONObject map =
      Json::object(WorldViewProbe::latestState(*activity->worldView()), "map");
  EXPECT_TRUE(map.has("tiles"));
  EXPECT_TRUE(map.has("navigation"));
  EXPECT_TRUE(playing());
  EXPECT_TRUE(stages().empty());

  // Back at the list, terrain is no longer resolved where a state is made.
  activity->stopWorld();
  droid::JSONObject again(R"({"terrain":"a1b2c3d4e5f60718293a4b5c6d7e8f90","terrainKey":"k8"})");
  GameTerrain::current()->resolve(again);
  EXPECT_FALSE(again.has("tiles"));
}

class LeaveTest : public WorldEntry {
 protected:
  droid::JSONObject routes() const override {
    droid::JSONObject r = WorldEntry::routes();
    r.put("/api/game/leave",
          replies({reply(500, R"({"error":"Tente de novo."})"), reply(200, "{}")}));
    return r;
  }
};

TEST_F(LeaveTest, AFailedLeaveKeepsThePlayerInTheWorldAndASuccessReturnsToTheList) {
  activity->snapshot = droid::JSONObject(R"({"player":{"id":"p1"}})");
  activity->worldDocument = droid::JSONObject(kWorld);
  ASSERT_TRUE(MainActivityProbe::buildGame(*activity));

  activity->characters();
  ASSERT_TRUE(waitFor([this] { return MainActivityProbe::shownFeedback(*activity) != nullptr; }));
  EXPECT_TRUE(MainActivityProbe::shownFeedback(*activity)->error);
  EXPECT_EQ(MainActivityProbe::shownFeedback(*activity)->text,
            activity->api->localizedError(
                std::make_exception_ptr(Api::HttpFailure(500, "Tente de novo."))));
  EXPECT_TRUE(activity->gameBuilt);

  activity->characters();
  ASSERT_TRUE(waitFor([this] { return !activity->gameBuilt; }));
  EXPECT_EQ(sent("/api/game/leave").size(), 2u);
  EXPECT_EQ(sent("/api/game/leave")[1].optString("body"), "{}");
  EXPECT_EQ(MainActivityProbe::accountUI(*activity)->mode, "characters");
  EXPECT_TRUE(rosterAnswered());
}

// The character's stored settings as the build reads them; bad values are
// put back to their defaults and written back.
TEST_F(WorldEntry, BuildGameReadsAndMendsTheStoredSettings) {
  activity->characterId = "c1";
  const std::string key = "character.a7.c1.";
  const char* eight = R"(["s:fire","i:a","i:b","i:c","i:d","i:e","i:f","s:heal"])";
  struct Case {
    const char* name;
    std::function<void(droid::SharedPreferences::Editor&)> store;
    std::vector<std::string> slots;
    // The stored "slots" after the build; nullptr for none.
    const char* written;
    int camera;
    int fps;
    bool indicators;
    bool told;  // the player is told that the shortcuts were reset
  };
  const std::vector<std::string> none(11);
  std::vector<std::string> kept = {"", "i:a", "i:b", "i:c", "i:d", "i:e", "i:f", "s:heal"};
  kept.resize(11);
  const Case cases[] = {
      {"nothing stored", [](auto&) {}, none, nullptr, 2, 60, true, false},
      {"empty slots", [&](auto& e) { e.putString(key + "slots", "[]"); }, none, "[]", 2, 60, true,
       false},
      {"eight slots", [&](auto& e) { e.putString(key + "slots", eight); }, kept,
       R"(["","i:a","i:b","i:c","i:d","i:e","i:f","s:heal","","",""])", 2, 60, true, false},
      {"slots not an array", [&](auto& e) { e.putString(key + "slots", R"({"a":1})"); }, none,
       R"(["","","","","","","","","","",""])", 2, 60, true, true},
      {"settings",
       [&](auto& e) {
         e.putInt(key + "camera", 4).putInt("fps", 30).putBoolean(key + "genesisIndicators", false);
       },
       none, nullptr, 4, 30, false, false},
      {"camera outside 1 to 4", [&](auto& e) { e.putInt(key + "camera", 9); }, none, nullptr, 2, 60,
       true, false},
  };
  for (const Case& c : cases) {
    activity->preferences->edit().clear().commit();
    auto editor = activity->preferences->edit();
    c.store(editor);
    editor.commit();
    activity->stopWorld();
    activity->snapshot = droid::JSONObject(R"({"player":{"id":"p1"}})");
    activity->worldDocument = droid::JSONObject(kWorld);
    ASSERT_TRUE(MainActivityProbe::buildGame(*activity)) << c.name;
    EXPECT_EQ(activity->commands().slots, c.slots) << c.name;
    if (c.written) {
      EXPECT_EQ(activity->preferences->getString(key + "slots", "<none>"), c.written) << c.name;
    } else {
      EXPECT_FALSE(activity->preferences->contains(key + "slots")) << c.name;
    }
    EXPECT_EQ(activity->cameraStep, c.camera) << c.name;
    EXPECT_EQ(activity->worldView()->cameraStep.load(), c.camera) << c.name;
    EXPECT_EQ(activity->preferences->getInt(key + "camera", 2), c.camera) << c.name;
    EXPECT_EQ(activity->worldView()->fps.load(), c.fps) << c.name;
    EXPECT_EQ(activity->worldView()->genesisIndicators.load(), c.indicators) << c.name;
    advance(0);  // an error shows at once
    const bool told =
        MainActivityProbe::shownFeedback(*activity) &&
        MainActivityProbe::shownFeedback(*activity)->text == activity->t("main.error.saved_slots");
    EXPECT_EQ(told, c.told) << c.name;
  }
}

TEST_F(WorldEntry, AStoredVolumeOutsideTheRangeIsResetAndTheWorldHasSound) {
  activity->characterId = "c1";
  activity->preferences->edit().putFloat("effectsVolume", 1.5f).commit();
  activity->snapshot = droid::JSONObject(R"({"player":{"id":"p1"}})");
  activity->worldDocument = droid::JSONObject(kWorld);
  ASSERT_TRUE(MainActivityProbe::buildGame(*activity));
  ASSERT_TRUE(activity->audio);
  EXPECT_EQ(activity->audio->volume, 1.0);
  EXPECT_FLOAT_EQ(activity->preferences->getFloat("effectsVolume", 0), 1.0f);
  EXPECT_TRUE(stages().empty());
}

TEST_F(WorldEntry, APlayerThatCannotBeMadeIsRecordedAndTheWorldHasNoSound) {
  // The install folder loses its cue metadata for the length of the build.
  const std::string metadata = activity->getAssets().absolutePath("orvek-audio.json");
  std::filesystem::rename(metadata, metadata + ".away");
  activity->snapshot = droid::JSONObject(R"({"player":{"id":"p1"}})");
  activity->worldDocument = droid::JSONObject(kWorld);
  const bool built = MainActivityProbe::buildGame(*activity);
  std::filesystem::rename(metadata + ".away", metadata);
  EXPECT_TRUE(built);
  EXPECT_TRUE(activity->gameBuilt);
  EXPECT_FALSE(activity->audio);
  EXPECT_TRUE(activity->worldView());
  // The record reaches the log file on the log's own writer.
  EXPECT_TRUE(waitFor([this] {
    for (const auto& [key, count] : recorded()) {
      if (key.rfind("game|", 0) == 0 && key.find("orvek-audio.json") != std::string::npos) {
        return true;
      }
    }
    return false;
  }));
}

TEST_F(WorldEntry, AChangeOfTheWorldViewSizeSettlesFor200MsBeforeTheViewportGoesOut) {
  int sends = 0;
  activity->commands().viewportSettled = droid::Runnable([&sends] { ++sends; });
  activity->snapshot = droid::JSONObject(R"({"player":{"id":"p1"}})");
  activity->worldDocument = droid::JSONObject(kWorld);
  ASSERT_TRUE(MainActivityProbe::buildGame(*activity));
  frame();
  advance(199);
  EXPECT_EQ(sends, 0);
  advance(1);
  EXPECT_EQ(sends, 1);
  // Two changes in a row: one send, 200 ms after the last.
  host->setSurfaceSize(1000, 700, 1.0f);
  frame();
  advance(100);
  host->setSurfaceSize(1100, 700, 1.0f);
  frame();
  advance(199);
  EXPECT_EQ(sends, 1);
  advance(1);
  EXPECT_EQ(sends, 2);
  // A layout that keeps the size sends nothing.
  activity->contentFrame->requestLayout();
  frame();
  advance(400);
  EXPECT_EQ(sends, 2);
}

// An open window covers the world's labels as the HUD does: none is drawn
// through it, and it covers nothing once closed.
TEST_F(WorldEntry, TheOpenWindowCoversTheWorldsLabels) {
  activity->snapshot = droid::JSONObject(R"({"player":{"id":"p1"}})");
  activity->worldDocument = droid::JSONObject(kWorld);
  ASSERT_TRUE(MainActivityProbe::buildGame(*activity));
  frame();
  const auto covers = [&] {
    std::vector<droid::Rect> out;
    activity->worldView()->labelCover(out);
    return out;
  };
  const size_t before = covers().size();
  auto text = std::make_shared<droid::TextView>(activity.get());
  text->setText("Atk. Físico");
  activity->windows().show("Mochila", text, "inventory");
  frame();
  ASSERT_TRUE(activity->openDialog);
  const droid::View* decor = activity->openDialog->getWindow()->getDecorView();
  int at[2] = {0, 0};
  decor->getLocationOnScreen(at);
  const droid::Rect window(at[0], at[1], at[0] + decor->getWidth(), at[1] + decor->getHeight());
  ASSERT_FALSE(window.isEmpty());
  const std::vector<droid::Rect> open = covers();
  EXPECT_NE(std::find(open.begin(), open.end(), window), open.end());
  activity->closeDialog();
  frame();
  advance(0);
  EXPECT_EQ(covers().size(), before);
}

// A broadcast on screen covers the labels under it while it shows.
TEST_F(WorldEntry, ABroadcastCoversTheWorldsLabels) {
  activity->snapshot = droid::JSONObject(R"({"player":{"id":"p1"}})");
  activity->worldDocument = droid::JSONObject(kWorld);
  ASSERT_TRUE(MainActivityProbe::buildGame(*activity));
  frame();
  if (!activity->hud()) MainActivityProbe::buildHud(*activity, 1280, 720);
  ASSERT_TRUE(activity->hud() && activity->contentFrame);
  activity->showBroadcast("Sistema: Bem-vindo ao mundo!");
  advance(0);
  frame();
  const std::shared_ptr<BroadcastBanner> banner = MainActivityProbe::notifier(*activity).banner;
  ASSERT_TRUE(banner && banner->isShown());
  int at[2] = {0, 0};
  banner->getLocationOnScreen(at);
  const droid::Rect shown(at[0], at[1], at[0] + banner->getWidth(), at[1] + banner->getHeight());
  ASSERT_FALSE(shown.isEmpty());
  std::vector<droid::Rect> covers;
  activity->worldView()->labelCover(covers);
  EXPECT_NE(std::find(covers.begin(), covers.end(), shown), covers.end());
}

TEST_F(WorldEntry, APauseInTheWorldStopsTheWorldViewsWalk) {
  activity->snapshot = droid::JSONObject(R"({"player":{"id":"p1"}})");
  activity->worldDocument = droid::JSONObject(kWorld);
  ASSERT_TRUE(MainActivityProbe::buildGame(*activity));
  // D held: the world view walks east.
  activity->commands().moving = true;
  activity->commands().heldDirection = {1, 0};
  activity->commands().heldDirectionKeys = {32};
  activity->worldView()->setIntent(1, 0);
  ASSERT_EQ(WorldViewProbe::motion(*activity->worldView()).intentX, 1);

  activity->performPause();
  EXPECT_FALSE(activity->commands().moving);
  EXPECT_TRUE(activity->commands().heldDirectionKeys.empty());
  EXPECT_EQ(WorldViewProbe::motion(*activity->worldView()).intentX, 0);
  EXPECT_EQ(WorldViewProbe::motion(*activity->worldView()).intentY, 0);
  EXPECT_TRUE(activity->worldView()->paused);
  activity->performResume();
  EXPECT_FALSE(activity->worldView()->paused);
}

TEST_F(WorldEntry, StopWorldWithNothingBuiltResetsTheGameFields) {
  activity->resumeStore().edit().putBoolean("playing", true).commit();
  activity->commands().moving = true;
  activity->commands().heldDirection = {1, 0};
  activity->commands().heldDirectionKeys = {37};
  activity->hudScale = 1.5f;
  activity->queueFeedback("x", true);
  activity->stopWorld();
  EXPECT_FALSE(playing());
  EXPECT_FALSE(activity->commands().moving);
  EXPECT_EQ(activity->commands().heldDirection, (std::pair<int32_t, int32_t>{0, 0}));
  EXPECT_TRUE(activity->commands().heldDirectionKeys.empty());
  EXPECT_EQ(activity->hudScale, 1.0f);
  EXPECT_FALSE(MainActivityProbe::feedbackPosted(*activity));
  EXPECT_TRUE(MainActivityProbe::feedback(*activity)->waiting.empty());
  EXPECT_FALSE(activity->gameBuilt);
}

}  // namespace
}  // namespace orvek::test
