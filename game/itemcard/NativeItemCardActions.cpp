// The item card's action row, its dialogs and drop field, and what happens
// when the card closes.

#include <algorithm>
#include <limits>

#include "droid/app/dialog.h"
#include "droid/content/looper.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/numbers.h"
#include "droid/lang/system.h"
#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"
#include "droid/view/popup.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"
#include "game/itemcard/ItemCardHost.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/itemcard/UpgradePress.h"
#include "game/session/ActionSender.h"
#include "game/session/GameContext.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/Immersive.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using droid::LayoutParams;

// A confirmation dialog; the card is held by a shared handle until the
// dialog is gone, so confirming after the card closed stays safe.
void confirm(const std::shared_ptr<NativeItemCard>& card, const std::string& message,
             std::function<void(const std::shared_ptr<NativeItemCard>&)> onConfirm) {
  // The callback receives the card as an argument, so callers need not capture a strong handle
  // themselves.
  droid::AlertDialog::Builder builder(card->activity);
  builder.setMessage(message);
  builder.setNegativeButton(card->tr("upgrade.cancel"), nullptr);
  builder.setPositiveButton(card->tr("upgrade.confirm"), [card, onConfirm](droid::Dialog*, int) {
    // Guarded here because the callback runs later from the dialog, outside whatever boundary was
    // around the tap that opened it.
    card->guarded([card, onConfirm] { onConfirm(card); })();
  });
  const std::shared_ptr<droid::AlertDialog> dialog = builder.create();
  Immersive::show(dialog.get());
}

}  // namespace

