// The community polls and events through the real activity against scripted
// web routes: what a fetch shows, which replies are dropped, and what the
// buttons post.
#include "game/features/Community.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "droid/view/buttons.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/core/activity_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/net/Api.h"
#include "game/net/NetTestSupport.h"
#include "game/support/content_store.h"
#include "game/windows/NativeGameMenu.h"
#include "support/heap_peak.h"
#include "support/view_tree.h"

namespace orvek {
namespace {

droid::JSONObject reply(int status, const std::string& body) {
  droid::JSONObject r;
  r.put("status", status);
  r.put("body", body);
  return r;
}

constexpr const char* kOffer = R"({"polls": [{"id": "p1", "question": "Qual festa?",
    "options": [{"label": "Colheita", "choice": 1}, {"label": "Lanternas"}]}],
    "events": [{"id": "e1", "name": "Torneio", "description": "No prado.", "joined": true}]})";

class CommunityTest : public test::ActivityTest {
 protected:
  // The replies of the fetch in turn; the posts answer {}.
  virtual std::vector<droid::JSONObject> fetches() const { return {reply(200, kOffer)}; }
  void configure(MainActivity::Setup& setup) override {
    droid::JSONObject routes;
    droid::JSONArray list;
    for (const droid::JSONObject& r : fetches()) list.put(droid::Obj(r));
    routes.put("/api/game/community", droid::Obj(list));
    droid::JSONArray ok;
    ok.put(droid::Obj(reply(200, "{}")));
    routes.put("/api/game/community/vote", droid::Obj(ok));
    routes.put("/api/game/community/participate", droid::Obj(ok));
    droid::JSONObject script;
    script.put("routes", droid::Obj(routes));
    server = std::make_unique<test::TestServer>(script);
    setup.apiBase = server->base();
    setup.trustFile = server->dir.file("ca.pem");
    store.putWorldHudArt();
    setup.updater = store.install();
  }
  void SetUp() override {
    ActivityTest::SetUp();
    activity->i18n->setLanguage("en");
    enterWorld();
    activity->characterId = "c1";
  }
  void TearDown() override {
    activity->closeDialog();
    advance(0);
    ActivityTest::TearDown();
  }
  // Runs the looper until the server has seen `count` requests of the path
  // and their replies are in, then 400 ms on.
  void answered(const std::string& path, size_t count) {
    ASSERT_TRUE(waitFor([&] { return sent(path).size() >= count; }));
    ASSERT_TRUE(repliesTakenIn());
    for (int i = 0; i < 20; ++i) advance(20);
  }
  std::vector<droid::JSONObject> sent(const std::string& path) const {
    std::vector<droid::JSONObject> out;
    for (const droid::JSONObject& r : server->requests()) {
      if (r.optString("path") == path) out.push_back(r);
    }
    return out;
  }
  droid::View* root() {
    return activity->openDialog ? activity->openDialog->getWindow()->getDecorView() : nullptr;
  }
  droid::Button* captioned(const std::string& text) {
    return dynamic_cast<droid::Button*>(
        testing_support::ViewTree::find(root(), [&](droid::View* v) {
          auto* b = dynamic_cast<droid::Button*>(v);
          return b && b->text.toString() == text;
        }));
  }
  bool hasText(const std::string& text) { return testing_support::ViewTree::hasText(root(), text); }

  test::ContentStore store;
  std::unique_ptr<test::TestServer> server;
};

