// Gravity, units, thresholds, motion events, view ids, side records,
// posting, animators and outlines.

#include <gtest/gtest.h>

#include <cmath>

#include "droid/lang/exceptions.h"
#include "droid/view/animator.h"
#include "droid/view/fake_host.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace droid {
namespace {

using test::FakeHost;

TEST(GravityTest, Placement) {
  // Each row gives the gravity, the size to place, the container, the two offsets and the frame
  // expected from them.
  struct Case {
    int gravity, w, h;
    Rect container;
    int xAdj, yAdj;
    Rect expected;
  } cases[] = {
      {Gravity::CENTER, 10, 10, {0, 0, 15, 15}, 0, 0, {2, 2, 12, 12}},
      {Gravity::CENTER_HORIZONTAL | Gravity::TOP, 20, 5, {0, 0, 15, 15}, 0, 0, {-2, 0, 18, 5}},
      {Gravity::CENTER_HORIZONTAL | Gravity::CLIP_HORIZONTAL | Gravity::TOP,
       20,
       5,
       {0, 0, 15, 15},
       0,
       0,
       {0, 0, 15, 5}},
      {Gravity::RIGHT | Gravity::TOP, 10, 10, {0, 0, 100, 100}, 4, 0, {86, 0, 96, 10}},
      {Gravity::FILL_HORIZONTAL | Gravity::TOP, 10, 10, {5, 0, 50, 100}, 3, 0, {8, 0, 53, 10}},
      {Gravity::LEFT | Gravity::CLIP_HORIZONTAL | Gravity::TOP | Gravity::CLIP_VERTICAL,
       30,
       30,
       {0, 0, 20, 20},
       0,
       0,
       {0, 0, 20, 20}},
      {Gravity::BOTTOM | Gravity::LEFT, 10, 10, {0, 0, 100, 100}, 0, 2, {0, 88, 10, 98}},
      {0, 10, 10, {0, 0, 15, 15}, 0, 0, {2, 2, 12, 12}},
  };
  for (const auto& c : cases) {
    Rect out;
    // Centring halves the free space and rounds toward zero: (15 - 10) / 2 gives 2 and (15 - 20) /
    // 2 gives -2, so a wide object sticks out unless its clip flag is set. Offsets push inward
    // from the right and bottom edges, as in 100 - 10 - 4 = 86. Filling takes the container's
    // width and shifts it by the offset, from 5..50 to 8..53. Gravity 0 centres on both axes.
    Gravity::apply(c.gravity, c.w, c.h, c.container, c.xAdj, c.yAdj, out);
    EXPECT_EQ(out, c.expected) << std::hex << c.gravity;
  }
  // In each of these cases the bit 0x800000 is dropped and the low bits stay as they are; 0x30 has
  // nothing to drop.
  EXPECT_EQ(Gravity::getAbsoluteGravity(0x800013, 0), 0x13);
  EXPECT_EQ(Gravity::getAbsoluteGravity(0x800035, 1), 0x35);
  EXPECT_EQ(Gravity::getAbsoluteGravity(0x800007, 0), 0x07);
  EXPECT_EQ(Gravity::getAbsoluteGravity(0x800011, 0), 0x11);
  EXPECT_EQ(Gravity::getAbsoluteGravity(0x30, 0), 0x30);
}

TEST(UnitsTest, ApplyDimensionAndConfiguration) {
  DisplayMetrics m;
  EXPECT_EQ(TypedValue::applyDimension(TypedValue::COMPLEX_UNIT_IN, 1, m), 96);
  // A unit that is not known gives 0 and does not throw.
  EXPECT_EQ(TypedValue::applyDimension(6, 1, m), 0);
  m.density = 2;
  m.scaledDensity = 3;
  EXPECT_EQ(TypedValue::applyDimension(TypedValue::COMPLEX_UNIT_DIP, 5, m), 10);
  EXPECT_EQ(TypedValue::applyDimension(TypedValue::COMPLEX_UNIT_SP, 5, m), 15);
  // 72 points and 25.4 mm are both one inch, so they give the same 96 pixels as above. The density
  // of 2 does not affect them, and the tolerance covers factors that are not exact in floating
  // point.
  EXPECT_NEAR(TypedValue::applyDimension(TypedValue::COMPLEX_UNIT_PT, 72, m), 96, 1e-3);
  EXPECT_NEAR(TypedValue::applyDimension(TypedValue::COMPLEX_UNIT_MM, 25.4f, m), 96, 1e-3);
  FakeHost host;
  host.hostDensity = 1.5f;
  // Without a context the thresholds follow the host's density: at 1.5 a slop of 8 becomes 12, and
  // 50 and 8000 become 75 and 12000.
  ViewConfiguration config = ViewConfiguration::get(nullptr);
  EXPECT_EQ(config.touchSlop, 12);
  EXPECT_EQ(config.minimumFlingVelocity, 75);
  EXPECT_EQ(config.maximumFlingVelocity, 12000);
}

TEST(MotionEventTest, ObtainAndCopy) {
  auto e = MotionEvent::obtain(5, 7, MotionEvent::ACTION_MOVE, 1.5f, 2.5f, 1);
  ASSERT_EQ(e->getPointerCount(), 1);
  EXPECT_EQ(e->pointers[0].toolType, MotionEvent::TOOL_TYPE_FINGER);
  EXPECT_EQ(e->getDownTime(), 5);
  EXPECT_EQ(e->getEventTime(), 7);
  // The copy has its own pointer list, so moving or adding pointers in the original afterwards
  // must not show in it.
  auto copy = MotionEvent::obtain(*e);
  e->pointers[0].x = 9;
  e->pointers.push_back({});
  EXPECT_EQ(copy->getX(), 1.5f);
  EXPECT_EQ(copy->getPointerCount(), 1);
  // An event without pointers answers 0 instead of reading past an empty list.
  MotionEvent none;
  EXPECT_EQ(none.getX(), 0);
}

TEST(ViewIdTest, WrapsAfterLargestId) {
  // The counter is shared by all views, so the test sets it just below the limit first. After
  // 16777215 it goes back to 1 and skips 0.
  t2::setNextViewIdForTesting(16777214);
  EXPECT_EQ(View::generateViewId(), 16777214);
  EXPECT_EQ(View::generateViewId(), 16777215);
  EXPECT_EQ(View::generateViewId(), 1);
}

TEST(IdentityTest, FindByIdAndTag) {
  auto v = std::make_shared<View>(nullptr);
  // A view without an id reports -1, so searching for -1 must find nothing instead of matching it.
  // An empty tag is refused in the same way.
  EXPECT_EQ(v->findViewById(-1), nullptr);
  v->setId(4);
  EXPECT_EQ(v->findViewById(4), v.get());
  EXPECT_EQ(v->findViewWithTag(Obj()), nullptr);
  v->setTag(Obj(3));
  // Tags are compared by value, as these are two separate objects.
  EXPECT_EQ(v->findViewWithTag(Obj(3)), v.get());
}

// A side record of its own type, since records are looked up by view and C++ type.
struct Marker : t2::ViewState {
  int value = 0;
};

TEST(StateRecordTest, OneRecordPerTypeDroppedWithView) {
  auto v = std::make_shared<View>(nullptr);
  t2::state<Marker>(v.get()).value = 5;
  // state() returns the existing record on later calls, while findState() only looks and can
  // answer null.
  EXPECT_EQ(&t2::state<Marker>(v.get()), t2::findState<Marker>(v.get()));
  EXPECT_EQ(t2::state<Marker>(v.get()).value, 5);
  // The address is kept only as a lookup key and is not dereferenced after the reset. A record
  // left behind could be picked up by a new view placed at the same address.
  const View* address = v.get();
  v.reset();
  EXPECT_EQ(t2::findState(address, typeid(Marker)), nullptr);
}

TEST(PostingTest, NegativeDelayAndRemoval) {
  FakeHost host;
  auto v = std::make_shared<View>(nullptr);
  std::vector<int> order;
  // A negative delay counts as none, so this runs in posting order, before the next one.
  v->postDelayed(Runnable([&] { order.push_back(1); }), -5);
  v->post(Runnable([&] { order.push_back(2); }));
  Runnable removed([&] { order.push_back(3); });
  v->post(removed);
  EXPECT_TRUE(v->removeCallbacks(removed));
  // Removing an empty Runnable also answers true, although nothing was posted under it.
  EXPECT_TRUE(v->removeCallbacks(Runnable()));
  host.drainLooper();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // A view outside a window has no handler, yet its posts above did reach the host's looper.
  EXPECT_EQ(v->getHandler(), nullptr);
  auto root = std::make_shared<FrameLayout>(nullptr);
  host.addWindow(root);
  EXPECT_NE(root->getHandler(), nullptr);
}

TEST(AnimatorTest, EasingAndArgumentChecks) {
  // The curve is (1 - cos(pi * t)) / 2: at t = 0.25 the cosine is about 0.7071, which gives
  // 0.1464.
  EXPECT_NEAR(ViewPropertyAnimator::ease(0.25f), 0.1464f, 1e-4);
  EXPECT_EQ(ViewPropertyAnimator::ease(0), 0);
  EXPECT_NEAR(ViewPropertyAnimator::ease(0.5f), 0.5f, 1e-6);
  EXPECT_NEAR(ViewPropertyAnimator::ease(1), 1, 1e-6);
  auto v = std::make_shared<View>(nullptr);
  try {
    v->animate().setDuration(-1);
    FAIL();
  } catch (const IllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "Animators cannot have negative duration: -1");
  }
  // The rejected value was not stored, so the default of 300 is still there.
  EXPECT_EQ(v->animate().getDuration(), 300);
  EXPECT_THROW(v->animate().setStartDelay(-2), IllegalArgumentException);
  try {
    // The property number is what fails here; a null target is accepted by the state list test
    // below.
    ObjectAnimator::ofFloat(nullptr, 6, 1);
    FAIL();
  } catch (const IllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "Propriedade de View desconhecida: 6");
  }
}

