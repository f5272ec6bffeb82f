#pragma once
// Integers from the numbers a server sends, defined whatever it sends: not
// a number gives 0, and a value past the integer type's range its nearest
// end. The double is cut toward zero (floor or round it first).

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

}  // namespace orvek
