// Menus: item order, lookup and removal, group flags and exclusive marks, and
// the popup menu's list windows, sub-menus and closing.

#include "droid/view/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/material.h"
#include "droid/view/popup.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "droid/view/ui_host_fixture.h"

namespace droid {
namespace {

std::vector<int> ids(const Menu& menu) {
  std::vector<int> out;
  for (const auto& item : menu.items) out.push_back(item->itemId);
  return out;
}

// The arguments are group, id, order and title. Items are sorted by order as they are added, and a
// new item goes behind those of equal order, so id 3 lands after id 1.
TEST(MenuTest, EqualOrdersKeepTheOrderOfAdding) {
  Menu menu;
  menu.add(0, 1, 2, "two (first)");
  menu.add(0, 2, 1, "one");
  menu.add(0, 3, 2, "two (second)");
  MenuItem* zero = menu.add(0, 4, 0, "zero");
  EXPECT_EQ(ids(menu), (std::vector<int>{4, 2, 1, 3}));
  EXPECT_EQ(zero->menu, &menu);
  EXPECT_EQ(zero->getTitle(), "zero");
}

TEST(MenuTest, FindItemSearchesSubMenusDepthFirstRemoveItemDoesNot) {
  Menu menu;
  // The id 7 is used twice on purpose: here at the top level and again two levels down, which
  // tells the search order apart from the removal rule.
  menu.add(0, 1, 0, "a");
  Menu* sub = menu.addSubMenu(0, 2, 1, "b");
  menu.add(0, 7, 2, "after");
  sub->add(0, 3, 0, "b.a");
  Menu* subSub = sub->addSubMenu(0, 4, 1, "b.b");
  MenuItem* deep = subSub->add(0, 7, 0, "deep 7");
  EXPECT_EQ(menu.findItem(7), deep);  // the sub-menu comes before the next item
  EXPECT_EQ(menu.findItem(2)->getSubMenu(), sub);
  EXPECT_EQ(static_cast<SubMenu*>(sub)->headerTitle, "b");
  EXPECT_EQ(static_cast<SubMenu*>(sub)->item, menu.findItem(2));
  EXPECT_EQ(menu.findItem(99), nullptr);

  menu.removeItem(3);  // only inside the sub-menu: stays
  EXPECT_NE(menu.findItem(3), nullptr);
  menu.removeItem(7);  // the top-level 7 goes, the deep one stays
  EXPECT_EQ(ids(menu), (std::vector<int>{1, 2}));
  EXPECT_EQ(menu.findItem(7), deep);
  menu.removeItem(42);
  EXPECT_EQ(menu.size(), 2);
}

// In an exclusive group setChecked() means "choose this one": even setChecked(false) marks the
// item and clears the rest of its group.
TEST(MenuTest, ExclusiveGroupChecksTheItemWhateverTheArgument) {
  Menu menu;
  MenuItem* a = menu.add(1, 1, 0, "a");
  MenuItem* b = menu.add(1, 2, 0, "b");
  MenuItem* c = menu.add(1, 3, 0, "c");
  MenuItem* other = menu.add(2, 4, 0, "other group");
  // Before the group is made checkable the flag is simply stored.
  a->setChecked(true);
  EXPECT_TRUE(a->isChecked());
  // A marked item of another group shows that the clearing goes by group and not through the whole
  // menu.
  other->checkable = true;
  other->setChecked(true);

  menu.setGroupCheckable(1, true, true);
  EXPECT_TRUE(b->exclusive && b->checkable);
  EXPECT_EQ(b->setChecked(false), b);
  EXPECT_FALSE(a->isChecked());
  EXPECT_TRUE(b->isChecked());
  EXPECT_FALSE(c->isChecked());
  EXPECT_TRUE(other->isChecked());  // other groups keep their marks

  // A plain checkable group takes the argument.
  menu.setGroupCheckable(1, true, false);
  c->setChecked(true);
  b->setChecked(false);
  EXPECT_TRUE(c->isChecked());
  EXPECT_FALSE(b->isChecked());
}

TEST(MenuTest, GroupEnabledAndVisibleTouchOnlyTheGroup) {
  Menu menu;
  MenuItem* a = menu.add(1, 1, 0, "a");
  MenuItem* b = menu.add(2, 2, 0, "b");
  Menu* sub = menu.addSubMenu(3, 3, 0, "sub");
  MenuItem* inner = sub->add(1, 4, 0, "inner");
  menu.setGroupEnabled(1, false);
  menu.setGroupVisible(2, false);
  EXPECT_FALSE(a->isEnabled());
  EXPECT_TRUE(a->isVisible());
  EXPECT_TRUE(b->isEnabled());
  EXPECT_FALSE(b->isVisible());
  EXPECT_TRUE(inner->isEnabled());  // sub-menus are not touched
}

// Items are shared and can outlive their menu, while their menu pointer is a plain one. Both the
// menu's destruction and removeItem() have to null it, or a later setChecked() would walk a dead
// menu.
TEST(MenuTest, AnItemOutlivingItsMenuNoLongerPointsAtIt) {
  std::shared_ptr<MenuItem> kept;
  {
    Menu menu;
    menu.add(1, 1, 0, "a");
    menu.add(1, 2, 0, "b");
    menu.setGroupCheckable(1, true, true);
    // This item is in an exclusive group, so checking it would normally visit its siblings through
    // the menu.
    kept = menu.items[1];
  }
  EXPECT_EQ(kept->menu, nullptr);
  kept->setChecked(true);  // no menu to walk: just the flag
  EXPECT_TRUE(kept->isChecked());

  Menu menu;
  menu.add(0, 5, 0, "x");
  std::shared_ptr<MenuItem> removed = menu.items[0];
  menu.removeItem(5);
  EXPECT_EQ(removed->menu, nullptr);
}

// ---------------------------------------------------------------------------
// Popup menu.

class PopupMenuTest : public test::UiHostTest {
 protected:
  // The anchor covers (100, 100) to (220, 140); the placement tests count from those edges.
  // PopupMenu gets it as a raw pointer, so the fixture keeps it alive.
  void SetUp() override {
    UiHostTest::SetUp();
    anchor = place(std::make_shared<View>(nullptr), 100, 100, 120, 40);
    popup = std::make_unique<PopupMenu>(nullptr, anchor.get());
    popup->itemClickListener = [this](MenuItem* item) {
      clicked.push_back(item->itemId);
      return true;
    };
    popup->dismissListener = [this](PopupMenu* menu) {
      // The listener is called with a null menu, so a handler can't use its argument to tell which
      // menu closed.
      EXPECT_EQ(menu, nullptr);
      ++dismissed;
    };
  }
  // The rows of the shown list.
  std::vector<View*> rows() const {
    // Empty when nothing has been shown or the closed window has been released. The casts rely on
    // the list being a LinearLayout inside the window's ScrollView.
    std::vector<View*> out;
    if (!popup->state || !popup->state->window) return out;
    auto* scroll = static_cast<ScrollView*>(popup->state->window->getContentView().get());
    auto* list = static_cast<LinearLayout*>(scroll->getChildAt(0));
    for (int i = 0; i < list->getChildCount(); ++i) out.push_back(list->getChildAt(i));
    return out;
  }
  // Valid for item rows, whose first child is the text. A sub-menu's header row is itself a
  // TextView and must not be passed here.
  static TextView* label(View* row) {
    return static_cast<TextView*>(static_cast<ViewGroup*>(row)->getChildAt(0));
  }