TEST(AnimatorTest, RunsFrameByFrameAndEnds) {
  FakeHost host;
  auto v = std::make_shared<View>(nullptr);
  int ended = 0;
  v->animate().setDuration(100).setInterpolatorLinear().translationX(50).withEndAction(
      Runnable([&] { ++ended; }));
  v->animate().start();
  // Starting takes the queued targets out of the builder, so they do not run again with the next
  // start, while the duration stays for later use.
  EXPECT_TRUE(v->animate().targets.empty());
  EXPECT_EQ(v->animate().getDuration(), 100);
  // The first frame only fixes the start time, so the value is still 0. Time counts from here: 50
  // of 100 ms gives 25, and at 110 ms the value stops at 50 and the end action runs.
  host.runFrame();
  EXPECT_EQ(v->getTranslationX(), 0);
  host.advance(50);
  host.runFrame();
  EXPECT_EQ(v->getTranslationX(), 25);
  host.advance(60);
  host.runFrame();
  EXPECT_EQ(v->getTranslationX(), 50);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(host.animations.empty());
  EXPECT_EQ(t2::runningAnimationCount(v.get()), 0);
}

TEST(AnimatorTest, LaterAnimationTakesThePropertyOver) {
  FakeHost host;
  auto v = std::make_shared<View>(nullptr);
  int firstEnded = 0;
  v->animate().setInterpolatorLinear().setDuration(200).alpha(0).withEndAction(
      Runnable([&] { ++firstEnded; }));
  v->animate().start();
  host.runFrame();
  host.advance(100);
  host.runFrame();
  EXPECT_EQ(v->getAlpha(), 0.5f);
  // Duration and interpolator carry over from the first chain, so this runs for another 200 ms
  // from the current 0.5. Halfway it reaches 0.5 + 0.5 / 2 = 0.75.
  v->animate().alpha(1).start();
  host.runFrame();
  host.advance(100);
  host.runFrame();
  // The first animation lost its only property but still ends, so its end action has run once.
  EXPECT_EQ(firstEnded, 1);
  EXPECT_EQ(v->getAlpha(), 0.75f);
  host.advance(100);
  host.runFrame();
  EXPECT_EQ(v->getAlpha(), 1.0f);
}

