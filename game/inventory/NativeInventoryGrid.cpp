// The lower half of the inventory window: the category tabs, the open bag's
// grid (or a category's scrolling list), the rule and the money row; and the
// item cell that the grid, the list and the equipment panel share. Every
// build starts from new views.
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/scroll_view.h"
#include "droid/view/view_misc.h"
#include "game/art/ItemAnimation.h"
#include "game/art/RarityArt.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/inventory/InventoryHost.h"
#include "game/inventory/NativeInventory.h"
#include "game/inventory/NativeUpgrade.h"
#include "game/items/Backpack.h"
#include "game/items/InventoryLayout.h"
#include "game/session/GameState.h"
#include "game/trade/MoneyView.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {

namespace {

using droid::LayoutParams;

using Linear = droid::LinearLayout::LayoutParams;
using Framed = droid::FrameLayout::LayoutParams;

// Builds the lower half of the window and the item cells. bag() picks the open bag and its size,
// settles the number of columns, then lets cellsOf() lay out that bag or fill() list one category,
// and ends with the money row. Both builders use slot() and emptySlot() and add rows to the shared
// grid view, which therefore has to be set before they run. The chosen tab, open bag and scroll
// offset live in activity; taps change them there and call render(), so they outlast the views.
// Just cellsOf() records cells as drop targets.
std::shared_ptr<Linear> linear(int width, int height, float weight = 0) {
  return std::make_shared<Linear>(width, height, weight);
}

std::shared_ptr<Framed> framed(int width, int height, int gravity) {
  return std::make_shared<Framed>(width, height, gravity);
}

// The category tabs: tab key, caption key.
constexpr std::array<std::array<const char*, 2>, 4> kTabs = {{
    {"all", "inventory.all"},
    {"equipment", "inventory.equipmentShort"},
    {"consumable", "inventory.consumableShort"},
    {"rune", "inventory.runes"},
}};

}  // namespace

// --- Which bag, how many cells --------------------------------------------------------

bool NativeInventory::isBag(const droid::JSONObject& item) {
  return item && item.optString("slot") == "bag";
}

// True when the lower half shows a bag's real cells instead of a category list. Portrait and the
// depot view have no tabs, so there the stored tab is ignored; otherwise it has to be "all".
bool NativeInventory::arranged() const {
  return portraitLayout || beside || activity->inventoryTab == "all";
}

// A remembered bag that can no longer be reached, for instance because it was moved away, gives
// way to the main bag. The remembered id is left as it is. Without a main bag there is nothing to
// show, and the method throws.
std::string NativeInventory::openBag() {
  const std::shared_ptr<Backpack> index = context->commands().backpackIndex();
  if (index->mainBag.empty()) throw droid::IllegalStateException(t("inventory.error.mainBag"));
  if (!activity->openBag.empty() && index->reachable(activity->openBag)) return activity->openBag;
  return index->mainBag;
}

// The size is not read from the owned bag but from its base item: the bag's id leads to the item,
// the item to its base id, and that to the entry with containerSize. A missing, zero or negative
// size throws, so callers can rely on at least one cell; a size above MOST_CELLS is cut to it.
int NativeInventory::capacityOf(const std::string& bagId) {
  const std::string base = GameState::baseOf(context->commands().item(bagId));
  const droid::JSONObject entry = context->commands().item(base);
  const long long size = entry ? entry.optLong("containerSize", 0) : 0;
  if (size > MOST_CELLS) {
    static bool told = false;
    // exchange() returns the old value while setting the flag, so the warning is logged the first
    // time and not on each render. The flag is static and thus shared by all inventories.
    if (!std::exchange(told, true)) {
      droid::Log::w("OrvekInventory", "A bag of " + std::to_string(size) + " cells shows " +
                                          std::to_string(MOST_CELLS));
    }
    return MOST_CELLS;
  }
  if (size > 0) return static_cast<int>(size);
  throw droid::IllegalStateException(t("inventory.error.containerSize", {droid::Obj(base)}));
}

// --- The lower half -----------------------------------------------------------------

