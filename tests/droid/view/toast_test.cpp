// Toasts: one queue for the process, one toast on screen at a time for its
// duration, cancelling, the built-in look and a window the host refuses.

#include "droid/view/toast.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "droid/view/ui_host_fixture.h"

namespace droid {
namespace {

// The fixture holds a reference to every toast built through make(), so that tear-down can cancel
// whatever a test left on screen or waiting.
class ToastTest : public test::UiHostTest {
 protected:
  // The toast queue outlives a test, so it must be emptied here or a leftover toast would show up
  // in the next one. The checks run before the base tear-down resets the host, while the queue's
  // own state can still be read.
  void TearDown() override {
    for (auto& toast : made) toast->cancel();
    EXPECT_FALSE(t2::toastShowing());
    EXPECT_EQ(t2::toastsWaiting(), 0);
    UiHostTest::TearDown();
  }
  std::shared_ptr<Toast> make(const char* text, int duration) {
    auto toast = Toast::makeText(nullptr, CharSequence(text), duration);
    made.push_back(toast);
    return toast;
  }
  // The text of the toast on screen, or "" for none.
  std::string showing() const {
    // The casts are unchecked and fit only the built-in look, a group whose first child is the
    // text view. A test that sets its own view must compare t2::currentToastView() instead.
    auto* panel = static_cast<ViewGroup*>(t2::currentToastView());
    if (!panel) return "";
    return static_cast<TextView*>(panel->getChildAt(0))->text.toString();
  }
  // The window is found by comparing root view pointers. The result is null when no window holds
  // the current toast's view, so callers assert on it before reading the parameters.
  UiHost::Window* toastWindow() const {
    for (const auto& w : host->windows())
      if (w->decor.get() == t2::currentToastView()) return w.get();
    return nullptr;
  }

  std::vector<std::shared_ptr<Toast>> made;
};

TEST_F(ToastTest, ToastsShowOneAfterAnotherForTheirDurations) {
  make("one", Toast::LENGTH_SHORT)->show();
  make("two", Toast::LENGTH_LONG)->show();
  make("three", Toast::LENGTH_SHORT)->show();
  EXPECT_EQ(showing(), "one");
  EXPECT_EQ(t2::toastsWaiting(), 2);

  UiHost::Window* w = toastWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->layer, UiHost::LAYER_TOAST);
  EXPECT_EQ(w->params.flags, 0x18);
  EXPECT_EQ(w->params.type, 2005);
  EXPECT_EQ(w->params.gravity, 0x51);
  EXPECT_EQ(w->params.y, 24);
  EXPECT_EQ(w->params.width, LayoutParams::WRAP_CONTENT);

