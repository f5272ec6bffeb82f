// The skills book through the real activity on the real UI host: the grid's
// sizes, badges and locks, the detail panel, the selection, and the upgrade
// road against the local world.
#include "game/windows/NativeSkillsBook.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/lang/exceptions.h"
#include "droid/view/buttons.h"
#include "droid/view/grid_layout.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/i18n/I18n.h"
#include "game/input/local_world_session.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/windows/skills_fixture.h"

namespace orvek {
namespace {

using Windows = NativeGameplayWindows;

// The activity holds the state the tests steer and read: the chosen skill, the tab, the window key
// and the open dialog. A refresh replaces the dialog instead of changing it, so views found before
// a refresh must be looked up again after it.
class SkillsBook : public test::SkillsTest {};

TEST_F(SkillsBook, TheKKeyOpensTheBookOnTrainingAndClosesIt) {
  enterWorld();
  // Starting from the other tab proves that the key itself moves the book to training.
  activity->skillsTab = "spells";
  droid::KeyEvent k(droid::KeyEvent::ACTION_DOWN, 39);
  EXPECT_TRUE(activity->onKeyDown(39, k));
  settle();
  EXPECT_EQ(activity->windowKey, "skills");
  EXPECT_EQ(activity->skillsTab, "training");
  ASSERT_TRUE(activity->openDialog);
  EXPECT_TRUE(activity->openDialog->isShowing());
  // A repeat count above 0 marks a held key. The event is still consumed, but it must not toggle
  // the window, or holding K would make the book flicker open and shut.
  droid::KeyEvent repeat(droid::KeyEvent::ACTION_DOWN, 39);
  repeat.repeatCount = 1;
  EXPECT_TRUE(activity->onKeyDown(39, repeat));
  EXPECT_EQ(activity->windowKey, "skills") << "a held K does not close it again";
  EXPECT_TRUE(activity->onKeyDown(39, k));
  settle();
  EXPECT_FALSE(activity->openDialog);
  EXPECT_EQ(activity->windowKey, "");
  leaveWorld();
}

TEST_F(SkillsBook, WithoutClassSkillsTheOpenWindowStays) {
  classSkills("[]");
  activity->settings();
  // Another window is open first, so the test can tell whether the failed opening closed or
  // replaced it.
  const std::weak_ptr<droid::Dialog> before = activity->openDialog;
  // The book has to throw before it touches the open dialog. The exception carries the translated
  // text, which is compared with the bundle's.
  try {
    activity->skills();
    FAIL() << "opened";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_EQ(std::string(e.what()), activity->t("window.no_skills"));
  }
  EXPECT_EQ(activity->openDialog, before.lock());
  EXPECT_EQ(activity->windowKey, "settings");
}

// Nine skills make one full row of five and a second row of four.
TEST_F(SkillsBook, PortraitRowsOfFiveAndTheirMargins) {
  screen(720, 1280);
  classSkills(skills(9));
  open();
  droid::GridLayout* g = grid();
  ASSERT_EQ(g->getChildCount(), 9);
  EXPECT_EQ(g->getColumnCount(), 5);
  const int gap = activity->hu(7);
  for (int i = 0; i < 9; ++i) {
    const auto& p = params(g, i);
    // Only the first row has a gap below it, because the second is the last.
    EXPECT_EQ(p.bottomMargin, i < 5 ? gap : 0) << i;
    // The right gap is missing only in the fifth column. The ninth tile ends its row early in the
    // fourth column and keeps its gap.
    EXPECT_EQ(p.rightMargin, i % 5 == 4 ? 0 : gap) << i;
    EXPECT_EQ(p.width, p.height) << i;
  }
  // The grid fills the portrait window's inner width.
  const NativeWindowGeometry geometry(720.0f, 1280.0f);
  // The four gaps between five columns come off the inner width, and the tile widths must add up
  // to exactly the rest, so rounding loses no pixel at the edge.
  const int inner = activity->hu(geometry.width - 2 * geometry.side) - activity->hu(6) - 4 * gap;
  int total = 0;
  for (int i = 0; i < 5; ++i) total += params(g, i).width;
  EXPECT_EQ(total, inner);
}

TEST_F(SkillsBook, ColumnWidthsShareTheRemainder) {
  // At this scale the landscape list is 220 units wide and its inner width
  // 103 pixels.
  activity->hudScale = 0.55f;
  screen(320, 300);
  classSkills(skills(4));
  open();
  droid::GridLayout* g = grid();
  std::vector<int> widths;
  for (int i = 0; i < 4; ++i) widths.push_back(params(g, i).width);
  // Four columns share 103 pixels: 25 each leaves 3 over, and the first three columns take one
  // more each.
  EXPECT_EQ(widths, (std::vector<int>{26, 26, 26, 25}));
  EXPECT_EQ(params(g, 0).height, 26);

  // Compact landscape: tiles are at most hu(80) high.
  activity->hudScale = 1.0f;
  screen(1280, 480);
  activity->skills();
  // The grid is looked up again because the call above built a new window for the new screen size.
  g = grid();
  for (int i = 0; i < 4; ++i) {
    // The height follows the width until it reaches the cap, so a wide tile is no longer square.
    EXPECT_EQ(params(g, i).height, std::min(activity->hu(80), params(g, i).width)) << i;
  }
  EXPECT_EQ(params(g, 0).rightMargin, activity->hu(6));
}

// A skill without a stored rank counts as rank 1, and one without a maximum has 10, hence "1/10".
// A level lock replaces the rank on the badge and dims the icon to 0.45, and a support skill has
// no badge text.
TEST_F(SkillsBook, BadgesLocksAndUpgradeCaptions) {
  classSkills(R"([
    {"id": "s0", "name": "Zero", "iconIndex": 0},
    {"id": "s1", "name": "Top", "iconIndex": 1, "maxSkillLevel": 4},
    {"id": "s2", "name": "Late", "iconIndex": 2, "requiredLevel": 30},
    {"id": "s3", "name": "Aid", "iconIndex": 3, "support": "party"}])");
  player(R"({"classId": "mago", "level": 5, "skillPoints": 2, "skillRanks": {"s1": 4}})");
  open();
  droid::GridLayout* g = grid();
  EXPECT_EQ(badge(g, 0), "1/10");
  EXPECT_EQ(badge(g, 1), "4/4");
  EXPECT_EQ(badge(g, 2), activity->t("window.level", "30"));
  EXPECT_EQ(badge(g, 3), "");
  EXPECT_FLOAT_EQ(picture(g, 2)->getAlpha(), 0.45f);
  EXPECT_FLOAT_EQ(picture(g, 0)->getAlpha(), 1.0f);
  // The "+" badge only on what can be upgraded now.
  EXPECT_TRUE(hasText(g->getChildAt(0), "+"));
  // Two points are free, but rank 4 of 4 leaves nothing to raise.
  EXPECT_FALSE(hasText(g->getChildAt(1), "+"));
  EXPECT_EQ(g->getChildAt(1)->contentDescription, "Top");

