#pragma once
// Rounding shared by the combat visuals' files.

#include <cmath>
#include <limits>

namespace orvek {

// floor(x + 0.5); NaN gives 0 and the result saturates at the 64-bit limits.
inline long long roundLong(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::floor(x + 0.5);
  if (r >= 9.2233720368547758e18) return std::numeric_limits<long long>::max();
  if (r <= -9.2233720368547758e18) return std::numeric_limits<long long>::min();
  return static_cast<long long>(r);
}

}  // namespace orvek
