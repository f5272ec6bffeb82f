// The target card and the boss bar through the real activity: the card's
// texts by kind, its buttons, and which boss the bar shows where.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/core/FeedbackQueue.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeBossBar.h"
#include "game/hud/NativeHudTargetCard.h"
#include "game/hud/hud_fixture.h"
#include "game/hud/native_hud_probe.h"
#include "game/i18n/I18n.h"
#include "game/i18n/I18nCatalog.h"
#include "game/labels/GuildLabels.h"
#include "game/social/BroadcastBanner.h"
#include "game/support/notices.h"
#include "game/world/TargetSelection.h"

namespace orvek {
namespace {

// Each entry covers one way the tests tell monsters apart: "dragao" is a boss by its role, "rei"
// by its place in bossIds, and "lich" is in bossIds with no monster entry at all. "rato" is an
// ordinary monster. "mago" has no name, so texts about that class fall back to its id, and the
// zero xp of "rei" leads to the text without experience.
const char* kCatalog = R"({
  "classes": [{"id": "guerreiro", "name": "Guerreiro"}, {"id": "mago"}],
  "monsters": [{"id": "rato", "xp": 340}, {"id": "dragao", "role": "boss", "xp": 500},
               {"id": "rei", "xp": 0}, {"id": "lobo", "xp": 12}],
  "prismatic": {"bossIds": ["rei", "lich"]}
})";

// Tests first describe the world with state() and set targetId, then build a HUD with hud() or
// pass the snapshot to update(). state() alone changes only the snapshot, so a card already on
// screen keeps showing the earlier one until the next update.
class TargetTest : public test::HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    activity->catalog = droid::JSONObject(kCatalog);
  }
  // A state with the player at (10, 10) on floor 7 and these entities.
  void state(const std::string& entities, const std::string& player = "{}") {
    auto p = droid::JSONObject(player);
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, droid::Obj>>{{"x", 10}, {"y", 10}, {"floor", 7}}) {
      // The defaults fill only what the caller left out: a player given as {"floor": 8} stays on
      // floor 8 and still gets x 10 and y 10.
      if (!p.has(key)) p.put(key, value);
    }
    // The snapshot is replaced whole, so extra parts such as "partyStatus" or "social" have to be
    // put in after this call; anything added before it is lost.
    activity->snapshot = droid::JSONObject(R"({"entities": )" + entities + "}");
    activity->snapshot.put("player", p);
  }
  // The HUD comes back already showing the current snapshot and targetId, so both have to be set
  // before this call when a test checks the card without an update() of its own.
  std::shared_ptr<NativeHud> hud(int w = 1280, int h = 720) {
    return record(std::make_shared<NativeHud>(activity.get(), w, h));
  }
  std::string text(const std::shared_ptr<droid::TextView>& view) { return view->text.toString(); }
  I18n& i18n() { return *activity->i18n; }
};