// Adds at most one kind of main action, chosen by the first matching branch, then the collection
// buttons, then drop and stash. The conditions are read once, when the row is built; the callbacks
// keep only a weak handle and do nothing once the card is gone. The card must already be held by a
// shared pointer, or that handle is empty from the start.
std::shared_ptr<droid::View> NativeItemCard::actions() {
  auto flow = std::make_shared<ActionFlow>(activity);
  flow->gap = p(8);
  const std::string id = item.optString("id");
  std::weak_ptr<NativeItemCard> weak = weak_from_this();
  // Sends the action; the card closes on the server's success reply.
  const auto send = [weak](const std::string& type, droid::JSONObject body) {
    // after() is called at the tap and not while the row is built, because its runnable holds the
    // card and would keep it alive through its own buttons.
    return [weak, type, body] {
      if (const auto self = weak.lock())
        self->activity->actions().actionAfter(type, body, self->after());
    };
  };
  const bool met = presentation->requirementsMet;
  // The empty branch is deliberate in effect: it ends the chain, and since the slot is not empty,
  // the sale, drop and stash parts below are skipped too. A card for "bag" therefore has no action
  // row.
  if (slot == "bag") {
  } else if (!slot.empty()) {
    // Taking an item off uses the same "equip" command as putting it on; here the slot is named,
    // while the plain equip button below sends the item id alone.
    flow->addView(
        pill(tr("item.remove"), true, send("equip", Json::obj("itemId", id, "slot", slot))));
  } else if (item.has("slot")) {
    flow->addView(pill(tr("item.equip"), met, send("equip", Json::obj("itemId", id))));
    const droid::JSONArray classes = Json::array(item, "offhandClasses");
    const std::string classId = activity->state().player().optString("classId");
    // The off-hand button comes in addition to the plain one, and only when the player's class is
    // in the item's list. Both are disabled while the requirements are not met.
    for (int i = 0; i < classes.length(); ++i) {
      if (classes.optString(i) == classId)
        flow->addView(pill(tr("item.equipOffhand"), met,
                           send("equip", Json::obj("itemId", id, "slot", "offhand"))));
    }
  } else if (item.optString("kind") == "upgrade" && host && host->runeUpgrade()) {
    // Fetched while the row is built and captured by value, so the button can still call it after
    // dismiss() has let go of the card. When the function is empty, the item falls through to the
    // branches below.
    std::function<void(const std::string&)> start = host->runeUpgrade();
    flow->addView(pill(tr("item.use"), true, [weak, start, id] {
      if (const auto self = weak.lock()) self->dismiss();
      start(id);
    }));
  } else if (host && host->cardCanCraftRunes(item)) {
    flow->addView(pill(tr("runeCraft.title"), true, [weak, id] {
      // The strong handle lives until the end of the callback, because host is read after
      // dismiss() may have dropped the other owners.
      const auto self = weak.lock();
      if (!self) return;
      self->dismiss();
      self->host->cardChooseRuneRecipe(id);
    }));
  } else if (host && host->cardUsable(item)) {
    flow->addView(pill(tr("item.use"), met, [weak] {
      if (const auto self = weak.lock()) self->host->cardUse(self->item, self->after());
    }));
  }

  // Everything in this block is limited to an item that is neither worn nor in a slot, carries
  // "survival" data and is not locked against disposal.
  if (!equipped && slot.empty() && item.has("survival") && !disposalLocked) {
    // The sale.
    const bool gold = item.has("ingredientSaleGold");
    // A gold price takes precedence when both prices are present. A missing price reads as 0,
    // which leaves out the sale button but not the wallet and upgrade buttons.
    const long long amount = intOf(item, gold ? "ingredientSaleGold" : "skinSaleDiamonds", 0);
    const droid::Obj value =
        gold ? droid::Obj(host->cardCoinText(amount)) : droid::Obj(static_cast<long long>(amount));
    if (amount > 0) {
      const std::string message = activity->i18n->tpv(
          gold ? "item.collection.confirmGoldSale" : "item.collection.confirmSale",
          static_cast<double>(amount), {droid::Obj(presentation->title), value});
      flow->addView(
          pill(activity->i18n->tpv(gold ? "item.collection.sellGold" : "item.collection.sell",
                                   static_cast<double>(amount), {value}),
               true, [weak, message, gold, amount, id] {
                 const auto self = weak.lock();
                 if (!self) return;
                 confirm(self, message, [gold, amount, id](const auto& card) {
                   // The request carries the amount that the button and the message showed, fixed
                   // when the row was built, under "gold" or "diamonds" according to the currency.
                   card->activity->actions().actionAfter(
                       "sellSkin",
                       gold ? Json::obj("itemId", id, "gold", amount)
                            : Json::obj("itemId", id, "diamonds", amount),
                       card->after());
                 });
               }));
    }
    if (item.optBoolean("walletEligible", false)) {
      flow->addView(pill(
          tr("item.collection.wallet"), true,
          send("noMarket", Json::obj("operation", "deposit", "view", "wallet", "itemId", id))));
    }
    if (item.has("upgradeCost")) {
      const droid::JSONObject cost = Json::object(item, "upgradeCost");
      // Currency 1 is written as coin text, 2 as a number with the diamonds word, and every other
      // value as a number with the fragments word. An amount of 50 in currency 2 reads "50 "
      // followed by that word.
      const int currency = intOf(cost, "currency", 0);
      const std::string word =
          tr(currency == 2 ? "item.collection.diamonds" : "item.collection.fragments");
      const std::string price = currency == 1
                                    ? host->cardCoinText(cost.optLong("amount", 0))
                                    : std::to_string(intOf(cost, "amount", 0)) + " " + word;
      const std::string label = trv("item.collection.upgradeTo", {droid::Obj(price)});
      // The level goes with the request as the card knew it when the row was built, not as it
      // stands at the tap.
      const int level = intOf(Json::object(item, "survival"), "level", 0);
      auto button = pill(
          label, true,
          send("collectionUpgrade", Json::obj("itemId", id, "level", level, "view", "backpack")));
      // With a maximum level the same button gets a second action that upgrades as far as that
      // level; the plain action given to the pill sends no "maximum" flag.
      if (cost.has("maxLevel")) {
        const std::string maxText = std::to_string(intOf(cost, "maxLevel", 0));
        button->contentDescription =
            label + ". " + trv("item.collection.holdHint", {droid::Obj(maxText)});
        const std::string message =
            trv("item.collection.confirmMax",
                {droid::Obj(maxText), droid::Obj(std::to_string(cost.optLong("maxAmount", 0))),
                 droid::Obj(word)});
        UpgradePress::bind(
            button.get(), guarded([weak, currency, message, id, level] {
              const auto self = weak.lock();
              if (!self) return;
              // Takes the card as a parameter so that it fits both uses below: called directly, or
              // handed to confirm() as its callback.
              const auto maximum = [id, level](const std::shared_ptr<NativeItemCard>& card) {
                card->activity->actions().actionAfter(
                    "collectionUpgrade",
                    Json::obj("itemId", id, "level", level, "view", "backpack", "maximum", true),
                    card->after());
              };
              // Only currency 1 goes ahead without a question, so the fragments word that the
              // message would contain for it is never shown.
              if (currency == 1) {
                maximum(self);
              } else {
                confirm(self, message, maximum);
              }
            }));
      }
      flow->addView(button);
    }
  }

  // A missing quantity reads as 0, which leaves out both the drop row and the stash buttons.
  const int quantity = intOf(item, "quantity", 0);
  if (slot.empty()) {
    if (!item.optBoolean("bound", false) && !item.optBoolean("marketOnly", false) &&
        !disposalLocked && quantity > 0) {
      auto dropRow = activity->row();
      dropRow->setTag(droid::Obj(std::string("item.drop")));
      std::shared_ptr<droid::EditText> field;
      // A single item needs no field; the callback below then drops 1.
      if (quantity >= 2) {
        field = std::make_shared<droid::EditText>(activity);
        field->setText(std::to_string(quantity));
        field->setSelectAllOnFocus(true);
        field->setInputType(2);
        field->setSingleLine(true);
        field->setGravity(droid::Gravity::CENTER);
        field->setTextColor(skin->palette.ink);
        field->setTypeface(skin->text(800));
        field->setTextSize(0, static_cast<float>(p(22)));
        field->setIncludeFontPadding(false);
        field->setPadding(p(6), 0, p(6), 0);
        // The minimum sizes are cleared so that a default of the text field cannot make it larger
        // than the 84 by 52 units given below.
        field->setMinWidth(0);
        field->setMinHeight(0);
        field->setMinimumWidth(0);
        field->setMinimumHeight(0);
        field->setBackground(skin->box(static_cast<int>(0xFFFFFBEE), 3, 12));
        field->contentDescription = tr("item.dropQuantity");
        field->setTag(droid::Obj(std::string("item.dropQuantity")));
        dropRow->addView(field, std::make_shared<droid::LinearLayout::LayoutParams>(p(84), p(52)));
      }
      std::weak_ptr<droid::EditText> weakField = field;
      // Kept apart from the weak handle, which is empty in two cases: there never was a field, and
      // 1 is dropped, or the field is gone, and nothing is sent.
      const bool hasField = static_cast<bool>(field);
      auto drop = pill(tr("item.drop"), true, [weak, weakField, hasField, quantity, id] {
        const auto self = weak.lock();
        if (!self) return;
        long long n = 1;
        bool valid = true;
        const auto input = weakField.lock();
        if (hasField) {
          if (!input) return;
          // Empty text, letters and numbers too large for an int all end in the exception and
          // count as invalid, as do 0 and negative numbers below.
          try {
            n = droid::jstr::parseInt(droid::jstr::trim(input->text.toString()), 10);
          } catch (const droid::NumberFormatException&) {
            valid = false;
          }
          if (n <= 0) valid = false;
        }
        // For a stack of 5, "3" is sent, while "6", "0" and an empty field show the error naming
        // the range 1 to 5. Without a field n is 1 and the quantity at least 1, so this test
        // passes.
        if (valid && n <= quantity) {
          // The closing runnable, the notice text and the context are taken before sending, so the
          // reply needs nothing from the weak handle. On the reply the notice is shown first and
          // the card closes after it.
          const droid::Runnable closed = self->after();
          const std::string told = dropped(self->activity, self->presentation->title, n);
          GameContext* context = self->activity;
          self->activity->actions().actionAfter("drop", Json::obj("itemId", id, "quantity", n),
                                                droid::Runnable([context, told, closed] {
                                                  context->notices().toast(told, false);
                                                  closed();
                                                }));
        } else if (input) {
          input->setError(self->activity->i18n->tv(
              "item.dropRange", {droid::Obj(self->activity->i18n->integer(1)),
                                 droid::Obj(self->activity->i18n->integer(quantity))}));
        }
      });
      // Enter in the field goes through the same button, so a typed quantity meets the same checks
      // as a tap.
      if (field) NativeGameplayWindows::pressOnEnter(*field, drop);
      auto lp = std::make_shared<droid::LinearLayout::LayoutParams>(LayoutParams::WRAP_CONTENT,
                                                                    LayoutParams::WRAP_CONTENT);
      if (hasField) lp->setMargins(p(8), 0, 0, 0);
      dropRow->addView(drop, lp);
      flow->addView(dropRow, std::make_shared<droid::LinearLayout::LayoutParams>(
                                 LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT));
    }
    // Outside the drop conditions, so a bound, market-only or disposal-locked item can still be
    // stowed.
    if (quantity > 0 && atDepot()) {
      flow->addView(
          pill(tr("item.stash"), true,
               send("depot", Json::obj("operation", "stow", "itemId", id, "all", false))));
      flow->addView(pill(tr("item.stashAll"), true,
                         send("depot", Json::obj("operation", "stow", "itemId", id, "all", true))));
    }
  }
  // Null rather than an empty view, so that Column adds no spacing below the body.
  if (flow->getChildCount() == 0) return nullptr;
  return flow;
}

