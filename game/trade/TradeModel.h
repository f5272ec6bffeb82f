#pragma once
// The pure model of player-to-player trade: the phase and confirmations of
// the snapshot's "trade" section, the player's own offer ({"items": [{"id",
// "quantity"}], "gold"}) and its edits, the checks made before an offer is
// sent, and the geometry of the trade window. Static functions without
// state; each returns new values and leaves its arguments alone. A refused
// edit is an IllegalArgumentException whose message is a translation key
// ("trade.error.lines", "trade.error.item", "trade.error.quantity",
// "trade.error.gold").
#include <string>
#include <unordered_set>
#include <vector>

#include "droid/data/json.h"
#include "droid/lang/jregex.h"

namespace orvek {

class TradeModel {
 public:
  // At most this many lines on one offer.
  static constexpr int MAX_LINES = 20;

  // "invited", "waiting" or "open" exactly; anything else is "none".
  static std::string phase(const droid::JSONObject& trade);
  // {"mode"} and, while open, "mineConfirmed", "theirsConfirmed", "canConfirm".
  static droid::JSONObject state(const droid::JSONObject& trade, const droid::JSONObject& pending);
  // The pending offer when set, else the offer of the "mine" side.
  static droid::JSONObject shown(const droid::JSONObject& trade, const droid::JSONObject& pending);
  static droid::JSONObject offerOf(const droid::JSONObject& side);
  // The offer as the body of "tradeOffer": only "id" and "quantity" per line.
  static droid::JSONObject action(const droid::JSONObject& offer);
  static std::vector<droid::JSONObject> lines(const droid::JSONObject& offer);
  static std::unordered_set<std::string> marked(const droid::JSONObject& offer);
  // Unequipped, unbound, not market-only items with a quantity above 0.
  static std::vector<droid::JSONObject> offerable(const droid::JSONObject& player);
  static droid::JSONObject find(const std::vector<droid::JSONObject>& rows, const std::string& id);
  static droid::JSONObject owned(const droid::JSONObject& player, const std::string& id);
  // Copies of the items to draw in the player's offer cells, each with the
  // line's quantity; an id neither owned nor on the server's "mine" side is
  // skipped.
  static std::vector<droid::JSONObject> mineItems(const droid::JSONObject& trade,
                                                  const droid::JSONObject& offer,
                                                  const droid::JSONObject& player);
  static droid::JSONObject toggle(const droid::JSONObject& offer, const droid::JSONObject& item);
  static droid::JSONObject remove(const droid::JSONObject& offer, const std::string& id);
  static droid::JSONObject gold(const droid::JSONObject& offer, const std::string& text,
                                const droid::JSONObject& player);
  static droid::JSONObject quantity(const droid::JSONObject& offer, const std::string& id,
                                    const std::string& text, const droid::JSONObject& player);
  // A typed quantity from 0 to max, else -1.
  static long long units(const std::string& text, long long max);
  static const droid::jregex::Pattern& UNITS();
  static void check(const droid::JSONObject& offer, const droid::JSONObject& player);
  // The two offers propose the same gold and the same lines, looked at from
  // either side.
  static bool same(const droid::JSONObject& a, const droid::JSONObject& b);
  static droid::JSONObject offer(const droid::JSONArray& items, long long gold);
  static droid::JSONObject line(const std::string& id, long long quantity);

  // --- Geometry, in the design pixels of the trade plate -------------------------
  static droid::JSONObject layout(bool portrait);
  static droid::JSONArray rect(double x, double y, double w, double h);
  static droid::JSONArray grid(double x, double y, int columns, int rows, double size, double gapX,
                               double gapY, double extraY);
  static droid::JSONObject side(double x, double w, double nameTop, double nameHeight,
                                double statusWidth, double cellsTop, int columns, int rows,
                                double cell, double tail, double rowGap, double goldTop,
                                double goldHeight, double goldLabelWidth);
  static droid::JSONObject text(int name, int status, int tail, int gold, int bag, int carried,
                                int count, int button, int page, int message);
  // Four floats x, y, width, height; a missing element is NaN.
  static std::vector<float> box(const droid::JSONArray& array);
  static std::vector<float> icon(const std::vector<float>& box);
  static std::vector<float> mark(const std::vector<float>& box);
  static std::vector<float> count(const std::vector<float>& box);
  // Pages of perPage for count items; at least 1.
  static int pages(int count, int perPage);
};

}  // namespace orvek
