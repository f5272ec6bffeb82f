// The contract pane on the real activity: the stage it chooses and shows,
// its locks and status, when each command is enabled, and what the commands
// send to the local world with and without the confirmation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/features/NativeHunts.h"
#include "game/features/hunts_fixture.h"
#include "game/input/local_world_session.h"
#include "game/support/notices.h"

namespace orvek {
namespace {

// Feeds hand-written JSON to the hunts window through receive, then checks both its public state
// (stage, tracking, progressBar) and the widgets it built. The tests start with open, which fills
// in the data around creature c0 and requires that c0 ends up selected. Widgets are found by their
// translated texts, so the lookups follow the activity's current language. The last two tests also
// attach a WorldSession socket, press commands and compare the JSON action kept under its id. They
// reset the activity's socket before returning, because the session is a local of the test.
class HuntsContract : public test::HuntsTest {
 protected:
  // The contract of c0 with the data's members, on a wide screen.
  void open(const std::string& c0, const std::string& extra = "",
            const std::string& rules = R"("enabled": true, "limit": 3)") {
    // The arguments are spliced into JSON text: c0 must be a complete value, while rules and extra
    // are bare member lists without outer braces. The comma before extra is added here when extra
    // is not empty; rules has a fixed comma before it, so it may not be empty.
    hunts().receive(droid::JSONObject(R"({"species": {"c0": )" + c0 +
                                      R"(, "c1": {"offers": [{"goal": 1}]}}, )" + rules +
                                      (extra.empty() ? "" : ", " + extra) + "}"));
    // A failed ASSERT returns from this helper and not from the test that called it, so the test
    // goes on after the failure is reported.
    ASSERT_EQ(hunts().selected, "c0");
  }
  // The stage buttons, in order: the buttons named by their tier.
  std::vector<droid::Button*> stages() {
    std::vector<droid::Button*> out;
    // The trailing space belongs to the prefix, and rfind with position 0 is a starts-with test,
    // so a description that merely contains the word further in does not count as a stage button.
    const std::string tier = activity->t("hunt.difficulty") + " ";
    for (droid::View* v : all(hunts().contract.get(), [&](droid::View* v) {
           return dynamic_cast<droid::Button*>(v) && v->contentDescription.rfind(tier, 0) == 0;
         })) {
      out.push_back(static_cast<droid::Button*>(v));
    }
    return out;
  }
  // The command button named so (a red one shows its name in capitals).
  droid::Button* command(const std::string& key) {
    // The search covers the whole root, not just the contract pane. Checking contentDescription as
    // well as text is what finds the red buttons, whose visible text differs from the translation.
    const std::string name = activity->t(key);
    return dynamic_cast<droid::Button*>(find(root(), [&](droid::View* v) {
      auto* button = dynamic_cast<droid::Button*>(v);
      return button && (button->text.toString() == name || button->contentDescription == name);
    }));
  }
  // Limited to the contract pane, so the same words elsewhere in the window cannot satisfy a
  // check.
  bool status(const std::string& key) { return hasText(hunts().contract.get(), activity->t(key)); }
  // The goals in these offers grow by ten per stage: the tests below read 10 for stage 1, 30 for
  // stage 3 and 40 for stage 4.
  static std::string five() { return R"({"difficulty": 2, "offers": )" + offers(5) + "}"; }
};

TEST_F(HuntsContract, WithoutAContractTheNextStageToClaimIsShown) {
  // Two claimed stages make stage 3 the next one, with no contract to track.
  open(five(), R"("claimed": {"c0": 2})");
  EXPECT_EQ(hunts().stage, 3);
  EXPECT_FALSE(hunts().tracking);
  std::vector<droid::Button*> buttons = stages();
  ASSERT_EQ(buttons.size(), 5u);
  // Index i stands for stage i + 1. Stage 3 (i = 2) is selected, stages 4 and 5 (i >= 3) are faded
  // as still locked, and the claimed stages 1 and 2 keep full opacity.
  for (size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_FLOAT_EQ(buttons[i]->getAlpha(), i >= 3 ? 0.55f : 1.0f) << i;
    EXPECT_EQ(buttons[i]->isSelected(), i == 2) << i;
  }
  // The bar's maximum is the goal of the shown stage, 30 for stage 3, even though nothing is
  // tracked.
  EXPECT_EQ(hunts().progressBar->getMax(), 30);
  EXPECT_FALSE(status("hunt.locked"));
  EXPECT_FALSE(status("hunt.collected"));
  EXPECT_TRUE(command("hunt.accept")->isEnabled());
  EXPECT_FALSE(command("hunt.cancel")->isEnabled());
  EXPECT_FALSE(command("hunt.collect")->isEnabled());
}

TEST_F(HuntsContract, HugeRewardListsShowTheirFirstRows) {
  // Titles, achievements and items by the ten thousand, a non-object
  // between the first rows: each list shows its first sixteen rows.
  const std::string language = activity->i18n->code();
  droid::JSONArray titles, achievements, items;
  for (int i = 0; i < 10000; ++i) {
    // The bad entry sits at index 1 and pushes the good ones back, so "Title 15" is at index 16 of
    // the array. Expecting it to show proves that the limit of sixteen counts usable rows and not
    // array positions.
    if (i == 1) {
      titles.put(3);
      achievements.put("x");
      items.put(droid::JSONArray());
    }
    titles.put(Json::obj(language, "Title " + std::to_string(i)));
    achievements.put(Json::obj(language, "Deed " + std::to_string(i)));
    // Quantities start at 1, so the sixteen rows shown read 1 to 16 and the first one left out
    // would read 17.
    items.put(Json::obj("id", "none", "quantity", i + 1));
  }
  droid::JSONObject stage = Json::obj("goal", 1, "titles", titles, "achievements", achievements);
  stage.put("items", items);
  droid::JSONArray stageList;
  stageList.put(stage);
  open(Json::obj("difficulty", 1, "offers", stageList).toString());
  for (const char* kind : {"Title ", "Deed "}) {
    SCOPED_TRACE(kind);
    EXPECT_TRUE(hasText(hunts().contract.get(), kind + std::string("0")));
    EXPECT_TRUE(hasText(hunts().contract.get(), kind + std::string("15")));
    EXPECT_FALSE(hasText(hunts().contract.get(), kind + std::string("16")));
  }
  EXPECT_TRUE(hasText(hunts().contract.get(), "16 \u00D7 "));
  EXPECT_FALSE(hasText(hunts().contract.get(), "17 \u00D7 "));
}

TEST_F(HuntsContract, TheRegionsOfTheWorldReadInThePlayersLanguage) {
  // The world names its places in pt-BR, as its catalogue.
  for (const auto& [code, line] : {std::pair{"en", "Orvek Meadow \u00B7 Cellar"},
                                   std::pair{"es", "Pradera de Orvek \u00B7 S\u00F3tano"},
                                   std::pair{"pt-BR", "Campina de Orvek \u00B7 Por\u00E3o"}}) {
    // The language is switched before open, so that the pane is filled with it in force. The data
    // stays the same in all three rounds; in the pt-BR round the names come out as they went in.
    activity->i18n->setLanguage(code);
    open(R"({"regions": ["Campina de Orvek", "Porão"], "offers": [{"goal": 1}]})");
    EXPECT_TRUE(hasText(hunts().contract.get(), line)) << code;
  }
}

TEST_F(HuntsContract, AcceptNeedsAnOpenStageAndTheRules) {
  struct Case {
    const char* name;
    std::string c0;
    std::string extra;
    std::string rules;
    bool enabled;
  };
  const std::string rules = R"("enabled": true, "limit": 3)";
  // Contracts on other creatures use up the limit: c1, x and y are three of three and block c0,
  // while c1 and x leave one place free. Empty objects count as contracts too. The disabled list
  // is matched with regard to case, so "C0" does not block c0, and the number 7 in it is passed
  // over.
  const Case cases[] = {
      {"open", five(), "", rules, true},
      {"accepting is off", five(), "", R"("enabled": false, "limit": 3)", false},
      {"no rules", five(), "", R"("other": 1)", false},
      {"the limit is reached elsewhere", five(),
       R"("active": {"c1": {"stage": 1}, "x": {}, "y": {}})", rules, false},
      {"below the limit", five(), R"("active": {"c1": {"stage": 1}, "x": {}})", rules, true},
      {"disabled", five(), "", R"("enabled": true, "limit": 3, "disabled": ["c0"])", false},
      {"disabled elsewhere", five(), "", R"("enabled": true, "limit": 3, "disabled": ["C0", 7])",
       true},
      // Stage 0: nothing to accept.
      {"no offers", R"({"difficulty": 2})", "", rules, false},
  };
  // The cases share one window, and each open replaces the data of the case before.
  for (const Case& c : cases) {
    open(c.c0, c.extra, c.rules);
    EXPECT_EQ(command("hunt.accept")->isEnabled(), c.enabled) << c.name;
  }
  // This reads the state left by the final case, so the case without offers has to stay last in
  // the table.
  EXPECT_EQ(hunts().stage, 0);
}

TEST_F(HuntsContract, AnActiveContractIsTrackedAndOtherStagesAreNot) {
  // The contract's goal of 4 differs on purpose from the 20 that stage 2 has in the species'
  // offers, so the bar's maximum tells which source was used. The count of 4 reaches that goal,
  // which is what enables collecting.
  open(five(), R"("claimed": {"c0": 1}, "active": {"c0": {"stage": 2, "offer": {"goal": 4},
                  "count": 4, "token": 9}})");
  EXPECT_EQ(hunts().stage, 2);
  EXPECT_TRUE(hunts().tracking);
  EXPECT_EQ(hunts().progressBar->getMax(), 4) << "the contract's own offer";
  EXPECT_FALSE(command("hunt.accept")->isEnabled());
  EXPECT_TRUE(command("hunt.cancel")->isEnabled());
  EXPECT_TRUE(command("hunt.collect")->isEnabled()) << "4 of 4";
  EXPECT_FALSE(status("hunt.collected"));