bool NativeItemCard::atDepot() {
  WindowShell& windows = activity->windows();
  // The key alone is not enough: the depot must be chosen and its dialog must exist and be on
  // screen.
  return activity->state().depotChosen && windows.windowKey == "depot" && windows.openDialog &&
         windows.openDialog->isShowing();
}

void NativeItemCard::dismissed() {
  // This local handle keeps the card alive to the end of the method, since clearing shown below
  // may release the last other owner. A second handle is passed on at the end.
  std::shared_ptr<NativeItemCard> self = weak_from_this().lock();
  if (!self) return;
  // Taken off the anchor so that its later removal from the window does not call back into a card
  // that has already closed.
  if (detachListener) {
    auto& list = anchor->attachStateListeners;
    list.erase(std::remove(list.begin(), list.end(), detachListener), list.end());
  }
  // Another card may have taken this place already; clearing it without the comparison would drop
  // that one.
  if (shown == self) shown.reset();
  activity->notices().reflowNotice();
  const std::string lootMark = item.optString("lootMark");
  // An item that the card's own action took away (dropped whole, stowed,
  // sold), or whose mark is gone already, is no longer the player's to look
  // at: nothing is sent for it.
  const droid::JSONObject own =
      Json::find(Json::array(activity->state().player(), "inventory"), item.optString("id"));
  // The inventory's present mark is only tested for being there; the one sent is the mark the card
  // was built with. Previews, which include listings, send nothing.
  if (!preview && !lootMark.empty() && own && !own.optString("lootMark").empty()) {
    droid::View* found = anchor->findViewWithTag(droid::Obj(std::string("inventory.new")));
    // The badge and the cell are held by shared handles, because the reply arrives later and the
    // window may have rebuilt its cells by then.
    std::shared_ptr<droid::View> badge = found ? found->shared_from_this() : nullptr;
    std::shared_ptr<droid::View> cell = anchor;
    const std::string name = item.optString("name");
    activity->actions().actionAfter("inspectLoot",
                                    Json::obj("itemId", item.optString("id"), "lootMark", lootMark),
                                    guarded([badge, cell, name] {
                                      // Without a badge the cell is left alone too, keeping its
                                      // foreground and description.
                                      if (!badge) return;
                                      badge->setVisibility(droid::View::GONE);
                                      cell->setForeground(nullptr);
                                      cell->contentDescription = name;
                                    }));
  }
  // The runnable does nothing but carry a handle: the card is released when the handler gets to
  // it, after the current call has returned, and not while its own code or that of its popup is
  // still running.
  activity->handler.postAtTime(droid::Runnable([self] {}), droid::SystemClock::uptimeMillis());
}

}  // namespace orvek
