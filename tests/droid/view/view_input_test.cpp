// Touch, clicks and long presses with their timers; hit testing; focus and
// click keys; visibility and state flags.

#include <gtest/gtest.h>

#include "droid/view/fake_host.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace droid {
namespace {

using test::FakeHost;
using test::ProbeView;
using test::touch;

// A container that delays its children's pressed look, as scrolling ones do.
class DelayingGroup : public FrameLayout {
 public:
  using FrameLayout::FrameLayout;
  // With this answer a touch down on a child does not press it at once. The press shows after 100
  // ms, or at the up event when the finger leaves earlier.
  bool shouldDelayChildPressedState() const override { return true; }
};

// Fixture of a root with one clickable probe. Each test must call build() first, since root,
// button and window are null until then; after that it sends touches through the root and moves
// the fake clock by hand.
class TouchTest : public ::testing::Test {
 protected:
  // The button covers 50 x 30 at the root's top left corner, so a touch at (10, 10) lands on it
  // while (80, 80) reaches only the root. The layout pass at the end matters because hit testing
  // works on frames.
  void build(bool delaying) {
    root = delaying ? std::make_shared<DelayingGroup>(nullptr)
                    : std::make_shared<FrameLayout>(nullptr);
    button = std::make_shared<ProbeView>();
    button->setOnClickListener([this](View* v) {
      ++clicks;
      // The pressed state is sampled inside the listener, because the press can already be
      // released by the time the looper has been drained.
      pressedAtClick = v->isPressed();
    });
    root->addView(button, std::make_shared<FrameLayout::LayoutParams>(50, 30));
    window = host.addWindow(root);
    host.layoutWindow(window);
  }
  // Coordinates are those of the root, and the answer tells whether the tree consumed the event.
  bool send(int action, float x, float y) {
    MotionEvent e = touch(action, x, y);
    return root->dispatchTouchEvent(e);
  }

