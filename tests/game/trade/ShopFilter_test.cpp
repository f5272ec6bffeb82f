// The merchant shop's filter: levels, classes, kinds and the name search.
#include "game/trade/ShopFilter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"

namespace orvek {
namespace {

using droid::JSONObject;

// "requiredLevel" wins over "level" only when it is a number: the text "10" is passed over and 3
// is read from "level". Fractions are cut toward zero, so 7.9 gives 7 and -2.5 gives -2. A number
// outside the int32 range gives no level at all; 4294967297 must not wrap round to 1.
TEST(ShopFilter, LevelOfReadsNumbersOnly) {
  const struct {
    std::string row;
    std::optional<int32_t> level;
  } cases[] = {
      {R"({"requiredLevel": 10, "level": 3})", 10},
      {R"({"requiredLevel": "10", "level": 3})", 3},
      {R"({"requiredLevel": 7.9})", 7},
      {R"({"requiredLevel": -2.5})", -2},
      {R"({"level": 1e12})", std::nullopt},
      {R"({"level": -1e300})", std::nullopt},
      {R"({"level": 4294967297})", std::nullopt},
      {R"({"level": true})", std::nullopt},
      {R"({"level": null})", std::nullopt},
      {"{}", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShopFilter::levelOf(JSONObject(c.row)), c.level) << c.row;
  }
  // A row without a level is hidden by a level choice only.
  EXPECT_TRUE(ShopFilter::levelMatches(JSONObject("{}"), std::nullopt));
  EXPECT_FALSE(ShopFilter::levelMatches(JSONObject("{}"), 1));
  // The levels on offer come out ascending and without repeats, and a row without a level adds
  // nothing: 5, 1, 5 and none give 1, 5.
  EXPECT_EQ(ShopFilter::levels({JSONObject(R"({"level": 5})"), JSONObject(R"({"level": 1})"),
                                JSONObject(R"({"level": 5})"), JSONObject("{}")}),
            (std::vector<int>{1, 5}));
}

// An empty or absent class list restricts nothing, while a filled one must hold the id, either in
// "classes" or in "offhandClasses". Ids compare by exact case, so "Mago" does not admit "mago". An
// empty classId means that no class was chosen.
TEST(ShopFilter, ClassesAndKinds) {
  const struct {
    std::string row;
    std::string classId;
    bool passes;
  } classes[] = {
      {R"({"classes": []})", "mago", true},
      {"{}", "mago", true},
      {R"({"classes": ["guerreiro"]})", "mago", false},
      {R"({"classes": ["guerreiro"], "offhandClasses": ["mago"]})", "mago", true},
      {R"({"classes": ["Mago"]})", "mago", false},
      {R"({"classes": ["guerreiro"]})", "", true},
  };
  for (const auto& c : classes) {
    EXPECT_EQ(ShopFilter::classMatches(JSONObject(c.row), c.classId), c.passes) << c.row;
  }
  // The kinds are not plain slot names. "weapon" turns a staff away, because "wand" gathers wand,
  // rod and staff, and only from the weapon slot. "shield" needs both the offhand slot and the
  // shield weaponType. The empty kind passes even a row without a slot.
  const struct {
    std::string row;
    std::string type;
    bool passes;
  } kinds[] = {
      {R"({"slot": "weapon"})", "weapon", true},
      {R"({"slot": "weapon", "weaponType": "sword"})", "weapon", true},
      {R"({"slot": "weapon", "weaponType": "staff"})", "weapon", false},
      {R"({"slot": "weapon", "weaponType": "wand"})", "wand", true},
      {R"({"slot": "weapon", "weaponType": "rod"})", "wand", true},
      {R"({"slot": "weapon", "weaponType": "staff"})", "wand", true},
      {R"({"slot": "weapon", "weaponType": "bow"})", "wand", false},
      {R"({"slot": "offhand", "weaponType": "wand"})", "wand", false},
      {R"({"slot": "offhand", "weaponType": "shield"})", "shield", true},
      {R"({"slot": "offhand", "weaponType": "orb"})", "shield", false},
      {R"({"slot": "weapon", "weaponType": "shield"})", "shield", false},
      {R"({"slot": "head"})", "head", true},
      {R"({"slot": "Head"})", "head", false},
      {R"({"slot": "legs"})", "body", false},
      {"{}", "", true},
  };
  for (const auto& c : kinds) {
    EXPECT_EQ(ShopFilter::typeMatches(JSONObject(c.row), c.type), c.passes)
        << c.row << " " << c.type;
  }
  // An unknown kind is an error, not a filter that matches nothing.
  EXPECT_THROW(ShopFilter::typeMatches(JSONObject("{}"), "ring"), droid::IllegalArgumentException);
}

TEST(ShopFilter, SetTypeRefusesUnknownKindsAndClearEndsEveryChoice) {
  ShopFilter filter;
  EXPECT_FALSE(filter.active());
  filter.setType("wand");
  // Caught by hand because the message, which names the refused kind, is checked too.
  try {
    filter.setType("ring");
    ADD_FAILURE() << "no failure";
  } catch (const droid::IllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "Unknown shop filter type: ring");
  }
  // A refused kind leaves the earlier choice standing, so setType has to check before it stores.
  EXPECT_EQ(filter.type(), "wand");
  EXPECT_TRUE(filter.active());
  // Level and class are set straight on the fields, whereas the kind goes through setType, which
  // can refuse. With all three set, one clear() has to bring active() back to false.
  filter.level = 3;
  filter.classId = "mago";
  filter.clear();
  EXPECT_FALSE(filter.active());
  EXPECT_EQ(filter.type(), "");
}

TEST(ShopFilter, ApplyTakesNameLevelClassAndKindTogether) {
  const std::vector<JSONObject> rows = {
      JSONObject(R"({"id": "a", "name": "Espada Longa", "slot": "weapon", "level": 3})"),
      JSONObject(R"({"id": "b", "name": "Varinha", "slot": "weapon", "weaponType": "wand",
                     "classes": ["mago"], "level": 3})"),
      JSONObject(R"({"id": "c", "name": "Espada Curta", "slot": "weapon", "level": 5,
                     "classes": ["guerreiro"]})"),
  };
  // Joins the ids in result order, so one text checks both which rows passed and that they kept
  // their order.
  auto ids = [](const std::vector<JSONObject>& out) {
    std::string text;
    for (const JSONObject& row : out) text += row.optString("id");
    return text;
  };
  ShopFilter filter;
  // Case is ignored, blanks are not trimmed.
  EXPECT_EQ(ids(filter.apply(rows, "ESPADA")), "ac");
  // The name search is a substring match: "espada " is found because a blank follows the word in
  // both names, while "longa " fails since "Espada Longa" ends there.
  EXPECT_EQ(ids(filter.apply(rows, "espada ")), "ac");
  EXPECT_EQ(ids(filter.apply(rows, "longa ")), "");
  EXPECT_EQ(ids(filter.apply(rows, "")), "abc");
  // The choices add up from here on. Level 3 drops c.
  filter.level = 3;
  EXPECT_EQ(ids(filter.apply(rows, "")), "ab");
  // Row a stays although it names no class, because a row without a class list is open to every
  // class.
  filter.classId = "mago";
  EXPECT_EQ(ids(filter.apply(rows, "")), "ab");
  // Row b goes now: its weaponType puts it under "wand".
  filter.setType("weapon");
  EXPECT_EQ(ids(filter.apply(rows, "")), "a");
  // The same handles.
  EXPECT_EQ(filter.apply(rows, "")[0].identity(), rows[0].identity());
}

TEST(ShopFilter, AdministrativeClassesAreNotOffered) {
  // The entry 3 is no object and is skipped without an error; "gm" is held back by its flag. A
  // missing flag counts the same as false, so "mago" stays.
  const auto classes = ShopFilter::classes(JSONObject(R"({"classes": [
      {"id": "mago"}, 3, {"id": "gm", "administrativeOnly": true},
      {"id": "guerreiro", "administrativeOnly": false}]})"));
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes[0].optString("id"), "mago");
  EXPECT_EQ(classes[1].optString("id"), "guerreiro");
  EXPECT_TRUE(ShopFilter::classes(JSONObject("{}")).empty());
}

}  // namespace
}  // namespace orvek