TEST(AnimatorTest, StartActionCancellingLeavesViewUntouched) {
  FakeHost host;
  auto v = std::make_shared<View>(nullptr);
  int ended = 0;
  // The start action cancels the animation it belongs to, before any value reaches the view. The
  // 400 ms below exceed the default duration of 300, so a surviving run would have finished and
  // called the end action.
  v->animate().translationY(10).withStartAction(Runnable([&] { v->animate().cancel(); }));
  v->animate().withEndAction(Runnable([&] { ++ended; })).start();
  host.runFrame();
  host.advance(400);
  host.runFrame();
  EXPECT_EQ(v->getTranslationY(), 0);
  EXPECT_EQ(ended, 0);
  // The cancel left no targets queued, so this start adds nothing to the host.
  v->animate().start();
  EXPECT_TRUE(host.animations.empty());
}

TEST(AnimatorTest, StateListAnimatorFollowsState) {
  FakeHost host;
  auto root = std::make_shared<FrameLayout>(nullptr);
  auto v = std::make_shared<View>(nullptr);
  root->addView(v);
  host.addWindow(root);
  auto sla = std::make_shared<StateListAnimator>();
  // Created without a target, since the animator is applied to the view that owns the list.
  // Property 4 is translationY, as the checks below show.
  sla->addState({0x010100A7}, ObjectAnimator::ofFloat(nullptr, 4, 3).setDuration(50));
  v->setStateListAnimator(sla);
  EXPECT_EQ(sla->current, -1);
  v->setPressed(true);
  // The index of the matching entry, or -1 when none matches. The entry is played through the
  // view's own animate(), which is why that now reports 50 ms.
  EXPECT_EQ(sla->current, 0);
  EXPECT_EQ(v->animate().getDuration(), 50);
  host.runFrame();
  host.advance(50);
  host.runFrame();
  EXPECT_EQ(v->getTranslationY(), 3);
  v->jumpDrawablesToCurrentState();
  EXPECT_EQ(v->animate().getDuration(), 0);
  // No entry matches the released state, so nothing animates back and the translation stays at 3.
  v->setPressed(false);
  EXPECT_EQ(sla->current, -1);
  host.runFrame();
  EXPECT_EQ(v->getTranslationY(), 3);
}

TEST(OutlineTest, StockProviders) {
  auto v = std::make_shared<View>(nullptr);
  v->layout(0, 0, 10, 8);
  Outline o;
  ViewOutlineProvider::BACKGROUND->getOutline(*v, o);
  EXPECT_EQ(o.kind, Outline::RECTANGLE);
  // Without a background the outline keeps its rectangle but has alpha 0.
  EXPECT_EQ(o.alpha, 0);
  v->setBackground(std::make_shared<ColorDrawable>(static_cast<int>(0x80FF0000u)));
  Outline c;
  ViewOutlineProvider::BACKGROUND->getOutline(*v, c);
  // The outline takes its alpha from the colour's top byte, 0x80 = 128 of 255.
  EXPECT_NEAR(c.alpha, 128 / 255.0f, 1e-6);
  v->setPadding(6, 5, 6, 5);
  Outline p;
  ViewOutlineProvider::PADDED_BOUNDS->getOutline(*v, p);
  // The padding is larger than the 10 x 8 view, so the edges cross: right is 10 - 6 = 4 and bottom
  // is 8 - 5 = 3. The rectangle is passed on as computed.
  EXPECT_EQ(p.rect, Rect(6, 5, 4, 3));
}

}  // namespace
}  // namespace droid