// The rows cover the fallbacks of the detail line. A missing level reads as 1, and a type the
// catalogue does not list drops the experience and keeps the level. For a player the staff title
// wins over the class name, and a class that is unknown or has no name shows its id. Structures
// show their points instead of a level.
TEST_F(TargetTest, CardTextsByKind) {
  const std::string gvgPoints = i18n().integer(1250) + " " + activity->t("gvg.points");
  struct Case {
    std::string target;
    std::string name;
    std::string detail;
    bool actions;
  } cases[] = {
      {R"({"kind": "monster", "name": "Rato", "level": 12, "typeId": "rato"})", "Rato",
       activity->t("hud.target_monster", "12", i18n().integer(340)), false},
      {R"({"kind": "monster", "name": "Sapo", "level": 12, "typeId": "sapo"})", "Sapo",
       activity->t("hud.target_level", "12"), false},
      {R"({"kind": "monster", "name": "Rato", "typeId": "rato"})", "Rato",
       activity->t("hud.target_monster", "1", i18n().integer(340)), false},
      {R"({"kind": "player", "name": "Ana", "level": 3, "classId": "guerreiro",
           "staffTitle": "Tutora"})",
       "Ana", activity->t("hud.target_player", "3", "Tutora"), true},
      {R"({"kind": "player", "name": "Ana", "level": 3, "classId": "guerreiro"})", "Ana",
       activity->t("hud.target_player", "3", "Guerreiro"), true},
      {R"({"kind": "player", "name": "Ana", "level": 3, "classId": "ninja"})", "Ana",
       activity->t("hud.target_player", "3", "ninja"), true},
      {R"({"kind": "player", "name": "Ana", "level": 3, "classId": "mago"})", "Ana",
       activity->t("hud.target_player", "3", "mago"), true},
      {R"({"kind": "monster", "name": "Pedra", "gvgKind": "stone", "gvgPoints": 1250})",
       activity->t("gvg.stoneMob"), gvgPoints, false},
      {R"({"kind": "monster", "name": "Cristal", "gvgKind": "crystal", "gvgPoints": 1250})",
       activity->t("gvg.crystalMob"), gvgPoints, false},
      // An empty kind is no structure; an unknown one keeps the record's name.
      {R"({"kind": "monster", "name": "Rato", "gvgKind": "", "level": 12, "typeId": "rato"})",
       "Rato", activity->t("hud.target_monster", "12", i18n().integer(340)), false},
      {R"({"kind": "monster", "name": "Torre", "gvgKind": "tower", "gvgPoints": 1250})", "Torre",
       gvgPoints, false},
  };
  // One HUD serves all the rows, so each update also has to undo the row before it: the first
  // structure follows the players and must hide the buttons and shrink the card again.
  auto h = hud();
  activity->targetId = "t";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    auto target = droid::JSONObject(c.target);
    // x 30 is 20 tiles from the player, a distance at which the boss bar turns a boss away. The
    // card has no such limit and stays visible for a selected target.
    target.put("id", "t").put("hp", 5).put("maxHp", 10).put("x", 30).put("y", 10).put("floor", 7);
    state("[" + target.toString() + "]");
    h->update(activity->snapshot);
    EXPECT_EQ(NativeHudProbe::targetCard(*h)->getVisibility(), droid::View::VISIBLE);
    EXPECT_TRUE(h->targetShown());
    EXPECT_EQ(text(NativeHudProbe::targetCard(*h)->nameLabel), c.name);
    EXPECT_EQ(text(NativeHudProbe::targetCard(*h)->detailLabel), c.detail);
    EXPECT_EQ(NativeHudProbe::targetCard(*h)->actionRow->getVisibility(),
              c.actions ? droid::View::VISIBLE : droid::View::GONE);
    // The row of buttons needs the taller card, 84 units against 52, so the height has to change
    // together with the row's visibility.
    EXPECT_EQ(params(*NativeHudProbe::targetCard(*h)).height, h->px(c.actions ? 84 : 52));
  }
  EXPECT_EQ(I18n::CODES[0], std::string("pt-BR"));
  EXPECT_FALSE(activity->i18n->has("gvg.tower"));

  // Nothing selected: the card goes, keeping its texts.
  activity->targetId.clear();
  h->update(activity->snapshot);
  EXPECT_EQ(NativeHudProbe::targetCard(*h)->getVisibility(), droid::View::GONE);
  EXPECT_FALSE(h->targetShown());
  // "Torre" comes from the last row of the table, so a row added after it changes the name
  // expected here.
  EXPECT_EQ(text(NativeHudProbe::targetCard(*h)->nameLabel), "Torre");
}

// The label rounds both numbers up and holds the maximum at 1 or more, while the meter divides the
// unrounded hp by that held maximum and stops at 1. With hp 10.2 of 100 the label says 11 and the
// meter 0.102; with hp 3 of 0.25 the maximum becomes 1 and the meter is cut from 3 to 1.
TEST_F(TargetTest, CardHealth) {
  struct Case {
    const char* numbers;
    const char* hp;
    const char* max;
    double meter;
  } cases[] = {
      {R"("hp": 10.2, "maxHp": 100)", "11", "100", 0.102},
      {R"("hp": 0.5, "maxHp": 0)", "1", "1", 0.5},
      {R"("hp": 0.5)", "1", "1", 0.5},
      {R"("hp": 3, "maxHp": 0.25)", "3", "1", 1},
  };
  auto h = hud();
  activity->targetId = "t";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numbers);
    state(std::string(R"([{"id": "t", "kind": "monster", "x": 30, "y": 10, "floor": 7, )") +
          c.numbers + "}]");
    h->update(activity->snapshot);
    EXPECT_EQ(text(NativeHudProbe::targetCard(*h)->healthLabel),
              activity->t("hud.meter", c.hp, c.max));
    EXPECT_DOUBLE_EQ(NativeHudProbe::targetCard(*h)->healthMeter->value, c.meter);
  }
}

