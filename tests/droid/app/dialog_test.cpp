// Dialogs: showing on the dialog layer, listeners that always run later on
// the main looper, cancelling once per showing, the back key and touches
// around the content, and the dialog's life while on screen.

#include "droid/app/dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "droid/lang/exceptions.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "ui_fixture.h"

namespace droid {
namespace {

using testing_support::FixedView;
using testing_support::HostedTest;

class DialogTest : public HostedTest {
 protected:
  // A dialog whose listeners append to `log`.
  std::shared_ptr<Dialog> makeDialog() {
    auto d = std::make_shared<Dialog>(nullptr, 0);
    d->setContentView(std::make_shared<FixedView>(300, 200));
    d->setOnShowListener([this](Dialog*) { log += "show "; });
    d->setOnCancelListener([this](Dialog*) { log += "cancel "; });
    d->setOnDismissListener([this](Dialog*) { log += "dismiss "; });
    return d;
  }
  static MotionEvent press(int action, float x, float y) {
    MotionEvent e;
    e.action = action;
    e.pointers.push_back({0, x, y, MotionEvent::TOOL_TYPE_MOUSE});
    return e;
  }
  static KeyEvent key(int action, int code) { return KeyEvent(action, code); }
  std::string log;
};

TEST_F(DialogTest, NewDialogDefaults) {
  Dialog d(nullptr, 7);
  const WindowManager::LayoutParams& a = d.getWindow()->attributes;
  EXPECT_EQ(a.width, LayoutParams::WRAP_CONTENT);
  EXPECT_EQ(a.height, LayoutParams::WRAP_CONTENT);
  EXPECT_EQ(a.gravity, 17);
  EXPECT_EQ(a.flags, 0x2);
  EXPECT_FLOAT_EQ(a.dimAmount, 0.6f);
  EXPECT_FLOAT_EQ(a.alpha, 1.0f);
  EXPECT_EQ(a.type, 2);
  EXPECT_EQ(d.getWindow()->dialogDecor, 1);
  EXPECT_NE(d.getWindow()->decor, nullptr);
  EXPECT_FALSE(d.isShowing());
  EXPECT_TRUE(d.cancelable);
  EXPECT_TRUE(d.canceledOnTouchOutside);
}

TEST_F(DialogTest, ListenersRunLaterOnTheMainLooper) {
  auto d = makeDialog();
  d->show();
  EXPECT_TRUE(d->isShowing());
  EXPECT_EQ(log, "");  // never inside the call
  ASSERT_NE(d->getWindow()->hostWindow, nullptr);
  EXPECT_EQ(d->getWindow()->hostWindow->layer, 1);
  drain();
  EXPECT_EQ(log, "show ");

  d->cancel();
  d->cancel();
  EXPECT_FALSE(d->isShowing());
  EXPECT_EQ(log, "show ");
  drain();
  EXPECT_EQ(log, "show cancel dismiss ");  // one cancel, then one dismiss
  drain();
  EXPECT_EQ(log, "show cancel dismiss ");
}

TEST_F(DialogTest, ShowDismissShowCancelOrder) {
  auto d = makeDialog();
  d->show();
  d->dismiss();
  d->dismiss();  // twice: nothing more
  d->show();
  d->cancel();
  drain();
  EXPECT_EQ(log, "show dismiss show cancel dismiss ");
}

TEST_F(DialogTest, CancelWithoutCancelListenerIsDismiss) {
  auto d = makeDialog();
  d->setOnCancelListener(nullptr);
  d->show();
  d->cancel();
  drain();
  EXPECT_EQ(log, "show dismiss ");
  // Dismissing a dialog that was never shown posts nothing.
  auto never = makeDialog();
  never->dismiss();
  never->cancel();
  drain();
  EXPECT_EQ(log, "show dismiss cancel ");  // cancel posts, dismiss finds nothing to do
}

TEST_F(DialogTest, ListenerReplacedAfterPostDoesNotChangeThePendingCall) {
  auto d = makeDialog();
  d->show();
  d->setOnShowListener([this](Dialog*) { log += "other "; });
  drain();
  EXPECT_EQ(log, "show ");
  d->dismiss();
}

TEST_F(DialogTest, ShowTwiceAndHideKeepOneWindow) {
  auto d = makeDialog();
  d->show();
  d->show();
  EXPECT_EQ(stackSize(), 1);
  d->hide();
  EXPECT_EQ(d->getWindow()->decor->getVisibility(), View::GONE);
  EXPECT_TRUE(d->isShowing());
  EXPECT_EQ(stackSize(), 1);
  d->show();
  EXPECT_EQ(d->getWindow()->decor->getVisibility(), View::VISIBLE);
  drain();
  EXPECT_EQ(log, "show ");
  d->hide();
  d->dismiss();
  EXPECT_EQ(stackSize(), 0);
  d->show();  // shown again after being dismissed while hidden: visible
  EXPECT_EQ(d->getWindow()->decor->getVisibility(), View::VISIBLE);
  d->dismiss();
}

TEST_F(DialogTest, BackKey) {
  struct Case {
    const char* name;
    bool cancelable;
    bool listenerConsumes;
    bool closes;
  };
  const Case cases[] = {
      {"cancelable", true, false, true},
      {"not cancelable", false, false, false},
      {"key listener consumes", true, true, false},
  };
  for (const Case& c : cases) {
    log.clear();
    auto d = makeDialog();
    d->setCancelable(c.cancelable);
    int listened = 0;
    if (c.listenerConsumes) {
      d->setOnKeyListener([&](Dialog*, int code, KeyEvent&) {
        ++listened;
        return code == 4;
      });
    }
    d->show();
    KeyEvent down = key(KeyEvent::ACTION_DOWN, 4);
    KeyEvent up = key(KeyEvent::ACTION_UP, 4);
    EXPECT_TRUE(d->getWindow()->hostWindow->keyHandler(down)) << c.name;
    EXPECT_TRUE(d->isShowing()) << c.name;
    EXPECT_TRUE(d->dispatchKeyEvent(up)) << c.name;
    EXPECT_EQ(d->isShowing(), !c.closes) << c.name;
    if (c.listenerConsumes) {
      EXPECT_EQ(listened, 2);
    }
    KeyEvent other = key(KeyEvent::ACTION_DOWN, 66);
    EXPECT_FALSE(d->dispatchKeyEvent(other)) << c.name;
    drain();
    EXPECT_EQ(log, c.closes ? "show cancel dismiss " : "show ") << c.name;
    d->dismiss();
    drain();
  }
}

TEST_F(DialogTest, TouchesAroundTheContentCancelBeyondTheSlop) {
  host->setSurfaceSize(1280, 720, 2.0f);  // slop 32 px
  auto d = makeDialog();
  d->show();
  render();
  View* decor = d->getWindow()->decor.get();
  const float right = static_cast<float>(decor->getWidth());
  auto& touch = d->getWindow()->hostWindow->touchHandler;

  MotionEvent atSlop = press(MotionEvent::ACTION_DOWN, right + 32, 10);
  EXPECT_TRUE(touch(atSlop));
  EXPECT_TRUE(d->isShowing());
  MotionEvent above = press(MotionEvent::ACTION_DOWN, 10, -32);
  EXPECT_TRUE(touch(above));
  EXPECT_TRUE(d->isShowing());
  MotionEvent moveFar = press(MotionEvent::ACTION_MOVE, -500, -500);
  EXPECT_TRUE(touch(moveFar));  // only presses count
  EXPECT_TRUE(d->isShowing());

  d->setCanceledOnTouchOutside(false);
  MotionEvent far = press(MotionEvent::ACTION_DOWN, -900, 5);
  EXPECT_TRUE(touch(far));  // consumed without effect
  EXPECT_TRUE(d->isShowing());
  d->setCanceledOnTouchOutside(true);

  MotionEvent beyond = press(MotionEvent::ACTION_DOWN, right + 34, 10);  // 17 dp
  EXPECT_TRUE(touch(beyond));
  EXPECT_FALSE(d->isShowing());
  drain();
  EXPECT_EQ(log, "show cancel dismiss ");
}

TEST_F(DialogTest, OutsideEventAndThePressThroughTheHost) {
  auto d = makeDialog();
  d->show();
  render();
  UiHost::Window* record = d->getWindow()->hostWindow;
  MotionEvent outside = press(MotionEvent::ACTION_OUTSIDE, 0, 0);
  d->setCancelable(false);
  EXPECT_TRUE(record->touchHandler(outside));
  EXPECT_TRUE(d->isShowing());
  EXPECT_FALSE(d->dispatchTouchOutside());
  d->setCancelable(true);

  // A press far outside the modal dialog reaches it through the host.
  MotionEvent down = press(MotionEvent::ACTION_DOWN, 5, 5);
  EXPECT_TRUE(host->dispatchMotion(down));
  EXPECT_FALSE(d->isShowing());
  EXPECT_FALSE(d->dispatchTouchOutside());  // not showing any more
  drain();
  EXPECT_EQ(log, "show cancel dismiss ");
}

TEST_F(DialogTest, DispatchTouchOutsideCancelsWhenAllowed) {
  auto d = makeDialog();
  d->show();
  EXPECT_TRUE(d->dispatchTouchOutside());
  EXPECT_FALSE(d->isShowing());
  drain();
  EXPECT_EQ(log, "show cancel dismiss ");
}

TEST_F(DialogTest, AnOnScreenDialogStaysAliveUntilDismissed) {
  std::weak_ptr<Dialog> weak;
  {
    auto d = makeDialog();
    d->show();
    weak = d;
  }
  drain();
  ASSERT_FALSE(weak.expired());
  weak.lock()->dismiss();
  drain();
  EXPECT_EQ(log, "show dismiss ");
  render();  // frees the retired window record and, with it, the dialog
  EXPECT_TRUE(weak.expired());
}

TEST_F(DialogTest, DestroyingAShownDialogRemovesItsWindowSilently) {
  std::optional<Dialog> d;
  d.emplace(nullptr, 0);
  d->setOnShowListener([this](Dialog*) { log += "show "; });
  d->setOnDismissListener([this](Dialog*) { log += "dismiss "; });
  d->show();
  UiHost::Window* record = d->getWindow()->hostWindow;
  EXPECT_NE(host->decorOf(record), nullptr);
  d.reset();  // its show listener is still pending
  EXPECT_EQ(host->decorOf(record), nullptr);
  EXPECT_EQ(stackSize(), 0);
  drain();
  EXPECT_EQ(log, "");  // a gone dialog is never called
  EXPECT_TRUE(t2::canceledFlags().empty());
}

// A view that owns a dialog by value, shown for as long as the view lives.
class ViewOwningADialog : public FixedView {
 public:
  ViewOwningADialog() : FixedView(20, 20) { inner.emplace(nullptr, 0); }
  std::optional<Dialog> inner;
};

TEST_F(DialogTest, ADialogEndedWithTheRecordOfAnotherIsRemovedSafely) {
  // The outer dialog's last owner is its removed window record; freeing that
  // record at the next frame ends the outer dialog, its views and with them
  // the inner dialog, which takes its own window off the host meanwhile.
  auto outer = std::make_shared<Dialog>(nullptr, 0);
  auto owner = std::make_shared<ViewOwningADialog>();
  outer->setContentView(owner);
  outer->show();
  owner->inner->show();
  std::weak_ptr<View> innerDecor = owner->inner->getWindow()->decor;
  std::weak_ptr<Dialog> weakOuter = outer;
  render();
  owner.reset();
  outer->dismiss();
  outer.reset();
  drain();
  render();
  EXPECT_TRUE(weakOuter.expired());
  EXPECT_EQ(stackSize(), 0);
  render();
  EXPECT_TRUE(innerDecor.expired());
}

TEST_F(DialogTest, ShowFailureLeavesTheDialogNotShowing) {
  auto d = makeDialog();
  auto parent = std::make_shared<FrameLayout>(nullptr);
  parent->addView(d->getWindow()->decor);
  EXPECT_THROW(d->show(), IllegalStateException);
  EXPECT_FALSE(d->isShowing());
  EXPECT_EQ(d->getWindow()->hostWindow, nullptr);
  drain();
  EXPECT_EQ(log, "");
}

}  // namespace
}  // namespace droid
