// The binding picker on the real game activity and UI host: the grid of the
// owned consumables and runes, its pages, the marked item, the empty
// button, the re-render, its failures, and the window as drawn.
#include "game/input/NativeBindingPicker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/app/window.h"
#include "droid/lang/casemap.h"
#include "droid/lang/exceptions.h"
#include "droid/view/buttons.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/input/PackagedPictures.h"
#include "game/input/command_fixture.h"
#include "game/input/test_environment.h"
#include "support/view_tree.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

using droid::JSONObject;
using droid::Obj;

// Opens the picker on the fixture's activity and reads the window back through its view tags. The
// helpers start from openDialog on each call, so after a reopening or a re-render they see the
// current window and hold no stale views.
class BindingPicker : public test::CommandTest {
 protected:
  void SetUp() override {
    // The committed collection icon atlas.
    const std::string atlas = test::packagedAsset("survival-icons.png");
    // copy_file() without an overwrite option fails when the target exists, so a copy left by an
    // earlier test has to go first.
    std::filesystem::remove(atlas);
    std::filesystem::copy_file(ORVEK_SOURCE_DIR "/assets/survival-icons.png", atlas);
    PackagedPictures::forgetForTesting();
    CommandTest::SetUp();
    activity->account = "a1";
    activity->characterId = "c1";
  }
  void TearDown() override {
    // The window is closed and its pending work run while the activity still exists, before the
    // base class takes the fixture down.
    activity->closeDialog();
    advance(0);
    PackagedPictures::forgetForTesting();
    CommandTest::TearDown();
  }
  // The carried rows: `count` kinds of potion and rune, "k0", "k1", ...;
  // the first two named with texts of the test catalogue.
  void carry(int count) {
    droid::JSONArray rows;
    for (int i = 0; i < count; ++i) {
      // Even indexes are consumables and odd ones runes, and the quantity is the index plus one.
      // Row 15 is therefore the rune "k15" with quantity 16, which the paging test relies on.
      JSONObject row =
          Json::obj("id", "inst-" + std::to_string(i), "baseId", "k" + std::to_string(i), "kind",
                    i % 2 ? "rune" : "consumable", "quantity", i + 1, "iconIndex", i % 64);
      if (i < 2) row.put("name", i == 0 ? "Poção" : "Pedra");
      rows.put(row);
    }
    state(Json::obj("inventory", rows, "equipment", Json::obj()).toString());
  }
  droid::View* window() {
    return activity->openDialog ? activity->openDialog->getWindow()->decor.get() : nullptr;
  }
  droid::View* find(const std::string& tag) {
    droid::View* root = window();
    return root ? root->findViewWithTag(Obj(tag)) : nullptr;
  }
  std::string text(const std::string& tag) {
    auto* view = dynamic_cast<droid::TextView*>(find(tag));
    return view ? view->text.toString() : "<none>";
  }
  // The page text: the one text view of the pager row that is no button.
  std::string pageText() {
    // The page text is reached by position, as child 1 of the row that holds the previous button.
    // A view inserted ahead of it in that row would break this helper.
    auto* pager = dynamic_cast<droid::ViewGroup*>(find("binding.previous")->getParent());
    return dynamic_cast<droid::TextView*>(pager->getChildAt(1))->text.toString();
  }
  bool windowHasText(const std::string& wanted) {
    return testing_support::ViewTree::hasText(window(), wanted);
  }
  // The base ids of the cells in grid order, "" for an empty cell.
  std::vector<std::string> cells() {
    // Cell tags are "binding.item." plus the base id, so "binding.item.k3" yields "k3"; a cell
    // whose tag holds no string yields "". If the grid is missing the result has no elements at
    // all, which differs from fifteen empty cells.
    std::vector<std::string> out;
    auto* grid = dynamic_cast<droid::ViewGroup*>(find("binding.grid"));
    for (int r = 0; grid && r < grid->getChildCount(); ++r) {
      auto* row = dynamic_cast<droid::ViewGroup*>(grid->getChildAt(r));
      for (int c = 0; c < row->getChildCount(); ++c) {
        const Obj& tag = row->getChildAt(c)->getTag();
        const auto* name = std::get_if<std::string>(&tag);
        out.push_back(name ? name->substr(std::string("binding.item.").size()) : "");
      }
    }
    return out;
  }
  std::vector<std::string> selectedCells() {
    std::vector<std::string> out;
    for (const std::string& base : cells()) {
      if (!base.empty() && find("binding.item." + base)->isSelected()) out.push_back(base);
    }
    return out;
  }
  // Built from the same catalogue text the picker is expected to show, with both numbers counted
  // from one.
  std::string page(int page, int pages) {
    return activity->t("binding.grid.page", std::to_string(page), std::to_string(pages));
  }
  // advance(0) runs what the click has posted, so the next line of a test sees its outcome.
  void click(const std::string& tag) {
    find(tag)->performClick();
    advance(0);
  }
  // Pads the expected ids to a full page: {"k15"} becomes "k15" followed by fourteen empty
  // strings.
  static std::vector<std::string> filled(std::vector<std::string> first) {
    first.resize(15);
    return first;
  }
};