  // Declared first, so the host is built before the views and destroyed after them.
  FakeHost host;
  std::shared_ptr<FrameLayout> root;
  std::shared_ptr<ProbeView> button;
  ViewHost::Window* window = nullptr;
  int clicks = 0;
  bool pressedAtClick = false;
};

TEST_F(TouchTest, TapPressesAtDownAndClicksAfterTheEvent) {
  build(false);
  EXPECT_TRUE(send(MotionEvent::ACTION_DOWN, 10, 10));
  EXPECT_TRUE(button->isPressed());
  host.advance(50);
  EXPECT_TRUE(send(MotionEvent::ACTION_UP, 10, 10));
  EXPECT_EQ(clicks, 0);  // posted, not run inside the event
  // One drain runs the click and then the release of the press, which is why the listener still
  // sees the button pressed and the check after the drain does not.
  host.drainLooper();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(pressedAtClick);
  EXPECT_FALSE(button->isPressed());
}

// The up event comes at 50 ms, before the 100 ms press delay is over, so it has to show the press
// itself. The press then stays for 64 ms from the up: still there at 63, gone at 64.
TEST_F(TouchTest, TapInsideScrollingContainerShowsPressAtUpFor64Ms) {
  build(true);
  send(MotionEvent::ACTION_DOWN, 10, 10);
  EXPECT_FALSE(button->isPressed());
  host.advance(50);
  send(MotionEvent::ACTION_UP, 10, 10);
  EXPECT_TRUE(button->isPressed());
  host.drainLooper();
  EXPECT_EQ(clicks, 1);
  // Draining runs what is already due and does not move the clock, so the click has happened while
  // the release timer is still waiting.
  EXPECT_TRUE(button->isPressed());
  host.advance(63);
  EXPECT_TRUE(button->isPressed());
  host.advance(1);
  EXPECT_FALSE(button->isPressed());
}

// Both times count from the down event: the press shows at 100 ms and the long press fires at 400
// ms. The delay is part of the 400, as 100 + 299 = 399 is still too early and one more millisecond
// is enough.
TEST_F(TouchTest, DelayedPressAndLongPressTimes) {
  build(true);
  int longClicks = 0;
  button->setOnLongClickListener([&](View*) {
    ++longClicks;
    // Answering true consumes the gesture, so the up event below must not click as well.
    return true;
  });
  send(MotionEvent::ACTION_DOWN, 10, 10);
  host.advance(99);
  EXPECT_FALSE(button->isPressed());
  host.advance(1);
  EXPECT_TRUE(button->isPressed());
  host.advance(299);
  EXPECT_EQ(longClicks, 0);
  host.advance(1);
  EXPECT_EQ(longClicks, 1);
  send(MotionEvent::ACTION_UP, 10, 10);
  host.drainLooper();
  EXPECT_EQ(clicks, 0);
}

// An answer of false leaves the gesture an ordinary press, so the up event still clicks although
// the long press listener has already run.
TEST_F(TouchTest, LongPressListenerAnsweringFalseStillClicks) {
  build(false);
  int longClicks = 0;
  button->setOnLongClickListener([&](View*) {
    ++longClicks;
    return false;
  });
  send(MotionEvent::ACTION_DOWN, 10, 10);
  host.advance(400);
  EXPECT_EQ(longClicks, 1);
  send(MotionEvent::ACTION_UP, 10, 10);
  host.drainLooper();
  EXPECT_EQ(clicks, 1);
}

// The button ends at x = 50 and the slop is 8, so 57 keeps the press and 59 ends it. Coming back
// to (10, 10) does not revive it, and the up event there does not click.
TEST_F(TouchTest, MovingBeyondSlopCancelsThePress) {
  build(false);
  // The listener gives the press a long press timer, so that the empty pendingLongPress below
  // shows a cancelled timer.
  button->setOnLongClickListener([](View*) { return true; });
  send(MotionEvent::ACTION_DOWN, 10, 10);
  EXPECT_TRUE(send(MotionEvent::ACTION_MOVE, 50 + 8 - 1, 10));  // within the 8 px slop
  EXPECT_TRUE(button->isPressed());
  send(MotionEvent::ACTION_MOVE, 50 + 8 + 1, 10);
  EXPECT_FALSE(button->isPressed());
  EXPECT_TRUE(button->pendingLongPress.empty());
  send(MotionEvent::ACTION_MOVE, 10, 10);
  send(MotionEvent::ACTION_UP, 10, 10);
  host.advance(500);
  EXPECT_EQ(clicks, 0);
}

// Being clickable decides whether a disabled view consumes touches. The disabled button swallows
// down and up without clicking, so nothing behind it gets them, while a disabled view that is not
// clickable answers false.
TEST_F(TouchTest, DisabledViews) {
  build(false);
  button->setEnabled(false);
  EXPECT_TRUE(send(MotionEvent::ACTION_DOWN, 10, 10));
  EXPECT_TRUE(send(MotionEvent::ACTION_UP, 10, 10));
  host.advance(100);
  EXPECT_EQ(clicks, 0);
  auto plain = std::make_shared<View>(nullptr);
  plain->setEnabled(false);
  MotionEvent e = touch(MotionEvent::ACTION_DOWN, 1, 1);
  EXPECT_FALSE(plain->onTouchEvent(e));
}

// The first tap is spent on taking focus and does not click. The second finds the button focused
// already and clicks.
TEST_F(TouchTest, FocusableInTouchModeTakesFocusBeforeClicking) {
  build(false);
  button->setFocusable(true);
  button->setFocusableInTouchMode(true);
  send(MotionEvent::ACTION_DOWN, 10, 10);
  send(MotionEvent::ACTION_UP, 10, 10);
  host.drainLooper();
  EXPECT_TRUE(button->isFocused());
  EXPECT_EQ(clicks, 0);
  send(MotionEvent::ACTION_DOWN, 10, 10);
  send(MotionEvent::ACTION_UP, 10, 10);
  host.drainLooper();
  EXPECT_EQ(clicks, 1);
}

TEST_F(TouchTest, RootNeverLongClicks) {
  build(false);
  int longClicks = 0;
  root->setOnLongClickListener([&](View*) {
    ++longClicks;
    return true;
  });
  // This point misses the button, so the root handles the down itself. The 500 ms that follow are
  // well past the 400 ms long press time.
  MotionEvent down = touch(MotionEvent::ACTION_DOWN, 80, 80);
  root->dispatchTouchEvent(down);
  host.advance(500);
  EXPECT_EQ(longClicks, 0);
}

// Setting a listener turns the clickable flag on even when the listener is null. performClick()
// answers false because there was nothing to call.
TEST(ClickTest, EmptyListenerStillMakesClickable) {
  auto v = std::make_shared<View>(nullptr);
  v->setOnClickListener(nullptr);
  EXPECT_TRUE(v->isClickable());
  EXPECT_FALSE(v->performClick());
}

// The visible child with the greatest depth wins, and between equal depths the later child wins.
// Both children cover the same 50 x 50 area, so only these two rules can decide.
TEST(HitTestTest, DepthThenChildOrder) {
  auto root = std::make_shared<FrameLayout>(nullptr);
  auto a = std::make_shared<View>(nullptr);
  auto b = std::make_shared<View>(nullptr);
  root->addView(a);
  root->addView(b);
  root->layout(0, 0, 100, 100);
  a->layout(0, 0, 50, 50);
  b->layout(0, 0, 50, 50);
  EXPECT_EQ(root->hitTest(10, 10), b.get());
  a->setElevation(1);
  EXPECT_EQ(root->hitTest(10, 10), a.get());
  a->setElevation(0);
  // Both depths are 0 again, so the next answer comes from child order alone: a moves behind b in
  // the list and is therefore hit first.
  b->translationZ = 0;
  root->bringChildToFront(a.get());
  EXPECT_EQ(root->hitTest(10, 10), a.get());
  // The right edge is exclusive: x = 100 is already outside a root that is 100 wide. The point
  // (60, 60) is inside the root but outside both children, so the root answers for itself.
  EXPECT_EQ(root->hitTest(100, 10), nullptr);
  EXPECT_EQ(root->hitTest(60, 60), root.get());
  a->setVisibility(View::INVISIBLE);
  EXPECT_EQ(root->hitTest(10, 10), b.get());
}

TEST(KeyTest, SpaceClicksAndHoldLongClicks) {
  FakeHost host;
  auto root = std::make_shared<FrameLayout>(nullptr);
  auto v = std::make_shared<View>(nullptr);
  root->addView(v);
  host.addWindow(root);
  int clicks = 0, longClicks = 0;
  bool consume = true;
  v->setOnClickListener([&](View*) { ++clicks; });
  v->setOnLongClickListener([&](View*) {
    ++longClicks;
    return consume;
  });
  KeyEvent down(KeyEvent::ACTION_DOWN, KeyEvent::KEYCODE_SPACE);
  KeyEvent up(KeyEvent::ACTION_UP, KeyEvent::KEYCODE_SPACE);
  EXPECT_TRUE(v->dispatchKeyEvent(down));
  EXPECT_TRUE(v->isPressed());
  EXPECT_TRUE(v->dispatchKeyEvent(up));
  // Unlike a touch, the key up clicks inside its own dispatch, so no drain is needed before this
  // check.
  EXPECT_EQ(clicks, 1);
  v->dispatchKeyEvent(down);
  // Holding the key for 400 ms fires the long press. As the listener consumes it, the following up
  // is not handled and the click count stays at 1.
  host.advance(400);
  EXPECT_EQ(longClicks, 1);
  EXPECT_FALSE(v->dispatchKeyEvent(up));
  EXPECT_EQ(clicks, 1);
  KeyEvent repeat(KeyEvent::ACTION_DOWN, KeyEvent::KEYCODE_ENTER);
  // A repeated down does not start a new press and is reported as not handled.
  repeat.repeatCount = 1;
  EXPECT_FALSE(v->dispatchKeyEvent(repeat));
  // A disabled clickable view still consumes the confirm key but never looks pressed.
  v->setEnabled(false);
  KeyEvent enter(KeyEvent::ACTION_DOWN, KeyEvent::KEYCODE_ENTER);
  EXPECT_TRUE(v->dispatchKeyEvent(enter));
  EXPECT_FALSE(v->isPressed());
}

// Without a window the tree remembers the last view that asked for focus, here b, and hands it
// over when the root is attached.
TEST(FocusTest, PendingFocusMovesToWindowOnAttach) {
  FakeHost host;
  auto root = std::make_shared<FrameLayout>(nullptr);
  auto a = std::make_shared<ProbeView>();
  auto b = std::make_shared<ProbeView>();
  for (auto& v : {a, b}) {
    v->setFocusable(true);
    v->setFocusableInTouchMode(true);
    root->addView(v);
  }
  auto plain = std::make_shared<View>(nullptr);
  plain->setFocusable(true);
  // Being focusable is not enough for this request; a and b succeed because they are focusable in
  // touch mode too.
  EXPECT_FALSE(plain->requestFocus());
  EXPECT_TRUE(a->requestFocus());
  EXPECT_TRUE(a->isFocused());
  EXPECT_TRUE(b->requestFocus());
  // Notices are recorded in order, true for a gain and false for a loss, so a was told of its loss
  // when b took over.
  EXPECT_EQ(a->focusNotices, (std::vector<bool>{true, false}));
  EXPECT_EQ(b->focusNotices, (std::vector<bool>{true}));
  auto* w = host.addWindow(root);
  EXPECT_EQ(w->focused, b.get());
  // Attaching gives the window the pending view without telling it twice.
  EXPECT_EQ(b->focusNotices, (std::vector<bool>{true}));
  EXPECT_TRUE(root->hasFocus());
  EXPECT_EQ(root->findFocus(), b.get());
}

TEST(FocusTest, GroupFocusOrderAndHiding) {
  FakeHost host;
  auto root = std::make_shared<FrameLayout>(nullptr);
  auto child = std::make_shared<ProbeView>();
  child->setFocusable(true);
  child->setFocusableInTouchMode(true);
  root->addView(child);
  root->setFocusable(true);
  root->setFocusableInTouchMode(true);
  auto* w = host.addWindow(root);
  // With the default setting a focusable group takes focus itself before offering it to its
  // children.
  EXPECT_TRUE(root->requestFocus());
  EXPECT_EQ(w->focused, root.get());
  root->setDescendantFocusability(ViewGroup::FOCUS_AFTER_DESCENDANTS);
  // Focus is given up first, so the next request has to choose again under the new order, which
  // now asks the child before the group.
  root->clearFocus();
  EXPECT_TRUE(root->requestFocus());
  EXPECT_EQ(w->focused, child.get());
  // The listener is set after the child gained focus, so the single entry expected below is the
  // loss.
  std::vector<bool> told;
  child->setOnFocusChangeListener([&](View*, bool gained) { told.push_back(gained); });
  child->setVisibility(View::GONE);
  EXPECT_EQ(w->focused, nullptr);
  EXPECT_EQ(told, std::vector<bool>{false});
  // A root keeps focus when it becomes invisible.
  root->setDescendantFocusability(ViewGroup::FOCUS_BLOCK_DESCENDANTS);
  root->requestFocus();
  root->setVisibility(View::INVISIBLE);
  EXPECT_EQ(w->focused, root.get());
}

TEST(FocusTest, RemovingFocusedChildClearsWindowFocus) {
  FakeHost host;
  auto root = std::make_shared<FrameLayout>(nullptr);
  auto child = std::make_shared<ProbeView>();
  child->setFocusable(true);
  child->setFocusableInTouchMode(true);
  root->addView(child);
  auto* w = host.addWindow(root);
  child->requestFocus();
  // Removal must tell the child about the loss and also clear the window's pointer, which would
  // otherwise name a view outside its tree.
  root->removeView(child.get());
  EXPECT_EQ(w->focused, nullptr);
  EXPECT_EQ(child->focusNotices, (std::vector<bool>{true, false}));
}

// An invisible view keeps its space, so the parent's layout stays valid. A view that is gone gives
// its space up, and the parent has to be laid out again.
TEST(VisibilityTest, OnlyGoneChangesRequestLayout) {
  auto root = std::make_shared<FrameLayout>(nullptr);
  auto v = std::make_shared<View>(nullptr);
  root->addView(v);
  // These layouts clear the requests left from building the tree, so a flag seen later can come
  // only from setVisibility().
  root->layout(0, 0, 10, 10);
  v->layout(0, 0, 10, 10);
  v->setVisibility(View::INVISIBLE);
  v->setVisibility(View::VISIBLE);
  EXPECT_FALSE(root->isLayoutRequested());
  v->setVisibility(View::GONE);
  EXPECT_TRUE(root->isLayoutRequested());
}

TEST(StateTest, PressingGroupPressesOnlyPlainChildren) {
  auto group = std::make_shared<FrameLayout>(nullptr);
  auto plain = std::make_shared<View>(nullptr);
  auto button = std::make_shared<View>(nullptr);
  button->setClickable(true);
  group->addView(plain);
  group->addView(button);
  group->setPressed(true);
  EXPECT_TRUE(plain->isPressed());
  EXPECT_FALSE(button->isPressed());
  button->setPressed(true);
  // Pressing skips clickable children, but releasing reaches them too, so the button loses the
  // press it was given on its own.
  group->setPressed(false);
  EXPECT_FALSE(button->isPressed());
  button->setSelected(true);
  button->setPressed(true);
  // Deselecting a view also drops its press.
  button->setSelected(false);
  EXPECT_FALSE(button->isPressed());
}

// The delaying container leaves the press waiting on its 100 ms timer when the view is removed.
// The test still owns v, so a timer that survived would show up as a pressed view after 200 ms.
TEST(AttachTest, DetachReleasesPressAndRemovesTimers) {
  FakeHost host;
  auto root = std::make_shared<DelayingGroup>(nullptr);
  auto v = std::make_shared<View>(nullptr);
  int clicks = 0;
  v->setOnClickListener([&](View*) { ++clicks; });
  root->addView(v, std::make_shared<FrameLayout::LayoutParams>(20, 20));
  auto* w = host.addWindow(root);
  host.layoutWindow(w);
  MotionEvent down = touch(MotionEvent::ACTION_DOWN, 5, 5);
  root->dispatchTouchEvent(down);
  root->removeView(v.get());
  host.advance(200);
  EXPECT_FALSE(v->isPressed());
  EXPECT_EQ(clicks, 0);
}

TEST(ObserverTest, ListenerOfDetachedChildMovesToWindow) {
  FakeHost host;
  auto root = std::make_shared<FrameLayout>(nullptr);
  auto child = std::make_shared<View>(nullptr);
  int calls = 0;
  // Declared before it is assigned, so that the lambda can name it and take itself off the list
  // while it is being dispatched.
  Runnable once;
  once = Runnable([&] {
    ++calls;
    child->getViewTreeObserver().removeOnGlobalLayoutListener(once);
  });
  child->getViewTreeObserver().addOnGlobalLayoutListener(once);
  root->addView(child);
  host.addWindow(root);
  // Attaching moves the listener into the window's observer and drops the child's own one. The
  // second dispatch finds no listener, so the count stays at 1.
  EXPECT_EQ(child->treeObserver, nullptr);
  root->getViewTreeObserver().dispatchOnGlobalLayout();
  root->getViewTreeObserver().dispatchOnGlobalLayout();
  EXPECT_EQ(calls, 1);
}

// A true result means that the draw is to be cancelled. With no listeners nothing cancels, and a
// listener answering false does not stop the later ones from running.
TEST(ObserverTest, PreDrawCancelsWhenAnyListenerAnswersFalse) {
  ViewTreeObserver observer;
  EXPECT_FALSE(observer.dispatchOnPreDraw());
  int calls = 0;
  // Listeners are kept by shared pointer because std::function objects cannot be compared, and
  // removal has to find the same one again.
  auto no = std::make_shared<std::function<bool()>>([&] {
    ++calls;
    return false;
  });
  auto yes = std::make_shared<std::function<bool()>>([&] {
    ++calls;
    return true;
  });
  observer.addOnPreDrawListener(no);
  observer.addOnPreDrawListener(yes);
  EXPECT_TRUE(observer.dispatchOnPreDraw());
  EXPECT_EQ(calls, 2);
  observer.removeOnPreDrawListener(no);
  EXPECT_FALSE(observer.dispatchOnPreDraw());
}

}  // namespace
}  // namespace droid
