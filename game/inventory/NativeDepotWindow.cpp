// The depot window: tabs, used space, search, the paged cell grid, the
// pager with the pick bar or the detail panel, and the actions that change
// the depot state and draw again.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>

#include "droid/lang/exceptions.h"
#include "droid/view/edit_text.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/diag/FailureLog.h"
#include "game/features/Shops.h"
#include "game/hud/NativeHud.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/NativeDrag.h"
#include "game/input/PlayerCommands.h"
#include "game/inventory/InventoryHost.h"
#include "game/inventory/ItemRows.h"
#include "game/inventory/NativeDepot.h"
#include "game/inventory/NativeInventory.h"
#include "game/inventory/NativePick.h"
#include "game/session/ActionSender.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/trade/NativeShop.h"
#include "game/ui/CartoonPalette.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/ui/ReferenceWindow.h"

namespace orvek {

// NativeHud::KIT + "hud-btn-bag.webp", written out: a static of another
// file may not be made yet while this one is.
const std::string NativeDepot::BAG = "/game-assets/reference-ui-v3/hud-btn-bag.webp";
// Stands for the depot side: its tab and the button that stores. The bag picture marks the bag tab
// and the button that takes.
const std::string NativeDepot::CHEST = "/game-assets/loot-ui-v1/chest.webp";

namespace {

using droid::JSONArray;
using droid::JSONObject;

constexpr int kDoneAction = 6;

droid::Obj tag(const std::string& text) { return droid::Obj(text); }

// A count of the interaction as a 32-bit number, held at that range's ends.
int32_t count(const JSONObject& interaction, const std::string& key) {
  // The clamp comes before the cast, so 5000000000 becomes 2147483647 instead of wrapping to an
  // unrelated number.
  return static_cast<int32_t>(
      std::clamp<long long>(interaction.optLong(key, 0), INT32_MIN, INT32_MAX));
}

// An action of the window: it changes the state and draws again, as its
// own failure boundary.
droid::Runnable act(InventoryHost* activity, std::function<void(Shops&)> change) {
  CommandContext* context = &activity->inventoryContext();
  // The owner is watched weakly so that a press arriving after it is gone ends before the plain
  // pointers are touched.
  const std::weak_ptr<GameContext> owner = context->weak_from_this();
  return droid::Runnable([owner, activity, context, change = std::move(change)] {
    if (owner.expired()) return;
    try {
      Shops& shops = activity->shopState();
      // A change edits the state and nothing more, since the redraw follows here. If it throws,
      // the redraw is skipped and the dialog is closed, so steps placed after a failing call do
      // not happen.
      change(shops);
      shops.renderShop();
    } catch (const std::exception& e) {
      FailureLog::record(context, "game", e);
      context->windows().closeDialog();
    }
  });
}

// Called from a catch block with the current exception, so the layout error still carries what
// went wrong.
[[noreturn]] void invalid(const std::exception_ptr& cause) {
  throw droid::IllegalStateException("Layout da interface inválido", cause);
}

// The layout is kept by kind and then by orientation, so "shop" on an upright window is read from
// shop, portrait.
JSONObject variant(const JSONObject& document, const std::string& kind, bool portrait) {
  return ReferenceWindow::o(ReferenceWindow::o(document, kind),
                            portrait ? "portrait" : "landscape");
}

}  // namespace

// The new container goes on the end of the path, where `up`, the first tab and the back action
// take it off again.
void NativeDepot::open(InventoryHost* activity, const std::string& id) {
  activity->shopState().depotPath.push_back(id);
  navigate(activity);
}

void NativeDepot::up(InventoryHost* activity) {
  Shops& shops = activity->shopState();
  // At the top level there is nothing to take off, but the list state is still reset and drawn.
  if (!shops.depotPath.empty()) shops.depotPath.pop_back();
  shops.depotSearch.clear();
  shops.depotSelected.clear();
  shops.depotPage = 0;
  shops.renderShop();
}

// Leaves the path to the caller, which must have changed it already. Search, selection and page
// belong to the list being left and would point into the wrong one.
void NativeDepot::navigate(InventoryHost* activity) {
  Shops& shops = activity->shopState();
  shops.depotSearch.clear();
  shops.depotSelected.clear();
  shops.depotPage = 0;
  shops.renderShop();
}

std::shared_ptr<droid::TextView> NativeDepot::group(
    InventoryHost*, ReferenceWindow* window, const std::string& icon, float iconWidth,
    float iconHeight, float gap, const std::string& caption, const JSONObject& style,
    const std::vector<float>& rect, std::optional<int> colour) {
  // The width is measured at the style's own size, and the other widths are derived from it in
  // proportion.
  const float tw = window->measure(caption, style);
  // The 24 is kept free beside icon, gap and caption. In a box 200 wide with an icon of 30 and a
  // gap of 6, the caption has 140.
  const float room = rect.at(2) - iconWidth - gap - 24;
  const float natural = window->px(style);
  float size = natural;
  // A caption 175 wide at size 20 in a room of 140 is drawn at 20 * 140 / 175 = 16. An empty
  // caption keeps its size and avoids a division by zero.
  if (tw > room && tw > 0) size = natural * room / tw;
  // However small the window is drawn, the caption keeps the smallest size
  // where the tab's room holds it.
  const float least = static_cast<float>(NativeGameplayWindows::SMALLEST);
  // The size is raised when the caption at the smallest size still fits. Otherwise it stays
  // smaller, so that the caption does not leave the box.
  if (size < least && natural > 0 && tw * least / natural <= room) size = least;
  const float shown = natural > 0 ? tw * size / natural : tw;
  // Icon, gap and caption are centred as one block, which is why the shrunken width is used and
  // not the measured one.
  const float x = rect.at(0) + (rect.at(2) - (iconWidth + gap + shown)) * 0.5f;
  window->icon(Json::obj("id", icon, "icon", icon), x,
               rect.at(1) + (rect.at(3) - iconHeight) * 0.5f, iconWidth, iconHeight);
  const std::string left = "left";
  // Points into the parameter, which lives as long as this call. Without a colour, none is passed
  // over the style's own.
  const int* over = colour ? &*colour : nullptr;
  auto label = window->label(caption, style, x + iconWidth + gap, rect.at(1), shown + 4, rect.at(3),
                             over, &left);
  label->setAutoSizeTextTypeWithDefaults(0);
  // The lower bound matters for a box narrower than its icon and margins, where the room and so
  // the worked-out size would be negative.
  label->setTextSize(0, std::max(1.0f, size));
  return label;
}

// Draws the art, then picture and caption, and last the hit area over the whole box, so a press
// anywhere on the tab counts.
void NativeDepot::tab(InventoryHost* activity, ReferenceWindow* window, const JSONObject& tabs,
                      const std::string& box, bool active, const std::string& icon,
                      const std::string& caption, const std::string& tagText,
                      droid::Runnable action) {
  const std::vector<float> rect = ReferenceWindow::box(ReferenceWindow::list(tabs, box));
  const JSONObject style = ReferenceWindow::o(window->arts, "tab");
  window->art3(style.optString(active ? "active" : "inactive"), rect[0], rect[1], rect[2], rect[3],
               ReferenceWindow::list(style, "slice"));
  const JSONObject text = ReferenceWindow::o(tabs, "text");
  const int colour = ReferenceWindow::color(text.optString(active ? "color" : "inactiveColor"));
  const JSONArray iconSize = ReferenceWindow::list(tabs, "icon");
  group(activity, window, icon, static_cast<float>(iconSize.optDouble(0, 0)),
        static_cast<float>(iconSize.optDouble(1, 0)), static_cast<float>(tabs.optDouble("gap", 0)),
        caption, text, rect, colour);
  auto hit = window->hit(rect, caption, std::move(action));
  hit->setTag(tag(tagText));
  // The active tab is marked as selected on the hit area too, so the state is not told by art and
  // colour alone.
  hit->setSelected(active);
}

// What the cells of one drawn page share.
struct NativeDepot::Page {
  InventoryHost* activity;
  CommandContext* context;
  ReferenceWindow* w;
  // This and the other references point at locals of `render` or its arguments. A page is valid
  // during the `cells` call, so callbacks that run later must copy what they need.
  const JSONObject& interaction;
  const std::vector<JSONObject>& rows;
  const JSONObject& shownGrid;
  const std::shared_ptr<NativeInventory>& inventory;
  // The range counts over all rows, not within the page, and `end` is exclusive.
  int64_t first;
  int64_t end;
  // An index into all rows as well, or -1 when nothing is selected.
  int selected;
  // Both page sizes are carried whichever grid is shown, because a press may change from one to
  // the other.
  int32_t listSize;
  int32_t detailSize;
  bool detail;
  bool marking;
  bool nested;
  bool draggable;
};

// Draws the window from the shop state and also repairs that state: a stale path, selection or
// page is corrected before it is used. The path is trimmed first, as it decides which rows are
// listed. The rows then settle the selection, which picks the window's layout, and the page size
// of that layout settles the page.
void NativeDepot::render(InventoryHost* activity, const JSONObject& interaction) {
  CommandContext* context = &activity->inventoryContext();
  Shops& shops = activity->shopState();
  const JSONArray depot = Json::array(interaction, "depot");
  trimPath(shops, depot);
  const bool bag = shops.depotBagTab;
  // A path counts on the depot side alone, so the bag tab is never treated as nested.
  const bool nested = !bag && !shops.depotPath.empty();
  // A row a cell cannot show (no id, no picture) is left out before paging.
  const std::vector<JSONObject> rows =
      ItemRows::drawable(activity, entries(activity, interaction, bag), bag ? "Bag" : "Depot");
  // The index is searched among the rows that will be drawn, so a selected entry hidden by the
  // search or no longer there is not found.
  int selected = -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!shops.depotSelected.empty() && rows[i].optString("id") == shops.depotSelected) {
      selected = static_cast<int>(i);
      break;
    }
  }
  // Forgetting the id keeps the detail panel from coming back by itself when the entry is listed
  // again.
  if (selected < 0) shops.depotSelected.clear();

  const std::shared_ptr<NativeInventory> inventory = NativeInventory::besideDepot(activity);
  const std::string entityId = interaction.optString("entityId");
  // The inventory beside the window is told which depot it stands next to before the window is
  // built with it.
  inventory->depotEntity = entityId;
  // A selection needs the layout with the detail panel, and the plain list has its own.
  const auto window =
      std::make_shared<ReferenceWindow>(context, selected >= 0 ? "shop" : "shop-list", inventory);
  ReferenceWindow* w = window.get();
  inventory->depotView = w->root.get();
  const JSONObject L = w->spec;

  tabRow(activity, w, L, bag, nested);

  spaceUsed(activity, w, L, interaction);

  searchBox(activity, w, L);

  // Grids.
  const JSONObject document = ReferenceWindow::layout(context);
  // Both layouts are read at every draw, because opening or closing the details has to turn a
  // row's index into a page of the other grid.
  const JSONObject listLayout = variant(document, "shop-list", w->portrait);
  const JSONObject detailLayout = variant(document, "shop", w->portrait);
  // The division by the window's scale brings the wanted size into layout units, in which the
  // grids are reckoned.
  const double wanted = inventory->u(36) / static_cast<double>(w->scale);
  JSONObject listGrid, detailGrid;
  try {
    listGrid = grid(listLayout.getJSONObject("grid"), listLayout.getJSONObject("pager"), wanted);
    detailGrid =
        grid(detailLayout.getJSONObject("grid"), detailLayout.getJSONObject("pager"), wanted);
    // The value is not used here. The call makes a list grid without an origin fail now, as a
    // layout error, instead of halfway through the cells.
    listGrid.getJSONArray("origin");
  } catch (const droid::JSONException&) {
    invalid(std::current_exception());
  }
  const int32_t listSize = pageSize(listGrid);
  const int32_t detailSize = pageSize(detailGrid);
  // A page without a cell, or a list grid without a column, has no layout.
  if (listSize < 1 || detailSize < 1 || intOf(listGrid, "columns", 0) < 1) {
    throw droid::IllegalStateException("Layout da interface inválido");
  }
  const bool detail = selected >= 0;
  const JSONObject shownGrid = detail ? detailGrid : listGrid;
  const int32_t size = detail ? detailSize : listSize;
  const int64_t count = static_cast<int64_t>(rows.size());
  // Rounded up: 25 rows at 12 a page give (25 + 11) / 12 = 3. An empty list still has one page.
  const int64_t pages = std::max<int64_t>(1, (count + size - 1) / size);
  // This clamp lets the pager add or subtract one unchecked, and brings the page back when the
  // list has become shorter.
  const int32_t page = static_cast<int32_t>(std::clamp<int64_t>(shops.depotPage, 0, pages - 1));
  shops.depotPage = page;
  const int64_t first = static_cast<int64_t>(page) * size;
  const int64_t end = std::min(count, first + size);

  // The flag may still be set while an entry's details are shown. Marking takes effect in the
  // bag's plain list.
  const bool marking = bag && selected < 0 && shops.depotMarking;
  // Dragging out is offered for what lies directly in the depot, not for the contents of a
  // container or rows of the bag.
  const bool draggable = !nested && !bag && !marking;

  cells(Page{activity, context, w, interaction, rows, shownGrid, inventory, first, end, selected,
             listSize, detailSize, detail, marking, nested, draggable});

  // This must run before the pick bar, since it drops the marks that are no longer listed and
  // gives the layout the bar is placed by.
  const JSONObject pager = pagerRow(activity, w, L, rows, page, pages);

  bool detailShown = false;
  if (bag && selected < 0) {
    if (!rows.empty()) {
      pickBar(activity, w, pager, rows, marking, entityId);
    }
  } else if (selected >= 0) {
    // The bag flag is passed on as the direction: an entry of the bag is to be stored, one of the
    // depot to be taken.
    details(activity, w, ReferenceWindow::o(L, "detail"), rows[static_cast<size_t>(selected)],
            interaction, bag);
    // Back from the details returns to the list page that holds the entry: row 13 with 12 to a
    // page is page 1, counted from 0.
    const int64_t index = selected;
    w->back = act(activity, [index, listSize](Shops& sh) {
      sh.depotSelected.clear();
      sh.depotPage = static_cast<int32_t>(index / listSize);
    });
    detailShown = true;
  }
  if (!detailShown) {
    // The details have set their own way back above, so the general one is for the other cases.
    backAction(activity, w, marking, nested);
    if (rows.empty()) emptyNote(activity, w, L, bag, nested);
  }
  // Shown last, once the content and the back action are in place.
  w->show("depot", context->t("main.depot.title"));
}

