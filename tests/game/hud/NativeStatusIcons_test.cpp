// The status icon row: which icons a player's state shows, in which order,
// the skull colours and pictures, and the HUD row with its timer.

#include "game/labels/NativeStatusIcons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/core/MainActivity.h"
#include "game/hud/hud_fixture.h"
#include "game/hud/native_hud_probe.h"

namespace orvek {
namespace {

using Icons = std::vector<int>;

// Runs each player state against server time 100 and compares the whole icon list, so an extra
// icon fails as surely as a missing one. A battle ending at exactly 100 is already over, while
// pvpCombatUntil 12 still gives icon 2 although 12 lies before 100: its presence counts, not its
// value. A skull key takes precedence over that marker even when it is empty or unknown, so ""
// with pvpCombatUntil gives nothing.
TEST(StatusIcons, ActiveByState) {
  // Two skills that differ in their support value: a status naming "corrida" gives icon 7 and one
  // naming "cura" gives none, so the catalogue decides and not the mere presence of a skillId.
  const auto catalog = droid::JSONObject(
      R"({"skills": [{"id": "corrida", "support": "speed"}, {"id": "cura", "support": "heal"}]})");
  struct Case {
    const char* player;
    Icons icons;
  } cases[] = {
      {R"({})", {}},
      {R"({"battleUntil": 102.5})", {1}},
      {R"({"battleUntil": 100})", {}},
      {R"({"skull": "red", "pvpCombatUntil": 12})", {4}},
      {R"({"skull": "white"})", {3}},
      {R"({"skull": "black"})", {5}},
      {R"({"skull": "", "yellowSkull": true})", {}},
      {R"({"skull": "", "pvpCombatUntil": 12})", {}},
      {R"({"pvpCombatUntil": 12})", {2}},
      {R"({"skull": "green"})", {}},
      {R"({"fedSeconds": 0})", {6}},
      {R"({"fedSeconds": 0, "god": true})", {}},
      {R"({"fedSeconds": 30})", {}},
      {R"({"statuses": [{"type": "Escudo", "negative": true}]})", {}},
      {R"({"statuses": [{"type": "Proteção"}]})", {8}},
      {R"({"statuses": [{"type": "Magic Shield", "negative": false}]})", {8}},
      {R"({"shield": 0.5})", {8}},
      {R"({"statuses": [{"skillId": "corrida"}]})", {7}},
      {R"({"statuses": [{"skillId": "cura"}, 3]})", {}},
      {R"({"fedSeconds": 0, "battleUntil": 200, "protectionZone": true})", {0, 1, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player);
    EXPECT_EQ(NativeStatusIcons::active(droid::JSONObject(c.player), catalog, 100), c.icons);
  }
  // A null player returns an empty list before the clock is looked at, so the NaN time does no
  // harm here. The empty but present player below, with the same NaN, throws even though it has no
  // timed field.
  EXPECT_EQ(NativeStatusIcons::active(droid::JSONObject(nullptr), catalog, std::nan("")), Icons{});
  try {
    // Reaching the line after this call means nothing was thrown. The try block is there so that
    // the message can be compared too, not just the exception type.
    NativeStatusIcons::active(droid::JSONObject("{}"), catalog, std::nan(""));
    ADD_FAILURE() << "no clock accepted";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Relógio do estado ausente.");
  }
}

// The result is the number of seconds until the row must change: 102.5 - 100 = 2.5. NaN means
// there is nothing to wait for, and a battle ending exactly now counts as that rather than as a
// wait of 0. NaN equals nothing, itself included, hence isnan.
TEST(StatusIcons, NextChangeOnlyWhileInBattle) {
  EXPECT_DOUBLE_EQ(
      NativeStatusIcons::nextChange(droid::JSONObject(R"({"battleUntil": 102.5})"), 100), 2.5);
  EXPECT_TRUE(
      std::isnan(NativeStatusIcons::nextChange(droid::JSONObject(R"({"battleUntil": 100})"), 100)));
  EXPECT_TRUE(std::isnan(NativeStatusIcons::nextChange(droid::JSONObject("{}"), 100)));
  EXPECT_TRUE(std::isnan(NativeStatusIcons::nextChange(droid::JSONObject(nullptr), 0)));
}

// Reading a skull is lenient with text and strict with types: an unlisted colour becomes "", but a
// number throws. A named colour wins over yellowSkull, which counts here beside an empty skull.
TEST(StatusIcons, SkullsAndTheirPictures) {
  struct Case {
    const char* actor;
    const char* colour;
  } cases[] = {
      {R"({})", ""},
      {R"({"skull": ""})", ""},
      {R"({"skull": "", "yellowSkull": true})", "yellow"},
      {R"({"skull": "red", "yellowSkull": true})", "red"},
      {R"({"skull": "black"})", "black"},
      // Outside the list: drawn without a skull.
      {R"({"skull": "green"})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actor);
    EXPECT_EQ(NativeStatusIcons::skull(droid::JSONObject(c.actor)), c.colour);
  }
  EXPECT_EQ(NativeStatusIcons::skull(droid::JSONObject(nullptr)), "");
  try {
    NativeStatusIcons::skull(droid::JSONObject(R"({"skull": 3})"));
    ADD_FAILURE() << "a number taken for a skull";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Caveira desconhecida: 3");
  }

  const std::string icons = "/game-assets/status-icons/";
  EXPECT_EQ(NativeStatusIcons::skullUrl("yellow"), icons + "skull-yellow.webp");
  EXPECT_EQ(NativeStatusIcons::skullUrl("white"), icons + "skull-white.webp");
  EXPECT_EQ(NativeStatusIcons::skullUrl("black"), icons + "skull-black.webp");
  // Unlike skull(), skullUrl() throws on "" and on unlisted colours, so the empty result of
  // skull() must not be passed on to it.
  for (const char* bad : {"", "green"}) {
    try {
      NativeStatusIcons::skullUrl(bad);
      ADD_FAILURE() << bad;
    } catch (const droid::IllegalStateException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Caveira desconhecida: ") + bad);
    }
  }
  // The width agrees with a row of five icons 9 wide, one skull 5.5 wide and five gaps of 3: 45 +
  // 5.5 + 15 = 65.5. A change to an icon size or gap has to keep this sum in step.
  EXPECT_FLOAT_EQ(NativeStatusIcons::rowWidth(), 65.5f);
}

class StatusRowTest : public test::HudFixture {
 protected:
  // A state at server time 100 s, received just now.
  void state(NativeHud& hud, const std::string& player, const char* time = "100") {
    // Both arguments are pasted in as raw JSON, so player must be a complete object and time a
    // bare number.
    activity->snapshot =
        droid::JSONObject(std::string(R"({"time": )") + time + R"(, "player": )" + player + "}");
    activity->snapshotReceivedAt = droid::SystemClock::elapsedRealtime();
    NativeHudProbe::refreshStatus(hud, activity->snapshot);
  }
  // Tags are the untranslated text keys, read in child order, so comparing them checks the icons
  // and their order whatever the language.
  static std::vector<std::string> tags(const NativeHud& hud) {
    std::vector<std::string> out;
    for (int i = 0; i < NativeHudProbe::statusRow(hud)->getChildCount(); ++i) {
      out.push_back(NativeHudProbe::statusRow(hud)->getChildAt(i)->getTag().toString());
    }
    return out;
  }
  static int margin(const NativeHud& hud, int i) {
    return std::dynamic_pointer_cast<droid::LinearLayout::LayoutParams>(
               NativeHudProbe::statusRow(hud)->getChildAt(i)->getLayoutParams())
        ->leftMargin;
  }
};

TEST_F(StatusRowTest, RowOrderSizesAndPlace) {
  auto hud = build("{}");
  EXPECT_EQ(params(*NativeHudProbe::statusRow(*hud)).width, hud->px(65.5f));
  EXPECT_EQ(params(*NativeHudProbe::statusRow(*hud)).leftMargin, hud->px(112 + 88 + 4));
  // The fields stand in the order hungry, battle, protection zone, yet the row starts with the
  // protection zone: the order belongs to the icons, not to the JSON.
  state(*hud, R"({"fedSeconds": 0, "battleUntil": 200, "protectionZone": true})");
  EXPECT_EQ(tags(*hud),
            (std::vector<std::string>{"hud.status.pz", "hud.status.battle", "hud.status.hungry"}));
  EXPECT_EQ(margin(*hud, 0), 0);
  EXPECT_EQ(margin(*hud, 1), hud->px(3));
  EXPECT_EQ(margin(*hud, 2), hud->px(3));
  EXPECT_EQ(NativeHudProbe::statusRow(*hud)->getChildAt(0)->getLayoutParams()->width, hud->px(9));
  EXPECT_EQ(NativeHudProbe::statusRow(*hud)->getChildAt(0)->contentDescription,
            activity->t("hud.status.pz"));
  EXPECT_EQ(NativeHudProbe::statusRow(*hud)->getVisibility(), 0);
  state(*hud, R"({"skull": "red"})");
  // A skull is narrower than the other icon measured above, 5.5 against 9 units before scaling.
  EXPECT_EQ(NativeHudProbe::statusRow(*hud)->getChildAt(0)->getLayoutParams()->width,
            hud->px(5.5f));
  state(*hud, "{}");
  EXPECT_EQ(NativeHudProbe::statusRow(*hud)->getVisibility(), 8);
}

TEST_F(StatusRowTest, BattleIconGoesWhenItsTimeRunsOut) {
  enterWorld();
  auto hud = build("{}");
  state(*hud, R"({"battleUntil": 102.5})");
  ASSERT_EQ(tags(*hud), std::vector<std::string>{"hud.status.battle"});
  // The clocks tick in whole milliseconds: the timer is due 2499 or 2500 ms on.
  advance(2498);
  // After 2498 ms the battle still has about 2 ms to run; the next step of 2 ms reaches 2500 and
  // so covers both possible due times.
  EXPECT_EQ(tags(*hud), std::vector<std::string>{"hud.status.battle"});
  // Let the server time move on with the real clock of the timer's run.
  activity->snapshot.put("time", 102.5);
  advance(2);
  EXPECT_EQ(tags(*hud), std::vector<std::string>{});
  EXPECT_EQ(NativeHudProbe::statusRow(*hud)->getVisibility(), 8);
  // Nothing more is queued for the row.
  activity->snapshot.put("player", droid::JSONObject(R"({"battleUntil": 300})"));
  // The snapshot was edited without a refresh, so only a leftover timer could read it. 100 s after
  // 102.5 is 202.5, still before 300, so any such run would bring the battle icon back.
  advance(100000);
  EXPECT_EQ(tags(*hud), std::vector<std::string>{});
  leaveWorld();
}

TEST_F(StatusRowTest, TheBonusPillShowsOnlyABadge) {
  // A state without server time: the status refresh fails, and the pill,
  // which has no badge yet, is not shown.
  activity->snapshot = droid::JSONObject(R"({"player": {"eventBadge": "x3"}})");
  auto hud = record(std::make_shared<NativeHud>(activity.get(), 1280, 720));
  EXPECT_EQ(NativeHudProbe::bonusPill(*hud)->getVisibility(), droid::View::GONE);
  EXPECT_EQ(NativeHudProbe::bonusPill(*hud)->text.toString(), "");
  EXPECT_EQ(NativeHudProbe::pillRow(*hud)->getChildCount(), 3);
  // The same badge as before, now with a server time: that alone lets the refresh finish and show
  // the pill.
  state(*hud, R"({"eventBadge": "x3"})");
  EXPECT_EQ(NativeHudProbe::bonusPill(*hud)->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(NativeHudProbe::bonusPill(*hud)->text.toString(), "x3");
}

TEST_F(StatusRowTest, AHugeBadgeAndHintAreCutBeforeThePillShowsThem) {
  auto hud = build("{}");
  droid::JSONObject player(R"({"protectionZone": true})");
  // The badge is cut to 16 characters, "x" and fifteen digits, and the hint to 160, each followed
  // by an ellipsis. The zone icon checked at the end shows that oversized texts don't stop the
  // rest of the refresh.
  player.put("eventBadge", "x" + std::string(1 << 20, '2'));
  player.put("eventHint", std::string(1 << 20, 'h'));
  state(*hud, player.toString());
  EXPECT_EQ(NativeHudProbe::bonusPill(*hud)->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(NativeHudProbe::bonusPill(*hud)->text.toString(),
            "x" + std::string(15, '2') + "\u2026");
  EXPECT_EQ(NativeHudProbe::bonusPill(*hud)->tooltipText, std::string(160, 'h') + "\u2026");
  EXPECT_EQ(tags(*hud), std::vector<std::string>{"hud.status.pz"});
}

TEST_F(StatusRowTest, HasteFollowsTheCatalogue) {
  activity->catalog = droid::JSONObject(R"({"skills": [{"id": "corrida", "support": "speed"}]})");
  auto hud = build("{}");
  state(*hud, R"({"statuses": [{"skillId": "corrida"}]})");
  EXPECT_EQ(tags(*hud), std::vector<std::string>{"hud.status.haste"});
  // A new catalogue in which the skill is no longer a speed skill.
  activity->catalog = droid::JSONObject(R"({"skills": [{"id": "corrida", "support": "heal"}]})");
  // The player text is identical to the first call, so only the replaced catalogue can remove the
  // icon. Anything remembered from the old catalogue or the unchanged state must not keep it.
  state(*hud, R"({"statuses": [{"skillId": "corrida"}]})");
  EXPECT_EQ(tags(*hud), std::vector<std::string>{});
}

TEST_F(StatusRowTest, SignatureAndBonusPill) {
  auto hud = build("{}");
  state(*hud, R"({"protectionZone": true, "eventBadge": "x2", "eventHint": ""})");
  EXPECT_EQ(NativeHudProbe::bonusPill(*hud)->text.toString(), "x2");
  EXPECT_EQ(NativeHudProbe::bonusPill(*hud)->getVisibility(), 0);
  // Held weakly: once the icon goes, `first` holds nothing, so a new icon at
  // its old address never passes for it.
  std::weak_ptr<droid::View> first =
      NativeHudProbe::statusRow(*hud)->getChildAt(0)->weak_from_this();
  // The same icons, badge and hint: the row is left alone.
  state(*hud, R"({"protectionZone": true, "eventBadge": "x2", "eventHint": ""})");
  EXPECT_EQ(NativeHudProbe::statusRow(*hud)->getChildAt(0), first.lock().get());
  // The same letters split otherwise between badge and hint: rebuilt.
  state(*hud, R"({"protectionZone": true, "eventBadge": "x", "eventHint": "2"})");
  // Badge and hint joined without a separator read "x2" both times, so a signature built that way
  // would miss this change. If the old icon is gone, lock() gives null, which also differs from
  // the new child.
  EXPECT_NE(NativeHudProbe::statusRow(*hud)->getChildAt(0), first.lock().get());
  EXPECT_EQ(NativeHudProbe::bonusPill(*hud)->text.toString(), "x");
  EXPECT_EQ(NativeHudProbe::bonusPill(*hud)->contentDescription, "2");
  EXPECT_EQ(NativeHudProbe::bonusPill(*hud)->tooltipText, "2");
  // Without a badge the pill goes, though the zone icon keeps the row itself in use.
  state(*hud, R"({"protectionZone": true})");
  EXPECT_EQ(NativeHudProbe::bonusPill(*hud)->getVisibility(), 8);

  // No server time: the refresh fails and the row stays as it was.
  first = NativeHudProbe::statusRow(*hud)->getChildAt(0)->weak_from_this();
  // Set directly because state() adds a time. fedSeconds 0 would call for the hungry icon, so a
  // refresh that touched the row before failing would replace the child held in `first`.
  activity->snapshot = droid::JSONObject(R"({"player": {"fedSeconds": 0}})");
  EXPECT_THROW(NativeHudProbe::refreshStatus(*hud, activity->snapshot),
               droid::IllegalStateException);
  EXPECT_EQ(NativeHudProbe::statusRow(*hud)->getChildAt(0), first.lock().get());
  EXPECT_EQ(NativeHudProbe::statusRow(*hud)->getChildCount(), 1);
}

}  // namespace
}  // namespace orvek
