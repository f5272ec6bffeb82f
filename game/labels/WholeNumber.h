#pragma once
// Whole numbers from the doubles the server sends: not a number is 0, and a
// value past the 64-bit range is held at the range's end, so that no server
// value can reach an undefined conversion.

#include <cmath>
#include <cstdint>
#include <limits>

namespace orvek {

// The double, already whole (floor, ceil or rounded by the caller), as a
// 64-bit integer with saturation.
inline int64_t saturate64(double whole) {
  constexpr double kTop = 9223372036854775808.0;  // 2^63
  if (std::isnan(whole)) return 0;
  if (whole >= kTop) return std::numeric_limits<int64_t>::max();
  if (whole <= -kTop) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(whole);
}

}  // namespace orvek