// A container no longer stored (the outermost one or any inner one) takes
// the path back up to the last one still there.
void NativeDepot::trimPath(Shops& shops, const JSONArray& depot) {
  if (!shops.depotPath.empty()) {
    // Json::find answers an empty object when nothing has the id.
    const JSONObject outer = Json::find(depot, shops.depotPath.front());
    // With the outermost container gone, nothing below it can be reached, so the whole path goes.
    if (!outer.has("id")) {
      shops.depotPath.clear();
    } else {
      std::set<std::string> held;
      // The contents of all inner containers are looked up in this one list of the outermost, not
      // level by level.
      for (const JSONObject& row : Json::list(Json::array(outer, "contents"))) {
        held.insert(row.optString("id"));
      }
      // Starts at 1 because the first id was checked above. If B is gone from the path A, B, C,
      // the path becomes A, even if C is still listed.
      for (size_t i = 1; i < shops.depotPath.size(); ++i) {
        if (!held.count(shops.depotPath[i])) {
          shops.depotPath.resize(i);
          break;
        }
      }
    }
  }
}

// The depot tab (or the way up from a container) and the bag tab.
void NativeDepot::tabRow(InventoryHost* activity, ReferenceWindow* w, const JSONObject& layout,
                         bool bag, bool nested) {
  CommandContext* context = &activity->inventoryContext();
  const JSONObject tabs = ReferenceWindow::o(layout, "tabs");
  // The boxes are named "buy" and "sell" in the layout, and serve here as the depot tab and the
  // bag tab.
  tab(activity, w, tabs, "buy", !bag, CHEST,
      context->t(nested ? "main.depot.parent" : "main.depot.tab_depot"), "depot.tab.depot",
      nested ? act(activity,
                   [](Shops& s) {
                     if (!s.depotPath.empty()) s.depotPath.pop_back();
                     s.depotSearch.clear();
                     s.depotSelected.clear();
                     s.depotPage = 0;
                   })
             : act(activity, [](Shops& s) {
                 // Coming to the depot starts at its top level. Marks are dropped, as they name
                 // rows of the bag. The search text is not touched and goes on filtering.
                 s.depotPath.clear();
                 s.depotBagTab = false;
                 s.depotPage = 0;
                 s.depotSelected.clear();
                 s.depotMarks.clear();
                 s.depotMarking = false;
               }));
  tab(activity, w, tabs, "sell", bag, BAG, context->t("main.depot.tab_bag"), "depot.tab.bag",
      act(activity, [](Shops& s) {
        // Clears the path as well, so a later return to the depot does not land inside a
        // container.
        s.depotPath.clear();
        s.depotBagTab = true;
        s.depotPage = 0;
        s.depotSelected.clear();
        s.depotMarks.clear();
        s.depotMarking = false;
      }));
}

