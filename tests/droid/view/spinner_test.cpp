// The spinner and its adapter: the box's child, selection reports after
// layout, measuring by the widest items, and the drop-down list.

#include "droid/view/spinner.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "droid/view/linear_layout.h"
#include "droid/view/material.h"
#include "droid/view/popup.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "droid/view/ui_host_fixture.h"

namespace droid {
namespace {

// Each report becomes one string, so a test compares the whole sequence with one vector: position
// 2 with id 2 reads "2/2". The view is kept as a raw pointer for identity checks and is not owned
// here.
class Recorder : public OnItemSelectedListener {
 public:
  void onItemSelected(AdapterView*, View* view, int position, long long id) override {
    calls.push_back(std::to_string(position) + "/" + std::to_string(id));
    lastView = view;
  }
  void onNothingSelected(AdapterView*) override { calls.push_back("nothing"); }
  std::vector<std::string> calls;
  View* lastView = nullptr;
};

class SpinnerTest : public test::UiHostTest {
 protected:
  // The host must be up before the spinner is made. The listener is set before any adapter, so
  // even the first selection is recorded. The spinner is not in a window yet: tests that need
  // layout call place() themselves.
  void SetUp() override {
    UiHostTest::SetUp();
    spinner = std::make_shared<Spinner>(nullptr, Spinner::MODE_DROPDOWN);
    recorder = std::make_shared<Recorder>();
    spinner->itemSelectedListener = recorder;
  }
  std::shared_ptr<ArrayAdapter> adapter(std::vector<std::string> items) {
    return std::make_shared<ArrayAdapter>(nullptr, 0, std::move(items));
  }
  // Lays the window out and runs the looper turn after it.
  void layoutAndTurn() {
    // The two steps are separate because the layout only queues the selection report, and the
    // drain delivers it. Tests that act between the two call frame() and drain() directly.
    frame();
    drain();
  }
  // The cast is unchecked, so this suits only a box that holds a text view.
  TextView* child() const { return static_cast<TextView*>(spinner->getChildAt(0)); }
  // Follows the popup's own structure: a scroll view whose first child is the group of rows. The
  // casts are unchecked, so a change to that structure has to be made here too. It needs st.window
  // to be set, so the list must have been opened first.
  std::vector<View*> listRows() const {
    auto& st = t2::state<t2::SpinnerState>(spinner.get());
    std::vector<View*> out;
    auto* scroll = static_cast<ScrollView*>(st.window->getContentView().get());
    auto* list = static_cast<ViewGroup*>(scroll->getChildAt(0));
    for (int i = 0; i < list->getChildCount(); ++i) out.push_back(list->getChildAt(i));
    return out;
  }

  std::shared_ptr<Spinner> spinner;
  std::shared_ptr<Recorder> recorder;
};

TEST_F(SpinnerTest, SetAdapterShowsItemZeroAndReportsItOnceAfterLayout) {
  place(spinner, 10, 10, 300, LayoutParams::WRAP_CONTENT);
  spinner->setAdapter(adapter({"alpha", "beta", "gamma"}));
  EXPECT_EQ(spinner->getSelectedItemPosition(), 0);
  EXPECT_EQ(spinner->getSelectedItem(), "alpha");
  ASSERT_EQ(spinner->getChildCount(), 1);
  EXPECT_EQ(child()->text.toString(), "alpha");
  // The looper runs here with no frame before it, which shows that the report waits for a layout
  // and not just for the next turn.
  drain();
  EXPECT_TRUE(recorder->calls.empty());  // nothing before the layout
  layoutAndTurn();
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"0/0"});
  EXPECT_EQ(recorder->lastView, child());
  // Forces a second layout with the position still 0, the value already reported.
  spinner->requestLayout();
  layoutAndTurn();
  EXPECT_EQ(recorder->calls.size(), 1u);  // no change, no report
}

