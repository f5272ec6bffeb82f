/*
 * Keeps menu items sorted by order and shows them as a drop-down list. PopupMenu::show() copies
 * the menu and listeners into a shared State, and openMenu() turns the visible items into rows
 * whose actions call chooseItem(). Choosing an item either replaces the window with the sub-menu's
 * list or dismisses it, and the window's dismiss listener then leads to closeMenu(). The items
 * themselves are shared, so their menu pointer moves to the State while shown and is handed back
 * by its destructor.
 */
#include "droid/view/menus.h"

#include <algorithm>

#include "droid/view/buttons.h"
#include "droid/view/drop_down.h"
#include "droid/view/linear_layout.h"
#include "droid/view/material.h"
#include "droid/view/popup.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"

namespace droid {

// ---------------------------------------------------------------------------
// Menu model.

MenuItem* MenuItem::setChecked(bool value) {
  // Without a menu there is no group to search, so even an exclusive item then simply takes the
  // value.
  if (exclusive && menu) {
    for (auto& other : menu->items)
      if (other->groupId == groupId && other->exclusive && other->checkable)
        other->checked = other.get() == this;
  } else {
    checked = value;
  }
  return this;
}

Menu::~Menu() {
  // Items are shared with copies of the menu and may outlive this one. Those that already point to
  // another menu are left alone.
  for (auto& item : items)
    if (item->menu == this) item->menu = nullptr;
}

MenuItem* Menu::add(int groupId, int itemId, int order, const std::string& title) {
  auto item = std::make_shared<MenuItem>(this, groupId, itemId, order, title);
  // After the last item whose order is not greater: the first greater one.
  auto at =
      std::upper_bound(items.begin(), items.end(), order,
                       [](int o, const std::shared_ptr<MenuItem>& it) { return o < it->order; });
  // The search relies on the items being sorted by order: adding 5 to 0, 5, 9 puts it before the
  // 9. The returned pointer survives later insertions, since the vector moves only the shared
  // pointers.
  return items.insert(at, std::move(item))->get();
}

Menu* Menu::addSubMenu(int groupId, int itemId, int order, const std::string& title) {
  MenuItem* item = add(groupId, itemId, order, title);
  // The item owns the sub-menu, which points back without owning. The header copies the title, so
  // a later setTitle() does not change it.
  item->subMenu = std::make_shared<SubMenu>(item, title);
  return item->subMenu.get();
}

void Menu::removeItem(int itemId) {
  auto it = std::find_if(items.begin(), items.end(),
                         [itemId](const auto& item) { return item->itemId == itemId; });
  if (it == items.end()) return;
  if ((*it)->menu == this) (*it)->menu = nullptr;
  items.erase(it);
}

MenuItem* Menu::findItem(int itemId) const {
  for (const auto& item : items) {
    // An item's sub-menu is searched before its next sibling, so a nested match can win over a
    // later one at this level.
    if (item->itemId == itemId) return item.get();
    if (item->subMenu)
      if (MenuItem* found = item->subMenu->findItem(itemId)) return found;
  }
  return nullptr;
}

void Menu::setGroupCheckable(int groupId, bool checkable, bool exclusive) {
  for (auto& item : items)
    if (item->groupId == groupId) {
      // Existing marks stay as they are; a group made exclusive may show several until the next
      // setChecked().
      item->checkable = checkable;
      item->exclusive = exclusive;
    }
}

void Menu::setGroupEnabled(int groupId, bool enabled) {
  for (auto& item : items)
    if (item->groupId == groupId) item->enabled = enabled;
}

void Menu::setGroupVisible(int groupId, bool visible) {
  for (auto& item : items)
    if (item->groupId == groupId) item->visible = visible;
}

// ---------------------------------------------------------------------------
// Popup menu.

namespace {

using StatePtr = std::shared_ptr<PopupMenu::State>;

// Declared ahead because chooseItem() and openMenu() call each other.
void openMenu(const StatePtr& state, Menu& menu, const std::string& title);
void closeMenu(const StatePtr& state);

std::shared_ptr<View> itemRow(const StatePtr& state, const std::shared_ptr<MenuItem>& item) {
  Context* context = state->context;
  auto row = std::make_shared<LinearLayout>(context);
  row->setGravity(Gravity::CENTER_VERTICAL);
  row->setMinimumHeight(t2::material::dp(48));
  row->setMinimumWidth(t2::material::dp(196));
  row->setPadding(0, 0, t2::material::dp(16), 0);

  // Zero width with weight 1 lets the label take the spare width, which pushes the mark and arrow
  // to the row's end.
  auto label = t2::material::listItem(context, item->title, 48, 16, 16);
  label->setEnabled(item->enabled);
  row->addView(label,
               std::make_shared<LinearLayout::LayoutParams>(0, LayoutParams::WRAP_CONTENT, 1.0f));
  if (item->checkable) {
    auto mark = std::make_shared<CheckBox>(context);
    mark->setChecked(item->checked);
    if (item->exclusive) mark->setButtonDrawable(t2::material::radioButton());
    mark->setEnabled(item->enabled);
    // The mark only displays the state; the row's action handles the choice.
    mark->setClickable(false);
    mark->setFocusable(false);
    row->addView(mark, std::make_shared<LinearLayout::LayoutParams>(LayoutParams::WRAP_CONTENT,
                                                                    LayoutParams::WRAP_CONTENT));
  }
  if (item->subMenu) {
    auto arrow = std::make_shared<TextView>(context);
    arrow->setText(CharSequence("\u25B8"));
    arrow->setTextSize(TypedValue::COMPLEX_UNIT_SP, 16);
    arrow->setTextColor(t2::material::secondaryTextColors());
    row->addView(arrow, std::make_shared<LinearLayout::LayoutParams>(LayoutParams::WRAP_CONTENT,
                                                                     LayoutParams::WRAP_CONTENT));
  }
  row->setEnabled(item->enabled);
  return row;
}

// The menu closes: its listener hears of it once and the list window goes
// on the next looper turn.
void closeMenu(const StatePtr& state) {
  if (state->dismissListener) {
    // The copy keeps the callable alive should the listener replace the stored one. It is passed
    // null, as the State holds no pointer to its PopupMenu.
    PopupMenu::OnDismissListener listener = state->dismissListener;
    listener(nullptr);
  }
  t2::releaseLater(state);
}

void chooseItem(const StatePtr& state, const std::shared_ptr<MenuItem>& item) {
  if (state->itemClickListener) {
    PopupMenu::OnMenuItemClickListener listener = state->itemClickListener;
    // The returned bool is ignored: a sub-menu still opens and a plain item still closes the list.
    listener(item.get());
  }
  if (std::shared_ptr<SubMenu> sub = item->subMenu) {
    // The sub-menu's list takes the place of this one without closing the menu.
    std::shared_ptr<PopupWindow> previous = state->window;
    if (!previous || !previous->isShowing()) return;  // the listener closed the menu
    // Keeps the old window's dismiss listener from closing the whole menu while its list is being
    // swapped.
    state->switching = true;
    previous->dismiss();
    state->switching = false;
    // When the sub-menu cannot open (its anchor went away), the menu is closed
    // all the same, so that the dismiss listener still hears of it.
    try {
      openMenu(state, *sub, sub->headerTitle.empty() ? item->title : sub->headerTitle);
    } catch (...) {
      closeMenu(state);
      throw;
    }
    // openMenu() returns quietly when the anchor is gone or detached, leaving the old window in
    // place; that is how the failure is noticed here.
    if (state->window == previous) closeMenu(state);
  } else if (auto window = state->window) {
    window->dismiss();
  }
}

void openMenu(const StatePtr& state, Menu& menu, const std::string& title) {
  std::shared_ptr<View> anchor = state->anchor.lock();
  // When this happens on show(), no window opens and the dismiss listener is not called.
  if (!anchor || !anchor->isAttachedToWindow()) return;

  std::vector<t2::Row> rows;
  if (!title.empty()) {
    auto header = t2::material::listItem(state->context, title, 48, 16, 14);
    header->setTextColor(t2::material::secondaryTextColors());
    rows.push_back({header, nullptr});
  }
  for (const auto& item : menu.items) {
    if (!item->visible) continue;
    t2::Row row{itemRow(state, item), nullptr};
    // A disabled item is still listed, but without an action. The captures keep the state and item
    // alive as long as the row's action.
    if (item->enabled) row.action = [state, item] { chooseItem(state, item); };
    rows.push_back(std::move(row));
  }

  int gravity = state->gravity != 0 ? state->gravity : 0x800033;
  auto window = t2::showList(state->context, anchor.get(), std::move(rows), t2::material::dp(196),
                             false, 0, 0, gravity, t2::material::popupBackground(), -1, -1);
  state->window = window;
  window->dismissListener = [state] {
    if (!state->switching) closeMenu(state);
  };
}

}  // namespace

PopupMenu::State::~State() {
  // This runs before the menu member is destroyed, so ~Menu() finds no item still pointing to it.
  // Once the PopupMenu has gone, origin would dangle, so the items get null. Items taken over by a
  // later show() point elsewhere and are skipped.
  Menu* back = originAlive.expired() ? nullptr : origin;
  for (auto& item : menu.items)
    if (item->menu == &menu) item->menu = back;
}

PopupMenu::PopupMenu(Context* context, View* anchor) : context(context), anchor(anchor) {}

PopupMenu::~PopupMenu() = default;

void PopupMenu::show() {
  auto next = std::make_shared<State>();
  next->context = context;
  if (anchor) next->anchor = anchor->weak_from_this();
  next->gravity = gravity;
  // The copy has its own item list: items added to the PopupMenu later appear only on the next
  // show(), while changes to existing items reach both.
  next->menu = menu;
  next->itemClickListener = itemClickListener;
  next->dismissListener = dismissListener;
  next->origin = &menu;
  next->originAlive = alive_;
  // Exclusive marks act within what is shown.
  for (auto& item : next->menu.items) item->menu = &next->menu;
  state = next;
  openMenu(next, next->menu, std::string());
}

void PopupMenu::dismiss() {
  if (state && state->window) {
    // The local reference keeps the window alive through dismiss(), whose listeners may replace or
    // release the state.
    std::shared_ptr<PopupWindow> window = state->window;
    window->dismiss();
  }
}

}  // namespace droid
