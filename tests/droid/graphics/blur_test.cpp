/*
 * Holds the fixed-point Gaussian blur of 8-bit coverage to exact values. The kernel weights are
 * checked first, then small images whose results can be worked out by hand, and last a range of
 * sizes against a slow reference that reads the same weights. The blur works in place on rows that
 * may be padded, and counts everything outside the image as zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "droid/graphics/canvas.h"

namespace droid {
namespace {

TEST(BlurTest, Weights) {
  // The weights are integers that add up to 4096, for example 1 + 436 + 3222 + 436 + 1, so a solid
  // area keeps its value. In these cases the radius is three sigma rounded up: 2, 3 and 6.
  EXPECT_EQ(gfx::blurWeights(0.5), (std::vector<int32_t>{1, 436, 3222, 436, 1}));
  EXPECT_EQ(gfx::blurWeights(1), (std::vector<int32_t>{18, 221, 991, 1636, 991, 221, 18}));
  EXPECT_EQ(gfx::blurWeights(2),
            (std::vector<int32_t>{9, 36, 111, 266, 496, 722, 816, 722, 496, 266, 111, 36, 9}));
}

TEST(BlurTest, SinglePixels) {
  unsigned char one = 255;
  gfx::gaussianBlurA8(&one, 1, 1, 1, 1);
  // With no neighbours just the centre weight counts, once per direction: 255 * 1636 >> 4 = 26073,
  // then (26073 * 1636 + 524288) >> 20 = 41.
  EXPECT_EQ(one, 41);

  std::vector<unsigned char> img(49, 0);
  // A single lit pixel in the middle of 7 by 7 spreads by the radius of 3, right up to the border,
  // where the shares round to 0.
  img[3 * 7 + 3] = 255;
  gfx::gaussianBlurA8(img.data(), 7, 7, 7, 1);
  const int rows[4][7] = {{0, 0, 0, 0, 0, 0, 0},
                          {0, 1, 3, 5, 3, 1, 0},
                          {0, 3, 15, 25, 15, 3, 0},
                          {0, 5, 25, 41, 25, 5, 0}};
  for (int y = 0; y < 7; y++) {
    // The result is symmetric, so the lower rows reuse the upper ones: y 5 reads row 1.
    int ry = y <= 3 ? y : 6 - y;
    for (int x = 0; x < 7; x++) EXPECT_EQ(img[y * 7 + x], rows[ry][x]) << x << "," << y;
  }
}

TEST(BlurTest, OpaqueSquareFadesAtBorder) {
  // Rows with a stride wider than the image.
  std::vector<unsigned char> img(9 * 12, 255);
  gfx::gaussianBlurA8(img.data(), 12, 9, 9, 1);
  // Weights that fall outside the image are lost and not made up for. At the edge 1636 + 991 + 221
  // + 18 = 2866 of 4096 remain, giving 255 * 2866 / 4096 = 178; a corner loses them in both
  // directions and drops to 125.
  const int mid[9] = {178, 240, 254, 255, 255, 255, 254, 240, 178};
  const int top[9] = {125, 168, 178, 178, 178, 178, 178, 168, 125};
  for (int x = 0; x < 9; x++) {
    EXPECT_EQ(img[4 * 12 + x], mid[x]) << x;
    EXPECT_EQ(img[x], top[x]) << x;
  }
}

TEST(BlurTest, NoSigmaNoChange) {
  unsigned char v[4] = {1, 2, 3, 4};
  // A sigma of zero or below, or a width of zero, must leave the buffer as it was.
  gfx::gaussianBlurA8(v, 2, 2, 2, 0);
  gfx::gaussianBlurA8(v, 2, 2, 2, -1);
  gfx::gaussianBlurA8(v, 2, 0, 2, 1);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[3], 4);
}

// The blur written straight from its formulas, one clamped sum per pixel.
void referenceBlur(std::vector<unsigned char>& img, int stride, int width, int height,
                   double sigma) {
  std::vector<int32_t> w = gfx::blurWeights(sigma);
  int r = static_cast<int>(w.size() / 2);
  std::vector<uint16_t> h(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      uint32_t acc = 0;
      for (int j = std::max(0, x - r); j <= std::min(width - 1, x + r); j++)
        acc += img[y * stride + j] * static_cast<uint32_t>(w[j - x + r]);
      // Four of the weights' twelve bits are dropped here so the sum fits 16 bits: at most 255 *
      // 4096 >> 4 = 65280.
      h[y * width + x] = static_cast<uint16_t>(acc >> 4);
    }
  }
  // The vertical pass starts once the horizontal one has filled h, because it needs whole columns
  // of it and overwrites img.
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      uint32_t acc = 0;
      for (int i = std::max(0, y - r); i <= std::min(height - 1, y + r); i++)
        acc += static_cast<uint32_t>(w[i - y + r]) * h[i * width + x];
      // The shift of 20 removes the remaining 8 bits of the first pass and the 12 of the second;
      // 524288 is half of 1 << 20 and rounds to nearest.
      img[y * stride + x] =
          static_cast<unsigned char>(std::min<uint32_t>(255, (acc + 524288) >> 20));
    }
  }
}

// The vectorisable blur must give the formulas' values exactly: images
// narrower and lower than the kernel, strides wider than the rows, masks with
// solid runs (as shape coverage has) and noise.
TEST(BlurTest, EqualsTheFormulasExactly) {
  struct Case {
    int width, height, stride;
    double sigma;
    bool solid;
  };
  const Case cases[] = {
      {1, 1, 1, 0.3, false},       {3, 2, 5, 1.0, false},      {5, 40, 7, 2.5, false},
      {40, 5, 40, 2.5, true},      {64, 48, 70, 0.5, true},    {178, 78, 180, 1.366, true},
      {33, 17, 33, 7.0, false},    {9, 9, 9, 30.0, true},      {120, 3, 128, 1.0, false},
      {200, 100, 201, 12.0, true}, {17, 29, 31, 100.0, false},
  };
  // The fixed seed gives the same noise in each run, so a failure can be repeated.
  std::mt19937 rng(5);
  for (const Case& c : cases) {
    std::vector<unsigned char> img(static_cast<size_t>(c.stride) * c.height);
    for (int y = 0; y < c.height; y++) {
      for (int x = 0; x < c.stride; x++) {
        bool inside =
            x >= c.width / 4 && x < c.width * 3 / 4 && y >= c.height / 4 && y < c.height * 3 / 4;
        // Solid cases hold a block of 255 amid pixels of 0 or 128, with 77 in the padding after
        // each row.
        img[y * c.stride + x] = c.solid ? (inside ? 255 : (x < c.width ? rng() % 2 * 128 : 77))
                                        : static_cast<unsigned char>(rng());
      }
    }
    // The whole buffers are compared, padding included, so a blur that writes past the row width
    // fails too.
    std::vector<unsigned char> want = img;
    referenceBlur(want, c.stride, c.width, c.height, c.sigma);
    gfx::gaussianBlurA8(img.data(), c.stride, c.width, c.height, c.sigma);
    EXPECT_EQ(img, want) << c.width << "x" << c.height << " sigma " << c.sigma;
  }
}

}  // namespace
}  // namespace droid
