/*
 * Checks saturate64, which turns a double into an int64_t, at zero, NaN, the infinities and both
 * range ends.
 */
#include "game/labels/WholeNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvek {
namespace {

TEST(WholeNumber, SaturatesAtTheRangeEndsAndTakesNotANumberAsZero) {
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
  // MAX has no exact double: 9223372036854775808.0 is already one past it and saturates, while
  // 9223372036854774784.0, the next double below, converts exactly.
  const struct {
    double in;
    int64_t out;
  } cases[] = {{0, 0},
               {120, 120},
               {-3, -3},
               {std::nan(""), 0},
               {1e30, MAX},
               {-1e30, MIN},
               {INFINITY, MAX},
               {-INFINITY, MIN},
               {9223372036854775808.0, MAX},
               {-9223372036854775808.0, MIN},
               {9223372036854774784.0, 9223372036854774784LL}};
  for (const auto& c : cases) EXPECT_EQ(saturate64(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace orvek
