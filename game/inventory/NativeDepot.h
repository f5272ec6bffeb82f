#pragma once
// The depot window of a bank: its depot tab lists what is stored (and,
// inside a stored bag, that bag's contents), its bag tab what the player
// carries unequipped. Both share a search field, a paged grid of item cells
// adapted to the screen, a pager and the detail panel of the selected entry;
// the bag tab adds a multi-select mode that stores every marked item at
// once, and a stored entry dragged onto the inventory beside the window is
// withdrawn into the cell it lands on. Static functions only: what outlasts
// one drawing lives in the shop state (Shops). UI thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "droid/content/looper.h"
#include "droid/data/json.h"

namespace droid {
class EditText;
class TextView;
class View;
}  // namespace droid

namespace orvek {

class InventoryHost;
class NativeInventory;
class ReferenceWindow;
class Shops;

class NativeDepot {
 public:
  NativeDepot() = delete;

  // The icons of the bag tab and of the depot tab.
  static const std::string BAG;
  static const std::string CHEST;

  // --- The window -------------------------------------------------------------------
  // Builds and shows the whole window under the key "depot". A layout the
  // grids cannot be adapted from is IllegalStateException "Layout da
  // interface inválido"; a missing box "Reference UI layout is missing: "
  // + its key.
  static void render(InventoryHost* activity, const droid::JSONObject& interaction);
  // One tab of the tab row, in the sub-box of the tabs box.
  static void tab(InventoryHost* activity, ReferenceWindow* window, const droid::JSONObject& tabs,
                  const std::string& box, bool active, const std::string& icon,
                  const std::string& caption, const std::string& tag, droid::Runnable action);
  // Opens the stored container one level deeper.
  static void open(InventoryHost* activity, const std::string& id);
  // One level up; only offered inside a container.
  static void up(InventoryHost* activity);
  // Clears the search and the selection, page 0, then draws again.
  static void navigate(InventoryHost* activity);
  // Decomposed, marks removed, lower case in the root locale.
  static std::string fold(const std::string& text);
  // "×" and the localised whole number.
  static std::string units(InventoryHost* activity, long long count);
  // A container that can be opened: "contents", a "containerSize" above 0
  // or the "slot" "bag".
  static bool backpack(const droid::JSONObject& entry);

  // --- The grid ---------------------------------------------------------------------
  // How many items of the size fit in the length at least 8 apart (at most
  // `most`, at least one) and the gap that spreads them.
  static std::vector<double> fit(double length, double size, double gap, int32_t most);
  // A copy of the layout grid scaled so that its icon area reaches the
  // wanted edge, cut to the columns and rows that still fit above the
  // pager. JSONException for a missing or mistyped key; IllegalStateException
  // "Layout da interface inválido" for a grid that cannot be laid out.
  static droid::JSONObject grid(const droid::JSONObject& grid, const droid::JSONObject& pager,
                                double wanted);
  // Cells per page of an adapted grid.
  static int32_t pageSize(const droid::JSONObject& grid);
  // An icon and a caption centred as one group in [x, y, width, height];
  // returns the caption.
  static std::shared_ptr<droid::TextView> group(
      InventoryHost* activity, ReferenceWindow* window, const std::string& icon, float iconWidth,
      float iconHeight, float gap, const std::string& caption, const droid::JSONObject& style,
      const std::vector<float>& rect, std::optional<int> colour);

  // --- The entries ------------------------------------------------------------------
  // The rows the tab lists: filtered by the search and sorted by name
  // (collator of the language), then by id; a carried row that cannot be
  // put in the language is left out and told once.
  static std::vector<droid::JSONObject> entries(InventoryHost* activity,
                                                const droid::JSONObject& interaction, bool bagTab);
  // The stored rows of the folder the path names, unfiltered, in order.
  static std::vector<droid::JSONObject> storedEntries(const droid::JSONObject& interaction,
                                                      const std::vector<std::string>& path);
  // The drop of a stored entry dragged out of the grid: "depot" "withdraw"
  // into the inventory place under the screen point, after the amount
  // dialog; nothing over no place.
  static void withdraw(InventoryHost* activity, NativeInventory* inventory,
                       const droid::JSONObject& interaction, const droid::JSONObject& entry,
                       float x, float y);

  // --- The detail panel -------------------------------------------------------------
  // Draws the panel of the entry into the layout's "detail" box; `store` on
  // the bag tab.
  static void details(InventoryHost* activity, ReferenceWindow* window,
                      const droid::JSONObject& detail, const droid::JSONObject& entry,
                      const droid::JSONObject& interaction, bool store);

 private:
  // The steps of render.
  struct Page;
  static void trimPath(Shops& shops, const droid::JSONArray& depot);
  static void tabRow(InventoryHost* activity, ReferenceWindow* w, const droid::JSONObject& layout,
                     bool bag, bool nested);
  static void spaceUsed(InventoryHost* activity, ReferenceWindow* w,
                        const droid::JSONObject& layout, const droid::JSONObject& interaction);
  static void searchBox(InventoryHost* activity, ReferenceWindow* w,
                        const droid::JSONObject& layout);
  static void cells(const Page& page);
  static std::shared_ptr<droid::View> cellHit(const Page& cells, const droid::JSONObject& entry,
                                              int64_t index, float x, float y, float c,
                                              bool isMarked);
  static droid::JSONObject pagerRow(InventoryHost* activity, ReferenceWindow* w,
                                    const droid::JSONObject& layout,
                                    const std::vector<droid::JSONObject>& rows, int32_t page,
                                    int64_t pages);
  static void pickBar(InventoryHost* activity, ReferenceWindow* w, const droid::JSONObject& pager,
                      const std::vector<droid::JSONObject>& rows, bool marking,
                      const std::string& entityId);
  static void backAction(InventoryHost* activity, ReferenceWindow* w, bool marking, bool nested);
  static void emptyNote(InventoryHost* activity, ReferenceWindow* w,
                        const droid::JSONObject& layout, bool bag, bool nested);
  // The steps of details.
  static void heldLine(InventoryHost* activity, ReferenceWindow* w, const droid::JSONObject& detail,
                       const droid::JSONObject& entry, bool store, long long q,
                       const std::string& id);
  static std::shared_ptr<droid::View> tradeButton(InventoryHost* activity, ReferenceWindow* w,
                                                  const droid::JSONObject& trade,
                                                  const droid::JSONObject& interaction,
                                                  const std::shared_ptr<droid::EditText>& field,
                                                  const std::string& caption,
                                                  const std::vector<float>& rect, bool store,
                                                  long long q, const std::string& id);
  static std::shared_ptr<droid::Runnable> tradeRefresh(
      InventoryHost* activity, ReferenceWindow* w, const std::shared_ptr<droid::EditText>& field,
      const std::shared_ptr<droid::TextView>& total, const std::shared_ptr<droid::View>& tradeArea,
      const std::vector<float>& rect, long long q);
};

// The values as a JSON array of numbers, in order.
droid::JSONArray numbers(const std::vector<double>& values);

}  // namespace orvek
