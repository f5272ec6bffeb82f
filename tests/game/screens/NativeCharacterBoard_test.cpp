// The attribute board on the real activity and UI host, in English: its
// arrangement on both screen shapes, the header, the groups and their
// values, the effects and skills, and the origin title panel.

#include "game/screens/NativeCharacterBoard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/glyph_cache.h"
#include "droid/lang/casemap.h"
#include "droid/lang/exceptions.h"
#include "droid/view/buttons.h"
#include "droid/view/progress.h"
#include "droid/view/view_misc.h"
#include "game/core/activity_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/i18n/I18n.h"
#include "game/screens/NativeTrainingSkills.h"
#include "game/support/content_store.h"
#include "game/ui/CartoonSkin.h"
#include "support/window_golden.h"

namespace orvek::test {
namespace {

// The look worn by the players that playing() makes, unless a patch replaces it: character 1 in
// neutral colours. It is pasted into a larger JSON text, so it has to stay a complete object.
constexpr const char* kWardrobe =
    R"({"character": 1, "hue": 0, "saturation": 100, "brightness": 100})";

// Opens the attribute board for a made-up player and reads it back through view tags. A test first
// calls playing() to write the snapshot, then open() to build the window from it; a later
// playing() does not show until the board is opened again. The lookup helpers answer with null or
// a marker value when something is missing, so that expectations can report it.
class BoardTest : public ActivityTest {
 protected:
  // The catalog lists a single class, mago, which makes any other id an unknown class. The art is
  // put into the store before the store is installed as the updater.
  void configure(MainActivity::Setup& setup) override {
    store.putFixture("/game-assets/characters/bodies.webp");
    store.putItemStatArt();
    setup.updater = store.install();
    setup.catalog = Json::obj("characters", catalog().getJSONObject("characters"), "classes",
                              droid::JSONArray(R"([{"id": "mago", "name": "Mago"}])"));
  }
  void SetUp() override {
    ActivityTest::SetUp();
    // The expected texts in these tests are English unless a test switches the language, and the
    // language belongs to the activity, so it is set once the base fixture has made one.
    activity->i18n->setLanguage("en");
  }
  void TearDown() override {
    // The window goes first, while the activity it belongs to is still there.
    activity->closeDialog();
    advance(0);
    ActivityTest::TearDown();
  }

  // The player: a level-23 mage named Lia without the origin title, patched
  // by the JSON's keys.
  void playing(const std::string& patch = "{}") {
    droid::JSONObject player(
        std::string(R"({"id": "c1", "name": "Lia", "level": 23, "classId": "mago",)") +
        R"( "exp": 450, "nextLevelExp": 1000, "originTitle": {"owned": false, "active": false,)" +
        R"( "bonus": {"attack": 1, "drop": 1, "experience": 1}}, "wardrobe": )" + kWardrobe + "}");
    // The patch is laid over the default player, so a test names just the keys it cares about. The
    // snapshot is then replaced whole, and nothing from an earlier call remains.
    Json::merge(player, droid::JSONObject(patch));
    activity->snapshot = Json::obj("player", player);
  }
  void open(int width = 1280, int height = 720) {
    host->setSurfaceSize(width, height, 1.0f);
    activity->attributes();
    advance(0);
    // Frames are drawn until the host needs no more, so that views are measured before a test
    // reads them. The limit of four ends the loop even if the host keeps asking.
    for (int i = 0; i < 4 && host->needsFrame(); ++i) frame();
  }
  droid::View* view(const std::string& tag) {
    // With no window open the result is null, the same as for an unknown tag. A test that expects
    // null should therefore also show that the board is open.
    if (!activity->openDialog) return nullptr;
    return activity->openDialog->getWindow()->getDecorView()->findViewWithTag(droid::Obj(tag));
  }
  droid::LinearLayout* board() {
    return dynamic_cast<droid::LinearLayout*>(view("character.board"));
  }
  std::string text(const std::string& tag) {
    auto* label = dynamic_cast<droid::TextView*>(view(tag));
    // A missing label gives a text naming its tag and not an empty string, because an empty line
    // is a valid result, as for an unknown class.
    return label ? label->text.toString() : "(no " + tag + ")";
  }
  int progress(const std::string& tag) {
    auto* bar = dynamic_cast<droid::ProgressBar*>(view(tag));
    // -1 marks a missing bar, since 0 is a real progress.
    return bar ? bar->getProgress() : -1;
  }
  static droid::LinearLayout* child(droid::View* parent, int index) {
    // A null parent gives a null child, so calls can be nested, as portraitColumn() does, and
    // checked once at the end.
    auto* group = dynamic_cast<droid::ViewGroup*>(parent);
    return group ? dynamic_cast<droid::LinearLayout*>(group->getChildAt(index)) : nullptr;
  }
  // The texts of a panel's rows: label and value of each row after the heading.
  static std::vector<std::string> rows(droid::LinearLayout* panel) {
    std::vector<std::string> out;
    // Counting starts at 1 to pass over the heading. A null panel yields an empty list, which then
    // fails the comparison with the expected rows.
    for (int i = 1; panel && i < panel->getChildCount(); ++i) {
      auto* row = dynamic_cast<droid::ViewGroup*>(panel->getChildAt(i));
      if (!row) continue;
      std::string line;
      for (int j = 0; j < row->getChildCount(); ++j) {
        // Labels are joined with a bar, giving "Strength|12", and children that are not text views
        // are passed over.
        if (auto* label = dynamic_cast<droid::TextView*>(row->getChildAt(j))) {
          line += (line.empty() ? "" : "|") + label->text.toString();
        }
      }
      out.push_back(line);
    }
    return out;
  }
  // The groups in portrait: primary and offensive at the left, derived and
  // class bonuses at the right.
  droid::LinearLayout* portraitColumn(int side) { return child(child(board(), 1), side); }

