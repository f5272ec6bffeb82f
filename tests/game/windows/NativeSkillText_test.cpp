// The words of a skill: number wording, the rank factor, formulas, costs and
// areas, in English through the real activity's translation service.
#include "game/windows/NativeSkillText.h"

#include <gtest/gtest.h>

#include <string>

#include "droid/data/json.h"
#include "game/core/activity_fixture.h"
#include "game/i18n/I18n.h"

namespace orvek {
namespace {

// The helpers parse the skill's JSON anew on each call and hand the activity's own translation
// service to the code under test. Expected texts go through the same service, so most cases check
// which words and numbers are chosen and in what order, not how a bundle phrases them.
class SkillText : public test::ActivityTest {
 protected:
  void SetUp() override {
    ActivityTest::SetUp();
    // The language is fixed because several expectations hold English separators, as in
    // "12,345.5". The base set-up must run first, since the activity is dereferenced here.
    activity->i18n->setLanguage("en");
  }
  I18n& i18n() { return *activity->i18n; }
  std::string t(const std::string& key) { return i18n().t(key); }
  std::string formula(const std::string& skill, int rank) {
    return NativeSkillText::formula(i18n(), droid::JSONObject(skill), rank);
  }
  std::string area(const std::string& skill) {
    return NativeSkillText::area(i18n(), droid::JSONObject(skill));
  }
};

// precise keeps up to three decimals and drops trailing zeros, so 1.23456 becomes 1.235 and 2
// stays "2". significant keeps three significant digits instead, so 123.456 loses its decimals
// while 0.012345 keeps four.
TEST_F(SkillText, NumbersRoundAsWorded) {
  EXPECT_EQ(NativeSkillText::precise(i18n(), 1.23456), "1.235");
  EXPECT_EQ(NativeSkillText::precise(i18n(), 1.25), "1.25");
  EXPECT_EQ(NativeSkillText::precise(i18n(), 2), "2");
  EXPECT_EQ(NativeSkillText::precise(i18n(), 12345.5), "12,345.5");
  EXPECT_EQ(NativeSkillText::significant(i18n(), 123.456), "123");
  EXPECT_EQ(NativeSkillText::significant(i18n(), 0.012345), "0.0123");
  EXPECT_EQ(NativeSkillText::significant(i18n(), 2.58), "2.58");
  // Equal bounds collapse into one number, without a dash.
  EXPECT_EQ(NativeSkillText::range(i18n(), 0.2, 0.2, 1), "0.2");
  // The factor for rank 2 is 1.08, which gives 2 x 1.08 = 2.16 and 3 x 1.08 = 3.24. The expected
  // literal is split after the dash because a hex escape swallows every hex digit that follows it,
  // so "\x93" joined to "3" would be read as one escape.
  EXPECT_EQ(NativeSkillText::range(i18n(), 2, 3, NativeSkillText::factor(2, 0.08)),
            "2.16\xE2\x80\x93"
            "3.24");
  // The bounds keep the order given.
  EXPECT_EQ(NativeSkillText::range(i18n(), 3, 2, 1),
            "3\xE2\x80\x93"
            "2");
  // Other languages use their own separators.
  i18n().setLanguage("pt-BR");
  // The switch comes last in the test because it changes the service itself, and the English
  // expectations above would fail after it.
  EXPECT_EQ(NativeSkillText::precise(i18n(), 1.5), "1,5");
}

// The factor is 1 plus the step times the ranks above the first, with that count held between 0
// and 9. Rank 5 gives 1 + 4 x 0.08 = 1.32, rank 10 gives 1.72 and so does rank 50, while rank 0
// and negative ranks give 1.
TEST_F(SkillText, RankFactorStopsAfterNineSteps) {
  const struct {
    int rank;
    double factor;
  } cases[] = {{0, 1}, {1, 1}, {2, 1.08}, {5, 1.32}, {10, 1.72}, {11, 1.72}, {50, 1.72}, {-3, 1}};
  for (const auto& c : cases) {
    // The comparison needs a tolerance because 0.08 has no exact binary form.
    EXPECT_NEAR(NativeSkillText::factor(c.rank, 0.08), c.factor, 1e-12) << c.rank;
  }
}

// Terms are joined with " + " and parts with " | ". A zero coefficient is left out, as strength is
// in the first case, but a component without a multiplier still prints "ATK × 0".
TEST_F(SkillText, FormulasWordComponentsObjectsAndHeals) {
  const std::string x = " \xC3\x97 ";
  const std::string level = t("window.formula.level"), magic = t("window.formula.magic_level");
  // The skill label stands where the power is not exactly "magic": the case with a capital "Magic"
  // gets this label and ATK instead of MATK.
  const std::string skill = t("window.formula.skill"), wisdom = t("window.attribute.wisdom");
  // The rank applies to multipliers and formula bounds, not to coefficients or flat amounts. In
  // the heal case, rank 3 with a scaling of 0.5 gives 1 + 2 x 0.5 = 2, so the multiplier 1 shows
  // as 2 while the wisdom share stays 0.5 and the flat part 3.
  const struct {
    const char* skill;
    int rank;
    std::string words;
  } cases[] = {
      {R"({"components": [{"type": "magical", "multiplier": 1.25,
           "coefficients": {"wisdom": 0.5, "strength": 0}, "flat": 10}], "healFlat": 20})",
       1, "MATK" + x + "1.25 + " + wisdom + x + "0.5 + 10 | 20"},
      {R"({"formula": {"power": "magic", "minimum": {"level": 0.2, "power": 1},
           "maximum": {"level": 0.4, "power": 1.5}}})",
       1,
       level + x +
           "0.2\xE2\x80\x93"
           "0.4 + " +
           magic + x + "MATK" + x +
           "1\xE2\x80\x93"
           "1.5"},
      // The damage part is there although empty.
      {R"({"formula": {"minimum": {"level": 0}, "maximum": {}}, "healFlat": 20})", 1, " | 20"},
      {R"({"components": [{}]})", 1, "ATK" + x + "0"},
      {R"({"formula": {"power": "Magic", "minimum": {"power": 2}, "maximum": {"power": 2}}})", 1,
       skill + x + "ATK" + x + "2"},
      {R"({})", 3, ""},
      // Two components; only the multipliers grow with the rank, and the
      // coefficients keep the record's order.
      {R"({"components": [{"multiplier": 1, "flat": 5}, {"type": "magical", "multiplier": 2,
           "coefficients": {"wisdom": 1, "strength": 2}}]})",
       2,
       "ATK" + x + "1.08 + 5 | MATK" + x + "2.16 + " + wisdom + x + "1 + " +
           t("window.attribute.strength") + x + "2"},
      {R"({"healMultiplier": 1, "healWisdom": 0.5, "healFlat": 3, "rankScaling": 0.5})", 3,
       "MATK" + x + "2 + " + wisdom + x + "0.5 + 3"},
      // A constant bound scaled by the rank; a minimum of 0 still shows.
      {R"({"formula": {"minimum": {"constant": 0}, "maximum": {"constant": 10}}})", 2,
       "0\xE2\x80\x93"
       "10.8"},
  };
  for (const auto& c : cases) EXPECT_EQ(formula(c.skill, c.rank), c.words) << c.skill;
}