TEST_F(CommunityTest, AFetchShowsThePollsAndEventsAndTheButtonsPost) {
  MainActivityProbe::community(*activity)->cards(true);
  answered("/api/game/community", 1);
  ASSERT_EQ(activity->windowKey, "community-cards");
  EXPECT_TRUE(hasText("Qual festa?"));
  EXPECT_TRUE(hasText("No prado."));
  // Joined: the button leaves.
  droid::Button* leave = captioned(activity->t("community.leave"));
  ASSERT_NE(leave, nullptr);
  EXPECT_EQ(captioned(activity->t("community.enroll")), nullptr);
  leave->performClick();
  answered("/api/game/community/participate", 1);
  EXPECT_EQ(
      droid::JSONObject(sent("/api/game/community/participate")[0].optString("body")).toString(),
      R"({"id":"e1","join":false})");
  // The notice, then the refreshed window.
  EXPECT_EQ(MainActivityProbe::feedback(*activity)->recent.back().key,
            "info:" + activity->t("community.saved"));
  answered("/api/game/community", 2);
  EXPECT_EQ(activity->windowKey, "community-cards");

  // An option without "choice" votes 0.
  captioned("Lanternas")->performClick();
  answered("/api/game/community/vote", 1);
  EXPECT_EQ(droid::JSONObject(sent("/api/game/community/vote")[0].optString("body")).toString(),
            R"({"id":"p1","choice":0})");
}

TEST_F(CommunityTest, ARefreshOpensNoWindowAndRedrawsOnlyItsOwn) {
  // A refresh with news, the events log open: it stays.
  activity->events();
  MainActivityProbe::community(*activity)->cards(false);
  answered("/api/game/community", 1);
  EXPECT_EQ(activity->windowKey, "events");
  // With nothing open (the world just entered) the news opens nothing.
  activity->closeDialog();
  advance(0);
  MainActivityProbe::community(*activity)->cards(false);
  answered("/api/game/community", 2);
  EXPECT_EQ(activity->openDialog, nullptr);
  // Asked for, it opens over whatever was open, and a refresh redraws it in
  // place.
  activity->events();
  MainActivityProbe::community(*activity)->cards(true);
  answered("/api/game/community", 3);
  ASSERT_EQ(activity->windowKey, "community-cards");
  MainActivityProbe::community(*activity)->cards(false);
  answered("/api/game/community", 4);
  EXPECT_EQ(activity->windowKey, "community-cards");
  EXPECT_TRUE(hasText("Qual festa?"));
}

TEST_F(CommunityTest, ARepliesForAnotherCharacterOrOutsideTheWorldChangeNothing) {
  MainActivityProbe::community(*activity)->cards(true);
  activity->characterId = "c2";
  answered("/api/game/community", 1);
  EXPECT_EQ(activity->openDialog, nullptr);
  activity->characterId = "c1";
  MainActivityProbe::community(*activity)->cards(true);
  leaveWorld();
  answered("/api/game/community", 2);
  EXPECT_EQ(activity->openDialog, nullptr);
  // Outside the world nothing is asked.
  MainActivityProbe::community(*activity)->cards(true);
  advance(100);
  EXPECT_EQ(sent("/api/game/community").size(), 2u);
}

// A reply with thousands of polls, options and events, megabyte texts and
// elements that are no objects between the good ones.
std::string hostileOffer() {
  droid::JSONObject good(kOffer);
  droid::JSONArray polls;
  polls.put(7);
  polls.put(good.optJSONArray("polls").optJSONObject(0));
  droid::JSONArray options;
  for (int i = 0; i < 5000; ++i) options.put(Json::obj("label", "L" + std::to_string(i)));
  polls.put(Json::obj("id", "p2", "question", std::string(1 << 20, 'Q'), "options", options));
  for (int i = 0; i < 2000; ++i) polls.put(Json::obj("id", "q" + std::to_string(i)));
  droid::JSONArray events;
  events.put(good.optJSONArray("events").optJSONObject(0));
  events.put("x");
  events.put(Json::obj("id", "e2", "name", std::string(1 << 20, 'N'), "description",
                       std::string(1 << 20, 'D')));
  for (int i = 0; i < 5000; ++i) events.put(Json::obj("id", "f" + std::to_string(i)));
  return Json::obj("polls", polls, "events", events).toString();
}

class HostileCommunityTest : public CommunityTest {
 protected:
  std::vector<droid::JSONObject> fetches() const override { return {reply(200, hostileOffer())}; }
};

