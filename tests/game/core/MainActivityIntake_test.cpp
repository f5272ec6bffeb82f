// The activity's intake of state messages on the real UI host: what a
// message changes in and out of the world, the reply callbacks, the lost
// connection, interactions, the HUD's throttle, death and the failure
// boundaries of the hand-out.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/content/assets.h"
#include "droid/content/looper.h"
#include "droid/data/json_build.h"
#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"
#include "droid/view/text_view.h"
#include "game/audio/NativeAudio.h"
#include "game/core/ChatUnread.h"
#include "game/core/intake_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/hud/native_hud_probe.h"
#include "game/i18n/I18n.h"
#include "game/support/content_store.h"
#include "game/world/WorldView.h"
#include "game/world/world_view_probe.h"
#include "support/golden_image.h"
#include "support/heap_peak.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

using droid::JSONObject;

class IntakeTest : public test::InWorldTest {
 protected:
  // The packaged cues over the activity's preferences.
  std::shared_ptr<NativeAudio> makeAudio() {
    droid::AssetManager assets(ORVEK_SOURCE_DIR "/assets");
    return std::make_shared<NativeAudio>(assets, *activity->preferences,
                                         droid::File(activity->getFilesDir()));
  }
  // A window of that key, shown or not.
  void openWindow(const std::string& key, bool showing) {
    activity->closeDialog();
    activity->openDialog = std::make_shared<droid::Dialog>(activity.get(), 0);
    if (showing) activity->openDialog->show();
    activity->windowKey = key;
  }
  static size_t requested(const NativeAudio& audio) {
    return audio.active.size() + audio.waiting.size();
  }
};

TEST(IntakeOrder, TheTargetIsCheckedAgainstTheStoredStateBeforeAnyReceiverTakesIt) {
  // clang-format off
  const std::vector<std::string> order = {
      "movement release",  "origin title",    "guild war",   "store",
      "hunts",             "party window",    "off-screen target", "receipt time", "sound cues",
      "events",            "unread reset",    "unread chat", "party invitations",
      "trade",             "vip",             "world",       "welcome",
      "action error",      "interaction",     "genesis",     "feature",
      "reply callbacks",   "inventory",       "loot window", "mail mark", "hud",
      "character board"};
  // clang-format on
  EXPECT_EQ(MainActivityProbe::handOutSteps(), order);
}

TEST_F(IntakeTest, MessagesOutsideTheWorldChangeNothing) {
  bool ran = false;
  activity->commands().replyError[5] = droid::Runnable([&] { ran = true; });
  // Held, so that no new snapshot can take its contents' address.
  const droid::JSONObject before = activity->snapshot;

  leaveWorld();
  deliver(state(), message("error"));
  EXPECT_EQ(activity->snapshot.identity(), before.identity());
  EXPECT_FALSE(ran);
  EXPECT_EQ(activity->commands().replyError.count(5), 1u);
  EXPECT_FALSE(MainActivityProbe::shownFeedback(*activity));

  // In the world the same message is taken.
  enterWorld();
  const JSONObject taken = state();
  deliver(taken, message("error"));
  EXPECT_EQ(activity->snapshot.identity(), taken.identity());
  EXPECT_TRUE(ran);

  // And after leaving, nothing again.
  leaveWorld();
  deliver(state("floor"), message("welcome"));
  EXPECT_EQ(activity->snapshot.identity(), taken.identity());
}

TEST_F(IntakeTest, WelcomeAndFloorChangesReleaseMovement) {
  struct Case {
    const char* message;
    const char* player;
    bool released;
    bool welcomed;
  };
  const Case cases[] = {
      {"welcome", "", true, true},  // the same floor
      {"welcome", "floor", true, true},
      {"plain", "floor", true, false},
      {"plain", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.message) + " " + c.player);
    activity->snapshot = state();
    activity->commands().moving = true;
    activity->commands().heldDirection = {1, 0};
    activity->commands().heldDirectionKeys = {21};
    activity->commands().lastViewport = {20, 15};
    // The chat history is known and three messages are unread.
    MainActivityProbe::chatUnread(*activity)->reset();
    MainActivityProbe::chatUnread(*activity)->accept(state(), std::nullopt);
    MainActivityProbe::chatUnread(*activity)->total = 3;

    deliver(state(c.player), message(c.message));
    EXPECT_EQ(!activity->commands().moving, c.released);
    EXPECT_EQ(activity->commands().heldDirection == std::make_pair(0, 0), c.released);
    EXPECT_EQ(activity->commands().heldDirectionKeys.empty(), c.released);
    // A welcome forgets the viewport, so that it goes out again unchanged,
    // and starts the unread counts over from the state's 30 messages.
    EXPECT_EQ(activity->commands().lastViewport == std::make_pair(0, 0), c.welcomed);
    EXPECT_EQ(MainActivityProbe::chatUnread(*activity)->count(), c.welcomed ? 0 : 3);
    EXPECT_EQ(MainActivityProbe::chatUnread(*activity)->seenIds.size(), 30u);
  }
}

