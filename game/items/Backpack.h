#pragma once
// A read-only index over the items of one player state: the "inventory"
// array (every owned item, bags and what lies in them) and the "equipment"
// map (one worn item per slot, "bag" being the main bag). It answers which
// row has an instance id, which bag and cell hold it, how full a bag is,
// which bags the main bag reaches, which unequipped stack of a catalogue
// item the hotbar uses, and how many of that item all its stacks hold.
//
// Rows are the snapshot's own objects, shared, except the copies whose
// quantity is reduced by the times that instance is worn. An index never
// changes; a newer player state gets a new one (see `holds`).

#include <string>
#include <unordered_map>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class Backpack {
 public:
  explicit Backpack(const droid::JSONObject& player);

  // True while the player's "inventory" and "equipment" values are those
  // this index was built from (same row objects in the same order).
  bool holds(const droid::JSONObject& player) const;

  droid::JSONObject owned(const std::string& id) const;
  droid::JSONObject pile(const std::string& baseId) const;
  // What every unequipped stack of a catalogue item holds together (0 for
  // none), saturated.
  long long count(const std::string& baseId) const;
  int used(const std::string& bag) const;
  droid::JSONObject cell(const std::string& bag, int index) const;
  std::string holder(const std::string& id) const;
  // Whether the bag is the main bag or lies, through any depth of bags, in it.
  bool reachable(std::string bag) const;

  droid::Obj inventory;
  droid::Obj equipment;
  std::vector<droid::JSONObject> items;
  std::unordered_map<std::string, droid::JSONObject> byId;
  std::unordered_map<std::string, droid::JSONObject> piles;
  std::unordered_map<std::string, long long> totals;
  std::string mainBag;
  std::unordered_map<std::string, std::unordered_map<int, droid::JSONObject>> cells;
  std::unordered_map<std::string, std::string> holders;
};

}  // namespace orvek
