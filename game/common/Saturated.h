#pragma once
// Integers from the numbers a server sends, defined whatever it sends: not
// a number gives 0, and a value past the integer type's range its nearest
// end. The double is cut toward zero (floor or round it first). Arithmetic
// on such integers saturates too.

#include <cmath>
#include <limits>
#include <type_traits>

namespace orvek {

template <class Int>
Int saturated(double value) {
  static_assert(std::is_integral_v<Int> && std::is_signed_v<Int>);
  // 2^(bits - 1), exact as a double.
  constexpr double kTop = -static_cast<double>(std::numeric_limits<Int>::min());
  if (std::isnan(value)) return 0;
  if (value >= kTop) return std::numeric_limits<Int>::max();
  if (value <= -kTop) return std::numeric_limits<Int>::min();
  return static_cast<Int>(value);
}

// Sums and differences of 64-bit integers held at the range's ends.
inline long long saturatedAdd(long long a, long long b) {
  long long out = 0;
  if (!__builtin_add_overflow(a, b, &out)) return out;
  return b > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
}
inline long long saturatedSub(long long a, long long b) {
  long long out = 0;
  if (!__builtin_sub_overflow(a, b, &out)) return out;
  return b < 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
}
// The whole seconds that cover a non-negative count of milliseconds.
inline long long ceilSeconds(long long ms) { return ms / 1000 + (ms % 1000 > 0 ? 1 : 0); }

}  // namespace orvek
