#pragma once
// The item rows a server lists in the depot and loot windows, held to what a
// grid cell needs before any cell is laid out: an object with an "id" and a
// picture. A row that fails is left out and told once per kind, so that one
// bad row costs only itself and the pages count only what is shown. UI
// thread.

#include <functional>
#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class InventoryHost;

class ItemRows {
 public:
  ItemRows() = delete;

  // The row after `shape` (a copy in the shown language); an empty handle
  // when `shape` refuses it, which is recorded once for the kind.
  static droid::JSONObject shaped(
      InventoryHost* host, const droid::JSONObject& row, const std::string& kind,
      const std::function<droid::JSONObject(const droid::JSONObject&)>& shape);
  // The row after `shape` (or as it is when empty); an empty handle for a
  // row without an "id", without a picture or that `shape` refuses, which is
  // recorded once for the kind and the reason.
  static droid::JSONObject shown(
      InventoryHost* host, const droid::JSONObject& row, const std::string& kind,
      const std::function<droid::JSONObject(const droid::JSONObject&)>& shape = {});
  // The shown form of each row that has one, in order.
  static std::vector<droid::JSONObject> drawable(
      InventoryHost* host, const std::vector<droid::JSONObject>& rows, const std::string& kind,
      const std::function<droid::JSONObject(const droid::JSONObject&)>& shape = {});
};

}  // namespace orvek