  // Holds the art and provides the updater that the activity is set up with, so it is a member and
  // lasts as long as the fixture.
  ContentStore store;
};

TEST_F(BoardTest, ArrangesForTheScreenShape) {
  // A bare key and value without outer braces, to be pasted into the patches of the cases below.
  const std::string effects =
      R"("equipmentEffects": {"thorns": {"unit": "percent", "value": 3, "cap": 10}})";
  // A square screen counts as landscape; portrait needs more height than width. The last two flags
  // say which optional panels the patch should bring, and the expected child counts follow from
  // them.
  const struct {
    const char* what;
    int width, height;
    std::string patch;
    bool portrait, bonuses, effects;
  } cases[] = {
      {"square", 1000, 1000, "{}", false, false, false},
      {"wide, all panels", 1280, 720, R"({"classBonuses": {"strength": 0.05}, )" + effects + "}",
       false, true, true},
      {"tall", 720, 1280, "{}", true, false, false},
      {"tall, all panels", 720, 1280, R"({"classBonuses": {"strength": 0.05}, )" + effects + "}",
       true, true, true},
  };
  for (const auto& c : cases) {
    playing(c.patch);
    open(c.width, c.height);
    droid::LinearLayout* root = board();
    ASSERT_NE(root, nullptr) << c.what;
    EXPECT_EQ(activity->windowKey, "attributes");
    if (c.portrait) {
      // Header, the pair of columns, the effects when there are any, skills.
      EXPECT_EQ(root->getChildCount(), c.effects ? 4 : 3) << c.what;
      EXPECT_EQ(child(root, 0)->getOrientation(), droid::LinearLayout::HORIZONTAL) << c.what;
      EXPECT_EQ(portraitColumn(0)->getChildCount(), 2) << c.what;
      EXPECT_EQ(portraitColumn(1)->getChildCount(), c.bonuses ? 2 : 1) << c.what;
    } else {
      // Landscape puts everything in one line of four columns: the header with weight 0.8, then
      // three columns of panels. Optional panels lengthen a column and never add one.
      ASSERT_EQ(root->getChildCount(), 1) << c.what;
      droid::LinearLayout* line = child(root, 0);
      ASSERT_EQ(line->getChildCount(), 4) << c.what;
      auto* header = dynamic_cast<droid::LinearLayout::LayoutParams*>(
          line->getChildAt(0)->getLayoutParams().get());
      ASSERT_NE(header, nullptr);
      EXPECT_FLOAT_EQ(header->weight, 0.8f);
      EXPECT_EQ(child(line, 0)->getOrientation(), droid::LinearLayout::VERTICAL) << c.what;
      // Column 2 holds the derived values, with the class bonuses as a second panel when the
      // player has some.
      EXPECT_EQ(child(line, 2)->getChildCount(), c.bonuses ? 2 : 1) << c.what;
      // The third column: skills, then the effects when there are any.
      EXPECT_EQ(child(line, 3)->getChildCount(), c.effects ? 2 : 1) << c.what;
    }
    activity->closeDialog();
    advance(0);
  }
}

TEST_F(BoardTest, HeaderShowsTheCharacterAndItsProgress) {
  // The bar runs to 1000. With nextLevelExp the share is exp divided by it, so 450 of 1000 gives
  // 450 and 45%. Without it, exp is itself the share: 0.5 gives 500. Either way the share is held
  // between 0 and 1, so 3 and 5000/1000 fill the bar and -20 leaves it empty.
  const struct {
    const char* patch;
    int bar;
    const char* percent;
  } cases[] = {
      {R"({"exp": 450, "nextLevelExp": 1000})", 450, "45%"},
      {R"({"exp": 0.5, "nextLevelExp": null})", 500, "50%"},
      {R"({"exp": 3, "nextLevelExp": null})", 1000, "100%"},
      {R"({"exp": 5000, "nextLevelExp": 1000})", 1000, "100%"},
      {R"({"exp": -20, "nextLevelExp": 1000})", 0, "0%"},
  };
  for (const auto& c : cases) {
    playing(c.patch);
    droid::JSONObject player = activity->snapshot.getJSONObject("player");
    if (player.isNull("nextLevelExp")) player.remove("nextLevelExp");
    open();
    EXPECT_EQ(progress("character.exp"), c.bar) << c.patch;
    EXPECT_EQ(text("character.expPercent"), c.percent) << c.patch;
  }
  // The board of the last case is still open, and the name and class come from the defaults that
  // the patches left alone.
  EXPECT_EQ(text("character.name"), "Lia");
  EXPECT_EQ(text("character.class"), "Mago");
  // A woman's class reads in the feminine, as the roster and the target card name it.
  playing(R"({"sex": "female"})");
  activity->i18n->setLanguage("pt-BR");
  open();
  EXPECT_EQ(text("character.class"), "Maga");
  activity->closeDialog();
  activity->i18n->setLanguage("en");

  // An unknown class leaves its line empty; the figure is a square of 96
  // units above the info in landscape, of 84 beside it in portrait.
  playing(R"({"classId": "bardo"})");
  open(1280, 720);
  // An empty text also shows that the label exists, because text() would name the tag if it were
  // missing.
  EXPECT_EQ(text("character.class"), "");
  const auto skin = activity->cartoon();
  ASSERT_NE(view("character.figure"), nullptr);
  // The size is set on the frame around the figure, so the parent of the tagged view is measured,
  // in the skin's units and not in plain pixels.
  auto* frame = view("character.figure")->getParent();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getLayoutParams()->width, skin->u(96));
  open(720, 1280);
  // Opening again builds new views, so the frame has to be looked up again.
  frame = view("character.figure")->getParent();
  EXPECT_EQ(frame->getLayoutParams()->width, skin->u(84));
  EXPECT_EQ(frame->getLayoutParams()->height, skin->u(84));

