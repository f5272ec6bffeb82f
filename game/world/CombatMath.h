#pragma once
// Rounding shared by the combat visuals' files.

#include <algorithm>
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

// A server's time or span in milliseconds, rounded as roundLong and held
// within 2^52 ms (some 142,000 years) of 0: the combat clock adds a few of
// them to the uptime and takes differences of the results, and so none of
// that can leave 64 bits.
constexpr long long kServerMillis = 1LL << 52;
inline long long serverMillis(double ms) {
  return std::clamp(roundLong(ms), -kServerMillis, kServerMillis);
}

}  // namespace orvek
