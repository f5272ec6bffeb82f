// Rounding of doubles on their exact decimal value.

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "droid/lang/exceptions.h"
#include "droid/lang/numbers.h"
#include "droid/lang/system.h"

namespace droid::jmath {

namespace {

using core::Decimal;

void requireFinite(double value) {
  if (!std::isfinite(value)) throw NumberFormatException("Infinite or NaN");
}

// The exact expansion of the value rounded half up at the digit that stands for
// 10^-scale.
Decimal roundedAtScale(double value, int scale) {
  Decimal d = core::exactDecimal(value);
  // With the value as 0.d1d2... x 10^exponent, the digits down to 10^-scale number scale +
  // exponent: 12.375 has exponent 2, so scale 1 keeps 3 digits and gives 12.4. The sum is taken in
  // 64 bits because it can leave the int range.
  const long long count = static_cast<long long>(scale) + d.exponent;
  // A negative count means the value is less than a tenth of the rounding unit, so -1 stands for
  // any count too low for an int.
  const int clamped = count > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
                      : count < std::numeric_limits<int>::min() ? -1
                                                                : static_cast<int>(count);
  core::roundDigits(d, clamped, core::Rounding::HalfUp);
  return d;
}

// The nearest double of the decimal (ties to even); zero is always +0.
double toDouble(const Decimal& d) {
  if (core::isZero(d)) return 0.0;
  // 12.5 is written as "0.125e2"; the sign is left out here and applied to the result.
  std::string text = "0.";
  text += d.digits;
  text += 'e';
  text += std::to_string(d.exponent);
  double result = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
  (void)end;
  // from_chars leaves the result unmodified here, so the exponent tells overflow from underflow.
  if (error == std::errc::result_out_of_range) {
    // Rounding carried the value past the largest double.
    result = d.exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return d.negative ? -result : result;
}

}  // namespace

double roundHalfUp(double value, int scale) {
  requireFinite(value);
  return toDouble(roundedAtScale(value, scale));
}

double roundSignificantHalfUp(double value, int digits) {
  requireFinite(value);
  Decimal d = core::exactDecimal(value);
  if (digits > 0) core::roundDigits(d, digits, core::Rounding::HalfUp);
  return toDouble(d);
}

std::string bigDecimalPlainString(double value, int scale) {
  requireFinite(value);
  const Decimal d = roundedAtScale(value, scale);
  const bool zero = core::isZero(d);
  const long long length = static_cast<long long>(d.digits.size());
  std::string out;
  // A value that rounds to zero loses its sign: -0.04 at scale 1 prints "0.0".
  if (d.negative && !zero) out.push_back('-');
  if (zero || d.exponent <= 0) {
    out.push_back('0');
  } else {
    // Places past the stored digits are filled with zeros: "12" with exponent 4 prints "1200".
    for (long long i = 0; i < d.exponent; ++i) out.push_back(i < length ? d.digits[i] : '0');
  }
  if (scale > 0) {
    out.push_back('.');
    for (long long i = 0; i < scale; ++i) {
      // The position is negative for the zeros that follow the point: 0.0625 has digits "625" and
      // exponent -1, so its first fraction digit is position -1, printed as '0'.
      const long long position = d.exponent + i;
      out.push_back(!zero && position >= 0 && position < length ? d.digits[position] : '0');
    }
  }
  return out;
}

}  // namespace droid::jmath
