#pragma once
// Which loot bags the player can collect now, nearest first, read from the
// latest state. Static operations only; nothing is kept between calls.

#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class LootPick {
 public:
  // The larger of the two axis differences in tiles; floors play no part.
  static int distance(const droid::JSONObject& a, const droid::JSONObject& b);
  // The ids of the bags on the player's floor within their "reach" (4 when
  // absent), nearest first, equal distances by id (UTF-16 order). When no
  // bag on the floor is in reach, the nearest one alone; none without a bag
  // on the floor.
  static std::vector<std::string> bags(const droid::JSONObject& snapshot);
};

}  // namespace orvek