TEST_F(HostileCommunityTest, AHugeReplyShowsTheFirstRowsWithTheirTextsCut) {
  MainActivityProbe::community(*activity)->cards(true);
  // Megabytes of reply take their time on a loaded machine: the window is
  // waited for, not a fixed number of turns after the request.
  ASSERT_TRUE(waitFor([&] { return activity->windowKey == "community-cards"; }));
  EXPECT_TRUE(hasText("Qual festa?"));
  EXPECT_TRUE(hasText("No prado."));
  EXPECT_NE(captioned("Colheita"), nullptr);
  EXPECT_NE(captioned("L7"), nullptr);
  EXPECT_EQ(captioned("L8"), nullptr);
  EXPECT_TRUE(hasText(std::string(64, 'N') + "\u2026"));
  EXPECT_TRUE(hasText(std::string(500, 'D') + "\u2026"));
  EXPECT_TRUE(hasText(std::string(200, 'Q') + "\u2026"));
  EXPECT_LT(testing_support::ViewTree::allOf<droid::View>(root()).size(), 400u);
}

// The window holds each poll as it shows it, not the reply's row: a reply
// of one poll with 50,000 options of 100 characters and a question of a
// megabyte, read and shown again and again, leaves the open window holding a
// small part of what one reply's tree takes (the containers' memory stays
// with the process once made, so the reply is read once before, and a window
// that kept a reply's rows would take a tree's worth more for the next one).
TEST_F(CommunityTest, TheOpenWindowHoldsNoneOfTheReplyBeyondWhatItShows) {
  droid::JSONArray options;
  options.put(Json::obj("label", "Colheita", "choice", 1));
  for (int i = 0; i < 50000; ++i) {
    options.put(Json::obj("label", std::string(100, 'L'), "choice", 2 + i));
  }
  droid::JSONArray polls;
  polls.put(Json::obj("id", "p9", "question", std::string(1 << 20, 'Q'), "options", options));
  const std::string text = Json::obj("polls", polls, "events", droid::JSONArray()).toString();
  ASSERT_GT(text.size(), std::size_t{6} << 20);
  options = droid::JSONArray();
  polls = droid::JSONArray();
  // A window already open over a plain reply, for what any window costs,
  // and the reader's own memory.
  Community& community = *MainActivityProbe::community(*activity);
  community.show(Api::readReply(kOffer), true);
  { const droid::JSONObject first = Api::readReply(text); }
  advance(0);
  ASSERT_EQ(activity->windowKey, "community-cards");
  const std::size_t before = ::test::heldBytes();
  for (int shown = 0; shown < 3; ++shown) {
    community.show(Api::readReply(text), true);
    advance(0);  // the old window's content goes on a later turn
    advance(20);
  }
  ASSERT_EQ(activity->windowKey, "community-cards");
  EXPECT_NE(captioned("Colheita"), nullptr);
  EXPECT_TRUE(hasText(std::string(200, 'Q') + "\u2026"));
  const std::size_t after = ::test::heldBytes();
  const std::size_t kept = after > before ? after - before : 0;
  RecordProperty("kept_bytes", std::to_string(kept));
  EXPECT_LT(kept, std::size_t{2} << 20);
}

class EmptyCommunityTest : public CommunityTest {
 protected:
  std::vector<droid::JSONObject> fetches() const override {
    return {reply(500, R"({"error": "x"})"), reply(200, "{}")};
  }
};

