// The depot's model: the search folding, the container test, the grid's
// adaptation to the screen and the rows each tab lists.
#include "game/inventory/NativeDepot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "droid/lang/casemap.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/text.h"
#include "droid/lang/unicode.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/features/Shops.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/inventory/InventoryHost.h"
#include "game/inventory/ItemRows.h"
#include "game/session/GameState.h"

namespace orvek {

namespace {

using droid::JSONArray;
using droid::JSONObject;

[[noreturn]] void refused() { throw droid::IllegalStateException("Layout da interface inválido"); }

}  // namespace

droid::JSONArray numbers(const std::vector<double>& values) {
  JSONArray array;
  for (const double v : values) array.put(v);
  return array;
}

// Decomposing must come first: a precomposed letter has no separate mark to strip. "Poção" becomes
// "pocao", so it matches a search typed without accents. The root locale keeps the result
// independent of the device language, such as Turkish with its dotless i.
std::string NativeDepot::fold(const std::string& text) {
  return droid::jstr::toLowerCase(droid::jstr::stripMarks(droid::jstr::normalizeNFD(text)),
                                  droid::Locale::ROOT);
}

std::string NativeDepot::units(InventoryHost* activity, long long count) {
  return "\u00D7" + activity->inventoryContext().i18n->integer(count);
}

bool NativeDepot::backpack(const JSONObject& entry) {
  // The key alone is enough, so a container whose contents are empty can still be opened.
  if (entry.has("contents")) return true;
  if (intOf(entry, "containerSize", 0) > 0) return true;
  return entry.optString("slot") == "bag";
}

std::vector<double> NativeDepot::fit(double length, double size, double gap, int32_t most) {
  // n items with gaps of 8 need n * size + (n - 1) * 8, hence the 8 added on both sides. Length
  // 300 and size 64 give 308 / 72, so 4 items, with 44 left over for 3 gaps: the gap is 14.67 or
  // the given one, whichever is smaller.
  double n = std::floor((length + 8) / (size + 8));
  n = std::min(n, static_cast<double>(most));
  // One item has no gap to spread, and n - 1 would divide by zero. The answer is 1 even when the
  // length is shorter than the item.
  if (n > 1) return {n, std::min(gap, (length - size * n) / (n - 1))};
  return {1, gap};
}

// Finds the scale o, writes the enlarged cell, then fits the counts again by layout form: a
// centred row, explicit cells, or an origin with steps. Measurements are read from layoutGrid and
// written to the copy, so the later steps still see the unscaled sizes.
JSONObject NativeDepot::grid(const JSONObject& layoutGrid, const JSONObject& pager, double wanted) {
  // A deep copy: the layout itself never changes.
  JSONObject copy(layoutGrid.toString());
  const double c = layoutGrid.getDouble("cell");
  double inset = layoutGrid.getDouble("iconInset");
  // Keeps the icon area, the divisor of the scale below, above zero; written negated so that NaN
  // is refused too.
  if (!(c > 2 * inset)) refused();
  const JSONArray R = layoutGrid.getJSONObject("price").getJSONArray("rect");
  const double r0 = R.getDouble(0), r1 = R.getDouble(1), r2 = R.getDouble(2), r3 = R.getDouble(3);
  // How far the price reaches below the cell: a cell of 100 with a price at y 104 and height 20
  // gives 24.
  const double e = r1 + r3 - c;
  const double bottom =
      std::min(pager.getJSONArray("next").getDouble(1), pager.getJSONArray("prev").getDouble(1)) -
      8;
  const bool centred = layoutGrid.has("centerX");
  const bool explicitCells = !layoutGrid.has("origin") && layoutGrid.has("cells");
  double top;
  if (layoutGrid.has("origin")) {
    top = layoutGrid.getJSONArray("origin").getDouble(1);
  } else if (layoutGrid.has("cells")) {
    top = std::numeric_limits<double>::infinity();
    const JSONArray cells = layoutGrid.getJSONArray("cells");
    for (int i = 0; i < cells.length(); ++i)
      top = std::min(top, cells.getJSONArray(i).getDouble(1));
  } else {
    top = layoutGrid.getDouble("y");
  }
  // Cells grow but never shrink. A cell of 80 with inset 8 has an icon area of 64; a wanted 96
  // gives 1.5, so cell 120 and inset 12.
  double o = std::max(wanted / (c - 2 * inset), 1.0);
  double t;
  if (centred) {
    // The largest scale at which the row and its price still end above the pager. It may cap o,
    // and the icon then stays smaller than wanted.
    const double u = (bottom - top - e) / c;
    o = std::min(u, o);
    if (o > 1) {
      t = c * o;
      inset = inset * o;
    } else {
      o = 1;
      t = c;
    }
  } else {
    t = c * o;
    inset = inset * o;
  }
  copy.put("cell", t);
  copy.put("iconInset", inset);
  copy.put("icon", std::min(t - 2 * inset, wanted));
  // The price's height stays and its top moves down by the cell's growth, so it still reaches e
  // below the cell and e holds for the new size.
  copy.getJSONObject("price").put("rect", numbers({r0 * o, r1 + t - c, r2 * o, r3}));
  // Nothing grew, so the original positions and counts still fit as they are.
  if (o == 1) return copy;
  if (centred) {
    const int n = intAt(layoutGrid, "perPage");
    const double step = layoutGrid.getDouble("step");
    const std::vector<double> f = fit((n - 1) * step + c, t, step - c, n);
    copy.put("step", t + f[1]);
    copy.put("perPage", static_cast<int32_t>(f[0]));
    return copy;
  }
  double x0, y0, stepX, stepY;
  int columns, rows;
  if (explicitCells) {
    // The sets sort and drop duplicates: their sizes are the column and row counts, their first
    // values the origin. The step comes from the first two values, so even spacing is assumed.
    std::set<double> xs, ys;
    const JSONArray cells = layoutGrid.getJSONArray("cells");
    for (int i = 0; i < cells.length(); ++i) {
      const JSONArray cell = cells.getJSONArray(i);
      xs.insert(cell.getDouble(0));
      ys.insert(cell.getDouble(1));
    }
    // Without two of each there is no step to take.
    if (xs.size() < 2 || ys.size() < 2) refused();
    x0 = *xs.begin();
    y0 = *ys.begin();
    stepX = *std::next(xs.begin()) - x0;
    stepY = *std::next(ys.begin()) - y0;
    columns = static_cast<int>(xs.size());
    rows = static_cast<int>(ys.size());
  } else {
    const JSONArray origin = layoutGrid.getJSONArray("origin");
    x0 = origin.getDouble(0);
    y0 = origin.getDouble(1);
    columns = intAt(layoutGrid, "columns");
    rows = intAt(layoutGrid, "rows");
    stepX = layoutGrid.getDouble("stepX");
    stepY = layoutGrid.getDouble("stepY");
    if (columns < 1) refused();
  }
  const double W = (columns - 1) * stepX + c;
  const std::vector<double> fx = fit(W, t, stepX - c, columns);
  // A row takes the cell plus its price overhang, and the height runs down to the pager, not just
  // to the old last row.
  const std::vector<double> fy = fit(bottom - y0, t + e, stepY - c - e, rows);
  const int U = static_cast<int>(fx[0]), V = static_cast<int>(fy[0]);
  const double stepX2 = t + fx[1], stepY2 = t + e + fy[1];
  // Centres the remaining columns in the old width. Four cells of 80 at step 90 span 350; at 120
  // only two fit, taking 250 with a gap of 10, so the grid starts 50 further right.
  const double X0 = x0 + (W - ((U - 1) * fx[1] + U * t)) * 0.5;
  if (explicitCells) {
    JSONArray cells;
    for (int r = 0; r < V; ++r) {
      for (int k = 0; k < U; ++k)
        cells.put(droid::Obj(numbers({X0 + k * stepX2, y0 + r * stepY2})));
    }
    copy.put("cells", droid::Obj(cells));
  } else {
    copy.put("origin", droid::Obj(numbers({X0, y0})));
    copy.put("columns", U);
    copy.put("rows", V);
    copy.put("stepX", stepX2);
    copy.put("stepY", stepY2);
  }
  return copy;
}

int32_t NativeDepot::pageSize(const JSONObject& grid) {
  if (const JSONArray cells = grid.optJSONArray("cells")) return cells.length();
  if (grid.has("perPage")) return intOf(grid, "perPage", 0);
  // Widened before multiplying so that large counts cannot overflow int, then clamped to the
  // return type.
  const long long cells =
      static_cast<long long>(intOf(grid, "columns", 0)) * intOf(grid, "rows", 0);
  return static_cast<int32_t>(std::clamp<long long>(cells, INT32_MIN, INT32_MAX));
}

// Only the ends of the path are used: the first id picks the depot row, the last picks from its
// contents the rows naming it as "container". For a path of A then B, the rows come from A's
// contents where the container is B, so contents holds nested levels in one flat list.
std::vector<JSONObject> NativeDepot::storedEntries(const JSONObject& interaction,
                                                   const std::vector<std::string>& path) {
  const std::vector<JSONObject> rows = Json::list(Json::array(interaction, "depot"));
  if (path.empty()) return rows;
  JSONObject outer;
  for (const JSONObject& row : rows) {
    if (row.optString("id") == path.front()) {
      outer = row;
      break;
    }
  }
  std::vector<JSONObject> found;
  for (const JSONObject& row : Json::list(Json::array(outer, "contents"))) {
    if (row.optString("container") == path.back()) found.push_back(row);
  }
  return found;
}

std::vector<JSONObject> NativeDepot::entries(InventoryHost* activity, const JSONObject& interaction,
                                             bool bagTab) {
  CommandContext& context = activity->inventoryContext();
  Shops& shops = activity->shopState();
  const std::string needle = fold(shops.depotSearch);
  std::vector<JSONObject> rows;
  if (bagTab) {
    // Carried rows are localised before the search, so it matches the name the player sees. Stored
    // rows are matched on the name they arrive with.
    const auto localize = [&context](const JSONObject& row) { return context.ownedItem(row); };
    for (const JSONObject& row : Json::list(Json::array(context.state().player(), "inventory"))) {
      if (row.optBoolean("equipped", false)) continue;
      // A row the language cannot be put on costs only itself.
      const JSONObject shown = ItemRows::shaped(activity, row, "Bag", localize);
      if (shown && fold(shown.optString("name")).find(needle) != std::string::npos) {
        rows.push_back(shown);
      }
    }
  } else {
    for (const JSONObject& row : storedEntries(interaction, shops.depotPath)) {
      if (fold(row.optString("name")).find(needle) != std::string::npos) rows.push_back(row);
    }
  }
  const droid::Collator collator =
      droid::Collator::getInstance(droid::Locale(context.i18n->code()));
  std::stable_sort(rows.begin(), rows.end(), [&](const JSONObject& a, const JSONObject& b) {
    const int names = collator.compare(a.optString("name"), b.optString("name"));
    if (names != 0) return names < 0;
    // Names the collator holds equal are ordered by id, which keeps entries from changing places
    // between redraws, as paging needs.
    return droid::jstr::compareTo(a.optString("id"), b.optString("id")) < 0;
  });
  return rows;
}

}  // namespace orvek
