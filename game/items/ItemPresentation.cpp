/*
 * Words one item's data as finished rows in a single pass while the object is constructed. The
 * constructor reads the headline fields, then the three add methods append to the requirements and
 * facts lists through require and stat, so the order of those calls is the order of the rows. The
 * player and the catalogue are read for requirement rows alone; the stat rows follow from the item
 * and the localizer. Numbers go through numberOf before they are worded, so a zero, missing or
 * unreadable value is sorted out before the formatter sees it. The static helpers at the end touch
 * no instance state.
 */
#include "game/items/ItemPresentation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/common/Json.h"
#include "game/common/Saturated.h"

namespace orvek {

namespace {

// A number of the data, with the fallback for a missing or unreadable value.
// An infinite value is as unreadable as text: the locale's formatter refuses
// it, and one odd row must not lose the whole card. A finite number is
// shown in at most nine digits.
double numberOf(const droid::JSONObject& object, const std::string& key, double fallback) {
  const double value = object.optDouble(key, fallback);
  return std::isfinite(value) ? sane::signedAmount(value) : fallback;
}

// A number of the data without a fallback: not a number when it is missing,
// unreadable or infinite.
double numberOf(const droid::JSONObject& object, const std::string& key) {
  // The fallback itself is not finite, so it comes back unchanged and callers must test with
  // isnan. Every comparison with it is false except "not equal", which is true.
  return numberOf(object, key, std::nan(""));
}

// Decides whether the physical attack row is left out. The magic value has to be above zero as
// well: a wand without magic keeps its attack row, or it would show no attack at all.
bool magicWeapon(const droid::JSONObject& item) {
  const std::string type = item.optString("weaponType");
  return item.optString("slot") == "weapon" &&
         (type == "wand" || type == "rod" || type == "staff") && numberOf(item, "magic", 0) > 0;
}

}  // namespace

// A null object is replaced by an empty one, so the add methods read the members without null
// checks and missing data takes the defaults. The localizer parameter is moved from here; the body
// reaches the functions through tr and num, which use the member.
ItemPresentation::ItemPresentation(const droid::JSONObject& item, const droid::JSONObject& player,
                                   const droid::JSONObject& catalogue, Localizer localizer)
    : localizer(std::move(localizer)),
      item(item ? item : droid::JSONObject()),
      player(player ? player : droid::JSONObject()),
      catalogue(catalogue ? catalogue : droid::JSONObject()) {
  // Inside this body the plain name is the parameter, which may be null; the member never is.
  const droid::JSONObject& it = this->item;
  title = it.optString("name", it.optString("id", ""));
  const std::string group = it.optString("group", "Item");
  // The key is built from itemType, then group, then "Item", so an item with neither asks for
  // "item.type.Item".
  type = tr("item.type." + it.optString("itemType", group));
  rarity = it.optString("rarity", "Comum");
  // Held to 1 to 11 whatever the data says: 0 becomes 1 and 15 becomes 11.
  tier = std::clamp(intOf(it, "tier", 1), 1, 11);
  accentCode = accent(rarity);
  addRequirements();
  addStats();
  addConsumableRows();
}

// Appends one level row for every item, at most one class row, then a row for each training and
// skill requirement that applies to the player. Each comparison is made here and handed to require
// as a plain yes or no.
void ItemPresentation::addRequirements() {
  const droid::JSONObject& it = item;
  // requiredLevel wins over level. With neither, the requirement is level 1, which a player
  // without a recorded level also meets.
  const int required = intOf(it, "requiredLevel", intOf(it, "level", 1));
  require("level", tr("item.requirement.level", required), required <= intOf(player, "level", 1));

  const std::string playerClass = player.optString("classId", "");
  std::vector<std::string> classes;
  const droid::JSONArray listed = Json::array(it, "classes");
  for (int i = 0; i < listed.length(); ++i) classes.push_back(listed.optString(i, ""));
  // The single classId counts only when the list gave nothing; it is not added to a filled list.
  if (classes.empty() && it.has("classId")) classes.push_back(it.optString("classId", ""));
  // An item that names no class gets no class row, so it is open to all classes.
  if (!classes.empty()) {
    const droid::JSONArray known = Json::array(catalogue, "classes");
    std::string names;
    bool met = false;
    for (std::size_t i = 0; i < classes.size(); ++i) {
      if (i > 0) names += " / ";
      const droid::JSONObject record = Json::find(known, classes[i]);
      const std::string name = record && localizer.className ? localizer.className(record)
                                                             : record.optString("name", "");
      // A class without a usable name is shown by its id, so the sentence never has a gap between
      // the slashes.
      names += name.empty() ? classes[i] : name;
      // The listed classes are alternatives: one match is enough.
      met = met || classes[i] == playerClass;
    }
    require("class", names, met);
  }

  const droid::JSONObject trained = Json::object(player, "trainedSkills");
  for (const droid::JSONObject& row : Json::list(Json::array(it, "requiredTraining"))) {
    const std::string skill = row.optString("skill", "");
    const int needed = intOf(row, "level", 0);
    // A skill with no trained record counts as level 1, so a requirement of 1 is met by an
    // untrained player and one of 2 is not.
    const int level = intOf(Json::object(trained, skill), "level", 1);
    require("training", tr("item.requirement.training", tr(trainingLabelKey(skill)), needed),
            needed <= level);
  }

  const droid::JSONObject ownClass = Json::find(Json::array(catalogue, "classes"), playerClass);
  const droid::JSONArray ownSkills = Json::array(ownClass, "skills");
  const droid::JSONObject ranks = Json::object(player, "skillRanks");
  for (const droid::JSONObject& row : Json::list(Json::array(it, "requiredSkills"))) {
    // A row meant for another class is skipped altogether: it neither shows nor counts as unmet. A
    // row without a classId applies to everyone.
    if (row.has("classId") && row.optString("classId", "") != playerClass) continue;
    const std::string id = row.optString("skillId", "");
    const droid::JSONObject skill = Json::find(Json::array(catalogue, "skills"), id);
    // A skill belongs to the player's class either by its own catalogue record or by being in the
    // class record's list of skills; the loop is skipped when the first already holds.
    bool known = skill.optString("classId", "") == playerClass;
    for (int i = 0; !known && i < ownSkills.length(); ++i) known = ownSkills.optString(i, "") == id;
    // A class skill without a stored rank counts as rank 1, and a skill outside the class as 0. A
    // needed rank of 1 therefore passes for the former and fails for the latter.
    const int rank = known ? intOf(ranks, id, 1) : 0;
    const int needed = intOf(row, "rank", 0);
    require("skill", tr("item.requirement.skill", skill.optString("name", id), needed),
            needed <= rank);
  }
}

void ItemPresentation::addStats() {
  const bool magic = magicWeapon(item);
  // Only the key of each entry is read; the shown label comes from the translation.
  for (const std::vector<std::string>& row : LABELS) {
    const std::string& key = row[0];
    const double v = numberOf(item, key, 0);
    if (v == 0 || (key == "attack" && magic)) continue;
    // A critical chance flagged this way takes the collection wording and loses its percent sign
    // but keeps the plus: 5 reads "+5" instead of "+5%".
    const bool inBuild = key == "crit" && item.optBoolean("criticalInBuild", false);
    // Two stat keys differ from their text keys: "magic" is worded by "item.stat.magicAttack",
    // while "item.stat.magic" belongs to "magicLevel". Swapping them would label both rows
    // wrongly.
    const std::string labelKey = key == "magic"        ? "magicAttack"
                                 : key == "magicLevel" ? "magic"
                                                       : key;
    // Attack, magic and defense are shown bare, the others as bonuses: attack 40 reads "40", melee
    // 3 reads "+3" and dodge 2 reads "+2%".
    const bool plus = key != "attack" && key != "magic" && key != "defense";
    const bool percent = !inBuild && PERCENT.count(key) > 0;
    stat(key, inBuild ? tr("item.collection.critical") : tr("item.stat." + labelKey),
         (plus ? "+" : "") + num(v) + (percent ? "%" : ""));
  }

  for (const droid::JSONObject& row : Json::list(Json::array(item, "collectionStats"))) {
    // Without a base there is nothing to show; without a total the base
    // stands alone.
    const double base = numberOf(row, "base");
    if (std::isnan(base)) continue;
    const double total = numberOf(row, "total");
    std::string value = "+" + num(base);
    // The total is added only when it says something new. Base 10 with total 15 shows both
    // numbers, base 10 with total 10 shows "+10" alone. A base of zero still gets its row, unlike
    // the stats above.
    if (!std::isnan(total) && base != total) {
      value += " \u00B7 " + tr("item.collection.total") + " +" + num(total);
    }
    const std::string key = row.optString("stat", "");
    stat(key, tr("item.collection." + key), value);
  }

  const double range = numberOf(item, "range", 0);
  // The raw number picks the grammatical form, while the text placed in the sentence is the
  // already localised one.
  if (range != 0)
    stat("range", tr("item.stat.range"),
         trCount("item.rangeValue", range, {droid::Obj(num(range))}));
}

// Adds the rows for healing, nourishment, mana and cooldowns, each decided independently, so one
// item can have several of them.
void ItemPresentation::addConsumableRows() {
  const droid::JSONObject& it = item;
  const std::string use = it.optString("use", "");
  std::string recovery;
  if (it.has("recoveryMin")) {
    const double low = numberOf(it, "recoveryMin"), high = numberOf(it, "recoveryMax");
    // Both ends are needed for a range. If either is unreadable the text stays empty, and the rows
    // below fall back to their single amounts.
    if (!std::isnan(low) && !std::isnan(high)) recovery = num(low) + "\u2013" + num(high);
  }

  const double healing = numberOf(it, "healing", 0);
  // "amount" replaces "healing" when both are present: healing 30 with amount 50 shows "+50".
  const double heal = numberOf(it, "amount", healing);
  // An amount alone does not prove healing, since a mana item may carry one too. It needs a
  // healing value or a use of health or food; amount 50 with use "mana" and no healing gives no
  // row here.
  if (heal > 0 && (healing != 0 || use == "health" || use == "food")) {
    stat("healing", tr("item.stat.healing"), recovery.empty() ? "+" + num(heal) : recovery);
  }

  const double fed = numberOf(it, "fedSeconds", 0);
  // Stored in seconds and shown in minutes, fractions kept: 90 becomes 1.5.
  if (fed != 0) stat("fed", tr("item.stat.fed"), tr("item.minutesValue", num(fed / 60)));

  const double mana = numberOf(it, "mana", 0);
  // An item used for mana gets this row even when its mana is zero or missing, because the
  // recovery range may hold the amount.
  if (mana != 0 || use == "mana") {
    const std::string amount = use == "mana" && !recovery.empty() ? recovery : num(mana);
    // For a rune or an item tied to a skill the same number is labelled as mana spent, not
    // restored.
    const bool cost = it.optString("kind", "") == "rune" || it.has("skillId");
    stat("mana", tr(cost ? "item.stat.manaCost" : "item.stat.mana"), tr("item.manaValue", amount));
  }

  // cooldownSeconds wins whenever the key is present, and "cooldown" is in milliseconds: 1500
  // becomes 1.5. An unreadable cooldownSeconds does not fall back to "cooldown"; it fails the test
  // below and gives no row.
  const double seconds = it.has("cooldownSeconds") ? numberOf(it, "cooldownSeconds")
                                                   : numberOf(it, "cooldown", 0) / 1000;
  if (seconds > 0) {
    stat("cooldown", tr("item.stat.cooldown"), tr("item.secondsValue", num(seconds)));
  }

  const droid::JSONObject groups = Json::object(it, "cooldownGroups");
  for (const std::string& key : groups.keys()) {
    // Every group has its row, a zero included; one that is no number has
    // nothing to show.
    const double value = numberOf(groups, key);
    if (std::isnan(value)) continue;
    // The prefix keeps these keys apart from ordinary stats, and statArt tests for it to choose
    // the icon. Change it in both places together.
    stat("cooldownGroup:" + key, tr("item.stat.groupCooldown", tr("item.cooldownGroup." + key)),
         tr("item.secondsValue", num(value)));
  }
}

// A player with the "god" flag meets every requirement. requirementsMet starts true and is only
// ever lowered, so one unmet row decides it whatever follows.
void ItemPresentation::require(const std::string& key, const std::string& sentence, bool met) {
  const bool ok = player.optBoolean("god", false) || met;
  requirements.push_back({key, sentence, "", ok});
  if (!ok) requirementsMet = false;
}

void ItemPresentation::stat(const std::string& key, const std::string& label,
                            const std::string& value) {
  facts.push_back({key, label, value, true});
}

const std::vector<std::vector<std::string>> ItemPresentation::LABELS{
    {"attack", "Atk. Físico"},
    {"magic", "Atk. Mágico"},
    {"magicLevel", "Magic"},
    {"defense", "Defesa"},
    {"melee", "Melee"},
    {"distance", "Distance"},
    {"shieldSkill", "Shield"},
    {"health", "Vida Máxima"},
    {"manaCapacity", "Mana Máxima"},
    {"magicDefense", "Defesa Mágica"},
    {"magicDamage", "Dano Mágico"},
    {"healingBonus", "Poder de Cura"},
    {"agility", "Agilidade"},
    {"vigor", "Vigor"},
    {"crit", "Chance de Crítico"},
    {"critDamage", "Dano Crítico"},
    {"dodge", "Dodge"},
    {"leech", "Roubo de Vida"},
    {"hpRegen", "Regeneração de vida"},
    {"manaRegen", "Regeneração de mana"},
    {"spirit", "Espírito"},
    {"potionBonus", "Bônus de poções"},
    {"nourishmentBonus", "Nutrição"},
    {"currencyFind", "Moedas encontradas"},
    {"physicalDamage", "Dano Físico"},
    {"deathDamage", "Dano Death"},
    {"holyDamage", "Dano Holy"},
    {"poisonDamage", "Dano de Veneno"},
    {"fireDamage", "Dano de Fogo"},
    {"iceDamage", "Dano de Gelo"},
    {"energyDamage", "Dano de Energia"},
    {"omniResist", "Resistência geral"},
    {"thorns", "Reflexão"},
    {"speed", "Velocidade"},
};

const std::unordered_set<std::string> ItemPresentation::PERCENT{
    "crit",        "critDamage",       "dodge",        "leech",          "speed",
    "potionBonus", "nourishmentBonus", "currencyFind", "physicalDamage", "deathDamage",
    "holyDamage",  "poisonDamage",     "fireDamage",   "iceDamage",      "energyDamage",
    "magicDamage", "healingBonus",     "omniResist",   "thorns",
};

// Codes start at 1, so a reader must subtract one: "Divino" has code 11 and takes the last entry,
// index 10.
const std::vector<uint32_t> ItemPresentation::COLORS{
    0xFFC8C8D0u, 0xFF76D44Eu, 0xFF50D7C5u, 0xFF56B9FFu, 0xFF7770EFu, 0xFFD25BEEu,
    0xFFED73BBu, 0xFFF5D25Eu, 0xFFF79D43u, 0xFFF45E54u, 0xFFEEE8FFu,
};

// Compares the Portuguese text of the data; a translated rarity would fall through to 1.
int ItemPresentation::accent(const std::string& rarity) {
  if (rarity == "Incomum") return 2;
  if (rarity == "Raro") return 4;
  if (rarity == "Épico") return 6;
  if (rarity == "Lendário") return 8;
  if (rarity == "Mítico") return 10;
  if (rarity == "Divino") return 11;
  return 1;
}

// Gives the skill the same text key as its stat row. Only the label is renamed: the player's
// trained level is still looked up under "shield".
std::string ItemPresentation::trainingLabelKey(const std::string& name) {
  return "item.stat." + (name == "shield" ? std::string("shieldSkill") : name);
}

std::unordered_map<std::string, std::string> ItemPresentation::words(
    const std::vector<std::string>& list) {
  std::unordered_map<std::string, std::string> out;
  // The index stands on the value and looks back for its key, so a, 1, b yields only a with 1.
  for (std::size_t i = 1; i < list.size(); i += 2) out[list[i - 1]] = list[i];
  return out;
}

// Resolves a key in steps: a collection alias first, then the group cooldown prefix, then the
// item-stats table, then the tooltip table, and last the generic icon. For example "fire" becomes
// "fireDamage" and ends at item-stats/fire.webp, while "critical" becomes "crit" and ends at
// critical-chance.webp among the tooltip icons.
std::string ItemPresentation::statArt(const std::string& key) {
  // Collection stats borrow the icon of the stat they resemble.
  static const std::unordered_map<std::string, std::string> collectionArt{
      {"maxHealth", "health"},
      {"damage", "attack"},
      {"multitarget", "range"},
      {"fire", "fireDamage"},
      {"critical", "crit"},
      {"freeze", "iceDamage"},
      {"poison", "poisonDamage"},
      {"criticalBonus", "critDamage"},
      {"accuracy", "distance"},
      {"counterattack", "attack"},
      {"lifeSteal", "leech"},
      {"healLongTime", "hpRegen"},
      {"invincible", "defense"},
      {"fury", "attack"},
      {"successChance", "crit"},
      {"wind", "agility"},
      {"ingredientRate", "range"},
      {"craftChance", "crit"},
      {"ingredientSlotBonus", "range"},
  };
  // Consulted before the tooltip table, so a key put in both would take its icon from here.
  static const std::unordered_map<std::string, std::string> itemStats{
      {"inventorySlotBonus", "carrying-capacity"},
      {"magic", "magic"},
      {"magicLevel", "magic"},
      {"dodge", "dodge"},
      {"manaRegen", "mana"},
      {"mana", "mana"},
      {"spirit", "magic"},
      {"physicalDamage", "physical"},
      {"deathDamage", "death"},
      {"holyDamage", "holy"},
      {"poisonDamage", "poison"},
      {"fireDamage", "fire"},
      {"iceDamage", "ice"},
      {"energyDamage", "energy"},
      {"health", "health"},
      {"manaCapacity", "mana"},
      {"magicDefense", "magic-defense"},
      {"magicDamage", "magic-damage"},
      {"healingBonus", "healing"},
      {"shieldSkill", "shield"},
  };
  static const std::unordered_map<std::string, std::string> tooltip{
      {"fed", "health"},
      {"agility", "agility"},
      {"vigor", "health"},
      {"critDamage", "critical-damage"},
      {"attack", "attack"},
      {"melee", "attack"},
      {"defense", "defense"},
      {"distance", "range"},
      {"range", "range"},
      {"crit", "critical-chance"},
      {"leech", "life-leech"},
      {"hpRegen", "health"},
      {"healing", "health"},
      {"cooldown", "range"},
      {"potionBonus", "health"},
      {"nourishmentBonus", "health"},
      {"currencyFind", "critical-chance"},
      {"omniResist", "defense"},
      {"thorns", "critical-damage"},
      {"speed", "agility"},
  };
  const auto alias = collectionArt.find(key);
  // The alias is followed once only, so each alias must name a final stat key, not another alias.
  const std::string& name = alias == collectionArt.end() ? key : alias->second;
  if (name.rfind("cooldownGroup:", 0) == 0) return "/game-assets/item-tooltip-v2/stats/range.webp";
  const auto own = itemStats.find(name);
  if (own != itemStats.end()) return "/game-assets/item-stats/" + own->second + ".webp";
  const auto shared = tooltip.find(name);
  return "/game-assets/item-tooltip-v2/stats/" +
         (shared == tooltip.end() ? std::string("special-effect") : shared->second) + ".webp";
}

}  // namespace orvek
