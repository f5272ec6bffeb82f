// The hunting contracts' state on the real activity: what a full refresh
// resets and a partial message keeps, the stage of a contract that ended,
// the live progress and its road from the state hand-out, and the reflow.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/view/image_view.h"
#include "droid/view/progress.h"
#include "droid/view/text_view.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/features/NativeHunts.h"
#include "game/features/hunts_fixture.h"
#include "game/support/hostile.h"

namespace orvek {
namespace {

class HuntsState : public test::HuntsTest {
 protected:
  // The player had searched, filtered, paged and opened a contract.
  void wander() {
    NativeHunts& h = hunts();
    h.query = "cr";
    h.strength = 1;
    h.category = 1;
    h.level = 9;
    h.page = 2;
    h.selected = "c2";
    h.stage = 2;
    h.listing = false;
  }
};

TEST_F(HuntsState, AFullRefreshResetsTheWindowAndAPartialOneKeepsIt) {
  // The species are listed out of catalogue order: the first catalogue
  // creature with an entry is c1.
  const droid::JSONObject data = full(species({"c2", "c1"}));
  for (const bool wide : {true, false}) {
    screen(wide ? 1280 : 720, wide ? 720 : 1280);
    wander();
    hunts().receive(data);
    NativeHunts& h = hunts();
    EXPECT_EQ(h.data.identity(), data.identity()) << wide;
    EXPECT_EQ(h.latest.identity(), data.identity()) << wide;
    EXPECT_EQ(h.query, "") << wide;
    EXPECT_EQ(std::vector<int>({h.strength, h.category, h.level, h.page}),
              std::vector<int>({0, 0, 0, 0}))
        << wide;
    EXPECT_EQ(activity->windowKey, "hunts");
    if (wide) {
      // Beside the list, the contract of the first catalogue creature.
      EXPECT_EQ(h.selected, "c1");
      EXPECT_FALSE(h.listing);
      EXPECT_EQ(h.stage, 1);
      EXPECT_TRUE(within(root(), h.contract.get()));
    } else {
      EXPECT_EQ(h.selected, "");
      EXPECT_TRUE(h.listing);
      EXPECT_EQ(h.stage, 0);
      EXPECT_FALSE(within(root(), h.contract.get()));
    }
  }

  // A message without species keeps the catalogue, the search, the
  // filters and the page.
  screen(720, 1280);
  hunts().query = "creature";
  hunts().level = 5;
  hunts().category = 3;
  const droid::JSONObject partial(R"({"claimed": {"c1": 1}, "points": 12})");
  hunts().receive(partial);
  EXPECT_EQ(hunts().data.identity(), data.identity());
  EXPECT_EQ(hunts().latest.identity(), partial.identity());
  EXPECT_EQ(hunts().query, "creature");
  EXPECT_EQ(hunts().level, 5);
  EXPECT_EQ(hunts().category, 3);
  EXPECT_EQ(entries(), std::vector<std::string>{"c1"});
}

TEST_F(HuntsState, TheStageIsChosenAgainOnlyWhenTheShownContractEnds) {
  screen(720, 1280);
  const std::string held = R"("active": {"c0": {"stage": 2, "offer": {"goal": 5}, "count": 1}})";
  struct Case {
    const char* name;
    bool listing;
    std::string next;
    int stage;
  };
  const Case cases[] = {
      // Gone: the pane picks the next stage to claim again.
      {"the contract ended", false, R"({"claimed": {}})", 1},
      {"the contract goes on", false, "{" + held + "}", 2},
      {"the list is shown", true, R"({"claimed": {}})", 2},
  };
  for (const Case& c : cases) {
    hunts().receive(full(species({"c0"}), held));
    hunts().selected = "c0";
    hunts().stage = 2;
    hunts().listing = c.listing;
    hunts().receive(droid::JSONObject(c.next));
    EXPECT_EQ(hunts().stage, c.stage) << c.name;
  }
}

TEST_F(HuntsState, TheBarShowsTheLargerCountAndOnlyChanges) {
  struct Case {
    int live;
    long long counted;
    int goal;
    std::string text;
    int bar;
    bool collect;
  };
  const Case cases[] = {
      {7, 9, 20, "9 / 20", 9, false},
      {9, 7, 20, "9 / 20", 9, false},
      // Past the goal: the bar stops at it, the text does not.
      {12, 0, 10, "12 / 10", 10, true},
      // A count past 32 bits is held at the top, not wrapped to 9.
      {0, 4294967305LL, 20, "2147483647 / 20", 20, true},
      // A stage without a goal has nothing to reach: nothing to collect.
      {0, 0, 0, "0 / 0", 0, false},
      {3, 0, 0, "3 / 0", 0, false},
  };
  for (const Case& c : cases) {
    snapshot(R"({"huntProgress": {"c0": )" + std::to_string(c.live) + "}}");
    hunts().receive(full(species({"c0"}), R"("active": {"c0": {"stage": 1, "offer": {"goal": )" +
                                              std::to_string(c.goal) + R"(}, "count": )" +
                                              std::to_string(c.counted) + "}}"));
    ASSERT_TRUE(hunts().tracking) << c.text;
    EXPECT_EQ(hunts().progressText->text.toString(), c.text);
    EXPECT_EQ(hunts().progressBar->getProgress(), c.bar) << c.text;
    EXPECT_EQ(hunts().claimButton->isEnabled(), c.collect) << c.text;
  }

  // The same progress again touches nothing, not even the button.
  hunts().receive(
      full(species({"c0"}), R"("active": {"c0": {"stage": 1, "offer": {"goal": 10}}})"));
  snapshot(R"({"huntProgress": {"c0": 12}})");
  hunts().update();
  hunts().progressText->setText("untouched");
  hunts().claimButton->setEnabled(false);
  hunts().update();
  EXPECT_EQ(hunts().progressText->text.toString(), "untouched");
  EXPECT_FALSE(hunts().claimButton->isEnabled());
  snapshot(R"({"huntProgress": {"c0": 13}})");
  hunts().update();
  EXPECT_EQ(hunts().progressText->text.toString(), "13 / 10");
  EXPECT_TRUE(hunts().claimButton->isEnabled());

  // A stage that is not the contract's counts nothing.
  hunts().stage = 2;
  hunts().show();
  EXPECT_FALSE(hunts().tracking);
  EXPECT_EQ(hunts().progressText->text.toString(), "0 / 20");
  EXPECT_FALSE(hunts().claimButton->isEnabled());
}

TEST_F(HuntsState, TheHandOutRefreshesTheBarWhileTheHuntsWindowIsOpen) {
  enterWorld();
  snapshot(R"({"player": {}})");
  hunts().receive(full(species({"c0"}), R"("active": {"c0": {"stage": 1, "offer": {"goal": 4}}})"));
  ASSERT_EQ(hunts().progressText->text.toString(), "0 / 4");
  const droid::JSONObject progressed(R"({"player": {}, "huntProgress": {"c0": 3}})");
  MainActivityProbe::handOut(*activity, progressed, droid::JSONObject(), 0, 0);
  EXPECT_EQ(hunts().progressText->text.toString(), "3 / 4");

  // Under another window the bar is left alone.
  std::shared_ptr<droid::ProgressBar> bar = hunts().progressBar;
  hunts().history();
  ASSERT_EQ(activity->windowKey, "huntHistory");
  MainActivityProbe::handOut(*activity,
                             droid::JSONObject(R"({"player": {}, "huntProgress": {"c0": 4}})"),
                             droid::JSONObject(), 0, 0);
  EXPECT_EQ(bar->getProgress(), 3);
  leaveWorld();
}

TEST_F(HuntsState, TheReflowRebuildsTheWindowForTheNewShape) {
  hunts().receive(full(species({"c0", "c1"})));
  ASSERT_FALSE(hunts().listing);
  std::shared_ptr<droid::LinearLayout> list = hunts().list;
  screen(720, 1280);
  activity->reflowWindow("hunts");
  EXPECT_EQ(activity->windowKey, "hunts");
  // Portrait with a contract chosen: the contract alone, the old list gone.
  EXPECT_FALSE(within(root(), list.get()));
  EXPECT_TRUE(within(root(), hunts().contract.get()));
  EXPECT_EQ(params(hunts().contract.get()).width, -1);
}

TEST_F(HuntsState, HostileNumbersOpenTheContractWithItsBar) {
  // Every number a contract, its offer, the claims, the ranks and the live
  // count carry; a hostile value in any of them still shows the window, the
  // bar and the footer.
  const std::string data = R"("claimed": {"c0": 1}, "points": 5, "rankStart": 0, "nextRank": 50,
      "reputation": 10, "active": {"c0": {"stage": 2, "count": 3, "token": 9,
      "offer": {"goal": 20, "xp": 100, "gold": 250, "points": 7}}})";
  for (const test::HostileValue& hostile : test::hostileNumbers()) {
    for (const char* path :
         {"claimed.c0", "points", "rankStart", "nextRank", "reputation", "limit", "active.c0.stage",
          "active.c0.count", "active.c0.token", "active.c0.offer.goal", "active.c0.offer.xp",
          "active.c0.offer.gold", "active.c0.offer.points", "species.c0.difficulty", "progress",
          "level"}) {
      SCOPED_TRACE(std::string(hostile.name) + " as " + path);
      activity->closeDialog();
      settle();
      catalogue(creatures(2));
      snapshot(R"({"huntProgress": {"c0": 4}})");
      droid::JSONObject given = full(species({"c0", "c1"}), data);
      const std::string key = path;
      const bool put =
          key == "progress" ? test::putAt(activity->snapshot, "huntProgress.c0", hostile.value)
          : key == "level"
              ? test::putAt(activity->catalog.getJSONArray("monsters").getJSONObject(0), "level",
                            hostile.value)
              : test::putAt(given, key, hostile.value);
      if (!put) continue;
      hunts().selected = "c0";
      hunts().receive(given);
      settle();
      ASSERT_EQ(activity->windowKey, "hunts");
      ASSERT_TRUE(hunts().progressText);
      EXPECT_FALSE(hunts().progressText->text.toString().empty());
      hunts().update();
      EXPECT_TRUE(hasText(root(), activity->t("hunt.history")));
      // The points are a count: none to nine digits.
      if (key == "points") {
        EXPECT_TRUE(hasText(root(), activity->t("hunt.rank.novice") + "  \u25C6  " +
                                        activity->i18n->integer(std::clamp(
                                            given.optLong("points", 0), 0LL, 999999999LL)) +
                                        " " + activity->t("hunt.points")));
      }
    }
  }
}

TEST_F(HuntsState, ThePortraitIsTheSouthFrameOfTheIdleSprite) {
  const droid::JSONObject creature(test::HuntsTest::creature("c9", "Nine", 1));
  std::shared_ptr<droid::ImageView> picture = MainActivityProbe::portrait(*activity, creature, 0);
  auto drawable = std::dynamic_pointer_cast<droid::BitmapDrawable>(picture->getDrawable());
  ASSERT_TRUE(drawable);
  const std::shared_ptr<droid::Bitmap>& frame = drawable->getBitmap();
  ASSERT_EQ(std::make_pair(frame->getWidth(), frame->getHeight()), std::make_pair(32, 32));
  // Row 0 ("S") holds the box at (6, 2); the rows below are full.
  EXPECT_EQ(frame->getPixel(0, 0), 0);
  EXPECT_NE(frame->getPixel(6, 2), 0);

  // South on another row, and the defaults of 32 x 32.
  const droid::JSONObject north(
      R"({"id": "n", "sprites": {"idle": {"url": "/game-assets/test/plain.png",
          "directions": ["N", "S"]}}})");
  auto other = std::dynamic_pointer_cast<droid::BitmapDrawable>(
      MainActivityProbe::portrait(*activity, north, 0)->getDrawable());
  EXPECT_NE(other->getBitmap()->getPixel(0, 0), 0);

  for (const char* bad :
       {R"({"id": "x"})", R"({"sprites": {"idle": {"url": "/game-assets/test/none.png"}}})",
        R"({"sprites": {"idle": {"url": "/game-assets/test/plain.png", "frameWidth": 64}}})"}) {
    try {
      MainActivityProbe::portrait(*activity, droid::JSONObject(bad), 0);
      ADD_FAILURE() << bad;
    } catch (const droid::IllegalStateException& e) {
      EXPECT_EQ(std::string(e.what()), activity->t("main.error.character_art")) << bad;
    }
  }
}

}  // namespace
}  // namespace orvek