TEST_F(EmptyCommunityTest, OnlyTheLatestFetchShowsAndAnEmptyRefreshClosesOnlyItsWindow) {
  // Two in flight: the first (a failure the player asked for) is dropped.
  MainActivityProbe::community(*activity)->cards(true);
  MainActivityProbe::community(*activity)->cards(true);
  answered("/api/game/community", 2);
  EXPECT_TRUE(MainActivityProbe::feedback(*activity)->recent.empty());
  ASSERT_EQ(activity->windowKey, "community-cards");
  EXPECT_TRUE(hasText(activity->t("community.empty")));
  // An empty refresh closes the community window...
  MainActivityProbe::community(*activity)->cards(false);
  answered("/api/game/community", 3);
  EXPECT_EQ(activity->openDialog, nullptr);
  // ...and leaves any other window open.
  activity->events();
  MainActivityProbe::community(*activity)->cards(false);
  answered("/api/game/community", 4);
  EXPECT_EQ(activity->windowKey, "events");
}

class VotedCommunityTest : public CommunityTest {
 protected:
  // The poll stays on offer after the first vote; after the second the
  // server offers nothing more.
  std::vector<droid::JSONObject> fetches() const override {
    return {reply(200, kOffer), reply(200, kOffer), reply(200, "{}")};
  }
};

// A vote leaves its poll in the window with the choice marked and pressed:
// another option may still be chosen while the server offers the poll, and
// once it no longer does the poll stays, all its options pressed. Another
// character does not see those votes.
TEST_F(VotedCommunityTest, AVotedPollStaysWithTheChoiceMarked) {
  MainActivityProbe::community(*activity)->cards(true);
  answered("/api/game/community", 1);
  const auto state = [&](const std::string& label) {
    const droid::Button* chosen = captioned(activity->t("community.chosen", label));
    const droid::Button* plain = captioned(label);
    return std::string(chosen  ? (chosen->isEnabled() ? "marked" : "marked pressed")
                       : plain ? (plain->isEnabled() ? "open" : "pressed")
                               : "absent");
  };
  EXPECT_EQ(state("Colheita"), "open");
  captioned("Colheita")->performClick();
  answered("/api/game/community/vote", 1);
  answered("/api/game/community", 2);
  ASSERT_EQ(activity->windowKey, "community-cards");
  EXPECT_TRUE(hasText("Qual festa?"));
  EXPECT_EQ(state("Colheita"), "marked pressed");
  EXPECT_EQ(state("Lanternas"), "open");

  captioned("Lanternas")->performClick();
  answered("/api/game/community/vote", 2);
  answered("/api/game/community", 3);
  ASSERT_EQ(activity->windowKey, "community-cards");
  EXPECT_TRUE(hasText("Qual festa?"));
  EXPECT_EQ(state("Lanternas"), "marked pressed");
  EXPECT_EQ(state("Colheita"), "pressed");
  EXPECT_FALSE(hasText(activity->t("community.empty")));

  // In another language the poll is the server's to show again: its words
  // as voted are not shown.
  activity->i18n->setLanguage("pt-BR");
  MainActivityProbe::community(*activity)->cards(true);
  answered("/api/game/community", 4);
  EXPECT_FALSE(hasText("Qual festa?"));
  EXPECT_TRUE(hasText(activity->t("community.empty")));
  activity->i18n->setLanguage("en");

  activity->characterId = "c2";
  MainActivityProbe::community(*activity)->cards(true);
  answered("/api/game/community", 5);
  EXPECT_TRUE(hasText(activity->t("community.empty")));
  EXPECT_FALSE(hasText("Qual festa?"));
}

// The player asks for the cards from the menu's community window. The
// first fetch drips in for far longer than the test; the second answers
// after a second of silence.
class SlowCommunityTest : public CommunityTest {
 protected:
  std::vector<droid::JSONObject> fetches() const override {
    droid::JSONObject late = reply(200, kOffer);
    late.put("delay", 1);
    return {Json::obj("mode", "trickle", "chunk", 100, "interval", 1, "seconds", 60, "body",
                      "{\"a\":1"),
            late};
  }
  // The menu's community window open, its button pressed, the fetch at the
  // server.
  void askFromTheMenu(size_t fetch) {
    NativeGameMenu::reopenCommunity(activity.get());
    ASSERT_EQ(activity->windowKey, "community");
    droid::Button* cards = captioned(activity->t("community.title"));
    ASSERT_NE(cards, nullptr);
    cards->performClick();
    ASSERT_TRUE(waitFor([&] { return sent("/api/game/community").size() == fetch; }));
  }
  // Back, as the player closes the window on top.
  void back() {
    for (int action : {droid::KeyEvent::ACTION_DOWN, droid::KeyEvent::ACTION_UP}) {
      droid::KeyEvent event(action, droid::KeyEvent::KEYCODE_BACK);
      host->dispatchKey(event);
    }
    advance(0);
  }
};