  struct Case {
    int press;
    const char* status;
    int goal;
  };
  // With stage 1 claimed and stage 2 under contract, stage 1 reads as collected and stage 4 as
  // locked. Both take their goals from the species' offers, 10 and 40.
  const Case cases[] = {{1, "hunt.collected", 10}, {4, "hunt.locked", 40}};
  for (const Case& c : cases) {
    // The buttons are looked up anew for each press, so no pointer is kept across a redraw. Stages
    // count from 1 and the vector from 0.
    stages()[static_cast<size_t>(c.press - 1)]->performClick();
    settle();
    EXPECT_EQ(hunts().stage, c.press);
    EXPECT_FALSE(hunts().tracking) << c.press;
    EXPECT_EQ(hunts().progressBar->getMax(), c.goal) << c.press;
    for (const char* key : {"hunt.collected", "hunt.locked"}) {
      // Wrapping c.status in a std::string makes this compare characters and not pointers. It
      // requires the expected status to be there and the other one to be absent.
      EXPECT_EQ(status(key), std::string(c.status) == key) << c.press << key;
    }
    EXPECT_FALSE(command("hunt.accept")->isEnabled()) << c.press;
    EXPECT_FALSE(command("hunt.cancel")->isEnabled()) << c.press;
    EXPECT_FALSE(command("hunt.collect")->isEnabled()) << c.press;
  }
}