TEST_F(TargetTest, CardButtons) {
  // The entity id and the character id differ on purpose: the friends button sends the key joined
  // from both, "p-7/12", while party and trade send the entity id alone.
  state(R"([{"id": "p-7", "characterId": "12", "kind": "player", "name": "Ana", "hp": 5,
             "maxHp": 5, "x": 11, "y": 10, "floor": 7}])");
  activity->targetId = "p-7";
  auto h = hud();
  ASSERT_EQ(NativeHudProbe::targetCard(*h)->getVisibility(), droid::View::VISIBLE);
  const std::string key =
      TargetSelection::characterKey(Json::list(Json::array(activity->snapshot, "entities"))[0]);
  EXPECT_EQ(key, "p-7/12");
  EXPECT_EQ(text(NativeHudProbe::targetCard(*h)->vipButton), activity->t("hud.target.vip_add"));
  EXPECT_EQ(text(NativeHudProbe::targetCard(*h)->partyButton), activity->t("hud.target.party"));
  NativeHudProbe::targetCard(*h)->vipButton->performClick();
  NativeHudProbe::targetCard(*h)->partyButton->performClick();
  NativeHudProbe::targetCard(*h)->tradeButton->performClick();
  // The expected friends message is built with the same JSON writer because that writer escapes
  // the slash in the key; a literal with a plain "/" would not match.
  EXPECT_EQ(sent, (std::vector<std::string>{"vipAdd " + Json::obj("key", key).toString(),
                                            R"(partyInvite {"targetId":"p-7"})",
                                            R"(tradeRequest {"targetId":"p-7"})"}));
  // The server's success names the new friend.
  ASSERT_FALSE(succeeded.empty());
  enterWorld();
  // Any notice still waiting is taken first, so the comparison below sees the one that the success
  // callback offers.
  test::takeNotice(*activity);
  succeeded.run();
  advance(0);
  EXPECT_EQ(test::takeNotice(*activity), "info:" + activity->t("vip.added", "Ana"));
  leaveWorld();

  // Gone from the state: the friends button does nothing, party still sends.
  sent.clear();
  // There is no update() after this, so the card still stands with its buttons and targetId is
  // still "p-7". The friends button needs the entity's record for its key and finds none; the
  // party button needs only the id.
  state("[]");
  NativeHudProbe::targetCard(*h)->vipButton->performClick();
  NativeHudProbe::targetCard(*h)->partyButton->performClick();
  EXPECT_EQ(sent, (std::vector<std::string>{R"(partyInvite {"targetId":"p-7"})"}));

  // The close button drops the target and refreshes.
  sent.clear();
  state(R"([{"id": "p-7", "kind": "player", "hp": 5, "maxHp": 5, "x": 11, "y": 10,
             "floor": 7}])");
  h->update(activity->snapshot);
  ASSERT_EQ(NativeHudProbe::targetCard(*h)->getVisibility(), droid::View::VISIBLE);
  // The close button is reached by its position among the card's children, so adding or moving a
  // child before it breaks this line. The description checked next confirms that the right view
  // was found.
  auto* close = NativeHudProbe::targetCard(*h)->getChildAt(4);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->contentDescription, activity->t("hud.cancel_target"));
  close->performClick();
  EXPECT_EQ(sent, (std::vector<std::string>{"cancelAttack {}"}));
  EXPECT_EQ(activity->targetId, "");
  // The test calls no update() after the click, so the click itself has to clear the target and
  // refresh the card.
  EXPECT_EQ(NativeHudProbe::targetCard(*h)->getVisibility(), droid::View::GONE);
}

TEST_F(TargetTest, APartyMembersPartyButtonTellsWhyInsteadOfInviting) {
  enterWorld();
  state(R"([{"id": "p-7", "characterId": "12", "kind": "player", "name": "Ana", "hp": 5,
             "maxHp": 5, "x": 11, "y": 10, "floor": 7}])");
  // The member is matched to the target by id, "p-7" in both. This has to follow state(), which
  // would otherwise discard the party.
  activity->snapshot.put("partyStatus", droid::JSONObject(R"({"members": [
      {"id": "c1", "name": "Eu"}, {"id": "p-7", "name": "Ana"}]})"));
  activity->targetId = "p-7";
  auto h = hud();
  ASSERT_EQ(NativeHudProbe::targetCard(*h)->getVisibility(), droid::View::VISIBLE);
  NativeHudProbe::targetCard(*h)->partyButton->performClick();
  advance(0);
  EXPECT_TRUE(sent.empty());
  ASSERT_FALSE(MainActivityProbe::feedback(*activity)->recent.empty());
  EXPECT_EQ(MainActivityProbe::feedback(*activity)->recent.back().key,
            "error:" + activity->t("hud.target.party_member", "Ana"));
  // Out of the party again, the button invites.
  activity->snapshot.remove("partyStatus");
  // Nothing was updated since the party was removed, so the button must read the party from the
  // activity's snapshot at the moment of the click, not from what the card last showed.
  NativeHudProbe::targetCard(*h)->partyButton->performClick();
  EXPECT_EQ(sent, (std::vector<std::string>{R"(partyInvite {"targetId":"p-7"})"}));
  leaveWorld();
}

