#pragma once
// Small helpers over the rows of the merchant and depot windows.

#include <string>
#include <unordered_set>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class NativeShop {
 public:
  NativeShop() = delete;

  // The rows' "id" texts; a row without one gives "".
  static std::unordered_set<std::string> ids(const std::vector<droid::JSONObject>& rows);
};

}  // namespace orvek
