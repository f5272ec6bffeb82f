/*
 * Looks up a loot bag in the current snapshot and drives the loot window and the collect commands
 * from it. The opening, following and submitting paths find the bag again by id instead of holding
 * on to it, so they act on the state of that moment. The choice of entries and gold lives on the
 * activity and outlasts a redraw of the same bag. A successful collect drops what was taken from
 * that choice and goes through reopen, which checks floor and distance before open shows the
 * window again.
 */
#include "game/inventory/NativeLoot.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "droid/app/dialog.h"
#include "droid/lang/exceptions.h"
#include "droid/view/edit_text.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/inventory/InventoryHost.h"
#include "game/inventory/NativeInventory.h"
#include "game/inventory/ReferenceLoot.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/items/LootPick.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/trade/TradePresentation.h"

namespace orvek {

namespace {

void closeWithNotice(CommandContext& context) {
  context.windows().closeDialog();
  context.notices().toast(context.t("loot.empty"), true);
}

}  // namespace

droid::JSONObject NativeLoot::bag(InventoryHost* activity, const std::string& id) {
  const droid::JSONObject snapshot = activity->inventoryContext().state().snapshot;
  for (const droid::JSONObject& e : Json::list(Json::array(snapshot, "entities"))) {
    if (e.optString("kind") == "loot" && e.optString("id") == id) return e;
  }
  // The null handle tests false, so callers check it before reading any field of the bag.
  return droid::JSONObject(nullptr);
}

void NativeLoot::open(InventoryHost* activity, const std::string& id) {
  const droid::JSONObject found = bag(activity, id);
  if (!found) {
    closeWithNotice(activity->inventoryContext());
    return;
  }
  // Only a different bag clears the marks, the gold choice and the page. Opening the same id again
  // keeps them, which is what lets the other marks survive after one entry is dragged out.
  if (id != activity->lootBag) {
    activity->lootBag = id;
    activity->lootSelected = {};
    activity->lootGold = false;
    activity->lootInspected = droid::JSONObject(nullptr);
    ReferenceLoot::reset(&activity->inventoryContext());
  }
  ReferenceLoot::open(activity, id, found);
}

void NativeLoot::reopen(InventoryHost* activity, const std::string& id) {
  CommandContext& context = activity->inventoryContext();
  const droid::JSONObject found = bag(activity, id);
  if (!found) {
    context.windows().closeDialog();
    return;
  }
  const droid::JSONObject player = context.state().player();
  // A floor missing on either side counts as 0.
  if (intOf(player, "floor", 0) != intOf(found, "floor", 0)) {
    context.windows().closeDialog();
    return;
  }
  // Without "reach" the window stays only on the bag's own tile.
  const int distance = LootPick::distance(player, found);
  const int reach = intOf(found, "reach", 0);
  // The limit is inclusive: with a reach of 2, a bag at distance 2 opens again and one at distance
  // 3 closes the window.
  if (reach >= distance) {
    open(activity, id);
  } else {
    context.windows().closeDialog();
  }
}

void NativeLoot::follow(InventoryHost* activity) {
  WindowShell& windows = activity->inventoryContext().windows();
  // This check has to come first, since lootBag keeps its id after the window closes. Without it a
  // vanished bag would lead to closeDialog while some other dialog is showing.
  if (!windows.shows("loot")) return;
  const droid::JSONObject found = bag(activity, activity->lootBag);
  if (!found) {
    windows.closeDialog();
    return;
  }
  ReferenceLoot::expiry(activity, found);
}

void NativeLoot::inspect(InventoryHost* activity, const std::string& id,
                         const droid::JSONObject& entry, droid::View* anchor) {
  activity->lootBag = id;
  activity->lootInspected = entry;
  CommandContext& context = activity->inventoryContext();
  // The card gets the item that ownedItem makes of the entry, while lootInspected keeps the entry
  // as the bag lists it.
  const droid::JSONObject shown = context.ownedItem(entry);
  NativeItemCard::openLoot(&context, shown, anchor);
}

void NativeLoot::submit(InventoryHost* activity, const std::string& id, bool everything) {
  CommandContext& context = activity->inventoryContext();
  const droid::JSONObject found = bag(activity, id);
  if (!found) {
    closeWithNotice(context);
    return;
  }
  droid::JSONObject payload = Json::obj("bagId", id);
  if (everything) {
    payload.put("all", true);
  } else {
    droid::JSONArray items;
    for (const auto& [entry, quantity] : activity->lootSelected.entries) {
      items.put(droid::Obj(Json::obj("id", entry, "quantity", quantity)));
    }
    // Gold alone is enough to send the command; with neither entries nor gold chosen nothing is
    // sent and the window stays as it is.
    if (items.length() == 0 && !activity->lootGold) return;
    payload.put("items", droid::Obj(items));
    // The bag's coins as it holds them, not as the window shows them: all
    // of them are asked for.
    payload.put("gold", activity->lootGold ? std::max(found.optLong("gold", 0), 0LL) : 0LL);
  }
  // The callback has its own copy of id, because it can run after the caller's string is gone. The
  // second callback is empty, so a failure leaves the choice in place.
  context.commands().actionAfter("collectLoot", payload, droid::Runnable([activity, id] {
                                   activity->lootSelected = {};
                                   activity->lootGold = false;
                                   reopen(activity, id);
                                 }),
                                 droid::Runnable());
}

void NativeLoot::collect(InventoryHost* activity, const std::string& id,
                         const droid::JSONObject& entry, droid::EditText* field,
                         NativeInventory& inventory, float x, float y) {
  CommandContext& context = activity->inventoryContext();
  const std::shared_ptr<NativeInventory::Cell> cell = inventory.cellAt(x, y);
  // A cell under the point decides the place; otherwise the inventory is asked for a backpack
  // place. If that is empty too, the drop is ignored.
  const droid::JSONObject target = cell ? NativeInventory::to(cell) : inventory.backpackTo(x, y);
  if (!target) return;
  const std::string entryId = entry.optString("id");
  const long long most = entry.optLong("quantity", 1);
  int quantity = 1;
  if (field) {
    try {
      // An unusable quantity throws, and the field then shows the accepted range, from 1 to the
      // entry's quantity. The method returns before a payload is built, so the player can correct
      // the number.
      quantity = TradePresentation::quantity(field->text.toString(), most);
    } catch (const droid::IllegalArgumentException&) {
      field->setError(context.t("main.shop.quantity_range", context.i18n->integer(1),
                                context.i18n->integer(most)));
      return;
    }
  }
  droid::JSONArray items;
  items.put(droid::Obj(Json::obj("id", entryId, "quantity", quantity)));
  droid::JSONObject payload = Json::obj("bagId", id);
  payload.put("items", droid::Obj(items));
  payload.put("gold", 0);
  payload.put("to", droid::Obj(target));
  context.commands().actionAfter("collectLoot", payload, droid::Runnable([activity, id, entryId] {
                                   auto& entries = activity->lootSelected.entries;
                                   // Only the dragged entry loses its mark. Other marks and the
                                   // gold choice stay for a later submit.
                                   std::erase_if(entries,
                                                 [&](const auto& e) { return e.first == entryId; });
                                   reopen(activity, id);
                                 }),
                                 droid::Runnable());
}

}  // namespace orvek
