// The item card's host: the money rules, the item commands and the
// inventory's upgrade mode, which the card reaches through the activity.

#include "game/core/MainActivity.h"
#include "game/features/Shops.h"
#include "game/input/PlayerCommands.h"
#include "game/inventory/NativeInventory.h"
#include "game/inventory/NativeUpgrade.h"
#include "game/trade/TradePresentation.h"

namespace orvek {

// Passes the item card's questions and commands on to the code that owns them, keeping no state
// here. Prices and coin splits come from TradePresentation, while use and rune crafting go to the
// command layer. Shop and upgrade state is read afresh on each call, so an absent shop or
// inventory window gives a plain negative answer.
droid::FrameLayout* MainActivity::cardRoot() { return contentFrame.get(); }

long long MainActivity::cardUnitPrice(const droid::JSONObject& entry, bool sell) {
  return TradePresentation::unit(entry, sell);
}

std::vector<long long> MainActivity::cardCoins(long long amount) {
  return TradePresentation::coins(amount);
}

std::vector<long long> MainActivity::moneyCoins(long long amount) {
  return TradePresentation::coins(amount);
}

std::string MainActivity::cardCoinText(long long amount) {
  return TradePresentation::coinText(amount, i18n, false);
}

bool MainActivity::shopSelling() { return shops_ && shops_->shopSelling; }

bool MainActivity::cardUsable(const droid::JSONObject& item) {
  return PlayerCommands::usable(item);
}

void MainActivity::cardUse(const droid::JSONObject& item, droid::Runnable onReply) {
  commands().useItem(item, std::move(onReply));
}

bool MainActivity::cardCanCraftRunes(const droid::JSONObject& item) {
  return commands().canCraftRunes(item);
}

void MainActivity::cardChooseRuneRecipe(const std::string& itemId) {
  commands().chooseRuneRecipe(itemId);
}

// Returns an empty function when no inventory window or upgrade mode exists; test it before
// calling, since invoking an empty std::function throws.
std::function<void(const std::string&)> MainActivity::runeUpgrade() {
  if (!inventoryWindow || !inventoryWindow->upgrade) return nullptr;
  // Held weakly so that a kept callback does not prolong the upgrade mode's life.
  std::weak_ptr<NativeUpgrade> upgrade = inventoryWindow->upgrade;
  return [upgrade](const std::string& runeId) {
    // Locked on each call: once the mode is gone, the call does nothing.
    if (const auto mode = upgrade.lock()) mode->start(runeId);
  };
}

}  // namespace orvek
