#pragma once
// The loot window: the rows of one loot bag in the world, page by page, each
// with its rarity frame, icon, name, rarity pill, check box and, for a
// stack, a quantity field with steps; the bag's gold (a row after the items
// in portrait, a block with coin slots in landscape); the quick-loot box,
// the collect buttons, the details button (landscape) and the time left.
// An art window of the kind "loot" with the inventory beside it; every
// build is a new window that replaces the open one.
//
// The page and the entries whose typed quantity is invalid outlive a build,
// one entry per activity; what the player chose is the activity's loot
// state (InventoryHost), which NativeLoot sends. UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "droid/data/json.h"

namespace droid {
class TextView;
}  // namespace droid

namespace orvek {

class GameContext;
class InventoryHost;
class ReferenceWindow;

class ReferenceLoot {
 public:
  ReferenceLoot() = delete;

  using Texts = std::unordered_set<std::string>;

  static std::unordered_map<const GameContext*, int> pages;
  static std::unordered_map<const GameContext*, std::shared_ptr<Texts>> invalid;
  // The time-left text of the activity's window and the minutes it shows.
  struct Expiry {
    std::weak_ptr<droid::TextView> label;
    int64_t minutes = 0;
  };
  static std::unordered_map<const GameContext*, Expiry> expiries;

  // Page 0 and a new empty set for the activity (whoever holds the old set
  // keeps it).
  static void reset(const GameContext* activity);
  // Removes the activity's entries; its onDestroy calls it.
  static void forget(const GameContext* activity);

  // Builds the window of the bag and shows it under the key "loot". A
  // missing layout entry throws "Reference UI layout is missing: " + key.
  static void open(InventoryHost* activity, const std::string& bagId, const droid::JSONObject& bag);
  // Elements 0 and 1 as floats.
  static std::vector<float> pair(const droid::JSONArray& array);
  // The art of the rarity's pill: "rare" for "Raro", "type" for "Épico",
  // "tier" for "Lendário", "Mítico" and "Divino", "common" otherwise; empty
  // when the layout names none.
  static std::string rarityArt(ReferenceWindow* window, const std::string& rarity);
  // The amount as coin groups (icon, gap, count) right-aligned in the
  // rectangle, smallest coin at the right edge; 0 shows copper "0".
  static void coins(GameContext* activity, ReferenceWindow* window, int64_t amount,
                    const droid::JSONObject& style, float x, float y, float width, float height);
  // The minutes left of "expiresIn" seconds: rounded up, at least 1.
  static int64_t minutes(const droid::JSONObject& bag);
  // The open window's time left follows the bag as the last state gives it.
  static void expiry(InventoryHost* activity, const droid::JSONObject& bag);
};

}  // namespace orvek
