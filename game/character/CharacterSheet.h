#pragma once
// The character sheet of the snapshot's "player": the fixed vocabulary of its
// sections (the six primary attributes with their codes, the twelve derived
// values, the four trained skills, the class-bonus keys and the seventeen
// equipment effects, each in the order the attribute board lists them), the
// check that a section holds only known keys, and the wording of attributes
// and equipment effects.
//
// No state and no views: static functions over constant tables. Every text
// goes through Words, which the game activity implements over its
// translation service. Nothing is caught here: inconsistent server data
// throws IllegalStateException for the caller. UI thread (the tables may be
// read from any thread).

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class CharacterSheet {
 public:
  CharacterSheet() = delete;

  // The wording the sheet needs, in the player's language.
  class Words {
   public:
    virtual ~Words() = default;
    // The key's text with the positional values put in.
    virtual std::string t(const std::string& key, const std::vector<droid::Obj>& values) const = 0;
    // A number with locale grouping and at most two fraction digits.
    virtual std::string number(double value) const = 0;
    virtual std::string integer(long long value) const = 0;
  };

  // Rows of two columns, in the board's order.
  using Rows = std::vector<std::vector<std::string>>;

  // Primary attributes: the code in "primary", and the key that names the
  // label "main.attribute." + key.
  static inline const Rows PRIMARY = {{"FOR", "strength"},  {"INT", "intelligence"},
                                      {"DES", "dexterity"}, {"AGI", "agility"},
                                      {"VIT", "vitality"},  {"SAB", "wisdom"}};
  // Derived values: the code in "derived" and the whole key of its label.
  static inline const Rows DERIVED = {{"maxHp", "item.stat.health"},
                                      {"maxMp", "item.stat.manaCapacity"},
                                      {"ATK", "item.stat.attack"},
                                      {"MATK", "main.attribute.magic_attack"},
                                      {"DEF", "item.stat.defense"},
                                      {"MDEF", "item.stat.magicDefense"},
                                      {"ACC", "main.attribute.accuracy"},
                                      {"EVA", "main.attribute.evasion"},
                                      {"CRIT", "item.stat.crit"},
                                      {"CRITDMG", "item.stat.critDamage"},
                                      {"ASPD", "main.attribute.attack_speed"},
                                      {"MOVE", "main.attribute.move_speed"}};
  // Trained skills: the code in "trainedSkills" and the whole key of its label.
  static inline const Rows SKILLS = {{"melee", "item.stat.melee"},
                                     {"magic", "item.stat.magic"},
                                     {"distance", "item.stat.distance"},
                                     {"shield", "item.stat.shieldSkill"}};
  // The keys of "classBonuses": the attribute keys, not their codes.
  static inline const std::vector<std::string> BONUSES = {"strength", "intelligence", "dexterity",
                                                          "agility",  "vitality",     "wisdom"};
  // The keys of "equipmentEffects"; each labelled "item.stat." + key.
  static inline const std::vector<std::string> EFFECTS = {
      "thorns",           "leech",        "omniResist",   "physicalDamage", "fireDamage",
      "iceDamage",        "energyDamage", "poisonDamage", "deathDamage",    "holyDamage",
      "magicDamage",      "healingBonus", "hpRegen",      "manaRegen",      "potionBonus",
      "nourishmentBonus", "currencyFind"};

  // The label of a primary attribute named by its code or its key (exact
  // comparison); IllegalStateException "Unknown attribute: " + name.
  static std::string attribute(const Words& words, const std::string& name);
  // The whole text of one equipment effect {"unit", "value", "cap"}: label,
  // amount and unit wording in one translated string.
  // IllegalStateException "Unknown equipment effect unit: " + key + "/" +
  // unit for a unit other than "percent", "perSecond" and "everyTwoSeconds";
  // a missing or non-numeric amount fails in `number` (NaN).
  static std::string effect(const Words& words, const std::string& key,
                            const droid::JSONObject& record);
  // The sheet's section `name` (sharing its contents), or a new empty object
  // when it is missing or no object; IllegalStateException "Unknown " + name
  // + " key: " + key for the first key outside `allowed`.
  static droid::JSONObject group(const droid::JSONObject& sheet, const std::string& name,
                                 const std::vector<std::string>& allowed);
  // The strings at `index` of every row, in row order.
  static std::vector<std::string> column(const Rows& table, std::size_t index);
};

}  // namespace orvek
