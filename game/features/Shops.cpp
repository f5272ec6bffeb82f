/*
 * Turns a server interaction into the window the player sees. shop() builds two forms of it, the
 * untranslated source and the translated shown, stores them in GameState as rawInteraction and
 * interaction, then opens or refreshes a window. Resolving comes before the first write to that
 * state, so an exception there leaves the previous interaction and selection as they were.
 * renderShop() reads the stored translated form and picks the window by role; closed() and
 * depotClosed() clear what their windows leave behind.
 */
#include "game/features/Shops.h"

#include <exception>
#include <unordered_set>

#include "droid/app/dialog.h"
#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/diag/FailureLog.h"
#include "game/features/NativeArena.h"
#include "game/features/NpcWindow.h"
#include "game/features/RoyalShop.h"
#include "game/i18n/I18nCatalog.h"
#include "game/input/CommandContext.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/trade/ShopWindow.h"
#include "game/trade/TradePresentation.h"

namespace orvek {

Shops::Shops(CommandContext* activity) : activity(activity) {}

// Collects the offered ids in a set, then walks each catalogue section once and keeps the entries
// whose id is in it. Each section gets an array, even when nothing in it matched.
droid::JSONObject Shops::shopCatalogSource(const droid::JSONObject& interaction) {
  std::unordered_set<std::string> ids;
  for (const droid::JSONObject& entry : Json::list(Json::array(interaction, "shop"))) {
    ids.insert(entry.optString("id"));
  }
  GameState& state = activity->state();
  droid::JSONObject source;
  for (const char* section : ShopWindow::SECTIONS) {
    droid::JSONArray entries;
    for (const droid::JSONObject& item : Json::list(Json::array(state.catalog, section))) {
      if (!ids.count(item.optString("id"))) continue;
      // The record as the server wrote it, behind its translation.
      entries.put(state.localizedCatalog ? state.localizedCatalog->original(item) : item);
    }
    source.put(section, entries);
  }
  return source;
}

namespace {

// Leaves out of the resolved window each offer and sale row whose price
// the money rules refuse (negative, fractional, not finite, past their
// top, no number at all): that row alone, told under its list's kind.
void priced(droid::JSONObject window, const ShopWindow::Skip& skip) {
  for (const char* kind : {"shop", "sellItems"}) {
    const droid::JSONArray rows = window.optJSONArray(kind);
    if (!rows) continue;
    const bool sell = std::string(kind) == "sellItems";
    droid::JSONArray kept;
    for (int i = 0; i < rows.length(); ++i) {
      const droid::JSONObject row = rows.optJSONObject(i);
      try {
        // Called only for its exception: the computed price is dropped, and a refused row jumps
        // past the put below.
        TradePresentation::unit(row, sell);
        kept.put(droid::Obj(row));
      } catch (const droid::IllegalArgumentException& e) {
        skip(kind, e);
      }
    }
    // The list is replaced only if a row fell out: 5 rows with 1 refused put back a list of 4,
    // while 5 good rows leave the window untouched.
    if (kept.length() != rows.length()) window.put(kind, droid::Obj(kept));
  }
}

}  // namespace

void Shops::shop(droid::JSONObject interaction) {
  if (!interaction) throw droid::IllegalArgumentException("Window and catalog are required");
  GameState& state = activity->state();
  const std::string role = interaction.optString("role");
  droid::JSONObject source{nullptr};
  droid::JSONObject shown{nullptr};
  if (role == "blessings") {
    // Shown as sent, never resolved.
    shown = I18nCatalog::localizeInteraction(interaction, activity->i18n);
    source = interaction;
  } else {
    const droid::JSONArray backpack = Json::array(state.player(), "inventory");
    const ShopWindow::Skip skip = [this](const std::string& kind, const std::exception& why) {
      badRows.skipped(activity, "game", "Shop row of " + kind, why);
    };
    // The raw form resolves against the untranslated entries and passes its rows through
    // unchanged; the second form resolves against the state's catalogue and translates each row.
    source = ShopWindow::resolve(
        interaction, shopCatalogSource(interaction), backpack,
        [](const droid::JSONObject& row) { return row; }, skip);
    const std::shared_ptr<I18n> i18n = activity->i18n;
    shown = ShopWindow::resolve(
        I18nCatalog::localizeInteraction(interaction, i18n), state.catalog, backpack,
        [i18n](const droid::JSONObject& row) {
          return I18nCatalog::localizeInteraction(row, i18n);
        },
        skip);
    priced(source, skip);
    priced(shown, skip);
  }
  // Has to be worked out before rawInteraction is overwritten below; after that the two ids would
  // match each time.
  const bool same = state.rawInteraction &&
                    state.rawInteraction.optString("entityId") == interaction.optString("entityId");
  if (!same) {
    shopQuery.clear();
    shopSelected.clear();
    shopPage = 0;
    shopSelling = false;
    shopRuneCategory = false;
    shopBulk = false;
    shopMarks.clear();
  }
  // Taken before the overwrite, because refreshBlessings is given the old form beside the new one.
  const droid::JSONObject previous = state.interaction;
  state.rawInteraction = source;
  state.interaction = shown;
  if (role != "blessings") {
    renderShop();
    return;
  }
  // The monk's window is updated in place while it shows the same monk.
  WindowShell& windows = activity->windows();
  const bool refresh = same && windows.windowKey == "blessings" && windows.openDialog &&
                       windows.openDialog->isShowing();
  if (refresh) {
    NpcWindow::refreshBlessings(activity, previous, shown);
  } else {
    NpcWindow::blessings(activity, shown);
  }
}

void Shops::renderShop() {
  const droid::JSONObject interaction = activity->state().interaction;
  if (!interaction) return;
  const std::string role = interaction.optString("role");
  if (role == "bank") {
    // The depot needs all three: chosen, sent with this interaction, and a callback set. Otherwise
    // the bank window opens.
    if (activity->state().depotChosen && interaction.has("depot") && depotWindow) {
      depotWindow(interaction);
    } else {
      NpcWindow::bank(this, interaction);
    }
  } else if (role == "blessings") {
    NpcWindow::blessings(activity, interaction);
  } else if (role == "travel") {
    NpcWindow::travel(activity, interaction);
  } else if (role == "arena") {
    NativeArena::render(activity, interaction);
  } else {
    // Takes each role not named above, a missing one included.
    RoyalShop::render(this, interaction);
  }
}

void Shops::depotClosed() {
  // While this flag stays set, a bank interaction that carries a depot goes to the depot window
  // instead of the bank.
  activity->state().depotChosen = false;
  depotPath.clear();
  depotBagTab = false;
  depotPage = 0;
  depotSelected.clear();
  depotMarks.clear();
  depotMarking = false;
}

// The interaction in GameState is not touched, so renderShop can still draw the same shop after
// this.
void Shops::closed() {
  shopSelected.clear();
  shopMarks.clear();
  shopPage = 0;
  shopBulk = false;
}

}  // namespace orvek
