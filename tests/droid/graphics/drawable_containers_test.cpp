/*
 * Checks drawables that hold other drawables: layers, state and level lists with their fades, and
 * the clip, rotate and inset wrappers. Bounds, state, level, alpha and visibility are set on the
 * container and read back from Probe children, which record what reached them. Requests going the
 * other way, to redraw or to schedule work, are collected by a FakeOwner set as the container's
 * callback. Where the picture itself matters, the container draws onto a small surface and its
 * pixels or painted area are compared. The fade tests depend on a hand-set clock, so each step
 * moves the uptime before drawing.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "droid/graphics/drawable.h"
#include "droid/graphics/drawable_test_util.h"
#include "droid/lang/system.h"

namespace droid {
namespace {

using testing::FakeOwner;
using testing::near;
using testing::painted;
using testing::Probe;
using testing::px;
using testing::str;
using testing::surface;

constexpr int kPressed = 0x010100A7;

std::shared_ptr<Probe> probe() { return std::make_shared<Probe>(); }

std::shared_ptr<ColorDrawable> colour(uint32_t c) {
  return std::make_shared<ColorDrawable>(static_cast<int>(c));
}

TEST(LayerDrawableTest, EachLayerSitsInsideThePaddingOfTheLayersBelow) {
  auto lower = probe(), upper = probe();
  lower->padding = Rect(4, 4, 4, 4);
  lower->hasPadding = true;
  // The null layer is accepted and still takes index 1, which is why the upper child is addressed
  // as layer 2 below.
  LayerDrawable layers({lower, nullptr, upper});
  EXPECT_EQ(lower->getCallback(), static_cast<Drawable::Callback*>(&layers));

  layers.setBounds(0, 0, 100, 100);
  EXPECT_EQ(lower->bounds, Rect(0, 0, 100, 100));
  // The lower layer's padding of 4 is taken from each side: 0 + 4 and 100 - 4.
  EXPECT_EQ(upper->bounds, Rect(4, 4, 96, 96)) << str(upper->bounds);

  // The inset adds to the padding below, so left becomes 4 + 2 = 6. The new bounds reach the child
  // at once, with no further setBounds.
  layers.setLayerInset(2, 2, 0, 0, 0);
  EXPECT_EQ(upper->bounds, Rect(6, 4, 96, 96)) << str(upper->bounds);

  Rect pad;
  // Padding is gathered from the children only: left stays 4 although layer 2 has a left inset of
  // 2.
  EXPECT_TRUE(layers.getPadding(pad));
  EXPECT_EQ(pad, Rect(4, 4, 4, 4));
  // Three layers make 0 to 2 the valid indexes; one past the end and a negative index both throw.
  EXPECT_THROW(layers.setLayerInset(3, 0, 0, 0, 0), std::out_of_range);
  EXPECT_THROW(layers.setId(-1, 0), std::out_of_range);
}

TEST(LayerDrawableTest, IntrinsicSizeCountsInsetsAndPaddingBelow) {
  auto lower = probe(), upper = probe();
  lower->width = 10;
  lower->padding = Rect(3, 0, 2, 0);
  lower->hasPadding = true;
  upper->width = 20;
  LayerDrawable layers({lower, upper});
  layers.setLayerInset(1, 1, 0, 4, 0);
  // The widest layer decides, after its insets and the padding beneath it are added: 30 for the
  // upper against 10 for the lower. No child is given a height, so the answer there is -1 rather
  // than a sum.
  EXPECT_EQ(layers.getIntrinsicWidth(), 20 + 1 + 4 + 3 + 2);
  EXPECT_EQ(layers.getIntrinsicHeight(), -1);
}

TEST(LayerDrawableTest, IdsSearchFromTheTop) {
  auto a = probe(), b = probe(), c = probe();
  LayerDrawable layers({a, b});
  layers.setId(0, 7);
  layers.setId(1, 7);
  // Both layers carry id 7 and the higher index wins, so the replacement below also swaps layer 1
  // and leaves layer 0 alone.
  EXPECT_EQ(layers.findDrawableByLayerId(7), b);
  EXPECT_EQ(layers.findDrawableByLayerId(8), nullptr);

  FakeOwner owner;
  layers.callback = &owner;
  // State, level and bounds are set before the swap, so the new child can only have them because
  // the replacement copied them over.
  layers.setState({kPressed});
  layers.setLevel(300);
  layers.setBounds(0, 0, 10, 10);
  EXPECT_TRUE(layers.setDrawableByLayerId(7, c));
  EXPECT_EQ(layers.getDrawable(1), c);
  EXPECT_EQ(b->getCallback(), nullptr);  // let go
  EXPECT_EQ(c->getCallback(), static_cast<Drawable::Callback*>(&layers));
  // The replacement receives the state even though it is not marked stateful; an ordinary setState
  // skips such children.
  EXPECT_EQ(c->state, std::vector<int>{kPressed});
  EXPECT_EQ(c->level, 300);
  EXPECT_EQ(c->bounds, Rect(0, 0, 10, 10));
  EXPECT_FALSE(layers.setDrawableByLayerId(9, c));
}

TEST(LayerDrawableTest, StateAndLevelReachTheChildren) {
  auto stateful = probe(), plain = probe();
  stateful->stateful = true;
  plain->levelAnswer = true;
  LayerDrawable layers({stateful, plain});
  EXPECT_TRUE(layers.isStateful());
  EXPECT_TRUE(layers.setState({kPressed}));
  EXPECT_EQ(stateful->state, std::vector<int>{kPressed});
  EXPECT_TRUE(plain->state.empty());  // only stateful children
  EXPECT_TRUE(layers.setLevel(5));
  // Level goes to both children, without the stateful test that limits state.
  EXPECT_EQ(stateful->level, 5);
  EXPECT_EQ(plain->level, 5);

  layers.setAlpha(77);
  EXPECT_EQ(stateful->alpha, 77);
  EXPECT_EQ(plain->alpha, 77);
  EXPECT_TRUE(layers.setVisible(false, false));
  EXPECT_FALSE(plain->isVisible());
}

TEST(StateListDrawableTest, PicksTheFirstMatchThenAnEntryForTheEmptySet) {
  auto pressed = colour(0xFFFF0000), normal = colour(0xFF00FF00);
  auto list = std::make_shared<StateListDrawable>();
  list->addState({kPressed}, pressed);
  list->addState({}, normal);
  // Adding an entry selects again straight away. With no state set, the pressed entry fails and
  // the empty one matches, without any setState call.
  EXPECT_EQ(list->getCurrentIndex(), 1);
  EXPECT_EQ(list->getCurrent(), normal);
  EXPECT_FALSE(pressed->isVisible());
  list->setState({kPressed});
  EXPECT_EQ(list->getCurrentIndex(), 0);
  EXPECT_TRUE(pressed->isVisible());
  EXPECT_FALSE(normal->isVisible());  // no fade: hidden at once
  EXPECT_TRUE(list->isStateful());

  auto onlyPressed = std::make_shared<StateListDrawable>();
  onlyPressed->addState({kPressed}, colour(0xFFFF0000));
  // With no matching entry the index is -1 and the current child is null; drawing must cope with
  // that and paint nothing.
  EXPECT_EQ(onlyPressed->getCurrentIndex(), -1);
  EXPECT_EQ(onlyPressed->getCurrent(), nullptr);
  onlyPressed->setBounds(0, 0, 4, 4);
  auto bmp = surface(4, 4);
  Canvas canvas(bmp);
  onlyPressed->draw(canvas);
  EXPECT_EQ(painted(bmp), Rect());

  auto negated = std::make_shared<StateListDrawable>();
  // A negative id requires that state to be absent. With {5, 7} the first entry fails because 7 is
  // present, so index 1 is chosen. With {5} both entries match and the earlier one wins. The empty
  // set also satisfies the first entry.
  negated->addState({-7}, probe());
  negated->addState({5}, probe());
  negated->setState({5, 7});
  EXPECT_EQ(negated->getCurrentIndex(), 1);
  negated->setState({5});
  EXPECT_EQ(negated->getCurrentIndex(), 0);
  negated->setState({});
  EXPECT_EQ(negated->getCurrentIndex(), 0);
}

TEST(StateListDrawableTest, TheSelectedChildGetsTheContainersStateBoundsAndAlpha) {
  FakeOwner owner;
  auto a = probe(), b = probe();
  auto list = std::make_shared<StateListDrawable>();
  list->callback = &owner;
  list->setBounds(0, 0, 8, 8);
  list->addState({kPressed}, a);
  list->addState({}, b);
  list->setAlpha(100);
  EXPECT_EQ(b->alpha, 100);
  EXPECT_EQ(list->getAlpha(), 255);  // the base answer
  // Adding entries and setting alpha may already have notified the owner; clearing leaves only
  // what setState reports.
  owner.invalidated.clear();

  EXPECT_TRUE(list->setState({kPressed}));
  EXPECT_EQ(a->bounds, Rect(0, 0, 8, 8));
  // This child was not the selected one when setAlpha ran, yet it must show with the container's
  // alpha.
  EXPECT_EQ(a->alpha, 100);
  EXPECT_EQ(a->state, std::vector<int>{kPressed});
  // The child's own changes were made quietly: only the container reported.
  ASSERT_EQ(owner.invalidated.size(), 1u);
  EXPECT_EQ(owner.invalidated[0], list.get());
}

TEST(StateListDrawableTest, PaddingIsTheLargestReported) {
  auto a = probe(), b = probe();
  a->padding = Rect(1, 5, 0, 2);
  a->hasPadding = true;
  b->padding = Rect(3, 1, 0, 0);
  b->hasPadding = true;
  StateListDrawable list;
  list.addState({kPressed}, a);
  list.addState({}, b);
  Rect pad;
  EXPECT_TRUE(list.getPadding(pad));
  // The maximum is taken side by side: left 3 comes from b, top 5 and bottom 2 from a. The child
  // not currently selected counts too, so the padding does not shift with the state.
  EXPECT_EQ(pad, Rect(3, 5, 0, 2));
}

// Freezes the uptime at 1000 so that fade progress depends only on the times a test sets. The real
// clock is restored afterwards, otherwise later tests would see a stopped one.
class FadeTest : public ::testing::Test {
 protected:
  void SetUp() override { SystemClock::setUptimeForTesting(1000); }
  void TearDown() override { SystemClock::resetUptimeForTesting(); }
};

TEST_F(FadeTest, ExitFadeDrawsBothChildrenWhileTheOldOneFades) {
  FakeOwner owner;
  auto normal = probe(), pressed = probe();
  auto list = std::make_shared<StateListDrawable>();
  list->setExitFadeDuration(200);
  list->addState({kPressed}, pressed);
  list->addState({}, normal);
  // Ends any transition begun while entries were added, so the fade measured below starts with the
  // state change. The owner is attached afterwards to keep setup out of its records.
  list->jumpToCurrentState();
  list->callback = &owner;
  list->setBounds(0, 0, 10, 10);

  // The fade runs from 1000 to 1200. lastIndex names the outgoing child, here entry 1.
  list->setState({kPressed});
  EXPECT_EQ(list->lastIndex, 1);
  auto bmp = surface(10, 10);
  Canvas canvas(bmp);

  SystemClock::setUptimeForTesting(1050);
  list->draw(canvas);
  EXPECT_EQ(pressed->draws, 1);
  EXPECT_EQ(normal->draws, 1);
  // 150 of 200 ms remain, so 150 * 255 / 200 = 191, which is then scaled by the container's own
  // alpha of 255 and stays 191.
  EXPECT_EQ(normal->alpha, 150 * 255 / 200 * 255 / 255);
  ASSERT_EQ(owner.scheduled.size(), 1u);
  EXPECT_EQ(owner.scheduled[0].who, list.get());
  // The next frame is asked for 16 ms after the current time: 1050 + 16.
  EXPECT_EQ(owner.scheduled[0].when, 1066);

  SystemClock::setUptimeForTesting(1150);
  list->draw(canvas);
  EXPECT_LT(normal->alpha, 150 * 255 / 200);  // falling

  // The scheduled tick asks for the next frame.
  owner.invalidated.clear();
  owner.scheduled[0].what.run();
  ASSERT_EQ(owner.invalidated.size(), 1u);
  EXPECT_EQ(owner.invalidated[0], list.get());

  // At exactly 200 ms the fade counts as finished: the old child is hidden before drawing,
  // lastIndex goes back to -1 and no further tick is scheduled. The saved count proves the last
  // point.
  SystemClock::setUptimeForTesting(1200);
  size_t before = owner.scheduled.size();
  list->draw(canvas);
  EXPECT_EQ(normal->draws, 2);  // the fade has ended: hidden, not drawn
  EXPECT_FALSE(normal->isVisible());
  EXPECT_EQ(list->lastIndex, -1);
  EXPECT_EQ(owner.scheduled.size(), before);
}

TEST_F(FadeTest, TheFadingChildDrawsOverTheNewOne) {
  auto list = std::make_shared<StateListDrawable>();
  list->setExitFadeDuration(200);
  list->addState({kPressed}, colour(0xFFFF0000));
  list->addState({}, colour(0xFF0000FF));
  list->setBounds(0, 0, 4, 4);
  list->setState({kPressed});
  SystemClock::setUptimeForTesting(1100);  // halfway: the old child at alpha 127
  auto bmp = surface(4, 4);
  Canvas canvas(bmp);
  // The old blue goes on top of opaque red: blue is 126, or 0x7E, and red keeps 255 - 126 = 129,
  // or 0x81. In the opposite order the red would cover the blue completely.
  list->draw(canvas);
  // ColorDrawable alpha 127 scales by (127 + 0) >> 8 of 255: 126.
  EXPECT_TRUE(near(px(bmp, 2, 2), 0xFF810000 | 0x7E));
}

TEST_F(FadeTest, EnterFadeRaisesTheNewChildsAlpha) {
  auto a = probe(), b = probe();
  auto list = std::make_shared<StateListDrawable>();
  list->setEnterFadeDuration(100);
  list->addState({kPressed}, a);
  list->addState({}, b);
  list->setState({kPressed});
  // The incoming child starts fully transparent as soon as it is selected, before any draw.
  EXPECT_EQ(a->alpha, 0);
  auto bmp = surface(2, 2);
  Canvas canvas(bmp);
  SystemClock::setUptimeForTesting(1050);
  list->draw(canvas);
  // Half the time is left, so 50 * 255 / 100 = 127 is subtracted and alpha is 128.
  EXPECT_EQ(a->alpha, 255 - 50 * 255 / 100);
  // Jumping cuts the fade short: alpha goes to its full value without the clock moving, and the
  // jump is passed to the child once.
  list->jumpToCurrentState();
  EXPECT_EQ(a->alpha, 255);
  EXPECT_EQ(a->jumps, 1);
}

TEST_F(FadeTest, TheFadeTickDoesNothingOnceTheDrawableIsGone) {
  FakeOwner owner;
  // Declared outside the block so that the copied tick outlives the list.
  Runnable tick;
  {
    auto list = std::make_shared<StateListDrawable>();
    list->setExitFadeDuration(200);
    list->addState({kPressed}, probe());
    list->addState({}, probe());
    list->callback = &owner;
    list->setState({kPressed});
    auto bmp = surface(2, 2);
    Canvas canvas(bmp);
    list->draw(canvas);
    ASSERT_FALSE(owner.scheduled.empty());
    tick = owner.scheduled.back().what;
  }
  owner.invalidated.clear();
  // The owner is still alive and would record a report. The tick must therefore notice that the
  // list is gone, and must not have kept it alive itself.
  tick.run();
  EXPECT_TRUE(owner.invalidated.empty());
}

TEST(LevelListDrawableTest, ChoosesByRange) {
  auto zero = probe(), one = probe();
  auto list = std::make_shared<LevelListDrawable>();
  list->addLevel(0, 0, zero);
  list->addLevel(1, 1, one);
  // Level 0 is already in force, so the first entry is chosen as it is added. Both ends of a range
  // are included, as the single-value ranges show.
  EXPECT_EQ(list->getCurrentIndex(), 0);
  EXPECT_TRUE(zero->isVisible());
  EXPECT_FALSE(one->isVisible());
  EXPECT_TRUE(list->setLevel(1));
  EXPECT_EQ(list->getCurrent(), one);
  EXPECT_FALSE(zero->isVisible());
  // Level 2 lies in no range. Going from an entry to none is still a change, so the call returns
  // true.
  EXPECT_TRUE(list->setLevel(2));
  EXPECT_EQ(list->getCurrentIndex(), -1);
  EXPECT_EQ(list->getCurrent(), nullptr);
  EXPECT_FALSE(list->setLevel(3));  // no entry to no entry
  auto bmp = surface(2, 2);
  Canvas canvas(bmp);
  list->draw(canvas);
  EXPECT_EQ(zero->draws + one->draws, 0);
  EXPECT_EQ(list->getIntrinsicWidth(), -1);
}

TEST(ClipDrawableTest, LevelControlsTheShownPart) {
  auto clip = std::make_shared<ClipDrawable>(colour(0xFFFF0000), 3, ClipDrawable::HORIZONTAL);
  clip->setBounds(0, 0, 200, 20);
  // Each call paints on a fresh surface, so pixels from an earlier level cannot hide a smaller
  // result.
  auto draw = [&] {
    auto bmp = surface(200, 20);
    Canvas canvas(bmp);
    clip->draw(canvas);
    return painted(bmp);
  };
  EXPECT_EQ(draw(), Rect());  // level 0
  EXPECT_TRUE(clip->setLevel(5000));
  // Level runs from 0 to 10000, so 5000 shows half the width, 200 * 5000 / 10000 = 100, kept at
  // the left by gravity 3.
  EXPECT_EQ(clip->clipRect(), Rect(0, 0, 100, 20));
  EXPECT_EQ(draw(), Rect(0, 0, 100, 20)) << str(draw());
  clip->setLevel(10000);
  EXPECT_EQ(draw(), Rect(0, 0, 200, 20));

  // At level 2500 a right-aligned clip is 50 wide and starts at 200 - 50 = 150; centred at 5000 it
  // starts at (200 - 100) / 2 = 50. For level 1 the hidden part, 200 * 9999 / 10000, truncates to
  // 199 and leaves one column, whereas truncating the shown part would leave none.
  struct Case {
    int gravity, orientation, level;
    Rect want;
  } cases[] = {
      {5, ClipDrawable::HORIZONTAL, 2500, Rect(150, 0, 200, 20)},    // right
      {0x11, ClipDrawable::HORIZONTAL, 5000, Rect(50, 0, 150, 20)},  // centred
      {0x50, ClipDrawable::VERTICAL, 5000, Rect(0, 10, 200, 20)},    // bottom
      {0x77, ClipDrawable::HORIZONTAL, 5000, Rect(0, 0, 200, 20)},   // fill keeps the bounds
      {3, ClipDrawable::HORIZONTAL, 1,
       Rect(0, 0, 1, 20)},                        // the smallest level still shows a column
      {3, ClipDrawable::HORIZONTAL, -1, Rect()},  // below 0: nothing
  };
  for (const Case& c : cases) {
    ClipDrawable d(probe(), c.gravity, c.orientation);
    d.setBounds(0, 0, 200, 20);
    d.setLevel(c.level);
    EXPECT_EQ(d.clipRect(), c.want) << c.gravity << " " << str(d.clipRect());
  }
}

TEST(RotateDrawableTest, LevelRotatesAboutTheChildsCentre) {
  auto corner = surface(10, 10);
  corner->eraseColor(static_cast<int>(0xFF0000FF));
  auto child = std::make_shared<BitmapDrawable>(corner);
  // Placed by gravity, the bitmap keeps its 10x10 size instead of filling the 20x20 bounds, which
  // makes the rotation visible.
  child->setGravity(0x33);  // top left
  auto rotate = std::make_shared<RotateDrawable>();
  rotate->setDrawable(child);
  rotate->setBounds(0, 0, 20, 20);
  EXPECT_TRUE(rotate->setLevel(2500));
  // The level maps to a share of a full turn: 2500 / 10000 * 360 = 90.
  EXPECT_FLOAT_EQ(rotate->angle(), 90.0f);
  auto bmp = surface(20, 20);
  Canvas canvas(bmp);
  rotate->draw(canvas);
  // A quarter turn clockwise moves the top-left square to the top right.
  EXPECT_TRUE(near(px(bmp, 15, 5), 0xFF0000FF));
  EXPECT_EQ(px(bmp, 5, 5), 0u);
  // The pivot is (10, 10), the centre of the bounds; turning about the bitmap's own centre would
  // have left the square where it was.
  EXPECT_EQ(painted(bmp), Rect(10, 0, 20, 10)) << str(painted(bmp));
}

TEST(WrapperForwarding, ChildRequestsReachTheOwnerAsTheOutermostDrawable) {
  FakeOwner owner;
  auto leaf = probe();
  auto clip = std::make_shared<ClipDrawable>(leaf, 3, ClipDrawable::HORIZONTAL);
  auto inset = std::make_shared<InsetDrawable>(clip, 1);
  inset->callback = &owner;

  // The request climbs from leaf to clip to inset to owner. Each wrapper passes itself on as the
  // source, so the owner sees only the drawable it knows.
  leaf->invalidateSelf();
  Runnable r([] {});
  leaf->scheduleSelf(r, 77);
  leaf->unscheduleSelf(r);
  ASSERT_EQ(owner.invalidated.size(), 1u);
  EXPECT_EQ(owner.invalidated[0], inset.get());
  ASSERT_EQ(owner.scheduled.size(), 1u);
  EXPECT_EQ(owner.scheduled[0].who, inset.get());
  // The same Runnable must arrive unwrapped, otherwise the owner could not match a later
  // unschedule to it.
  EXPECT_TRUE(owner.scheduled[0].what.sameAs(r));
  EXPECT_EQ(owner.scheduled[0].when, 77);
  ASSERT_EQ(owner.unscheduled.size(), 1u);
  EXPECT_EQ(owner.unscheduled[0].who, inset.get());
  EXPECT_TRUE(owner.unscheduled[0].what.sameAs(r));

  // Without an owner each request is dropped.
  inset->callback = nullptr;
  leaf->invalidateSelf();
  EXPECT_EQ(owner.invalidated.size(), 1u);
}

TEST(WrapperForwarding, StateLevelAndBoundsRules) {
  auto stateful = [] {
    auto p = probe();
    p->stateful = true;
    return p;
  };
  auto c1 = stateful(), c2 = stateful(), c3 = stateful();
  ClipDrawable clip(c1, 3, ClipDrawable::HORIZONTAL);
  RotateDrawable rotate;
  rotate.setDrawable(c2);
  InsetDrawable inset(c3, 4, 4, 4, 4);

  EXPECT_TRUE(clip.isStateful());
  // The rotation hides its child's statefulness, while clip and inset report theirs.
  EXPECT_FALSE(rotate.isStateful());
  EXPECT_TRUE(inset.isStateful());
  EXPECT_TRUE(clip.setState({kPressed}));
  EXPECT_FALSE(rotate.setState({kPressed}));
  EXPECT_TRUE(inset.setState({kPressed}));
  EXPECT_EQ(c1->state, std::vector<int>{kPressed});
  EXPECT_TRUE(c2->state.empty());  // the rotation does not pass state on
  EXPECT_EQ(c3->state, std::vector<int>{kPressed});

  // Owners are attached only now, so redraw requests from the state changes above are not counted.
  FakeOwner owner;
  clip.callback = &owner;
  rotate.callback = &owner;
  inset.callback = &owner;
  EXPECT_TRUE(clip.setLevel(10));
  EXPECT_TRUE(rotate.setLevel(10));
  EXPECT_FALSE(inset.setLevel(10));
  // Clip and rotate look different at a new level and each ask for a redraw; the inset does not.
  EXPECT_EQ(owner.invalidated.size(), 2u);
  EXPECT_EQ(c1->level, 0);  // the level stays with the wrapper
  EXPECT_EQ(c3->level, 0);

  clip.setBounds(1, 2, 3, 4);
  rotate.setBounds(1, 2, 3, 4);
  EXPECT_EQ(c1->bounds, Rect(1, 2, 3, 4));
  EXPECT_EQ(c2->bounds, Rect(1, 2, 3, 4));
  // The insets give right = 10 - 4 = 6 and bottom = 6 - 4 = 2, which is above top = 4.
  inset.setBounds(0, 0, 10, 6);
  EXPECT_EQ(c3->bounds, Rect(4, 4, 6, 2));  // inverted, passed on unchanged

  clip.setAlpha(9);
  rotate.setAlpha(9);
  inset.setAlpha(9);
  EXPECT_EQ(c1->alpha, 9);
  EXPECT_EQ(c2->alpha, 9);
  EXPECT_EQ(c3->alpha, 9);
  // Setting alpha only forwards it: the wrappers keep answering 255 while their children hold 9.
  EXPECT_EQ(inset.getAlpha(), 255);
  EXPECT_EQ(clip.getAlpha(), 255);
}

TEST(WrapperForwarding, InsetSizeAndPadding) {
  auto child = probe();
  child->width = 20;
  InsetDrawable inset(child, 3, 1, 5, 2);
  // 20 + 3 + 5 = 28. An unknown height stays -1; adding the insets to it would produce a false
  // size of 2.
  EXPECT_EQ(inset.getIntrinsicWidth(), 28);
  EXPECT_EQ(inset.getIntrinsicHeight(), -1);
  child->padding = Rect(1, 1, 1, 1);
  Rect pad;
  // The child's padding adds to the insets, for example 3 + 1 = 4 on the left.
  EXPECT_TRUE(inset.getPadding(pad));
  EXPECT_EQ(pad, Rect(4, 2, 6, 3));

  // A wrapper without a child still answers: its insets alone are the padding and its width is
  // unknown.
  InsetDrawable empty(nullptr, 2, 2, 2, 2);
  Rect zero;
  EXPECT_TRUE(empty.getPadding(zero));
  EXPECT_EQ(zero, Rect(2, 2, 2, 2));
  EXPECT_EQ(empty.getIntrinsicWidth(), -1);
}

TEST(WrapperForwarding, AChildOutlivingItsWrapperNeverCallsIntoIt) {
  auto shared = probe();
  {
    auto wrapper = std::make_shared<InsetDrawable>(shared, 1);
    EXPECT_EQ(shared->getCallback(), static_cast<Drawable::Callback*>(wrapper.get()));
  }
  // The callback is a raw pointer, so the wrapper has to clear it on destruction; otherwise the
  // next call would reach freed memory.
  EXPECT_EQ(shared->getCallback(), nullptr);
  shared->invalidateSelf();  // dropped, no use of the freed wrapper

  // A child handed to another owner since keeps that owner.
  FakeOwner owner;
  auto child = probe();
  {
    LayerDrawable layers({child});
    // The child now reports elsewhere. On destruction the container may clear the callback only if
    // it still points to itself, or it would cut the child off from its new owner.
    child->callback = &owner;
  }
  EXPECT_EQ(child->getCallback(), &owner);
}

}  // namespace
}  // namespace droid
