/*
 * Checks drawables from two sides. One is bookkeeping: a Probe counts the hooks it receives, and a
 * FakeOwner set as the callback records the requests that reach it, so a test can tell a real
 * change from a repeated value. The other is pixels: a drawable gets bounds, draws through a
 * Canvas into a fresh surface, and is read back as premultiplied words, where near() allows one
 * level of rounding per channel. Steps within a test reuse the same objects, so recorded counts
 * add up and the order of calls matters.
 */
#include "droid/graphics/drawable.h"

#include <gtest/gtest.h>

#include "droid/graphics/drawable_test_util.h"

namespace droid {
namespace {

using testing::FakeOwner;
using testing::near;
using testing::painted;
using testing::premul;
using testing::Probe;
using testing::px;
using testing::str;
using testing::surface;

TEST(DrawableBase, SetBoundsInvalidatesOldAreaOnlyWhenItWasNotEmpty) {
  FakeOwner owner;
  auto d = std::make_shared<Probe>();
  d->callback = &owner;

  d->setBounds(0, 0, 10, 10);  // from empty bounds: nothing to redraw
  EXPECT_TRUE(owner.invalidated.empty());
  EXPECT_EQ(d->boundsChanges, 1);

  d->setBounds(0, 0, 10, 10);  // the same four values
  EXPECT_TRUE(owner.invalidated.empty());
  EXPECT_EQ(d->boundsChanges, 1);

  d->setBounds(Rect(5, 5, 20, 20));
  ASSERT_EQ(owner.invalidated.size(), 1u);
  EXPECT_EQ(owner.invalidated[0], d.get());
  EXPECT_EQ(d->boundsChanges, 2);
  EXPECT_EQ(d->getBounds(), Rect(5, 5, 20, 20));
}

TEST(DrawableBase, SetStateAndLevelCompareWithTheStoredValues) {
  auto d = std::make_shared<Probe>();
  // Probe::onStateChange returns this flag, so with it set a false from setState can only come
  // from the comparison with the stored set, before the hook runs.
  d->stateful = true;
  EXPECT_TRUE(d->setState({1, 2}));
  EXPECT_FALSE(d->setState({1, 2}));
  EXPECT_EQ(d->stateChanges, 1);
  EXPECT_TRUE(d->setState({2, 1}));  // another order is another set
  EXPECT_EQ(d->stateChanges, 2);

  d->levelAnswer = true;
  // The level starts at 0, so setting 0 is no change: the hook is not called, even though it would
  // answer true.
  EXPECT_FALSE(d->setLevel(0));
  EXPECT_EQ(d->levelChanges, 0);
  EXPECT_TRUE(d->setLevel(42));
  EXPECT_EQ(d->getLevel(), 42);
  EXPECT_FALSE(d->setLevel(42));
  EXPECT_EQ(d->levelChanges, 1);
}

TEST(DrawableBase, DefaultsOfTheVirtualOperations) {
  auto d = std::make_shared<Probe>();
  ColorDrawable plain(0xFF00FF00);
  EXPECT_EQ(plain.getIntrinsicWidth(), -1);
  EXPECT_EQ(plain.getMinimumWidth(), 0);
  EXPECT_EQ(plain.getMinimumHeight(), 0);
  d->width = 12;
  EXPECT_EQ(d->getMinimumWidth(), 12);

  Rect pad(1, 2, 3, 4);
  // The qualified name calls the base version without virtual dispatch. The rectangle starts with
  // values in it to show that the base clears it even while it returns false.
  EXPECT_FALSE(plain.Drawable::getPadding(pad));
  EXPECT_EQ(pad, Rect());
  EXPECT_FALSE(plain.isStateful());
  EXPECT_EQ(plain.Drawable::getOpacity(), Drawable::TRANSLUCENT);
  EXPECT_EQ(plain.mutate(), &plain);

  EXPECT_EQ(d->getCurrent().get(), d.get());
  EXPECT_THROW(plain.getCurrent(), std::bad_weak_ptr);  // no shared owner

  // No callback: requests are dropped.
  d->invalidateSelf();
  d->scheduleSelf(Runnable([] {}), 5);
  d->unscheduleSelf(Runnable());
}

TEST(DrawableBase, SetVisibleRedrawsOnlyOnAChange) {
  FakeOwner owner;
  auto d = std::make_shared<Probe>();
  d->callback = &owner;
  EXPECT_FALSE(d->setVisible(true, false));
  EXPECT_TRUE(owner.invalidated.empty());
  EXPECT_TRUE(d->setVisible(false, true));
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(owner.invalidated.size(), 1u);
}

TEST(DrawableBase, SelfRequestsGoToTheCallbackWithTheDrawable) {
  FakeOwner owner;
  auto d = std::make_shared<Probe>();
  d->setCallback(&owner);
  EXPECT_EQ(d->getCallback(), &owner);
  Runnable r([] {});
  d->scheduleSelf(r, 1234);
  d->unscheduleSelf(r);
  ASSERT_EQ(owner.scheduled.size(), 1u);
  EXPECT_EQ(owner.scheduled[0].who, d.get());
  // The owner holds its own copy of the Runnable, so sameAs has to recognise a copy as the same
  // task; without that an owner could not match an unschedule request to what it scheduled.
  EXPECT_TRUE(owner.scheduled[0].what.sameAs(r));
  EXPECT_EQ(owner.scheduled[0].when, 1234);
  ASSERT_EQ(owner.unscheduled.size(), 1u);
  EXPECT_TRUE(owner.unscheduled[0].what.sameAs(r));
}

TEST(DrawableBase, ADrawableThatOutlivesItsOwnerDropsItsRequests) {
  // A drawable kept in a shared cache must never call into an owner that is gone.
  auto cached = std::make_shared<ColorDrawable>(0xFF112233);
  {
    auto owner = std::make_unique<FakeOwner>();
    cached->callback = owner.get();
    cached->setBounds(0, 0, 4, 4);
    cached->setColor(0xFF445566);
    EXPECT_EQ(owner->invalidated.size(), 1u);
  }
  // The callback reads as null once the owner is destroyed, though the test never cleared it, so
  // the requests below stop inside the drawable.
  EXPECT_EQ(cached->getCallback(), nullptr);
  EXPECT_FALSE(cached->callback);
  cached->setColor(0xFF000000);  // must not touch the freed owner
  cached->setBounds(1, 1, 5, 5);
  cached->scheduleSelf(Runnable([] {}), 1);
}

TEST(DrawableBase, ACopiedOwnerIsAnotherIdentity) {
  FakeOwner a;
  auto d = std::make_shared<Probe>();
  d->callback = &a;
  {
    FakeOwner b(a);
    // Copying an owner copies its recorded lists but not its identity, so a reference to a must
    // not compare equal to the copy.
    EXPECT_FALSE(d->callback == &b);
  }
  EXPECT_TRUE(d->callback == &a);  // destroying the copy left a's reference alive
}

TEST(DrawableBase, SetTintBecomesASourceInColourFilter) {
  auto d = std::make_shared<Probe>();
  d->setTint(0xFFFF0000);
  auto f = std::dynamic_pointer_cast<PorterDuffColorFilter>(d->filter);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->color, static_cast<int>(0xFFFF0000));
  EXPECT_EQ(f->mode, PorterDuff::SRC_IN);