// A friend is recognised by the exact key alone. "p-7/13" differs in the character id and "P-7/12"
// in case, so the button still offers to add; in the second list the entry with only the matching
// name is passed over and the key "p-7/12" turns the button to removal.
TEST_F(TargetTest, TheFriendsButtonFollowsTheFriendsListOfTheState) {
  state(R"([{"id": "p-7", "characterId": "12", "kind": "player", "name": "Ana", "hp": 5,
             "maxHp": 5, "x": 11, "y": 10, "floor": 7}])");
  activity->targetId = "p-7";
  auto h = hud();
  struct Case {
    const char* vip;
    const char* caption;
    const char* sent;
  };
  const Case cases[] = {
      {R"([{"key": "p-7/13"}, {"key": "P-7/12"}])", "hud.target.vip_add", "vipAdd"},
      {R"([{"name": "Ana"}, {"key": "p-7/12"}])", "hud.target.vip_remove", "vipRemove"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vip);
    activity->snapshot.put("social", droid::JSONObject(std::string(R"({"vip": )") + c.vip + "}"));
    sent.clear();
    h->update(activity->snapshot);
    EXPECT_EQ(text(NativeHudProbe::targetCard(*h)->vipButton), activity->t(c.caption));
    NativeHudProbe::targetCard(*h)->vipButton->performClick();
    EXPECT_EQ(sent, (std::vector<std::string>{std::string(c.sent) + R"( {"key":"p-7\/12"})"}));
  }
}

// The real activity, recording each time the HUD asks it to place the
// notices again.
class ReflowRecorder : public MainActivity {
 public:
  using MainActivity::MainActivity;
  // The call is recorded and then passed on, because the tests also measure where the banner
  // really ends up; without the base call it would not move.
  void reflowOverHud(const NativeHudGeometry& geometry, bool targetShown,
                     const std::optional<NativeHudGeometry::Bounds>& bossBar) override {
    shownStates.push_back(targetShown);
    MainActivity::reflowOverHud(geometry, targetShown, bossBar);
  }
  std::vector<bool> shownStates;
};

class TargetReflowTest : public TargetTest {
 protected:
  std::shared_ptr<MainActivity> make(MainActivity::Setup setup) override {
    return std::make_shared<ReflowRecorder>(std::move(setup));
  }
  // The cast holds because make() above builds the activity as a ReflowRecorder.
  std::vector<bool>& calls() { return static_cast<ReflowRecorder&>(*activity).shownStates; }
};

TEST_F(TargetReflowTest, ShowingOrHidingTheCardPlacesTheNoticesOncePerChange) {
  activity->contentFrame = std::make_shared<droid::FrameLayout>(activity.get());
  activity->setContentView(activity->contentFrame);
  frame();
  state("[]");
  auto h = hud();
  // The broadcast is given a HUD with no card and no boss bar, so the banner starts at its free
  // place, the one later compared with the place under the card.
  MainActivityProbe::notifier(*activity).broadcast(
      "Ana: bom dia", {activity->contentFrame.get(), &h->geometry, false, std::nullopt});
  // The margin is read again on each call, since a reflow may change or replace the layout
  // parameters.
  const auto top = [&] {
    return std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(
               MainActivityProbe::notifier(*activity).banner->getLayoutParams())
        ->topMargin;
  };
  const int free = top();
  // Calls made while the HUD and the banner were set up are dropped, so the list holds only what
  // the updates below cause.
  calls().clear();

  const std::string rat =
      R"([{"id": "t", "kind": "monster", "hp": 5, "maxHp": 5, "x": 11, "y": 10, "floor": 7}])";
  activity->targetId = "t";
  // Five states give three changes: the card appears with the first, goes with the third and
  // returns with the fifth. The repeated states in between must not cause a reflow. targetId stays
  // "t" throughout, so the card goes just because its entity is missing.
  for (const char* entities : {rat.c_str(), rat.c_str(), "[]", "[]", rat.c_str()}) {
    state(entities);
    h->update(activity->snapshot);
  }
  EXPECT_EQ(calls(), (std::vector<bool>{true, false, true}));
  // Shown, the card pushes the banner below it.
  EXPECT_GT(top(), free);
  EXPECT_GE(top(), activity->hu(h->geometry.target.y + h->geometry.target.height));
  MainActivityProbe::notifier(*activity).release();
}