TEST_F(SpinnerTest, SelectionsBeforeALayoutGiveOneReport) {
  place(spinner, 10, 10, 300, LayoutParams::WRAP_CONTENT);
  spinner->setAdapter(adapter({"a", "b", "c"}));
  layoutAndTurn();
  recorder->calls.clear();
  // Position 1 is replaced by 2 before the layout, so the listener never hears of 1.
  spinner->setSelection(1);
  spinner->setSelection(2);
  layoutAndTurn();
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"2/2"});
  EXPECT_EQ(child()->text.toString(), "c");

  // Back to the reported value before the report runs: nothing.
  spinner->setSelection(1);
  // The layout queues a report while the position is 1. By the time drain() runs it, the position
  // is 2 again, equal to the last one reported, so the count stays at one. The comparison
  // therefore has to happen when the report runs, not when it is queued.
  frame();
  spinner->setSelection(2);
  drain();
  EXPECT_EQ(recorder->calls.size(), 1u);
}

TEST_F(SpinnerTest, OutOfRangeSelectionEmptiesTheBox) {
  place(spinner, 10, 10, 300, LayoutParams::WRAP_CONTENT);
  spinner->setAdapter(adapter({"a", "b"}));
  layoutAndTurn();
  // Kept to prove by address that the same view returns after the box has been emptied.
  View* kept = child();
  // With two items the valid positions are 0 and 1. Position 5 does not throw: the box loses its
  // child and the selected item reads as empty text.
  spinner->setSelection(5);
  EXPECT_EQ(spinner->getChildCount(), 0);
  EXPECT_EQ(spinner->getSelectedItem(), "");
  spinner->setSelection(-1);
  layoutAndTurn();
  EXPECT_EQ(recorder->calls.back(), "nothing");
  spinner->setSelection(1);  // the remembered child comes back, reused
  EXPECT_EQ(child(), kept);
  EXPECT_EQ(child()->text.toString(), "b");

  // An empty adapter selects -1 and not 0, since there is no first item to show.
  spinner->setAdapter(adapter({}));
  EXPECT_EQ(spinner->getSelectedItemPosition(), -1);
  EXPECT_EQ(spinner->getChildCount(), 0);
}

