// The character sheet's wording in the activity's words: attribute labels by
// code or key, and each unit of the equipment effects, in English.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "activity_fixture.h"
#include "droid/lang/exceptions.h"
#include "game/character/CharacterSheet.h"
#include "game/core/main_activity_probe.h"
#include "game/i18n/I18n.h"
#include "support/error_of.h"

namespace orvek::test {
namespace {

// Checks how the character sheet turns attribute names and equipment effect records into text. The
// fixture takes the activity's words once, after switching to English, and hands them to the
// sheet's functions; expected texts come partly from the activity's own translations and partly
// from literals. Bad names, units and amounts must end in an exception with an exact message, not
// in a made-up label.
class SheetWording : public ActivityTest {
 protected:
  void SetUp() override {
    ActivityTest::SetUp();
    activity->i18n->setLanguage("en");
    words = MainActivityProbe::sheetWords(*activity);
  }
  std::string effect(const std::string& key, const std::string& record) {
    return CharacterSheet::effect(*words, key, droid::JSONObject(record));
  }

  std::shared_ptr<CharacterSheet::Words> words;
};

// The message of the exception of type E that `run` throws; "" for none.
TEST_F(SheetWording, AnAttributeByItsCodeOrItsKey) {
  // A row holds the code first and the key second; both ways in must lead to the label under
  // "main.attribute." plus the key.
  for (const auto& row : CharacterSheet::PRIMARY) {
    const std::string label = activity->t("main.attribute." + row[1]);
    EXPECT_EQ(MainActivityProbe::attributeLabel(*activity, row[0]), label) << row[0];
    EXPECT_EQ(CharacterSheet::attribute(*words, row[1]), label) << row[1];
  }
  EXPECT_EQ(MainActivityProbe::attributeLabel(*activity, "SAB"), "Wisdom");
  // Matching is exact: "SAB" is known just above, while "sab" is refused, and the message repeats
  // the name as given.
  for (const std::string name : {"STR", "Strength", "sab", ""}) {
    EXPECT_EQ(::test::failure<droid::IllegalStateException>(
                  [&] { MainActivityProbe::attributeLabel(*activity, name); }),
              "Unknown attribute: " + name);
  }
}

TEST_F(SheetWording, AnEffectIsWordedByItsUnit) {
  const std::string regen = activity->t("item.stat.hpRegen");
  EXPECT_EQ(effect("hpRegen", R"({"unit": "perSecond", "value": 2.5})"),
            activity->t("main.attribute.perSecond", regen, "2.5"));
  // At most two fraction digits, rounded half to even; grouping in English.
  EXPECT_EQ(effect("hpRegen", R"({"unit": "percent", "value": 12.345, "cap": 40})"),
            activity->t("main.attribute.capped", regen, "12.34", "40"));
  EXPECT_EQ(
      effect("manaRegen", R"({"unit": "everyTwoSeconds", "value": 1234.5})"),
      activity->t("main.attribute.everyTwoSeconds", activity->t("item.stat.manaRegen"), "1,234.5"));
  // A literal pins the whole sentence, with the plus sign and the maximum, which a comparison
  // against the same translation could not.
  EXPECT_EQ(effect("thorns", R"({"unit": "percent", "value": 5, "cap": 30})"),
            "Thorns: +5% (max. 30%)");

  struct Refused {
    const char* key;
    const char* record;
    const char* message;
  };
  // A record without a unit leaves nothing after the slash, and "Percent" is refused because units
  // are case-sensitive.
  for (const Refused& row :
       {Refused{"thorns", R"({"value": 3})", "Unknown equipment effect unit: thorns/"},
        Refused{"leech", R"({"unit": "Percent", "value": 3})",
                "Unknown equipment effect unit: leech/Percent"}}) {
    EXPECT_EQ(::test::failure<droid::IllegalStateException>([&] { effect(row.key, row.record); }),
              row.message);
  }
  // A missing or non-numeric amount reaches the number wording as NaN.
  for (const char* record :
       {R"({"unit": "percent", "value": 3})", R"({"unit": "perSecond", "value": "fast"})",
        R"({"unit": "everyTwoSeconds"})"}) {
    EXPECT_EQ(::test::failure<droid::IllegalArgumentException>([&] { effect("leech", record); }),
              "Nonfinite localized number")
        << record;
  }
}

TEST_F(SheetWording, WordsKeptPastTheActivityRefuse) {
  // Shows that the words work while the activity lives, so the exception below is due to the
  // release.
  EXPECT_EQ(words->integer(1234), "1,234");
  release();
  // The test's shared pointer keeps the words object itself alive after the release; a call on it
  // must throw instead of reaching for the activity.
  EXPECT_THROW(words->number(1), droid::IllegalStateException);
}

}  // namespace
}  // namespace orvek::test