// Space used.
void NativeDepot::spaceUsed(InventoryHost* activity, ReferenceWindow* w, const JSONObject& layout,
                            const JSONObject& interaction) {
  CommandContext* context = &activity->inventoryContext();
  const JSONObject balance = ReferenceWindow::o(layout, "balance");
  w->label(context->t("main.depot.space") + ":", ReferenceWindow::o(balance, "label"));
  // The cells in use are at most the depot's cells, both none or more.
  const long long limit = sane::count(count(interaction, "depotLimit"));
  // Used and total share the pager's "x of y" text. The used number is fitted to the limit that
  // was just worked out.
  auto space = w->label(
      context->t("main.shop.page",
                 context->i18n->integer(sane::used(count(interaction, "depotUsed"), limit)),
                 context->i18n->integer(limit)),
      ReferenceWindow::o(balance, "amount"));
  space->setTag(tag("depot.space"));
}

// Search.
void NativeDepot::searchBox(InventoryHost* activity, ReferenceWindow* w, const JSONObject& layout) {
  CommandContext* context = &activity->inventoryContext();
  Shops& shops = activity->shopState();
  const JSONObject search = ReferenceWindow::o(layout, "search");
  // A new result starts at its first page without a selection, since the old page and entry may
  // not exist in it. The redraw that follows applies the stored search text.
  const droid::Runnable find = act(activity, [](Shops& s) {
    s.depotPage = 0;
    s.depotSelected.clear();
  });
  {
    const JSONObject input = ReferenceWindow::o(search, "input");
    const std::vector<float> r = ReferenceWindow::rect(input);
    auto field = w->input(shops.depotSearch, input, r[0], r[1], r[2], r[3],
                          context->t("main.shop.query") + "\u2026");
    field->setTag(tag("depot.query"));
    // Typing stores the text without drawing, so the list changes at the button or at the
    // keyboard's done action.
    context->rememberText(field.get(), [activity](const std::string& text) {
      activity->shopState().depotSearch = text;
    });
    field->setOnEditorActionListener([find](droid::TextView*, int action, droid::KeyEvent*) {
      // Other editor actions are answered with false, which leaves them unhandled.
      if (action != kDoneAction) return false;
      find.run();
      return true;
    });
    const JSONObject button = ReferenceWindow::o(search, "button");
    w->label(context->t("main.shop.search"), button);
    // The button and the field's done action share one runnable, so both searches behave alike.
    auto hit = w->hit(ReferenceWindow::rect(button), context->t("main.shop.search"), find);
    hit->setTag(tag("depot.search"));
  }
}

