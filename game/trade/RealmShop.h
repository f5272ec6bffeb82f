#pragma once
// The real-money shop: the catalogue's "realmShop" offers, paid outside the
// game on the payment provider's page. The client lists, opens the page and
// claims; the server creates, confirms and delivers. All talk with the web
// API goes through "/api/game/shop"; its replies come back on the UI thread
// and each is a failure boundary.
//
// Merchants is the one object per activity behind it (the activity's
// `merchants`): it remembers the orders that were reported paid, so none is
// claimed twice in the activity's life. RealmShop is the static functions
// of the window. UI thread only.

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

#include "droid/content/looper.h"
#include "droid/data/json.h"
#include "game/diag/KindLog.h"
#include "game/session/WindowCalls.h"

namespace droid {
class CheckBox;
class LinearLayout;
}  // namespace droid

namespace orvek {

class GameContext;

class Merchants {
 public:
  explicit Merchants(GameContext* activity);
  Merchants(const Merchants&) = delete;
  Merchants& operator=(const Merchants&) = delete;

  // Opens the real-money shop from a fresh "list" reply.
  void merchants();

  GameContext* activity;
  // Orders the server reported paid; held to a few hundred.
  std::unordered_set<std::string> paid;
  // Offers whose card failed, told once per kind.
  KindLog badRows{"OrvekRealmShop"};
  // The shop's requests on their way, each ended with the window it was
  // asked from (an order's or a claim's with the shop window).
  WindowCalls calls;
};

class RealmShop {
 public:
  RealmShop() = delete;

  using Reply = std::function<void(const droid::JSONObject&)>;

  // Asks for the player's shop state and shows the window.
  static void open(Merchants* merchants);
  // Lists the shop again for the window the player has open (after an
  // order or a claim): a reply that comes once the player has closed it,
  // or opened another window, opens nothing.
  static void refresh(Merchants* merchants);
  // POSTs the body to "/api/game/shop"; the reply reaches `then` on the UI
  // thread. A failure shows the API's localized error as an error notice;
  // `settled` runs in both cases (a button waiting for its reply). The
  // request ends with the window it was asked from unless `outlivesWindow`
  // (an order's, whose reply holds the only address of its payment page).
  static void request(Merchants* merchants, const droid::JSONObject& body, Reply then,
                      droid::Runnable settled = droid::Runnable(), bool outlivesWindow = false);
  // Builds the window from the "list" reply and opens it under "merchants".
  static void show(Merchants* merchants, const droid::JSONObject& reply);
  // One offer's card: icon, title and price button; the check box is read
  // at the click.
  static std::shared_ptr<droid::LinearLayout> card(Merchants* merchants,
                                                   const droid::JSONObject& offer,
                                                   const std::shared_ptr<droid::CheckBox>& foreign);
  // The choice of a bought service item: a new name for "name-change",
  // else a sex; `done` is the reply callback of the "use" action.
  static void activate(GameContext* activity, const droid::JSONObject& item, droid::Runnable done);

  // "R$ 12,50" of an amount in centavos, in the pt-BR locale.
  static std::string price(long long cents);
  // The offer's title: its name, with " · 1 h" for a hunt ticket.
  static std::string title(const droid::JSONObject& offer);
  // Whether the address may open as a payment page: https, no user
  // information, and a host of the ";"-separated list.
  static bool payable(const std::string& url, const std::string& hosts);
  // The reply of "create": opens the payment page (true), or tells the
  // player that the address was refused (false).
  static bool pay(GameContext* activity, const droid::JSONObject& reply);
};

}  // namespace orvek
