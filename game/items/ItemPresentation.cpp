#include "game/items/ItemPresentation.h"

namespace orvek {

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

const std::vector<uint32_t> ItemPresentation::COLORS{
    0xFFC8C8D0u, 0xFF76D44Eu, 0xFF50D7C5u, 0xFF56B9FFu, 0xFF7770EFu, 0xFFD25BEEu,
    0xFFED73BBu, 0xFFF5D25Eu, 0xFFF79D43u, 0xFFF45E54u, 0xFFEEE8FFu,
};

int ItemPresentation::accent(const std::string& rarity) {
  if (rarity == "Incomum") return 2;
  if (rarity == "Raro") return 4;
  if (rarity == "Épico") return 6;
  if (rarity == "Lendário") return 8;
  if (rarity == "Mítico") return 10;
  if (rarity == "Divino") return 11;
  return 1;
}

std::string ItemPresentation::trainingLabelKey(const std::string& name) {
  return "item.stat." + (name == "shield" ? std::string("shieldSkill") : name);
}

}  // namespace orvek