// The control of a cell: a mark, a choice, a way into a container or a look.
std::shared_ptr<droid::View> NativeDepot::cellHit(const Page& cells, const JSONObject& entry,
                                                  int64_t index, float x, float y, float c,
                                                  bool isMarked) {
  InventoryHost* activity = cells.activity;
  CommandContext* context = cells.context;
  ReferenceWindow* w = cells.w;
  const int selected = cells.selected;
  const int32_t listSize = cells.listSize;
  const int32_t detailSize = cells.detailSize;
  const bool marking = cells.marking;
  const bool nested = cells.nested;
  const std::string id = entry.optString("id");
  std::shared_ptr<droid::View> hit;
  const std::string name = plaintext::cut(entry.optString("name"), plaintext::kNameUnits);
  // Marking comes first because a press must then toggle the mark and not open the details. It
  // happens on the bag tab, so it never meets the nested cases below.
  if (marking) {
    hit = w->hit(x, y, c, c, context->t(isMarked ? "main.depot.unmark" : "main.depot.mark", name),
                 act(activity, [id](Shops& sh) {
                   // The list is searched at the press, so the toggle follows the marks as they
                   // are then and an id is not added twice.
                   auto at = std::find(sh.depotMarks.begin(), sh.depotMarks.end(), id);
                   if (at != sh.depotMarks.end()) {
                     sh.depotMarks.erase(at);
                   } else {
                     sh.depotMarks.push_back(id);
                   }
                 }));
  } else if (!nested) {
    hit = w->hit(x, y, c, c, name,
                 act(activity, [id, index, selected, listSize, detailSize](Shops& sh) {
                   // A press on the entry already shown closes its details. Both branches
                   // recompute the page: row 13 is page 1 in a list of 12 and page 2 in a detail
                   // grid of 5.
                   if (index == selected) {
                     sh.depotSelected.clear();
                     sh.depotPage = static_cast<int32_t>(index / listSize);
                   } else {
                     sh.depotSelected = id;
                     sh.depotPage = static_cast<int32_t>(index / detailSize);
                   }
                 }));
  } else if (backpack(entry)) {
    const std::weak_ptr<GameContext> owner = context->weak_from_this();
    hit = w->hit(x, y, c, c, name, droid::Runnable([owner, activity, context, id] {
                   if (owner.expired()) return;
                   // This has its own failure boundary instead of using `act`, because `open`
                   // already draws and `act` would draw a second time.
                   try {
                     open(activity, id);
                   } catch (const std::exception& e) {
                     FailureLog::record(context, "game", e);
                     context->windows().closeDialog();
                   }
                 }));
  } else {
    // Other contents of a container can be looked at but not selected, so no trade panel opens for
    // them.
    ReferenceWindow::Root* root = w->root.get();
    hit = w->hit(x, y, c, c, name, droid::Runnable([context, entry, root] {
                   context->commands().inspect(entry, false, "", true, root, droid::Runnable());
                 }));
  }
  return hit;
}

