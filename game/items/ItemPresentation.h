#pragma once
// How one item is presented to a player: its title, type line, rarity, tier
// and accent code, the requirement rows (each met or not by the player) and
// the stat rows with their translated labels and worded values. Nothing is
// drawn here; the item card and the detail views lay the rows out.
//
// The static helpers are shared by other windows: the accent code of a
// rarity, the icon of a stat, the text key of a training skill and a word
// table from a flat list.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class ItemPresentation {
 public:
  // The texts and numbers of a presentation come through these two; both
  // are called while the presentation is being built.
  struct Localizer {
    // The translated text of a key with its positional arguments.
    std::function<std::string(const std::string&, const std::vector<droid::Obj>&)> translate;
    // A number in the reader's locale.
    std::function<std::string(double)> number;
    // The text of a key for a count of things, in the count's grammatical
    // number (I18n::tpv).
    std::function<std::string(const std::string&, double, const std::vector<droid::Obj>&)> plural;
    // A class's name as said of the reader (in the reader's grammatical
    // gender), given the catalogue's class record; when empty, the record's
    // "name".
    std::function<std::string(const droid::JSONObject&)> className;
  };

  // One row. A requirement row has the key "level", "class", "training" or
  // "skill", the whole sentence as its label and an empty value; a stat row
  // is always met.
  struct Fact {
    std::string key;
    std::string label;
    std::string value;
    bool met = true;
  };

  ItemPresentation(const droid::JSONObject& item, const droid::JSONObject& player,
                   const droid::JSONObject& catalogue, Localizer localizer);

  std::string num(double value) const { return localizer.number(value); }

  // translate(key, arguments): a text stays a text and an int becomes an
  // integer.
  template <class... Args>
  std::string tr(const std::string& key, const Args&... args) const {
    if constexpr (sizeof...(Args) == 0) {
      return localizer.translate(key, {});
    } else {
      std::vector<droid::Obj> values;
      values.reserve(sizeof...(Args));
      (values.emplace_back(args), ...);
      return localizer.translate(key, values);
    }
  }

  // Read these after construction; nothing changes them afterwards.
  // The key for a count through the localizer's plural forms (its plain
  // translation when it has none).
  std::string trCount(const std::string& key, double count,
                      const std::vector<droid::Obj>& values) const {
    return localizer.plural ? localizer.plural(key, count, values)
                            : localizer.translate(key, values);
  }
  Localizer localizer;
  droid::JSONObject item;
  droid::JSONObject player;
  droid::JSONObject catalogue;
  // In the order level, class, training, skill.
  std::vector<Fact> requirements;
  // In the order of LABELS, then collection, range, healing, nourishment,
  // mana, cooldown and group cooldown rows.
  std::vector<Fact> facts;
  std::string title;
  std::string type;
  std::string rarity;
  int tier = 1;  // 1 to 11
  int accentCode = 1;
  bool requirementsMet = true;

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

  // A table from alternating keys and values; a later key wins and a last
  // key without a value is dropped.
  static std::unordered_map<std::string, std::string> words(const std::vector<std::string>& list);

  // The content path of a stat's icon; a stat without one of its own gets
  // the generic "special-effect" icon.
  static std::string statArt(const std::string& key);

 private:
  void require(const std::string& key, const std::string& sentence, bool met);
  void stat(const std::string& key, const std::string& label, const std::string& value);

  void addRequirements();
  void addStats();
  void addConsumableRows();
};

}  // namespace orvek