  std::shared_ptr<View> anchor;
  std::unique_ptr<PopupMenu> popup;
  std::vector<int> clicked;
  int dismissed = 0;
};

TEST_F(PopupMenuTest, RowsShowVisibleItemsWithMarksArrowsAndDisabledLook) {
  Menu& menu = popup->menu;
  menu.add(1, 1, 0, "plain");
  // The flags are set straight on the item before show(), which builds the rows from them.
  menu.add(1, 2, 1, "hidden")->visible = false;
  MenuItem* check = menu.add(2, 3, 2, "check");
  check->checkable = true;
  check->checked = true;
  menu.add(3, 4, 3, "radio");
  menu.setGroupCheckable(3, true, true);
  menu.addSubMenu(4, 5, 4, "more")->add(0, 6, 0, "inner");
  menu.add(5, 7, 5, "off")->enabled = false;
  popup->show();
  frame();

  std::vector<View*> r = rows();
  ASSERT_EQ(r.size(), 5u);  // no header at the top level, no hidden row
  EXPECT_EQ(label(r[0])->text.toString(), "plain");
  // A plain item has its label and nothing else; marks and arrows come as a second child at index
  // 1.
  EXPECT_EQ(static_cast<ViewGroup*>(r[0])->getChildCount(), 1);
  auto* mark = dynamic_cast<CheckBox*>(static_cast<ViewGroup*>(r[1])->getChildAt(1));
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->checked);
  // The mark only displays the state, so a press on it has to count for the row and not toggle the
  // box.
  EXPECT_FALSE(mark->isClickable());
  // An exclusive item uses the same CheckBox class, told apart by its drawable with the radio flag
  // set.
  auto* radio = dynamic_cast<CheckBox*>(static_cast<ViewGroup*>(r[2])->getChildAt(1));
  ASSERT_NE(radio, nullptr);
  EXPECT_NE(dynamic_cast<t2::material::CheckDrawable*>(radio->buttonDrawable.get()), nullptr);
  EXPECT_TRUE(static_cast<t2::material::CheckDrawable*>(radio->buttonDrawable.get())->radio);
  auto* arrow = static_cast<TextView*>(static_cast<ViewGroup*>(r[3])->getChildAt(1));
  EXPECT_EQ(arrow->text.toString(), "\u25B8");
  EXPECT_FALSE(r[4]->isEnabled());
  EXPECT_FALSE(label(r[4])->isEnabled());
  EXPECT_GE(r[0]->getWidth(), 196);  // the minimum row width
  EXPECT_GE(r[0]->getHeight(), 48);

