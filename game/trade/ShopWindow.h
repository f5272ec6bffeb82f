#pragma once
// A merchant's interaction made whole: its bare offer ids become offer rows
// (the catalogue definition with the merchant's price) and its sale ids sale
// rows (the player's own item with the merchant's buying price). Every other
// key of the interaction is carried through, sharing its values.

#include <exception>
#include <functional>
#include <string>

#include "droid/data/json.h"

namespace orvek {

class ShopWindow {
 public:
  ShopWindow() = delete;

  // The catalogue sections an offer id is looked up in, earliest first.
  static const char* const SECTIONS[4];

  using Transform = std::function<droid::JSONObject(const droid::JSONObject&)>;
  // Told of each row left out: its kind ("shop" or "sellItems") and why.
  using Skip = std::function<void(const std::string& kind, const std::exception& why)>;

  // The resolved window. IllegalArgumentException "Window and catalog are
  // required" for an empty handle. A bad row costs only itself: it is left
  // out and `skip` hears IllegalStateException "Shop item outside the
  // catalog: " + id, "Sale item outside the backpack: " + id, or "Invalid NPC
  // window" (the JSON failure as its cause) for a malformed entry. The
  // transform's own failures pass unchanged.
  static droid::JSONObject resolve(const droid::JSONObject& window,
                                   const droid::JSONObject& catalog,
                                   const droid::JSONArray& backpack, const Transform& transform,
                                   const Skip& skip = {});
  // A new object with every key of the object in order; values are shared.
  static droid::JSONObject copy(const droid::JSONObject& object);
};

}  // namespace orvek
