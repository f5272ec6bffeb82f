// Group membership, touch dispatch through groups, the frame layout.

#include "droid/view/view_group.h"

#include <gtest/gtest.h>

#include "droid/lang/exceptions.h"
#include "droid/view/fake_host.h"
#include "droid/view/view.h"

namespace droid {
namespace {

using test::atMost;
using test::exactly;
using test::FakeHost;
using test::ProbeView;
using test::touch;

TEST(GroupTest, AddingChecksAndIndexes) {
  auto g = std::make_shared<ViewGroup>(nullptr);
  auto other = std::make_shared<ViewGroup>(nullptr);
  auto a = std::make_shared<View>(nullptr);
  auto b = std::make_shared<View>(nullptr);
  auto c = std::make_shared<View>(nullptr);
  auto d = std::make_shared<View>(nullptr);
  g->addView(a);
  g->addView(b);
  // An index past the end appends instead of failing, and 0 inserts at the front, so the order
  // becomes d, a, b, c.
  g->addView(c, 99);
  g->addView(d, 0);
  EXPECT_EQ(g->getChildAt(0), d.get());
  EXPECT_EQ(g->getChildAt(3), c.get());
  try {
    other->addView(a);
    FAIL();
  } catch (const IllegalStateException& e) {
    EXPECT_STREQ(e.what(),
                 "The specified child already has a parent. You must call removeView() on the "
                 "child's parent first.");
  }
  // A refused add must leave both groups as they were: the new one stays empty and the child keeps
  // its old parent.
  EXPECT_EQ(other->getChildCount(), 0);
  EXPECT_EQ(a->parent, g.get());
  EXPECT_THROW(g->addView(nullptr), IllegalArgumentException);
  EXPECT_THROW(g->addView(std::make_shared<View>(nullptr), -1, nullptr), NullPointerException);
}

TEST(GroupTest, RemovalErrorsAndNoOps) {
  auto g = std::make_shared<ViewGroup>(nullptr);
  for (int i = 0; i < 3; ++i) g->addView(std::make_shared<View>(nullptr));
  try {
    g->removeViewAt(3);
    FAIL();
  } catch (const IndexOutOfBoundsException& e) {
    EXPECT_STREQ(e.what(), "index=3 count=3");
  }
  try {
    // The start is valid, but only one child is left from index 2 on, so a count of 2 runs past
    // the end. The whole range is refused and the message names start and count.
    g->removeViews(2, 2);
    FAIL();
  } catch (const IndexOutOfBoundsException& e) {
    EXPECT_STREQ(e.what(), "start=2 count=2");
  }
  // A layout clears the pending request, so the flag read afterwards comes from the removal call
  // alone.
  g->layout(0, 0, 10, 10);
  // Removing zero children keeps all three but still asks for a layout, whereas removeAllViews on
  // an empty group below doesn't.
  g->removeViews(1, 0);
  EXPECT_EQ(g->getChildCount(), 3);
  EXPECT_TRUE(g->isLayoutRequested());
  auto empty = std::make_shared<ViewGroup>(nullptr);
  empty->layout(0, 0, 10, 10);
  empty->removeAllViews();
  EXPECT_FALSE(empty->isLayoutRequested());
  View* first = g->getChildAt(0);
  g->removeViewAt(0);
  EXPECT_EQ(g->getChildCount(), 2);
  EXPECT_NE(g->getChildAt(0), first);
}

// A group keeps two lists. Bringing a child to the front moves it to the end of the child order,
// here b, a, while the Kids state keeps the order of adding, a, b. Code that reads one must not
// expect the order of the other.
TEST(GroupTest, BringToFrontReordersChildrenNotKids) {
  auto g = std::make_shared<ViewGroup>(nullptr);
  auto a = std::make_shared<View>(nullptr);
  auto b = std::make_shared<View>(nullptr);
  g->addView(a);
  g->addView(b);
  a->bringToFront();
  EXPECT_EQ(g->getChildAt(1), a.get());
  EXPECT_EQ(t2::findState<t2::Kids>(g.get())->kids, (std::vector<View*>{a.get(), b.get()}));
}

TEST(GroupTest, SearchesById) {
  auto g = std::make_shared<ViewGroup>(nullptr);
  auto inner = std::make_shared<ViewGroup>(nullptr);
  auto v = std::make_shared<View>(nullptr);
  inner->addView(v);
  g->addView(inner);
  v->setId(7);
  EXPECT_EQ(g->findViewById(7), v.get());
  // The group and the inner one have been given no id yet, and still -1 finds nothing: it is not a
  // value to search for.
  EXPECT_EQ(g->findViewById(-1), nullptr);
  // The group is looked at before its children, so with the same id on both it returns itself
  // instead of the view deeper down.
  g->setId(7);
  EXPECT_EQ(g->findViewById(7), g.get());
  v->setTag(Obj("x"));
  // The tag is compared by value, as this is a second object made from the same text. An empty one
  // matches nothing, not even the views without a tag.
  EXPECT_EQ(g->findViewWithTag(Obj("x")), v.get());
  EXPECT_EQ(g->findViewWithTag(Obj()), nullptr);
}

// The child outlives its group here. The group has to clear the child's parent pointer as it goes,
// or the child would be left pointing at freed memory.
TEST(GroupTest, DestroyedGroupLeavesSurvivorsWithoutParent) {
  auto child = std::make_shared<View>(nullptr);
  {
    auto g = std::make_shared<ViewGroup>(nullptr);
    g->addView(child);
  }
  EXPECT_EQ(child->parent, nullptr);
}

TEST(GroupTest, AttachFollowsTheGroup) {
  FakeHost host;
  auto root = std::make_shared<FrameLayout>(nullptr);
  auto inner = std::make_shared<FrameLayout>(nullptr);
  auto leaf = std::make_shared<View>(nullptr);
  inner->addView(leaf);
  // Having a parent is not enough to be attached: the inner group has no window yet. Adding it to
  // the root of a window then attaches the whole subtree, and removing it detaches the leaf too.
  EXPECT_FALSE(leaf->attached);
  auto* w = host.addWindow(root);
  root->addView(inner);
  EXPECT_TRUE(leaf->attached);
  EXPECT_EQ(leaf->hostWindow, w);
  root->removeView(inner.get());
  EXPECT_FALSE(leaf->attached);
  EXPECT_EQ(inner->parent, nullptr);
}

// A child that records the touch actions it receives.
class Recorder : public View {
 public:
  using View::View;
  bool onTouchEvent(MotionEvent& e) override {
    actions.push_back(e.getActionMasked());
    xs.push_back(e.getX());
    rawXs.push_back(e.getRawX());
    return accept;
  }
  std::vector<int> actions;
  std::vector<float> xs;
  std::vector<float> rawXs;
  bool accept = true;
};

class Interceptor : public FrameLayout {
 public:
  using FrameLayout::FrameLayout;
  // Counts how often the group is asked, which shows when dispatch skips the question. Only moves
  // are ever intercepted, so a down still reaches the children.
  bool onInterceptTouchEvent(MotionEvent& e) override {
    ++asked;
    return e.getActionMasked() == MotionEvent::ACTION_MOVE && interceptMoves;
  }
  bool onTouchEvent(MotionEvent& e) override {
    own.push_back(e.getActionMasked());
    return true;
  }
  int asked = 0;
  bool interceptMoves = false;
  std::vector<int> own;
};

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    group = std::make_shared<Interceptor>(nullptr);
    below = std::make_shared<Recorder>(nullptr);
    above = std::make_shared<Recorder>(nullptr);
    // The order of adding decides who is on top. The two children overlap from x 20 to 60, so the
    // tests' touches at (30, 10) hit both, and the later one is asked first.
    group->addView(below);
    group->addView(above);
    group->layout(0, 0, 100, 100);
    // The children are placed after the group's own layout so that the pass can't move them from
    // these positions.
    below->layout(10, 0, 60, 50);
    above->layout(20, 0, 70, 50);
  }
  bool send(int action, float x, float y) {
    MotionEvent e = touch(action, x, y);
    return group->dispatchTouchEvent(e);
  }
  std::shared_ptr<Interceptor> group;
  std::shared_ptr<Recorder> below, above;
};

