// The skin boxes, the season pass and the death window through the real
// activity: what each shows for the data and the snapshot, and when the hub
// opens the death window.
#include "game/features/FeatureWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/lang/casemap.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/features/hunts_fixture.h"
#include "game/hud/NativeHud.h"
#include "game/i18n/I18nCatalog.h"
#include "game/support/hostile.h"
#include "game/support/notices.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {
namespace {

using droid::JSONObject;

// Adds two helpers to the hunts fixture: one opens a box window from JSON text, the other reads
// its price buttons back. The tests check the views the real activity ends up with, so they rely
// on the tags and the child order of the cards.
class FeatureWindowsTest : public test::HuntsTest {
 protected:
  // Goes straight to the window's entry point with the parsed text, so no server reply is played.
  // It settles before returning, and callers may look up views at once.
  void boxes(const std::string& view, const std::string& data) {
    FeatureWindows::survivalFeature(activity.get(), view, JSONObject(data));
    settle();
  }
  // The price buttons of the open window, in order.
  std::vector<droid::Button*> prices() {
    // Finds the offer cards by the prefix of their tag and takes the last child of each as its
    // price button. If that child is no button, the cast leaves a null entry, so the size still
    // counts cards.
    std::vector<droid::Button*> out;
    for (droid::View* v : all(root(), [](droid::View* v) {
           return v->getTag().toString().rfind("survival.offer.", 0) == 0;
         })) {
      auto* card = static_cast<droid::ViewGroup*>(v);
      out.push_back(dynamic_cast<droid::Button*>(card->getChildAt(card->getChildCount() - 1)));
    }
    return out;
  }
};

// The two views write money differently: diamonds are whole and have a singular text, while the
// skin boxes' balance counts millionths of an OD and their costs whole OD.
TEST_F(FeatureWindowsTest, PricesAndBalancesInTheLanguagesFormat) {
  boxes("vaza", R"({"diamonds": 1500, "offers": [{"id": 1, "cost": 1}, {"id": 2, "cost": 0},
                    {"id": 3, "cost": 2}]})");
  EXPECT_EQ(activity->windowKey, "survival");
  EXPECT_TRUE(hasText(root(), "VAZA"));
  EXPECT_TRUE(hasText(root(), activity->t("plunder.box_diamonds", "1,500")));
  const std::vector<droid::Button*> vaza = prices();
  ASSERT_EQ(vaza.size(), 3u);
  // The singular text belongs to exactly 1. A cost of 0 takes the plural just as 2 does.
  EXPECT_EQ(vaza[0]->text.toString(), activity->t("plunder.box_price_diamond", "1"));
  EXPECT_EQ(vaza[1]->text.toString(), activity->t("plunder.box_price_diamonds", "0"));
  EXPECT_EQ(vaza[2]->text.toString(), activity->t("plunder.box_price_diamonds", "2"));

  boxes("skinBoxes", R"({"balance": 1234567, "offers": [{"id": 1, "cost": 1200}],
                         "received": ["Caixa Azul", "Caixa Dourada"]})");
  EXPECT_TRUE(hasText(root(), droid::jstr::toUpperCase(activity->t("plunder.skin_boxes"))));
  // 1234567 millionths make 1.234567 OD, with the decimals kept, while the cost of 1200 below is
  // already whole OD and gets a thousands separator.
  EXPECT_TRUE(hasText(root(), activity->t("plunder.box_balance", "1.234567 OD")));
  EXPECT_EQ(prices()[0]->text.toString(), "1,200 OD");
  // The received names arrive in Portuguese and are shown in the player's language, so "Caixa
  // Dourada" must read "Golden Box".
  EXPECT_TRUE(hasText(root(), activity->t("plunder.box_received", "Golden Box")));

  // Empty data still opens a window: the balance reads 0 and there are no cards. Showing 0 for an
  // untold balance is a matter of display; the next test has such a window let the purchase
  // through.
  boxes("skinBoxes", "{}");
  EXPECT_TRUE(hasText(root(), activity->t("plunder.box_balance", "0 OD")));
  EXPECT_TRUE(prices().empty());
}

