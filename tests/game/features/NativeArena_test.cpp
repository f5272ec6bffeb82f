// The arena window on the real activity: its refusals, the rules and status
// texts, the duel line and its once-a-second countdown on the boot clock,
// and what the state's pushed interaction changes.
#include "game/features/NativeArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "game/common/Json.h"
#include "game/features/npc_fixture.h"
#include "game/i18n/I18n.h"
#include "game/session/GameState.h"
#include "game/support/hostile.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {
namespace {

using droid::JSONObject;

// Holds the boot clock at a known time, so that a countdown moves by exactly what a test lets
// pass. The arena's last state is static and outlives a window, which is why it has to be cleared
// between tests.
class ArenaTest : public test::NpcTest {
 protected:
  void SetUp() override {
    NpcTest::SetUp();
    droid::SystemClock::setElapsedForTesting(1000000);
  }
  // Gives the boot clock back and forgets the state received, with its time. Otherwise the next
  // test would start with this one's duel and a base from a clock that no longer holds.
  void TearDown() override {
    droid::SystemClock::resetElapsedForTesting();
    NativeArena::received = droid::JSONObject(nullptr);
    NativeArena::receivedAt = 0;
    NpcTest::TearDown();
  }
  // The arena text is pasted in as raw JSON and not as a quoted string, so a caller can also hand
  // in something that is no object, such as a string with its own quotes.
  static JSONObject master(const std::string& arena, const std::string& entityId = "npc-arena") {
    return JSONObject(R"({"entityId": ")" + entityId +
                      R"(", "role": "arena", "name": "Arena", "arena": )" + arena + "}");
  }
  // Both clocks move on: the tick is posted on uptime, counts on boot time.
  void pass(long long ms) {
    // The boot clock goes first: the ticks run inside the advance and must already read the new
    // time. The other way round they would write the seconds of before.
    droid::SystemClock::setElapsedForTesting(droid::SystemClock::elapsedRealtime() + ms);
    advance(ms);
  }
  // Gives a marker instead of failing when the window has no duel line, so that a comparison
  // reports what was there.
  std::string line() {
    auto* duel = dynamic_cast<droid::TextView*>(view("arena.duel"));
    return duel ? duel->text.toString() : "(none)";
  }
  std::string running(const std::string& clock) {
    return activity->t("main.arena.duel_running", "Ana", "Bia", clock);
  }
  // A duel already under way with 3000 ms to go, so its line starts at 0:03 and is through after
  // three ticks.
  static constexpr const char* kDuel =
      R"({"queue": 2, "duel": {"a": "Ana", "b": "Bia", "startsInMs": 0, "endsInMs": 3000}})";
};

// The refusal has to come before the window is touched: after the exception the key is still
// empty, and no half-built arena stays behind. The same master with its arena state then opens as
// usual.
TEST_F(ArenaTest, AnInteractionWithoutItsArenaStateIsRefusedBeforeAnythingIsBuilt) {
  try {
    NativeArena::render(activity.get(),
                        JSONObject(R"({"entityId": "npc-arena", "role": "arena"})"));
    ADD_FAILURE() << "rendered";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Arena window without its arena state");
  }
  EXPECT_EQ(activity->windowKey, "");
  NativeArena::render(activity.get(), master(R"({"registered": false, "queue": 3})"));
  settle();
  EXPECT_EQ(activity->windowKey, "arena");
  EXPECT_TRUE(view("arena.join"));
  EXPECT_EQ(dynamic_cast<droid::TextView*>(view("arena.status"))->text.toString(),
            activity->t("main.arena.unregistered", "3"));
  EXPECT_EQ(line(), activity->t("main.arena.duel_none"));
}

