#pragma once
// The inventory's upgrade mode: applying an upgrade rune that the player owns
// to one equippable item. While the mode is on, the inventory shows the
// start bar above the bag grid, its cells show the crosshair and the items
// the rune fits carry a gold outline; a tap on an item asks for a quote
// panel (name, levels, cost, odds, cancel and confirm) instead of
// inspecting it. Confirming sends "upgrade"; cancelling, from the panel, the
// start bar or Back, ends the mode and puts the inventory back on the tab
// it showed before.
//
// One per inventory window, owned by it. UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "droid/data/json.h"
#include "droid/graphics/drawable.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace orvek {

class CommandContext;
class NativeInventory;

class NativeUpgrade {
 public:
  // What the rune would do to one item; the other fields mean something
  // only while `valid`.
  struct Quote {
    int32_t level = 0;
    int32_t chance = 0;
    int32_t cost = 0;
    bool valid = false;
  };

  explicit NativeUpgrade(NativeInventory* inventory);
  NativeUpgrade(const NativeUpgrade&) = delete;
  NativeUpgrade& operator=(const NativeUpgrade&) = delete;

  bool active() const { return !rune.empty(); }
  // Enters the mode with the owned rune; nothing while on or pending.
  void start(const std::string& runeId);
  // Leaves the mode when it is on.
  void cancel();
  // The crosshair on a cell while the mode is on, and the gold outline when
  // the rune fits its item.
  void mark(droid::View* cell, const droid::JSONObject& item);
  // A tap on an item cell; true when the mode took it.
  bool select(const droid::JSONObject& item, droid::View* cell);
  // The bar above the grid while the mode is on.
  std::shared_ptr<droid::View> startBar();
  Quote quote(const droid::JSONObject& item);
  // Sends the upgrade of the item with the quote taken when the panel
  // opened.
  void apply(const std::string& itemId, const Quote& q);
  // A new drawable of the fill, a corner radius and a thin stroke.
  std::shared_ptr<droid::GradientDrawable> frame(int32_t fill, int32_t stroke, int32_t radius);
  // A build replaced the window's content: a quote panel there went with it.
  void rebuilt();

  NativeInventory* inventory;
  CommandContext* activity;
  std::string rune;
  std::string tab;
  int32_t scroll = 0;
  bool pending = false;
  std::shared_ptr<droid::View> panel;

 private:
  std::shared_ptr<droid::View> quotePanel(const droid::JSONObject& item, const Quote& q);
  // The panel's place in the window: centred, but below the start bar,
  // whose hint and cancel button stay in sight.
  std::shared_ptr<droid::FrameLayout::LayoutParams> panelPlace(int width);

  std::weak_ptr<droid::View> bar;
};

}  // namespace orvek
