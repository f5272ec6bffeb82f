/*
 * Encodes small bitmaps to memory and decodes them again, checking pixels, reported sizes, type
 * names and the way bad input is refused. Most tests build a bitmap, turn it into bytes through
 * the helper functions, then decode with an Options object that carries requests in and results
 * out. Several reuse one Options for successive decodes, so earlier settings stay in force unless
 * a test changes them. Pixels are compared either as straight ARGB through getPixel or as the
 * premultiplied words held in pixelsBGRA.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <functional>
#include <string>
#include <vector>

#include "droid/data/streams.h"
#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"

namespace droid {
namespace {

// EXPECT is used because ASSERT needs a function returning void. After a failed encode the caller
// carries on with whatever bytes were written.
std::vector<uint8_t> png(const std::shared_ptr<Bitmap>& b) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(b->compressToBytes(Bitmap::PNG, 100, out));
  return out;
}

// Red depends only on the column and green only on the row, so block averages can be worked out by
// hand. The channels fit a byte up to x = 25 and y = 6.
std::shared_ptr<Bitmap> gradient(int w, int h) {
  auto b = Bitmap::createBitmap(w, h, Bitmap::ARGB_8888);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) b->setPixel(x, y, Color::argb(255, x * 10, y * 40, 7));
  }
  return b;
}

std::shared_ptr<Bitmap> decode(const std::vector<uint8_t>& bytes, BitmapFactory::Options* o) {
  return BitmapFactory::decodeByteArray(bytes.data(), 0, static_cast<int>(bytes.size()), o);
}

TEST(CodecTest, PngRoundTrip) {
  auto b = Bitmap::createBitmap(3, 2, Bitmap::ARGB_8888);
  b->setPixel(0, 0, static_cast<int>(0x80FF0000));
  b->setPixel(2, 1, static_cast<int>(0xFF00FF00));
  auto bytes = png(b);
  BitmapFactory::Options o;
  auto d = decode(bytes, &o);
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->sameAs(b));
  EXPECT_EQ(o.outMimeType, "image/png");
  EXPECT_FALSE(d->isMutable());
  // The same options now ask for bounds only: the result is null even though the data is valid,
  // and the size is still filled in.
  o.inJustDecodeBounds = true;
  EXPECT_EQ(decode(bytes, &o), nullptr);
  EXPECT_EQ(o.outWidth, 3);
  EXPECT_EQ(o.outHeight, 2);
}

TEST(CodecTest, GarbageAndBounds) {
  std::vector<uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  BitmapFactory::Options o;
  // A stale value is planted so that the -1 below proves a failed decode overwrites the field.
  o.outWidth = 5;
  EXPECT_EQ(decode(junk, &o), nullptr);
  EXPECT_EQ(o.outWidth, -1);
  EXPECT_EQ(o.outHeight, -1);
  EXPECT_EQ(o.outMimeType, "");
  // Zero length counts as undecodable data and gives null, while a negative offset is a caller
  // error and throws.
  EXPECT_EQ(BitmapFactory::decodeByteArray(junk.data(), 0, 0, nullptr), nullptr);
  try {
    BitmapFactory::decodeByteArray(junk.data(), -1, 2, nullptr);
    ADD_FAILURE();
  } catch (const IndexOutOfBoundsException& e) {
    EXPECT_STREQ(e.what(), "offset/length");
  }
  EXPECT_EQ(BitmapFactory::decodeFile("/nonexistent.png", nullptr), nullptr);
}

TEST(CodecTest, SampleSizes) {
  auto bytes = png(gradient(20, 5));
  // Size 8 gives 20 / 8 = 2 wide, and 5 / 8 = 0 is raised to 1 high. Size 3 acts as 2, the power
  // of two below it, giving 10x2. Zero and negative sizes leave the image whole.
  struct Case {
    int n, w, h;
  } cases[] = {{8, 2, 1}, {3, 10, 2}, {0, 20, 5}, {-4, 20, 5}};
  for (const auto& c : cases) {
    BitmapFactory::Options o;
    o.inSampleSize = c.n;
    auto d = decode(bytes, &o);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getWidth(), c.w) << c.n;
    EXPECT_EQ(d->getHeight(), c.h) << c.n;
    // The reported width is the one after sampling, not the 20 of the source.
    EXPECT_EQ(o.outWidth, c.w);
  }
  // 8 on 20x5: the one row averages all five rows of columns 0..7.
  BitmapFactory::Options o;
  o.inSampleSize = 8;
  auto d = decode(bytes, &o);
  int p = d->getPixel(0, 0);
  // 280 / 8 = 35 for red and 400 / 5 = 80 for green; picking a single source pixel instead of
  // averaging would miss these.
  EXPECT_EQ(Color::red(p), (0 + 10 + 20 + 30 + 40 + 50 + 60 + 70) / 8);
  EXPECT_EQ(Color::green(p), (0 + 40 + 80 + 120 + 160) / 5);
  auto one = Bitmap::createBitmap(1, 1, Bitmap::ARGB_8888);
  one->setPixel(0, 0, static_cast<int>(0xFF123456));
  // Sampling a 1x1 image by 4 must keep one pixel, and its colour must not change.
  o.inSampleSize = 4;
  auto d1 = decode(png(one), &o);
  EXPECT_EQ(static_cast<uint32_t>(d1->getPixel(0, 0)), 0xFF123456u);
}

TEST(CodecTest, ConfigAndMutability) {
  auto b = Bitmap::createBitmap(1, 1, Bitmap::ARGB_8888);
  b->setPixel(0, 0, static_cast<int>(0x80FF0000));
  BitmapFactory::Options o;
  o.inPreferredConfig = Bitmap::ALPHA_8;
  o.inMutable = true;
  auto d = decode(png(b), &o);
  EXPECT_EQ(d->getConfig(), Bitmap::ALPHA_8);
  EXPECT_TRUE(d->isMutable());
  // Only the alpha byte 0x80 is kept; the red of the source pixel is gone from the stored word.
  EXPECT_EQ(d->pixelsBGRA()[0], 0x80000000u);
}

TEST(CodecTest, JpegAndBmpDecode) {
  std::vector<uint8_t> rgb(8 * 8 * 3, 200);
  std::vector<uint8_t> jpg;
  // The stb writers may deliver the data in several pieces, so each call appends. The vector
  // travels through ctx because a lambda with captures would not convert to the plain function
  // pointer they take.
  auto sink = [](void* ctx, void* data, int n) {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx);
    v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n);
  };
  ASSERT_TRUE(stbi_write_jpg_to_func(sink, &jpg, 8, 8, 3, rgb.data(), 90));
  BitmapFactory::Options o;
  auto d = decode(jpg, &o);
  ASSERT_TRUE(d);
  EXPECT_EQ(o.outMimeType, "image/jpeg");
  // JPEG is lossy, hence the tolerance; the BMP check below is exact, 200 being 0xC8.
  EXPECT_NEAR(Color::red(d->getPixel(4, 4)), 200, 2);
  std::vector<uint8_t> bmp;
  ASSERT_TRUE(stbi_write_bmp_to_func(sink, &bmp, 8, 8, 3, rgb.data()));
  d = decode(bmp, &o);
  ASSERT_TRUE(d);
  // BMP data decodes but has no type name. The options still held image/jpeg, so this also shows
  // the field is reset.
  EXPECT_EQ(o.outMimeType, "");
  EXPECT_EQ(static_cast<uint32_t>(d->getPixel(0, 0)), 0xFFC8C8C8u);
}

TEST(CodecTest, WebpRoundTripIsStraight) {
  auto b = Bitmap::createBitmap(2, 1, Bitmap::ARGB_8888);
  b->setPixel(0, 0, static_cast<int>(0x80FF0000));
  b->setPixel(1, 0, static_cast<int>(0xFF0000FF));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(b->compressToBytes(Bitmap::WEBP, 0, bytes));
  BitmapFactory::Options o;
  auto d = decode(bytes, &o);
  ASSERT_TRUE(d);
  EXPECT_EQ(o.outMimeType, "image/webp");
  // The stored word is premultiplied: 0xFF * 0x80 / 255 = 0x80 for red. getPixel then restores
  // 0xFF. Had the file held premultiplied colour, decoding would multiply again and leave red near
  // 0x40.
  EXPECT_EQ(d->pixelsBGRA()[0], 0x80800000u);
  EXPECT_EQ(static_cast<uint32_t>(d->getPixel(0, 0)), 0x80FF0000u);
  EXPECT_EQ(static_cast<uint32_t>(d->getPixel(1, 0)), 0xFF0000FFu);
}

TEST(CodecTest, CompressChecks) {
  auto b = Bitmap::createBitmap(1, 1, Bitmap::ARGB_8888);
  std::vector<uint8_t> out;
  for (int q : {101, -1}) {
    try {
      b->compressToBytes(Bitmap::PNG, q, out);
      ADD_FAILURE();
    } catch (const IllegalArgumentException& e) {
      EXPECT_STREQ(e.what(), "quality must be 0..100");
    }
  }
  try {
    // The quality is valid here, so the format alone causes the exception.
    b->compressToBytes(Bitmap::JPEG, 50, out);
    ADD_FAILURE();
  } catch (const UnsupportedOperationException& e) {
    EXPECT_STREQ(e.what(), "Bitmap.compress(JPEG) não é suportado no Windows");
  }
  b->recycle();
  // This call is wrong in three ways: recycled bitmap, bad quality and refused format. The
  // exception type shows that the recycled check comes first.
  EXPECT_THROW(b->compressToBytes(Bitmap::JPEG, 500, out), IllegalStateException);
}

TEST(CodecTest, RegionDecoder) {
  auto b = Bitmap::createBitmap(100, 100, Bitmap::ARGB_8888);
  b->eraseColor(static_cast<int>(0xFF336699));
  auto dec = BitmapRegionDecoder::newInstance(png(b));
  EXPECT_EQ(dec->getWidth(), 100);
  // The rectangle overhangs the top left corner by 10, so image pixel (0, 0) lands at (10, 10) of
  // a full 20x20 result. The part outside the image stays transparent, as at (9, 15), where only x
  // is outside.
  auto r = dec->decodeRegion(Rect(-10, -10, 10, 10), nullptr);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->getWidth(), 20);
  EXPECT_EQ(r->getHeight(), 20);
  EXPECT_EQ(r->getPixel(9, 9), 0);
  EXPECT_EQ(r->getPixel(9, 15), 0);
  EXPECT_EQ(static_cast<uint32_t>(r->getPixel(10, 10)), 0xFF336699u);
  EXPECT_EQ(static_cast<uint32_t>(r->getPixel(19, 19)), 0xFF336699u);
  try {
    // Column 100 is the first one past the image, so nothing overlaps and the call throws instead
    // of returning an empty area.
    dec->decodeRegion(Rect(100, 0, 110, 10), nullptr);
    ADD_FAILURE();
  } catch (const IllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "rectangle is outside the image");
  }
  BitmapFactory::Options o;
  o.inSampleSize = 2;
  auto s = dec->decodeRegion(Rect(0, 0, 10, 10), &o);
  EXPECT_EQ(s->getWidth(), 5);
  EXPECT_EQ(o.outMimeType, "image/png");
  dec->recycle();
  // The size stays readable after recycle; only decoding is refused.
  EXPECT_EQ(dec->getWidth(), 100);
  EXPECT_THROW(dec->decodeRegion(Rect(0, 0, 1, 1), nullptr), IllegalStateException);
  // Unlike BitmapFactory, which returns null for bad data or a missing file, the region decoder
  // throws, with a distinct type for each.
  EXPECT_THROW(BitmapRegionDecoder::newInstance(std::vector<uint8_t>{1, 2, 3}), IOException);
  EXPECT_THROW(BitmapRegionDecoder::newInstance("/nonexistent.png", false), FileNotFoundException);
}

TEST(CodecTest, Streams) {
  auto b = gradient(4, 3);
  ByteArrayOutputStream out;
  ASSERT_TRUE(b->compress(Bitmap::PNG, 100, out));
  ByteArrayInputStream in(out.toByteArray());
  Rect pad(1, 2, 3, 4);
  auto d = BitmapFactory::decodeStream(in, &pad, nullptr);
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->sameAs(b));
  EXPECT_EQ(pad, Rect(-1, -1, -1, -1));
  ByteArrayInputStream junk(std::vector<uint8_t>{1, 2, 3});
  // Clearing the rectangle makes the second check meaningful: the -1 values must be written by the
  // failing decode too.
  pad.set(0, 0, 0, 0);
  EXPECT_EQ(BitmapFactory::decodeStream(junk, &pad, nullptr), nullptr);
  EXPECT_EQ(pad, Rect(-1, -1, -1, -1));
}

}  // namespace
}  // namespace droid