TEST_F(IntakeTest, AGuildWarThatStartsOrHoldsThePlayerStopsWhatTheyWereDoing) {
  struct Case {
    const char* before;  // the player's "gvg", empty for none
    const char* after;
    bool stops;
  };
  const Case cases[] = {
      {"", R"({"id": "w1", "side": 0})", true},
      {R"({"id": "w1", "side": 0})", "", true},
      {R"({"id": "w1", "side": 0})", R"({"id": "w2", "side": 0})", true},
      {R"({"id": "w1", "side": 0})", R"({"id": "w1", "side": -1})", true},
      {R"({"id": "w1", "side": -1})", R"({"id": "w1", "side": 1})", true},
      {R"({"id": "w1", "side": 0})", R"({"id": "w1", "side": 0, "respawn": 5})", true},
      {R"({"id": "w1", "side": 1})", R"({"id": "w1", "side": 1, "phase": "result"})", true},
      {R"({"id": "w1", "side": 0, "respawn": 5})", R"({"id": "w1", "side": 0, "respawn": 3})",
       false},
      {R"({"id": "w1", "side": 0, "respawn": 5})", R"({"id": "w1", "side": 0})", false},
      {R"({"id": "w1", "side": 0})", R"({"id": "w1", "side": 0})", false},
      {"", "", false},
  };
  const auto withWar = [](const char* gvg) {
    JSONObject s = state();
    if (*gvg) s.getJSONObject("player").put("gvg", droid::Obj(JSONObject(gvg)));
    // A living player in view, so that only the war can drop the target.
    s.put("entities", droid::Obj(droid::JSONArray(
                          R"([{"id": "p9", "kind": "player", "x": 11, "y": 10, "hp": 9,
                               "maxHp": 9}])")));
    return s;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
    activity->snapshot = withWar(c.before);
    activity->commands().moving = true;
    activity->commands().heldDirection = {1, 0};
    activity->targetId = "p9";
    activity->commands().areaSelection = "s1";
    openWindow("plunder", true);
    activity->lastFeature = Json::obj("view", "gvg");

    deliver(withWar(c.after), message("plain"));
    EXPECT_EQ(!activity->commands().moving, c.stops);
    EXPECT_EQ(activity->targetId.empty(), c.stops);
    EXPECT_EQ(activity->commands().areaSelection.empty(), c.stops);
    EXPECT_EQ(activity->windowKey != "plunder", c.stops);
  }
  // Another window stays open when a war starts.
  activity->snapshot = withWar("");
  openWindow("plunder", true);
  activity->lastFeature = Json::obj("view", "arena");
  deliver(withWar(R"({"id": "w1", "side": 0})"), message("plain"));
  EXPECT_EQ(activity->windowKey, "plunder");
  activity->closeDialog();
}

TEST_F(IntakeTest, TheWorldViewGetsTheArrivalOnItsOwnClock) {
  // The world view paces the player's steps by the uptime clock; a state
  // stamped on any other clock would put the next step hours away.
  MainActivityProbe::worldView(*activity) = std::make_shared<WorldView>(
      activity.get(), activity->updater,
      Json::obj("characters", Json::object(test::catalog(), "characters")), JSONObject(), nullptr);
  deliver(state(), message("welcome"));
  EXPECT_EQ(WorldViewProbe::acceptTime(*activity->worldView()), droid::SystemClock::uptimeMillis());
  MainActivityProbe::worldView(*activity).reset();
}