// Cells.
void NativeDepot::cells(const Page& page) {
  InventoryHost* activity = page.activity;
  CommandContext* context = page.context;
  ReferenceWindow* w = page.w;
  const JSONObject& interaction = page.interaction;
  const std::vector<JSONObject>& rows = page.rows;
  const JSONObject& shownGrid = page.shownGrid;
  const std::shared_ptr<NativeInventory>& inventory = page.inventory;
  const int64_t first = page.first;
  const int64_t end = page.end;
  const int selected = page.selected;
  const bool detail = page.detail;
  const bool marking = page.marking;
  const bool draggable = page.draggable;
  Shops& shops = activity->shopState();
  const float c = static_cast<float>(shownGrid.getDouble("cell"));
  // The frame is reckoned on a cell of 133, and its margins scale with the cell: a cell of 66.5
  // gives 0.5.
  const float s = c / 133.0f;
  // Without an icon size the picture fills the whole cell.
  const float iconEdge = static_cast<float>(shownGrid.optDouble("icon", c));
  const JSONObject price = ReferenceWindow::o(shownGrid, "price");
  const std::vector<float> pr = ReferenceWindow::xywh(ReferenceWindow::list(price, "rect"));
  // The last page may hold fewer rows than fit, and the centred row below is reckoned from this
  // number.
  const int64_t shown = end - first;
  const std::weak_ptr<NativeInventory> inventoryWeak = inventory;
  for (int64_t k = 0; k < shown; ++k) {
    const int64_t index = first + k;
    const JSONObject entry = rows[static_cast<size_t>(index)];
    const std::string id = entry.optString("id");
    float x, y;
    if (!detail) {
      const int columns = intAt(shownGrid, "columns");
      const JSONArray origin = ReferenceWindow::list(shownGrid, "origin");
      x = static_cast<float>(origin.getDouble(0) + (k % columns) * shownGrid.getDouble("stepX"));
      y = static_cast<float>(origin.getDouble(1) + (k / columns) * shownGrid.getDouble("stepY"));
    } else if (const JSONArray cells = shownGrid.optJSONArray("cells")) {
      // A detail grid may give a place for each cell, taken by its position on the page and not
      // among all rows.
      const JSONArray at = cells.getJSONArray(static_cast<int>(k));
      x = static_cast<float>(at.getDouble(0));
      y = static_cast<float>(at.getDouble(1));
    } else {
      const double step = shownGrid.getDouble("step");
      // The row is centred by its real width, without the gap after the last cell. Three cells of
      // 100 at a step of 110 take 320, so with a centre of 400 the first starts at 240.
      x = static_cast<float>(shownGrid.getDouble("centerX") - (shown * step - (step - c)) * 0.5 +
                             k * step);
      y = static_cast<float>(shownGrid.getDouble("y"));
    }
    // Marks count while marking is on, so leftover ids do not light up cells in another mode.
    const bool isMarked = marking && std::find(shops.depotMarks.begin(), shops.depotMarks.end(),
                                               id) != shops.depotMarks.end();
    const bool isSelected = index == selected;
    const JSONObject frame =
        ReferenceWindow::o(shownGrid, isMarked || isSelected ? "selected" : "slot");
    const JSONArray m = ReferenceWindow::list(frame, "margin");
    // The margins are in the order left, top, right, bottom, and say how far the art reaches
    // beyond the cell.
    const float m0 = static_cast<float>(m.optDouble(0, 0)),
                m1 = static_cast<float>(m.optDouble(1, 0)),
                m2 = static_cast<float>(m.optDouble(2, 0)),
                m3 = static_cast<float>(m.optDouble(3, 0));
    // Moved out by the left and top margins and enlarged by both sides, so the frame's inner part
    // matches the cell. With a cell of 133 and margins of 5, it is 143 wide and starts 5 earlier.
    auto art = w->art(frame.optString("art"), x - m0 * s, y - m1 * s, (133 + m0 + m2) * s,
                      (133 + m1 + m3) * s);
    w->markRarity(*art, entry);
    w->icon(entry, x + (c - iconEdge) * 0.5f, y + (c - iconEdge) * 0.5f, iconEdge, iconEdge);
    const long long q = entry.optLong("quantity", 1);
    // A stackable entry shows its number even at 1, others from 2 up. A stored 0 is shown as 1.
    if (q > 1 || entry.optBoolean("stackable", false)) {
      const std::string centre = "center";
      auto label = w->label(units(activity, std::max(q, 1LL)), price, x + pr[0], y + pr[1], pr[2],
                            pr[3], nullptr, &centre);
      // A count drawn larger than the design's (the smallest size on a small
      // window) keeps the design's room about it: its box grows as much,
      // upwards from the cell's bottom.
      const float drawn = label->effectiveTextSize();
      const float grown = drawn / w->px(price);
      // The comparison is with the size rounded to a whole number, so mere rounding does not count
      // as growth.
      if (const auto& params = label->getLayoutParams();
          params && drawn > std::floor(w->px(price) + 0.5f)) {
        auto* placed = static_cast<droid::FrameLayout::LayoutParams*>(params.get());
        // Rounded up so the text is not cut: a height of 20 drawn 1.5 times as large needs 30.
        const int needed = static_cast<int>(std::ceil(static_cast<float>(placed->height) * grown));
        // The top moves up by the added height, which keeps the bottom edge in place. It must come
        // before the height is overwritten, as it reads the old one.
        placed->topMargin -= needed - placed->height;
        placed->height = needed;
      }
      label->setTag(tag("depot.count." + id));
    }
    // The hit area is made after the art and the number, and covers the whole cell.
    const std::shared_ptr<droid::View> hit = cellHit(page, entry, index, x, y, c, isMarked);
    hit->setTag(tag("depot.item." + id));
    hit->setSelected(isSelected || isMarked);
    if (draggable) {
      // The drag may end long after this draw, so the callback copies the interaction and the
      // entry and watches the inventory weakly.
      NativeDrag::source(
          context, hit.get(), entry, [] { return true; },
          [activity, context, inventoryWeak, interaction, entry](float dx, float dy) {
            const auto beside = inventoryWeak.lock();
            if (!beside) return;
            try {
              withdraw(activity, beside.get(), interaction, entry, dx, dy);
            } catch (const std::exception& e) {
              // A failed withdrawal is recorded and the window stays open, unlike the presses,
              // which close it.
              FailureLog::record(context, "game", e);
            }
          });
    }
  }
}

