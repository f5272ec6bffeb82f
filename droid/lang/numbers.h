#pragma once
// Decimal numbers and the number texts of the string library.
//
// A `Decimal` holds a number as sign, digit string and point position; it is
// made from a double or float (shortest round-trip digits or the exact binary
// value) or from a 64-bit integer, and rounded to a number of significant
// digits. The jstr functions parse and print numbers with the platform's
// Integer, Long, Float and Double rules.

#include <string>

namespace droid {

class Locale;

namespace core {

// The value is 0.d1d2...dn x 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits = "0";
  int exponent = 1;
};

enum class Rounding : int { HalfUp = 0, HalfEven = 1 };

// The number symbols of a locale.
struct Symbols {
  std::string decimalSeparator = ".";
  std::string groupingSeparator = ",";
  int minimumGroupingDigits = 1;
  bool spaceBeforePercent = false;
};

// Shortest digits that read back to the same value (finite values only).
Decimal shortestDecimal(double value);
Decimal shortestDecimal(float value);
// Exact decimal expansion of a finite double.
Decimal exactDecimal(double value);
Decimal integerDecimal(long long value);

// Keeps at most `count` significant digits.
void roundDigits(Decimal& d, int count, Rounding mode);
// Restores the normal form: no leading or trailing zeros, zero is "0" with exponent 1.
void stripTrailingZeros(Decimal& d);
bool isZero(const Decimal& d);

std::string groupDigits(const std::string& digits, const std::string& separator, int size,
                        int minimum);

Symbols symbolsFor(const Locale& locale);
// The locale name handed to the system's locale services: the language tag,
// empty for the root locale and "und".
std::wstring windowsLocaleName(const Locale& locale);
// The same name as UTF-8, the form ICU takes ("" is ICU's root locale).
std::string icuLocaleName(const Locale& locale);

// Floating-point literal to double/float; false (output unchanged) when the
// text is not a literal. Never throws.
bool parseJavaDouble(const std::string& text, double& out);
bool parseJavaFloat(const std::string& text, float& out);

}  // namespace core

namespace jstr {

int parseInt(const std::string& text, int radix = 10);
long long parseLong(const std::string& text, int radix = 10);
double parseDouble(const std::string& text);
float parseFloat(const std::string& text);

std::string valueOf(int value);
std::string valueOf(long value);
std::string valueOf(long long value);
std::string valueOf(double value);
std::string valueOf(float value);

std::string toHexString(int value);
std::string toHexString(long long value);

}  // namespace jstr
}  // namespace droid