TEST_F(SpinnerTest, AdapterRangeChecksAndReusesTextViews) {
  auto a = adapter({"x", "y"});
  // Position 2 is one past the end of two items.
  EXPECT_THROW(a->getView(2, nullptr, nullptr), std::out_of_range);
  auto first = a->getView(0, nullptr, nullptr);
  // The first view goes in as the convert view and comes back with its text overwritten, so both
  // pointers name one view that now reads "y".
  auto second = a->getView(1, first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(static_cast<TextView*>(second.get())->text.toString(), "y");
  // A plain View cannot take text, so the adapter has to check the type and make a new view
  // instead of casting this one.
  auto notText = std::make_shared<View>(nullptr);
  EXPECT_NE(a->getView(0, notText, nullptr), notText);

  int heard = -1;
  LambdaItemSelected lambda([&](int p) { heard = p; });
  // The lambda gets only the position, 4, and not the id, 99. The call for no selection must leave
  // that value alone.
  lambda.onItemSelected(nullptr, nullptr, 4, 99);
  lambda.onNothingSelected(nullptr);
  EXPECT_EQ(heard, 4);
}

TEST_F(SpinnerTest, WrapContentWidthFollowsTheWidestOfTheFirstFifteenItems) {
  std::vector<std::string> items;
  // Indices 0 to 14 are the first fifteen. Item 3 is inside that range and sets the width; item 16
  // is wider but outside it, so it must not count.
  for (int i = 0; i < 20; ++i) items.push_back("item " + std::to_string(i));
  items[3] = "a rather longer item";
  items[16] = "an item far, far longer than every one of the first fifteen";
  spinner->setAdapter(adapter(items));

  // The expected width is measured from a real list item with the same text, not written as a
  // number, so it follows the font in use.
  auto probe = t2::material::listItem(nullptr, items[3], 48, 8, 16);
  int unspecified = MeasureSpec::makeMeasureSpec(0, MeasureSpec::UNSPECIFIED);
  probe->measure(unspecified, unspecified);
  int padding = spinner->getPaddingLeft() + spinner->getPaddingRight();

  // A limit of 1000 leaves room for the wanted width, a limit of 50 cuts it, and an exact 700
  // replaces it whatever the items need.
  spinner->measure(MeasureSpec::makeMeasureSpec(1000, MeasureSpec::AT_MOST), unspecified);
  EXPECT_EQ(spinner->getMeasuredWidth(), probe->getMeasuredWidth() + padding);
  spinner->measure(MeasureSpec::makeMeasureSpec(50, MeasureSpec::AT_MOST), unspecified);
  EXPECT_EQ(spinner->getMeasuredWidth(), 50);
  spinner->measure(MeasureSpec::makeMeasureSpec(700, MeasureSpec::EXACTLY), unspecified);
  EXPECT_EQ(spinner->getMeasuredWidth(), 700);
}

TEST_F(SpinnerTest, ClickDropsTheListOverTheBoxAndARowSelects) {
  place(spinner, 40, 200, 300, LayoutParams::WRAP_CONTENT);
  EXPECT_FALSE(spinner->performClick());  // no adapter
  spinner->setAdapter(adapter({"a", "b", "c"}));
  layoutAndTurn();
  recorder->calls.clear();
  View* box = child();

  size_t before = windowCount();
  EXPECT_TRUE(spinner->performClick());
  auto& st = t2::state<t2::SpinnerState>(spinner.get());
  ASSERT_NE(st.window, nullptr);
  EXPECT_EQ(windowCount(), before + 1);
  EXPECT_TRUE(spinner->performClick());  // still open: nothing more
  EXPECT_EQ(windowCount(), before + 1);

  // The window's frame and the rows' places are read below, so the new window needs a layout
  // first.
  frame();
  // The list covers the box from its top, shifted by the left padding, and is
  // at least as wide as the box's inside.
  UiHost::Window* list = topWindow();
  int loc[2];
  spinner->getLocationOnScreen(loc);
  EXPECT_EQ(list->frame.top, loc[1]);
  EXPECT_EQ(list->frame.left, loc[0] + spinner->getPaddingLeft());
  EXPECT_GE(st.window->getWidth(),
            spinner->getWidth() - spinner->getPaddingLeft() - spinner->getPaddingRight());

  std::vector<View*> rows = listRows();
  ASSERT_EQ(rows.size(), 3u);
  // The click closes the list and changes the selection at once; only the listener's report waits
  // for the next layout.
  rows[2]->performClick();
  EXPECT_FALSE(st.window->isShowing());
  EXPECT_EQ(spinner->getSelectedItemPosition(), 2);
  EXPECT_EQ(child(), box);  // the text view is reused
  EXPECT_EQ(child()->text.toString(), "c");
  layoutAndTurn();
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"2/2"});
  EXPECT_TRUE(spinner->performClick());  // closed: opens again
  EXPECT_TRUE(st.window->isShowing());
}

TEST_F(SpinnerTest, PointerClicksOpenTheListAndPickARow) {
  place(spinner, 40, 200, 300, LayoutParams::WRAP_CONTENT);
  spinner->setAdapter(adapter({"a", "b", "c"}));
  layoutAndTurn();
  recorder->calls.clear();
  int loc[2];
  spinner->getLocationOnScreen(loc);
  // The point is given in screen coordinates, 20 right of and 10 below the box's corner, which is
  // inside its width of 300.
  click(static_cast<float>(loc[0] + 20), static_cast<float>(loc[1] + 10));
  auto& st = t2::state<t2::SpinnerState>(spinner.get());
  ASSERT_NE(st.window, nullptr);
  ASSERT_TRUE(st.window->isShowing());
  // Without this frame the row would have no position or height to aim at.
  frame();
  View* row = listRows()[1];
  int rowAt[2];
  row->getLocationOnScreen(rowAt);
  click(static_cast<float>(rowAt[0] + 10), static_cast<float>(rowAt[1] + row->getHeight() / 2));
  EXPECT_FALSE(st.window->isShowing());
  EXPECT_EQ(spinner->getSelectedItemPosition(), 1);
  layoutAndTurn();
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"1/1"});
}