TEST_F(BindingPicker, NothingOwnedStillEmptiesTheSlot) {
  carry(0);
  // The slot refers to an item that is not carried. It must still be possible to clear it, even
  // with nothing to choose from.
  activity->commands().slots[0] = "i:k3";
  NativeBindingPicker::open(activity.get(), 0);
  EXPECT_EQ(activity->windowKey, "binding");
  EXPECT_EQ(activity->commands().bindingSlot, 0);
  // Slots count from zero in the code and from one in the title, so slot 0 is announced as "1".
  EXPECT_TRUE(
      windowHasText(droid::jstr::toUpperCase(activity->t("main.binding.title", std::string("1")))));
  EXPECT_EQ(cells(), filled({}));
  EXPECT_EQ(text("binding.selected.name"), activity->t("binding.grid.no_items"));
  // An empty list still makes one page, not zero, and with a single page neither button has
  // anywhere to go.
  EXPECT_EQ(pageText(), page(1, 1));
  EXPECT_FALSE(find("binding.previous")->isEnabled());
  EXPECT_FALSE(find("binding.next")->isEnabled());
  click("binding.empty");
  EXPECT_EQ(activity->commands().slots[0], "");
  // The whole row of twelve slots is saved, not just the one that changed.
  EXPECT_EQ(activity->preferences->getString("character.a1.c1.slots", ""),
            R"(["","","","","","","","","","",""])");
  EXPECT_EQ(activity->windowKey, "");
}

TEST_F(BindingPicker, FifteenCellsAPage) {
  // Fifteen rows are the most that fit one page: k14 sits in the last cell and there is no next
  // page. The sixteenth row below opens a second page holding just k15.
  carry(15);
  NativeBindingPicker::open(activity.get(), 3);
  EXPECT_EQ(cells().back(), "k14");
  EXPECT_EQ(pageText(), page(1, 1));
  EXPECT_FALSE(find("binding.next")->isEnabled());

  carry(16);
  NativeBindingPicker::open(activity.get(), 3);
  EXPECT_EQ(pageText(), page(1, 2));
  EXPECT_FALSE(find("binding.previous")->isEnabled());
  click("binding.next");
  EXPECT_EQ(cells(), filled({"k15"}));
  EXPECT_EQ(pageText(), page(2, 2));
  EXPECT_TRUE(find("binding.previous")->isEnabled());
  EXPECT_FALSE(find("binding.next")->isEnabled());
  EXPECT_EQ(text("binding.quantity.k15"), "16");

  // A re-render keeps slot and page; a new opening starts on the first page.
  activity->reflowWindow("binding");
  // The draft kept for the activity in DRAFTS carries slot and page across the re-render, whereas
  // open() starts a new one at the first page.
  EXPECT_EQ(pageText(), page(2, 2));
  EXPECT_EQ(NativeBindingPicker::DRAFTS.at(activity.get())->slot, 3);
  NativeBindingPicker::open(activity.get(), 3);
  EXPECT_EQ(pageText(), page(1, 2));

  // Items used up before a re-render: the last page shows, and the draft
  // keeps its number.
  click("binding.next");
  // The draft counts pages from zero, so it stands at 1 here. Four rows leave a single page, and
  // the re-render must bring the draft back to 0 as well as the display.
  carry(4);
  activity->reflowWindow("binding");
  EXPECT_EQ(pageText(), page(1, 1));
  EXPECT_EQ(cells(), filled({"k0", "k1", "k2", "k3"}));
  EXPECT_EQ(NativeBindingPicker::DRAFTS.at(activity.get())->page, 0);
}