  // The figure and the button both open the appearance editor.
  for (const char* tag : {"character.figure", "character.customize"}) {
    // The board is reopened on each pass because the click before it replaced the board with the
    // appearance window.
    open();
    ASSERT_NE(view(tag), nullptr) << tag;
    EXPECT_TRUE(view(tag)->performClick()) << tag;
    advance(0);
    EXPECT_EQ(activity->windowKey, "appearance") << tag;
  }
}

TEST_F(BoardTest, GroupsFollowTheTablesAndWordTheValues) {
  // The keys are given out of order on purpose: SAB comes before FOR, yet Strength must be listed
  // first. CRIT, CRITDMG, ASPD and MOVE arrive under "derived" but belong to the offensive group.
  playing(R"({"primary": {"SAB": 7, "FOR": 12},
              "derived": {"MOVE": 3, "maxHp": 1234.5, "maxMp": 1234.4, "CRIT": 12.5,
                          "ASPD": 1.25, "CRITDMG": 1.5}})");
  open(720, 1280);
  EXPECT_EQ(rows(child(portraitColumn(0), 0)),
            (std::vector<std::string>{"Strength|12", "Wisdom|7"}));
  // Health and mana are rounded to whole numbers and grouped by thousands: 1234.5 goes up to 1,235
  // and 1234.4 down to 1,234.
  EXPECT_EQ(rows(child(portraitColumn(1), 0)),
            (std::vector<std::string>{"Max Health|1,235", "Max Mana|1,234"}));
  // Each offensive value has its own wording: a percentage, a multiplier, a rate per second, and a
  // bare number for movement speed.
  EXPECT_EQ(rows(child(portraitColumn(0), 1)),
            (std::vector<std::string>{"Critical Chance|12.5%", "Critical Damage|\u00D71.5",
                                      "Attack Speed|1.25/s", "Movement Speed|3"}));

