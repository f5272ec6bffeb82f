// Conversations against the local world (tests/server/local_world.py): a tap
// on the sign, the answers, the keyword question, the journal and tracking,
// each request read back from the world's log and each answer handed out
// as the state message it came in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "droid/data/io.h"
#include "droid/lang/casemap.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/features/NativeGenesis.h"
#include "game/features/genesis_fixture.h"
#include "game/input/PlayerCommands.h"
#include "game/input/local_world_session.h"

namespace orvek {
namespace {

using droid::JSONObject;

class GenesisLocalWorld : public test::GenesisTest {
 protected:
  static JSONObject generatedJson(const std::string& name) {
    return JSONObject(droid::Files::readString(
        droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated/" + name)));
  }
  void enter(test::WorldSession& world) {
    activity->setCatalog(generatedJson("catalog.json"));
    activity->worldDocument = generatedJson("world-document.json");
    enterWorld(world);
  }
  void leave() {
    leaveWorld();
    activity->socket.reset();
  }
  // The world's log entry of the `nth` action (from 0) of the type; waits
  // up to 10 s for it.
  static JSONObject sent(test::WorldSession& world, const std::string& type, int nth) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      int seen = 0;
      for (const JSONObject& entry : world.world.log()) {
        if (entry.optString("kind") == "action" && entry.optString("type") == type &&
            seen++ == nth) {
          return entry;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << type << " #" << nth << " never reached the world";
    return JSONObject();
  }
  // The four texts of a logged request, and the keys it arrived with.
  static std::vector<std::string> request(const JSONObject& entry) {
    const JSONObject body = Json::object(entry, "action");
    return {body.optString("source"), body.optString("choice"), body.optString("keyword")};
  }
  static std::vector<std::string> keys(const JSONObject& entry) {
    std::vector<std::string> names = Json::object(entry, "action").keys();
    std::sort(names.begin(), names.end());
    return names;
  }
  // Hands out the world's answer to the logged action.
  void answer(test::WorldSession& world, const JSONObject& entry) {
    MainActivityProbe::handOut(*activity, activity->snapshot, world.reply(entry.optInt("id", 0)), 0,
                               0);
    settle();
  }
};

TEST_F(GenesisLocalWorld, TheSignTalksAnswersOpenTheJournalAndTrackingTogglesItsEntry) {
  test::WorldSession world;
  enter(world);
  const std::vector<std::string> fields = {"choice", "keyword",    "language",
                                           "source", "terrainKey", "type"};

  activity->commands().tap(10, 8, "");
  const JSONObject open = sent(world, "genesisOpen", 0);
  EXPECT_EQ(request(open), (std::vector<std::string>{"sign/7/10/8", "", ""}));
  EXPECT_EQ(keys(open), fields);
  EXPECT_EQ(Json::object(open, "action").optString("language"), "en");
  answer(world, open);
  ASSERT_EQ(activity->windowKey, "genesis");
  EXPECT_EQ(title(), "SIGN");
  auto* body = dynamic_cast<droid::TextView*>(view("genesis.body"));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->text.toString(), "Cellar below. Torches lit day and night.");
  EXPECT_EQ(tagged("genesis.option.").size(), 2u);
  EXPECT_EQ(textView(root(), activity->t("genesis.ask")), nullptr);

  // Two taps on an answer are two requests; the window stays.
  const droid::Dialog* shown = activity->openDialog.get();
  button("genesis.option.more")->performClick();
  button("genesis.option.more")->performClick();
  for (int nth : {0, 1}) {
    const JSONObject choose = sent(world, "genesisChoose", nth);
    EXPECT_EQ(request(choose), (std::vector<std::string>{"sign/7/10/8", "more", ""})) << nth;
    EXPECT_EQ(keys(choose), fields);
  }
  EXPECT_EQ(activity->openDialog.get(), shown);
  EXPECT_EQ(activity->windowKey, "genesis");
  answer(world, sent(world, "genesisChoose", 0));
  EXPECT_EQ(dynamic_cast<droid::TextView*>(view("genesis.body"))->text.toString(),
            "The rat king lives in the west corner.");

  // The journal.
  dynamic_cast<droid::Button*>(textView(column(), activity->t("genesis.journal")))->performClick();
  const JSONObject journal = sent(world, "genesisJournal", 0);
  EXPECT_EQ(request(journal), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(keys(journal), fields);
  answer(world, journal);
  EXPECT_EQ(title(), droid::jstr::toUpperCase(activity->t("genesis.journal")));
  EXPECT_EQ(tagged("genesis.card.").size(), 8u);
  EXPECT_NE(view("genesis.cards.next"), nullptr);
  EXPECT_TRUE(hasText(root(), activity->t("genesis.story")));
  EXPECT_TRUE(hasText(root(), activity->t("genesis.rumors")));

  // Tracking an entry, then the tracked entry itself.
  view("genesis.card.cellar")->performClick();
  settle();
  dynamic_cast<droid::Button*>(textView(root(), activity->t("genesis.track")))->performClick();
  const JSONObject track = sent(world, "genesisTrack", 0);
  EXPECT_EQ(request(track), (std::vector<std::string>{"", "cellar", ""}));
  EXPECT_EQ(keys(track), fields);
  answer(world, track);
  EXPECT_TRUE(hasText(view("genesis.card.cellar"), "★ The lit cellar"));
  view("genesis.card.cellar")->performClick();
  settle();
  dynamic_cast<droid::Button*>(textView(root(), activity->t("genesis.untrack")))->performClick();
  EXPECT_EQ(request(sent(world, "genesisTrack", 1)), (std::vector<std::string>{"", "", ""}));
  leave();
}

TEST_F(GenesisLocalWorld, TalkingToTheGuideOpensItsConversation) {
  test::WorldSession world;
  enter(world);
  // E beside the guide, two cells west of the spawn.
  droid::KeyEvent e(droid::KeyEvent::ACTION_DOWN, 33);
  ASSERT_TRUE(activity->onKeyDown(33, e));
  const JSONObject interact = sent(world, "interact", 0);
  EXPECT_EQ(Json::object(interact, "action").optString("entityId"), "npc-guia");
  EXPECT_EQ(interact.optString("result"), "ok");
  answer(world, interact);
  ASSERT_EQ(activity->windowKey, "genesis");
  EXPECT_EQ(title(), "GUIDE");
  auto* body = dynamic_cast<droid::TextView*>(view("genesis.body"));
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(body->text.toString().empty());
  EXPECT_EQ(tagged("genesis.option.").size(), 2u);
  // An answer goes on with the guide's own conversation.
  button("genesis.option.rats")->performClick();
  const JSONObject choose = sent(world, "genesisChoose", 0);
  EXPECT_EQ(request(choose), (std::vector<std::string>{"npc-guia", "rats", ""}));
  EXPECT_EQ(choose.optString("result"), "ok");
  leave();
}

TEST_F(GenesisLocalWorld, TheAskButtonAndEnterSendTheKeywordExactlyAsTyped) {
  test::WorldSession world;
  enter(world);
  activity->commands().genesisRequest("genesisOpen", "npc-guia", "", "");
  answer(world, sent(world, "genesisOpen", 0));
  ASSERT_EQ(title(), "GUIDE");
  auto* ask = dynamic_cast<droid::Button*>(textView(root(), activity->t("genesis.ask")));
  ASSERT_NE(ask, nullptr);
  auto* field = dynamic_cast<droid::EditText*>(
      find(root(), [](droid::View* v) { return dynamic_cast<droid::EditText*>(v) != nullptr; }));
  ASSERT_NE(field, nullptr);

  ask->performClick();
  const JSONObject empty = sent(world, "genesisChoose", 0);
  EXPECT_EQ(request(empty), (std::vector<std::string>{"npc-guia", "", ""}));
  field->setText(std::string("  Rats"));
  ask->performClick();
  const JSONObject typed = sent(world, "genesisChoose", 1);
  EXPECT_EQ(request(typed), (std::vector<std::string>{"npc-guia", "", "  Rats"}));
  answer(world, typed);
  EXPECT_EQ(dynamic_cast<droid::TextView*>(view("genesis.body"))->text.toString(),
            "The rats to the east guard potions. Beware of their king.");

  // Enter in the field asks as the button does.
  auto* again = dynamic_cast<droid::EditText*>(
      find(root(), [](droid::View* v) { return dynamic_cast<droid::EditText*>(v) != nullptr; }));
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(again->requestFocus());
  again->setText(std::string("king"));
  for (int action : {droid::KeyEvent::ACTION_DOWN, droid::KeyEvent::ACTION_UP}) {
    droid::KeyEvent event(action, droid::KeyEvent::KEYCODE_ENTER);
    host->dispatchKey(event);
  }
  EXPECT_EQ(request(sent(world, "genesisChoose", 2)),
            (std::vector<std::string>{"npc-guia", "", "king"}));
  leave();
}

// "Goodbye." and "Walk on." lead to the speaker's last words with nothing
// left to answer: the conversation ends, its window closes and the words
// stay a moment in the notice.
TEST_F(GenesisLocalWorld, AFarewellEndsTheConversationWithTheLastWordsInANotice) {
  test::WorldSession world;
  enter(world);
  struct Case {
    const char* source;
    const char* farewell;
    const char* words;
    int nth;
  };
  for (const Case& c :
       {Case{"npc-guia", "bye", "Guide: \u201cGood hunting!\u201d", 0},
        Case{"sign/7/10/8", "leave", "Sign: \u201cThe sign sways in the wind.\u201d", 1}}) {
    SCOPED_TRACE(c.source);
    activity->commands().genesisRequest("genesisOpen", c.source, "", "");
    answer(world, sent(world, "genesisOpen", c.nth));
    ASSERT_EQ(activity->windowKey, "genesis");
    // What the world told before (the party invitation waiting at entry)
    // is not what this reads.
    activity->clearFeedback();
    button(std::string("genesis.option.") + c.farewell)->performClick();
    answer(world, sent(world, "genesisChoose", c.nth));
    advance(0);
    EXPECT_EQ(activity->windowKey, "");
    EXPECT_EQ(activity->openDialog, nullptr);
    ASSERT_NE(MainActivityProbe::feedback(*activity)->shown, nullptr);
    EXPECT_EQ(MainActivityProbe::feedback(*activity)->shown->text, c.words);
    EXPECT_FALSE(MainActivityProbe::feedback(*activity)->shown->error);
    // Words said, not a success: no tick.
    EXPECT_TRUE(MainActivityProbe::feedback(*activity)->shown->news);
    activity->clearFeedback();
  }
  // The same closing words that nobody answered for (a first section)
  // still open as a window.
  MainActivityProbe::handOut(*activity, activity->snapshot,
                             JSONObject(R"({"genesis": {"source": "npc-guia", "body": "Olá"}})"), 0,
                             0);
  settle();
  EXPECT_EQ(activity->windowKey, "genesis");
  leave();
}

// Only taking leave ends the conversation: after any other answer the step
// stays in the window, with its text whole, short or long, until the player
// closes it.
TEST_F(GenesisLocalWorld, OnlyAFarewellEndsTheConversation) {
  test::WorldSession world;
  enter(world);
  const std::string lore =
      "The rats to the east guard potions. Their king sleeps in the west corner of the cellar.";
  struct Case {
    const char* name;
    const char* pressed;
    std::string section;
    bool ends;
  };
  const Case cases[] = {
      {"a farewell", "bye", R"({"source": "npc-guia", "title": "Guide", "body": "Good hunting!"})",
       true},
      {"a long farewell", "bye", R"({"source": "npc-guia", "body": ")" + lore + R"("})", true},
      {"nothing said to a farewell", "bye", R"({"source": "npc-guia"})", true},
      {"a short answer", "rats", R"({"source": "npc-guia", "body": "Good hunting!"})", false},
      {"nothing said", "rats", R"({"source": "npc-guia", "body": ""})", false},
      {"a paragraph", "rats", R"({"source": "npc-guia", "body": ")" + lore + R"("})", false},
      {"two short lines", "rats", R"({"source": "npc-guia", "body": "Wait.\nListen."})", false},
  };
  int nth = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    activity->commands().genesisRequest("genesisOpen", "npc-guia", "", "");
    answer(world, sent(world, "genesisOpen", nth));
    ASSERT_EQ(activity->windowKey, "genesis");
    button(std::string("genesis.option.") + c.pressed)->performClick();
    sent(world, "genesisChoose", nth++);
    activity->clearFeedback();
    MainActivityProbe::handOut(*activity, activity->snapshot,
                               JSONObject("{\"genesis\": " + c.section + "}"), 0, 0);
    settle();
    advance(0);
    if (c.ends) {
      EXPECT_EQ(activity->windowKey, "");
      continue;
    }
    EXPECT_EQ(activity->windowKey, "genesis");
    auto* body = dynamic_cast<droid::TextView*>(view("genesis.body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->text.toString(), JSONObject(c.section).optString("body"));
    EXPECT_EQ(MainActivityProbe::feedback(*activity)->shown, nullptr);
  }
  leave();
}

}  // namespace
}  // namespace orvek