TEST_F(IntakeTest, AfterLeavingTheTickStillReportsTheWorldViewsRateButNoArea) {
  MainActivityProbe::worldView(*activity) = std::make_shared<WorldView>(
      activity.get(), activity->updater,
      Json::obj("characters", Json::object(test::catalog(), "characters")), JSONObject(), nullptr);
  activity->worldView()->layout(0, 0, 640, 480);
  activity->worldView()->measuredRate = 42.5f;
  for (const bool inWorld : {true, false}) {
    SCOPED_TRACE(inWorld);
    inWorld ? enterWorld() : leaveWorld();
    const MainActivityProbe::TickFigures f = MainActivityProbe::tickFigures(*activity);
    EXPECT_EQ(f.fps, 42.5f);
    EXPECT_EQ(f.width, inWorld ? 640 : 0);
    EXPECT_EQ(f.height, inWorld ? 480 : 0);
    EXPECT_EQ(f.clockSteps, static_cast<long long>(activity->worldView()->animationClockSteps()));
  }
  MainActivityProbe::worldView(*activity).reset();
  EXPECT_EQ(MainActivityProbe::tickFigures(*activity).fps, 0.0f);
}

TEST_F(IntakeTest, NewChatMessagesReachTheHudBadge) {
  MainActivityProbe::buildHud(*activity, 1280, 720);
  ASSERT_TRUE(activity->hud());
  deliver(state(), message("welcome"));
  EXPECT_EQ(MainActivityProbe::chatUnread(*activity)->count(), 0);
  EXPECT_EQ(NativeHudProbe::chatBadge(*activity->hud())->getVisibility(), droid::View::GONE);

  JSONObject next = state();
  droid::JSONObject fresh;
  fresh.put("id", "m31").put("senderId", "c2").put("channel", "guild").put("text", "Oi");
  next.getJSONObject("social").getJSONArray("messages").put(fresh);
  deliver(next, message("plain"));
  EXPECT_EQ(MainActivityProbe::chatUnread(*activity)->count(), 1);
  EXPECT_EQ(NativeHudProbe::chatBadge(*activity->hud())->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(NativeHudProbe::chatBadge(*activity->hud())->text.toString(), "1");
}

TEST_F(IntakeTest, ARepliedErrorRunsOnlyItsErrorCallback) {
  activity->audio = makeAudio();
  std::vector<std::string> ran;
  activity->commands().replySuccess[5] = droid::Runnable([&] { ran.push_back("success 5"); });
  activity->commands().replyError[5] = droid::Runnable([&] { ran.push_back("error 5"); });
  activity->commands().replySuccess[6] = droid::Runnable([&] { ran.push_back("success 6"); });
  activity->commands().replyError[6] = droid::Runnable([&] { ran.push_back("error 6"); });
  const size_t cues = requested(*activity->audio);

  deliver(state(), message("error"));
  EXPECT_EQ(ran, std::vector<std::string>{"error 5"});
  EXPECT_EQ(activity->commands().replySuccess.count(5) + activity->commands().replyError.count(5),
            0u);
  EXPECT_EQ(requested(*activity->audio), cues + 1);  // "fail"
  ASSERT_TRUE(MainActivityProbe::shownFeedback(*activity));
  EXPECT_TRUE(MainActivityProbe::shownFeedback(*activity)->error);
  EXPECT_EQ(MainActivityProbe::shownFeedback(*activity)->text,
            "Não foi possível coletar 2 × Arco d’Élfico – raro por falta de capacidade.");

  // A number nobody waits for runs nothing; a reply without "error" runs
  // the success entry.
  JSONObject unknown = message("plain");
  unknown.put("reply", 77);
  deliver(state(), unknown);
  EXPECT_EQ(ran.size(), 1u);
  JSONObject success = message("plain");
  success.put("reply", 6);
  deliver(state(), success);
  EXPECT_EQ(ran, (std::vector<std::string>{"error 5", "success 6"}));
  EXPECT_TRUE(activity->commands().replySuccess.empty());
  EXPECT_TRUE(activity->commands().replyError.empty());
}

TEST_F(IntakeTest, ALaggingUiThreadKeepsAFewStatesAndAnswersEveryReply) {
  // Twenty frames of about 2 MB each arrive before the UI thread takes any.
  std::vector<int> ran;
  for (int i = 1; i <= 20; ++i) {
    activity->commands().replySuccess[i] = droid::Runnable([&ran, i] { ran.push_back(i); });
  }
  auto padded = [](int tick) {
    JSONObject s = state();
    droid::JSONArray padding;
    for (int k = 0; k < 20000; ++k) padding.put(droid::Obj(std::string(64, 'a' + k % 26)));
    s.put("padding", droid::Obj(padding));
    s.getJSONObject("player").put("hp", tick);
    return s;
  };
  // What the twenty frames and their states take when all of them are held,
  // as each waited whole before.
  const size_t whole = ::test::HeapPeak::of([&] {
    std::vector<std::pair<JSONObject, JSONObject>> held;
    for (int i = 1; i <= 20; ++i) {
      JSONObject frame = Json::obj("reply", i);
      frame.put("state", droid::Obj(padded(i)));
      held.emplace_back(padded(i), frame);
    }
  });
  const size_t peak = ::test::HeapPeak::of([&] {
    for (int i = 1; i <= 20; ++i) {
      JSONObject frame = Json::obj("reply", i);
      frame.put("state", droid::Obj(padded(i)));
      activity->message(padded(i), frame);
    }
  });
  if (::test::HeapPeak::available()) {
    // Three full states with their frames, and the one being made: about a
    // fifth of them all.
    EXPECT_LT(peak * 3, whole) << "peak " << peak << " of " << whole;
  }
  for (int turn = 0; turn < 40 && ran.size() < 20; ++turn) advance(0);
  std::vector<int> all;
  for (int i = 1; i <= 20; ++i) all.push_back(i);
  EXPECT_EQ(ran, all);
  EXPECT_EQ(Json::object(activity->snapshot, "player").optInt("hp", 0), 20);
}

TEST_F(IntakeTest, RepliesOfReplacedStatesRunInTheTurnOfTheNextState) {
  // Five frames before the UI thread takes any: the first two keep only
  // their replies, the last three their states.
  std::vector<int> ran;
  for (int i = 1; i <= 5; ++i) {
    activity->commands().replySuccess[i] = droid::Runnable([&ran, i] { ran.push_back(i); });
    JSONObject s = state();
    s.getJSONObject("player").put("hp", i);
    activity->message(s, Json::obj("reply", i));
  }
  // What waits on the loop is the activity's one taker, made once.
  ASSERT_TRUE(
      droid::Looper::getMainLooper()->remove(MainActivityProbe::stateTaker(*activity), nullptr));
  activity->handler.post(MainActivityProbe::stateTaker(*activity));

  // A replaced state takes no turn of the loop: the first turn answers both
  // and hands out the first state kept; then one state a turn.
  advance(0);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Json::object(activity->snapshot, "player").optInt("hp", 0), 3);
  advance(0);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
  advance(0);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Json::object(activity->snapshot, "player").optInt("hp", 0), 5);
}

