/*
 * Reads the player and the loot entities from a state snapshot, sorts the bags on the player's
 * floor by distance and id, and only then filters by reach.
 */
#include "game/items/LootPick.h"

#include <algorithm>
#include <cstdlib>

#include "droid/lang/jstr.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"

namespace orvek {

namespace {

constexpr int kDefaultReach = 4;

}  // namespace

int LootPick::distance(const droid::JSONObject& a, const droid::JSONObject& b) {
  // Widened before subtracting, because the difference of two ints can exceed an int: 2147483647
  // minus -1 would overflow.
  const long long dx = static_cast<long long>(intOf(a, "x", 0)) - intOf(b, "x", 0);
  const long long dy = static_cast<long long>(intOf(a, "y", 0)) - intOf(b, "y", 0);
  // Coordinates far apart saturate instead of wrapping.
  const long long far = std::max(std::llabs(dx), std::llabs(dy));
  return static_cast<int>(std::min<long long>(far, 0x7FFFFFFF));
}

std::vector<std::string> LootPick::bags(const droid::JSONObject& snapshot) {
  const droid::JSONObject player = Json::object(snapshot, "player");
  const int floor = intOf(player, "floor", 0);
  struct Bag {
    droid::JSONObject entity;
    int distance;
    std::string id;
  };
  std::vector<Bag> kept;
  for (const droid::JSONObject& entity : Json::list(Json::array(snapshot, "entities"))) {
    if (entity.optString("kind") != "loot" || intOf(entity, "floor", 0) != floor) continue;
    kept.push_back(Bag{entity, distance(entity, player), entity.optString("id")});
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Bag& a, const Bag& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return droid::jstr::compareTo(a.id, b.id) < 0;
  });
  std::vector<std::string> out;
  for (const Bag& bag : kept) {
    // Each bag carries its own reach, so a far bag may qualify where a nearer one does not.
    if (intOf(bag.entity, "reach", kDefaultReach) >= bag.distance) out.push_back(bag.id);
  }
  // Depends on the sort above: the front is the nearest bag, offered alone when none is in reach.
  if (out.empty() && !kept.empty()) out.push_back(kept.front().id);
  return out;
}

}  // namespace orvek
