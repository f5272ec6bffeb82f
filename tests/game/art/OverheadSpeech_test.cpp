/*
 * Feeds hand-built game states to OverheadSpeech and checks which chat and monster lines become
 * bubbles, how long they live and how they wrap. A state goes in through accept() with a welcome
 * flag and a time, and speech() or shown() reads the bubbles back for a given time. Time is a
 * plain argument in milliseconds, so nothing waits. The first state is taken as old news, which is
 * why tests that expect a bubble accept an earlier state first. Reading also removes expired
 * bubbles, so the order of calls matters.
 */
#include "game/art/OverheadSpeech.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/Json.h"

namespace orvek {
namespace {

using Lines = std::vector<std::string>;

droid::JSONObject message(const std::string& id, const std::string& sender, const std::string& text,
                          const std::string& channel = "local") {
  return Json::obj("id", id, "senderId", sender, "text", text, "channel", channel);
}

// Builds the two places lines are read from, the chat list under "social" and the "combatEvents"
// array; both are present even when empty.
droid::JSONObject state(std::vector<droid::JSONObject> messages,
                        std::vector<droid::JSONObject> events = {}) {
  droid::JSONArray list, combat;
  for (auto& m : messages) list.put(m);
  for (auto& e : events) combat.put(e);
  return Json::obj("social", Json::obj("messages", list), "combatEvents", combat);
}

// The id is a general value because the tests send it as text ("7") and as a number (5).
droid::JSONObject say(const droid::Obj& id, const std::string& source, const std::string& text) {
  droid::JSONObject e = Json::obj("type", "monster_say", "sourceId", source, "effectId", text);
  e.put("id", id);
  return e;
}

Lines linesOf(OverheadSpeech& s, const std::string& key, int64_t now) {
  auto bubble = s.speech(key, now);
  return bubble ? bubble->lines : Lines{"<none>"};
}

TEST(OverheadSpeech, FirstStatePrimesAndLaterOnesShow) {
  OverheadSpeech s;
  s.accept(state({message("m1", "p1", "old news")}), false, 1000);
  // m1 was already there in the first state, so it is remembered as seen but not shown.
  EXPECT_EQ(s.speech("p1", 1000), nullptr);
  s.accept(state({message("m1", "p1", "old news"), message("m2", "p1", "  hello there ")}), false,
           2000);
  EXPECT_EQ(linesOf(s, "p1", 2000), (Lines{"hello there"}));
  // The same id again shows nothing new.
  s.accept(state({message("m2", "p1", "hello again")}), false, 3000);
  // The repeated id neither replaces the text nor restarts the five seconds: the start is still
  // 2000.
  EXPECT_EQ(s.speech("p1", 3000)->start, 2000);
  // The later of two messages of one sender holds the bubble.
  s.accept(state({message("m3", "p1", "first"), message("m4", "p1", "second")}), false, 3500);
  EXPECT_EQ(linesOf(s, "p1", 3500), (Lines{"second"}));
}

TEST(OverheadSpeech, WelcomeDropsBubblesAndMarksWhatItHolds) {
  OverheadSpeech s;
  s.accept(state({}), false, 0);
  s.accept(state({message("a", "p1", "hi")}), false, 100);
  ASSERT_NE(s.speech("p1", 100), nullptr);
  // With the flag set, p1's live bubble goes, and the ids b and 7 are remembered without being
  // shown.
  s.accept(state({message("b", "p2", "yo")}, {say("7", "m9", "grr")}), true, 200);
  EXPECT_EQ(s.speech("p1", 200), nullptr);
  s.accept(state({message("b", "p2", "yo")}, {say("7", "m9", "grr")}), false, 300);
  EXPECT_EQ(s.speech("p2", 300), nullptr);
  // Monster bubbles are stored under "monster:" and the source id, apart from the plain sender ids
  // of chat.
  EXPECT_EQ(s.speech("monster:m9", 300), nullptr);
}

TEST(OverheadSpeech, MessagesThatNeverShow) {
  OverheadSpeech s;
  s.accept(state({}), false, 0);
  // Four reasons to stay silent: a channel that is not spoken, no sender, blank text, and no id.
  s.accept(state({message("a", "p1", "party plans", "party"), message("b", "", "no sender"),
                  message("c", "p3", "   "), message("", "p4", "no id")}),
           false, 100);
  for (const char* key : {"p1", "", "p3", "p4"}) EXPECT_EQ(s.speech(key, 100), nullptr) << key;
  // Not reconsidered when they come again.
  s.accept(state({message("a", "p1", "party plans", "global")}), false, 200);
  EXPECT_EQ(s.speech("p1", 200), nullptr);
  // A fresh id on the same channel does show, so the silence just before came from the remembered
  // id and not from the channel.
  s.accept(state({message("d", "p1", "global words", "global")}), false, 300);
  EXPECT_EQ(linesOf(s, "p1", 300), (Lines{"global words"}));
}

TEST(OverheadSpeech, MonsterLines) {
  OverheadSpeech s;
  s.accept(state({}), false, 0);
  droid::JSONObject noId = Json::obj("type", "monster_say", "sourceId", "m1", "effectId", "roar");
  // Three events in one state: one without an id still speaks, one has empty text, and one of
  // another type is ignored.
  s.accept(state({}, {noId, say(5, "m2", ""), Json::obj("type", "hit", "id", 6)}), false, 100);
  EXPECT_EQ(linesOf(s, "monster:m1", 100), (Lines{"roar"}));
  EXPECT_EQ(linesOf(s, "monster:m2", 100), Lines{});  // an empty line gives an empty bubble
  // A second event without an id is "boss:" again: already seen.
  droid::JSONObject again = Json::obj("type", "monster_say", "sourceId", "m3", "effectId", "hiss");
  s.accept(state({}, {again}), false, 200);
  EXPECT_EQ(s.speech("monster:m3", 200), nullptr);
  // Chat and monster ids are kept apart.
  s.accept(state({message("5", "p1", "five")}), false, 300);
  EXPECT_EQ(linesOf(s, "p1", 300), (Lines{"five"}));
}

TEST(OverheadSpeech, BubblesLiveFiveSeconds) {
  OverheadSpeech s;
  s.accept(state({}), false, 0);
  s.accept(state({message("a", "p1", "hi"), message("b", "p2", "yo")}), false, 1000);
  // A bubble started at 1000 is alive at age 4999 and gone at age 5000.
  EXPECT_NE(s.speech("p1", 5999), nullptr);
  EXPECT_EQ(s.speech("p1", 6000), nullptr);
  // Asking again for a time when it was alive proves that the read at 6000 erased the entry and
  // did not merely hide it.
  EXPECT_EQ(s.speech("p1", 1000), nullptr) << "the old entry is gone";
  // The sweep at the end of a state drops old bubbles too.
  s.accept(state({}), false, 6000);
  // p2 was not read in between, so the accept at 6000 alone can have removed it.
  EXPECT_EQ(s.speech("p2", 1000), nullptr);

  const OverheadSpeech::Speech bubble{{"x"}, 1000, "p1"};
  // Alpha rises over the first 200 ms and falls over the last 250: age 100 gives 100/200 = 0.5,
  // age 4875 gives 125/250 = 0.5 and age 4999 gives 1/250 = 0.004. Outside the life it is 0.
  const std::pair<int64_t, double> alphas[] = {{0, 0},     {100, .5},    {200, 1},  {4750, 1},
                                               {4875, .5}, {4999, .004}, {5000, 0}, {-1, 0}};
  for (const auto& [age, alpha] : alphas) EXPECT_DOUBLE_EQ(bubble.alpha(1000 + age), alpha) << age;
}

TEST(OverheadSpeech, AFramesBubblesAreTakenOnceAndFoundByTheirSpeaker) {
  OverheadSpeech s;
  s.accept(state({}), false, 0);
  s.accept(state({message("a", "p1", "hi"), message("b", "p2", "yo")}, {say(7, "m9", "grr")}),
           false, 1000);
  std::vector<OverheadSpeech::Shown> shown;
  s.shown(2000, shown);
  EXPECT_EQ(shown.size(), 3u);
  // The keys that must miss are near ones: a prefix, a trailing space, and a monster id without
  // "monster:".
  const std::pair<const char*, Lines> found[] = {
      {"p1", {"hi"}},    {"p2", {"yo"}},      {"monster:m9", {"grr"}}, {"m9", {"<none>"}},
      {"p", {"<none>"}}, {"p1 ", {"<none>"}}, {"", {"<none>"}}};
  for (const auto& [key, lines] : found) {
    const OverheadSpeech::Speech* said = OverheadSpeech::find(shown, key);
    EXPECT_EQ(said ? said->lines : Lines{"<none>"}, lines) << key;
  }
  // Taken again five seconds on: the old ones are gone from the store too.
  s.accept(state({message("c", "p3", "late")}), false, 4000);
  // The same vector is passed again and its old content is replaced. At 6000 the bubbles from 1000
  // are exactly 5000 old, while p3's is 2000 old.
  s.shown(6000, shown);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(OverheadSpeech::find(shown, "p3")->lines, (Lines{"late"}));
  EXPECT_EQ(OverheadSpeech::find(shown, "p1"), nullptr);
  EXPECT_EQ(s.speech("p1", 1000), nullptr);
  s.shown(9000, shown);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(OverheadSpeech::find(shown, "p3"), nullptr);
  // A crowd talking: each speaker's own line.
  std::vector<droid::JSONObject> crowd;
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    crowd.push_back(message("crowd" + n, "speaker" + n, "line " + n));
  }
  s.accept(state(crowd), false, 10000);
  s.shown(10000, shown);
  ASSERT_EQ(shown.size(), 40u);
  // Keys such as speaker1 and speaker10 share a prefix, so the search must compare whole keys.
  for (int i = 0; i < 40; ++i) {
    const OverheadSpeech::Speech* said = OverheadSpeech::find(shown, "speaker" + std::to_string(i));
    EXPECT_EQ(said ? said->lines : Lines{"<none>"}, Lines{"line " + std::to_string(i)}) << i;
  }
}

TEST(OverheadSpeech, ForgetsTheOldestOf513Ids) {
  OverheadSpeech s;
  s.accept(state({}), false, 0);
  std::vector<droid::JSONObject> many;
  // 513 is one more than is remembered, so id0, the oldest, drops out and id1 stays.
  for (int i = 0; i < 513; ++i) many.push_back(message("id" + std::to_string(i), "p", "t"));
  s.accept(state(many), false, 100);
  // id1 is tried before id0, because taking id0 in again would push the next oldest out. The new
  // sender q keeps p's bubble out of the check.
  s.accept(state({message("id1", "q", "kept")}), false, 200);
  EXPECT_EQ(s.speech("q", 200), nullptr);
  s.accept(state({message("id0", "q", "new again")}), false, 300);
  EXPECT_EQ(linesOf(s, "q", 300), (Lines{"new again"}));
}

TEST(OverheadSpeech, Wrapping) {
  const std::string a26(26, 'a');
  struct Case {
    std::string text;
    Lines lines;
  };
  // Lines hold 26 characters and there are at most three. A longer word is cut hard, and a word
  // that does not fit moves down: "aaaa bbbb cccc dddd eeee" is 24 long and " ffff" would make 29.
  // Text left over after the third line cuts it to 25 characters plus an ellipsis, and a space at
  // the cut is dropped, as after the x.
  const Case cases[] = {
      {"", {}},
      {" \t ", {}},
      {a26, {a26}},
      {a26 + "b", {a26, "b"}},
      {"aaaa bbbb cccc dddd eeee ffff", {"aaaa bbbb cccc dddd eeee", "ffff"}},
      {a26 + " " + a26 + " " + a26 + " tail", {a26, a26, std::string(25, 'a') + "\u2026"}},
      {a26 + " " + a26 + " 0123456789 " + a26, {a26, a26, "0123456789\u2026"}},
      {a26 + " " + a26 + " abcdefghijklmnopqrstuvwx y " + a26,
       {a26, a26, "abcdefghijklmnopqrstuvwx\u2026"}},
      // A pair of surrogates is one character and is never split.
      {std::string(25, 'a') + "\U0001F600" + "b", {std::string(25, 'a') + "\U0001F600", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(OverheadSpeech::wrap(c.text), c.lines) << c.text;
  // Counts characters and not UTF-16 units: the emoji is two units but adds 1.
  EXPECT_EQ(OverheadSpeech::length("a\U0001F600b"), 3);
}

TEST(OverheadSpeech, KeysAndChannels) {
  EXPECT_EQ(OverheadSpeech::key(Json::obj("id", "p7", "characterId", "c2")), "p7/c2");
  // The slash stays when there is no character id.
  EXPECT_EQ(OverheadSpeech::key(Json::obj("id", "p7")), "p7/");
  EXPECT_TRUE(OverheadSpeech::spoken("global"));
  EXPECT_TRUE(OverheadSpeech::spoken("local"));
  // Channel names must match exactly, including case.
  for (const char* c : {"Global", "party", "", "guild"}) EXPECT_FALSE(OverheadSpeech::spoken(c));
}

}  // namespace
}  // namespace orvek