TEST_F(IntakeTest, ErrorTextsAreInThePlayersLanguage) {
  activity->changeLanguage("en");
  deliver(state(), message("error"));
  ASSERT_TRUE(MainActivityProbe::shownFeedback(*activity));
  EXPECT_EQ(MainActivityProbe::shownFeedback(*activity)->text,
            "Could not pick up 2 × Arco d’Élfico – raro: not enough capacity.");
}

TEST_F(IntakeTest, ALostConnectionRunsEveryErrorCallbackInOrder) {
  std::vector<int> ran;
  for (int sequence : {3, 1, 2}) {
    activity->commands().replyError[sequence] =
        droid::Runnable([&ran, sequence] { ran.push_back(sequence); });
    activity->commands().replySuccess[sequence] =
        droid::Runnable([&ran, sequence] { ran.push_back(-sequence); });
  }
  activity->commands().pendingInteraction = 2;
  activity->commands().moving = true;
  activity->commands().heldDirection = {0, -1};

  activity->status(true);
  advance(0);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(activity->commands().replyError.size(), 3u);

  activity->status(false);
  advance(0);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(activity->commands().replySuccess.empty());
  EXPECT_TRUE(activity->commands().replyError.empty());
  EXPECT_EQ(activity->commands().pendingInteraction, 0);
  EXPECT_FALSE(activity->commands().moving);
  EXPECT_EQ(activity->commands().heldDirection, std::make_pair(0, 0));
}