// A price above what the window says the player holds is refused at once,
// before the confirmation asks; a balance the server does not tell is left
// to the server to judge.
TEST_F(FeatureWindowsTest, APriceAboveWhatThePlayerHoldsIsRefusedBeforeTheConfirmation) {
  // An empty refusal means that the confirmation must open. A cost of 40 OD needs 40 * 1000000 =
  // 40000000, so 39999999 is one unit short and 40000000 just enough. The balance of 5000000000000
  // and the 4000000000 it is compared with do not fit in a signed 32-bit integer, so they hold the
  // comparison to wider numbers. Diamonds are compared as they stand: 2 against 3 is refused, 3
  // against 3 is not.
  const struct {
    const char* view;
    const char* data;
    const char* refusal;
  } cases[] = {
      {"skinBoxes", R"({"balance": 15000000, "offers": [{"id": 4, "cost": 40}]})",
       "plunder.box_short"},
      {"skinBoxes", R"({"balance": 39999999, "offers": [{"id": 4, "cost": 40}]})",
       "plunder.box_short"},
      {"skinBoxes", R"({"balance": 40000000, "offers": [{"id": 4, "cost": 40}]})", ""},
      {"skinBoxes", R"({"balance": 5000000000000, "offers": [{"id": 4, "cost": 4000}]})", ""},
      {"skinBoxes", R"({"offers": [{"id": 4, "cost": 40}]})", ""},
      {"vaza", R"({"diamonds": 2, "offers": [{"id": 1, "cost": 3}]})",
       "plunder.box_short_diamonds"},
      {"vaza", R"({"diamonds": 3, "offers": [{"id": 1, "cost": 3}]})", ""},
  };
  enterWorld();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    boxes(c.view, c.data);
    // Takes away a notice left from before, so that the one read after the click can come from the
    // click alone.
    test::takeNotice(*activity);
    ASSERT_EQ(prices().size(), 1u);
    prices()[0]->performClick();
    advance(0);
    const std::string refusal = *c.refusal ? activity->t(c.refusal) : "";
    // Confirmation and refusal exclude each other: the dialog is expected exactly when the case
    // names no refusal.
    EXPECT_EQ(topText(activity->t("trade.confirm")) != nullptr, refusal.empty());
    EXPECT_EQ(test::takeNotice(*activity), refusal.empty() ? "" : "error:" + refusal);
    // Leaves the confirmation if it opened. Left on top, it would still be found in the next case
    // and pass for that case's own dialog.
    if (droid::TextView* back = topText(activity->t("item.collection.back"))) back->performClick();
    advance(0);
  }
  activity->closeDialog();
  leaveWorld();
}

// The list ends with a bare 5, which is no offer and must get no card: six entries, five cards.
TEST_F(FeatureWindowsTest, FiveOffersShareTheRowAndAMissingPictureIsLoggedOnce) {
  // A missing picture is told once per process: each run of this test asks
  // for a box whose picture no earlier run asked for.
  static long long lastMissing = 7700;
  // Counts on before use, so the first run asks for box 7701 and a repeated run in the same
  // process for 7702.
  const std::string missing = std::to_string(++lastMissing);
  const std::string offers = R"({"offers": [{"id": 1, "name": "A"}, {"id": 2, "name": "B"},
      {"id": 3, "name": "C"}, {"id": 4, "name": "D"}, {"id": )" +
                             missing + R"(, "name": "E"}, 5]})";
  boxes("skinBoxes", offers);
  std::vector<droid::View*> cards = all(root(), [](droid::View* v) {
    return v->getTag().toString().rfind("survival.offer.", 0) == 0;
  });
  ASSERT_EQ(cards.size(), 5u);
  for (droid::View* card : cards) {
    // Widths may differ by one pixel, since a row's width need not divide evenly by five; the
    // heights must match exactly.
    EXPECT_NEAR(card->getWidth(), cards[0]->getWidth(), 1);
    EXPECT_EQ(card->getHeight(), cards[0]->getHeight());
    EXPECT_GT(card->getWidth(), 0);
  }
  // Relies on the order inside a card, where the picture is the second child.
  auto picture = [](droid::View* card) {
    return static_cast<droid::ImageView*>(static_cast<droid::ViewGroup*>(card)->getChildAt(1));
  };
  EXPECT_TRUE(picture(cards[0])->getDrawable());
  // The card of the missing picture stays in the row with an empty image, so the offer is still
  // there to buy.
  EXPECT_FALSE(picture(cards[4])->getDrawable());
  // Opens the same list a second time: the count of 1 below then shows that the second look at the
  // missing picture logged nothing more. Box 1 has its picture and must not be logged at all.
  boxes("skinBoxes", offers);
  EXPECT_EQ(logged("No picture of skin box " + missing + ":"), 1);
  EXPECT_EQ(logged("No picture of skin box 1:"), 0);
}