  // Only CRIT: the derived group is its heading alone.
  playing(R"({"derived": {"CRIT": 2, "maxHp": 1234.6}})");
  open(720, 1280);
  EXPECT_EQ(rows(child(portraitColumn(1), 0)), std::vector<std::string>{"Max Health|1,235"});
  playing(R"({"derived": {"CRIT": 2}})");
  open(720, 1280);
  // One child means that the heading stays even when the group has no rows.
  EXPECT_EQ(child(portraitColumn(1), 0)->getChildCount(), 1);
  EXPECT_EQ(rows(child(portraitColumn(0), 1)), std::vector<std::string>{"Critical Chance|2%"});
}

TEST_F(BoardTest, BonusesEffectsAndSkills) {
  // The wisdom bonus of 0 must get no row. The effects are listed with currencyFind first to show
  // that the input order does not count, and the skills cover a bare number and percentages
  // inside, above and below the range.
  playing(R"({"classBonuses": {"strength": 0.05, "wisdom": 0},
              "equipmentEffects": {"currencyFind": {"unit": "percent", "value": 4, "cap": 20},
                                   "hpRegen": 3,
                                   "thorns": {"unit": "percent", "value": 2, "cap": 10}},
              "trainedSkills": {"melee": 4,
                                "magic": {"level": 10, "itemBonus": 2, "experience": 50,
                                          "percent": 37.5},
                                "distance": {"level": 1, "experience": 0, "percent": 120},
                                "shield": {"level": 1, "experience": 0, "percent": -5}}})");
  open(720, 1280);
  droid::LinearLayout* bonuses = child(portraitColumn(1), 1);
  ASSERT_NE(bonuses, nullptr);
  // The bonus is a fraction shown as a signed percentage: 0.05 becomes +5%.
  EXPECT_EQ(rows(bonuses), std::vector<std::string>{"Strength|+5%"});
  // Child 1 of the panel is the first row after the heading, and child 1 of that row is its value.
  auto* value = dynamic_cast<droid::TextView*>(child(bonuses, 1)->getChildAt(1));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->getCurrentTextColor(), activity->cartoon()->palette.good);

  // Effects in the table's order; one that holds a number has no row.
  ASSERT_NE(view("character.effect.thorns"), nullptr);
  ASSERT_NE(view("character.effect.currencyFind"), nullptr);
  EXPECT_EQ(view("character.effect.hpRegen"), nullptr);
  auto* effects = dynamic_cast<droid::ViewGroup*>(view("character.effect.thorns")->getParent());
  ASSERT_NE(effects, nullptr);
  // Index 0 is the heading, so the two effects take places 1 and 2.
  EXPECT_EQ(effects->getChildAt(1), view("character.effect.thorns"));
  EXPECT_EQ(effects->getChildAt(2), view("character.effect.currencyFind"));

  EXPECT_EQ(view("character.skill.melee"), nullptr) << "no row for a record that is no object";
  // The progress in the level is the whole percent the training page's card
  // shows, not the experience.
  EXPECT_EQ(text("character.skillText.magic"), "Magic Lv. 12 · 37%");
  // Percentages are held between 0 and 100 in both text and bar: 120 reads 100% with a full bar,
  // and -5 reads 0% with an empty one.
  EXPECT_EQ(text("character.skillText.distance"), "Distance Lv. 1 · 100%");
  EXPECT_EQ(text("character.skillText.shield"), "Shield Lv. 1 · 0%");
  EXPECT_EQ(progress("character.skill.magic"), 375);
  EXPECT_EQ(progress("character.skill.distance"), 1000);
  EXPECT_EQ(progress("character.skill.shield"), 0);
  // The cast is needed because the literal does not fit a signed int, the type in which colours
  // are kept.
  EXPECT_EQ(NativeTrainingSkills::COLORS.at(1), static_cast<int>(0xFF6F63E6u));

  // A key outside the list fails the board and the open window stays.
  const std::shared_ptr<droid::Dialog> shown = activity->openDialog;
  playing(R"({"classBonuses": {"LUCK": 1}})");
  try {
    // The activity is called directly and not through open(), and the exception has to come before
    // the shown window or its key is touched.
    activity->attributes();
    ADD_FAILURE() << "no failure";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Unknown classBonuses key: LUCK");
  }
  EXPECT_EQ(activity->openDialog, shown);
  EXPECT_EQ(activity->windowKey, "attributes");
}