// Pager; marks the search hides go. Answers the pager's layout.
JSONObject NativeDepot::pagerRow(InventoryHost* activity, ReferenceWindow* w,
                                 const JSONObject& layout, const std::vector<JSONObject>& rows,
                                 int32_t page, int64_t pages) {
  CommandContext* context = &activity->inventoryContext();
  Shops& shops = activity->shopState();
  const JSONObject pager = ReferenceWindow::o(layout, "pager");
  const std::vector<float> prev = ReferenceWindow::box(ReferenceWindow::list(pager, "prev"));
  const std::vector<float> next = ReferenceWindow::box(ReferenceWindow::list(pager, "next"));
  // The layout says whether the arrows have art of their own. The hit areas are made either way.
  if (pager.optBoolean("art", false)) {
    w->art("pager-prev", prev[0], prev[1], prev[2], prev[3]);
    w->art("pager-next", next[0], next[1], next[2], next[3]);
  }
  auto previous = w->hit(prev, context->t("main.shop.previous"),
                         act(activity, [](Shops& sh) { sh.depotPage -= 1; }));
  previous->setTag(tag("depot.previous"));
  // `render` has already written the clamped page back, so this test and the one for the last page
  // match what is shown.
  if (shops.depotPage < 1) w->disabled(prev, previous);
  auto following = w->hit(next, context->t("main.shop.next"),
                          act(activity, [](Shops& sh) { sh.depotPage += 1; }));
  following->setTag(tag("depot.next"));
  if (shops.depotPage >= pages - 1) w->disabled(next, following);

  // Marks the search hides go.
  const auto listed = NativeShop::ids(rows);
  // Without this, a mark hidden by a search would come back when the search is cleared, after the
  // bar had left it out of its number.
  std::erase_if(shops.depotMarks, [&](const std::string& id) { return !listed.count(id); });

  w->label(
      context->t("main.shop.page", context->i18n->integer(page + 1), context->i18n->integer(pages)),
      ReferenceWindow::o(pager, "label"));
  return pager;
}