// Bad values in a record must still yield a text. With the infinite scaling read as 0, rank 5
// gives a factor of 1 + 4 x 0 = 1 and the multiplier stays 1; the heal part, also read as 0,
// disappears.
TEST_F(SkillText, UnknownAttributesAndOddNumbersKeepTheBookOpen) {
  const std::string x = " \xC3\x97 ";
  // An attribute the bundles do not know shows its own name.
  EXPECT_EQ(formula(R"({"components": [{"multiplier": 1, "coefficients": {"luck": 2}}]})", 1),
            "ATK" + x + "1 + luck" + x + "2");
  // A number that is not finite (here texts that read as numbers) reads as 0.
  EXPECT_EQ(formula(R"({"components": [{"multiplier": 1}], "healFlat": "NaN",
                        "rankScaling": "Infinity"})",
                    5),
            "ATK" + x + "1");
  EXPECT_EQ(NativeSkillText::costs(i18n(), droid::JSONObject("{}"),
                                   droid::JSONObject(R"({"costs": {"mana": "-Infinity"}})")),
            i18n().t("window.resource_cost", "0", t("main.resource.mana")));
}

// A staff player gets a bare "0" without the resource's name. The class "mago" pays nine tenths,
// so 25 becomes 22.5; the match is case-sensitive, and "Mago" pays the full 25. A skill without
// costs is worded as 0 mana.
TEST_F(SkillText, CostsFollowThePlayer) {
  const std::string mana = t("main.resource.mana");
  const struct {
    const char* player;
    const char* skill;
    std::string words;
  } cases[] = {
      {R"({"god": true, "classId": "mago"})", R"({"costs": {"mana": 25}})", "0"},
      {R"({"classId": "mago"})", R"({"costs": {"mana": 25}})",
       i18n().t("window.resource_cost", "22.5", mana)},
      {R"({"classId": "Mago"})", R"({"costs": {"mana": 25}})",
       i18n().t("window.resource_cost", "25", mana)},
      {R"({})", R"({})", i18n().t("window.resource_cost", "0", mana)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        NativeSkillText::costs(i18n(), droid::JSONObject(c.player), droid::JSONObject(c.skill)),
        c.words)
        << c.player << c.skill;
  }
}

// A wave is worded as a wave even when it lists cells. For other skills with cells the size shown
// is twice the radius plus one: radius 1 gives "3", and a missing radius gives "1". Where both
// target fields are present targetType decides, and a value that matches no known word, such as
// "Self", falls back to the selected target.
TEST_F(SkillText, AreasByTargetCellsAndBehaviour) {
  const std::string player = t("window.area_player"), target = t("window.area_target");
  const struct {
    const char* skill;
    std::string words;
  } cases[] = {
      {R"({"targetType": "wave", "range": 4})", i18n().tp("window.area_wave", 0, "4", "0")},
      {R"({"targetType": "wave", "range": 2, "area": {"cells": [1, 2, 3]}})",
       i18n().tp("window.area_wave", 3, "2", "3")},
      {R"({"targetType": "self", "radius": 1, "area": {"cells": [1, 2]}})",
       i18n().tp("window.area_cells", 2, player, "3", "2")},
      {R"({"targetType": "enemy", "area": {"cells": [1]}})",
       i18n().tp("window.area_cells", 1, target, "1", "1")},
      {R"({"targetType": "self", "behavior": "teleport"})", t("window.area_direction")},
      {R"({"targetType": "self"})", t("window.area_self")},
      {R"({"targetType": "enemy"})", t("window.area_selected")},
      {R"({"target": "ally"})", t("window.area_ally")},
      {R"({"target": "ally", "targetType": "deadAlly"})", t("window.area_dead_ally")},
      {R"({"targetType": "Self"})", t("window.area_selected")},
      {R"({})", t("window.area_selected")},
  };
  for (const auto& c : cases) EXPECT_EQ(area(c.skill), c.words) << c.skill;
}

}  // namespace
}  // namespace orvek
