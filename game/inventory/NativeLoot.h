#pragma once
// The loot window's control: finds a loot bag in the snapshot, opens or
// re-opens the window on it, opens the card of an entry, and sends
// "collectLoot" for the whole bag, for the chosen entries and gold, or for
// one entry dragged onto the inventory beside the window. The state it
// keeps is the activity's loot state (InventoryHost). UI thread only.

#include <string>

#include "droid/data/json.h"

namespace droid {
class EditText;
class View;
}  // namespace droid

namespace orvek {

class InventoryHost;
class NativeInventory;

class NativeLoot {
 public:
  NativeLoot() = delete;

  // The first entity of kind "loot" with the id; an empty handle when none.
  static droid::JSONObject bag(InventoryHost* activity, const std::string& id);
  // The window on the bag (a new bag starts a fresh choice and page); a
  // bag that is gone closes the open window with the notice "loot.empty".
  static void open(InventoryHost* activity, const std::string& id);
  // After a collect: the window again while the bag lies on the player's
  // floor within its "reach" (0 when absent); closed otherwise.
  static void reopen(InventoryHost* activity, const std::string& id);
  // A new state while the window shows: a bag that is gone closes it (no
  // notice, as after a collect), else its time left follows the bag.
  static void follow(InventoryHost* activity);
  // Remembers the entry and opens its card beside the anchor.
  static void inspect(InventoryHost* activity, const std::string& id,
                      const droid::JSONObject& entry, droid::View* anchor);
  // "collectLoot" of everything or of the choice; a success clears the
  // choice and re-opens the window.
  static void submit(InventoryHost* activity, const std::string& id, bool everything);
  // "collectLoot" of one entry into the inventory place under the screen
  // point, the quantity from the field (1 without one).
  static void collect(InventoryHost* activity, const std::string& id,
                      const droid::JSONObject& entry, droid::EditText* field,
                      NativeInventory& inventory, float x, float y);
};

}  // namespace orvek