TEST_F(DispatchTest, DownGoesToTopChildThenTheOneBelow) {
  above->accept = false;
  EXPECT_TRUE(send(MotionEvent::ACTION_DOWN, 30, 10));
  EXPECT_EQ(above->actions, std::vector<int>{0});
  EXPECT_EQ(below->actions, std::vector<int>{0});
  // The x is made relative to the child, 30 - 10 = 20, while the raw x stays at 30.
  EXPECT_EQ(below->xs[0], 20);
  EXPECT_EQ(below->rawXs[0], 30);
  EXPECT_EQ(group->touchTarget, below.get());
  send(MotionEvent::ACTION_UP, 30, 10);
  EXPECT_EQ(below->actions, (std::vector<int>{0, 1}));
  // The up ends the gesture, so the group must forget its target; the next down chooses again.
  EXPECT_EQ(group->touchTarget, nullptr);
}

TEST_F(DispatchTest, UntakenDownKeepsGestureInGroup) {
  above->accept = false;
  below->accept = false;
  send(MotionEvent::ACTION_DOWN, 30, 10);
  // The count is taken after the down. With no child as target, the rest of the gesture goes
  // straight to the group's own handler, and asking it to intercept from itself would serve
  // nothing.
  int asked = group->asked;
  send(MotionEvent::ACTION_MOVE, 31, 10);
  send(MotionEvent::ACTION_UP, 31, 10);
  EXPECT_EQ(group->own, (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(group->asked, asked);
}

TEST_F(DispatchTest, InterceptedMoveCancelsTarget) {
  send(MotionEvent::ACTION_DOWN, 30, 10);
  group->interceptMoves = true;
  send(MotionEvent::ACTION_MOVE, 35, 10);
  // The target gets the intercepted move as a cancel at its own coordinates, 35 - 20 = 15. The
  // group doesn't see that move itself; its handler starts with the next one.
  EXPECT_EQ(above->actions, (std::vector<int>{0, 3}));
  EXPECT_EQ(above->xs[1], 15);
  EXPECT_TRUE(group->own.empty());
  send(MotionEvent::ACTION_MOVE, 36, 10);
  EXPECT_EQ(group->own, std::vector<int>{2});
}

TEST_F(DispatchTest, DisallowStopsInterceptionUntilNextDown) {
  send(MotionEvent::ACTION_DOWN, 30, 10);
  int asked = group->asked;
  group->requestDisallowInterceptTouchEvent(true);
  send(MotionEvent::ACTION_MOVE, 31, 10);
  EXPECT_EQ(group->asked, asked);
  send(MotionEvent::ACTION_UP, 31, 10);
  send(MotionEvent::ACTION_DOWN, 30, 10);
  // The ban lasts through the up, which isn't asked about either. The new down lifts it and is
  // asked about, so the count grows by exactly 1.
  EXPECT_EQ(group->asked, asked + 1);
}

TEST_F(DispatchTest, LostUpAndRemovalCancelTheTarget) {
  send(MotionEvent::ACTION_DOWN, 30, 10);
  // A second down without an up means that the end of the first gesture was lost. The old target
  // is cancelled before the new down is handed out, so a child doesn't see two downs in a row.
  // That cancel carries x 0, not the touch position.
  send(MotionEvent::ACTION_DOWN, 30, 10);
  EXPECT_EQ(above->actions, (std::vector<int>{0, 3, 0}));
  EXPECT_EQ(above->xs[1], 0);
  // Removing the target in the middle of a gesture sends it a last cancel and clears the group's
  // pointer to it, so later events can't reach a removed view.
  group->removeView(above.get());
  EXPECT_EQ(above->actions, (std::vector<int>{0, 3, 0, 3}));
  EXPECT_EQ(group->touchTarget, nullptr);
}

// Records the generic events it is offered and answers with the handles flag, which lets the test
// see both a refusal and an acceptance.
class WheelView : public View {
 public:
  using View::View;
  bool onGenericMotionEvent(MotionEvent& e) override {
    seen.push_back(e.getActionMasked());
    return handles;
  }
  std::vector<int> seen;
  bool handles = false;
};

class WheelGroup : public FrameLayout {
 public:
  using FrameLayout::FrameLayout;
  bool onGenericMotionEvent(MotionEvent& e) override {
    seen.push_back(e.getActionMasked());
    return true;
  }
  std::vector<int> seen;
};

TEST(GenericMotionTest, RoutedByPositionWithoutTarget) {
  auto group = std::make_shared<WheelGroup>(nullptr);
  auto child = std::make_shared<WheelView>(nullptr);
  group->addView(child);
  group->layout(0, 0, 100, 100);
  child->layout(0, 0, 50, 50);
  MotionEvent wheel = touch(MotionEvent::ACTION_SCROLL, 10, 10);
  wheel.axisVScroll = 1;
  EXPECT_TRUE(group->dispatchGenericMotionEvent(wheel));
  EXPECT_EQ(child->seen, std::vector<int>{8});
  // The child under the pointer is offered the scroll first. It refuses, so the group gets the
  // same event.
  EXPECT_EQ(group->seen, std::vector<int>{8});
  child->handles = true;
  group->dispatchGenericMotionEvent(wheel);
  // Now the child takes the scroll, so the group isn't offered it and its list stays at one entry.
  EXPECT_EQ(group->seen.size(), 1u);
  // Hover events take another way than scrolls: this one goes to the group alone, though the child
  // lies under the pointer and would accept.
  MotionEvent enter = touch(MotionEvent::ACTION_HOVER_ENTER, 10, 10);
  group->dispatchGenericMotionEvent(enter);
  EXPECT_EQ(child->seen, (std::vector<int>{8, 8}));
  EXPECT_EQ(group->seen, (std::vector<int>{8, 9}));
}

TEST(KeyDispatchTest, FollowsTheFocusPath) {
  FakeHost host;
  auto root = std::make_shared<FrameLayout>(nullptr);
  auto mid = std::make_shared<FrameLayout>(nullptr);
  auto leaf = std::make_shared<View>(nullptr);
  int keys = 0;
  leaf->setOnKeyListener([&](View*, int, KeyEvent&) {
    ++keys;
    return true;
  });
  leaf->setFocusable(true);
  leaf->setFocusableInTouchMode(true);
  mid->addView(leaf);
  root->addView(mid);
  host.addWindow(root);
  KeyEvent key(KeyEvent::ACTION_DOWN, 29);
  // No view has focus yet, so the key has no path to follow and the listener on the leaf isn't
  // called. After requestFocus the key passes from root through mid to the leaf, and its answer
  // comes back as the result.
  EXPECT_FALSE(root->dispatchKeyEvent(key));
  leaf->requestFocus();
  EXPECT_TRUE(root->dispatchKeyEvent(key));
  EXPECT_EQ(keys, 1);
}

TEST(FrameLayoutTest, PlacesByGravityAndMargins) {
  auto frame = std::make_shared<FrameLayout>(nullptr);
  auto child = std::make_shared<View>(nullptr);
  auto lp = std::make_shared<FrameLayout::LayoutParams>(20, 10, Gravity::BOTTOM | Gravity::RIGHT);
  lp->setMargins(5, 5, 5, 5);
  frame->addView(child, lp);
  auto plain = std::make_shared<View>(nullptr);
  auto plainLp = std::make_shared<MarginLayoutParams>(10, 10);
  plainLp->setMargins(3, 4, 0, 0);
  frame->addView(plain, plainLp);
  auto centred = std::make_shared<View>(nullptr);
  frame->addView(centred,
                 std::make_shared<FrameLayout::LayoutParams>(105, 10, Gravity::CENTER_HORIZONTAL));
  auto end = std::make_shared<View>(nullptr);
  frame->addView(end, std::make_shared<FrameLayout::LayoutParams>(10, 10, Gravity::END));
  frame->measure(exactly(100), exactly(100));
  frame->layout(0, 0, 100, 100);
  // The margins are taken off the far edges: right is 100 - 5 = 95 and left 95 - 20 = 75, bottom
  // is 95 and top 85.
  EXPECT_EQ(Rect(child->left, child->top, child->right, child->bottom), Rect(75, 85, 95, 95));
  EXPECT_EQ(Rect(plain->left, plain->top, plain->right, plain->bottom), Rect(3, 4, 13, 14));
  // A child wider than the frame sticks out on both sides. (100 - 105) / 2 in whole numbers is -2,
  // not -3, since the division cuts towards zero.
  EXPECT_EQ(centred->left, -2);
  EXPECT_EQ(end->left, 90);
}

TEST(FrameLayoutTest, SecondPassForTwoMatchParentChildren) {
  auto frame = std::make_shared<FrameLayout>(nullptr);
  frame->setPadding(2, 2, 2, 2);
  auto a = std::make_shared<ProbeView>();
  auto b = std::make_shared<ProbeView>();
  auto sized = std::make_shared<ProbeView>();
  sized->fixedW = 120;
  sized->fixedH = 40;
  a->fixedW = b->fixedW = 50;
  a->fixedH = b->fixedH = 20;
  frame->addView(sized, std::make_shared<FrameLayout::LayoutParams>(-2, -2));
  auto lpA = std::make_shared<FrameLayout::LayoutParams>(-1, -1);
  lpA->setMargins(1, 1, 1, 1);
  frame->addView(a, lpA);
  frame->addView(b, std::make_shared<FrameLayout::LayoutParams>(-1, -1));
  frame->measure(atMost(300), atMost(300));
  // The sized child sets the frame: 120 + 2 + 2 of padding is 124 wide, and 40 + 4 is 44 high.
  EXPECT_EQ(frame->getMeasuredWidth(), 124);
  EXPECT_EQ(frame->getMeasuredHeight(), 44);
  // The children that match the parent can get their final size only once the frame knows its own,
  // so they are measured again with exact bounds. For a that is 124 - 4 of padding - 2 of margins
  // = 118 and 44 - 6 = 38; b has no margins and gets 120.
  EXPECT_EQ(a->measures, 2);
  EXPECT_EQ(a->lastWidthSpec, exactly(118));
  EXPECT_EQ(a->lastHeightSpec, exactly(38));
  EXPECT_EQ(b->lastWidthSpec, exactly(120));

  auto single = std::make_shared<FrameLayout>(nullptr);
  auto only = std::make_shared<ProbeView>();
  single->addView(only, std::make_shared<FrameLayout::LayoutParams>(-1, -1));
  // With exact bounds and one such child the first pass already gives the final size, so a second
  // would be wasted work.
  single->measure(exactly(200), exactly(100));
  EXPECT_EQ(only->measures, 1);
  EXPECT_EQ(only->lastWidthSpec, exactly(200));
}

TEST(FrameLayoutTest, GoneChildrenAndMeasureAll) {
  auto frame = std::make_shared<FrameLayout>(nullptr);
  auto gone = std::make_shared<ProbeView>();
  gone->fixedW = 50;
  gone->fixedH = 5;
  gone->setVisibility(View::GONE);
  frame->addView(gone, std::make_shared<FrameLayout::LayoutParams>(-2, -2));
  frame->measure(atMost(300), atMost(300));
  EXPECT_EQ(frame->getMeasuredWidth(), 0);
  frame->setMeasureAllChildren(true);
  // The bounds are the same as before, so without a forced layout the frame could reuse its last
  // result of 0 and not see the new setting.
  frame->forceLayout();
  frame->measure(atMost(300), atMost(300));
  EXPECT_EQ(frame->getMeasuredWidth(), 50);
}

TEST(FrameLayoutTest, ChildStateAndScrollAxis) {
  auto frame = std::make_shared<FrameLayout>(nullptr);
  auto big = std::make_shared<ProbeView>();
  big->fixedW = 500;
  big->fixedH = 500;
  frame->addView(big, std::make_shared<FrameLayout::LayoutParams>(-2, -2));
  frame->measure(atMost(100), atMost(80));
  // The child wants 500 but may have at most 100 by 80. It takes the limit and sets the too-small
  // flag, and the frame hands the flag on in its own result so that its parent can react.
  EXPECT_EQ(big->getMeasuredWidthAndState(), 100 | View::MEASURED_STATE_TOO_SMALL);
  EXPECT_EQ(frame->getMeasuredWidthAndState(), 100 | View::MEASURED_STATE_TOO_SMALL);
  EXPECT_EQ(frame->getMeasuredHeightAndState(), 80 | View::MEASURED_STATE_TOO_SMALL);

  auto child = std::make_shared<ProbeView>();
  auto lp = std::make_shared<MarginLayoutParams>(-1, -1);
  lp->setMargins(0, 5, 0, 5);
  child->setLayoutParams(lp);
  auto group = std::make_shared<FrameLayout>(nullptr);
  group->addView(child);
  // Along the scroll axis the child may be as long as it likes, so its height bound becomes
  // unspecified. The size is still passed as a hint: 100 - 10 already used - 5 - 5 of margins =
  // 80. The width, across the axis, stays exact.
  t2::measureChildMargins(group.get(), child.get(), exactly(50), 0, exactly(100), 10,
                          t2::ScrollAxis::Vertical);
  EXPECT_EQ(child->lastWidthSpec, exactly(50));
  EXPECT_EQ(child->lastHeightSpec, test::unspecified(80));
  // The ordinary call with the same numbers keeps the height exact at 80, so the difference comes
  // from the scroll axis alone.
  group->measureChildWithMargins(child.get(), exactly(50), 0, exactly(100), 10);
  EXPECT_EQ(child->lastHeightSpec, exactly(80));
}

TEST(FrameLayoutTest, LayoutParamsConversion) {
  auto frame = std::make_shared<FrameLayout>(nullptr);
  auto own = std::make_shared<FrameLayout::LayoutParams>(1, 2, 3);
  // Parameters that already have the frame's own type come back as the same object, not as a copy.
  EXPECT_EQ(frame->generateLayoutParams(own), own);
  auto margins = std::make_shared<MarginLayoutParams>(30, 40);
  margins->setMargins(1, 2, 3, 4);
  auto converted =
      std::dynamic_pointer_cast<FrameLayout::LayoutParams>(frame->generateLayoutParams(margins));
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->width, 30);
  EXPECT_EQ(converted->bottomMargin, 4);
  // Plain margin parameters carry no gravity, so the converted ones get -1, the mark for none set.
  // The size and the margins are carried over.
  EXPECT_EQ(converted->gravity, -1);
  auto v = std::make_shared<View>(nullptr);
  // Adding by width and height makes the frame create parameters of its own type, again with no
  // gravity set.
  frame->addView(v, 100, 50);
  auto stored = std::dynamic_pointer_cast<FrameLayout::LayoutParams>(v->getLayoutParams());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->width, 100);
  EXPECT_EQ(stored->height, 50);
  EXPECT_EQ(stored->gravity, -1);
}

}  // namespace
}  // namespace droid
