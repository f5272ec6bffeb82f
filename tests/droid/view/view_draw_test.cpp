// Drawing: order, opacity, shadows inside the damage they report, drawable
// state and tint, position queries.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/lang/exceptions.h"
#include "droid/view/animator.h"
#include "droid/view/draw_guard.h"
#include "droid/view/fake_host.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"
#include "support/allocation_count.h"

namespace droid {
namespace {

using test::FakeHost;

// Draws a view tree into a fresh bitmap without going through a host. The bitmap starts at 0, so a
// pixel with alpha 0 is one that nothing painted. No frame budget applies unless the caller has
// begun one.
std::shared_ptr<Bitmap> render(View& root, int w, int h) {
  auto bitmap = Bitmap::createBitmap(w, h, Bitmap::ARGB_8888);
  bitmap->eraseColor(0);
  Canvas canvas(bitmap);
  root.drawWithTransform(canvas);
  return bitmap;
}

// Sets up a 100 x 100 window with one red child at x 30 to 69 and y 30 to 49. Tests sample pixels
// against these numbers, so moving the child means changing the expected values too.
class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::make_shared<FrameLayout>(nullptr);
    child = std::make_shared<View>(nullptr);
    child->setBackgroundColor(Color::RED);
    root->addView(child, std::make_shared<FrameLayout::LayoutParams>(40, 20));
    window = host.addWindow(root, Rect(0, 0, 100, 100));
    host.layoutWindow(window);
    // The child is placed by hand after the window's layout, since a layout pass of the frame
    // would put it where its gravity and margins say. Views added by the tests are placed by hand
    // in the same way.
    child->layout(30, 30, 70, 50);
  }
  FakeHost host;
  std::shared_ptr<FrameLayout> root;
  std::shared_ptr<View> child;
  ViewHost::Window* window = nullptr;
};

TEST_F(DrawTest, ShadowStaysInsideReportedDamage) {
  for (float z : {1.0f, 4.0f, 9.5f}) {
    // Clearing first makes the last entry one that this elevation change reported, not one left
    // from set-up or the previous round.
    host.damaged.clear();
    child->setElevation(z);
    ASSERT_FALSE(host.damaged.empty());
    Rect area = host.damaged.back().rect;
    auto bitmap = render(*root, 100, 100);
    int shadowPixels = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        if (Color::alpha(bitmap->getPixel(x, y)) == 0) continue;
        EXPECT_TRUE(area.contains(x, y)) << "z " << z << " at " << x << "," << y;
        // The child ends at row 50, so a painted pixel from there down can only be shadow. Without
        // this count the test would also pass if no shadow were drawn at all.
        if (y >= 50) ++shadowPixels;
      }
    EXPECT_GT(shadowPixels, 0) << z;
  }
}

// A view whose onDraw fails as a too-large bitmap would.
class FailingView : public View {
 public:
  using View::View;
  // Fails at the worst moment: something is already painted, and a save and a translation are
  // still open on the canvas. The code that calls onDraw has to restore the canvas itself.
  void onDraw(Canvas& canvas) override {
    Paint paint;
    paint.setColor(Color::GREEN);
    canvas.drawRect(RectF(0, 0, 5, 5), paint);
    canvas.save();
    canvas.translate(50, 50);
    throw IllegalArgumentException("Bitmap grande demais");
  }
};

