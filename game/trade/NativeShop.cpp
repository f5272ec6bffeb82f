#include "game/trade/NativeShop.h"

namespace orvek {

std::unordered_set<std::string> NativeShop::ids(const std::vector<droid::JSONObject>& rows) {
  std::unordered_set<std::string> out;
  out.reserve(rows.size());
  for (const droid::JSONObject& row : rows) out.insert(row.optString("id"));
  return out;
}

}  // namespace orvek
