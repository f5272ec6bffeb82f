/*
 * Builds an item's presentation for a given player and compares its heading, requirement rows and
 * stat rows with expected strings. The two callbacks it takes, for texts and for numbers, are
 * replaced by echo and number, so the expectations show which key and arguments were asked for
 * instead of a translation. Most items and players are picked by name from one JSON fixture, and
 * rows() flattens the resulting facts into comparable lines. The remaining tests cover the static
 * helpers and tables: icon paths, word pairs, label order, percent keys and accent colours.
 */
#include "game/items/ItemPresentation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "droid/data/io.h"
#include "droid/data/json.h"

namespace orvek {
namespace {

// Read through the source directory, so the tests do not depend on the directory they are run
// from.
droid::JSONObject fixture() {
  return droid::JSONObject(droid::Files::readString(
      droid::File(ORVEK_SOURCE_DIR "/tests/game/items/presentation.json")));
}

// Writes the key and its arguments, so that every row shows which text it
// asked for: "key(a,b)", or the key alone without arguments.
std::string echo(const std::string& key, const std::vector<droid::Obj>& values) {
  if (values.empty()) return key;
  std::string out = key + "(";
  for (std::size_t i = 0; i < values.size(); ++i) {
    // An argument that went through number() still shows its "#", as in item.manaValue(#0), while
    // a level is passed unformatted, as in item.requirement.level(30).
    out += (i ? "," : "") + values[i].toString();
  }
  return out + ")";
}

// "#" and the number; like the activity's formatter it refuses what is not
// finite.
std::string number(double value) {
  // Throwing makes a stat that is infinite or not a number fail its test instead of passing
  // through as text.
  if (!std::isfinite(value)) throw std::invalid_argument("Nonfinite localized number");
  char text[32];
  // %g keeps six significant digits and drops trailing zeros: 1.5 gives "#1.5" and 50 gives "#50".
  // The longest result, such as "#-1.79769e+308", fits the buffer easily.
  std::snprintf(text, sizeof text, "#%g", value);
  return text;
}

// The catalogue is the same for every item and player, so a case differs only in the two names.
ItemPresentation present(const droid::JSONObject& data, const std::string& item,
                         const std::string& player) {
  return ItemPresentation(data.getJSONObject("items").getJSONObject(item),
                          data.getJSONObject("players").getJSONObject(player),
                          data.getJSONObject("catalogue"), {echo, number});
}

// One line per fact, "key|label|met" or "key|label|unmet" for a requirement and "key|label|value"
// for a stat. The field that the line leaves out is checked on the way: a requirement has an empty
// value, and a stat is marked as met.
std::vector<std::string> rows(const std::vector<ItemPresentation::Fact>& facts, bool requirement) {
  std::vector<std::string> out;
  for (const auto& f : facts) {
    out.push_back(f.key + "|" + f.label +
                  (requirement ? (f.met ? "|met" : "|unmet") : "|" + f.value));
    if (requirement) {
      EXPECT_EQ(f.value, "") << f.key;
    } else {
      EXPECT_TRUE(f.met) << f.key;
    }
  }
  return out;
}

TEST(ItemPresentation, TitleTypeRarityAndTier) {
  const droid::JSONObject data = fixture();
  const struct {
    const char* item;
    const char* title;
    const char* type;
    const char* rarity;
    int tier, accent;
  } cases[] = {
      {"bare", "", "item.type.Item", "Comum", 1, 1},
      {"grouped", "x1", "item.type.Arma", "raro", 1, 1},
      {"typed", "Espada", "item.type.Espada", "Raro", 11, 4},
      {"divine", "", "item.type.Item", "Divino", 1, 11},
  };
  for (const auto& c : cases) {
    const ItemPresentation p = present(data, c.item, "novice");
    EXPECT_EQ(p.title, c.title) << c.item;
    EXPECT_EQ(p.type, c.type) << c.item;
    EXPECT_EQ(p.rarity, c.rarity) << c.item;
    EXPECT_EQ(p.tier, c.tier) << c.item;
    // Accents count from 1. The rarity is matched with its case: "Raro" gives 4, while "raro" is
    // shown as written but gets 1, like "Comum". The tier is independent of it: the typed item has
    // tier 11 and accent 4.
    EXPECT_EQ(p.accentCode, c.accent) << c.item;
  }
}

TEST(ItemPresentation, RequirementRows) {
  const droid::JSONObject data = fixture();
  using Rows = std::vector<std::string>;
  // Rows come in a fixed order: level, class, training, skill. The level row is there even for the
  // bare item, as level 1. The two classes cases differ only in the player, which flips the class
  // row and the total.
  const struct {
    const char* item;
    const char* player;
    Rows rows;
    bool met;
  } cases[] = {
      {"bare", "novice", {"level|item.requirement.level(1)|met"}, true},
      {"levelled", "warrior", {"level|item.requirement.level(30)|unmet"}, false},
      {"required", "warrior", {"level|item.requirement.level(5)|met"}, true},
      {"classes",
       "warrior",
       {"level|item.requirement.level(1)|met", "class|Mago / Guerreiro|met"},
       true},
      {"classes",
       "novice",
       {"level|item.requirement.level(1)|met", "class|Mago / Guerreiro|unmet"},
       false},
      {"classId", "warrior", {"level|item.requirement.level(1)|met", "class|ninja|unmet"}, false},
      {"demanding",
       "warrior",
       {"level|item.requirement.level(99)|unmet", "class|Mago|unmet",
        "training|item.requirement.training(item.stat.axe,50)|unmet",
        "skill|item.requirement.skill(Bola,5)|unmet"},
       false},
      // A god meets everything, whatever the numbers say.
      {"demanding",
       "god",
       {"level|item.requirement.level(99)|met", "class|Mago|met",
        "training|item.requirement.training(item.stat.axe,50)|met",
        "skill|item.requirement.skill(Bola,5)|met"},
       true},
      // Untrained counts as level 1; a skill of the class or of its list has
      // its rank, another class's skill rank 0; a row for another class is
      // left out.
      {"skills",
       "warrior",
       {"level|item.requirement.level(1)|met",
        "training|item.requirement.training(item.stat.shieldSkill,1)|met",
        "training|item.requirement.training(item.stat.axe,12)|met",
        "skill|item.requirement.skill(Golpe,3)|met", "skill|item.requirement.skill(Grito,2)|met",
        "skill|item.requirement.skill(Bola,1)|unmet", "skill|item.requirement.skill(Golpe,3)|met"},
       false},
  };
  for (const auto& c : cases) {
    const ItemPresentation p = present(data, c.item, c.player);
    EXPECT_EQ(rows(p.requirements, true), c.rows) << c.item << " / " << c.player;
    // One unmet row is enough to fail the whole: the skills item has six met rows and only Bola
    // unmet. Golpe is listed twice there, so repeated requirements are kept.
    EXPECT_EQ(p.requirementsMet, c.met) << c.item << " / " << c.player;
  }
}

TEST(ItemPresentation, StatRows) {
  const droid::JSONObject data = fixture();
  using Rows = std::vector<std::string>;
  // Most bonuses carry a plus sign and some a percent sign after the number. The crit key has two
  // forms: item.stat.crit with the percent sign, and item.collection.critical without it.
  const struct {
    const char* item;
    Rows rows;
  } cases[] = {
      {"bare", {}},
      // A magic weapon shows its magic attack unsigned and hides its attack.
      {"wand",
       {"magic|item.stat.magicAttack|#12", "magicLevel|item.stat.magic|+#2",
        "defense|item.stat.defense|#3"}},
      // Without magic it is a weapon like any other; rows follow the table,
      // not the data.
      {"club",
       {"attack|item.stat.attack|#5", "leech|item.stat.leech|+#2%",
        "thorns|item.stat.thorns|+#4%"}},
      {"crit", {"health|item.stat.health|+#10", "crit|item.stat.crit|+#5%"}},
      {"critInBuild", {"crit|item.collection.critical|+#5"}},
      // A base that is no number has no row; a total that is none leaves the
      // base alone.
      {"collection",
       {"fire|item.collection.fire|+#3",
        "wind|item.collection.wind|+#3 \u00B7 item.collection.total +#5",
        "half|item.collection.half|+#2"}},
      {"potion", {"healing|item.stat.healing|+#50"}},
      {"manaPotion", {"mana|item.stat.mana|item.manaValue(#0)"}},
      {"recovery", {"healing|item.stat.healing|#10\u2013#20"}},
      {"rune", {"mana|item.stat.manaCost|item.manaValue(#10\u2013#20)"}},
      {"timed",
       {"range|item.stat.range|item.rangeValue(#3)", "fed|item.stat.fed|item.minutesValue(#1.5)",
        "cooldown|item.stat.cooldown|item.secondsValue(#1.5)"}},
      {"noCooldown", {}},
      // Every group in the data's order, a zero included; one that is no
      // number has no row.
      {"groups",
       {"cooldownGroup:b|item.stat.groupCooldown(item.cooldownGroup.b)|item.secondsValue(#0)",
        "cooldownGroup:a|item.stat.groupCooldown(item.cooldownGroup.a)|item.secondsValue(#2)"}},
  };
  for (const auto& c : cases) {
    // Whole lists are compared, so a row too many, a missing one or a changed order fails as well
    // as a wrong value.
    EXPECT_EQ(rows(present(data, c.item, "warrior").facts, false), c.rows) << c.item;
  }
}

// A stat past nine digits, either way, shows as nine digits' worth: never
// as a number of hundreds of digits or a wrapped one.
TEST(ItemPresentation, StatsPastNineDigitsShowAtTheirEnd) {
  // The numbers cover both kinds of extreme: doubles far beyond any integer type, and the two ends
  // of the 64-bit range.
  const droid::JSONObject item(
      R"({"attack": 1e300, "defense": -1e300, "health": 9223372036854775807,
          "mana": -9223372036854775808})");
  // An empty player and catalogue are enough for these stat rows.
  const ItemPresentation shown(item, droid::JSONObject(), droid::JSONObject(), {echo, number});
  std::map<std::string, std::string> values;
  // Collected by key because the order does not matter here. A missing row would read as an empty
  // string below and so fail its comparison.
  for (const auto& fact : shown.facts) values[fact.key] = fact.value;
  // With six significant digits 999999999 prints as 1e+09, so the limit shows here only in rounded
  // form.
  EXPECT_EQ(values["attack"], "#1e+09");
  EXPECT_EQ(values["defense"], "#-1e+09");
  EXPECT_EQ(values["health"], "+#1e+09");
  EXPECT_EQ(values["mana"], "item.manaValue(#-1e+09)");
}

TEST(ItemPresentation, AnEmptyCallbackFailsTheBuild) {
  const droid::JSONObject item, player, catalogue;
  // Even an empty item asks for texts, for its type and its level row, so a missing text callback
  // fails at once. Calling an empty std::function is what throws.
  EXPECT_THROW(ItemPresentation(item, player, catalogue, {nullptr, number}),
               std::bad_function_call);
  // The number callback is first needed by a stat row.
  EXPECT_NO_THROW(ItemPresentation(item, player, catalogue, {echo, nullptr}));
  // A speed of 1 makes a stat row, whose value needs the number callback; the exception leaves the
  // constructor, so no half-built presentation remains.
  EXPECT_THROW(
      ItemPresentation(droid::JSONObject(R"({"speed": 1})"), player, catalogue, {echo, nullptr}),
      std::bad_function_call);
}

TEST(ItemPresentation, StatArt) {
  // Icons come from two folders, and several keys may share one: maxHealth and health do. The
  // cooldownGroup: prefix alone decides, with or without a name after it. A key without an icon of
  // its own, such as weight, falls back to the special-effect one.
  const struct {
    const char* key;
    const char* path;
  } cases[] = {
      {"maxHealth", "/game-assets/item-stats/health.webp"},
      {"health", "/game-assets/item-stats/health.webp"},
      {"shieldSkill", "/game-assets/item-stats/shield.webp"},
      {"critical", "/game-assets/item-tooltip-v2/stats/critical-chance.webp"},
      {"fire", "/game-assets/item-stats/fire.webp"},
      {"vigor", "/game-assets/item-tooltip-v2/stats/health.webp"},
      {"cooldownGroup:x", "/game-assets/item-tooltip-v2/stats/range.webp"},
      {"cooldownGroup:", "/game-assets/item-tooltip-v2/stats/range.webp"},
      {"weight", "/game-assets/item-tooltip-v2/stats/special-effect.webp"},
      {"", "/game-assets/item-tooltip-v2/stats/special-effect.webp"},
  };
  for (const auto& c : cases) EXPECT_EQ(ItemPresentation::statArt(c.key), c.path) << c.key;

  // Every icon it names is one the skin generator draws into the content.
  std::vector<std::string> keys = {"maxHealth",
                                   "damage",
                                   "multitarget",
                                   "fire",
                                   "critical",
                                   "freeze",
                                   "poison",
                                   "criticalBonus",
                                   "accuracy",
                                   "counterattack",
                                   "lifeSteal",
                                   "healLongTime",
                                   "invincible",
                                   "fury",
                                   "successChance",
                                   "wind",
                                   "ingredientRate",
                                   "craftChance",
                                   "ingredientSlotBonus",
                                   "inventorySlotBonus",
                                   "mana",
                                   "fed",
                                   "range",
                                   "healing",
                                   "cooldown",
                                   "weight"};
  // Adding the label table means that a new stat row whose icon does not exist fails here. Keys
  // already listed above are just checked twice.
  for (const auto& row : ItemPresentation::LABELS) keys.push_back(row[0]);
  for (const std::string& key : keys) {
    // The path begins with a slash, so it can be appended to the directory as it is.
    const std::string path = ItemPresentation::statArt(key);
    EXPECT_TRUE(
        std::filesystem::is_regular_file(ORVEK_SOURCE_DIR "/tests/server/world/generated" + path))
        << key << ": " << path;
  }
}

TEST(ItemPresentation, WordsAndTrainingKeys) {
  using Words = std::unordered_map<std::string, std::string>;
  // The list is read as pairs of key and value: a last key without a value is dropped, and when a
  // key comes twice the later pair wins.
  EXPECT_EQ(ItemPresentation::words({"a", "1", "b"}), (Words{{"a", "1"}}));
  EXPECT_EQ(ItemPresentation::words({"a", "1", "a", "2"}), (Words{{"a", "2"}}));
  EXPECT_EQ(ItemPresentation::words({"a"}), Words{});
  // Only the shield departs from the plain pattern, where the training's name follows item.stat.
  // as with axe.
  EXPECT_EQ(ItemPresentation::trainingLabelKey("shield"), "item.stat.shieldSkill");
  EXPECT_EQ(ItemPresentation::trainingLabelKey("axe"), "item.stat.axe");
}

TEST(ItemPresentationTables, StatOrderPercentsAndAccentColours) {
  const auto& labels = ItemPresentation::LABELS;
  // An assertion and not an expectation, because the fixed indexes below would read past the end
  // of a shorter table.
  ASSERT_EQ(labels.size(), 34u);
  std::unordered_set<std::string> keys;
  for (const auto& row : labels) {
    ASSERT_EQ(row.size(), 2u);
    keys.insert(row[0]);
  }
  // The set drops repeats, so 34 keys from 34 rows means each is unique.
  EXPECT_EQ(keys.size(), 34u) << "no key twice";
  // Stat rows are shown in table order, so these positions are part of what the player sees:
  // moving a row changes the display.
  EXPECT_EQ(labels[17], (std::vector<std::string>{"leech", "Roubo de Vida"}));
  EXPECT_EQ(labels[32], (std::vector<std::string>{"thorns", "Reflexão"}));
  EXPECT_EQ(labels.front()[0], "attack");
  EXPECT_EQ(labels.back()[0], "speed");

  const auto& percent = ItemPresentation::PERCENT;
  EXPECT_EQ(percent.size(), 19u);
  for (const char* key : {"leech", "magicDamage", "thorns", "speed"}) {
    EXPECT_TRUE(percent.count(key)) << key;
  }
  for (const char* key : {"defense", "health"}) EXPECT_FALSE(percent.count(key)) << key;
  // A percent key must also be a label key, so a misspelt entry in the percent table is caught
  // here.
  for (const auto& key : percent) EXPECT_TRUE(keys.count(key)) << key;

  const auto& colours = ItemPresentation::COLORS;
  // Stops here if the size is wrong, since index 10 is read below.
  ASSERT_EQ(colours.size(), 11u);
  EXPECT_EQ(colours[0], 0xFFC8C8D0u);
  EXPECT_EQ(colours[5], 0xFFD25BEEu);
  EXPECT_EQ(colours[10], 0xFFEEE8FFu);
  // Every rarity's accent picks its colour.
  const struct {
    const char* rarity;
    uint32_t colour;
  } cases[] = {{"Épico", 0xFFD25BEEu},
               {"Comum", 0xFFC8C8D0u},
               {"Estranho", 0xFFC8C8D0u},
               {"Raro", 0xFF56B9FFu},
               {"Divino", 0xFFEEE8FFu}};
  for (const auto& c : cases) {
    // Accents start at 1 and the table at 0, hence the minus one: Raro has accent 4 and takes
    // colours[3], Divino 11 and colours[10]. The unknown Estranho gets the colour of Comum. With
    // at(), an accent outside 1 to 11 throws instead of reading past the table.
    EXPECT_EQ(colours.at(ItemPresentation::accent(c.rarity) - 1), c.colour) << c.rarity;
  }
}

}  // namespace
}  // namespace orvek