// The pick bar of the bag tab: store many, or the marked ones.
void NativeDepot::pickBar(InventoryHost* activity, ReferenceWindow* w, const JSONObject& pager,
                          const std::vector<JSONObject>& rows, bool marking,
                          const std::string& entityId) {
  CommandContext* context = &activity->inventoryContext();
  Shops& shops = activity->shopState();
  JSONArray items;
  // Going through the rows, not the marks, gives the items in the order listed and leaves out ids
  // without a row.
  for (const JSONObject& row : rows) {
    const std::string id = row.optString("id");
    if (std::find(shops.depotMarks.begin(), shops.depotMarks.end(), id) == shops.depotMarks.end()) {
      continue;
    }
    const long long q = row.optLong("quantity", 1);
    // A marked entry is stored as its whole stack. A quantity that is missing or below 2 is sent
    // as 1.
    items.put(
        droid::Obj(Json::obj("itemId", id, "quantity", static_cast<int64_t>(q >= 2 ? q : 1))));
  }
  const int32_t marked = items.length();
  NativePick::bar(context, *w, pager, marking, marked, context->t("main.depot.store_many"),
                  context->t("main.depot.store_marked", context->i18n->integer(marked)), "depot",
                  act(activity,
                      [](Shops& sh) {
                        // Marking starts with no marks, so nothing left from an earlier round is
                        // stored by mistake.
                        sh.depotMarking = true;
                        sh.depotMarks.clear();
                      }),
                  act(activity,
                      [](Shops& sh) {
                        sh.depotMarking = false;
                        sh.depotMarks.clear();
                      }),
                  act(activity, [context, entityId, items](Shops& sh) {
                    context->actions().action("depot", Json::obj("entityId", entityId, "operation",
                                                                 "deposit", "items", items));
                    // Cleared after the action was handed over: if that throws, the marks stay and
                    // the failure is recorded by `act`.
                    sh.depotMarks.clear();
                    sh.depotMarking = false;
                  }));
}