  // A toast's time starts when it comes up, not when show() is called: "one" runs from 0 to 2000
  // ms, "two" from 2000 to 5500 and "three" from 5500 to 7500.
  advance(1999);
  EXPECT_EQ(showing(), "one");
  advance(1);  // the next comes up in the turn that ends the first
  EXPECT_EQ(showing(), "two");
  advance(3499);
  EXPECT_EQ(showing(), "two");
  advance(1);
  EXPECT_EQ(showing(), "three");
  advance(2000);
  EXPECT_EQ(showing(), "");
  EXPECT_FALSE(t2::toastShowing());
}

TEST_F(ToastTest, DurationValues) {
  EXPECT_EQ(Toast::millisOf(1), 3500);
  // Only the value 1 selects the long time; other values, negative ones included, fall back to
  // 2000 ms.
  for (int d : {0, 2, -1}) EXPECT_EQ(Toast::millisOf(d), 2000) << d;
  for (int d : {2, -1}) {
    make("odd", d)->show();
    advance(1999);
    EXPECT_TRUE(t2::toastShowing()) << d;
    advance(1);
    EXPECT_FALSE(t2::toastShowing()) << d;
  }
}

TEST_F(ToastTest, CancellingTheCurrentToastShowsTheNextAtOnce) {
  auto first = make("first", Toast::LENGTH_LONG);
  first->show();
  make("second", Toast::LENGTH_SHORT)->show();
  advance(1000);
  first->cancel();
  EXPECT_EQ(showing(), "second");
  advance(1999);  // the second runs its own full time; the first's timeout never fires
  EXPECT_EQ(showing(), "second");
  advance(1);
  EXPECT_EQ(showing(), "");

  // A cancelled toast may be shown again.
  first->show();
  EXPECT_EQ(showing(), "first");
}

TEST_F(ToastTest, CancellingAWaitingToastRemovesAllItsEntries) {
  make("current", Toast::LENGTH_SHORT)->show();
  auto twice = make("twice", Toast::LENGTH_SHORT);
  twice->show();
  make("last", Toast::LENGTH_SHORT)->show();
  // The same toast may wait more than once. The queue behind "current" is now twice, last, twice,
  // and the cancel drops both entries of the one toast, which leaves 1.
  twice->show();
  EXPECT_EQ(t2::toastsWaiting(), 3);
  twice->cancel();
  EXPECT_EQ(t2::toastsWaiting(), 1);
  EXPECT_EQ(showing(), "current");
  advance(2000);
  EXPECT_EQ(showing(), "last");
}

TEST_F(ToastTest, DestroyingTheToastKeepsItsMessage) {
  {
    // This toast is not built through make(), because the fixture's list would keep it alive past
    // the block. It has to run out by itself before tear-down checks the queue.
    auto toast = Toast::makeText(nullptr, CharSequence("kept"), Toast::LENGTH_SHORT);
    toast->show();
  }
  EXPECT_EQ(showing(), "kept");
  advance(2000);
  EXPECT_EQ(showing(), "");
}

TEST_F(ToastTest, ARefusedWindowDoesNotHoldUpTheQueue) {
  // A custom view that is already the root of another window.
  auto taken = std::make_shared<LinearLayout>(nullptr);
  host->addWindow(taken, WindowManager::LayoutParams(), UiHost::LAYER_DIALOG);
  auto bad = make("bad", Toast::LENGTH_SHORT);
  bad->view = taken;
  bad->show();
  make("good", Toast::LENGTH_SHORT)->show();
  // No time passes between the two calls: the refused toast has already left its place, so "good"
  // comes up at once instead of waiting 2000 ms.
  EXPECT_EQ(showing(), "good");
  EXPECT_EQ(t2::toastsWaiting(), 0);
}

TEST_F(ToastTest, ACustomViewIsTakenOutOfItsLayout) {
  auto parent = std::make_shared<LinearLayout>(nullptr);
  auto custom = std::make_shared<TextView>(nullptr);
  parent->addView(custom);
  auto toast = make("unused", Toast::LENGTH_SHORT);
  toast->view = custom;
  toast->setGravity(0x33, 7, 9);
  // The view still has a parent at this point, and show() has to detach it before it can be the
  // root of the toast's window.
  toast->show();
  EXPECT_EQ(custom->getParent(), nullptr);
  EXPECT_EQ(t2::currentToastView(), custom.get());
  UiHost::Window* w = toastWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->params.gravity, 0x33);
  EXPECT_EQ(w->params.x, 7);
  EXPECT_EQ(w->params.y, 9);
}

TEST_F(ToastTest, BuiltInLookSitsAboveTheBottomAndWrapsLongText) {
  make("hello", Toast::LENGTH_SHORT)->show();
  // The window's frame is computed by the layout in a rendered frame, so it can't be read straight
  // after show().
  frame();
  UiHost::Window* w = toastWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->frame.bottom, 720 - 24);
  EXPECT_EQ((w->frame.left + w->frame.right) / 2, 640);
  auto* label = static_cast<TextView*>(static_cast<ViewGroup*>(w->decor.get())->getChildAt(0));
  EXPECT_EQ(label->maxWidth, 1024);  // 80 % of the surface beats 200 dp
  EXPECT_EQ(label->getCurrentTextColor(), static_cast<int>(0xFFFFFFFFu));

  // Touches go through to the windows below, and it never takes keys.
  EXPECT_NE(host->keyWindow(), w);
  int touches = 0;
  root->setOnTouchListener([&](View*, MotionEvent&) {
    ++touches;
    return true;
  });
  // The point lies 2 pixels above the toast's bottom edge, at y 694, so it is inside the toast's
  // frame. The activity's root still gets both the press and the release, hence 2.
  click(640, static_cast<float>(w->frame.bottom - 2));
  EXPECT_EQ(touches, 2);
}

TEST_F(ToastTest, LongTextWrapsAtTheWidthBound) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "word ";
  make(text.c_str(), Toast::LENGTH_SHORT)->show();
  frame();
  auto* label =
      static_cast<TextView*>(static_cast<ViewGroup*>(t2::currentToastView())->getChildAt(0));
  EXPECT_LE(label->getWidth(), 1024);
  // The lower bound shows that the text fills the allowed width before it breaks.
  EXPECT_GT(label->getWidth(), 900);
  EXPECT_GT(label->getLineCount(), 1);
}

TEST_F(ToastTest, NarrowSurfaceUsesThe200DpBound) {
  host->setSurfaceSize(220, 400, 1.0f);
  make("narrow", Toast::LENGTH_SHORT)->show();
  auto* panel = static_cast<ViewGroup*>(t2::currentToastView());
  // 80 % of 220 is 176, which is less than 200 dp at density 1, so the larger value wins. No frame
  // has run, so the bound is set by the time show() returns.
  EXPECT_EQ(static_cast<TextView*>(panel->getChildAt(0))->maxWidth, 200);
}

}  // namespace
}  // namespace droid