// The boss bar holds the card's place whatever is selected: while another
// target is selected the card stands below the bar, and the banner keeps
// clear of both, in both orientations, whether the broadcast came before the
// card moved or after.
TEST_F(TargetReflowTest, TheBannerKeepsClearOfTheBossBarWhereverItStands) {
  const std::string rat =
      R"({"id": "t", "kind": "monster", "hp": 5, "maxHp": 5, "x": 11, "y": 10, "floor": 7})";
  const std::string dragon = R"({"id": "b", "kind": "monster", "typeId": "dragao", "x": 12,
                                 "y": 10, "floor": 7, "hp": 50, "maxHp": 100})";
  for (const auto& [width, height] : {std::pair{1280, 720}, {720, 1280}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    host->setSurfaceSize(width, height, 1.0f);
    activity->contentFrame = std::make_shared<droid::FrameLayout>(activity.get());
    activity->setContentView(activity->contentFrame);
    frame();
    activity->targetId = "t";
    state("[" + rat + "]");
    auto h = hud(width, height);
    // The HUD is also set as the activity's own, since overHud() asks the activity, not this test,
    // what the banner has to avoid.
    MainActivityProbe::hud(*activity) = h;
    h->update(activity->snapshot);
    const auto banner = [&] {
      const auto params = std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(
          MainActivityProbe::notifier(*activity).banner->getLayoutParams());
      return std::pair{params->topMargin, params->topMargin + params->height};
    };
    // The lower edge of the card is also the lower edge of bar and card together while both show,
    // because the card then stands below the bar.
    const auto pairBottom = [&] {
      return params(*NativeHudProbe::targetCard(*h)).topMargin +
             NativeHudProbe::targetCard(*h)->heightPx;
    };
    const int place = h->px(h->geometry.target.y);

    // The broadcast over the card alone; then the dragon comes into view:
    // its bar takes the card's place and the card stands below the bar, the
    // banner below both.
    enterWorld();
    // A fatal assertion in here leaves only the lambda, not the test, and it needs the lambda to
    // return void.
    const auto broadcast = [&](const std::string& text) {
      const std::optional<Notifier::Hud> over = MainActivityProbe::overHud(*activity);
      ASSERT_TRUE(over);
      MainActivityProbe::notifier(*activity).broadcast(text, *over);
      ASSERT_TRUE(MainActivityProbe::notifier(*activity).banner);
      ASSERT_EQ(MainActivityProbe::notifier(*activity).banner->getVisibility(),
                droid::View::VISIBLE);
    };
    broadcast("Ana: bom dia");
    // The banner keeps 8 units clear of the card. The checks allow one pixel less, as separately
    // rounded sums can differ by one.
    const int underCard = h->px(h->geometry.target.y + h->geometry.target.height + 8);
    EXPECT_GE(banner().first, underCard - 1);
    EXPECT_LT(banner().first, underCard + h->px(84));
    // The dragon is two tiles away and not selected, so the bar shows it while the card goes on
    // showing the rat.
    state("[" + rat + ", " + dragon + "]");
    h->update(activity->snapshot);
    ASSERT_EQ(NativeHudProbe::bossBar(*h)->getVisibility(), droid::View::VISIBLE);
    EXPECT_EQ(params(*NativeHudProbe::bossBar(*h)).topMargin, place);
    EXPECT_EQ(params(*NativeHudProbe::targetCard(*h)).topMargin,
              h->px(h->geometry.target.y + 2 + NativeHudProbe::bossBar(*h)->drawnHeight()));
    EXPECT_FLOAT_EQ(NativeHudProbe::targetBottom(*h),
                    h->geometry.target.y + 2 + NativeHudProbe::bossBar(*h)->drawnHeight() +
                        h->geometry.target.height);
    const int belowBar = pairBottom() + h->px(8) - 1;
    EXPECT_GE(banner().first, belowBar);

    // A broadcast that arrives while the bar stands there goes below it too.
    broadcast("Ana: boa tarde");
    EXPECT_GE(banner().first, belowBar);

    // The dragon selected, the card goes, the bar stays where it stood and
    // the banner comes back up under it.
    activity->targetId = "b";
    h->update(activity->snapshot);
    EXPECT_EQ(NativeHudProbe::targetCard(*h)->getVisibility(), droid::View::GONE);
    EXPECT_EQ(params(*NativeHudProbe::bossBar(*h)).topMargin, place);
    EXPECT_GE(banner().first, underCard - 1);
    // Being strictly above the earlier limit proves that the banner moved back up; a banner left
    // where it was would still pass the check before this one.
    EXPECT_LT(banner().first, belowBar);
    leaveWorld();
    // The next orientation builds its own content frame and HUD, so the activity lets go of this
    // HUD and its banner first.
    MainActivityProbe::hud(*activity).reset();
    MainActivityProbe::notifier(*activity).release();
  }
}