// The short name shows that the title is not cut without need; the name of 2000 letters shows that
// it is cut and not wrapped.
TEST_F(ArenaTest, ALongTitleKeepsToItsOneLine) {
  const struct {
    std::string name, shown;
    bool cut;
  } cases[] = {{"Arena", "ARENA", false}, {std::string(2000, 'W'), "WWWW", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    JSONObject interaction = master(R"({"queue": 1})");
    interaction.put("name", c.name);
    NativeArena::render(activity.get(), interaction);
    settle();
    frame();
    droid::TextView* title = nullptr;
    // Finds the title by its kind of view and the start of its text in capitals. The start is
    // enough, so the long name need not be spelled out.
    walk(root(), [&](droid::View* v) {
      auto* text = dynamic_cast<CartoonSkin::Outlined*>(v);
      if (text && text->text.toString().rfind(c.shown, 0) == 0) title = text;
    });
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(title->layout);
    EXPECT_EQ(title->layout->getLineCount(), 1);
    EXPECT_EQ(title->layout->getEllipsisCount(0) > 0, c.cut);
    activity->closeDialog();
    settle();
  }
}

// The limit comes in seconds and is shown in minutes without rounding to whole ones: 90 / 60 gives
// 1.5.
TEST_F(ArenaTest, TheRulesGiveTheLimitInMinutesAsADecimal) {
  for (const auto& [seconds, minutes] :
       {std::pair{90, 1.5}, std::pair{120, 2.0}, std::pair{0, 0.0}}) {
    NativeArena::render(activity.get(), master(R"({"countdownSeconds": 5, "limitSeconds": )" +
                                               std::to_string(seconds) + "}"));
    settle();
    EXPECT_EQ(dynamic_cast<droid::TextView*>(view("npc.greeting"))->text.toString(),
              activity->t("main.arena.rules", "5", activity->i18n->number(minutes)))
        << seconds;
  }
  // Fixes the written form of the decimal. The loop compares two uses of the same formatter and
  // would not notice a change in it.
  EXPECT_EQ(activity->i18n->number(1.5), "1.5");
}

// Part seconds count as whole ones: 1 ms before the start shows 1, and 61001 ms shows 62 seconds,
// 1:02. Minutes run past the hour, so 3600000 ms is 60:00, and a time already gone stays at 0:00.
TEST_F(ArenaTest, TheDuelLineCountsUpToTheStartThenDownToTheEnd) {
  const long long base = droid::SystemClock::elapsedRealtime();
  struct Case {
    const char* duel;
    std::string shown;
  } cases[] = {
      {R"({"a": "Ana", "b": "Bia", "startsInMs": 1, "endsInMs": 5000})",
       activity->t("main.arena.duel_starting", "Ana", "Bia", "1")},
      {R"({"a": "Ana", "b": "Bia", "startsInMs": 0, "endsInMs": 61001})", running("1:02")},
      {R"({"a": "Ana", "b": "Bia", "endsInMs": 3600000})", running("60:00")},
      {R"({"a": "Ana", "b": "Bia", "endsInMs": -5})", running("0:00")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NativeArena::duel(activity.get(), JSONObject(c.duel), base), c.shown) << c.duel;
  }
  // The second argument is the clock reading at which the time was told. With 1000 ms gone since,
  // 500 is used up and held at 0, while 1500 leaves 500.
  EXPECT_EQ(NativeArena::left(500, base - 1000), 0);
  EXPECT_EQ(NativeArena::left(1500, base - 1000), 500);
}

TEST_F(ArenaTest, HostileNumbersHoldAtTheEndsOfTheirRange) {
  const long long base = droid::SystemClock::elapsedRealtime();
  for (const test::HostileValue& hostile : test::hostileNumbers()) {
    for (const char* key :
         {"startsInMs", "endsInMs", "queue", "position", "countdownSeconds", "limitSeconds"}) {
      SCOPED_TRACE(std::string(hostile.name) + " as " + key);
      JSONObject arena(R"({"registered": true, "position": 1, "queue": 2, "countdownSeconds": 5,
          "limitSeconds": 60, "duel": {"a": "Ana", "b": "Bia", "startsInMs": 0, "endsInMs": 3000}})");
      const std::string k = key;
      // The two times belong to the duel object inside the arena, the other keys to the arena
      // itself. A value that the JSON refuses is skipped.
      if (!test::put(k == "startsInMs" || k == "endsInMs" ? arena.optJSONObject("duel") : arena,
                     key, hostile.value)) {
        continue;
      }
      activity->closeDialog();
      // Forgets the state of the value before, so that this render starts a countdown of its own.
      NativeArena::received = JSONObject(nullptr);
      NativeArena::render(activity.get(), master(arena.toString()));
      settle();
      ASSERT_EQ(activity->windowKey, "arena");
      EXPECT_FALSE(line().empty());
      // Counts of none or more, the place at most the queue's length, times
      // under a day.
      const I18n& i18n = *activity->i18n;
      const long long queue = std::clamp(arena.optLong("queue", 0), 0LL, 999999999LL);
      // The place is held to the queue and not to a fixed top: with a queue of 2, a place of 1000
      // must read 2, and with a queue held at 0 the place is 0 too.
      EXPECT_EQ(dynamic_cast<droid::TextView*>(view("arena.status"))->text.toString(),
                activity->t("main.arena.registered",
                            i18n.integer(std::clamp(arena.optLong("position", 0), 0LL, queue)),
                            i18n.integer(queue)));
      // A day has 86400 seconds, so 86399 is the longest time shown; a negative or wrongly typed
      // one gives 0.
      const auto day = [&](const char* name) {
        return std::clamp(arena.optLong(name, 0), 0LL, 86399LL);
      };
      EXPECT_EQ(dynamic_cast<droid::TextView*>(view("npc.greeting"))->text.toString(),
                activity->t("main.arena.rules", i18n.integer(day("countdownSeconds")),
                            i18n.number(static_cast<double>(day("limitSeconds")) / 60.0)));
      // Lets a second pass so that the tick, too, meets the hostile value, not just the first
      // drawing.
      pass(1000);
      EXPECT_NO_THROW(NativeArena::duel(activity.get(), arena.optJSONObject("duel"), base));
    }
  }
  // Not a number never reaches a reader: the JSON values refuse it.
  EXPECT_FALSE(test::put(JSONObject(), "endsInMs", std::nan("")));
  // The far end of the clock: a duel of 2^63 - 1 ms shows under a day, as
  // does its start.
  const long long most = std::numeric_limits<long long>::max();
  const long long now = droid::SystemClock::elapsedRealtime();
  EXPECT_EQ(
      NativeArena::duel(activity.get(), Json::obj("a", "Ana", "b", "Bia", "endsInMs", most), now),
      running("1439:59"));
  EXPECT_EQ(
      NativeArena::duel(activity.get(), Json::obj("a", "Ana", "b", "Bia", "startsInMs", most), now),
      activity->t("main.arena.duel_starting", "Ana", "Bia", activity->i18n->integer(86399)));
  // The sum held at the end of the range, less the time on the clock.
  EXPECT_EQ(NativeArena::left(most, most), most - droid::SystemClock::elapsedRealtime());
  // The lowest number plus -1 would run out of the range at its lower end. The sum is held there,
  // and what is left of it is 0.
  EXPECT_EQ(NativeArena::left(std::numeric_limits<long long>::min(), -1), 0);
}

