#pragma once
// What the inventory window needs of the game activity beyond its command
// context: the HUD's geometry, the sound cues, and what outlasts one opening
// of the window (the tab, the list's scroll position, the open bag and the
// stand-alone window itself). The activity is the one implementation. UI
// thread.

#include <cstdint>
#include <memory>
#include <string>

#include "droid/data/json.h"
#include "droid/lang/ordered_map.h"

namespace orvek {

class CommandContext;
class NativeHud;
class NativeInventory;
class Shops;

class InventoryHost {
 public:
  virtual ~InventoryHost() = default;

  virtual CommandContext& inventoryContext() = 0;
  // The HUD while one is built; null otherwise.
  virtual NativeHud* inventoryHud() = 0;
  // Plays the named sound cue while the game's sound player exists.
  virtual void sound(const std::string& name) = 0;
  // The state of the shop and depot windows, one for the activity's life.
  virtual Shops& shopState() = 0;

  // The category tab the bag grid shows ("all", "equipment", "consumable",
  // "rune"), the category list's scroll offset in pixels and the owned id
  // of the bag the grid shows (empty for the main bag).
  std::string inventoryTab = "all";
  int32_t inventoryPage = 0;
  std::string openBag;
  // The stand-alone inventory window while it is open.
  std::shared_ptr<NativeInventory> inventoryWindow;

  // The loot window's state, kept while the window closes (NativeLoot): the
  // bag it shows, its gold chosen, the chosen entries (id to quantity, in
  // the order chosen) and the entry whose card the details button opens.
  std::string lootBag;
  bool lootGold = false;
  droid::LinkedHashMap<std::string, int> lootSelected;
  droid::JSONObject lootInspected{nullptr};
};

}  // namespace orvek