// The bar is centred on the target card's area, so half the difference between the two widths is
// added to its left edge. Its art keeps the proportion 400 to 66: at a width of 262.5 it is 66 *
// 262.5 / 400 = 43.3125 units high.
TEST_F(TargetTest, BossBarWidthAndPlace) {
  state("[]");
  auto wide = hud(1280, 720);
  EXPECT_FLOAT_EQ(NativeHudProbe::bossBar(*wide)->barWidth, 300);
  EXPECT_EQ(NativeHudProbe::bossBar(*wide)->getTag().toString(), "hud.boss");
  EXPECT_EQ(NativeHudProbe::bossBar(*wide)->getVisibility(), droid::View::GONE);
  const auto& target = wide->geometry.target;
  EXPECT_EQ(params(*NativeHudProbe::bossBar(*wide)).leftMargin,
            wide->px(target.x + (target.width - 300) / 2));
  // The surface is turned before the second HUD is built, so that both agree on the portrait size.
  host->setSurfaceSize(720, 1280, 1.0f);
  auto tall = hud(720, 1280);
  EXPECT_FLOAT_EQ(NativeHudProbe::bossBar(*tall)->barWidth, 262.5f);
  EXPECT_FLOAT_EQ(NativeHudProbe::bossBar(*tall)->art->getLayoutParams()->height,
                  tall->px(66 * 262.5f / 400));
}

// A boss qualifies by its role, by bossIds or by the structure kind "mini" or "boss". A kind that
// is not empty decides alone, so "stone" keeps even a "dragao" out, while an empty one leaves the
// choice to the type. The entity must also be a living monster with a maximum, on the player's
// floor and in view: 20 columns or 11 rows away is too far.
TEST_F(TargetTest, BossBarAdmission) {
  auto h = hud();
  struct Case {
    const char* entity;
    bool shown;
  } cases[] = {
      {R"({"typeId": "dragao"})", true},
      {R"({"typeId": "rei"})", true},
      {R"({"typeId": "lich"})", true},
      {R"({"typeId": "rato"})", false},
      {R"({"gvgKind": "mini", "typeId": "sapo"})", true},
      {R"({"gvgKind": "boss"})", true},
      {R"({"gvgKind": "stone", "typeId": "dragao"})", false},
      {R"({"gvgKind": "", "typeId": "dragao"})", true},
      {R"({"gvgKind": "", "typeId": "rato"})", false},
      {R"({"typeId": "dragao", "floor": 8})", false},
      {R"({"typeId": "dragao", "hp": 0})", false},
      {R"({"typeId": "dragao", "maxHp": null})", false},
      {R"({"typeId": "dragao", "kind": "player"})", false},
      {R"({"typeId": "dragao", "x": 30})", false},
      {R"({"typeId": "dragao", "y": -1})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entity);
    auto e = droid::JSONObject(R"({"id": "b", "kind": "monster", "x": 12, "y": 10, "floor": 7,
                                   "hp": 50, "maxHp": 100})");
    // Each row overrides only the fields it names, so a rejected row differs from an admitted boss
    // in the one thing it tests.
    Json::merge(e, droid::JSONObject(c.entity));
    // A null in the table stands for a field the state does not have, so it is taken out before
    // the entity is written.
    if (e.isNull("maxHp")) e.remove("maxHp");
    state("[" + e.toString() + "]");
    EXPECT_EQ(bool(NativeHudProbe::bossBar(*h)->visibleBoss(activity->snapshot, "")), c.shown);
    // update() answers whether the bar stands for the selected target. Nothing is selected here,
    // so the answer is false even in the rows where the bar shows.
    EXPECT_FALSE(
        NativeHudProbe::bossBar(*h)->update(activity->snapshot, droid::JSONObject(nullptr)));
    EXPECT_EQ(NativeHudProbe::bossBar(*h)->getVisibility(),
              c.shown ? droid::View::VISIBLE : droid::View::GONE);
  }
}

