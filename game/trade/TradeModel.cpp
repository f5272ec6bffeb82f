/*
 * Holds a trade offer as plain JSON and answers an edit with a freshly built offer, so a caller
 * can keep the old one when a change is refused. An offer comes from a side of the trade through
 * offerOf, is changed by toggle, remove, quantity and gold, and is tested as a whole by check;
 * same compares two of them. The rest computes the trade window's rectangles: layout builds them
 * for two orientations from rect, grid and side, box turns one into floats, and icon, mark and
 * count place smaller parts within such a box.
 */
#include "game/trade/TradeModel.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/numbers.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"

namespace orvek {

namespace {

using droid::JSONArray;
using droid::JSONObject;

// Marked noreturn because the code after a call relies on the refused case being gone: toggle adds
// its line with no further test of the limit.
[[noreturn]] void refuse(const char* key) { throw droid::IllegalArgumentException(key); }

JSONArray pairOf(int a, int b) {
  JSONArray pair;
  pair.put(a);
  pair.put(b);
  return pair;
}

// The match must cover the whole text, so "12a" fails a digits pattern instead of passing on its
// first two characters.
bool matchesWhole(const droid::jregex::Pattern& pattern, const std::string& text) {
  return pattern.matcher(text).matches();
}

// A decimal text of at most 19 digits as a 64-bit value; -1 when it does not
// fit.
long long decimal(const std::string& digits) {
  try {
    return droid::jstr::parseLong(digits);
  } catch (const droid::NumberFormatException&) {
    // Callers let only digits through, so no parsed value is negative and -1 can stand for
    // overflow alone. Nineteen nines exceed 9223372036854775807 and end here.
    return -1;
  }
}

}  // namespace

// --- Phase and state ---------------------------------------------------------------

std::string TradeModel::phase(const JSONObject& trade) {
  // A null trade reads as an empty state and so ends as "none".
  const std::string state = trade ? trade.optString("state") : std::string();
  if (state == "invited" || state == "waiting" || state == "open") return state;
  return "none";
}

// A pending offer overrides the snapshot's confirmations. With mine confirmed and nothing pending,
// mineConfirmed is true and canConfirm false; once an edit is pending they turn to false and true,
// since the confirmation was for another offer.
JSONObject TradeModel::state(const JSONObject& trade, const JSONObject& pending) {
  const std::string mode = phase(trade);
  JSONObject out;
  out.put("mode", mode);
  // Outside "open" the three flags are absent, not false, so readers need a default.
  if (mode != "open") return out;
  const bool mine = Json::object(trade, "mine").optBoolean("confirmed", false);
  const bool theirs = Json::object(trade, "theirs").optBoolean("confirmed", false);
  const bool waiting = static_cast<bool>(pending);
  out.put("mineConfirmed", mine && !waiting);
  out.put("theirsConfirmed", theirs && !waiting);
  out.put("canConfirm", waiting || !mine);
  return out;
}

// A pending offer is returned as it is, while the snapshot's side is first reduced by offerOf.
JSONObject TradeModel::shown(const JSONObject& trade, const JSONObject& pending) {
  if (pending) return pending;
  return offerOf(Json::object(trade, "mine"));
}

// Each line is rebuilt from its id and quantity, which drops any other keys the row carried. A
// null side counts as 0 gold.
JSONObject TradeModel::offerOf(const JSONObject& side) {
  JSONArray items;
  for (const JSONObject& row : Json::list(Json::array(side, "items"))) {
    items.put(line(row.optString("id"), intOf(row, "quantity", 0)));
  }
  return offer(items, side ? side.optLong("gold", 0) : 0);
}

// An offer has the same "items" and "gold" keys as a side, so the same rebuild serves both.
JSONObject TradeModel::action(const JSONObject& offer) { return offerOf(offer); }

std::vector<JSONObject> TradeModel::lines(const JSONObject& offer) {
  return Json::list(Json::array(offer, "items"));
}

// Repeated ids collapse in the set, so its size is not the number of lines; limits are tested on
// lines instead.
std::unordered_set<std::string> TradeModel::marked(const JSONObject& offer) {
  std::unordered_set<std::string> ids;
  for (const JSONObject& row : lines(offer)) ids.insert(row.optString("id"));
  return ids;
}

// --- Items ---------------------------------------------------------------------------

std::vector<JSONObject> TradeModel::offerable(const JSONObject& player) {
  std::vector<JSONObject> out;
  for (const JSONObject& item : Json::list(Json::array(player, "inventory"))) {
    // Missing flags read as false and a missing quantity as 0, so an item without a quantity is
    // left out.
    if (item.optBoolean("equipped", false) || item.optBoolean("bound", false) ||
        item.optBoolean("marketOnly", false) || intOf(item, "quantity", 0) <= 0) {
      continue;
    }
    out.push_back(item);
  }
  return out;
}

// The first row with the id wins. No match gives a null object, which callers must test before
// reading from it.
JSONObject TradeModel::find(const std::vector<JSONObject>& rows, const std::string& id) {
  for (const JSONObject& row : rows) {
    if (row.optString("id", "") == id) return row;
  }
  return JSONObject(nullptr);
}

// Null also for an item the player holds but may not trade, such as an equipped one, so quantity
// refuses both cases alike.
JSONObject TradeModel::owned(const JSONObject& player, const std::string& id) {
  return find(offerable(player), id);
}

// The result follows the order of the offer's lines. It looks through the whole inventory, not
// just offerable items, so a line whose item has since been equipped is still drawn and is left
// for check to refuse.
std::vector<JSONObject> TradeModel::mineItems(const JSONObject& trade, const JSONObject& offer,
                                              const JSONObject& player) {
  try {
    std::unordered_map<std::string, JSONObject> inventory;
    for (const JSONObject& item : Json::list(Json::array(player, "inventory"))) {
      // With a repeated id the last item wins here, whereas find takes the first.
      inventory.insert_or_assign(item.optString("id"), item);
    }
    std::unordered_map<std::string, JSONObject> mine;
    for (const JSONObject& item : Json::list(Json::array(Json::object(trade, "mine"), "items"))) {
      mine.insert_or_assign(item.optString("id"), item);
    }
    std::vector<JSONObject> out;
    for (const JSONObject& row : lines(offer)) {
      const std::string id = row.optString("id");
      JSONObject source(nullptr);
      if (const auto found = inventory.find(id); found != inventory.end()) {
        // The player's own item comes first; the trade's listing only fills in for ids no longer
        // in the inventory.
        source = found->second;
      } else if (const auto listed = mine.find(id); listed != mine.end()) {
        source = listed->second;
      } else {
        continue;
      }
      // The line's quantity goes into a copy so that the source item keeps its own count: 10 held
      // with 3 offered is drawn as 3.
      JSONObject copy = Json::copy(source);
      copy.put("quantity", intOf(row, "quantity", 0));
      out.push_back(copy);
    }
    return out;
  } catch (const droid::JSONException& e) {
    throw droid::IllegalStateException(e.what(), std::current_exception());
  }
}

// --- Edits ---------------------------------------------------------------------------

JSONObject TradeModel::toggle(const JSONObject& offer, const JSONObject& item) {
  const std::string id = item.optString("id");
  // Removal comes before the limit test, so a full offer of 20 lines can still be reduced.
  if (marked(offer).count(id)) return remove(offer, id);
  const std::vector<JSONObject> rows = lines(offer);
  if (static_cast<int>(rows.size()) >= MAX_LINES) refuse("trade.error.lines");
  JSONArray items;
  for (const JSONObject& row : rows) items.put(row);
  // A new line starts with the item's full quantity; quantity lowers it afterwards.
  items.put(line(id, intOf(item, "quantity", 0)));
  return TradeModel::offer(items, offer.optLong("gold", 0));
}

// Drops every line with the id and keeps the others in order. An unknown id gives an offer with
// the same lines and gold.
JSONObject TradeModel::remove(const JSONObject& offer, const std::string& id) {
  JSONArray items;
  for (const JSONObject& row : lines(offer)) {
    if (row.optString("id") != id) items.put(row);
  }
  return TradeModel::offer(items, offer.optLong("gold", 0));
}

JSONObject TradeModel::gold(const JSONObject& offer, const std::string& text,
                            const JSONObject& player) {
  const std::string trimmed = droid::jstr::trim(text);
  long long value = 0;
  // A blank field means 0 gold rather than a refusal.
  if (!trimmed.empty()) {
    static const droid::jregex::Pattern digits = droid::jregex::Pattern::compile("\\d{1,19}");
    // The pattern admits no sign, point or separator, so decimal sees digits alone. Nineteen
    // digits can still be too large for 64 bits, which the test for a negative value catches.
    if (!matchesWhole(digits, trimmed)) refuse("trade.error.gold");
    value = decimal(trimmed);
    if (value < 0) refuse("trade.error.gold");
  }
  // The offer as typed against the coins held as every window shows them.
  if (value > goldOf(player)) refuse("trade.error.gold");
  JSONArray items;
  for (const JSONObject& row : lines(offer)) items.put(row);
  return TradeModel::offer(items, value);
}

// Ten digits are enough for 2147483647, the largest int a held quantity can be. Leading zeros
// count too, so an eleven-digit text fails even if its value is small.
const droid::jregex::Pattern& TradeModel::UNITS() {
  static const droid::jregex::Pattern pattern = droid::jregex::Pattern::compile("\\d{1,10}", 0);
  return pattern;
}

long long TradeModel::units(const std::string& text, long long max) {
  const std::string trimmed = droid::jstr::trim(text);
  // A blank text does not match and gives -1, unlike in gold, where it means 0.
  if (!matchesWhole(UNITS(), trimmed)) return -1;
  const long long value = decimal(trimmed);
  if (value < 0 || value > max) return -1;
  return value;
}

JSONObject TradeModel::quantity(const JSONObject& offer, const std::string& id,
                                const std::string& text, const JSONObject& player) {
  const JSONObject item = owned(player, id);
  // The item must be tradable and already on the offer; this method never adds a line.
  if (!item || !marked(offer).count(id)) refuse("trade.error.item");
  const long long value = units(text, intOf(item, "quantity", 0));
  // units accepts 0, but a line of 0 is refused here: taking an item off the offer is the work of
  // remove.
  if (value <= 0) refuse("trade.error.quantity");
  JSONArray items;
  for (const JSONObject& row : lines(offer)) {
    // The changed line is replaced in place, so the order of the offer stays as it was.
    items.put(row.optString("id") == id ? line(id, value) : row);
  }
  return TradeModel::offer(items, offer.optLong("gold", 0));
}

// The first broken rule decides the message: the line limit, then each row's item and quantity in
// turn, and gold last.
void TradeModel::check(const JSONObject& offer, const JSONObject& player) {
  const std::vector<JSONObject> rows = lines(offer);
  if (static_cast<int>(rows.size()) > MAX_LINES) refuse("trade.error.lines");
  const std::vector<JSONObject> items = offerable(player);
  std::unordered_set<std::string> seen;
  for (const JSONObject& row : rows) {
    const std::string id = row.optString("id", "");
    const JSONObject item = find(items, id);
    // A repeated id is refused because each line is compared with the stock on its own: with 3
    // held, two lines of 2 would both pass while asking for 4.
    if (!item || !seen.insert(id).second) refuse("trade.error.item");
    const int wanted = intOf(row, "quantity", 0);
    if (wanted < 1 || intOf(item, "quantity", 0) < wanted) refuse("trade.error.quantity");
  }
  // The offer's own value, not as a window shows it: a negative or
  // oversized offer is refused.
  const long long gold = offer.optLong("gold", 0);
  if (gold < 0 || gold > goldOf(player)) refuse("trade.error.gold");
}

bool TradeModel::same(const JSONObject& a, const JSONObject& b) {
  if (a.optLong("gold", 0) != b.optLong("gold", 0)) return false;
  const std::vector<JSONObject> left = lines(a);
  const std::vector<JSONObject> right = lines(b);
  // The maps below lose repeated lines, so the counts are compared first; otherwise [A, A] would
  // equal [A]. The order of lines does not matter.
  if (left.size() != right.size()) return false;
  // Each side's quantity by id, the last line of an id counting; the two
  // maps must agree both ways, so [A, A] never equals [A, B].
  const auto index = [](const std::vector<JSONObject>& rows) {
    std::unordered_map<std::string, int> out;
    for (const JSONObject& row : rows) out[row.optString("id")] = intOf(row, "quantity", 0);
    return out;
  };
  return index(left) == index(right);
}

JSONObject TradeModel::offer(const JSONArray& items, long long gold) {
  JSONObject out;
  out.put("items", items);
  out.put("gold", gold);
  return out;
}

JSONObject TradeModel::line(const std::string& id, long long quantity) {
  JSONObject out;
  out.put("id", id);
  out.put("quantity", quantity);
  return out;
}

// --- Geometry --------------------------------------------------------------------------

JSONArray TradeModel::rect(double x, double y, double w, double h) {
  try {
    JSONArray out;
    out.put(x);
    out.put(y);
    out.put(w);
    out.put(h);
    return out;
  } catch (const droid::JSONException& e) {
    throw droid::IllegalStateException(e.what(), std::current_exception());
  }
}

// Cells run left to right, then down. In the portrait bag, i = 13 with 12 columns is column 1 of
// row 1, so its y is 1042 + 72 + 0 + 9 = 1123. The vertical step is size, gapY and extraY
// together.
JSONArray TradeModel::grid(double x, double y, int columns, int rows, double size, double gapX,
                           double gapY, double extraY) {
  JSONArray out;
  const int n = columns * rows;
  for (int i = 0; i < n; ++i) {
    out.put(rect(x + (i % columns) * (size + gapX), y + (i / columns) * (size + gapY + extraY),
                 size, size));
  }
  return out;
}

// The column gap is what the cells leave free, shared out so that the last column ends at x + w:
// (455 - 4 * 100) / 3 is about 18.3. This needs at least two columns. The tail height is passed as
// the grid's row gap, which reserves the strip below each cell.
JSONObject TradeModel::side(double x, double w, double nameTop, double nameHeight,
                            double statusWidth, double cellsTop, int columns, int rows, double cell,
                            double tail, double rowGap, double goldTop, double goldHeight,
                            double goldLabelWidth) {
  const JSONArray cells =
      grid(x, cellsTop, columns, rows, cell, (w - columns * cell) / (columns - 1), tail, rowGap);
  JSONArray tails;
  for (int i = 0; i < cells.length(); ++i) {
    const JSONArray c = cells.optJSONArray(i);
    // Each tail lies directly under its cell and has the same index in its array.
    tails.put(rect(c.optDouble(0, 0), c.optDouble(1, 0) + cell, cell, tail));
  }
  JSONObject out;
  out.put("name", rect(x, nameTop, w - statusWidth - 10, nameHeight));
  out.put("status", rect(x + w - statusWidth, nameTop + 1, statusWidth, nameHeight - 2));
  out.put("cells", cells);
  out.put("tails", tails);
  out.put("goldLabel", rect(x, goldTop, goldLabelWidth, goldHeight));
  // The 8 pixels after the label come off the width too, so the field ends at the side's right
  // edge: 188 + 337 = 525 = 70 + 455.
  out.put("gold", rect(x + goldLabelWidth + 8, goldTop, w - goldLabelWidth - 8, goldHeight));
  return out;
}

// All ten arguments are ints, so a swapped pair compiles without complaint; keep calls in the
// order of the keys below.
JSONObject TradeModel::text(int name, int status, int tail, int gold, int bag, int carried,
                            int count, int button, int page, int message) {
  JSONObject out;
  out.put("name", name);
  out.put("status", status);
  out.put("tail", tail);
  out.put("gold", gold);
  out.put("bag", bag);
  out.put("carried", carried);
  out.put("count", count);
  out.put("button", button);
  out.put("page", page);
  out.put("message", message);
  return out;
}

// Both branches must fill the same keys, so that the window reads one set of names in either
// orientation.
JSONObject TradeModel::layout(bool portrait) {
  JSONObject bag;
  JSONObject out;
  if (portrait) {
    bag.put("title", rect(70, 990, 440, 44));
    bag.put("carriedLabel", rect(520, 990, 96, 44));
    bag.put("carried", rect(620, 990, 206, 44));
    // A bag page has 12 * 2 = 24 cells here but 7 * 5 = 35 in the other layout.
    bag.put("cells", grid(70, 1042, 12, 2, 72, 97.0 / 11.0, 0, 9));
    bag.put("prev", rect(834, 991, 64, 42));
    bag.put("page", rect(898, 990, 68, 44));
    bag.put("next", rect(966, 991, 64, 42));
    out.put("size", pairOf(1101, 1428));
    // 4 * 5 cells here and 5 * 4 in the other layout both give 20, one for each line MAX_LINES
    // allows. Raising that limit needs more cells in both.
    out.put("mine", side(70, 455, 128, 48, 190, 186, 4, 5, 100, 40, 8, 926, 48, 110));
    out.put("theirs", side(576, 455, 128, 48, 190, 186, 4, 5, 100, 40, 8, 926, 48, 110));
    out.put("bag", bag);
    out.put("confirm", rect(236.5, 1228, 300, 84));
    out.put("cancel", rect(564.5, 1228, 300, 84));
    out.put("message", rect(80, 520, 941, 110));
    out.put("accept", rect(220.5, 690, 300, 90));
    out.put("decline", rect(580.5, 690, 300, 90));
    // This overlaps both accept and decline, so it cannot be shown together with them.
    out.put("leave", rect(400.5, 690, 300, 90));
    out.put("text", text(30, 24, 24, 26, 26, 22, 20, 32, 24, 38));
  } else {
    bag.put("title", rect(1100, 150, 500, 44));
    bag.put("carriedLabel", rect(1100, 198, 92, 38));
    bag.put("carried", rect(1200, 198, 400, 38));
    bag.put("cells", grid(1100, 246, 7, 5, 62, 11, 0, 8));
    bag.put("prev", rect(1232, 600, 70, 46));
    bag.put("page", rect(1310, 600, 80, 46));
    bag.put("next", rect(1398, 600, 70, 46));
    out.put("size", pairOf(1672, 941));
    out.put("mine", side(70, 485, 150, 44, 190, 202, 5, 4, 88, 34, 6, 714, 44, 100));
    out.put("theirs", side(583, 485, 150, 44, 190, 202, 5, 4, 88, 34, 6, 714, 44, 100));
    out.put("bag", bag);
    // Confirm and cancel are centred under the two sides, not the plate: 255 to 883 and 70 to 1068
    // share the middle 569.
    out.put("confirm", rect(255, 770, 300, 66));
    out.put("cancel", rect(583, 770, 300, 66));
    out.put("message", rect(160, 330, 1352, 140));
    out.put("accept", rect(496, 560, 320, 90));
    out.put("decline", rect(856, 560, 320, 90));
    out.put("leave", rect(676, 560, 320, 90));
    out.put("text", text(28, 22, 22, 24, 24, 20, 18, 30, 22, 38));
  }
  return out;
}

// The result has four elements even for a null array, which lets icon, mark and count index it
// unchecked. NaN keeps a missing number apart from a real 0.
std::vector<float> TradeModel::box(const JSONArray& array) {
  std::vector<float> out(4, std::numeric_limits<float>::quiet_NaN());
  if (!array) return out;
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<float>(array.optDouble(i, std::numeric_limits<double>::quiet_NaN()));
  }
  return out;
}