TEST_F(DrawTest, AViewWhoseDrawingFailsIsLeftOutAndToldOnce) {
  int told = 0;
  std::string what;
  // The handler writes to locals of this test by reference, so it is taken off again at the end,
  // before they go out of scope.
  setDrawFailureHandler([&](const View&, const std::exception& e) {
    ++told;
    what = e.what();
  });
  auto bad = std::make_shared<FailingView>(nullptr);
  bad->setBackgroundColor(Color::BLUE);
  root->addView(bad, std::make_shared<FrameLayout::LayoutParams>(10, 10));
  bad->layout(0, 0, 10, 10);
  // A sibling drawn after the failing view, in its place.
  auto after = std::make_shared<View>(nullptr);
  after->setBackgroundColor(Color::BLUE);
  root->addView(after, std::make_shared<FrameLayout::LayoutParams>(10, 10));
  after->layout(80, 80, 90, 90);
  for (int round = 0; round < 3; ++round) {
    std::shared_ptr<Bitmap> bitmap;
    ASSERT_NO_THROW(bitmap = render(*root, 100, 100));
    // The child drawn before the failing view keeps its pixels, so a failure costs only the view
    // that threw.
    EXPECT_EQ(bitmap->getPixel(40, 40), static_cast<int>(Color::RED)) << round;
    // The sibling stands in its own place: the failure's transform is undone.
    EXPECT_EQ(bitmap->getPixel(85, 85), static_cast<int>(Color::BLUE)) << round;
    // No view covers this point, so paint here would be a stray from the failed drawing.
    EXPECT_EQ(Color::alpha(bitmap->getPixel(60, 60)), 0) << round;
  }
  // The failure happens in all three rounds, but the handler hears of it in the first one only.
  EXPECT_EQ(told, 1);
  EXPECT_EQ(what, "Bitmap grande demais");
  setDrawFailureHandler(nullptr);
}