// Each trained skill reads on its one line beside its icon in the landscape
// board, in every language, at two-digit levels and experience, under the
// name the training page gives it.
TEST_F(BoardTest, EveryTrainedSkillReadsOnOneLineInLandscape) {
  // Two-digit levels and long experience values make the lines wide, which is the hard case for
  // fitting a landscape column.
  playing(R"({"trainedSkills": {
      "melee": {"level": 10, "itemBonus": 0, "experience": 35, "percent": 35},
      "magic": {"level": 18, "itemBonus": 2, "experience": 120, "percent": 37.5},
      "distance": {"level": 10, "itemBonus": 0, "experience": 0, "percent": 0},
      "shield": {"level": 11, "itemBonus": 1, "experience": 60, "percent": 50}}})");
  for (const char* code : I18n::CODES) {
    activity->i18n->setLanguage(code);
    // The board is opened after the language is set, because its texts are made while it is built.
    open(1280, 720);
    for (const char* skill : {"melee", "magic", "distance", "shield"}) {
      auto* label =
          dynamic_cast<droid::TextView*>(view(std::string("character.skillText.") + skill));
      ASSERT_NE(label, nullptr) << code << " " << skill;
      // A text view has a layout once it has been measured, so the line count is read after the
      // frames that open() draws.
      ASSERT_NE(label->layout, nullptr) << code << " " << skill;
      EXPECT_EQ(label->layout->getLineCount(), 1) << code << " " << label->text.toString();
      // The skill bears the name the training page's card gives it.
      const std::string name = activity->t(std::string("training.") + skill);
      // Searching backwards from position 0 can match at the start alone, which makes this a test
      // for a prefix. The space after the name makes sure that the whole name ends there.
      EXPECT_EQ(label->text.toString().rfind(name + " ", 0), 0u)
          << code << ": " << label->text.toString() << " against " << name;
    }
    activity->closeDialog();
    advance(0);
  }
}

TEST_F(BoardTest, SaturatesHugeNumbersAndRefusesNonfiniteOnes) {
  // Numbers beyond the 64-bit range stop at its largest value, 9,223,372,036,854,775,807. Each
  // half of the skill level still fits, but 9e18 + 9e18 does not, so the sum has to saturate too.
  // The skill has no percent, which reads as 0%.
  playing(R"({"level": 1e300, "derived": {"maxHp": 1e300},
              "trainedSkills": {"magic": {"level": 9e18, "itemBonus": 9e18, "experience": 1}}})");
  open(720, 1280);
  EXPECT_EQ(rows(child(portraitColumn(1), 0)),
            std::vector<std::string>{"Max Health|9,223,372,036,854,775,807"});
  EXPECT_EQ(text("character.skillText.magic"), "Magic Lv. 9,223,372,036,854,775,807 · 0%");
  EXPECT_NE(text("character.name"), "");

  // JSON has no way to write NaN or infinity, so a board is made by hand and its formatting called
  // directly. The finite value at the end shows that the refusal is not general.
  NativeCharacterBoard board(activity.get(), MainActivityProbe::sheetWords(*activity));
  EXPECT_THROW(board.derivedValue("maxMp", std::nan("")), droid::IllegalArgumentException);
  EXPECT_THROW(board.derivedValue("maxHp", HUGE_VAL), droid::IllegalArgumentException);
  EXPECT_EQ(board.derivedValue("MOVE", 3), "3");
}