TEST_F(IntakeTest, InteractionsGoToTheShopsWhenAnsweredOrServed) {
  using Route = MainActivityProbe::InteractionRoute;
  struct Case {
    const char* message;
    bool replyMatched;
    const char* window;
    bool showing;
    Route route;
  };
  const Case cases[] = {
      {"interaction", true, "", false, Route::Shop},  // the player's own "interact"
      {"interaction", false, "", false, Route::None},
      {"interaction", false, "bank", true, Route::Shop},
      {"interaction", false, "blessings", true, Route::Shop},
      {"interaction", false, "bank", false, Route::None},  // not showing
      {"interaction", false, "inventory", true, Route::None},
      {"arena", false, "arena", true, Route::Arena},
      {"plain", false, "arena", true, Route::Arena},
      {"plain", false, "arena", false, Route::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.message) + " " + c.window);
    openWindow(c.window, c.showing);
    if (std::string(c.window).empty()) activity->closeDialog();
    EXPECT_EQ(MainActivityProbe::interactionRoute(*activity, message(c.message), c.replyMatched),
              c.route);
  }

  // The answer to the player's own "interact" clears the wait; another
  // reply does not.
  activity->closeDialog();
  activity->commands().pendingInteraction = 8;
  deliver(state(), message("interaction"));  // answers 9
  EXPECT_EQ(activity->commands().pendingInteraction, 8);
  activity->commands().pendingInteraction = 9;
  deliver(state(), message("interaction"));
  EXPECT_EQ(activity->commands().pendingInteraction, 0);
}

TEST_F(IntakeTest, TheHudRefreshesAtMostEvery100Milliseconds) {
  MainActivityProbe::buildHud(*activity, 1280, 720);
  const auto hp = [this] { return NativeHudProbe::hpText(*activity->hud())->text.toString(); };
  const auto withHp = [](int value) {
    JSONObject s = state();
    s.getJSONObject("player").put("hp", value);
    return s;
  };

  deliver(withHp(50), message("plain"));
  EXPECT_EQ(hp(), "50 / 120");
  const int64_t refreshed = MainActivityProbe::lastHudUpdate(*activity);

  advance(50);
  const JSONObject second = withHp(40);
  deliver(second, message("error"));
  EXPECT_EQ(hp(), "50 / 120");
  EXPECT_EQ(MainActivityProbe::lastHudUpdate(*activity), refreshed);
  // Every other step still ran for the second message.
  EXPECT_EQ(activity->snapshot.identity(), second.identity());
  ASSERT_TRUE(MainActivityProbe::shownFeedback(*activity));

  advance(51);
  deliver(withHp(30), message("plain"));
  EXPECT_EQ(hp(), "30 / 120");
  EXPECT_EQ(MainActivityProbe::lastHudUpdate(*activity), refreshed + 101);
}

// Kept with a state's "entities" array: tells the thread its contents end on.
struct EndWitness final : droid::detail::JsonMemo {
  struct Seen {
    std::mutex lock;
    bool ended = false;
    std::thread::id thread;
  };
  explicit EndWitness(std::shared_ptr<Seen> s) : seen(std::move(s)) {}
  ~EndWitness() override {
    std::lock_guard<std::mutex> hold(seen->lock);
    seen->ended = true;
    seen->thread = std::this_thread::get_id();
  }
  std::shared_ptr<Seen> seen;
};