// A view whose drawing takes a while, as a huge server-laid-out cell does.
class SlowView : public View {
 public:
  using View::View;
  // The count goes up before the sleep, so it tells how many views started drawing, including one
  // that ran over the budget.
  void onDraw(Canvas&) override {
    ++draws;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  int draws = 0;
};

TEST_F(DrawTest, AFrameWhoseDrawingRunsPastItsBudgetLeavesTheRestOut) {
  std::vector<std::shared_ptr<SlowView>> slow;
  // Twenty views at 20 ms or more add up to at least 400 ms, which is the limit a budgeted frame
  // must stay under below.
  for (int i = 0; i < 20; ++i) {
    slow.push_back(std::make_shared<SlowView>(nullptr));
    root->addView(slow.back(), std::make_shared<FrameLayout::LayoutParams>(5, 5));
    slow.back()->layout(0, 0, 5, 5);
  }
  const auto drawn = [&] {
    int n = 0;
    for (const auto& v : slow) n += v->draws;
    return n;
  };
  for (int round = 0; round < 2; ++round) {
    // A budget of 100 ms: the sixth slow view starts past it, and every view
    // after it is left out of the frame, however many there are.
    const int before = drawn();
    const auto start = std::chrono::steady_clock::now();
    // The budget, in milliseconds, holds only between beginFrameDraw and endFrameDraw, so the pair
    // must enclose the whole render.
    beginFrameDraw(100);
    render(*root, 100, 100);
    endFrameDraw();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(drawn() - before, 1) << round;
    // Five views take at least 100 ms together, so a seventh can't start within the budget. The
    // lower bound is just 1 because a busy machine may sleep far longer than asked.
    EXPECT_LE(drawn() - before, 6) << round;
    EXPECT_LT(took, std::chrono::milliseconds(400)) << round;
    // The next frame has a budget of its own and starts from the first view.
    EXPECT_EQ(slow.front()->draws, round + 1);
  }
  // Outside a frame there is no budget: every view draws.
  const int before = drawn();
  // With the frame ended, a leftover budget would show here as fewer than 20 draws.
  render(*root, 100, 100);
  EXPECT_EQ(drawn() - before, 20);
}

TEST_F(DrawTest, InvisibleOrTransparentDrawsNothing) {
  // The elevation gives the child a shadow, so both pictures also prove that a view which isn't
  // shown casts none.
  child->setElevation(4);
  child->setAlpha(0);
  auto a = render(*root, 100, 100);
  // Alpha goes back to 1 first, so that the second picture depends on the visibility alone.
  child->setAlpha(1);
  child->setVisibility(View::INVISIBLE);
  auto b = render(*root, 100, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      ASSERT_EQ(a->getPixel(x, y), 0);
      ASSERT_EQ(b->getPixel(x, y), 0);
    }
}

TEST_F(DrawTest, HalfAlphaAndOrder) {
  auto top = std::make_shared<View>(nullptr);
  top->setBackgroundColor(Color::BLUE);
  // Added after the child and overlapping it, so at equal height the later view is painted on top:
  // blue at (40, 40), while (60, 40) lies outside it and stays red.
  root->addView(top, std::make_shared<FrameLayout::LayoutParams>(10, 10));
  top->layout(35, 35, 45, 45);
  auto bitmap = render(*root, 100, 100);
  EXPECT_EQ(static_cast<unsigned>(bitmap->getPixel(40, 40)), 0xFF0000FFu);
  EXPECT_EQ(static_cast<unsigned>(bitmap->getPixel(60, 40)), 0xFFFF0000u);
  // Height goes before the order of adding: at elevation 1 the child is drawn after its later
  // sibling and covers it.
  child->setElevation(1);
  bitmap = render(*root, 100, 100);
  EXPECT_EQ(static_cast<unsigned>(bitmap->getPixel(40, 40)), 0xFFFF0000u);
  // The child has to go back under the blue view before that view is made half transparent. The
  // mix is then about 0.5 x 255 of each colour, and the tolerance of 2 absorbs rounding.
  child->setElevation(0);
  top->setAlpha(0.5f);
  bitmap = render(*root, 100, 100);
  int p = bitmap->getPixel(40, 40);
  EXPECT_NEAR(Color::red(p), 127, 2);
  EXPECT_NEAR(Color::blue(p), 128, 2);
}

TEST_F(DrawTest, BackgroundTintFollowsPressedState) {
  // The entries are tried in order and the first match counts. The empty state list matches
  // everything, so it must stand last as the default; placed first, it would hide the pressed
  // colour.
  auto list = std::make_shared<ColorStateList>(
      std::vector<std::vector<int>>{{0x010100A7}, {}},
      std::vector<int>{static_cast<int>(0xFF00FF00u), static_cast<int>(0xFF0000FFu)});
  child->setBackgroundTintList(list);
  child->setPressed(true);
  EXPECT_EQ(static_cast<unsigned>(render(*root, 100, 100)->getPixel(50, 40)), 0xFF00FF00u);
  child->setPressed(false);
  EXPECT_EQ(static_cast<unsigned>(render(*root, 100, 100)->getPixel(50, 40)), 0xFF0000FFu);
}

TEST_F(DrawTest, BackgroundReplacementDamageAndLayout) {
  // Set-up has left layout requests behind. Both flags are cleared so that the checks below see
  // only what the background calls cause.
  root->layoutRequested = false;
  child->layoutRequested = false;
  host.damaged.clear();
  child->setBackgroundColor(Color::RED);  // same colour: parent area only
  EXPECT_EQ(host.damaged.size(), 1u);
  EXPECT_FALSE(child->isLayoutRequested());
  child->setBackground(std::make_shared<ColorDrawable>(Color::GREEN));
  EXPECT_FALSE(child->isLayoutRequested());
  // A background's own padding becomes the view's padding. The plain colours had none, so swapping
  // them needed only a redraw; the inset of 3 changes the space for content and so asks for a
  // layout.
  auto padded = std::make_shared<InsetDrawable>(std::make_shared<ColorDrawable>(Color::GREEN), 3);
  child->setBackground(padded);
  EXPECT_EQ(child->getPaddingLeft(), 3);
  EXPECT_TRUE(child->isLayoutRequested());
  EXPECT_EQ(padded->getCallback(), static_cast<Drawable::Callback*>(child.get()));
  // The replaced drawable must lose its pointer to the view, or it could later call back into a
  // view that no longer shows it.
  child->setBackground(nullptr);
  EXPECT_EQ(padded->getCallback(), nullptr);
}

TEST_F(DrawTest, DrawableStateListsFlags) {
  constexpr int kEnabled = 0x0101009E, kPressed = 0x010100A7, kSelected = 0x010100A1,
                kActivated = 0x010102FE, kWindowFocused = 0x0101009D;
  struct Case {
    bool enabled, pressed, selected, activated;
    std::vector<int> state;
  };
  // The comparison takes order into account: the flags come as enabled, pressed, selected,
  // activated, window focused, and the ones that are off are left out without a gap. Window focus
  // is on in all the rows because the child sits in the fixture's window.
  const Case cases[] = {
      {true, false, true, false, {kEnabled, kSelected, kWindowFocused}},
      {false, false, false, false, {kWindowFocused}},
      {true, true, true, true, {kEnabled, kPressed, kSelected, kActivated, kWindowFocused}},
      {false, false, true, true, {kSelected, kActivated, kWindowFocused}},
      {true, false, false, false, {kEnabled, kWindowFocused}},
  };
  for (const Case& c : cases) {
    child->setEnabled(c.enabled);
    child->setPressed(c.pressed);
    child->setSelected(c.selected);
    child->setActivated(c.activated);
    EXPECT_EQ(child->getDrawableState(), c.state);
    // Asking again, as a draw does, makes nothing.
    if (::test::AllocationCount::available()) {
      EXPECT_EQ(::test::AllocationCount::of([&] { (void)child->getDrawableState(); }), 0);
    }
  }
}

TEST(GroupDrawTest, ClipsChildrenToPadding) {
  auto group = std::make_shared<FrameLayout>(nullptr);
  group->setPadding(10, 10, 10, 10);
  auto child = std::make_shared<View>(nullptr);
  child->setBackgroundColor(Color::RED);
  group->addView(child);
  group->layout(0, 0, 60, 60);
  // The child is made to cover the whole group, padding included, so only the clip can keep pixel
  // (5, 5) empty. Pixel (10, 10) is the first one inside the padding.
  child->layout(0, 0, 60, 60);
  auto bitmap = render(*group, 60, 60);
  EXPECT_EQ(bitmap->getPixel(5, 5), 0);
  EXPECT_EQ(static_cast<unsigned>(bitmap->getPixel(10, 10)), 0xFFFF0000u);
  group->setClipToPadding(false);
  EXPECT_EQ(static_cast<unsigned>(render(*group, 60, 60)->getPixel(5, 5)), 0xFFFF0000u);
}

// A group's drawing order is written into a list it keeps: the order of a
// draw is the one made afresh, a steady redraw makes no list, and a use of
// the order inside a draw of the group has one of its own.
TEST(GroupDrawTest, TheKeptDrawingOrderIsTheFreshOne) {
  // Writes itself into the shared list when drawn, which gives the real drawing order. It keeps a
  // reference, so the list must outlive the probes' draws.
  struct Probe : View {
    explicit Probe(std::vector<View*>& drawn) : View(nullptr), drawn(drawn) {}
    void onDraw(Canvas&) override { drawn.push_back(this); }
    std::vector<View*>& drawn;
  };
  std::vector<View*> drawn;
  // Room is reserved up front so that recording four draws allocates nothing; otherwise the
  // allocation check below would count the test's own list.
  drawn.reserve(16);
  auto group = std::make_shared<FrameLayout>(nullptr);
  std::vector<std::shared_ptr<View>> kids;
  for (int i = 0; i < 4; ++i) {
    kids.push_back(std::make_shared<Probe>(drawn));
    group->addView(kids.back());
    kids.back()->layout(0, 0, 10, 10);
  }
  group->layout(0, 0, 10, 10);
  auto bitmap = Bitmap::createBitmap(10, 10, Bitmap::ARGB_8888);
  Canvas canvas(bitmap);
  // An index of -1 raises no child. Elevations carry over from row to row: in the third, child 0
  // is at 3 while child 1 is still at 2, and the fourth lowers child 1 again.
  const struct {
    int raised;
    float z;
  } cases[] = {{-1, 0}, {1, 2}, {0, 3}, {1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raised);
    if (c.raised >= 0) kids[static_cast<size_t>(c.raised)]->setElevation(c.z);
    drawn.clear();
    group->draw(canvas);
    EXPECT_EQ(drawn, group->drawingOrder());
  }
  if (::test::AllocationCount::available()) {
    // clear() keeps the reserved room, and the draws above have already brought the group's kept
    // list to its full size, so this redraw can reuse both.
    drawn.clear();
    EXPECT_EQ(::test::AllocationCount::of([&] { group->draw(canvas); }), 0);
    EXPECT_EQ(drawn.size(), 4u);
  }
  // Inside a use of the order, another use sees the whole order too.
  std::vector<View*> outer, inner;
  // The inner walk runs during the first step of the outer one. If both used the same list,
  // filling it again would disturb the outer walk, so the two results are checked separately.
  for (View* v : ViewGroup::DrawOrder(*group)) {
    outer.push_back(v);
    if (inner.empty())
      for (View* w : ViewGroup::DrawOrder(*group)) inner.push_back(w);
  }
  EXPECT_EQ(outer, group->drawingOrder());
  EXPECT_EQ(inner, outer);
}

TEST(GroupDrawTest, ForegroundGravityPlacesIntrinsicSize) {
  auto frame = std::make_shared<FrameLayout>(nullptr);
  auto fg = std::make_shared<GradientDrawable>();
  fg->setColor(Color::GREEN);
  fg->setSize(10, 10);
  frame->setForeground(fg);
  frame->layout(0, 0, 40, 40);
  frame->setForegroundGravity(Gravity::BOTTOM | Gravity::RIGHT);
  // The bounds are read only after a draw with the new gravity. A 10 x 10 foreground at the bottom
  // right of 40 x 40 starts at 40 - 10 = 30 on both axes; FILL ignores its own size and stretches
  // it.
  render(*frame, 40, 40);
  EXPECT_EQ(fg->getBounds(), Rect(30, 30, 40, 40));
  frame->setForegroundGravity(Gravity::FILL);
  render(*frame, 40, 40);
  EXPECT_EQ(fg->getBounds(), Rect(0, 0, 40, 40));
}

TEST(LocationTest, RoundsAndClipsVisibleRect) {
  auto root = std::make_shared<FrameLayout>(nullptr);
  auto v = std::make_shared<View>(nullptr);
  root->addView(v);
  root->layout(0, 0, 100, 100);
  v->layout(10, 20, 30, 40);
  // Positions are rounded, not cut: 10 + 0.4 gives 10 and 20 + 0.6 gives 21.
  v->setTranslationX(0.4f);
  v->setTranslationY(0.6f);
  int loc[2];
  v->getLocationInWindow(loc);
  EXPECT_EQ(loc[0], 10);
  EXPECT_EQ(loc[1], 21);
  v->layout(0, 0, 20, 20);
  // The negative side differs from rounding to the nearest, which would give -1. Adding a half and
  // dropping the fraction gives -0.7 + 0.5 = -0.2, so 0.
  v->setTranslationX(-0.7f);
  v->setTranslationY(0);
  v->getLocationInWindow(loc);
  EXPECT_EQ(loc[0], 0);
  EXPECT_EQ(loc[1], 0);
  Rect r;
  v->setTranslationX(0);
  EXPECT_TRUE(v->getGlobalVisibleRect(r));
  EXPECT_EQ(r, Rect(0, 0, 20, 20));
  // Scrolling by 200 moves the view to rows -200 to -180 of the root, wholly outside it, and the
  // call reports that by returning false.
  root->scrollTo(0, 200);
  EXPECT_FALSE(v->getGlobalVisibleRect(r));
  v->setRotation(45);
  v->getHitRect(r);
  EXPECT_EQ(r, Rect(0, 0, 20, 20));  // detached: the plain frame
}

}  // namespace
}  // namespace droid

