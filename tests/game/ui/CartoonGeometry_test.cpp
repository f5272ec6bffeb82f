/*
 * Checks the pixel arithmetic of the cartoon drawing with tables of inputs and expected results.
 * The functions are static and keep no state between calls. Input that cannot be drawn either
 * collapses to a harmless number or raises IllegalArgumentException with a Portuguese message, and
 * the tables fix which of the two happens.
 */
#include "game/ui/CartoonGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "support/error_of.h"

namespace orvek {
namespace {

TEST(CartoonGeometry, Corner) {
  struct Case {
    float size;
    int width, height, corner;
  };
  // The size is rounded with halves up, then capped at half the shorter side: 20.5 gives 21, while
  // 40.4 on 60x200 gives 30. NaN and negative values give 0.
  const Case cases[] = {{40.4f, 60, 200, 30},  {-3.0f, 100, 100, 0}, {20.4f, 100, 100, 20},
                        {20.5f, 100, 100, 21}, {10.0f, 1, 100, 0},   {10.0f, 100, 0, 0},
                        {NAN, 100, 100, 0},    {1e30f, 80, 90, 40},  {5.0f, -10, 40, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(CartoonGeometry::corner(c.size, c.width, c.height), c.corner)
        << c.size << " " << c.width << "x" << c.height;
  }
}

TEST(CartoonGeometry, Repeats) {
  struct Case {
    float length, tile;
    int count;
  };
  // 105 / 30 = 3.5 rounds up to 4. A positive length keeps at least one tile, so 10 / 30 gives 1.
  const Case cases[] = {{100, 30, 3}, {10, 30, 1},  {0, 30, 0},
                        {-5, 30, 0},  {105, 30, 4}, {44, 30, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(CartoonGeometry::repeats(c.length, c.tile), c.count) << c.length << "/" << c.tile;
  }
  EXPECT_EQ(
      ::test::failure<droid::IllegalArgumentException>([] { CartoonGeometry::repeats(100, 0); }),
      "Borda sem tamanho: 0.0");
  EXPECT_EQ(::test::failure<droid::IllegalArgumentException>(
                [] { CartoonGeometry::repeats(100, -2.5f); }),
            "Borda sem tamanho: -2.5");
  EXPECT_EQ(
      ::test::failure<droid::IllegalArgumentException>([] { CartoonGeometry::repeats(100, NAN); }),
      "Borda sem tamanho: NaN");
}

TEST(CartoonGeometry, Cuts) {
  // Cut i lies at start + length * i / count, rounded: 10 + 66.7 gives 77. Measuring from the
  // start keeps the last cut exactly on the end.
  EXPECT_EQ(CartoonGeometry::cuts(10, 100, 3), (std::vector<int>{10, 43, 77, 110}));
  EXPECT_EQ(CartoonGeometry::cuts(5, 0, 0), (std::vector<int>{5}));
  EXPECT_EQ(CartoonGeometry::cuts(5, 40, 0), (std::vector<int>{5}));
  EXPECT_EQ(CartoonGeometry::cuts(-4, 10, 4), (std::vector<int>{-4, -1, 1, 4, 6}));
  EXPECT_EQ(
      ::test::failure<droid::IllegalArgumentException>([] { CartoonGeometry::cuts(0, -1, 2); }),
      "Corte inválido: -1/2");
  EXPECT_EQ(
      ::test::failure<droid::IllegalArgumentException>([] { CartoonGeometry::cuts(0, 5, -1); }),
      "Corte inválido: 5/-1");
}

TEST(CartoonGeometry, FaceKnobFillAndCap) {
  // Levels run from 0 to 10000, so 2500 gives 10 + 100 * 0.25 = 35.
  EXPECT_FLOAT_EQ(CartoonGeometry::fill(10, 110, 2500), 35);
  EXPECT_FLOAT_EQ(CartoonGeometry::fill(10, 110, 20000), 110);
  EXPECT_FLOAT_EQ(CartoonGeometry::fill(10, 110, -1), 10);
  EXPECT_EQ(CartoonGeometry::face(0, 50, 6, 2, false), (std::vector<float>{0, 44, 50}));
  // Pressed, the lower edge rises by press(6, 2) = 4 to 46; once the view has moved down by 4,
  // that edge is back at 50.
  EXPECT_EQ(CartoonGeometry::face(0, 50, 6, 2, true), (std::vector<float>{0, 44, 46}));
  EXPECT_FLOAT_EQ(CartoonGeometry::press(6, 2), 4);
  EXPECT_FLOAT_EQ(CartoonGeometry::knob(0, 100, 8, true), 92);
  EXPECT_FLOAT_EQ(CartoonGeometry::knob(0, 100, 8, false), 8);
  EXPECT_FLOAT_EQ(CartoonGeometry::ribbonCap(52, 400), 43);
  EXPECT_FLOAT_EQ(CartoonGeometry::ribbonCap(52, 60), 30);
  EXPECT_FLOAT_EQ(CartoonGeometry::ribbonCap(-52, 60), 0);
}

}  // namespace
}  // namespace orvek