TEST_F(IntakeTest, TheStatesAHandOutIsDoneWithEndOffTheUiThread) {
  MainActivityProbe::buildHud(*activity, 1280, 720);
  std::vector<std::shared_ptr<EndWitness::Seen>> seen;
  const auto watched = [&seen](int hp) {
    JSONObject s = state();
    s.getJSONObject("player").put("hp", hp);
    droid::JSONArray rows;
    rows.put(droid::Obj(Json::obj("id", "m1", "kind", "monster", "hp", hp, "maxHp", 90)));
    seen.push_back(std::make_shared<EndWitness::Seen>());
    droid::detail::JsonBuild::keep(rows, std::make_unique<EndWitness>(seen.back()));
    s.put("entities", rows);
    return s;
  };
  const auto ended = [&seen](size_t i) {
    std::lock_guard<std::mutex> hold(seen[i]->lock);
    return seen[i]->ended ? seen[i]->thread : std::thread::id();
  };
  // Each state refreshes the HUD, whose receivers index the rows.
  for (int hp : {70, 60, 50}) {
    advance(101);
    deliver(watched(hp), message("plain"));
  }
  MainActivityProbe::releases(*activity).drain();
  // The first state is held by no one any more, and ended off this thread;
  // the later two are still held (the stored one and the one before it).
  EXPECT_NE(ended(0), std::thread::id());
  EXPECT_NE(ended(0), std::this_thread::get_id());
  EXPECT_EQ(ended(1), std::thread::id());
  EXPECT_EQ(ended(2), std::thread::id());
  EXPECT_EQ(NativeHudProbe::hpText(*activity->hud())->text.toString(), "50 / 120");
  EXPECT_EQ(Json::array(activity->snapshot, "entities").optJSONObject(0).optInt("hp", 0), 50);

  // The states keep coming and the HUD follows them.
  advance(101);
  deliver(watched(40), message("plain"));
  MainActivityProbe::releases(*activity).drain();
  EXPECT_NE(ended(1), std::thread::id());
  EXPECT_NE(ended(1), std::this_thread::get_id());
  EXPECT_EQ(NativeHudProbe::hpText(*activity->hud())->text.toString(), "40 / 120");

  // A state between two HUD refreshes is not indexed: the hand-out after it
  // holds its last handle, and lets go of it off this thread too.
  advance(10);
  deliver(watched(30), message("plain"));
  advance(10);
  deliver(watched(20), message("plain"));
  MainActivityProbe::releases(*activity).drain();
  EXPECT_NE(ended(4), std::thread::id());
  EXPECT_NE(ended(4), std::this_thread::get_id());
  EXPECT_EQ(ended(5), std::thread::id());
  EXPECT_EQ(Json::array(activity->snapshot, "entities").optJSONObject(0).optInt("hp", 0), 20);

  // The message of a state ends off this thread as well: the hand-out
  // holds its only handle.
  JSONObject plain = message("plain");
  droid::JSONArray rows;
  rows.put(droid::Obj(Json::obj("id", "m1", "set", Json::obj("hp", 10))));
  seen.push_back(std::make_shared<EndWitness::Seen>());
  droid::detail::JsonBuild::keep(rows, std::make_unique<EndWitness>(seen.back()));
  plain.put("upsert", rows);
  rows = droid::JSONArray(nullptr);
  advance(101);
  activity->message(watched(10), std::move(plain));
  advance(0);
  advance(0);
  MainActivityProbe::releases(*activity).drain();
  EXPECT_NE(ended(6), std::thread::id());
  EXPECT_NE(ended(6), std::this_thread::get_id());
}

TEST_F(IntakeTest, DeathIsDueOnlyOutsideAGuildWar) {
  struct Case {
    const char* player;
    const char* window;
    bool due;
  };
  const Case cases[] = {
      {"dead", "", true},       {"dead", "inventory", true},
      {"dead", "death", false}, {"deadAtWar", "", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.player) + " " + c.window);
    activity->snapshot = state(c.player);
    activity->windowKey = c.window;
    EXPECT_EQ(MainActivityProbe::deathDue(*activity), c.due);
  }
  // A player without "hp" is never dead.
  activity->snapshot = state("dead");
  activity->snapshot.getJSONObject("player").remove("hp");
  activity->windowKey.clear();
  EXPECT_FALSE(MainActivityProbe::deathDue(*activity));
}

TEST_F(IntakeTest, AGenesisSectionOpensItsWindowBeforeTheReplyCallbacksRun) {
  std::string openWhenReplied;
  activity->commands().replySuccess[6] =
      droid::Runnable([&] { openWhenReplied = activity->windowKey; });
  JSONObject talk = message("plain");
  talk.put("reply", 6);
  talk.put("genesis", JSONObject(R"({"source": "npc-guia", "body": "Olá"})"));
  deliver(state(), talk);
  EXPECT_EQ(openWhenReplied, "genesis");
  EXPECT_EQ(activity->windowKey, "genesis");

  // A section that is no object opens nothing.
  activity->closeDialog();
  JSONObject odd = message("plain");
  odd.put("genesis", 5);
  deliver(state(), odd);
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_FALSE(activity->openDialog);
}

