// The sheet's sections and tables; the wording through the activity's
// translations is tested with the activity (tests/game/core).
#include "game/character/CharacterSheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/lang/exceptions.h"

namespace orvek {
namespace {

using Strings = std::vector<std::string>;

TEST(CharacterSheetTest, ColumnsReadTheTablesInOrder) {
  EXPECT_EQ(CharacterSheet::column(CharacterSheet::PRIMARY, 0),
            (Strings{"FOR", "INT", "DES", "AGI", "VIT", "SAB"}));
  EXPECT_EQ(CharacterSheet::column(CharacterSheet::PRIMARY, 1), CharacterSheet::BONUSES);
  EXPECT_EQ(CharacterSheet::column(CharacterSheet::SKILLS, 0),
            (Strings{"melee", "magic", "distance", "shield"}));
  EXPECT_EQ(CharacterSheet::column(CharacterSheet::DERIVED, 0).size(), 12u);
  EXPECT_EQ(CharacterSheet::column(CharacterSheet::DERIVED, 1)[3], "main.attribute.magic_attack");
  EXPECT_TRUE(CharacterSheet::column({}, 0).empty());
  EXPECT_EQ(CharacterSheet::EFFECTS.size(), 17u);
}

TEST(CharacterSheetTest, SectionsHoldOnlyKnownKeys) {
  const droid::JSONObject sheet(R"({"primary": {"VIT": 3, "FOR": 9},
                                    "classBonuses": [1, 2],
                                    "derived": {"maxHp": 120, "LUCK": 7, "FOG": 1}})");
  // Known keys in any order: the section itself, not a copy.
  const droid::JSONObject primary =
      CharacterSheet::group(sheet, "primary", CharacterSheet::column(CharacterSheet::PRIMARY, 0));
  EXPECT_EQ(primary.identity(), sheet.optJSONObject("primary").identity());
  // Missing or no object: a new empty object.
  for (const char* name : {"classBonuses", "equipmentEffects"}) {
    const droid::JSONObject empty = CharacterSheet::group(sheet, name, CharacterSheet::BONUSES);
    ASSERT_TRUE(empty) << name;
    EXPECT_EQ(empty.length(), 0) << name;
  }
  // The first unknown key in the section's order.
  try {
    CharacterSheet::group(sheet, "derived", CharacterSheet::column(CharacterSheet::DERIVED, 0));
    ADD_FAILURE() << "LUCK was taken";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Unknown derived key: LUCK");
  }
  // The codes are not the keys of the class bonuses.
  EXPECT_THROW(CharacterSheet::group(sheet, "primary", CharacterSheet::BONUSES),
               droid::IllegalStateException);
}

}  // namespace
}  // namespace orvek