TEST_F(TargetTest, BossBarChoosesAndPlaces) {
  auto h = hud();
  auto& bar = *NativeHudProbe::bossBar(*h);
  // This boss at x 12 and the next at x 8 are both two tiles from the player at x 10, which makes
  // the id decide. Compared as bytes "b10" comes before "b2", since '1' is less than '2'; a
  // numeric order would choose the other.
  const std::string b2 = R"({"id": "b2", "kind": "monster", "typeId": "dragao", "x": 12, "y": 10,
                             "floor": 7, "hp": 50, "maxHp": 100})";
  const std::string b10 = R"({"id": "b10", "kind": "monster", "typeId": "dragao", "x": 8,
                              "y": 10, "floor": 7, "hp": 50, "maxHp": 100})";
  const std::string far = R"({"id": "far", "kind": "monster", "typeId": "dragao", "x": 40,
                              "y": 10, "floor": 7, "hp": 50, "maxHp": 100})";
  const std::string near = R"({"id": "near", "kind": "monster", "typeId": "dragao", "x": 11,
                               "y": 10, "floor": 7, "hp": 50, "maxHp": 100})";
  // Equal distance: the byte-wise smaller id, in either order.
  for (const std::string& list : {"[" + b2 + ", " + b10 + "]", "[" + b10 + ", " + b2 + "]"}) {
    state(list);
    EXPECT_EQ(Json::text(bar.visibleBoss(activity->snapshot, ""), "id"), "b10");
  }

  // The selected boss off screen: the nearest shown boss, in the card's
  // place, with the card below it.
  state("[" + b2 + ", " + far + ", " + near + "]");
  activity->targetId = "far";
  h->update(activity->snapshot);
  EXPECT_EQ(Json::text(bar.visibleBoss(activity->snapshot, "far"), "id"), "near");
  EXPECT_EQ(params(bar).topMargin, h->px(h->geometry.target.y));
  // The card moves down by the drawn height of the bar and a gap of 2 units, and the lower edge
  // that the HUD reports moves by the same amount.
  const float drop = 2 + bar.drawnHeight();
  EXPECT_EQ(params(*NativeHudProbe::targetCard(*h)).topMargin, h->px(h->geometry.target.y + drop));
  EXPECT_EQ(NativeHudProbe::targetCard(*h)->getVisibility(), droid::View::VISIBLE);
  // The details and the "×" belong to the selected target, so a bar that merely shows the nearest
  // boss leaves them out.
  EXPECT_EQ(bar.infoLabel->getVisibility(), droid::View::GONE);
  EXPECT_EQ(bar.cancelButton->getVisibility(), droid::View::GONE);
  EXPECT_FLOAT_EQ(NativeHudProbe::targetBottom(*h),
                  h->geometry.target.y + h->geometry.target.height + drop);

  // The selected boss on screen wins over a nearer one and hides the card.
  activity->targetId = "b2";
  // "b2" is two tiles away and "near" only one: being selected counts before distance as long as
  // the boss is in view.
  h->update(activity->snapshot);
  EXPECT_EQ(Json::text(bar.visibleBoss(activity->snapshot, "b2"), "id"), "b2");
  EXPECT_EQ(params(bar).topMargin, h->px(h->geometry.target.y));
  EXPECT_EQ(NativeHudProbe::targetCard(*h)->getVisibility(), droid::View::GONE);
  // The target still counts as shown although its card is hidden, because the bar now presents it.
  EXPECT_TRUE(h->targetShown());
  EXPECT_EQ(bar.infoLabel->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(bar.cancelButton->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(bar.cancelButton->contentDescription, activity->t("hud.cancel_target"));

  // Its "×" drops the target: the nearest boss stays, the card stays hidden.
  bar.cancelButton->performClick();
  EXPECT_EQ(sent, (std::vector<std::string>{"cancelAttack {}"}));
  EXPECT_EQ(bar.getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(Json::text(bar.visibleBoss(activity->snapshot, ""), "id"), "near");
  EXPECT_EQ(bar.infoLabel->getVisibility(), droid::View::GONE);
  EXPECT_EQ(NativeHudProbe::targetCard(*h)->getVisibility(), droid::View::GONE);
}

// The percentage is rounded up and held at 100: 1 of 1000 gives 1%, 995 of 1000 gives 100%, and
// 12.2 of 100.5, about 12.14%, gives 13%. The art takes the unrounded fraction, held at 1. The hp
// in the text is not held, so 1500 of 1000 is written as it is.
TEST_F(TargetTest, BossBarNumbers) {
  auto h = hud();
  auto& bar = *NativeHudProbe::bossBar(*h);
  struct Case {
    const char* boss;
    const char* percent;
    double fraction;
    std::string info;
  } cases[] = {
      {R"("typeId": "dragao", "hp": 995, "maxHp": 1000, "level": 30)", "100%", 0.995,
       activity->t("hud.target_monster", "30", "500") + " · " +
           activity->t("hud.meter", "995", i18n().integer(1000))},
      {R"("typeId": "dragao", "hp": 1, "maxHp": 1000)", "1%", 0.001,
       activity->t("hud.target_monster", "1", "500") + " · " +
           activity->t("hud.meter", "1", i18n().integer(1000))},
      {R"("typeId": "dragao", "hp": 1500, "maxHp": 1000)", "100%", 1,
       activity->t("hud.target_monster", "1", "500") + " · " +
           activity->t("hud.meter", i18n().integer(1500), i18n().integer(1000))},
      {R"("typeId": "dragao", "hp": 12.2, "maxHp": 100.5, "level": 4)", "13%", 12.2 / 100.5,
       activity->t("hud.target_monster", "4", "500") + " · " +
           activity->t("hud.meter", "13", "101")},
      {R"("typeId": "rei", "hp": 50, "maxHp": 100, "level": 9)", "50%", 0.5,
       activity->t("hud.target_level", "9") + " · " + activity->t("hud.meter", "50", "100")},
      {R"("gvgKind": "boss", "gvgPoints": 40, "hp": 50, "maxHp": 100)", "50%", 0.5,
       i18n().integer(40) + " " + activity->t("gvg.points") + " · " +
           activity->t("hud.meter", "50", "100")},
  };
  activity->targetId = "b";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boss);
    state(std::string(R"([{"id": "b", "kind": "monster", "name": "Dragão", "x": 12, "y": 10,
                           "floor": 7, )") +
          c.boss + "}]");
    const auto boss = Json::list(Json::array(activity->snapshot, "entities"))[0];
    // The bar is updated directly with the selected entity, without the HUD around it, and answers
    // true because the boss it shows is the selected one.
    EXPECT_TRUE(bar.update(activity->snapshot, TargetSelection::target(activity->snapshot, "b")));
    EXPECT_EQ(text(bar.percentLabel), c.percent);
    EXPECT_DOUBLE_EQ(bar.art->fraction, c.fraction);
    EXPECT_EQ(text(bar.nameLabel), GuildLabels::name(i18n(), boss));
    EXPECT_EQ(text(bar.infoLabel), c.info);
  }
  // The last row is a structure of kind "boss", so its translated kind replaces the name "Dragão"
  // that the entity carries. A row added after it would change this result.
  EXPECT_EQ(text(bar.nameLabel), activity->t("gvg.boss"));
}