  const struct {
    const char* id;
    std::string caption;
    bool enabled;
  } captions[] = {{"s0", activity->t("window.upgrade"), true},
                  {"s1", activity->t("window.max_rank"), false},
                  {"s2", activity->t("window.requires_level", "30"), false}};
  // The button is fetched anew after each selection. The caption names the first thing in the way:
  // top rank for s1, the level for s2.
  for (const auto& c : captions) {
    select(c.id);
    droid::Button* upgrade = button("skills.upgrade");
    ASSERT_NE(upgrade, nullptr) << c.id;
    EXPECT_EQ(upgrade->text.toString(), c.caption) << c.id;
    EXPECT_EQ(upgrade->isEnabled(), c.enabled) << c.id;
    // The id is compared through a std::string because comparing two char pointers would compare
    // addresses, not letters.
    EXPECT_TRUE(
        hasText(root(), activity->t("window.spell_rank", c.id == std::string("s1") ? "4" : "1",
                                    c.id == std::string("s1") ? "4" : "10")))
        << c.id;
  }

  // A support skill keeps its use button only.
  select("s3");
  EXPECT_EQ(button("skills.upgrade"), nullptr);
  EXPECT_NE(button("skills.use"), nullptr);
  EXPECT_FALSE(hasText(root(), activity->t("window.spell_rank", "1", "10")));

