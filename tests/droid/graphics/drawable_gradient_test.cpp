/*
 * Paints GradientDrawable onto in-memory bitmaps and checks the pixels, along with its opacity,
 * outline, stored values and calls to its owner. A drawing test sets properties and bounds, passes
 * the drawable to render(), then samples the new bitmap through px, painted or polar. Colours are
 * mostly compared through near, while exact equality is kept for untouched pixels and for two
 * drawings that must match. Several tests change one drawable and draw it again, so state left
 * from an earlier draw would show up as wrong pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "droid/graphics/drawable.h"
#include "droid/graphics/drawable_test_util.h"
#include "droid/lang/exceptions.h"
#include "support/allocation_count.h"

namespace droid {
namespace {

using testing::FakeOwner;
using testing::near;
using testing::painted;
using testing::premul;
using testing::px;
using testing::str;
using testing::surface;

// Colours are 0xAARRGGBB. With full alpha they exceed the range of int, so they stay unsigned for
// pixel comparisons and are cast where a setter takes an int.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// Each call paints on a new bitmap, so nothing from an earlier draw shows through, while the
// drawable itself keeps its state from call to call. The width and height size only the bitmap;
// the caller must set the bounds first.
std::shared_ptr<Bitmap> render(Drawable& d, int w, int h) {
  auto bmp = surface(w, h);
  Canvas canvas(bmp);
  d.draw(canvas);
  return bmp;
}

TEST(GradientDrawableTest, TheStrokeIsCentredOnTheFillEdge) {
  GradientDrawable d;
  d.setColor(static_cast<int>(kRed));
  d.setBounds(0, 0, 100, 40);
  // A clear stroke draws nothing but still moves the fill in by half its width.
  d.setStroke(4, 0);
  auto fillOnly = render(d, 100, 40);
  EXPECT_EQ(painted(fillOnly), Rect(2, 2, 98, 38)) << str(painted(fillOnly));

  d.setStroke(4, static_cast<int>(kBlue));
  // The fill edge lies at x = 2 and the stroke reaches 2 to either side, so it covers x from 0 to
  // 4: column 3 is the last blue one and column 4 the first red one. At the bottom it covers rows
  // 36 to 39.
  auto both = render(d, 100, 40);
  EXPECT_EQ(painted(both), Rect(0, 0, 100, 40));
  EXPECT_TRUE(near(px(both, 0, 20), kBlue));
  EXPECT_TRUE(near(px(both, 3, 20), kBlue));
  EXPECT_TRUE(near(px(both, 4, 20), kRed));
  EXPECT_TRUE(near(px(both, 50, 39), kBlue));
}

// A large opaque gradient comes from a bitmap drawn once: the same pixels as
// drawn straight, at any whole-pixel offset, and drawn anew when its colours
// or size change or the canvas scales.
TEST(GradientDrawableTest, ALargeGradientFromItsBitmapMatchesOneDrawnStraight) {
  // Builds the reference picture without a GradientDrawable, so the comparison does not depend on
  // any bitmap the drawable may keep.
  const auto straight = [](const std::vector<int>& colours, int dx, int dy, int w, int h,
                           float scale) {
    // The canvas calls of a top-to-bottom fill.
    Paint fill(Paint::ANTI_ALIAS_FLAG | Paint::FILTER_BITMAP_FLAG);
    fill.paintStyle = Paint::FILL;
    const RectF r(static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dx + w),
                  static_cast<float>(dy + h));
    // The gradient line starts at the rectangle's own top, not at the canvas origin, so the
    // colours move with the offset. Without positions the colours are spaced evenly.
    fill.shader = std::make_shared<LinearGradient>(r.left, r.top, r.left, r.bottom, colours,
                                                   std::vector<float>{}, Shader::CLAMP);
    auto bmp = surface(400, 400);
    Canvas canvas(bmp);
    canvas.scale(scale, scale);
    canvas.drawRect(r, fill);
    return bmp;
  };
  const std::vector<int> warm = {static_cast<int>(0xFF3A2414u), static_cast<int>(0xFF170D06u)};
  const std::vector<int> cold = {static_cast<int>(kBlue), static_cast<int>(0xFF000000u)};
  GradientDrawable d(GradientDrawable::TOP_BOTTOM, warm);
  struct Step {
    std::vector<int> colours;
    int dx, dy, w, h;
    float scale;
  };
  // The order matters, as one drawable goes through all the steps. The second changes only the
  // offset, the third only the colours, the fourth the offset and size, and the fifth only the
  // canvas scale, so each checks that a bitmap kept from the step before is used or replaced
  // correctly.
  const Step steps[] = {{warm, 0, 0, 300, 300, 1},
                        {warm, 20, 30, 300, 300, 1},
                        {cold, 20, 30, 300, 300, 1},
                        {cold, 10, 10, 320, 280, 1},
                        {cold, 10, 10, 320, 280, 0.5f}};
  for (const Step& step : steps) {
    // The last two numbers in this label are the width and height, not the right and bottom edges.
    SCOPED_TRACE(testing::str(Rect(step.dx, step.dy, step.w, step.h)));
    d.setColors(step.colours);
    d.setBounds(step.dx, step.dy, step.dx + step.w, step.dy + step.h);
    auto bmp = surface(400, 400);
    Canvas canvas(bmp);
    canvas.scale(step.scale, step.scale);
    d.draw(canvas);
    const auto expected = straight(step.colours, step.dx, step.dy, step.w, step.h, step.scale);
    // Strides of 7 and 13 sample 58 rows by 31 columns, 1798 points in place of 160000. Points
    // outside the rectangle are compared too, so paint spilling past its edges would fail.
    for (int y = 0; y < 400; y += 7) {
      for (int x = 0; x < 400; x += 13)
        ASSERT_EQ(px(bmp, x, y), px(expected, x, y)) << x << "," << y;
    }
  }
}

TEST(GradientDrawableTest, BoundsNarrowerThanTheStrokeDrawNothing) {
  GradientDrawable d;
  d.setColor(static_cast<int>(kRed));
  d.setStroke(4, static_cast<int>(kBlue));
  // Moving each side in by 2 would put the left edge at 2 and the right edge at 1. Such an
  // inverted rectangle must produce neither fill nor stroke.
  d.setBounds(0, 0, 3, 20);
  EXPECT_EQ(painted(render(d, 10, 20)), Rect());
}

TEST(GradientDrawableTest, CornerRadiusIsLimitedToHalfTheShorterSide) {
  GradientDrawable d;
  d.setColor(static_cast<int>(kRed));
  d.setCornerRadius(100);
  // Half the shorter side is 10, which replaces the requested 100. The centre of pixel (1, 1) is
  // about 12.0 from (10, 10), outside the arc; that of (5, 5) is about 6.4 away, well inside.
  d.setBounds(0, 0, 60, 20);
  auto bmp = render(d, 60, 20);
  // With radius 10 the ends are half circles about (10, 10) and (50, 10).
  EXPECT_EQ(px(bmp, 1, 1), 0u);  // a radius of 5 would cover half of it
  EXPECT_TRUE(near(px(bmp, 5, 5), kRed));
  EXPECT_GT(px(bmp, 0, 10) >> 24, 0x80u);
  EXPECT_LT(px(bmp, 0, 1) >> 24, 0x10u);
  EXPECT_TRUE(near(px(bmp, 30, 0), kRed));

  Outline o;
  // The outline must report the limited radius, not the 100 that was set, or it would not match
  // the painted shape.
  d.getOutline(o);
  EXPECT_EQ(o.kind, Outline::ROUND_RECT);
  EXPECT_FLOAT_EQ(o.radius, 10.0f);
  EXPECT_FLOAT_EQ(o.alpha, 1.0f);
}

TEST(GradientDrawableTest, AlphaWithFillAndStrokeComposesThroughOneLayer) {
  GradientDrawable d;
  d.setColor(static_cast<int>(kRed));
  d.setStroke(4, static_cast<int>(kBlue));
  d.setAlpha(128);
  d.setBounds(0, 0, 100, 40);
  // Column 3 lies under both paints, as the fill starts at 2 and the stroke ends at 4. Blended one
  // after the other at half alpha, it would be about a quarter red.
  auto bmp = render(d, 100, 40);
  // Inside the stroke's inner half the fill lies below it; one layer keeps it
  // hidden, so the pixel is the stroke colour at the overall alpha.
  EXPECT_TRUE(near(px(bmp, 3, 20), premul(0x800000FF)));
  EXPECT_TRUE(near(px(bmp, 50, 20), premul(0x80FF0000)));

  // A line never uses a layer; with alpha 255 none is needed either.
  d.setAlpha(255);
  auto opaque = render(d, 100, 40);
  EXPECT_TRUE(near(px(opaque, 3, 20), kBlue));
}

TEST(GradientDrawableTest, WithoutALayerEachPaintTakesTheScaledAlpha) {
  GradientDrawable d;
  d.setColor(static_cast<int>(0x80FF0000));
  d.setAlpha(255);
  d.setBounds(0, 0, 20, 20);
  // Alpha 255 must leave the colour's own alpha of 0x80 as it is.
  EXPECT_TRUE(near(px(render(d, 20, 20), 10, 10), premul(0x80FF0000)));
  d.setAlpha(128);  // no stroke: no layer; 128 * 129 >> 8 = 64
  EXPECT_TRUE(near(px(render(d, 20, 20), 10, 10), premul(0x40FF0000)));
}

TEST(GradientDrawableTest, LineDrawsOnlyItsStroke) {
  GradientDrawable d;
  d.setShape(GradientDrawable::LINE);
  d.setColor(static_cast<int>(kRed));
  d.setBounds(0, 0, 40, 10);
  EXPECT_EQ(painted(render(d, 40, 10)), Rect());  // stroke width 0: nothing
  d.setStroke(2, static_cast<int>(kBlue));
  // The ends are drawn in by half the stroke width, giving x from 1 to 39. The line runs along the
  // middle, y = 5, so a width of 2 covers rows 4 and 5.
  auto bmp = render(d, 40, 10);
  EXPECT_EQ(painted(bmp), Rect(1, 4, 39, 6)) << str(painted(bmp));
  EXPECT_TRUE(near(px(bmp, 20, 4), kBlue));

  Outline o;
  d.getOutline(o);
  EXPECT_EQ(o.kind, Outline::RECTANGLE);
  // The outline keeps the full width of the bounds, 0 to 40, although the painted line stops 1
  // short at each end.
  EXPECT_EQ(o.rect, Rect(0, 4, 40, 6)) << str(o.rect);
}

TEST(GradientDrawableTest, DashedStrokeLeavesGaps) {
  GradientDrawable d;
  d.setShape(GradientDrawable::LINE);
  d.setStroke(2, static_cast<int>(kBlue), 4, 4);
  // A width of 41 gives a line from 1 to 40. The first dash covers 1 to 5, the gap 5 to 9 and the
  // next dash 9 to 13, so x = 3, 7 and 11 fall well inside each part.
  d.setBounds(0, 0, 41, 10);
  auto bmp = render(d, 41, 10);
  // The line runs from x = 1; dashes of 4 on and 4 off.
  EXPECT_TRUE(near(px(bmp, 3, 5), kBlue));
  EXPECT_EQ(px(bmp, 7, 5), 0u);
  EXPECT_TRUE(near(px(bmp, 11, 5), kBlue));
}

// Pixel at an angle (degrees, clockwise from +x on screen) and radius about a centre.
uint32_t polar(const std::shared_ptr<Bitmap>& b, float cx, float cy, float deg, float r) {
  // Since y grows downwards, adding the sine turns clockwise on screen. The casts pick the pixel
  // that contains the point, with no blending of its neighbours.
  float a = deg * 3.14159265f / 180.0f;
  return px(b, static_cast<int>(cx + r * std::cos(a)), static_cast<int>(cy + r * std::sin(a)));
}

TEST(GradientDrawableTest, RingFollowsTheLevel) {
  GradientDrawable d;
  d.setShape(GradientDrawable::RING);
  d.setColor(static_cast<int>(kRed));
  d.setUseLevel(true);
  d.setBounds(0, 0, 90, 90);  // inner radius 30, outer 40 about (45, 45)

  FakeOwner owner;
  d.callback = &owner;
  EXPECT_FALSE(d.setLevel(2500));  // the level does not invalidate by itself
  EXPECT_TRUE(owner.invalidated.empty());

  // Level 2500 of 10000 is a quarter turn, clockwise from 0 to 90 degrees. Angles 5 and 45 fall
  // inside it, 135, 225 and 315 outside; radius 35 is the middle of the band.
  auto quarter = render(d, 90, 90);
  EXPECT_TRUE(near(polar(quarter, 45, 45, 45, 35), kRed));
  EXPECT_TRUE(near(polar(quarter, 45, 45, 5, 35), kRed));
  EXPECT_EQ(polar(quarter, 45, 45, 135, 35), 0u);
  EXPECT_EQ(polar(quarter, 45, 45, 225, 35), 0u);
  EXPECT_EQ(polar(quarter, 45, 45, 315, 35), 0u);
  EXPECT_EQ(polar(quarter, 45, 45, 45, 20), 0u);  // the hole

  // The same drawable has just drawn a quarter, so this also checks that a new level reaches the
  // next draw even though it does not invalidate.
  d.setLevel(10000);
  auto whole = render(d, 90, 90);
  for (float deg : {45.0f, 135.0f, 225.0f, 315.0f}) {
    EXPECT_TRUE(near(polar(whole, 45, 45, deg, 35), kRed)) << deg;
  }
  EXPECT_EQ(px(whole, 45, 45), 0u);

  // With the level switched off, even level 0 must give the whole ring.
  d.setUseLevel(false);
  d.setLevel(0);
  auto plain = render(d, 90, 90);
  EXPECT_TRUE(near(polar(plain, 45, 45, 200, 35), kRed));
  EXPECT_EQ(px(plain, 45, 45), 0u);
}

TEST(GradientDrawableTest, SweepWithLevelSpreadsTheColoursOverItsPart) {
  GradientDrawable d(GradientDrawable::TOP_BOTTOM,
                     {static_cast<int>(kRed), static_cast<int>(kBlue)});
  d.setGradientType(GradientDrawable::SWEEP_GRADIENT);
  d.setUseLevel(true);
  d.setLevel(5000);
  d.setBounds(0, 0, 100, 100);
  // Level 5000 squeezes the colour change into the first half turn. At 90 degrees, a quarter of
  // the circle, the colour is halfway between the stops, about 128 each of red and blue; 200 and
  // 270 degrees lie past the blue stop.
  auto bmp = render(d, 100, 100);
  // Stops: red at 0, blue at 0.5, blue at 1.
  EXPECT_TRUE(near(polar(bmp, 50, 50, 270, 30), kBlue));
  EXPECT_TRUE(near(polar(bmp, 50, 50, 200, 30), kBlue));
  uint32_t start = polar(bmp, 50, 50, 3, 30);
  EXPECT_GT((start >> 16) & 0xFF, 0xE0u);
  uint32_t mid = polar(bmp, 50, 50, 90, 30);
  EXPECT_NEAR(static_cast<int>((mid >> 16) & 0xFF), 128, 8);
  EXPECT_NEAR(static_cast<int>(mid & 0xFF), 128, 8);
}

TEST(GradientDrawableTest, LinearGradientFollowsTheOrientation) {
  GradientDrawable d(GradientDrawable::LEFT_RIGHT,
                     {static_cast<int>(kRed), static_cast<int>(kBlue)});
  d.setBounds(0, 0, 100, 10);
  auto bmp = render(d, 100, 10);
  EXPECT_GT((px(bmp, 0, 5) >> 16) & 0xFF, 0xF0u);
  EXPECT_GT(px(bmp, 99, 5) & 0xFF, 0xF0u);

  // Stop positions that do not match the colours are refused at draw time.
  d.setColors({static_cast<int>(kRed), static_cast<int>(kBlue)}, {0.0f, 0.5f, 1.0f});
  EXPECT_THROW(render(d, 100, 10), IllegalArgumentException);
}

// One drawable drawn through a run of changes refills its gradient from the
// draw before; each draw paints what a new drawable of those settings paints.
TEST(GradientDrawableTest, ADrawableDrawnAgainPaintsAsAFreshOne) {
  struct Step {
    int type, orientation;
    std::vector<int> colours;
    std::vector<float> positions;
    Rect bounds;
    float radius;
    int stroke;
  };
  const int red = static_cast<int>(kRed), blue = static_cast<int>(kBlue);
  const int grey = static_cast<int>(0x80808080u);
  // The first two steps are equal, so the second draws with nothing changed. The rest vary the
  // number of colours, drop positions after using them, and go from linear to radial and back, so
  // anything left over from the step before would show.
  const Step steps[] = {
      {GradientDrawable::LINEAR_GRADIENT,
       GradientDrawable::LEFT_RIGHT,
       {red, blue},
       {},
       {2, 3, 60, 20},
       0,
       0},
      {GradientDrawable::LINEAR_GRADIENT,
       GradientDrawable::LEFT_RIGHT,
       {red, blue},
       {},
       {2, 3, 60, 20},
       0,
       0},
      {GradientDrawable::LINEAR_GRADIENT,
       GradientDrawable::TOP_BOTTOM,
       {blue, grey, red},
       {0, 0.2f, 1},
       {0, 0, 64, 40},
       6,
       2},
      {GradientDrawable::LINEAR_GRADIENT,
       GradientDrawable::BR_TL,
       {grey, red},
       {},
       {5, 5, 50, 30},
       0,
       0},
      {GradientDrawable::RADIAL_GRADIENT,
       GradientDrawable::TOP_BOTTOM,
       {red, blue},
       {},
       {0, 0, 40, 40},
       0,
       0},
      {GradientDrawable::RADIAL_GRADIENT,
       GradientDrawable::TOP_BOTTOM,
       {blue, grey, red},
       {},
       {4, 2, 60, 36},
       0,
       3},
      {GradientDrawable::LINEAR_GRADIENT,
       GradientDrawable::TL_BR,
       {red, grey},
       {},
       {1, 1, 63, 39},
       0,
       0},
  };
  // Sets every property at each step, even those a step does not need. The kept drawable would
  // otherwise carry an old value, such as a stroke width or corner radius, that the fresh one
  // lacks.
  const auto configure = [](GradientDrawable& d, const Step& step) {
    d.setGradientType(step.type);
    d.setOrientation(step.orientation);
    d.setColors(step.colours, step.positions);
    d.setGradientRadius(20);
    d.setCornerRadius(step.radius);
    d.setStroke(step.stroke, static_cast<int>(0xFF00FF00u));
    d.setBounds(step.bounds.left, step.bounds.top, step.bounds.right, step.bounds.bottom);
  };
  GradientDrawable kept;
  auto onto = surface(64, 40);
  Canvas keptCanvas(onto);
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::str(step.bounds));
    configure(kept, step);
    GradientDrawable fresh;
    configure(fresh, step);
    const auto again = render(kept, 64, 40), expected = render(fresh, 64, 40);
    for (int y = 0; y < 40; y++) {
      for (int x = 0; x < 64; x++) ASSERT_EQ(px(again, x, y), px(expected, x, y)) << x << "," << y;
    }
    // Drawn again onto a canvas it has drawn on, it makes nothing.
    kept.draw(keptCanvas);
    // The draw just before is left out of the count because it may still build things for the new
    // settings. The count is checked only where counting is available; the pixel comparison runs
    // regardless.
    if (::test::AllocationCount::available()) {
      EXPECT_EQ(::test::AllocationCount::ours([&] { kept.draw(keptCanvas); }), 0);
    }
  }
}

TEST(GradientDrawableTest, RadialRadiusOfZeroStillDraws) {
  GradientDrawable d(GradientDrawable::TOP_BOTTOM,
                     {static_cast<int>(kRed), static_cast<int>(kBlue)});
  d.setGradientType(GradientDrawable::RADIAL_GRADIENT);
  d.setGradientRadius(0);
  d.setBounds(0, 0, 20, 20);
  // The centre of pixel (2, 2) is about 10.6 from the middle of the bounds, far outside the
  // gradient circle.
  auto bmp = render(d, 20, 20);
  EXPECT_TRUE(near(px(bmp, 2, 2), kBlue));  // beyond the tiny radius: the last colour
}

TEST(GradientDrawableTest, OpacityTable) {
  // Each case starts from a new drawable, so a single changed property decides the answer.
  auto make = [](int color) {
    auto d = std::make_shared<GradientDrawable>();
    d->setColor(color);
    return d;
  };
  EXPECT_EQ(make(static_cast<int>(kRed))->getOpacity(), Drawable::OPAQUE);
  EXPECT_EQ(make(0x7FFF0000)->getOpacity(), Drawable::TRANSLUCENT);
  EXPECT_EQ(make(0)->getOpacity(), Drawable::TRANSLUCENT);  // never transparent
  auto rounded = make(static_cast<int>(kRed));
  rounded->setCornerRadius(2);
  EXPECT_EQ(rounded->getOpacity(), Drawable::TRANSLUCENT);
  auto oval = make(static_cast<int>(kRed));
  oval->setShape(GradientDrawable::OVAL);
  EXPECT_EQ(oval->getOpacity(), Drawable::TRANSLUCENT);
  auto faded = make(static_cast<int>(kRed));
  faded->setAlpha(254);
  EXPECT_EQ(faded->getOpacity(), Drawable::TRANSLUCENT);
  auto stroked = make(static_cast<int>(kRed));
  stroked->setStroke(2, static_cast<int>(kBlue));
  EXPECT_EQ(stroked->getOpacity(), Drawable::OPAQUE);
  stroked->setStroke(2, static_cast<int>(0x800000FF));
  EXPECT_EQ(stroked->getOpacity(), Drawable::TRANSLUCENT);
  // One translucent colour in the gradient is enough to lose opacity, even when the other is
  // opaque.
  GradientDrawable grad(0, {static_cast<int>(kRed), static_cast<int>(0x800000FF)});
  EXPECT_EQ(grad.getOpacity(), Drawable::TRANSLUCENT);
}

TEST(GradientDrawableTest, SettersStoreAndInvalidate) {
  FakeOwner owner;
  GradientDrawable d(0, {1, 2});
  // Attached after construction, so only the setters below are counted.
  d.callback = &owner;
  d.setCornerRadii({1, 1, 2, 2, 3, 3, 4, 4});
  d.setCornerRadius(5);
  // A single radius discards the eight separate ones, just as a solid colour below discards the
  // gradient colours.
  EXPECT_TRUE(d.cornerRadii.empty());
  d.setColor(static_cast<int>(kRed));
  EXPECT_TRUE(d.colors.empty());
  d.setStroke(3, 1, 2, 2);
  // The short form must clear the dash set by the call before it.
  d.setStroke(3, 1);
  EXPECT_EQ(d.dashWidth, 0.0f);
  d.setAlpha(300);  // stored unchanged
  EXPECT_EQ(d.getAlpha(), 300);
  d.setSize(12, 7);
  EXPECT_EQ(d.getIntrinsicWidth(), 12);
  EXPECT_EQ(d.getIntrinsicHeight(), 7);
  auto f = std::make_shared<LightingColorFilter>(0, 0);
  d.setColorFilter(f);
  EXPECT_EQ(d.getColorFilter(), f);
  // One call for each of the eight setters: corner radii, corner radius, colour, two strokes,
  // alpha, size and colour filter.
  EXPECT_EQ(owner.invalidated.size(), 8u);
  EXPECT_FALSE(d.isStateful());
}

TEST(GradientDrawableTest, OutlineShapes) {
  GradientDrawable d;
  d.setColor(static_cast<int>(kRed));
  d.setBounds(0, 0, 30, 20);
  Outline o;
  d.getOutline(o);
  // Square corners are reported as a round rectangle of radius 0, not as a plain RECTANGLE.
  EXPECT_EQ(o.kind, Outline::ROUND_RECT);
  EXPECT_EQ(o.radius, 0.0f);
  EXPECT_EQ(o.rect, Rect(0, 0, 30, 20));

  // Separate radii give a path even when all eight are equal.
  d.setCornerRadii({4, 4, 4, 4, 4, 4, 4, 4});
  d.setStroke(2, static_cast<int>(0x80000000));  // a translucent stroke: no shadow alpha
  Outline p;
  d.getOutline(p);
  EXPECT_EQ(p.kind, Outline::PATH);
  EXPECT_EQ(p.alpha, 0.0f);
  RectF pb;
  p.path.computeBounds(pb, true);
  // Half of the stroke width of 2 moves the path in by 1, so its left is 1 and its bottom 20 - 1 =
  // 19.
  EXPECT_FLOAT_EQ(pb.left, 1.0f);
  EXPECT_FLOAT_EQ(pb.bottom, 19.0f);

  d.setShape(GradientDrawable::OVAL);
  Outline q;
  d.getOutline(q);
  EXPECT_EQ(q.kind, Outline::OVAL);

  d.setShape(GradientDrawable::RING);
  Outline r;
  // Set explicitly so that the check below does not rest on the default kind.
  r.kind = Outline::EMPTY;
  d.getOutline(r);
  EXPECT_EQ(r.kind, Outline::EMPTY);  // left as the caller passed it
}

}  // namespace
}  // namespace droid