// Insets the box by 14% of its width, rounded to a whole number: a 62 by 62 cell gets k = 9 and an
// icon of 44 by 44.
std::vector<float> TradeModel::icon(const std::vector<float>& b) {
  const float k = std::floor(0.14f * b[2] + 0.5f);
  return {b[0] + k, b[1] + k, b[2] - 2 * k, b[3] - 2 * k};
}

// Sits in the upper right corner, with every offset scaled by the width: for a cell of 100 it
// spans x 58 to 96 and y 4 to 40.
std::vector<float> TradeModel::mark(const std::vector<float>& b) {
  return {b[0] + 0.58f * b[2], b[1] + 0.04f * b[2], 0.38f * b[2], 0.36f * b[2]};
}

// A strip along the bottom: at height 100 it runs from 64 to 96, leaving 4 below.
std::vector<float> TradeModel::count(const std::vector<float>& b) {
  return {b[0] + 4, b[1] + b[3] - 0.36f * b[3], b[2] - 10, 0.32f * b[3]};
}

int TradeModel::pages(int count, int perPage) {
  if (perPage <= 0) return 1;
  // Rounds up: 25 items at 24 a page give 48 / 24 = 2. The sum is made in 64 bits because it could
  // overflow an int. No items give 0, which is raised to 1 below.
  const long long n = (static_cast<long long>(count) + perPage - 1) / perPage;
  return n < 1 ? 1 : static_cast<int>(n);
}

}  // namespace orvek