  // A staff player sees no lock, but the level still blocks the upgrade.
  player(R"({"classId": "mago", "level": 5, "god": true, "skillPoints": 2})");
  // The new selection builds the book with the staff player just set. Icon and badge look
  // unlocked, while the upgrade button still names level 30.
  select("s2");
  EXPECT_FLOAT_EQ(picture(grid(), 2)->getAlpha(), 1.0f);
  EXPECT_EQ(badge(grid(), 2), "1/10");
  EXPECT_EQ(button("skills.upgrade")->text.toString(), activity->t("window.requires_level", "30"));
}

TEST_F(SkillsBook, PointsBannerAndTheCostsOfAStaffPlayer) {
  classSkills(skills(2));
  player(R"({"classId": "mago", "level": 5, "skillPoints": 0})");
  open();
  auto* banner = dynamic_cast<droid::TextView*>(view("skills.points"));
  ASSERT_NE(banner, nullptr);
  const CartoonPalette& palette = activity->cartoon()->palette;
  EXPECT_EQ(banner->getCurrentTextColor(), palette.paper);
  auto* dark = dynamic_cast<droid::GradientDrawable*>(banner->getBackground().get());
  ASSERT_NE(dark, nullptr);
  EXPECT_EQ(dark->solidColor, palette.ink);
  // The level is no obstacle here, so the missing points are what the button names.
  EXPECT_EQ(button("skills.upgrade")->text.toString(), activity->t("window.no_points"));

  player(R"({"classId": "mago", "level": 5, "skillPoints": 3})");
  activity->skills();
  // The old banner belongs to the replaced window, so its pointer must not be used after the
  // refresh.
  banner = dynamic_cast<droid::TextView*>(view("skills.points"));
  EXPECT_EQ(banner->text.toString(), activity->t("window.points_available", "3"));
  EXPECT_EQ(banner->getCurrentTextColor(), palette.ink);
}

TEST_F(SkillsBook, TheSelectionSurvivesTapsAndFallsBack) {
  classSkills(skills(3));
  // An id that is not among the skills falls back to the first one, and the book writes that
  // choice back to the activity.
  activity->selectedSkill = "gone";
  open();
  EXPECT_EQ(activity->selectedSkill, "k0");
  // The second round taps the skill that is already chosen, which must rebuild the window just as
  // well.
  for (int twice = 0; twice < 2; ++twice) {
    // A weak pointer neither keeps the replaced dialog alive nor mistakes a new dialog at the same
    // address for the old one.
    const std::weak_ptr<droid::Dialog> before = activity->openDialog;
    // The tap runs inside the window it replaces.
    ASSERT_TRUE(grid()->getChildAt(2)->performClick());
    settle();
    EXPECT_NE(activity->openDialog, before.lock());
    EXPECT_EQ(activity->windowKey, "skills");
    EXPECT_EQ(activity->selectedSkill, "k2");
    EXPECT_TRUE(hasText(root(), "Skill 2"));
  }
}

TEST_F(SkillsBook, UpgradeWaitsForTheWorldAndPulsesOnce) {
  test::WorldSession world;
  activity->socket = world.socket;
  // The local world's character is a warrior with two free points.
  classSkills(R"([{"id": "golpe_firme", "name": "Firm Strike", "iconIndex": 0}])", "guerreiro");
  player(R"({"classId": "guerreiro", "level": 1, "skillPoints": 2})");
  open();
  droid::Button* upgrade = button("skills.upgrade");
  int pressed[2] = {0, 0};
  upgrade->getLocationInWindow(pressed);
  // A button that was never laid out would report the same empty position before and after, and
  // the comparison at the end would prove nothing.
  ASSERT_GT(upgrade->getHeight(), 0);
  ASSERT_TRUE(upgrade->performClick());
  // The button is disabled at once, before any reply, so a second press cannot spend another
  // point.
  EXPECT_FALSE(upgrade->isEnabled());
  EXPECT_EQ(upgrade->text.toString(), activity->t("window.upgrading"));
  // Action ids rise by one. The extra "stop" takes the next id, so the one before it belongs to
  // the upgrade; if "stop" came out as 1, nothing had been sent and the id would be 0.
  const int id = activity->commands().actionAfter("stop", Json::obj(), droid::Runnable()) - 1;
  ASSERT_GT(id, 0);
  const droid::JSONObject sent = Json::object(world.action(id), "action");
  EXPECT_EQ(sent.optString("type"), "upgradeSkill");
  EXPECT_EQ(sent.optString("skillId"), "golpe_firme");

  const std::weak_ptr<droid::Dialog> before = activity->openDialog;
  // The window changes only when the world's reply is run, not when the button is pressed.
  MainActivityProbe::runReply(*activity, world.reply(id));
  settle();
  EXPECT_NE(activity->openDialog, before.lock());
  EXPECT_TRUE(hasText(root(), activity->t("window.upgraded", "Firm Strike", "1")));
  // A scale above 1 shows that the points banner is in the middle of its pulse.
  EXPECT_GT(view("skills.points")->getScaleX(), 1.0f);
  EXPECT_NE(view("skills.upgraded"), nullptr);
  // The banner shows over the rank line: the upgrade button stays where it
  // was pressed.
  int shown[2] = {0, 0};
  button("skills.upgrade")->getLocationInWindow(shown);
  EXPECT_EQ(shown[1], pressed[1]);
  EXPECT_EQ(shown[0], pressed[0]);

  // Opening again must show neither banner nor pulse, since the success has already been shown.
  activity->skills();
  EXPECT_EQ(view("skills.upgraded"), nullptr);
  EXPECT_FLOAT_EQ(view("skills.points")->getScaleX(), 1.0f);
  // The activity outlives the local world session, so it lets go of the socket before the session
  // ends.
  activity->socket.reset();
}

TEST_F(SkillsBook, ASuccessAfterClosingPulsesTheNextOpeningOnly) {
  test::WorldSession world;
  activity->socket = world.socket;
  classSkills(R"([{"id": "golpe_firme", "name": "Firm Strike", "iconIndex": 0}])", "guerreiro");
  player(R"({"classId": "guerreiro", "level": 1, "skillPoints": 2})");
  open();
  ASSERT_TRUE(button("skills.upgrade")->performClick());
  const int id = activity->commands().actionAfter("stop", Json::obj(), droid::Runnable()) - 1;
  // The window closes while the upgrade is still under way, so the reply finds no book to refresh.
  activity->closeDialog();
  MainActivityProbe::runReply(*activity, world.reply(id));
  EXPECT_FALSE(activity->covered());
  // The success is kept in a static field until the next opening, and the reply does not bring the
  // window back by itself.
  EXPECT_EQ(NativeSkillsBook::upgradedSkill, "golpe_firme");

  open();
  EXPECT_NE(view("skills.upgraded"), nullptr);
  // Building the book uses up the mark. Since it is static, a mark left behind would also reach
  // later tests.
  EXPECT_TRUE(NativeSkillsBook::upgradedSkill.empty());
  activity->skills();
  EXPECT_EQ(view("skills.upgraded"), nullptr);
  activity->socket.reset();
}

// With no socket there is no reply to wait for. The press builds the window again straight away
// with the button enabled, and no success is recorded.
TEST_F(SkillsBook, WithoutAConnectionTheWindowOpensAgainAtOnce) {
  classSkills(skills(1));
  open();
  const std::weak_ptr<droid::Dialog> before = activity->openDialog;
  ASSERT_TRUE(button("skills.upgrade")->performClick());
  settle();
  EXPECT_NE(activity->openDialog, before.lock());
  EXPECT_EQ(activity->windowKey, "skills");
  EXPECT_TRUE(button("skills.upgrade")->isEnabled());
  EXPECT_TRUE(NativeSkillsBook::upgradedSkill.empty());
}

TEST_F(SkillsBook, TheDetailWordsTheSkill) {
  classSkills(R"([{"id": "f", "name": "Fire", "description": "Burns.", "iconIndex": 0,
                   "cooldown": 2.5, "requiredLevel": 3, "costs": {"mana": 10},
                   "targetType": "enemy", "components": [{"multiplier": 1}]}])");
  player(R"({"classId": "mago", "level": 5})");
  open();
  I18n& i18n = *activity->i18n;
  // The mana cost reads 9, not 10, because the player's class pays nine tenths.
  for (const std::string& text :
       {std::string("Fire"), std::string("Burns."), activity->t("window.area_selected"),
        activity->t("window.resource_cost", "9", activity->t("main.resource.mana")),
        activity->t("skills.cooldown_seconds", i18n.number(2.5)), std::string("3")}) {
    EXPECT_TRUE(hasText(root(), text)) << text;
  }
  // The formula stays hidden until its button is pressed.
  droid::TextView* words = textView(root(), "ATK \xC3\x97 1");
  ASSERT_NE(words, nullptr);
  // The values are those of the Android view states: 8 is gone and 0 is visible. The formula is in
  // the tree while hidden, which is why it can be found before the first press.
  EXPECT_EQ(words->getVisibility(), 8);
  droid::TextView* toggle = textView(root(), activity->t("window.damage_heal"));
  ASSERT_TRUE(toggle->performClick());
  EXPECT_EQ(words->getVisibility(), 0);
  // The toggle changes only the visibility and builds no new window, so both pointers stay valid
  // for the second press.
  ASSERT_TRUE(toggle->performClick());
  EXPECT_EQ(words->getVisibility(), 8);

  // Without a formula there is no toggle.
  classSkills(skills(1));
  activity->skills();
  EXPECT_EQ(textView(root(), activity->t("window.damage_heal")), nullptr);
}

}  // namespace
}  // namespace orvek