// Goes in through the shop, the way an interaction takes to the arena, and not through the
// window's own render. A member of the wrong type must count as absent: "sim" is not true, and a
// duel of 5 is no duel.
TEST_F(ArenaTest, WronglyTypedMembersOpenTheWindowAtTheirDefaults) {
  struct Case {
    const char* arena;
    const char* status;  // "registered", "unregistered" with the queue shown, or "dueling"
    const char* duel;    // the duel line, or "none"
  } cases[] = {
      {R"({"registered": "sim", "queue": {}, "countdownSeconds": [], "limitSeconds": "x"})",
       "unregistered", "none"},
      {R"({"registered": true, "position": "primeiro", "queue": 4, "duel": 5})", "registered",
       "none"},
      {R"({"queue": 4, "duel": {"a": "Ana", "b": "Bia", "startsInMs": "logo", "endsInMs": [1]}})",
       "dueling", "0:00"},
      // An arena state that is no object is an empty one; a registration
      // without its place takes the place's default.
      {R"("texto")", "unregistered", "none"},
      {R"({"registered": true, "position": null, "queue": 4})", "registered", "none"},
      {R"({"registered": true, "duel": 5})", "registered", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arena);
    activity->closeDialog();
    settle();
    NativeArena::received = JSONObject(nullptr);
    shops().shop(master(c.arena));
    settle();
    ASSERT_EQ(activity->windowKey, "arena");
    // The queue expected is read off the case's own text: those that give it say 4, the others
    // fall back to 0.
    const std::string queue =
        std::string(c.arena).find("\"queue\": 4") != std::string::npos ? "4" : "0";
    // While a duel is on, the window has no status line, so its absence is what is checked here.
    if (std::string(c.status) == "dueling") {
      EXPECT_FALSE(view("arena.status"));
    } else {
      EXPECT_EQ(dynamic_cast<droid::TextView*>(view("arena.status"))->text.toString(),
                std::string(c.status) == "registered"
                    ? activity->t("main.arena.registered", "0", queue)
                    : activity->t("main.arena.unregistered", queue));
    }
    EXPECT_EQ(line(), std::string(c.duel) == "none" ? activity->t("main.arena.duel_none")
                                                    : running(c.duel));
  }
}