TEST_F(IntakeTest, AFailingStepLeavesTheOthersRunning) {
  // The sound player fails on every state, and it lacks the "fail" cue.
  activity->audio = makeAudio();
  activity->audio->failure =
      std::make_exception_ptr(droid::IllegalStateException("Combat audio playback failed"));
  activity->audio->cues.erase("fail");
  bool ran = false;
  activity->commands().replyError[5] = droid::Runnable([&] { ran = true; });
  activity->commands().moving = true;

  const JSONObject taken = state();
  deliver(taken, message("error"));
  // Still in the world; the steps before and after the sound cues ran.
  EXPECT_TRUE(activity->gameBuilt);
  EXPECT_EQ(activity->snapshot.identity(), taken.identity());
  EXPECT_TRUE(ran);
  ASSERT_TRUE(MainActivityProbe::shownFeedback(*activity));
  EXPECT_TRUE(MainActivityProbe::shownFeedback(*activity)->error);
  EXPECT_GE(failuresWith("game", "Combat audio playback failed"), 1);
  // A missing cue is only skipped.
  EXPECT_EQ(recorded("game", "Undefined combat sound"), 0);
}

TEST_F(IntakeTest, ConnectionFailuresAreRecordedAndShown) {
  activity->error(std::make_exception_ptr(droid::SocketTimeoutException("read timed out")));
  advance(0);
  EXPECT_EQ(failuresWith("connection", "read timed out"), 1);
  ASSERT_TRUE(MainActivityProbe::shownFeedback(*activity));
  EXPECT_TRUE(MainActivityProbe::shownFeedback(*activity)->error);
  EXPECT_EQ(MainActivityProbe::shownFeedback(*activity)->text,
            "O servidor demorou demais para responder.");
}

TEST_F(IntakeTest, AGameFailureLeavesTheWorldForTheStartErrorBoard) {
  struct Case {
    bool inFlight;  // reported from inside the handler that caught it
    const char* shown;
  };
  const Case cases[] = {{true, "transport.timeout"}, {false, "transport.request_failed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    enterWorld();
    activity->characterId = "c1";
    const droid::SocketTimeoutException slow("read timed out");
    if (c.inFlight) {
      try {
        throw slow;
      } catch (const std::exception& e) {
        activity->failure(e);
      }
    } else {
      activity->failure(slow);
    }
    advance(0);
    frame();
    advance(0);
    EXPECT_FALSE(activity->gameBuilt);
    ASSERT_TRUE(activity->screenRoot);
    const auto* text = dynamic_cast<const droid::TextView*>(
        activity->screenRoot->findViewWithTag(droid::Obj(std::string("startError.diagnostic"))));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text.toString(), activity->t(c.shown));
  }
  EXPECT_EQ(failuresWith("game", "read timed out", 2), 2);
}

TEST_F(IntakeTest, TheHudShowsTheHandedOutState) {
  content->setBackgroundColor(static_cast<int>(0xFF3C6E47u));
  MainActivityProbe::watchHud(*activity, content);
  frame();
  advance(0);
  deliver(state(), message("welcome"));
  // Two new messages and a wound, past the HUD's 100 ms.
  JSONObject next = state();
  next.getJSONObject("player").put("hp", 42);
  for (const char* id : {"m31", "m32"}) {
    droid::JSONObject fresh;
    fresh.put("id", id).put("senderId", "c3").put("channel", "trade").put("text", "3 × poção");
    next.getJSONObject("social").getJSONArray("messages").put(fresh);
  }
  advance(150);
  deliver(next, message("plain"));
  ASSERT_TRUE(activity->hud());
  testing_support::settleFrames(*host);
  const std::shared_ptr<droid::Bitmap> layer = host->layer();
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(testing_support::matchesGolden(
      *layer, ORVEK_SOURCE_DIR "/tests/game/core/golden/intake_hud.png", "intake_hud"));
}

}  // namespace
}  // namespace orvek