TEST_F(BindingPicker, MarksAndNamesWhatTheSlotHolds) {
  carry(4);
  // A slot holds "i:" plus the base id. Since "gone" is not among the carried rows, no cell is
  // marked, and the text asks for a choice instead of saying that there are no items.
  activity->commands().slots[9] = "i:gone";
  NativeBindingPicker::open(activity.get(), 9);
  EXPECT_EQ(selectedCells(), std::vector<std::string>{});
  EXPECT_EQ(text("binding.selected.name"), activity->t("binding.grid.choose"));

  activity->commands().slots[9] = "i:k1";
  NativeBindingPicker::open(activity.get(), 9);
  EXPECT_EQ(selectedCells(), std::vector<std::string>{"k1"});
  EXPECT_EQ(text("binding.selected.name"), "Pedra");
  EXPECT_EQ(find("binding.item.k0")->contentDescription,
            activity->t("main.item_quantity", std::string("Poção"), std::string("1")));
  // The frames have to settle before the comparison, or it could catch the window half drawn. The
  // golden picture shows the four carried rows with k1 marked, so a change to carry() or the icon
  // atlas affects it too.
  testing_support::settleFrames(*host);
  EXPECT_TRUE(
      testing_support::layerMatchesGolden(*host, "tests/game/input/golden", "binding_picker"));

  // Choosing a cell stores the item and closes the window in one step, with no confirmation.
  click("binding.item.k3");
  EXPECT_EQ(activity->commands().slots[9], "i:k3");
  EXPECT_EQ(activity->windowKey, "");
}

TEST_F(BindingPicker, FailuresLeaveTheOpenWindowAsItWas) {
  carry(2);
  NativeBindingPicker::open(activity.get(), 1);
  // Kept to compare identity later: the same dialog must still be open, not an equal one built
  // anew. This requires open() to fail before it replaces the window.
  const auto shown = activity->openDialog;
  // A choice without any picture.
  state(R"({"inventory": [{"id": "inst-x", "baseId": "bare", "kind": "rune",
            "quantity": 1}], "equipment": {}})");
  // Caught by hand because the message and the cause are checked, not just the type. The message
  // names the base id of the item whose picture failed.
  try {
    NativeBindingPicker::open(activity.get(), 1);
    FAIL() << "a choice without an icon";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to load binding item icon: bare");
    EXPECT_TRUE(e.getCause());
  }
  EXPECT_EQ(activity->openDialog, shown);
  EXPECT_EQ(activity->windowKey, "binding");

  // The window stays open while its draft is removed. A re-render then has no slot or page to work
  // from and must throw rather than guess them.
  NativeBindingPicker::DRAFTS.erase(activity.get());
  try {
    NativeBindingPicker::reflow(activity.get());
    FAIL() << "no draft";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_EQ(std::string(e.what()), "Binding window without draft");
  }
  EXPECT_EQ(activity->openDialog, shown);
}

}  // namespace
}  // namespace orvek
