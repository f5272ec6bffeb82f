// Number texts from outside: integer, floating-point and big-integer
// parsing, the round trip of every parsed double through its shortest text,
// and locale formatting of what was read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "droid/lang/exceptions.h"
#include "droid/lang/numbers.h"
#include "droid/lang/text.h"

// One input goes through five parsers in turn, each in its own try block, so a text that one
// refuses still reaches the next. The input also sets the options: its first byte picks the radix,
// its length the fraction digits and the rounding position. NumberFormatException is an accepted
// answer, while a value changed by its round trip or an empty formatted text aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The remainder is 0 to 34, so the radix stays within 2 to 36: a leading '1' (49) gives 16.
  const int radix = size > 0 ? 2 + data[0] % 35 : 10;
  try {
    (void)droid::jstr::parseInt(text, radix);
  } catch (const droid::NumberFormatException&) {
  }
  try {
    long long v = droid::jstr::parseLong(text, 10);
    if (droid::jstr::parseLong(droid::jstr::valueOf(v), 10) != v) std::abort();
  } catch (const droid::NumberFormatException&) {
  }
  try {
    double d = droid::jstr::parseDouble(text);
    // NaN never equals itself, so it would fail the comparison below.
    if (std::isfinite(d)) {
      if (droid::jstr::parseDouble(droid::jstr::valueOf(d)) != d) std::abort();
      droid::NumberFormat number = droid::NumberFormat::getNumberInstance(droid::Locale("pt-BR"));
      number.setMaximumFractionDigits(static_cast<int>(size % 8));
      if (number.format(d).empty()) std::abort();
      droid::core::Decimal exact = droid::core::exactDecimal(d);
      // Runs from -5 to 34: 43 bytes give -2.
      droid::core::roundDigits(exact, static_cast<int>(size % 40) - 5,
                               droid::core::Rounding::HalfEven);
    }
  } catch (const droid::NumberFormatException&) {
  }
  try {
    droid::BigInteger big(text);
    static const droid::NumberFormat kPercent =
        droid::NumberFormat::getPercentInstance(droid::Locale("es"));
    if (kPercent.format(big).empty()) std::abort();
  } catch (const droid::NumberFormatException&) {
  }
  try {
    float f = droid::jstr::parseFloat(text);
    if (std::isfinite(f) && droid::jstr::parseFloat(droid::jstr::valueOf(f)) != f) std::abort();
  } catch (const droid::NumberFormatException&) {
  }
  return 0;
}