void NativeInventory::bag(droid::LinearLayout* layout) {
  if (!portraitLayout && !beside) {
    std::shared_ptr<droid::LinearLayout> tabs = context->row();
    for (const auto& [key, captionKey] : kTabs) {
      const std::string tab = key;
      const std::weak_ptr<NativeInventory> weak = weak_from_this();
      std::shared_ptr<droid::TextView> view = button(t(captionKey), droid::Runnable([weak, tab] {
                                                       const auto self = weak.lock();
                                                       // Tabs do nothing in upgrade mode, so the items on
                                                       // offer do not change in the middle of a choice.
                                                       if (!self || self->upgrade->active()) return;
                                                       self->activity->inventoryTab = tab;
                                                       // inventoryPage holds the list's scroll offset in
                                                       // pixels, so a new tab starts at the top.
                                                       self->activity->inventoryPage = 0;
                                                       self->render();
                                                     }),
                                                     tab == activity->inventoryTab);
      view->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, static_cast<float>(u(11)));
      view->setSingleLine(true);
      view->setPadding(u(1), 0, u(1), u(3));
      view->setTag(droid::Obj("inventory.tab." + tab));
      auto params = linear(0, LayoutParams::MATCH_PARENT, 1);
      // The last tab has no margin, so the row ends flush with the window's edge. A tab added
      // after "rune" would need this test changed.
      params->rightMargin = tab == "rune" ? 0 : u(3);
      tabs->addView(view, params);
    }
    auto params = linear(LayoutParams::MATCH_PARENT, u(24));
    params->topMargin = u(4);
    layout->addView(tabs, params);
  }

  const int g = u(4);
  const int c = portraitLayout ? u(38) : u(44);
  const int a = u(28);
  // The number of columns is worked out while it is still 0 and then kept, so later builds keep
  // the same layout. cellsOf() and fill() divide by it and need it set by now.
  if (columns == 0) columns = portraitLayout ? 3 : InventoryLayout::columns(width, c, g, a);

  const std::string bagId = openBag();
  const int size = capacityOf(bagId);
  // Rounds up so that a part row gets its place: 20 cells in 6 columns give 25 / 6 = 4 rows.
  const int rows = (size + columns - 1) / columns;
  // Four rows of 44-unit cells need 3 * 4 + 4 * 44 + 12 = 200 units, where the 12 is the list's
  // padding of 6 above and below. The height follows the open bag even for a category list, so the
  // window does not jump when the tab changes.
  const int boxHeight = g * (rows - 1) + c * rows + u(12);

  std::shared_ptr<droid::LinearLayout> list = context->col();
  list->setPadding(0, u(6), 0, u(6));
  // cellsOf() and fill() add their rows to grid, so it is set before either is called.
  grid = list;
  if (arranged()) {
    cellsOf(bagId, size);
    layout->addView(grid, linear(LayoutParams::MATCH_PARENT, boxHeight));
  } else {
    fill();
    auto scroll = std::make_shared<droid::ScrollView>(context);
    scroll->setTag(droid::Obj(std::string("inventory.list")));
    scroll->addView(
        grid, std::make_shared<Framed>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
    auto box = std::make_shared<droid::FrameLayout>(context);
    box->addView(scroll,
                 std::make_shared<Framed>(LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT));
    layout->addView(box, linear(LayoutParams::MATCH_PARENT, boxHeight));
    // The offset is read now, before the listener below can overwrite it with the new view's own
    // scroll events.
    const int position = activity->inventoryPage;
    const std::weak_ptr<droid::View> weakScroll = scroll;
    // Posted, because before the first layout the scroll view has no content height and would hold
    // the offset at 0. The weak reference covers a list replaced before the post runs.
    scroll->post(droid::Runnable([weakScroll, position] {
      if (const auto shown = weakScroll.lock()) shown->scrollTo(0, position);
    }));
    const std::weak_ptr<NativeInventory> weak = weak_from_this();
    scroll->onScrollChangeListener = [weak](droid::View*, int, int y, int, int) {
      const auto self = weak.lock();
      if (!self) return;
      // Keeps the offset current, so the next render() puts the list back where it was.
      self->activity->inventoryPage = y;
      // Every scroll event moves the deadline on, so it stays ahead for 120 ms after the last one.
      self->sampleUntil = droid::SystemClock::uptimeMillis() + 120;
    };
  }
  layout->addView(rule(), linear(LayoutParams::MATCH_PARENT, std::max(1, u(1.5f))));

  const long long gold = goldOf(context->state().player());
  // The narrow layout draws the balance at once, with the capacity and the account in rows below
  // it, and returns before the count text and footer() come into play.
  if (portraitLayout) {
    shownGold = gold;
    money = std::make_shared<MoneyView>(context, gold, 11, skin->unit(), skin->palette.ink,
                                        skin->text(800));
    money->setTag(droid::Obj(std::string("inventory.slim.balance")));
    layout->addView(money, linear(LayoutParams::MATCH_PARENT, u(18)));
    std::shared_ptr<droid::LinearLayout> load = context->row();
    capacity(load.get());
    layout->addView(load, linear(LayoutParams::MATCH_PARENT, u(18)));
    layout->addView(account(), linear(LayoutParams::WRAP_CONTENT, u(16)));
    return;
  }
  std::shared_ptr<droid::LinearLayout> bottom = context->row();
  bottom->setPadding(0, u(4), 0, 0);
  // The money view starts at 0 here, so shownGold is set to -1 instead of the balance: it must not
  // claim that the real amount is already drawn.
  shownGold = -1;
  money =
      std::make_shared<MoneyView>(context, 0, 12, skin->unit(), skin->palette.ink, skin->text(800));
  bottom->addView(money, linear(0, u(16), 1));
  countText = label("", 11, skin->palette.help, false);
  countText->setGravity(droid::Gravity::CENTER_VERTICAL);
  countText->setTag(droid::Obj(std::string("inventory.count")));
  bottom->addView(countText, linear(LayoutParams::WRAP_CONTENT, u(16)));
  layout->addView(bottom, linear(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  // Runs last, once the new money view and count text are in place.
  footer();
}

// Lays out one view per cell in index order, filled or empty, and records each in cells. An empty
// cell has to be recorded too, since it is where a dragged item can land. tracedItems and
// tracedColumns then hold what was laid out.
void NativeInventory::cellsOf(const std::string& bagId, int capacity) {
  const int g = u(4);
  const int c = portraitLayout ? u(38) : u(44);
  const int a = u(28);
  const int s = InventoryLayout::spacing(width, a, c, columns);
  auto* list = static_cast<droid::LinearLayout*>(grid.get());
  const std::weak_ptr<NativeInventory> weak = weak_from_this();
  // r is the index of a row's first cell. With 20 cells in 6 columns the rows start at 0, 6, 12
  // and 18, and the bound in the inner loop stops the last one after cell 19.
  for (int r = 0; r < capacity; r += columns) {
    std::shared_ptr<droid::LinearLayout> row = context->row();
    row->setGravity(droid::Gravity::TOP);
    auto rowParams = linear(LayoutParams::MATCH_PARENT, c);
    // No gap follows the last row, as bag() counts one gap fewer than rows in the height.
    if (r + columns < capacity) rowParams->bottomMargin = g;
    list->addView(row, rowParams);
    for (int i = 0; i < columns && r + i < capacity; ++i) {
      const int index = r + i;
      // The row in the bag gives the id and the quantity; the item looked up by that id gives the
      // name, icon and the rest. A null row means an empty cell.
      const droid::JSONObject owned = backpack->cell(bagId, index);
      std::shared_ptr<droid::View> view;
      if (owned) {
        const droid::JSONObject item = context->commands().item(owned.optString("id"));
        view = slot(item, intOf(owned, "quantity", 0), "", [weak, item](droid::View* cell) {
          if (const auto self = weak.lock()) self->tapped(item, cell);
        });
        // The empty source tells dropOwned() that the item is not worn, so it may go to any slot.
        dragFrom(view.get(), item, "");
        // A tap on a bag opens it, so its card moves to the long press.
        if (isBag(item)) cardOnHold(view.get(), item, "");
        upgrade->mark(view.get(), item);
      } else {
        view = emptySlot();
      }
      // Set after slot(), whose own padding is 5, so that filled and empty cells end up alike.
      view->setPadding(u(4), u(4), u(4), u(4));
      view->setTag(droid::Obj("inventory.cell." + std::to_string(index)));
      auto cell = std::make_shared<Cell>();
      cell->view = view;
      cell->bag = bagId;
      cell->index = index;
      // The row is stored even when it is null. dropOwned() compares its id to tell a drop on the
      // item's own cell from a move.
      cell->item = owned;
      cells.push_back(cell);
      auto params = linear(c, c);
      // The last column has no margin, so the row does not grow past the width the spacing was
      // worked out for.
      params->rightMargin = i < columns - 1 ? s : 0;
      row->addView(view, params);
    }
  }
  tracedItems = backpack->used(bagId);
  tracedColumns = columns;
}

// Lists the items of one category from the whole of backpack(), not just from the open bag. A
// place in this list is no place in a bag, so nothing is added to cells here; a drag out of the
// list still works through dragFrom().
void NativeInventory::fill() {
  const std::vector<droid::JSONObject> rows = context->commands().backpack();
  std::vector<std::pair<droid::JSONObject, droid::JSONObject>> listed;
  for (const droid::JSONObject& row : rows) {
    const droid::JSONObject item = context->commands().item(row.optString("id"));
    // Tab keys and category names are the same strings, so a new tab needs a category of that name
    // or its list stays empty.
    if (InventoryLayout::category(item) == activity->inventoryTab) listed.emplace_back(row, item);
  }
  auto* list = static_cast<droid::LinearLayout*>(grid.get());
  const int n = static_cast<int>(listed.size());
  tracedItems = n;
  tracedColumns = columns;
  if (n == 0) {
    std::shared_ptr<droid::TextView> empty =
        label(t(rows.empty() ? "inventory.empty" : "inventory.emptyCategory"), 11,
              static_cast<int>(0xFFB9A5BAu), false);
    empty->setTag(droid::Obj(std::string("inventory.emptyText")));
    list->addView(empty, linear(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
    return;
  }
  const int g = u(4);
  const int c = u(44);
  const int a = u(28);
  const int s = InventoryLayout::spacing(width, a, c, columns);
  // Rounds up to whole rows: 13 items in 6 columns give 18 / 6 * 6 = 18 places, and the last 5
  // become empty squares.
  const int total = (n + columns - 1) / columns * columns;
  const std::weak_ptr<NativeInventory> weak = weak_from_this();
  for (int r = 0; r < total; r += columns) {
    std::shared_ptr<droid::LinearLayout> row = context->row();
    row->setGravity(droid::Gravity::TOP);
    auto rowParams = linear(LayoutParams::MATCH_PARENT, c);
    if (r + columns < total) rowParams->bottomMargin = g;
    list->addView(row, rowParams);
    for (int i = 0; i < columns; ++i) {
      const int k = r + i;
      std::shared_ptr<droid::View> view;
      droid::JSONObject shown;
      if (k < n) {
        const auto& [owned, item] = listed[static_cast<size_t>(k)];
        shown = item;
        // item is a name bound to part of the pair, so the capture makes its own copy; listed is
        // gone by the time of the tap.
        view = slot(item, intOf(owned, "quantity", 0), "", [weak, item = item](droid::View* cell) {
          if (const auto self = weak.lock()) self->tapped(item, cell);
        });
        dragFrom(view.get(), item, "");
        if (isBag(item)) cardOnHold(view.get(), item, "");
      } else {
        view = emptySlot();
      }
      view->setPadding(u(4), u(4), u(4), u(4));
      // shown stays null for a filler square, so it is marked as holding no item.
      upgrade->mark(view.get(), shown);
      auto params = linear(c, c);
      params->rightMargin = i < columns - 1 ? s : 0;
      row->addView(view, params);
    }
  }
}

// --- Item cells ---------------------------------------------------------------------

std::shared_ptr<NativeInventory::Square> NativeInventory::emptySlot() {
  auto square = std::make_shared<Square>(context, this);
  square->setBackground(skin->box(skin->palette.cream, 2, 8));
  return square;
}

// Makes the cell for one item; worn slots pass a caption, bag cells an empty one. The caller sets
// padding, tag and margins afterwards. Later children are drawn over earlier ones, so stars,
// enhancement, badge and count lie on top of the icon.
std::shared_ptr<droid::View> NativeInventory::slot(const droid::JSONObject& item, int quantity,
                                                   const std::string& caption,
                                                   std::function<void(droid::View*)> onTap) {
  quantity = static_cast<int>(sane::count(quantity));
  std::shared_ptr<Square> cell = emptySlot();
  cell->setPadding(u(5), u(5), u(5), u(5));
  const std::shared_ptr<RarityArt> frame =
      RarityArt::frame(item, skin->palette.cream, skin->palette.ink, u(2), u(8));
  // Without a rarity frame the cell keeps the plain background from emptySlot().
  if (frame) cell->setBackground(frame);

  std::shared_ptr<droid::Drawable> drawable;
  try {
    drawable = context->itemDrawable(item, false);
  } catch (const std::exception&) {
    // The error is raised anew with the item's id in its text and the first one as its cause, so a
    // failing icon can be traced to its item.
    throw droid::IllegalStateException(
        t("inventory.error.icon", {droid::Obj(item.optString("id"))}), std::current_exception());
  }
  // Counts the cells whose icon is an animation, over all calls of slot().
  if (dynamic_cast<ItemAnimation*>(drawable.get())) ++animated;
  auto icon = std::make_shared<droid::ImageView>(context);
  icon->setScaleType(droid::ImageView::FIT_CENTER);
  icon->setImageDrawable(drawable);
  cell->addView(icon, framed(u(36), u(36), droid::Gravity::CENTER));
  cell->icon = icon;

  const long long stars = item.optLong("stars", 0);
  if (stars > 0) {
    // Above three the cell shows three: the glyphs stop there.
    static const char* const kStars[] = {"\u2605", "\u2605\u2605", "\u2605\u2605\u2605"};
    // The index is the capped count less one: 2 stars give index 1, and 5 are cut to 3 and give
    // index 2.
    std::shared_ptr<droid::TextView> view =
        label(kStars[std::min<long long>(stars, 3) - 1], 9, static_cast<int>(0xFFFFDF72u), true);
    view->setShadowLayer(static_cast<float>(u(1)), 0, static_cast<float>(u(1)),
                         static_cast<int>(0xFF000000u));
    auto params = framed(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT,
                         droid::Gravity::TOP | droid::Gravity::RIGHT);
    // Negative margins pull the stars out of the content area into the cell's padding, nearer the
    // corner.
    params->topMargin = -u(3);
    params->rightMargin = -u(2);
    cell->addView(view, params);
  }
  const long long enhancement = sane::count(item.optLong("enhancement", 0));
  if (enhancement > 0) {
    std::shared_ptr<droid::TextView> view =
        label("+" + std::to_string(enhancement), 10, static_cast<int>(0xFFF7E332u), true);
    view->setTag(droid::Obj(std::string("inventory.enhancement")));
    view->setShadowLayer(static_cast<float>(u(1)), static_cast<float>(u(1)),
                         static_cast<float>(u(1)), static_cast<int>(0xFF000000u));
    cell->addView(view, framed(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT,
                               droid::Gravity::TOP | droid::Gravity::LEFT));
  }
  // Worn slots pass a caption and so show no badge. The presence of lootMark is enough; its value
  // is not read.
  const bool fresh = caption.empty() && item.has("lootMark");
  if (fresh) {
    // The gold outline is drawn when there is no rarity frame, which would otherwise share the
    // same edge. Its fill is transparent, as a foreground lies over the icon.
    if (!frame) {
      auto outline = std::make_shared<droid::GradientDrawable>();
      outline->setColor(0);
      outline->setStroke(std::max(1, u(2)), skin->palette.gold);
      outline->setCornerRadius(static_cast<float>(u(6)));
      cell->setForeground(outline);
    }
    std::shared_ptr<droid::TextView> badge = label(t("inventory.new"), 9, skin->palette.ink, true);
    badge->setLetterSpacing(0.04f);
    badge->setTag(droid::Obj(std::string("inventory.new")));
    badge->setGravity(droid::Gravity::CENTER);
    badge->setMinWidth(u(24));
    badge->setPadding(u(3), 0, u(3), 0);
    auto background = std::make_shared<droid::GradientDrawable>(
        droid::GradientDrawable::TOP_BOTTOM,
        std::vector<int>{static_cast<int>(0xFFFFF2BDu), static_cast<int>(0xFFF6C666u),
                         static_cast<int>(0xFFD99242u)});
    background->setStroke(std::max(1, u(1)), skin->palette.ink);
    background->setCornerRadius(static_cast<float>(u(3)));
    badge->setBackground(background);
    auto params =
        framed(LayoutParams::WRAP_CONTENT, u(13), droid::Gravity::BOTTOM | droid::Gravity::LEFT);
    params->leftMargin = -u(2);
    params->bottomMargin = -u(2);
    cell->addView(badge, params);
  }
  // A single item shows no number, and neither does the 0 that worn slots pass.
  if (quantity > 1) {
    std::shared_ptr<droid::TextView> view =
        label(std::to_string(quantity), 11, skin->palette.ink, true);
    view->setShadowLayer(static_cast<float>(u(1.5f)), 0, 0, skin->palette.paper);
    auto params = framed(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT, 85);
    params->rightMargin = -u(1);
    // Beside the new-loot badge the count stands on the badge's top edge,
    // so that a long count never runs into the badge's word.
    params->bottomMargin = fresh ? u(13) - u(2) : -u(2);
    cell->addView(view, params);
  }
  if (!caption.empty()) {
    cell->setClipToPadding(false);
    cell->setClipChildren(false);
    // A worn slot's name reaches through its padding and half the gap to
    // each neighbour.
    auto params = framed(LayoutParams::MATCH_PARENT, captionHeight(9), 80);
    // The 4 counts on the padding equipment() sets afterwards, not on the 5 set above, and matches
    // the margins of an empty slot's caption.
    params->leftMargin = -u(4 + captionReach());
    params->rightMargin = -u(4 + captionReach());
    params->bottomMargin = -u(4);
    cell->addView(this->caption(caption, 7), params);
  }
  const long long level = context->state().player().optLong("level", 0);
  // At level 9 an item that needs 10 is dimmed, while at 10 it is shown in full. A missing
  // requirement counts as 1. Dimming changes the look alone; taps and drags still work.
  cell->setAlpha(level < item.optLong("requiredLevel", 1) ? 0.55f : 1.0f);

  // The spoken text repeats what the cell draws, in the order slot, name, enhancement, quantity
  // and new mark, such as "Ring: Band +3" for a worn ring.
  std::string description = caption.empty() ? std::string() : caption + ": ";
  description += item.optString("name");
  if (enhancement >= 1) description += " +" + std::to_string(enhancement);
  if (quantity > 1) description += ", " + std::to_string(quantity);
  if (fresh) description += ", " + t("inventory.new");
  cell->contentDescription = description;

  cell->setClickable(true);
  cell->setOnClickListener([onTap = std::move(onTap)](droid::View* view) {
    // An empty function object would throw when called, so a cell without a handler ignores the
    // tap.
    if (onTap) onTap(view);
  });
  return cell;
}

// Upgrade mode is asked first, so that a bag can be picked there without being opened. Otherwise a
// bag becomes the open one and any other item shows its card.
void NativeInventory::tapped(const droid::JSONObject& item, droid::View* cellView) {
  if (upgrade->select(item, cellView)) return;
  if (isBag(item)) {
    activity->sound("open_bag");
    activity->openBag = item.optString("id");
    // The tab goes to "all" because a bag can also be tapped in a category list, which would not
    // show its cells. The offset goes back to 0 for the next list.
    activity->inventoryTab = "all";
    activity->inventoryPage = 0;
    render();
    return;
  }
  context->commands().inspect(item, false, "", cellView, refreshOf(this));
}

// slotKey does two jobs: when it is not empty the card is opened as for a worn item, and the key
// names the slot. Bags in a cell or list pass an empty one.
void NativeInventory::cardOnHold(droid::View* cellView, const droid::JSONObject& item,
                                 const std::string& slotKey) {
  const std::weak_ptr<NativeInventory> weak = weak_from_this();
  cellView->setOnLongClickListener([weak, item, slotKey](droid::View* view) {
    const auto self = weak.lock();
    // Returning false leaves the press unhandled, so it still ends as a normal click and reaches
    // upgrade mode through the tap handler.
    if (!self || self->upgrade->active()) return false;
    self->context->commands().inspect(item, !slotKey.empty(), slotKey, view, refreshOf(self.get()));
    return true;
  });
}

}  // namespace orvek