namespace droid {
namespace {

using test::FakeHost;

TEST(DrawableCallbackTest, OwnDrawablesDamageAndSchedule) {
  FakeHost host;
  auto root = std::make_shared<FrameLayout>(nullptr);
  host.addWindow(root, Rect(0, 0, 50, 50));
  root->layout(0, 0, 50, 50);
  auto own = std::make_shared<ColorDrawable>(Color::RED);
  root->setBackground(own);
  host.damaged.clear();
  own->invalidateSelf();
  EXPECT_EQ(host.damaged.size(), 1u);
  ColorDrawable stranger(Color::RED);
  // A view answers only for drawables it holds. This one isn't part of the root, so its request
  // must add no damage, and its step below must not be scheduled.
  root->invalidateDrawable(stranger);
  EXPECT_EQ(host.damaged.size(), 1u);
  int runs = 0;
  Runnable step([&] { ++runs; });
  own->scheduleSelf(step, SystemClock::uptimeMillis() + 10);
  root->scheduleDrawable(stranger, step, SystemClock::uptimeMillis() + 10);
  // Both requests carried the same step and time, so a count of 2 would mean that the stranger's
  // was accepted as well.
  host.advance(10);
  EXPECT_EQ(runs, 1);
  own->scheduleSelf(step, SystemClock::uptimeMillis() + 10);
  root->setBackground(nullptr);  // a replaced drawable's steps are withdrawn
  host.advance(20);
  EXPECT_EQ(runs, 1);
}

// A drawable counts as visible only while its view is attached, is itself visible and sits in a
// visible window. The test switches these off one at a time, restoring the earlier ones in
// between.
TEST(DrawableCallbackTest, WindowVisibilityReachesDrawables) {
  FakeHost host;
  auto root = std::make_shared<FrameLayout>(nullptr);
  auto child = std::make_shared<View>(nullptr);
  child->setBackgroundColor(Color::RED);
  root->addView(child);
  host.addWindow(root);
  EXPECT_TRUE(child->getBackground()->isVisible());
  t2::applyWindowVisibility(root.get(), false);
  EXPECT_EQ(child->windowVisibility, View::INVISIBLE);
  EXPECT_FALSE(child->getBackground()->isVisible());
  t2::applyWindowVisibility(root.get(), true);
  EXPECT_TRUE(child->getBackground()->isVisible());
  child->setVisibility(View::INVISIBLE);
  EXPECT_FALSE(child->getBackground()->isVisible());
  child->setVisibility(View::VISIBLE);
  // The view's own visibility is still VISIBLE here, so it is the detaching alone that hides the
  // background.
  root->removeView(child.get());
  EXPECT_FALSE(child->getBackground()->isVisible());
}

TEST(StateAnimatorTest, BuiltInElevationAndItsRemoval) {
  FakeHost host;
  host.hostDensity = 2;
  auto v = std::make_shared<View>(nullptr);
  t2::state<t2::StateAnimator>(v.get());
  v->setPressed(true);
  // At density 2 the pressed look stands for 2 dp of elevation and 4 dp of extra height. The
  // values are read without moving the clock on, so they apply at once.
  EXPECT_EQ(v->getElevation(), 4);
  EXPECT_EQ(v->getTranslationZ(), 8);
  v->setPressed(false);
  EXPECT_EQ(v->getTranslationZ(), 0);
  // Even an empty animator replaces the built-in one. The elevation that came from the built-in
  // look is taken back, and pressing no longer changes the height.
  v->setStateListAnimator(std::make_shared<StateListAnimator>());
  EXPECT_EQ(v->getElevation(), 0);
  v->setPressed(true);
  EXPECT_EQ(v->getElevation(), 0);
  EXPECT_EQ(v->getTranslationZ(), 0);
}

TEST(DetachTest, FocusedViewIsForgottenWithoutNotice) {
  FakeHost host;
  auto root = std::make_shared<FrameLayout>(nullptr);
  auto child = std::make_shared<test::ProbeView>();
  child->setFocusable(true);
  child->setFocusableInTouchMode(true);
  root->addView(child);
  auto* w = host.addWindow(root);
  child->requestFocus();
  root->dispatchDetachedFromWindow();
  EXPECT_EQ(w->focused, nullptr);
  EXPECT_FALSE(child->isFocused());
  // The single notice is the one for gaining focus. Detaching clears the window's focus pointer
  // and the view's flag without telling the view that it lost focus.
  EXPECT_EQ(child->focusNotices, std::vector<bool>{true});
}

}  // namespace
}  // namespace droid