TEST_F(BoardTest, OriginTitlePanel) {
  const std::string bonus = R"("bonus": {"attack": 10, "drop": 5, "experience": 12.5})";
  const auto skin = activity->cartoon();
  // The button offers the opposite of the current state: an inactive title can be activated and an
  // active one deactivated. The state's colour changes along with it.
  const struct {
    bool active;
    const char* state;
    int colour;
    const char* caption;
  } cases[] = {
      {false, "Inactive", skin->palette.label, "Activate"},
      {true, "Active", skin->palette.good, "Deactivate"},
  };
  for (const auto& c : cases) {
    playing(std::string(R"({"originTitle": {"owned": true, "active": )") +
            (c.active ? "true" : "false") + ", " + bonus + "}}");
    // The panel is checked on both screen shapes, since the board arranges its panels differently
    // for each.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{720, 1280}, {1280, 720}}) {
      open(width, height);
      EXPECT_EQ(text("character.originName"), "Orvek Origin");
      EXPECT_EQ(text("character.originState"), c.state);
      EXPECT_EQ(
          dynamic_cast<droid::TextView*>(view("character.originState"))->getCurrentTextColor(),
          c.colour);
      // The red button's caption is in the title face's capitals.
      EXPECT_EQ(text("character.originTitle"),
                c.active ? c.caption : droid::jstr::toUpperCase(c.caption));
      EXPECT_EQ(text("character.originBonus.attack"), "+10% attack");
      EXPECT_EQ(text("character.originBonus.drop"), "+5% item drops");
      // A fraction is kept when there is one, so 12.5 reads +12.5%, while 10 and 5 are written
      // without decimals.
      EXPECT_EQ(text("character.originBonus.experience"), "+12.5% experience");
    }
    // Without a connection nothing is sent, and the button is usable again.
    auto* button = view("character.originTitle");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->performClick());
    EXPECT_TRUE(button->isEnabled());
  }
  // A player without the title has no panel.
  playing(R"({"originTitle": {"owned": false, "active": false, )" + bonus + "}}");
  open();
  // The board itself must be there, because a missing window would also make the lookup below
  // return null.
  EXPECT_NE(board(), nullptr);
  EXPECT_EQ(view("character.originTitle"), nullptr);
  // The default player does not own the title either, and this time the portrait arrangement is
  // checked.
  playing();
  open(720, 1280);
  EXPECT_EQ(view("character.originTitle"), nullptr);
}

// Draws the board over a fixed backdrop and compares the result with stored pictures by name.
class BoardPictures : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    testing_support::grassBackdrop(*activity);
  }
  ::testing::AssertionResult matches(const std::string& name) {
    return testing_support::windowMatchesGolden(*host, "tests/game/screens/golden", name);
  }
};

TEST_F(BoardPictures, EveryPanelInLandscapeAndPortrait) {
  // This player brings out every optional panel at once: class bonuses, effects, all four skills
  // and an owned title. Here hpRegen is an object with a unit, so it gets a row, unlike the bare
  // number in the effects test.
  playing(R"({"primary": {"FOR": 12, "INT": 18, "DES": 9, "AGI": 11, "VIT": 14, "SAB": 16},
              "derived": {"maxHp": 120, "maxMp": 80, "ATK": 14, "MATK": 22.5, "DEF": 9,
                          "MDEF": 12, "ACC": 88, "EVA": 6.5, "CRIT": 12.5, "CRITDMG": 1.5,
                          "ASPD": 1.25, "MOVE": 3},
              "classBonuses": {"intelligence": 0.05},
              "equipmentEffects": {"magicDamage": {"unit": "percent", "value": 4, "cap": 30},
                                   "hpRegen": {"unit": "perSecond", "value": 2}},
              "trainedSkills": {
                "melee": {"level": 10, "itemBonus": 0, "experience": 35, "percent": 35},
                "magic": {"level": 18, "itemBonus": 2, "experience": 120, "percent": 37.5},
                "distance": {"level": 10, "itemBonus": 0, "experience": 0, "percent": 0},
                "shield": {"level": 11, "itemBonus": 1, "experience": 60, "percent": 50}},
              "originTitle": {"owned": true, "active": false,
                              "bonus": {"attack": 10, "drop": 5, "experience": 12.5}}})");
  struct Shot {
    int width, height;
    const char* name;
  };
  for (const Shot& s : {Shot{1280, 720, "board_landscape"}, Shot{720, 1280, "board_portrait"}}) {
    SCOPED_TRACE(s.name);
    open(s.width, s.height);
    EXPECT_TRUE(matches(s.name));
    // Closing the window lets the next shot build the board from nothing for the other screen
    // shape.
    activity->closeDialog();
    advance(0);
  }
}

}  // namespace
}  // namespace orvek::test