// Bounds what a server's list can make the window build: six offers, names of 64 characters and
// eight received lines, however much is sent.
TEST_F(FeatureWindowsTest, AHugeOfferListShowsARowOfCutNamesAndAFewReceivedLines) {
  droid::JSONArray offers;
  offers.put(Json::obj("id", 1, "name", "A"));
  // An entry that is no offer must be skipped without using up a place. Ids 1 to 6 are therefore
  // all shown although this string stands between the first two, and id 7 is the first one left
  // out.
  offers.put("not an offer");
  offers.put(Json::obj("id", 2, "name", std::string(1 << 20, 'N')));
  for (int i = 0; i < 100000; ++i) offers.put(Json::obj("id", 3 + i, "name", "More"));
  droid::JSONArray received;
  received.put(std::string(1 << 20, 'R'));
  for (int i = 0; i < 100000; ++i) received.put("Caixa Azul");
  FeatureWindows::survivalFeature(activity.get(), "skinBoxes",
                                  Json::obj("offers", offers, "received", received));
  settle();
  ASSERT_EQ(activity->windowKey, "survival");
  EXPECT_EQ(prices().size(), 6u);
  EXPECT_TRUE(hasText(root(), "A"));
  // A name of 2^20 characters is cut to its first 64 plus an ellipsis; the received name further
  // down is cut the same way.
  EXPECT_TRUE(hasText(root(), std::string(64, 'N') + "\u2026"));
  EXPECT_TRUE(view("survival.offer.6"));
  EXPECT_FALSE(view("survival.offer.7"));
  EXPECT_TRUE(
      hasText(root(), activity->t("plunder.box_received", std::string(64, 'R') + "\u2026")));
  // Translates the name through the catalog as the window does, so that the comparison below does
  // not depend on the wording of the translation.
  const std::string blue = I18nCatalog::text("Caixa Azul", activity->i18n);
  // Counts 7 and not 8 because the long name of R's, put first, takes one of the eight lines.
  EXPECT_EQ(all(root(),
                [&](droid::View* v) {
                  auto* t = dynamic_cast<droid::TextView*>(v);
                  return t && t->text.toString() == activity->t("plunder.box_received", blue);
                })
                .size(),
            7u);
}

// The id falls back to 0 and the card is still built, so an offer without an id can be found under
// the tag that ends in 0.
TEST_F(FeatureWindowsTest, AnOfferWithoutIdShowsBoxZero) {
  boxes("skinBoxes", R"({"offers": [{"name": "Sem id", "cost": 3}]})");
  EXPECT_TRUE(view("survival.offer.0"));
}

