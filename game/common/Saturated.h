#pragma once
// Integers from the numbers a server sends, defined whatever it sends: not
// a number gives 0, and a value past the integer type's range its nearest
// end. The double is cut toward zero (floor or round it first). Arithmetic
// on such integers saturates too.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "droid/data/json.h"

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

// A server row's integer member as an int, as the game reads every one:
// `fallback` when it is missing or no number, and a number past the int
// range its nearest end, never the low 32 bits of a larger one (as the
// framework's `optInt` keeps them).
inline int intOf(const droid::JSONObject& row, const std::string& key, int fallback) {
  return static_cast<int>(std::clamp<long long>(row.optLong(key, fallback),
                                                std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}
inline int intOf(const droid::JSONArray& list, int index, int fallback) {
  return static_cast<int>(std::clamp<long long>(list.optLong(index, fallback),
                                                std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// A member a server must send, as an int: missing or no number throws as
// the framework's `getInt` does, and a number past the int range reads as
// its nearest end.
inline int intAt(const droid::JSONObject& row, const std::string& key) {
  return static_cast<int>(std::clamp<long long>(row.getLong(key), std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}
inline int intAt(const droid::JSONArray& list, int index) {
  return static_cast<int>(std::clamp<long long>(
      list.getLong(index), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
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

// Server numbers held to the range a window shows them in, where the
// server's own range says no more: a count (or an amount) is 0 or more and
// at most nine digits, a used count at most its capacity, a percentage from
// 0 to 100, a time under a day.
namespace sane {

inline constexpr long long kDaySeconds = 86400;
// The most a window shows of a count or an amount.
inline constexpr long long kShownMax = 999'999'999;

inline long long count(long long value) { return std::clamp(value, 0LL, kShownMax); }
// An amount with a fraction (a weight, a balance); not a number is 0.
inline double amount(double value) {
  return std::isnan(value) ? 0 : std::clamp(value, 0.0, static_cast<double>(kShownMax));
}
// A number that may be below 0 (a stat that takes away), at most nine digits
// either side; not a number is 0.
inline double signedAmount(double value) {
  constexpr double kTop = static_cast<double>(kShownMax);
  return std::isnan(value) ? 0 : std::clamp(value, -kTop, kTop);
}
inline long long used(long long value, long long capacity) {
  return std::clamp(value, 0LL, count(capacity));
}
// Not a number is 0.
inline double percent(double value) {
  return std::isnan(value) ? 0 : std::clamp(value, 0.0, 100.0);
}
// Whole seconds under a day, in milliseconds.
inline long long millis(long long value) {
  return std::clamp(value, 0LL, (kDaySeconds - 1) * 1000);
}
inline long long seconds(long long value) { return std::clamp(value, 0LL, kDaySeconds - 1); }

}  // namespace sane

// An amount of coins a row's member gives (a price, a reward), as every
// window shows one: none when missing, no number or below none, and at
// most the nine digits a window shows.
inline long long coinsOf(const droid::JSONObject& row, const std::string& key) {
  return row ? sane::count(row.optLong(key, 0)) : 0;
}
// The coins a row holds under "gold" (a player's, a side of a trade, a
// loot bag), read so for every window that shows them.
inline long long goldOf(const droid::JSONObject& row) { return coinsOf(row, "gold"); }

}  // namespace orvek
