#pragma once
// The non-player characters' services as the activity keeps them: each
// interaction the server sends is taken in (a merchant's offer and sale ids
// resolved into rows, once as sent and once translated), the shop window's
// state that lives across renders and merchants, the bank's typed coin
// texts, and the routing of the interaction to the window of its role: the
// bank, the blessings, the travel master, the arena, else the shop.
//
// One object per game activity, made with it. UI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "droid/data/json.h"
#include "game/diag/KindLog.h"
#include "game/trade/ShopFilter.h"

namespace orvek {

class CommandContext;

class Shops {
 public:
  explicit Shops(CommandContext* activity);
  Shops(const Shops&) = delete;
  Shops& operator=(const Shops&) = delete;

  // Takes an interaction: a blessings one is translated and shown as sent,
  // refreshing the open blessings window of the same monk in place; any
  // other has both forms are resolved first, and only when
  // both succeed is the shop state reset (for another character than the
  // last one) and the two forms stored; then the window of its role. A bad
  // offer or sale row is left out and logged and recorded once per kind; any
  // other failure leaves both forms and the state as they were.
  void shop(droid::JSONObject interaction);
  // The untranslated catalogue entries of the interaction's offers, in four
  // arrays "items", "equipment", "consumables" and "runes". A malformed
  // offer adds nothing (its row is left out when resolved).
  droid::JSONObject shopCatalogSource(const droid::JSONObject& interaction);
  // Shows the translated interaction in the window of its role; nothing
  // without one.
  void renderShop();
  // The shop window closed: the selection, the marks, the page and the
  // marking mode go; the tab, the runes choice, the search and the category
  // stay.
  void closed();

  CommandContext* activity;
  // The bad rows of the interactions, told once per kind.
  KindLog badRows{"OrvekShop"};

  // --- The shop window's state ---------------------------------------------------------

  std::string shopQuery;
  int32_t shopPage = 0;
  std::string shopSelected;
  bool shopSelling = false;
  bool shopRuneCategory = false;
  std::string shopCategory;
  std::vector<std::string> shopMarks;
  bool shopBulk = false;
  // The detail panel's quantity text and the row it was typed for ("buy:"
  // or "sell:" + the row's id); both live as long as the activity.
  std::string shopQuantity;
  std::string shopQuantityKey;
  // Lives as long as the activity; only the filter panel changes it.
  ShopFilter shopFilter;

  // What was typed into the bank's coin fields, one text per coin of
  // TradePresentation::COINS; only those fields write them.
  std::array<std::string, 4> bankCoins;

  // --- The depot window's state (NativeDepot) ------------------------------------------
  // The depot is shown instead of the bank while GameState::depotChosen.

  // The window for a bank interaction with its depot; the activity sets it.
  std::function<void(const droid::JSONObject&)> depotWindow;
  // The depot window closed: everything but the search goes.
  void depotClosed();

  std::string depotSearch;
  int32_t depotPage = 0;
  std::string depotSelected;
  // The stored containers opened, outermost first.
  std::vector<std::string> depotPath;
  bool depotBagTab = false;
  bool depotMarking = false;
  std::vector<std::string> depotMarks;
  // The detail panel's quantity text and the entry it was typed for
  // ("take:" or "store:" + the entry's id).
  std::string depotAmount;
  std::string depotAmountKey;
};

}  // namespace orvek
