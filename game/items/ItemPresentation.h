#pragma once
// How items are presented in windows: the accent code of a rarity and the
// label keys of item stats.

#include <string>

namespace orvek {

class ItemPresentation {
 public:
  ItemPresentation() = delete;

  // 2 "Incomum", 4 "Raro", 6 "Épico", 8 "Lendário", 10 "Mítico",
  // 11 "Divino"; 1 for "Comum" and any other text (exact comparison).
  static int accent(const std::string& rarity);

  // "item.stat." + the training skill's name; "shield" is "shieldSkill".
  static std::string trainingLabelKey(const std::string& name);
};

}  // namespace orvek