  // A disabled row ignores clicks; the list stays open.
  r[4]->performClick();
  drain();
  EXPECT_TRUE(clicked.empty());
  EXPECT_TRUE(popup->state->window->isShowing());
}

TEST_F(PopupMenuTest, ChoosingAnItemCallsTheListenerAndClosesOnce) {
  MenuItem* check = popup->menu.add(0, 1, 0, "check");
  check->checkable = true;
  popup->show();
  frame();
  // Holding the window here keeps it alive for the checks after the menu lets go of it.
  auto window = popup->state->window;
  rows()[0]->performClick();
  EXPECT_EQ(clicked, std::vector<int>{1});
  EXPECT_FALSE(window->isShowing());
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(check->isChecked());  // the listener has to check it
  // The click still runs inside a view of this window, so the menu keeps it until the looper's
  // next turn instead of destroying it at once.
  EXPECT_EQ(popup->state->window, window);
  drain();  // released one turn later
  EXPECT_EQ(popup->state->window, nullptr);
  popup->dismiss();  // nothing left to close
  EXPECT_EQ(dismissed, 1);

  // The next show() shows the new mark.
  check->setChecked(true);
  popup->show();
  frame();
  auto* mark = static_cast<CheckBox*>(static_cast<ViewGroup*>(rows()[0])->getChildAt(1));
  EXPECT_TRUE(mark->checked);
}

TEST_F(PopupMenuTest, SubMenuReplacesTheListWithoutClosingTheMenu) {
  popup->menu.add(0, 1, 0, "first");
  Menu* sub = popup->menu.addSubMenu(0, 2, 1, "Options");
  sub->add(0, 3, 0, "deep");
  popup->show();
  frame();
  // Kept so that the comparison below is between two live windows and not with a reused address.
  auto top = popup->state->window;
  rows()[1]->performClick();
  // Opening a sub-menu also reports its item to the listener, before anything inside it is chosen.
  EXPECT_EQ(clicked, std::vector<int>{2});
  EXPECT_FALSE(top->isShowing());
  // Swapping one list for another is not a dismissal; only the end of the whole menu is counted.
  EXPECT_EQ(dismissed, 0);
  ASSERT_NE(popup->state->window, nullptr);
  EXPECT_NE(popup->state->window, top);
  EXPECT_TRUE(popup->state->window->isShowing());
  frame();
  std::vector<View*> r = rows();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(static_cast<TextView*>(r[0])->text.toString(), "Options");  // the header row
  EXPECT_FALSE(r[0]->isClickable());
  r[1]->performClick();
  EXPECT_EQ(clicked, (std::vector<int>{2, 3}));
  EXPECT_EQ(dismissed, 1);
}

TEST_F(PopupMenuTest, SubMenuThatCannotOpenStillClosesTheMenu) {
  popup->menu.addSubMenu(0, 2, 1, "Options")->add(0, 3, 0, "deep");
  popup->show();
  frame();
  View* row = rows()[0];
  // The row can still be clicked, but the sub-menu's list has no anchor window to open from. As no
  // new list follows, the closing of the old one must now count as the dismissal.
  root->removeView(anchor.get());  // the anchor leaves its window; the list stays
  row->performClick();
  EXPECT_EQ(clicked, std::vector<int>{2});
  EXPECT_EQ(dismissed, 1);
  drain();
  EXPECT_EQ(popup->state->window, nullptr);
}

TEST_F(PopupMenuTest, ExclusiveMarksActWithinTheShownMenu) {
  popup->menu.add(1, 1, 0, "a");
  popup->menu.add(1, 2, 0, "b");
  popup->menu.setGroupCheckable(1, true, true);
  // Here the listener sets the mark itself, while the list is still being handled.
  popup->itemClickListener = [](MenuItem* item) {
    item->setChecked(true);
    return true;
  };
  popup->show();
  frame();
  rows()[1]->performClick();
  EXPECT_FALSE(popup->menu.items[0]->isChecked());
  EXPECT_TRUE(popup->menu.items[1]->isChecked());
  drain();
  // The items go back to the popup menu's own menu once the shown state goes.
  popup->state.reset();
  EXPECT_EQ(popup->menu.items[0]->menu, &popup->menu);
  popup->menu.items[0]->setChecked(true);
  EXPECT_FALSE(popup->menu.items[1]->isChecked());
}

TEST_F(PopupMenuTest, OutsidePressBackKeyAndHostRemovalCloseTheMenu) {
  popup->menu.add(0, 1, 0, "a");
  popup->show();
  frame();
  // Taken with the list open, so closing it must give one window less.
  size_t before = windowCount();
  click(1000, 600);  // far outside the list
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(windowCount(), before - 1);

  popup->show();
  frame();
  KeyEvent down(KeyEvent::ACTION_DOWN, KeyEvent::KEYCODE_BACK);
  KeyEvent up(KeyEvent::ACTION_UP, KeyEvent::KEYCODE_BACK);
  View* decor = popup->state->window->getDecorView();
  // The press of the key is consumed without closing; the release closes the menu.
  EXPECT_TRUE(decor->dispatchKeyEvent(down));
  EXPECT_EQ(dismissed, 1);
  EXPECT_TRUE(decor->dispatchKeyEvent(up));
  EXPECT_EQ(dismissed, 2);

  popup->show();
  frame();
  // The list belongs to the activity's window and goes with it, and the listener hears of it as
  // for any other closing.
  host->removeWindow(activity);
  EXPECT_EQ(dismissed, 3);
}

// state->window holds the newest list only, so dismiss() can't reach the older one. That one stays
// open until closed directly and still reports to the listener.
TEST_F(PopupMenuTest, SecondShowOpensAnotherListAndDismissClosesTheNewer) {
  popup->menu.add(0, 1, 0, "a");
  popup->show();
  auto first = popup->state->window;
  popup->show();
  auto second = popup->state->window;
  ASSERT_NE(first, second);
  popup->dismiss();
  EXPECT_FALSE(second->isShowing());
  EXPECT_TRUE(first->isShowing());
  EXPECT_EQ(dismissed, 1);
  first->dismiss();
  EXPECT_EQ(dismissed, 2);
}

TEST_F(PopupMenuTest, ListHangsBelowTheAnchorAndEndGravityAlignsRightEdges) {
  popup->menu.add(0, 1, 0, "a");
  popup->show();
  UiHost::Window* w = popup->state->window->getHostWindow();
  EXPECT_EQ(w->params.x, 100);
  // The anchor's bottom edge, 100 + 40.
  EXPECT_EQ(w->params.y, 140);
  EXPECT_GE(popup->state->window->getWidth(), 196);
  popup->dismiss();
  popup->gravity = Gravity::END | Gravity::TOP;
  popup->show();
  w = popup->state->window->getHostWindow();
  // 220 is the anchor's right edge; a list 196 px wide, for instance, would start at x = 24.
  EXPECT_EQ(w->params.x, 220 - popup->state->window->getWidth());
}

TEST_F(PopupMenuTest, NothingOpensForADetachedOrGoneAnchor) {
  popup->menu.add(0, 1, 0, "a");
  auto loose = std::make_shared<View>(nullptr);
  PopupMenu detached(nullptr, loose.get());
  size_t before = windowCount();
  // A popup window throws for an anchor without a window; the menu's show() has to end quietly
  // instead and leave its window null.
  detached.show();
  EXPECT_EQ(windowCount(), before);
  EXPECT_EQ(detached.state->window, nullptr);

  PopupMenu orphan(nullptr, nullptr);
  orphan.menu.add(0, 1, 0, "a");
  orphan.show();
  EXPECT_EQ(windowCount(), before);
}

TEST_F(PopupMenuTest, EmptyMenuOpensAnEmptyList) {
  popup->show();
  ASSERT_NE(popup->state->window, nullptr);
  EXPECT_TRUE(popup->state->window->isShowing());
  EXPECT_TRUE(rows().empty());
}

}  // namespace
}  // namespace droid
