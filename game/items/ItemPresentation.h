#pragma once
// How items are presented in windows: the accent code of a rarity, its
// colour, and the stat rows' order, names and suffixes.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace orvek {

class ItemPresentation {
 public:
  ItemPresentation() = delete;

  // The stats in the order of the card's rows: key and Portuguese name.
  static const std::vector<std::vector<std::string>> LABELS;
  // The stats whose values carry a "%".
  static const std::unordered_set<std::string> PERCENT;
  // The accent colours (ARGB), indexed by accent code - 1.
  static const std::vector<uint32_t> COLORS;

  // 2 "Incomum", 4 "Raro", 6 "Épico", 8 "Lendário", 10 "Mítico",
  // 11 "Divino"; 1 for "Comum" and any other text (exact comparison).
  static int accent(const std::string& rarity);

  // "item.stat." + the training skill's name; "shield" is "shieldSkill".
  static std::string trainingLabelKey(const std::string& name);
};

}  // namespace orvek