TEST_F(SpinnerTest, OwnClickListenerWinsOverTheList) {
  place(spinner, 40, 200, 300, LayoutParams::WRAP_CONTENT);
  spinner->setAdapter(adapter({"a"}));
  int clicks = 0;
  // The click still counts as handled, but the listener replaces the list, so no window is added.
  spinner->setOnClickListener([&](View*) { ++clicks; });
  size_t before = windowCount();
  EXPECT_TRUE(spinner->performClick());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(windowCount(), before);
}

TEST_F(SpinnerTest, DropDownWidthSettings) {
  place(spinner, 40, 200, 300, LayoutParams::WRAP_CONTENT);
  spinner->setAdapter(adapter({"a", "b"}));
  // The spinner needs its laid out width before the inner width is worked out from it.
  frame();
  auto& st = t2::state<t2::SpinnerState>(spinner.get());
  int inner = spinner->getWidth() - spinner->getPaddingLeft() - spinner->getPaddingRight();
  Rect pad;
  // The window is wider than its content by the background's side padding, so each expected width
  // adds it.
  t2::material::popupBackground()->getPadding(pad);

  spinner->performClick();  // WRAP_CONTENT: short items get the inner width
  EXPECT_EQ(st.window->getWidth(), inner + pad.left + pad.right);
  // A click on an open list does nothing, so it must be closed before a new width setting can
  // show.
  st.window->dismiss();
  drain();
  spinner->dropDownWidth = 123;
  spinner->performClick();
  EXPECT_EQ(st.window->getWidth(), 123 + pad.left + pad.right);
  st.window->dismiss();
  drain();
  spinner->dropDownWidth = LayoutParams::MATCH_PARENT;
  spinner->performClick();
  EXPECT_EQ(st.window->getWidth(), inner + pad.left + pad.right);
}

// Changes the view after the base class has filled it, so item "hi" shows as "hi!". The base call
// comes first and throws for a bad position, before the item is read here.
class ShoutingAdapter : public ArrayAdapter {
 public:
  using ArrayAdapter::ArrayAdapter;
  std::shared_ptr<View> getView(int position, std::shared_ptr<View> convertView,
                                ViewGroup* parent) override {
    auto view = ArrayAdapter::getView(position, convertView, parent);
    static_cast<TextView*>(view.get())->setText(CharSequence(items.at(position) + "!"));
    return view;
  }
};

TEST_F(SpinnerTest, AdapterViewShapesTheBoxNotTheRows) {
  place(spinner, 40, 200, 300, LayoutParams::WRAP_CONTENT);
  spinner->setAdapter(
      std::make_shared<ShoutingAdapter>(nullptr, 0, std::vector<std::string>{"hi"}));
  EXPECT_EQ(child()->text.toString(), "hi!");
  frame();
  spinner->performClick();
  // The row lacks the "!", so the list rows do not take their text from the overridden getView.
  EXPECT_EQ(static_cast<TextView*>(listRows()[0])->text.toString(), "hi");
}

TEST_F(SpinnerTest, ADestroyedSpinnerIsSkippedByItsReport) {
  place(spinner, 10, 10, 300, LayoutParams::WRAP_CONTENT);
  spinner->setAdapter(adapter({"a"}));
  // The layout queues the report; the spinner then goes away before the looper runs it. The
  // recorder outlives the spinner, so a report that still got through would show up in its calls.
  frame();
  root->removeView(spinner.get());
  spinner.reset();
  drain();
  EXPECT_TRUE(recorder->calls.empty());
}

}  // namespace
}  // namespace droid
