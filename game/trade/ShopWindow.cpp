/*
 * Turns an NPC window, whose rows carry little more than ids and prices, into one with complete
 * items. resolve() copies the window, then fills "shop" from the catalogue and "sellItems" from
 * the backpack, looking rows up through an index by id. A row that cannot be resolved is reported
 * to the skip callback and left out, while the others go on.
 */
#include "game/trade/ShopWindow.h"

#include <exception>
#include <string>
#include <unordered_map>

#include "droid/lang/exceptions.h"

namespace orvek {

const char* const ShopWindow::SECTIONS[4] = {"items", "equipment", "consumables", "runes"};

droid::JSONObject ShopWindow::copy(const droid::JSONObject& object) {
  droid::JSONObject out;
  // Copies one level deep, which is enough for resolve(): it adds and removes keys on the copy,
  // and the catalogue's and backpack's own objects keep theirs.
  for (const std::string& key : object.keys()) out.put(key, object.opt(key));
  return out;
}

droid::JSONObject ShopWindow::resolve(const droid::JSONObject& window,
                                      const droid::JSONObject& catalog,
                                      const droid::JSONArray& backpack, const Transform& transform,
                                      const Skip& skip) {
  if (!window || !catalog) {
    throw droid::IllegalArgumentException("Window and catalog are required");
  }
  // Keys other than the two lists pass through unchanged. A list that is absent from the window is
  // not added.
  droid::JSONObject result = copy(window);
  // Runs one row's step; a failure leaves the row out and is told.
  const auto row = [&skip](const char* kind, const auto& step) {
    // The inner try turns a JSON failure into the state exception that the outer one catches;
    // handlers of a single try would not catch what a neighbour throws. Other kinds of exception
    // leave resolve().
    try {
      try {
        step();
      } catch (const droid::JSONException&) {
        throw droid::IllegalStateException("Invalid NPC window", std::current_exception());
      }
    } catch (const droid::IllegalStateException& e) {
      if (skip) skip(kind, e);
    }
  };
  {
    if (const droid::JSONArray shop = window.optJSONArray("shop")) {
      // An earlier section, and an earlier element, keeps its id.
      std::unordered_map<std::string, droid::JSONObject> index;
      for (const char* section : SECTIONS) {
        const droid::JSONArray entries = catalog.optJSONArray(section);
        if (!entries) continue;
        for (int i = 0; i < entries.length(); ++i) {
          if (const droid::JSONObject item = entries.optJSONObject(i)) {
            index.emplace(item.optString("id"), item);
          }
        }
      }
      droid::JSONArray rows;
      for (int i = 0; i < shop.length(); ++i) {
        row("shop", [&] {
          const droid::JSONObject entry = shop.getJSONObject(i);
          const std::string id = entry.getString("id");
          const auto found = index.find(id);
          if (found == index.end())
            throw droid::IllegalStateException("Shop item outside the catalog: " + id);
          droid::JSONObject offer = copy(found->second);
          // The window's price replaces the catalogue's: an item listed at 50 and sold here at 40
          // shows 40. A missing price throws before the row is added.
          offer.put("price", entry.get("price"));
          rows.put(offer);
        });
      }
      result.put("shop", rows);
    }
    if (const droid::JSONArray sale = window.optJSONArray("sellItems")) {
      // A later row of one id replaces the earlier one.
      std::unordered_map<std::string, droid::JSONObject> index;
      if (backpack) {
        for (int i = 0; i < backpack.length(); ++i) {
          if (const droid::JSONObject item = backpack.optJSONObject(i)) {
            index.insert_or_assign(item.optString("id"), item);
          }
        }
      }
      droid::JSONArray rows;
      for (int i = 0; i < sale.length(); ++i) {
        droid::JSONObject found{nullptr};
        droid::Obj price;
        row("sellItems", [&] {
          const droid::JSONObject entry = sale.getJSONObject(i);
          const std::string id = entry.getString("id");
          const auto at = index.find(id);
          if (at == index.end())
            throw droid::IllegalStateException("Sale item outside the backpack: " + id);
          price = entry.get("sellPrice");
          // Set last, so a found item also means that its price was read. Any earlier failure
          // leaves it null, and the row is passed over below.
          found = at->second;
        });
        if (!found) continue;
        // The transform's own failures are not the row's.
        droid::JSONObject sold = transform ? transform(copy(found)) : copy(found);
        sold.remove("equipped");
        // Written after the transform, so the window's price wins over one the transform may have
        // set.
        sold.put("sellPrice", price);
        rows.put(sold);
      }
      // Stored even when no row was resolved; the window then has an empty list instead of the
      // unresolved rows.
      result.put("sellItems", rows);
    }
  }
  return result;
}

}  // namespace orvek
