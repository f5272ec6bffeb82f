#pragma once
// The merchant shop window: the player buys from a merchant, and sells to
// one, for gold. A class of static functions: everything the window
// remembers is the shop state of Shops, so every change throws the board
// away and draws it again from that state (Shops::renderShop).
//
// Merchant kinds by "role": "potions" (buy and sell, a potions and a runes
// list), "food" (buy only, no category column, its own name as title),
// "seller" (the dealer: buy and sell, categories and the filter panel) and
// any other (the general merchant: as the dealer, buy only).
//
// UI thread only. The frame: RoyalShop.cpp; the list: RoyalShopList.cpp;
// the filter panel and its choosers: RoyalShopFilters.cpp; the detail panel
// and the bulk sale: RoyalShopDetail.cpp.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "droid/content/looper.h"
#include "droid/data/json.h"

namespace droid {
class EditText;
class View;
}  // namespace droid

namespace orvek {

class CartoonBoard;
class Shops;

class RoyalShop {
 public:
  RoyalShop() = delete;

  enum class Kind { Potions, Food, Dealer, General };
  static Kind kind(const droid::JSONObject& interaction);

  // --- The frame -----------------------------------------------------------------------

  // Builds the window for the current state and shows it under "shop".
  static void render(Shops* shops, const droid::JSONObject& interaction);
  // The merchant's portrait, name and greeting.
  static void merchant(Shops* shops, CartoonBoard* board, const droid::JSONObject& interaction);
  // The search field (tag "shop.query") and its clear button.
  static void search(Shops* shops, CartoonBoard* board, int x, int y, int width, int height);
  // Widens the chooser row at design x, each chooser w wide and gap apart,
  // leftwards into the search field until its captions fit it at the
  // smallest size, in equal shares or sharing it; false, changing nothing,
  // where they never do.
  static bool borrow(CartoonBoard* board, const std::vector<std::shared_ptr<droid::View>>& row,
                     int x, int w, int gap);
  static void tab(CartoonBoard* board, const std::string& text, const droid::Runnable& action,
                  int x, int y, int width, int height, bool selected, const std::string& tag);
  // The state operations; each ends with renderShop.
  static void mode(Shops* shops, bool selling);
  static void clearMarks(Shops* shops);
  static void reset(Shops* shops);

  // --- The filter panel ----------------------------------------------------------------

  // On a board lengthened for a small screen (CartoonBoard::lengthen) the
  // choosers take a row of their own under the search field, the list
  // below moved down by it, and the rest of the added height goes to the
  // list's rows and the detail panel. The design pixels of that row.
  static constexpr int CHOOSER_ROW = 66;

  // The search field, the level, class and type choosers and the clear
  // button, for all rows of the tab shown.
  static void filters(Shops* shops, CartoonBoard* board,
                      const std::vector<droid::JSONObject>& rows);
  // A drop-down button (tag "shop.filter." + name) whose list dialog hands
  // the chosen index to onChoice, then returns to the first page with
  // nothing selected. Gives the button.
  static std::shared_ptr<droid::View> chooser(Shops* shops, CartoonBoard* board,
                                              const std::string& caption,
                                              const std::vector<std::string>& options,
                                              std::function<void(int)> onChoice, int x, int y,
                                              int w, const std::string& name);

  // --- The detail panel and the bulk sale ---------------------------------------------

  // The selected row's detail in the rectangle: what it is, its unit price
  // and total, the load it adds, the quantity field with its steps and the
  // button that sends "buy" or "sell".
  // In portrait and on a lengthened board the prices, the quantity and the
  // button follow what the item shows, and the panel ends under them, short
  // of `h` where the item shows little. Gives the design height used.
  static int detail(Shops* shops, CartoonBoard* board, const droid::JSONObject& interaction,
                    const droid::JSONObject& row, int x, int y, int w, int h);
  // Steps the quantity in the field by `step`, kept within 1..limit; text
  // that is no valid quantity counts as 1.
  static void adjust(droid::EditText* field, int step, long long limit);
  // The most units of the row the player can pay for and carry, at most
  // 10000; 0 when one unit is out of reach.
  static long long buyMaximum(Shops* shops, const droid::JSONObject& row, long long unitPrice);
  // The marked rows' sale in one "sell": the marking button, or while
  // marking the cancel and confirm buttons (the rows are the whole list).
  static void bulk(Shops* shops, CartoonBoard* board, const droid::JSONObject& interaction,
                   const std::vector<droid::JSONObject>& rows, int x, int y, int w);
  // The sale lines and their total of the marked rows; a row without a
  // positive "quantity" or a usable "sellPrice" is left out, and a sum past
  // the largest amount is `overflow` (total then meaningless).
  struct Sale {
    droid::JSONArray lines;
    long long pieces = 0;  // the items of all lines, saturated
    long long total = 0;
    bool overflow = false;
  };
  static Sale sale(const std::vector<droid::JSONObject>& rows,
                   const std::vector<std::string>& marks);

  // --- The list ------------------------------------------------------------------------

  // The category keys of the column; SOON stands for one to come.
  static const std::vector<std::string> CATEGORIES;
  static const std::string SOON;
  // The row's category by its "slot", else "consumables" or "misc".
  static std::string category(const droid::JSONObject& row);
  static bool inCategory(const droid::JSONObject& row, const std::string& key);
  static std::string categoryName(Shops* shops, const std::string& key);
  // The row's icon at (x, y), size × size.
  static void icon(CartoonBoard* board, const droid::JSONObject& row, int x, int y, int size);
  // Turns the page by `step`; a selection moves to the new page's first row.
  static void move(Shops* shops, int step, const std::vector<droid::JSONObject>& rows,
                   int pageSize);

  // What the list of one render works out before any view is placed.
  struct List {
    Kind kind = Kind::General;
    bool selling = false;
    bool consumables = true;
    std::vector<droid::JSONObject> rows;
    std::vector<droid::JSONObject> filtered;
    int selected = -1;
    int gridX = 0;
    int gridY = 0;
    int gridW = 0;
    int gridH = 0;
    int columns = 1;
    int rowsPerPage = 1;
    int pageSize = 1;
    int pages = 1;
    int page = 0;
  };
  // Steps one to six of the list: the rows, the filter, the selection and
  // the page; writes the category, the selection and the page back. A
  // dealer's or general merchant's board lengthened by `added` design
  // pixels gives them to its grid, below the choosers' own row.
  static List list(Shops* shops, const droid::JSONObject& interaction, Kind kind, bool portrait,
                   int added);
  // The category column, the row cells, the empty text and the paging bar.
  static void placeList(Shops* shops, CartoonBoard* board, const List& list);
};

}  // namespace orvek
