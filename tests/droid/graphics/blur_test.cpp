#include <gtest/gtest.h>

#include <vector>

#include "droid/graphics/canvas.h"

namespace droid {
namespace {

TEST(BlurTest, Weights) {
  EXPECT_EQ(gfx::blurWeights(0.5), (std::vector<int32_t>{1, 436, 3222, 436, 1}));
  EXPECT_EQ(gfx::blurWeights(1), (std::vector<int32_t>{18, 221, 991, 1636, 991, 221, 18}));
  EXPECT_EQ(gfx::blurWeights(2),
            (std::vector<int32_t>{9, 36, 111, 266, 496, 722, 816, 722, 496, 266, 111, 36, 9}));
}

TEST(BlurTest, SinglePixels) {
  unsigned char one = 255;
  gfx::gaussianBlurA8(&one, 1, 1, 1, 1);
  EXPECT_EQ(one, 41);

  std::vector<unsigned char> img(49, 0);
  img[3 * 7 + 3] = 255;
  gfx::gaussianBlurA8(img.data(), 7, 7, 7, 1);
  const int rows[4][7] = {{0, 0, 0, 0, 0, 0, 0},
                          {0, 1, 3, 5, 3, 1, 0},
                          {0, 3, 15, 25, 15, 3, 0},
                          {0, 5, 25, 41, 25, 5, 0}};
  for (int y = 0; y < 7; y++) {
    int ry = y <= 3 ? y : 6 - y;
    for (int x = 0; x < 7; x++) EXPECT_EQ(img[y * 7 + x], rows[ry][x]) << x << "," << y;
  }
}

TEST(BlurTest, OpaqueSquareFadesAtBorder) {
  // Rows with a stride wider than the image.
  std::vector<unsigned char> img(9 * 12, 255);
  gfx::gaussianBlurA8(img.data(), 12, 9, 9, 1);
  const int mid[9] = {178, 240, 254, 255, 255, 255, 254, 240, 178};
  const int top[9] = {125, 168, 178, 178, 178, 178, 178, 168, 125};
  for (int x = 0; x < 9; x++) {
    EXPECT_EQ(img[4 * 12 + x], mid[x]) << x;
    EXPECT_EQ(img[x], top[x]) << x;
  }
}

TEST(BlurTest, NoSigmaNoChange) {
  unsigned char v[4] = {1, 2, 3, 4};
  gfx::gaussianBlurA8(v, 2, 2, 2, 0);
  gfx::gaussianBlurA8(v, 2, 2, 2, -1);
  gfx::gaussianBlurA8(v, 2, 0, 2, 1);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[3], 4);
}

}  // namespace
}  // namespace droid