  // A drawable that ignores colour filters ignores tints too.
  struct Plain : Drawable {
    void draw(Canvas&) override {}
  } plain;
  plain.setTint(0xFFFF0000);
  // Plain overrides only draw, so the tint's filter goes to the base setColorFilter, which keeps
  // nothing.
  EXPECT_EQ(plain.getColorFilter(), nullptr);
}

TEST(StateSets, SpecMatching) {
  // A positive entry needs its state in the set, a negative one needs it absent, and 0 ends the
  // spec. So {5, -7} fails on {5, 7} because 7 is there, {0, 5} matches the empty set because 5 is
  // not reached, and an empty spec matches even {9}.
  struct Case {
    std::vector<int> spec, set;
    bool match;
  } cases[] = {{{5, -7}, {5}, true},  {{5, -7}, {3, 5}, true}, {{5, -7}, {5, 7}, false},
               {{5, -7}, {3}, false}, {{0, 5}, {}, true},      {{0, 5}, {1, 2}, true},
               {{}, {}, true},        {{}, {9}, true},         {{-3}, {}, true},
               {{5, 0, 9}, {5}, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(StateSet::stateSetMatches(c.spec, c.set), c.match)
        << ::testing::PrintToString(c.spec) << " vs " << ::testing::PrintToString(c.set);
  }
}

TEST(StateSets, ColorStateListPicksTheFirstMatchElseTheDefault) {
  constexpr int kPressed = 0x010100A7, kEnabled = 0x0101009E;
  ColorStateList list({{kPressed}, {-kEnabled}, {}}, {1, 2, 3});
  EXPECT_EQ(list.getColorForState({kPressed, kEnabled}, 9), 1);
  // Order decides. The empty set lacks the enabled state, so it matches the second spec and gives
  // 2; {kEnabled} fails the first two and falls to the empty spec, which gives 3.
  EXPECT_EQ(list.getColorForState({}, 9), 2);
  EXPECT_EQ(list.getColorForState({kEnabled}, 9), 3);

  ColorStateList shortColours({{kPressed}, {}}, {7});  // fewer colours than specs
  // The second spec matches, but index 1 has no colour, so the caller's default 9 comes back.
  EXPECT_EQ(shortColours.getColorForState({}, 9), 9);
  EXPECT_EQ(ColorStateList::valueOf(0x12345678)->getColorForState({kPressed}, 0), 0x12345678);
  EXPECT_EQ(ColorStateList::valueOf(0x12345678)->getColorForState({}, 0), 0x12345678);
}

TEST(ColorDrawableTest, AlphaScalesTheBaseColour) {
  FakeOwner owner;
  auto d = std::make_shared<ColorDrawable>(static_cast<int>(0x80FF0000));
  d->callback = &owner;
  d->setAlpha(128);
  EXPECT_EQ(static_cast<uint32_t>(d->getColor()), 0x40FF0000u);  // 128 * 129 >> 8 = 64
  // getAlpha reports the alpha of the current colour, 64, not the 128 passed to setAlpha.
  EXPECT_EQ(d->getAlpha(), 64);
  EXPECT_EQ(owner.invalidated.size(), 1u);
  d->setAlpha(128);  // same colour: no redraw
  EXPECT_EQ(owner.invalidated.size(), 1u);

  auto bmp = surface(10, 10);
  Canvas canvas(bmp);
  d->setBounds(0, 0, 10, 10);
  d->draw(canvas);
  EXPECT_TRUE(near(px(bmp, 5, 5), premul(0x40FF0000)));

  // Scaling starts from the stored base colour, so full alpha brings back 0x80; scaling the
  // current 0x40 could not.
  d->setAlpha(255);
  EXPECT_EQ(static_cast<uint32_t>(d->getColor()), 0x80FF0000u);
}

TEST(ColorDrawableTest, TransparentColourDrawsOnlyThroughAFilter) {
  auto bmp = surface(8, 8);
  Canvas canvas(bmp);
  ColorDrawable d(0);
  d.setBounds(0, 0, 8, 8);
  d.draw(canvas);
  EXPECT_EQ(px(bmp, 4, 4), 0u);

  // A tint keeps the colour's own coverage: transparent stays transparent.
  d.setTint(0xFFFF0000);
  d.draw(canvas);
  EXPECT_EQ(px(bmp, 4, 4), 0u);

  // A filter that makes colour from transparent black fills.
  d.setColorFilter(std::make_shared<PorterDuffColorFilter>(0xFF00FF00, PorterDuff::SRC));
  // SRC takes the filter's colour whatever the input is, so a zero alpha alone is no reason to
  // skip the drawing once a filter is set.
  d.draw(canvas);
  EXPECT_TRUE(near(px(bmp, 4, 4), 0xFF00FF00));
}

TEST(ColorDrawableTest, TintRecoloursKeepingCoverage) {
  auto bmp = surface(8, 8);
  Canvas canvas(bmp);
  ColorDrawable d(static_cast<int>(0x800000FF));
  d.setBounds(0, 0, 8, 8);
  d.setTint(0xFFFF0000);
  d.draw(canvas);
  // SRC_IN takes red from the tint and multiplies its alpha by the 0x80 of the blue, so the stored
  // pixel is about 0x80800000.
  EXPECT_TRUE(near(px(bmp, 3, 3), premul(0x80FF0000)));
}

TEST(ColorDrawableTest, OpacityOutlineAndSetColor) {
  EXPECT_EQ(ColorDrawable(0).getOpacity(), Drawable::TRANSPARENT);
  EXPECT_EQ(ColorDrawable(static_cast<int>(0xFF000000)).getOpacity(), Drawable::OPAQUE);
  EXPECT_EQ(ColorDrawable(0x7F000000).getOpacity(), Drawable::TRANSLUCENT);
  ColorDrawable filtered(static_cast<int>(0xFF000000));
  filtered.setColorFilter(std::make_shared<LightingColorFilter>(0, 0));
  EXPECT_EQ(filtered.getOpacity(), Drawable::TRANSLUCENT);

  ColorDrawable half(static_cast<int>(0x80FFFFFF));
  half.setBounds(1, 2, 3, 4);
  Outline o;
  half.getOutline(o);
  EXPECT_EQ(o.kind, Outline::RECTANGLE);
  EXPECT_EQ(o.rect, Rect(1, 2, 3, 4));
  EXPECT_FLOAT_EQ(o.alpha, 128.0f / 255.0f);

  Probe other;
  other.setBounds(0, 0, 5, 5);
  Outline p;
  other.getOutline(p);
  EXPECT_EQ(p.kind, Outline::RECTANGLE);
  EXPECT_EQ(p.alpha, 0.0f);

  FakeOwner owner;
  auto d = std::make_shared<ColorDrawable>(static_cast<int>(0x80FF0000));
  d->callback = &owner;
  d->setAlpha(128);
  d->setColor(static_cast<int>(0x80FF0000));  // equals baseColor but not color: a change
  EXPECT_EQ(static_cast<uint32_t>(d->getColor()), 0x80FF0000u);
  // One redraw came from setAlpha and one from setColor; the repeated setColor below adds none.
  EXPECT_EQ(owner.invalidated.size(), 2u);
  d->setColor(static_cast<int>(0x80FF0000));
  EXPECT_EQ(owner.invalidated.size(), 2u);
}

std::shared_ptr<Bitmap> solidBitmap(int w, int h, int color) {
  auto b = surface(w, h);
  b->eraseColor(color);
  return b;
}

TEST(BitmapDrawableTest, GravityPlacesTheBitmap) {
  auto d = std::make_shared<BitmapDrawable>(solidBitmap(10, 10, 0xFF0000FF));
  EXPECT_EQ(d->getIntrinsicWidth(), 10);
  d->setBounds(0, 0, 100, 50);
  d->setGravity(0x11);
  EXPECT_EQ(d->destination(), Rect(45, 20, 55, 30)) << str(d->destination());

  auto bmp = surface(100, 50);
  Canvas canvas(bmp);
  d->draw(canvas);
  EXPECT_EQ(painted(bmp), Rect(45, 20, 55, 30)) << str(painted(bmp));

  // In the gravity values 8 clips to the bounds horizontally and 0x80 vertically. An axis with no
  // gravity bits is centred: for 0x03 | 8 in a 4 by 4 box the top is (4 - 10) / 2 = -3 and the
  // bottom 7, while the width is cut to 4. With 0x05 | 8 the box would start at -6 and is cut to
  // the same rectangle.
  struct Case {
    int gravity;
    Rect bounds;
    Rect want;
  } cases[] = {
      {0x77, Rect(0, 0, 100, 50), Rect(0, 0, 100, 50)},  // fill: stretched
      {0x33, Rect(0, 0, 100, 50), Rect(0, 0, 10, 10)},   // left, top
      {0x55, Rect(0, 0, 100, 50), Rect(90, 40, 100, 50)},
      {0x11, Rect(0, 0, 5, 5), Rect(-2, -2, 8, 8)},           // centred: -5 / 2 rounds toward 0
      {0x11 | 8 | 0x80, Rect(0, 0, 5, 5), Rect(0, 0, 5, 5)},  // centred and clipped
      {0x03 | 8, Rect(0, 0, 4, 4), Rect(0, -3, 4, 7)},        // left, clipped horizontally only
      {0x05 | 8, Rect(0, 0, 4, 4), Rect(0, -3, 4, 7)},
      {0x11, Rect(0, 0, 11, 11), Rect(0, 0, 10, 10)},  // (11 - 10) / 2 rounds toward 0
  };
  for (const Case& c : cases) {
    // One drawable serves all cases, so destination() must follow each change of bounds or gravity
    // and not return an earlier rectangle.
    d->setBounds(c.bounds);
    d->setGravity(c.gravity);
    EXPECT_EQ(d->destination(), c.want) << "gravity " << c.gravity << " " << str(d->destination());
  }
}

TEST(BitmapDrawableTest, DefaultGravityStretchesAndAlphaFiltersGoThroughThePaint) {
  auto d = std::make_shared<BitmapDrawable>(solidBitmap(2, 2, 0xFF00FF00));
  EXPECT_EQ(d->paint.flags, 6);
  d->setBounds(0, 0, 20, 10);
  d->setAlpha(128);
  EXPECT_EQ(d->getAlpha(), 128);
  auto bmp = surface(20, 10);
  Canvas canvas(bmp);
  d->draw(canvas);
  EXPECT_EQ(painted(bmp), Rect(0, 0, 20, 10));
  EXPECT_TRUE(near(px(bmp, 10, 5), premul(0x8000FF00)));

  auto f = std::make_shared<LightingColorFilter>(0, 0);
  d->setColorFilter(f);
  EXPECT_EQ(d->getColorFilter(), f);
  EXPECT_EQ(d->getOpacity(), Drawable::TRANSLUCENT);

  BitmapDrawable empty(nullptr);
  EXPECT_EQ(empty.getIntrinsicWidth(), -1);
  empty.setBounds(0, 0, 5, 5);
  empty.draw(canvas);  // nothing, no failure
}

TEST(BitmapDrawableTest, TilesStartAtTheCanvasOrigin) {
  // A two by two checkerboard: red where x + y is even, green where it is odd.
  auto tile = surface(2, 2);
  tile->setPixel(0, 0, static_cast<int>(0xFFFF0000));
  tile->setPixel(1, 0, static_cast<int>(0xFF00FF00));
  tile->setPixel(0, 1, static_cast<int>(0xFF00FF00));
  tile->setPixel(1, 1, static_cast<int>(0xFFFF0000));
  auto d = std::make_shared<BitmapDrawable>(tile);
  d->setTileModes(Shader::REPEAT, Shader::REPEAT);
  EXPECT_TRUE(d->tiled);
  d->setBounds(3, 1, 9, 7);
  auto bmp = surface(10, 10);
  Canvas canvas(bmp);
  d->draw(canvas);
  EXPECT_EQ(painted(bmp), Rect(3, 1, 9, 7));
  // (3, 1) is an odd column and an odd row of the grid anchored at (0, 0).
  EXPECT_TRUE(near(px(bmp, 3, 1), 0xFFFF0000));
  // The texel is (x % 2, y % 2): pixel (4, 1) reads (0, 1), green, and (4, 2) reads (0, 0), red.
  EXPECT_TRUE(near(px(bmp, 4, 1), 0xFF00FF00));
  EXPECT_TRUE(near(px(bmp, 4, 2), 0xFFFF0000));
}

}  // namespace
}  // namespace droid