// Landscape puts two rewards in a row, portrait one. The string between b and c is skipped, so c
// is the third reward and opens the second row.
TEST_F(FeatureWindowsTest, PassRowsFollowTheOrientation) {
  snapshot(R"({"social": {"pass": {"description": "Season", "rewards": [
      {"id": "a", "level": 10, "gold": 1500, "claimed": true, "eligible": true},
      {"id": "b", "level": 2, "gold": 5, "eligible": false},
      "not a reward",
      {"id": "c", "level": 3, "gold": 9, "claimed": true}]}}})");
  FeatureWindows::pass(activity.get());
  settle();
  EXPECT_EQ(activity->windowKey, "pass");
  droid::View* a = view("pass.reward.a");
  droid::View* b = view("pass.reward.b");
  droid::View* c = view("pass.reward.c");
  ASSERT_TRUE(a && b && c);
  // Two rows: a beside b, then c on the left half beside the filler.
  EXPECT_EQ(a->getParent(), b->getParent());
  ASSERT_NE(c->getParent(), a->getParent());
  // The second child is the filler. Without it c would have the row to itself and could not keep
  // the width of a, which the next check asks for.
  ASSERT_EQ(c->getParent()->getChildCount(), 2);
  EXPECT_NEAR(c->getWidth(), a->getWidth(), 1);
  // The gap between the two columns is the left margin of the right-hand card, in the skin's
  // scaled units.
  EXPECT_EQ(params(b).leftMargin, activity->cartoon()->u(10));
  EXPECT_TRUE(hasText(a, activity->t("main.pass.reward", "10", "1,500")));
  auto claim = [](droid::View* card) {
    return static_cast<droid::ViewGroup*>(card)->getChildAt(1);
  };
  // The caption follows "claimed", the button "eligible".
  EXPECT_EQ(static_cast<droid::TextView*>(claim(a))->text.toString(),
            activity->t("main.pass.claimed"));
  // Reward a is both claimed and eligible: its caption says claimed and its button is still
  // enabled. Reward c is claimed without being eligible, and its button is disabled. Neither flag
  // may be derived from the other.
  EXPECT_TRUE(claim(a)->isEnabled());
  EXPECT_EQ(static_cast<droid::TextView*>(claim(b))->text.toString(),
            activity->t("main.pass.claim"));
  EXPECT_FALSE(claim(b)->isEnabled());
  EXPECT_FALSE(claim(c)->isEnabled());

  screen(720, 1280);
  settle();
  // Opens the window again for the turned screen. The pointers taken before belong to the earlier
  // build, so a and b are looked up afresh below.
  FeatureWindows::pass(activity.get());
  settle();
  a = view("pass.reward.a");
  b = view("pass.reward.b");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->getParent(), b->getParent());
  EXPECT_EQ(a->getParent()->getChildCount(), 1);
  // In a single column there is no card to the left, so the gap must go as well.
  EXPECT_EQ(params(b).leftMargin, 0);
}

TEST_F(FeatureWindowsTest, AHugeRewardListShowsItsFirstHundred) {
  droid::JSONArray rewards;
  // The number is no reward and must not count towards the hundred. If it did, r99 would be
  // missing and r98 would be the last one shown.
  rewards.put(7);
  for (int i = 0; i < 100000; ++i) rewards.put(Json::obj("id", "r" + std::to_string(i)));
  snapshot(Json::obj("social", Json::obj("pass", Json::obj("rewards", rewards))).toString());
  FeatureWindows::pass(activity.get());
  settle();
  ASSERT_EQ(activity->windowKey, "pass");
  EXPECT_TRUE(view("pass.reward.r0"));
  EXPECT_TRUE(view("pass.reward.r99"));
  EXPECT_FALSE(view("pass.reward.r100"));
}

// Checks the limit of four lines from both sides: a text that fits must not be cut, and a huge one
// must be.
TEST_F(FeatureWindowsTest, ALongPassDescriptionKeepsToItsLines) {
  for (const size_t length : {size_t{20}, size_t{1} << 20}) {
    SCOPED_TRACE(length);
    // The piece is ten characters long, so the first case gives exactly 20 characters and the
    // second just over 2^20.
    std::string words;
    while (words.size() < length) words += "Temporada ";
    activity->snapshot = Json::obj(
        "social",
        Json::obj("pass", Json::obj("description", words, "rewards", droid::JSONArray())));
    FeatureWindows::pass(activity.get());
    settle();
    // The checks below read the text's layout, so a frame is run after settling to have the view
    // measured.
    frame();
    auto* description = dynamic_cast<droid::TextView*>(view("pass.description"));
    ASSERT_NE(description, nullptr);
    ASSERT_TRUE(description->layout);
    const int lines = description->layout->getLineCount();
    EXPECT_LE(lines, 4);
    // Cut only when it is longer than its lines.
    EXPECT_EQ(description->layout->getEllipsisCount(lines - 1) > 0, length > 20);
  }
}

