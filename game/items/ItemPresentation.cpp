#include "game/items/ItemPresentation.h"

namespace orvek {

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
