// The training page of the skills window at 1280 x 720 and 720 x 1280 on the
// real activity, composed by the UI host and compared with golden images.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/glyph_cache.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/i18n/I18n.h"
#include "game/windows/skills_fixture.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

// SetUp builds one fixed mage whose values fill the parts of the page, and the tests open the
// skills window on it. Two tests choose the screen size before opening the window, then pass the
// composed result to matches(), which compares it with a named golden image. The third goes
// through the languages, measures the skill titles from their own text layouts, and compares an
// image for Brazilian Portuguese alone. The images share this one set of data, so a changed value
// in SetUp can alter them together.
class TrainingGolden : public test::SkillsTest {
 protected:
  void SetUp() override {
    SkillsTest::SetUp();
    testing_support::grassBackdrop(*activity);
    classSkills(skills(3));
    // A JSONObject is a handle on shared data, so the puts below change the class inside
    // activity->catalog and nothing has to be written back.
    droid::JSONObject mage = Json::array(activity->catalog, "classes").getJSONObject(0);
    mage.put("name", "Mage");
    mage.put("passives", droid::JSONArray(R"([
      {"name": "Arcane Focus", "description": "Raises magic damage by 5%.",
       "icon": "/game-assets/item-stats/magic.webp"},
      {"name": "Clear Mind", "description": "Raises mana regeneration by 5%.",
       "icon": "/game-assets/item-stats/shield.webp"}])"));
    // Three class bonuses are above 0, so the bonus panel is present with an odd number of
    // entries. Melee's shown level is level plus itemBonus, 12 + 3 = 15.
    player(R"({"name": "Lia", "classId": "mago", "level": 23, "exp": 450, "nextLevelExp": 1000,
      "skillPoints": 2, "primary": {"FOR": 12, "INT": 40, "DES": 9, "AGI": 11, "VIT": 20, "SAB": 31},
      "classBonuses": {"intelligence": 0.1, "wisdom": 0.05, "vitality": 0.025},
      "trainedSkills": {
        "melee": {"level": 12, "itemBonus": 3, "percent": 40, "statBonus": 2.25,
                  "experience": 40, "required": 100},
        "magic": {"level": 30, "percent": 99.9, "statBonus": 6, "experience": 999, "required": 1000},
        "distance": {"level": 8, "percent": 10, "statBonus": 0.5, "experience": 5, "required": 50},
        "shield": {"level": 10, "percent": 65, "statBonus": 1.25, "experience": 65,
                   "required": 100}}})");
  }
  ::testing::AssertionResult matches(const std::string& name) {
    return testing_support::windowMatchesGolden(*host, "tests/game/screens/golden", name);
  }
};

TEST_F(TrainingGolden, Landscape) {
  screen(1280, 720);
  settle();
  activity->skills();
  EXPECT_TRUE(matches("training_landscape"));
}

TEST_F(TrainingGolden, Portrait) {
  screen(720, 1280);
  settle();
  activity->skills();
  EXPECT_TRUE(matches("training_portrait"));
}

// In every language the four skill names read whole on their one line, at
// one size, clear of the level beside them.
TEST_F(TrainingGolden, EverySkillNameReadsWholeAtOneSize) {
  screen(1280, 720);
  for (const char* code : I18n::CODES) {
    SCOPED_TRACE(code);
    activity->i18n->setLanguage(code);
    settle();
    activity->skills();
    settle();
    float size = 0;
    for (const char* id : {"melee", "magic", "distance", "shield"}) {
      SCOPED_TRACE(id);
      droid::View* level = view(std::string("skills.level.") + id);
      ASSERT_NE(level, nullptr);
      auto* head = dynamic_cast<droid::ViewGroup*>(level->getParent());
      ASSERT_NE(head, nullptr);
      // The title is found by position, as child 1 of the row that holds the level, so reordering
      // that row's views breaks this lookup.
      auto* title = dynamic_cast<droid::TextView*>(head->getChildAt(1));
      ASSERT_NE(title, nullptr);
      ASSERT_NE(title->layout, nullptr);
      EXPECT_EQ(title->layout->getLineCount(), 1);
      EXPECT_LE(title->layout->getLineWidth(0),
                title->getWidth() - title->getPaddingLeft() - title->getPaddingRight());
      EXPECT_LE(title->getRight(), level->getLeft());
      // The first title sets the size the other three must equal. The variable starts at 0 for
      // each language, so two languages may use different sizes.
      if (size == 0) size = title->effectiveTextSize();
      EXPECT_EQ(title->effectiveTextSize(), size);
    }
    if (std::string(code) == "pt-BR") {
      EXPECT_TRUE(matches("training_landscape_pt"));
    }
    activity->closeDialog();
  }
}

}  // namespace
}  // namespace orvek