// Puts each hostile number into one field at a time, so that a failure names the field; the other
// one keeps its ordinary value.
TEST_F(FeatureWindowsTest, HostilePassNumbersShowInTheirRange) {
  for (const test::HostileValue& hostile : test::hostileNumbers()) {
    for (const char* key : {"level", "gold"}) {
      SCOPED_TRACE(std::string(hostile.name) + " as " + key);
      droid::JSONObject reward = Json::obj("id", "a", "level", 10, "gold", 1500, "eligible", true);
      // The JSON object itself refuses some values, such as not a number. Those cannot reach the
      // window and are passed over.
      if (!test::put(reward, key, hostile.value)) continue;
      activity->snapshot = Json::obj(
          "social", Json::obj("pass", Json::obj("description", std::string(100000, 'd'), "rewards",
                                                droid::JSONArray().put(reward))));
      FeatureWindows::pass(activity.get());
      settle();
      ASSERT_EQ(activity->windowKey, "pass");
      ASSERT_TRUE(view("pass.reward.a"));
      // The expected text is worked out from the same reward, held between 0 and 999999999: a
      // level of -1 must read 0, and one above the top must read 999,999,999.
      EXPECT_TRUE(hasText(
          view("pass.reward.a"),
          activity->t(
              "main.pass.reward",
              activity->i18n->integer(std::clamp(reward.optLong("level", 0), 0LL, 999999999LL)),
              activity->i18n->integer(std::clamp(reward.optLong("gold", 0), 0LL, 999999999LL)))));
    }
  }
}

// The window opens when hp is told and is 0 or less, unless the player is in a war. An absent hp
// is not death, and a gvg object without an id is no war.
TEST_F(FeatureWindowsTest, TheHubOpensTheDeathWindowWhileThePlayerIsDead) {
  enterWorld();
  // The test installs the hud itself, as the refresh that opens the window is asked of the
  // activity directly. The hud holds a bare pointer to the activity, so it is let go again at the
  // end of the test.
  MainActivityProbe::hud(*activity) = std::make_shared<NativeHud>(activity.get(), 1280, 720);
  struct Case {
    const char* player;
    bool opens;
  };
  // The last case must be one that opens the window: the checks after the loop go on with its
  // window and its dead player.
  for (const Case& c : std::vector<Case>{{R"({"hp": 0, "gvg": {"id": "war-1"}})", false},
                                         {R"({"hp": 5})", false},
                                         {R"({})", false},
                                         {R"({"hp": -3})", true},
                                         {R"({"hp": 0, "gvg": {}})", true}}) {
    // Closes the window of the case before, so that the key read after the refresh tells about
    // this player alone.
    activity->closeDialog();
    snapshot(std::string(R"({"player": )") + c.player + "}");
    activity->updateHud();
    EXPECT_EQ(activity->windowKey == "death", c.opens) << c.player;
  }
  settle();
  EXPECT_TRUE(hasText(root(), activity->t("main.death.message")));
  // Title and button read the same text (the title in the ribbon's capitals).
  const std::string back = activity->t("main.death.return");
  std::vector<droid::View*> returns = all(root(), [&](droid::View* v) {
    auto* t = dynamic_cast<droid::TextView*>(v);
    return t &&
           (t->text.toString() == back || t->text.toString() == droid::jstr::toUpperCase(back));
  });
  EXPECT_EQ(returns.size(), 2u);
  // Closed while still dead: open again at the next refresh.
  activity->closeDialog();
  EXPECT_EQ(activity->windowKey, "");
  activity->updateHud();
  EXPECT_EQ(activity->windowKey, "death");
  activity->closeDialog();
  advance(0);
  MainActivityProbe::hud(*activity).reset();
  leaveWorld();
}

}  // namespace
}  // namespace orvek