// Back leaves marking, goes up from a container or leaves the depot.
void NativeDepot::backAction(InventoryHost* activity, ReferenceWindow* w, bool marking,
                             bool nested) {
  CommandContext* context = &activity->inventoryContext();
  // One step back at a time: marking ends first, then a container is left, and the depot itself
  // comes last.
  if (marking) {
    w->back = act(activity, [](Shops& sh) {
      sh.depotMarking = false;
      sh.depotMarks.clear();
    });
  } else if (nested) {
    w->back = act(activity, [](Shops& sh) {
      // The path is tested again at the press, as it may have become empty since the draw.
      if (!sh.depotPath.empty()) sh.depotPath.pop_back();
      sh.depotSearch.clear();
      sh.depotSelected.clear();
      sh.depotPage = 0;
    });
  } else {
    w->back = act(activity, [context](Shops& sh) {
      // Dropping the choice is what leaves the depot. The redraw by `act` then follows the new
      // state.
      context->state().depotChosen = false;
      sh.depotSelected.clear();
      sh.depotMarks.clear();
    });
  }
}

// The note of a page without an entry.
void NativeDepot::emptyNote(InventoryHost* activity, ReferenceWindow* w, const JSONObject& layout,
                            bool bag, bool nested) {
  CommandContext* context = &activity->inventoryContext();
  Shops& shops = activity->shopState();
  const JSONArray dims = layout.optJSONArray("size");
  // A layout without a size counts as 0 by 0 instead of failing over a note.
  const int width = dims ? intOf(dims, 0, 0) : 0;
  const int height = dims ? intOf(dims, 1, 0) : 0;
  JSONObject style;
  // The box leaves 80 at both sides and 60 above and below the middle. A layout of 1000 by 800
  // gives [80, 340, 920, 460].
  style.put("rect",
            numbers({80.0, static_cast<double>(height / 2 - 60), static_cast<double>(width - 80),
                     static_cast<double>(height / 2 + 60)}));
  style.put("size", 30);
  style.put("weight", 700);
  style.put("color", CartoonPalette::hex(w->palette.help));
  style.put("align", "center");
  style.put("lines", 2);
  // The first match wins: the bag tab has one note whatever was searched, and on the depot side an
  // unsuccessful search is told before an empty container.
  const char* key = bag                          ? "main.depot.nothing"
                    : !shops.depotSearch.empty() ? "main.depot.not_found"
                    : nested                     ? "main.depot.empty_bag"
                                                 : "main.depot.empty";
  w->label(context->t(key), style)->setTag(tag("depot.empty"));
}

}  // namespace orvek