TEST_F(HuntsContract, ThirteenStagesMakeRowsOfSixSixAndOne) {
  open(R"({"offers": )" + offers(13) + "}");
  std::vector<droid::Button*> buttons = stages();
  ASSERT_EQ(buttons.size(), 13u);
  std::vector<int> rows;
  droid::ViewGroup* row = nullptr;
  for (droid::Button* b : buttons) {
    // The buttons come in order, so a change of parent marks the start of a new row.
    if (b->getParent() != row) {
      row = b->getParent();
      rows.push_back(0);
    }
    ++rows.back();
    // Zero width with weight 1 lets the buttons of a row share its width equally, whatever their
    // texts are.
    EXPECT_EQ(params(b).width, 0);
    EXPECT_FLOAT_EQ(params(b).weight, 1.0f);
  }
  EXPECT_EQ(rows, (std::vector<int>{6, 6, 1}));
  // The short last row gets no filler views beside its single button.
  EXPECT_EQ(buttons[12]->getParent()->getChildCount(), 1);
}

TEST_F(HuntsContract, TheCommandsReachTheWorldWithTheirBodies) {
  test::WorldSession world;
  activity->socket = world.socket;
  // The token, 1099511627781, does not fit in 32 bits; cut to 32 bits it would arrive as 5, so the
  // bodies below show that it travels whole.
  const long long token = (1LL << 40) + 5;
  open(five(), R"("active": {"c0": {"stage": 1, "offer": {"goal": 1}, "count": 1, "token": )" +
                   std::to_string(token) + "}}");
  // Sends a "stop" as a probe and returns the id before it, which is that of the latest earlier
  // action. The probe takes an id itself: if it gets 7 the result is 6, and a second call with
  // nothing sent in between gets 8 and returns 7. That is why before + 1 below means that no
  // abandon went out.
  auto last = [&] {
    return activity->commands().actionAfter("stop", Json::obj(), droid::Runnable()) - 1;
  };
  const std::string body = R"("species":"c0","token":)" + std::to_string(token);

  // The negative button sends nothing; the positive one the abandon.
  const int before = last();
  command("hunt.cancel")->performClick();
  ASSERT_NE(topText(activity->t("hunt.confirm")), nullptr);
  EXPECT_NE(topText("Creature 0 \u00B7 " + activity->t("hunt.difficulty") + " 1"), nullptr);
  // The dialog's negative button has the same label as the command that opened it, so it is looked
  // up with topText and not with command.
  topText(activity->t("hunt.cancel"))->performClick();
  advance(0);
  EXPECT_EQ(last(), before + 1) << "only the probe went out";
  command("hunt.cancel")->performClick();
  topText(activity->t("hunt.confirm"))->performClick();
  advance(0);
  int id = last();
  // The comparison is on the exact text, so the order of the members counts as well: the command's
  // own body first, then type, language and terrainKey.
  EXPECT_EQ(Json::object(world.action(id), "action").toString(),
            "{" + body + R"(,"type":"huntAbandon","language":"en","terrainKey":""})");

  // Collect asks nothing and sends the same body.
  const size_t windows = host->windows().size();
  // The number of windows staying the same shows that no dialog was opened.
  command("hunt.collect")->performClick();
  EXPECT_EQ(host->windows().size(), windows);
  id = last();
  EXPECT_EQ(Json::object(world.action(id), "action").toString(),
            "{" + body + R"(,"type":"huntClaim","language":"en","terrainKey":""})");
  activity->socket.reset();
}

