/*
 * Builds every lookup table in one pass over the inventory, after counting how often each instance
 * is worn, since a row's free quantity depends on that count. The query methods then only read
 * these tables, and a miss gives a null object, zero or an empty string instead of an exception.
 * The two source values are kept so that holds can compare them with a later player state.
 */
#include "game/items/Backpack.h"

#include <limits>

#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"

namespace orvek {

namespace {

droid::Obj valueOf(const droid::JSONObject& player, const std::string& key) {
  return player ? player.opt(key) : droid::Obj();
}

// A worn value's instance id: an object's "id", else the value's text.
std::string wornId(const droid::Obj& value) {
  if (const droid::JSONObject object = value.asObject()) return object.optString("id");
  return value.toString();
}

}  // namespace

Backpack::Backpack(const droid::JSONObject& player)
    : inventory(valueOf(player, "inventory")), equipment(valueOf(player, "equipment")) {
  const droid::JSONObject worn = Json::object(player, "equipment");
  mainBag = worn.has("bag") ? wornId(worn.opt("bag")) : std::string();

  std::unordered_map<std::string, int> equippedCount;
  // Counts slots, so an instance worn in two slots is counted twice.
  for (const std::string& slot : worn.keys()) ++equippedCount[wornId(worn.opt(slot))];

  const droid::JSONArray rows = Json::array(player, "inventory");
  const int length = rows.length();
  items.reserve(static_cast<size_t>(length));
  byId.reserve(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    const droid::JSONObject row = rows.optJSONObject(i);
    if (!row) continue;
    const std::string id = row.optString("id");
    // With duplicate ids the first row stays here, while cells and holders keep the last one
    // written. This comes before the free check, so fully worn items can still be found by id and
    // cell.
    byId.emplace(id, row);
    const std::string container = row.optString("container");
    if (!container.empty()) {
      cells[container][intOf(row, "index", -1)] = row;
      holders[id] = container;
    }
    const int quantity = intOf(row, "quantity", 0);
    const auto wornCount = equippedCount.find(id);
    // Quantity 3 worn in two slots leaves 1 free; quantity 1 worn once leaves 0, and the row stays
    // out of items, piles and totals.
    const long long free = static_cast<long long>(quantity) -
                           (wornCount == equippedCount.end() ? 0 : wornCount->second);
    if (free <= 0) continue;
    droid::JSONObject entry = row;
    if (free != quantity) {
      // Rows are shared with the player state, so the reduced quantity goes into a copy.
      entry = Json::copy(row);
      try {
        entry.put("quantity", free);
      } catch (const droid::JSONException& e) {
        throw droid::IllegalStateException(e.what(), std::current_exception());
      }
    }
    items.push_back(entry);
    const std::string baseId = entry.has("baseId") ? entry.optString("baseId") : id;
    // emplace keeps the first free stack in inventory order as the pile.
    piles.emplace(baseId, entry);
    long long& total = totals[baseId];
    // Compared before adding, because a signed overflow would be undefined; free is positive here,
    // so the subtraction cannot overflow.
    total = total > std::numeric_limits<long long>::max() - free
                ? std::numeric_limits<long long>::max()
                : total + free;
  }
}

bool Backpack::holds(const droid::JSONObject& player) const {
  return valueOf(player, "inventory").equals(inventory) &&
         valueOf(player, "equipment").equals(equipment);
}

droid::JSONObject Backpack::owned(const std::string& id) const {
  const auto found = byId.find(id);
  return found == byId.end() ? droid::JSONObject(nullptr) : found->second;
}

droid::JSONObject Backpack::pile(const std::string& baseId) const {
  const auto found = piles.find(baseId);
  return found == piles.end() ? droid::JSONObject(nullptr) : found->second;
}

long long Backpack::count(const std::string& baseId) const {
  const auto found = totals.find(baseId);
  return found == totals.end() ? 0 : found->second;
}

int Backpack::used(const std::string& bag) const {
  const auto found = cells.find(bag);
  return found == cells.end() ? 0 : static_cast<int>(found->second.size());
}

droid::JSONObject Backpack::cell(const std::string& bag, int index) const {
  const auto found = cells.find(bag);
  if (found == cells.end()) return droid::JSONObject(nullptr);
  const auto at = found->second.find(index);
  return at == found->second.end() ? droid::JSONObject(nullptr) : at->second;
}

std::string Backpack::holder(const std::string& id) const {
  const auto found = holders.find(id);
  return found == holders.end() ? std::string() : found->second;
}

bool Backpack::reachable(std::string bag) const {
  // The step bound ends a loop of bags holding each other.
  for (size_t step = 0; step <= holders.size(); ++step) {
    // Without a main bag its id is empty, and an empty argument must not count as reachable.
    if (bag == mainBag) return !mainBag.empty();
    const auto found = holders.find(bag);
    if (found == holders.end()) return false;
    bag = found->second;
  }
  return false;
}

}  // namespace orvek