TEST_F(TargetTest, CardAndBossBarNameMonstersInThePlayersLanguage) {
  // The names as the server sends them, translated as the world's labels are.
  activity->i18n->setLanguage("en");
  activity->localizedCatalog = std::make_shared<I18nCatalog::Localized>(droid::JSONObject(R"({
        "monsters": [{"id": "rato", "name": "Rato", "xp": 340},
                     {"id": "rei", "name": "Rei dos Ratos", "xp": 0}],
        "prismatic": {"bossIds": ["rei"]}
      })"),
                                                                        activity->i18n);
  // The activity gets the catalogue held by the localized one, with names in it; the catalogue
  // from SetUp has none for its monsters.
  activity->catalog = activity->localizedCatalog->catalog;
  auto h = hud();
  auto& bar = *NativeHudProbe::bossBar(*h);
  // Every entity gets the same id and place, so only its kind, name and type decide whether the
  // card or the bar presents it.
  auto show = [&](const std::string& entity) {
    state(R"([{"id": "t", "hp": 5, "maxHp": 10, "x": 12, "y": 10, "floor": 7, )" + entity + "}]");
    activity->targetId = "t";
    h->update(activity->snapshot);
  };
  struct Case {
    const char* language;
    const char* rat;
    const char* king;
  } cases[] = {{"en", "Rat", "Rat King"},
               {"es", "Rata", "Rey de las Ratas"},
               {"pt-BR", "Rato", "Rei dos Ratos"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // A language switch in the world translates the catalogue again.
    activity->i18n->setLanguage(c.language);
    // The language has to be set before this call. activity->catalog is not assigned again, so the
    // new names must reach the HUD through the objects set up before the loop.
    activity->localizedCatalog->language(activity->i18n);
    show(R"("kind": "monster", "name": "Rato", "typeId": "rato")");
    EXPECT_EQ(text(NativeHudProbe::targetCard(*h)->nameLabel), c.rat);
    // "rei" is listed in bossIds and stands two tiles away, so this target appears on the bar,
    // while the rat before it appeared on the card. One pass of the loop thus checks both name
    // labels.
    show(R"("kind": "monster", "name": "Rei dos Ratos", "typeId": "rei")");
    ASSERT_EQ(bar.getVisibility(), droid::View::VISIBLE);
    EXPECT_EQ(text(bar.nameLabel), c.king);
  }
  // A type the catalogue does not name keeps the name the server sent.
  show(R"("kind": "monster", "name": "Sapo", "typeId": "sapo")");
  EXPECT_EQ(text(NativeHudProbe::targetCard(*h)->nameLabel), "Sapo");
}

}  // namespace
}  // namespace orvek