TEST_F(HuntsContract, AcceptSendsTheSpeciesAndTheShownStage) {
  test::WorldSession world;
  activity->socket = world.socket;
  // Two claims put stage 3 on show, and that number is what the accept must carry. There is no
  // contract yet, so the body has a stage where the other commands have a token.
  open(five(), R"("claimed": {"c0": 2})");
  command("hunt.accept")->performClick();
  ASSERT_NE(topText(activity->t("hunt.accept")), nullptr) << "the dialog's title";
  topText(activity->t("hunt.confirm"))->performClick();
  advance(0);
  const int id = activity->commands().actionAfter("stop", Json::obj(), droid::Runnable()) - 1;
  EXPECT_EQ(Json::object(world.action(id), "action").toString(),
            R"({"species":"c0","stage":3,"type":"huntAccept","language":"en","terrainKey":""})");
  // The server's success names the contract in a notice.
  enterWorld();
  // Takes away a notice left from before, so that the one read below can come from nothing but the
  // reply.
  test::takeNotice(*activity);
  // The reply is matched by id: the probe above went out after the accept, so the accept is no
  // longer the newest action.
  MainActivityProbe::runReply(*activity,
                              droid::JSONObject(R"({"reply": )" + std::to_string(id) + "}"));
  advance(0);
  EXPECT_EQ(test::takeNotice(*activity),
            "info:" + activity->t("hunt.contract_accepted", "Creature 0"));
  leaveWorld();
  activity->socket.reset();
}

}  // namespace
}  // namespace orvek
