/*
 * Pins down what a Bitmap stores and returns: premultiplied 32-bit words behind unpremultiplied
 * getPixel and setPixel calls, size limits, and which factory calls give immutable results. The
 * tests build small bitmaps, change them, then compare either the raw words from pixelsBGRA or the
 * colours read back. Error cases go through one helper that checks both the exception's type and
 * its exact text, so rewording a message breaks a test.
 */
#include "droid/graphics/bitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "droid/lang/exceptions.h"

namespace droid {
namespace {

// Passes when f throws E with exactly msg. Returning normally is recorded as a failure, and an
// exception of another type is not caught here, so it leaves the helper and fails the test.
template <typename E>
void expectThrow(const std::function<void()>& f, const std::string& msg) {
  try {
    f();
    ADD_FAILURE() << "no exception, wanted " << msg;
  } catch (const E& e) {
    EXPECT_EQ(std::string(e.what()), msg);
  }
}

TEST(BitmapTest, PremultipliedStorage) {
  auto b = Bitmap::createBitmap(2, 2, Bitmap::ARGB_8888);
  b->setPixel(0, 0, static_cast<int>(0x80FF0000));
  // Red is stored scaled by alpha, 255 * 128 / 255 = 0x80, and reading back divides it out again
  // to 0xFF.
  EXPECT_EQ(b->pixelsBGRA()[0], 0x80800000u);
  EXPECT_EQ(static_cast<uint32_t>(b->getPixel(0, 0)), 0x80FF0000u);
  // The smallest nonzero alpha leaves each white channel as 1, and 1 * 255 / 1 still recovers
  // 0xFF.
  b->setPixel(1, 0, 0x01FFFFFF);
  EXPECT_EQ(b->pixelsBGRA()[1], 0x01010101u);
  EXPECT_EQ(static_cast<uint32_t>(b->getPixel(1, 0)), 0x01FFFFFFu);
  // Alpha 0 scales the colour away, so 0x123456 cannot be recovered and the pixel reads as 0.
  b->setPixel(0, 1, 0x00123456);
  EXPECT_EQ(b->getPixel(0, 1), 0);
}

TEST(BitmapTest, ConfigsOnCreation) {
  int colors[2] = {0x00123456, static_cast<int>(0x80FF0000)};
  auto opaque = Bitmap::createBitmap(colors, 2, 1, Bitmap::RGB_565);
  // An RGB_565 bitmap reads as opaque. The fully transparent colour has become black, while the
  // half-transparent red keeps its full 0xFF and does not darken to 0x80.
  EXPECT_EQ(static_cast<uint32_t>(opaque->getPixel(0, 0)), 0xFF000000u);
  EXPECT_EQ(static_cast<uint32_t>(opaque->getPixel(1, 0)), 0xFFFF0000u);
  EXPECT_FALSE(opaque->isMutable());
  auto alpha = Bitmap::createBitmap(colors, 2, 1, Bitmap::ALPHA_8);
  // Even for ALPHA_8 the pixels are exposed as 32-bit words, with the alpha in the top byte and
  // zero colour.
  EXPECT_EQ(alpha->pixelsBGRA()[1], 0x80000000u);
}

TEST(BitmapTest, SizeLimits) {
  // 32767 is the largest accepted width; one more is refused with the message for oversized
  // bitmaps.
  EXPECT_EQ(Bitmap::createBitmap(32767, 1, Bitmap::ARGB_8888)->getWidth(), 32767);
  expectThrow<IllegalArgumentException>([] { Bitmap::createBitmap(32768, 1, Bitmap::ARGB_8888); },
                                        "Bitmap grande demais");
  expectThrow<IllegalArgumentException>([] { Bitmap::createBitmap(0, 1, Bitmap::ARGB_8888); },
                                        "width and height must be > 0");
}

TEST(BitmapTest, SubBitmapsAndTransforms) {
  int colors[6] = {1, 2, 3, 4, 5, 6};
  auto imm = Bitmap::createBitmap(colors, 3, 2, Bitmap::ARGB_8888);
  // Asking for the whole of an immutable bitmap returns the same object, since nobody can change
  // it.
  EXPECT_EQ(Bitmap::createBitmap(imm, 0, 0, 3, 2), imm);
  auto mut = Bitmap::createBitmap(3, 2, Bitmap::ARGB_8888);
  // A mutable source has to be copied, or later writes to it would show through the immutable
  // result.
  auto cp = Bitmap::createBitmap(mut, 0, 0, 3, 2);
  EXPECT_NE(cp, mut);
  EXPECT_FALSE(cp->isMutable());
  auto src = Bitmap::createBitmap(10, 20, Bitmap::ARGB_8888);
  Matrix m;
  m.setRotate(90);
  // A quarter turn swaps the sides: 10 by 20 becomes 20 by 10.
  auto rot = Bitmap::createBitmap(src, 0, 0, 10, 20, &m, false);
  EXPECT_EQ(rot->getWidth(), 20);
  EXPECT_EQ(rot->getHeight(), 10);
  expectThrow<NullPointerException>([] { Bitmap::createBitmap(nullptr, 0, 0, 1, 1); }, "source");
}

TEST(BitmapTest, RotatedCopyMovesPixels) {
  auto src = Bitmap::createBitmap(2, 1, Bitmap::ARGB_8888);
  src->setPixel(0, 0, static_cast<int>(0xFFFF0000));
  src->setPixel(1, 0, static_cast<int>(0xFF0000FF));
  Matrix m;
  m.setRotate(90);
  // The turn is clockwise with y pointing down, so the left pixel ends on top and the right one
  // below it. Filtering is off to keep the colours exact.
  auto rot = Bitmap::createBitmap(src, 0, 0, 2, 1, &m, false);
  ASSERT_EQ(rot->getWidth(), 1);
  ASSERT_EQ(rot->getHeight(), 2);
  EXPECT_EQ(static_cast<uint32_t>(rot->getPixel(0, 0)), 0xFFFF0000u);
  EXPECT_EQ(static_cast<uint32_t>(rot->getPixel(0, 1)), 0xFF0000FFu);
  // Doubling both sides turns each source pixel into a 2 by 2 block: x 0..1 is red and x 2..3 is
  // blue.
  auto scaled = Bitmap::createScaledBitmap(src, 4, 2, false);
  EXPECT_EQ(static_cast<uint32_t>(scaled->getPixel(1, 1)), 0xFFFF0000u);
  EXPECT_EQ(static_cast<uint32_t>(scaled->getPixel(2, 0)), 0xFF0000FFu);
}

TEST(BitmapTest, PixelRegions) {
  auto b = Bitmap::createBitmap(5, 2, Bitmap::ARGB_8888);
  int out[10] = {};
  b->getPixels(out, 0, 5, 100, 0, 0, 1);  // width 0: nothing checked
  expectThrow<IllegalArgumentException>([&] { b->getPixels(out, 0, 5, -1, 0, 1, 1); },
                                        "x and y must be >= 0");
  expectThrow<IllegalArgumentException>([&] { b->getPixels(out, 0, 5, 1, 0, 5, 1); },
                                        "x + width must be <= bitmap.width()");
  // Rows of 5 written 4 apart would overlap in the array, so the stride is refused.
  expectThrow<IllegalArgumentException>([&] { b->getPixels(out, 0, 4, 0, 0, 5, 1); },
                                        "abs(stride) must be >= width");
  int in[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Opaque alpha keeps the small blue values intact; with alpha 0 premultiplying would store them
  // as 0.
  for (int& v : in) v |= static_cast<int>(0xFF000000);
  b->setPixels(in, 0, 5, 0, 0, 5, 2);
  // Row 0 is written from index 5 and row 1 five places earlier, from index 0, so out[5] holds the
  // 1 and out[0] the 6.
  b->getPixels(out, 5, -5, 0, 0, 5, 2);  // negative stride walks upward
  EXPECT_EQ(out[5] & 0xFF, 1);
  EXPECT_EQ(out[0] & 0xFF, 6);
}

TEST(BitmapTest, RecycleAndImmutability) {
  auto b = Bitmap::createBitmap(3, 3, Bitmap::ARGB_8888);
  int64_t gen = b->generation();
  b->recycle();
  EXPECT_TRUE(b->isRecycled());
  EXPECT_EQ(b->getWidth(), 0);
  EXPECT_EQ(b->pixelsBGRA(), nullptr);
  EXPECT_EQ(b->stride(), 0);
  EXPECT_EQ(b->generation(), gen + 1);
  expectThrow<IllegalStateException>([&] { b->getPixel(0, 0); }, "Can't call on a recycled bitmap");
  // A second recycle changes nothing, so the generation rises once and not twice.
  b->recycle();
  EXPECT_EQ(b->generation(), gen + 1);

  int c = 0;
  auto imm = Bitmap::createBitmap(&c, 1, 1, Bitmap::ARGB_8888);
  expectThrow<IllegalStateException>([&] { imm->setPixel(0, 0, 1); }, "Bitmap imutável");
  expectThrow<IllegalStateException>([&] { imm->eraseColor(1); }, "cannot erase immutable bitmaps");
  // The recycled bitmap is the argument here and not the receiver, hence IllegalArgumentException
  // where getPixel above gave IllegalStateException.
  expectThrow<IllegalArgumentException>([&] { imm->sameAs(b); },
                                        "Can't compare to a recycled bitmap!");
}

TEST(BitmapTest, CopiesAndComparison) {
  auto b = Bitmap::createBitmap(2, 2, Bitmap::ARGB_8888);
  b->eraseColor(static_cast<int>(0x80FF0000));
  auto same = b->copy(Bitmap::ARGB_8888, false);
  EXPECT_TRUE(b->sameAs(same));
  // Converting to RGB_565 makes the half-transparent red opaque, so the copy no longer equals its
  // source.
  auto other = b->copy(Bitmap::RGB_565, true);
  EXPECT_FALSE(b->sameAs(other));
  EXPECT_EQ(static_cast<uint32_t>(other->getPixel(0, 0)), 0xFFFF0000u);
  auto a = b->extractAlpha();
  EXPECT_EQ(a->getConfig(), Bitmap::ALPHA_8);
  EXPECT_EQ(a->pixelsBGRA()[0], 0x80000000u);
}

}  // namespace
}  // namespace droid
