// Where an item dragged out of the inventory lands: a bag cell, the bag that
// holds the open bag, the main bag or an equipment slot ("moveItem"), the
// depot beside the inventory ("depot"), a hotbar slot (a binding, nothing
// sent) or the ground ("moveItem" with a ground target). And the inventory's
// drop targets for the other drag roads.
#include <memory>
#include <string>
#include <utility>

#include "droid/lang/system.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/input/CommandContext.h"
#include "game/input/NativeDrag.h"
#include "game/input/PlayerCommands.h"
#include "game/inventory/InventoryHost.h"
#include "game/inventory/NativeInventory.h"
#include "game/inventory/NativeUpgrade.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/items/Backpack.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"

namespace orvek {

// Turns the point where a drag ends into a target and sends the matching command. dragFrom() ties
// an item's view to dropOwned(), which tries the window, then the depot, the hotbar, the HUD and
// last the ground, and stops at the first that claims the point. Bag cells and equipment slots are
// found through the lists of views built with the window, so those lists have to match what is on
// screen. A target is a JSON object naming a container, a slot or a tile; a null object means
// nothing there takes the item.
std::shared_ptr<NativeInventory::Cell> NativeInventory::cellAt(float x, float y) const {
  for (const auto& cell : cells) {
    if (NativeDrag::inside(cell->view.get(), x, y)) return cell;
  }
  return nullptr;
}

droid::JSONObject NativeInventory::to(const std::shared_ptr<Cell>& cell) {
  return Json::obj("kind", "container", "containerId", cell->bag, "index", cell->index);
}

// The way-up button is tried before the bag slot, and counts when upTarget names a bag. Unlike a
// target from to(), this one has no index: it names a bag and no cell in it. The result is a null
// object when the point misses both or no main bag is known, so callers test it before they send.
droid::JSONObject NativeInventory::backpackTo(float x, float y) {
  if (upButton && !upTarget.empty() && NativeDrag::inside(upButton.get(), x, y)) {
    return Json::obj("kind", "container", "containerId", upTarget);
  }
  for (const auto& [view, key] : slots) {
    if (key != "bag" || !NativeDrag::inside(view.get(), x, y)) continue;
    const std::string main = context->commands().backpackIndex()->mainBag;
    if (main.empty()) return droid::JSONObject(nullptr);
    return Json::obj("kind", "container", "containerId", main);
  }
  return droid::JSONObject(nullptr);
}

bool NativeInventory::holdsPoint(float x, float y) const {
  return onScreen() && NativeDrag::inside(holder.get(), x, y);
}

droid::JSONObject NativeInventory::targetAt(float x, float y) {
  if (const std::shared_ptr<Cell> cell = cellAt(x, y)) return to(cell);
  return backpackTo(x, y);
}

// The closures hold weak references, so a drag source on a view does not keep the window alive.
// The first refuses while upgrade mode is active or once the window is gone. source is the slot
// key for a worn item and empty for one out of a bag.
void NativeInventory::dragFrom(droid::View* view, const droid::JSONObject& item,
                               const std::string& source) {
  const std::weak_ptr<NativeInventory> weak = weak_from_this();
  NativeDrag::source(
      context, view, item,
      [weak] {
        const auto self = weak.lock();
        return self && !self->upgrade->active();
      },
      [weak, item, source](float x, float y) {
        if (const auto self = weak.lock()) self->dropOwned(item, source, x, y);
      });
}

void NativeInventory::move(const droid::JSONObject& body) {
  context->commands().actionAfter("moveItem", body, refreshOf(this), droid::Runnable());
}

void NativeInventory::dropOwned(const droid::JSONObject& item, const std::string& source, float x,
                                float y) {
  const std::string id = item.optString("id");
  if (NativeDrag::inside(holder.get(), x, y)) {
    if (const std::shared_ptr<Cell> cell = cellAt(x, y)) {
      // Letting an item go on its own cell sends nothing. An empty cell has a null item, so the
      // ids are not compared and the move goes out.
      if (!(cell->item && cell->item.optString("id") == id)) {
        move(Json::obj("itemId", id, "to", to(cell)));
      }
      return;
    }
    if (upButton && NativeDrag::inside(upButton.get(), x, y)) {
      const droid::JSONObject target = backpackTo(x, y);
      if (target) move(Json::obj("itemId", id, "to", target));
      return;
    }
    for (const auto& [view, key] : slots) {
      if (!NativeDrag::inside(view.get(), x, y)) continue;
      // A worn ring let go on the ring slot stops here. Items from a bag carry an empty source,
      // which equals no slot key.
      if (key == source) return;
      // Anything but a bag goes into the main bag when dropped on the bag slot; a bag passes on to
      // the slot move below and is worn.
      if (key == "bag" && !isBag(item)) {
        const droid::JSONObject target = backpackTo(x, y);
        if (target) move(Json::obj("itemId", id, "to", target));
        return;
      }
      move(Json::obj("itemId", id, "to", Json::obj("kind", "slot", "slot", key)));
      return;
    }
    // The gaps between targets belong to the window: without this return an item let go there
    // would go on to the depot, hotbar or ground.
    return;
  }
  if (beside) {
    if (!depotView || !NativeDrag::inside(depotView, x, y)) return;
    // The deposit callback copies the ids and holds the context weakly, so it does not need this
    // window to exist when the amount is given.
    const std::weak_ptr<GameContext> owner = context->weak_from_this();
    const std::string entity = depotEntity;
    NativeDrag::amount(context, holder.get(), x, y, item, context->t("main.depot.store"),
                       [owner, entity, id](int64_t amount) {
                         const auto self = std::static_pointer_cast<CommandContext>(owner.lock());
                         if (!self) return;
                         droid::JSONArray items;
                         items.put(Json::obj("itemId", id, "quantity", amount));
                         self->commands().action("depot", Json::obj("entityId", entity, "operation",
                                                                    "deposit", "items", items));
                       });
    return;
  }
  const int slot = NativeDrag::hotbarSlot(context, x, y);
  if (slot >= 0) {
    if (PlayerCommands::usable(item)) {
      context->commands().bindSlot(slot, "i:" + GameState::baseOf(item));
    } else {
      context->notices().toast(t("inventory.drag.hotbarOnly"), true);
    }
    return;
  }
  // This has to come before the tile lookup, or an item let go on a HUD control would land on the
  // ground behind it.
  if (NativeDrag::hudControl(context, x, y)) return;
  const auto tile = NativeDrag::tile(context, x, y);
  if (!tile) return;
  if (item.optBoolean("marketOnly", false)) return;
  // A row that is not found (find gives an empty object then), or an item
  // that says so itself, is locked too: a lock is never taken for granted.
  const droid::JSONObject owned =
      Json::find(Json::array(context->state().player(), "inventory"), id);
  const std::string name = item.optString("name");
  if (!owned.has("id") || owned.optBoolean("disposalLocked", false) ||
      item.optBoolean("disposalLocked", false)) {
    context->notices().toast(
        context->t("item.dropLocked", plaintext::cut(name, plaintext::kNameUnits)), true);
    return;
  }
  const droid::JSONObject target = Json::obj("kind", "ground", "x", tile->first, "y", tile->second,
                                             "z", intOf(context->state().player(), "floor", 0));
  const std::shared_ptr<NativeInventory> self = shared_from_this();
  const droid::JSONObject copy = Json::copy(item);
  NativeDrag::amount(
      context, holder.get(), x, y, item, t("item.drop"),
      [self, copy, id, target, name](int64_t amount) {
        // A non-stackable item with quantity 1, or with none given, is sent without a quantity and
        // told as 1. If it is stackable or has quantity 3, the chosen amount goes into both the
        // message and the command.
        const bool whole = !copy.optBoolean("stackable", false) && intOf(copy, "quantity", 1) <= 1;
        const std::string told = NativeItemCard::dropped(self->context, name, whole ? 1 : amount);
        CommandContext* context = self->context;
        const droid::Runnable refresh = refreshOf(self.get());
        context->commands().actionAfter(
            "moveItem",
            whole ? Json::obj("itemId", id, "to", target)
                  : Json::obj("itemId", id, "to", target, "quantity", amount),
            droid::Runnable([context, told, refresh] {
              context->notices().toast(told, false);
              refresh();
            }),
            droid::Runnable());
      });
}

}  // namespace orvek
