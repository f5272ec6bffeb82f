#include <gtest/gtest.h>

#include <string>

#include "droid/graphics/drawable.h"
#include "droid/graphics/drawable_test_util.h"
#include "droid/lang/exceptions.h"

namespace droid {
namespace {

using testing::near;
using testing::painted;
using testing::px;
using testing::str;
using testing::surface;

constexpr int kMark = static_cast<int>(0xFF000000);
using Divs = std::vector<NinePatchDrawable::Div>;

// A w x h source (marker border included) whose inner pixels are the given
// colour, with markers at the listed indices of each border line.
std::shared_ptr<Bitmap> source(int w, int h, int inner, const std::vector<int>& top,
                               const std::vector<int>& left, const std::vector<int>& bottom = {},
                               const std::vector<int>& right = {}) {
  auto b = surface(w, h);
  for (int y = 1; y < h - 1; y++) {
    for (int x = 1; x < w - 1; x++) b->setPixel(x, y, inner);
  }
  for (int x : top) b->setPixel(x, 0, kMark);
  for (int y : left) b->setPixel(0, y, kMark);
  for (int x : bottom) b->setPixel(x, h - 1, kMark);
  for (int y : right) b->setPixel(w - 1, y, kMark);
  return b;
}

TEST(NinePatchTest, MarkersGiveDivsAndPadding) {
  auto np =
      NinePatchDrawable::fromNinePatchPng(source(5, 5, static_cast<int>(0xFFFFFFFF), {2}, {2}));
  EXPECT_EQ(np->xDivs, (Divs{{1, 2}}));
  EXPECT_EQ(np->yDivs, (Divs{{1, 2}}));
  Rect pad;
  EXPECT_TRUE(np->getPadding(pad));
  EXPECT_EQ(pad, Rect(1, 1, 1, 1)) << str(pad);
  EXPECT_EQ(np->getIntrinsicWidth(), 3);
  EXPECT_EQ(np->getIntrinsicHeight(), 3);
  EXPECT_EQ(np->bitmap->getWidth(), 3);
}

TEST(NinePatchTest, BorderReadingEdgeCases) {
  // Bottom markers from index 3 to 5 of a 10-wide image: left 2, right 8 - 5.
  auto a = NinePatchDrawable::fromNinePatchPng(
      source(10, 6, static_cast<int>(0xFF808080), {2}, {2}, {3, 4, 5}, {}));
  Rect pad;
  a->getPadding(pad);
  EXPECT_EQ(pad.left, 2);
  EXPECT_EQ(pad.right, 3);

  // A run reaching the top-right corner ends at width - 2; the corner is never read.
  auto b = NinePatchDrawable::fromNinePatchPng(source(8, 5, 0, {5, 6, 7}, {0, 4}));
  EXPECT_EQ(b->xDivs, (Divs{{4, 6}}));
  EXPECT_TRUE(b->yDivs.empty());  // only the corner pixels of the left column are black

  // Two runs on the top row.
  auto c = NinePatchDrawable::fromNinePatchPng(source(9, 5, 0, {1, 2, 5}, {}));
  EXPECT_EQ(c->xDivs, (Divs{{0, 2}, {4, 5}}));

  // Almost black is not a marker.
  auto d = surface(5, 5);
  d->setPixel(2, 0, static_cast<int>(0xFE000000));
  d->setPixel(0, 2, static_cast<int>(0xFF010101));
  auto np = NinePatchDrawable::fromNinePatchPng(d);
  EXPECT_TRUE(np->xDivs.empty());
  EXPECT_TRUE(np->yDivs.empty());
  EXPECT_TRUE(np->getPadding(pad));  // still true with no markers
  EXPECT_EQ(pad, Rect());
}

TEST(NinePatchTest, RefusesMissingAndTooSmallImages) {
  try {
    NinePatchDrawable::fromNinePatchPng(surface(2, 10));
    FAIL() << "no exception";
  } catch (const IllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "nine-patch menor que 3x3");
  }
  EXPECT_THROW(NinePatchDrawable::fromNinePatchPng(surface(10, 2)), IllegalArgumentException);
  try {
    NinePatchDrawable::fromNinePatchPng(nullptr);
    FAIL() << "no exception";
  } catch (const NullPointerException& e) {
    EXPECT_STREQ(e.what(), "nine-patch");
  }
}

TEST(NinePatchTest, SegmentPositions) {
  using Seg = NinePatchDrawable::Segment;
  auto segs = NinePatchDrawable::segments({{1, 2}}, 3);
  ASSERT_EQ(segs.size(), 3u);
  EXPECT_FALSE(segs[0].stretch);
  EXPECT_TRUE(segs[1].stretch);
  EXPECT_EQ(segs[2].start, 2);

  EXPECT_EQ(NinePatchDrawable::positions(segs, 0, 30), (std::vector<float>{0, 1, 29, 30}));
  // Too small for the fixed parts: they shrink, the stretching part vanishes.
  EXPECT_EQ(NinePatchDrawable::positions(segs, 0, 1), (std::vector<float>{0, 0.5f, 0.5f, 1}));
  // Two stretching runs share the extra room by their lengths (2 : 1).
  auto two = NinePatchDrawable::segments({{1, 3}, {4, 5}}, 6);
  EXPECT_EQ(NinePatchDrawable::positions(two, 10, 15),
            (std::vector<float>{10, 11, 19, 20, 24, 25}));
  // No ranges: one stretching segment over the whole image.
  auto whole = NinePatchDrawable::segments({}, 4);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_TRUE((whole[0].stretch && whole[0].start == 0 && whole[0].end == 4));
  static_cast<void>(Seg{});
}

TEST(NinePatchTest, StretchKeepsCornersAtTheirPixelSize) {
  // Inner 3x3 image: a red, a green and a blue column.
  auto src = source(5, 5, 0, {2}, {2});
  for (int y = 1; y < 4; y++) {
    src->setPixel(1, y, static_cast<int>(0xFFFF0000));
    src->setPixel(2, y, static_cast<int>(0xFF00FF00));
    src->setPixel(3, y, static_cast<int>(0xFF0000FF));
  }
  auto np = NinePatchDrawable::fromNinePatchPng(src);
  np->setBounds(0, 0, 30, 30);
  auto bmp = surface(30, 30);
  Canvas canvas(bmp);
  np->draw(canvas);
  for (int y : {0, 15, 29}) {
    EXPECT_TRUE(near(px(bmp, 0, y), 0xFFFF0000)) << y;
    EXPECT_TRUE(near(px(bmp, 1, y), 0xFF00FF00)) << y;
    EXPECT_TRUE(near(px(bmp, 28, y), 0xFF00FF00)) << y;
    EXPECT_TRUE(near(px(bmp, 29, y), 0xFF0000FF)) << y;
  }

  // Alpha and filter go through the paint.
  np->setAlpha(0x180);  // the low 8 bits
  EXPECT_EQ(np->getAlpha(), 0x80);
  EXPECT_EQ(np->getOpacity(), Drawable::TRANSLUCENT);
  EXPECT_FALSE(np->getColorFilter());
}

TEST(NinePatchTest, NoSeamsBetweenCellsAtFractionalScales) {
  // Opaque inner image with two stretching columns and rows, so that the
  // cell edges fall between pixels, drawn under a fractional canvas scale.
  auto src = source(8, 8, static_cast<int>(0xFFFFFFFF), {2, 3, 5}, {2, 4, 5});
  auto np = NinePatchDrawable::fromNinePatchPng(src);
  for (float scale : {1.0f, 1.37f, 0.73f, 2.5f}) {
    auto bmp = surface(120, 120);
    Canvas canvas(bmp);
    canvas.translate(0.3f, 0.6f);
    canvas.scale(scale, scale);
    np->setBounds(3, 2, 40, 33);
    np->draw(canvas);
    Rect area = painted(bmp);
    int holes = 0;
    for (int y = area.top + 1; y < area.bottom - 1; y++) {
      for (int x = area.left + 1; x < area.right - 1; x++) {
        if ((px(bmp, x, y) >> 24) != 0xFF) holes++;
      }
    }
    EXPECT_EQ(holes, 0) << "scale " << scale << " area " << str(area);
  }
}

TEST(NinePatchTest, NothingToDrawForEmptyBoundsOrTinyOnes) {
  auto np =
      NinePatchDrawable::fromNinePatchPng(source(5, 5, static_cast<int>(0xFFFFFFFF), {2}, {2}));
  auto bmp = surface(10, 10);
  Canvas canvas(bmp);
  np->setBounds(5, 5, 5, 9);
  np->draw(canvas);
  EXPECT_EQ(painted(bmp), Rect());
  np->setBounds(0, 0, 1, 1);
  np->draw(canvas);  // the fixed cells shrink to half a pixel each
  EXPECT_EQ(painted(bmp), Rect(0, 0, 1, 1));
}

}  // namespace
}  // namespace droid