// The time comes from the boot clock at each tick: after one second the line shows 2, and after
// two more 0.
TEST_F(ArenaTest, TheTickRunsOnceASecondAndStopsAfterTheEnd) {
  NativeArena::render(activity.get(), master(kDuel));
  settle();
  EXPECT_EQ(line(), running("0:03"));
  pass(1000);
  EXPECT_EQ(line(), running("0:02"));
  pass(2000);
  EXPECT_EQ(line(), running("0:00"));
  // Ended: nothing writes the line any more.
  dynamic_cast<droid::TextView*>(view("arena.duel"))->setText("kept");
  pass(3000);
  EXPECT_EQ(line(), "kept");
}

// What counts is the identity of the object, not its contents. Rendering the same one again after
// 2000 ms goes on at 3000 - 2000 = 1000 ms, or 0:01; an equal but new one is news from the server
// and starts again at 0:03.
TEST_F(ArenaTest, TheSameObjectKeepsItsBaseAndAnEqualNewOneRestarts) {
  const JSONObject interaction = master(kDuel);
  NativeArena::render(activity.get(), interaction);
  settle();
  pass(2000);
  NativeArena::render(activity.get(), interaction);
  settle();
  EXPECT_EQ(line(), running("0:01"));
  NativeArena::render(activity.get(), master(kDuel));
  settle();
  EXPECT_EQ(line(), running("0:03"));
}

TEST_F(ArenaTest, ClosingTheWindowStopsTheTick) {
  NativeArena::render(activity.get(), master(kDuel));
  settle();
  auto* duel = dynamic_cast<droid::TextView*>(view("arena.duel"));
  // Keeps the view alive past the window. Closing lets go of it, and the line could not be read
  // afterwards without this reference.
  const std::shared_ptr<droid::View> held = duel->shared_from_this();
  activity->closeDialog();
  settle();
  duel->setText("closed");
  // The duel has three seconds left at this point, so a tick still posted would fall due here and
  // write over the text.
  pass(1000);
  EXPECT_EQ(duel->text.toString(), "closed");
}