TEST_F(SlowCommunityTest, AFetchEndsWhenTheWindowItWasAskedFromCloses) {
  askFromTheMenu(1);
  back();
  ASSERT_EQ(activity->openDialog, nullptr);
  // The dripping reply is cut: the windows' worker takes the next call at
  // once, and nothing of the fetch is drawn or told.
  EXPECT_TRUE(repliesTakenIn(5000));
  for (int i = 0; i < 10; ++i) advance(20);
  EXPECT_EQ(activity->openDialog, nullptr);
  EXPECT_TRUE(MainActivityProbe::feedback(*activity)->recent.empty());
}

TEST_F(SlowCommunityTest, AFetchGoesOnWhileTheWindowItWasAskedFromStaysOpen) {
  // The first fetch ends with its window, as above.
  askFromTheMenu(1);
  back();
  ASSERT_TRUE(repliesTakenIn(5000));
  // The second: the character confirmation opens over the window and is
  // turned down, and the window is built again under its key (as after a
  // resize). The window never closed: its fetch answers and the cards open.
  askFromTheMenu(2);
  captioned(activity->t("menu.characters"))->performClick();
  advance(0);
  back();
  ASSERT_EQ(activity->windowKey, "community");
  activity->reflowWindow("community");
  advance(0);
  ASSERT_EQ(activity->windowKey, "community");
  ASSERT_TRUE(waitFor([&] { return activity->windowKey == "community-cards"; }, 10000));
  EXPECT_TRUE(hasText("Qual festa?"));
}

// Ids are texts: a poll or an event whose id is a number or another kind
// names nothing to answer, so its buttons are off and nothing is sent for it
// (its texts still show); the others answer as usual.
class OddIdsCommunityTest : public CommunityTest {
 protected:
  std::vector<droid::JSONObject> fetches() const override {
    return {reply(200, R"({"polls": [
        {"id": -1e300, "question": "Q1", "options": [{"label": "A1", "choice": 1}]},
        {"id": {"x": 1}, "question": "Q2", "options": [{"label": "A2", "choice": 1}]},
        {"id": "p3", "question": "Q3", "options": [{"label": "A3", "choice": 1}]}],
      "events": [{"id": -9223372036854775808, "name": "E1", "joined": false}]})")};
  }
};

TEST_F(OddIdsCommunityTest, ARowWithoutATextIdCannotBeAnswered) {
  MainActivityProbe::community(*activity)->cards(true);
  answered("/api/game/community", 1);
  ASSERT_EQ(activity->windowKey, "community-cards");
  for (const char* label : {"A1", "A2"}) {
    SCOPED_TRACE(label);
    EXPECT_TRUE(hasText(std::string("Q") + (label + 1)));
    ASSERT_NE(captioned(label), nullptr);
    EXPECT_FALSE(captioned(label)->isEnabled());
  }
  ASSERT_NE(captioned(activity->t("community.enroll")), nullptr);
  EXPECT_FALSE(captioned(activity->t("community.enroll"))->isEnabled());
  captioned("A3")->performClick();
  answered("/api/game/community/vote", 1);
  const std::vector<droid::JSONObject> votes = sent("/api/game/community/vote");
  ASSERT_EQ(votes.size(), 1u);
  EXPECT_EQ(droid::JSONObject(votes[0].optString("body")).toString(), R"({"id":"p3","choice":1})");
}

}  // namespace
}  // namespace orvek
