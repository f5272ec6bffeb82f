#pragma once
// Menus: ordered items with ids, groups, titles, check marks and sub-menus,
// and the popup menu that shows one as a drop-down list anchored to a view.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace droid {

class Context;
class View;
class Menu;
class SubMenu;
class PopupWindow;

class MenuItem {
 public:
  MenuItem(Menu* menu, int groupId, int itemId, int order, std::string title)
      : groupId(groupId), itemId(itemId), order(order), title(std::move(title)), menu(menu) {}

  // Checks or clears the mark. An exclusive item of a menu checks itself and
  // clears the other exclusive, checkable items of its group whatever the
  // argument says.
  MenuItem* setChecked(bool value);

  int getGroupId() const { return groupId; }
  int getItemId() const { return itemId; }
  int getOrder() const { return order; }
  const std::string& getTitle() const { return title; }
  MenuItem* setTitle(const std::string& value) {
    title = value;
    return this;
  }
  bool isCheckable() const { return checkable; }
  MenuItem* setCheckable(bool value) {
    checkable = value;
    return this;
  }
  bool isChecked() const { return checked; }
  bool isEnabled() const { return enabled; }
  MenuItem* setEnabled(bool value) {
    enabled = value;
    return this;
  }
  bool isVisible() const { return visible; }
  MenuItem* setVisible(bool value) {
    visible = value;
    return this;
  }
  bool hasSubMenu() const { return subMenu != nullptr; }
  SubMenu* getSubMenu() const { return subMenu.get(); }

  int groupId;
  int itemId;
  int order;
  std::string title;
  bool checkable = false;
  bool checked = false;
  bool enabled = true;
  bool visible = true;
  bool exclusive = false;
  // The menu whose group an exclusive mark acts in (not owning); cleared when
  // that menu is destroyed.
  Menu* menu;
  std::shared_ptr<SubMenu> subMenu;
};

class Menu {
 public:
  Menu() = default;
  // Copies share the items.
  Menu(const Menu&) = default;
  Menu& operator=(const Menu&) = default;
  virtual ~Menu();

  // Adds an item after the last item whose order is not greater.
  MenuItem* add(int groupId, int itemId, int order, const std::string& title);
  // Adds an item that opens a new sub-menu headed by the title.
  Menu* addSubMenu(int groupId, int itemId, int order, const std::string& title);
  // Removes the first item of this menu (not of its sub-menus) with the id.
  void removeItem(int itemId);
  // The first item with the id, depth first through the sub-menus.
  MenuItem* findItem(int itemId) const;
  void setGroupCheckable(int groupId, bool checkable, bool exclusive);
  void setGroupEnabled(int groupId, bool enabled);
  void setGroupVisible(int groupId, bool visible);

  int size() const { return static_cast<int>(items.size()); }
  MenuItem* getItem(int index) const { return items.at(index).get(); }

  std::vector<std::shared_ptr<MenuItem>> items;
};

class SubMenu : public Menu {
 public:
  SubMenu(MenuItem* item, std::string headerTitle)
      : item(item), headerTitle(std::move(headerTitle)) {}

  MenuItem* getItem() const { return item; }
  using Menu::getItem;
  void setHeaderTitle(const std::string& value) { headerTitle = value; }

  MenuItem* item;
  std::string headerTitle;
};

class PopupMenu {
 public:
  using OnMenuItemClickListener = std::function<bool(MenuItem*)>;
  using OnDismissListener = std::function<void(PopupMenu*)>;

  // What one show() works on, shared by its list windows and their callbacks.
  struct State {
    ~State();

    Context* context = nullptr;
    std::weak_ptr<View> anchor;
    int gravity = 0;
    Menu menu;
    OnMenuItemClickListener itemClickListener;
    OnDismissListener dismissListener;
    std::shared_ptr<PopupWindow> window;
    bool switching = false;
    // The menu the shown items belonged to before, given back to them when
    // the state goes (while the popup menu that owns it still exists).
    Menu* origin = nullptr;
    std::weak_ptr<void> originAlive;
  };

  PopupMenu(Context* context, View* anchor);
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;
  ~PopupMenu();

  void show();
  void dismiss();

  Menu& getMenu() { return menu; }
  void setGravity(int value) { gravity = value; }
  int getGravity() const { return gravity; }
  void setOnMenuItemClickListener(OnMenuItemClickListener listener) {
    itemClickListener = std::move(listener);
  }
  void setOnDismissListener(OnDismissListener listener) { dismissListener = std::move(listener); }

  Context* context;
  View* anchor;
  int gravity = 0;
  Menu menu;
  OnMenuItemClickListener itemClickListener;
  OnDismissListener dismissListener;
  std::shared_ptr<State> state;

 private:
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace droid