// A pushed interaction must match in both entity and role. The first differs in the entity, the
// second in the role, and the third state brings none.
TEST_F(ArenaTest, APushedInteractionOfAnotherMasterRoleOrNoneChangesNothing) {
  open(master(kDuel));
  ASSERT_EQ(activity->windowKey, "arena");
  droid::View* built = view("arena.status");
  const JSONObject shown = activity->interaction;
  for (const char* state :
       {R"({"interaction": {"entityId": "npc-arena-2", "role": "arena", "arena": {}}})",
        R"({"interaction": {"entityId": "npc-arena", "role": "bank", "arena": {}}})", R"({})"}) {
    handOut(R"({"state": )" + std::string(state) + "}");
    EXPECT_EQ(view("arena.status"), built) << state;
    // Compares identities, so a copy put in the place of the interaction would be noticed even
    // with equal contents.
    EXPECT_EQ(activity->interaction.identity(), shown.identity()) << state;
  }
  // The same master's state renders the window again.
  handOut(R"({"state": {"interaction": {"entityId": "npc-arena", "role": "arena", "name": "A",
      "arena": {"registered": true, "position": 1, "queue": 1}}}})");
  EXPECT_NE(view("arena.status"), built);
  EXPECT_TRUE(view("arena.leave"));
}

// The window follows the master's state the client holds: a frame that
// brought the new state and was replaced on its way (the UI thread behind
// the connection) keeps none of it, and the frames after it say nothing new
// of the master; the window still shows what the state says.
TEST_F(ArenaTest, TheWindowFollowsTheStateThroughReplacedFrames) {
  enterWorld();
  // Starts in the queue with the duel five seconds away, so the window offers to leave.
  const JSONObject queued = master(
      R"({"registered": true, "position": 1, "queue": 1,
          "duel": {"a": "Ana", "b": "Bia", "startsInMs": 5000, "endsInMs": 125000}})");
  JSONObject before = Json::obj("player", Json::obj(), "interaction", queued);
  activity->snapshot = before;
  open(queued);
  ASSERT_EQ(activity->windowKey, "arena");
  EXPECT_TRUE(view("arena.leave"));
  // The duel has begun: out of the queue, the duel's clock running.
  const JSONObject started = master(
      R"({"registered": false, "queue": 0,
          "duel": {"a": "Ana", "b": "Bia", "startsInMs": 0, "endsInMs": 120000}})");
  // The first argument is the whole state the client holds, the second what this frame alone
  // brought. This is the one frame here that tells of the begun duel.
  activity->message(Json::obj("player", Json::obj(), "interaction", started),
                    Json::obj("state", Json::obj("interaction", started)));
  // Four more frames arrive before the UI thread has run. They bring just the player, while the
  // state held still has the begun duel; a window that looked at the frames alone would stay in
  // the queue.
  for (int i = 0; i < 4; ++i)
    activity->message(Json::obj("player", Json::obj("x", i), "interaction", started),
                      Json::obj("state", Json::obj("player", Json::obj("x", i))));
  settle();
  // In the duel: the card says it and offers no queue.
  for (const char* tag : {"arena.join", "arena.leave", "arena.status"}) {
    EXPECT_FALSE(view(tag)) << tag;
  }
  EXPECT_EQ(line(), running("2:00"));
  // Later states that say nothing new of it leave it as it is.
  droid::View* built = view("arena.duel");
  activity->message(Json::obj("player", Json::obj("x", 9), "interaction", started),
                    Json::obj("state", Json::obj("player", Json::obj("x", 9))));
  settle();
  // The very same view must still be there: a rebuild at every player update would replace the
  // window under the player's hands.
  EXPECT_EQ(view("arena.duel"), built);
}

// With no connection the request cannot go out. The button has to stay enabled so that the player
// can try again, and a notice tells of the wait.
TEST_F(ArenaTest, JoiningOfflineLeavesTheButtonEnabled) {
  enterWorld();
  open(master(R"({"queue": 0})"));
  auto* join = dynamic_cast<droid::Button*>(view("arena.join"));
  ASSERT_TRUE(join);
  join->performClick();
  EXPECT_TRUE(join->isEnabled());
  EXPECT_EQ(notice(), "info:" + activity->t("main.connection.waiting"));
}

}  // namespace
}  // namespace orvek
