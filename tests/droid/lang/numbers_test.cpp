/*
 * Checks conversions between numbers and text in both directions. The Decimal tests cover a form
 * that holds a sign, a digit string and an exponent, meaning 0.digits times ten to the exponent,
 * together with its rounding and grouping. The NumberText tests cover parsing and printing by the
 * rules of Java, including exception messages, range limits and signed zero. The two directions
 * meet in the round-trip checks, where a printed or expanded value must read back as the same
 * double.
 */
#include "droid/lang/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"

namespace {

using droid::core::Decimal;
using droid::core::Rounding;

// The digits go in as given, with no stripping of zeros, so tests can build forms such as
// "0012300" or an empty string. As an example, dec("9995", 1) is 0.9995 * 10 = 9.995.
Decimal dec(const std::string& digits, int exponent, bool negative = false) {
  Decimal d;
  d.digits = digits;
  d.exponent = exponent;
  d.negative = negative;
  return d;
}

// Fields are compared one by one rather than by value, so the digits must be in their stripped
// form and a negative zero differs from a positive one.
void expectDecimal(const Decimal& d, const std::string& digits, int exponent, bool negative) {
  EXPECT_EQ(d.digits, digits);
  EXPECT_EQ(d.exponent, exponent);
  EXPECT_EQ(d.negative, negative);
}

// Catches just NumberFormatException; another exception type escapes and fails the test. The
// returned placeholder keeps a call that does not throw from matching an expected message.
std::string nfeMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const droid::NumberFormatException& e) {
    return e.what();
  }
  return "(no exception)";
}

TEST(Decimal, ShortestAndIntegerConversions) {
  expectDecimal(droid::core::shortestDecimal(0.1), "1", 0, false);
  // The float overload has to find the shortest digits for a float. Widened to double first, the
  // value would need many more digits than "1".
  expectDecimal(droid::core::shortestDecimal(0.1f), "1", 0, false);
  // Zero is written as the digit 0 with exponent 1, and its sign is kept.
  expectDecimal(droid::core::shortestDecimal(-0.0), "0", 1, true);
  expectDecimal(droid::core::shortestDecimal(123.45), "12345", 3, false);
  expectDecimal(droid::core::shortestDecimal(-1e10), "1", 11, true);
  // 0.00123 is 0.123 * 10^-2, so zeros after the point move into the exponent. In the same way
  // 1200 drops its trailing zeros and becomes 12 with exponent 4.
  expectDecimal(droid::core::shortestDecimal(0.00123), "123", -2, false);
  expectDecimal(droid::core::shortestDecimal(5e-324), "5", -323, false);
  expectDecimal(droid::core::integerDecimal(0), "0", 1, false);
  expectDecimal(droid::core::integerDecimal(1200), "12", 4, false);
  // The magnitude of LLONG_MIN does not fit in a long long, so it cannot be obtained by plain
  // negation.
  expectDecimal(droid::core::integerDecimal(LLONG_MIN), "9223372036854775808", 19, true);
}

TEST(Decimal, ExactExpansion) {
  Decimal d = droid::core::exactDecimal(0.1);
  EXPECT_EQ(d.digits, "1000000000000000055511151231257827021181583404541015625");
  EXPECT_EQ(d.exponent, 0);
  expectDecimal(droid::core::exactDecimal(-0.0), "0", 1, true);
  expectDecimal(droid::core::exactDecimal(2.5), "25", 1, false);
  // 1e22 is exactly representable as a double, so its full expansion is a single digit.
  expectDecimal(droid::core::exactDecimal(1e22), "1", 23, false);
  // 2^-1074 has 751 significant digits, the largest double 309 integer digits.
  Decimal tiny = droid::core::exactDecimal(std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(tiny.digits.size(), 751u);
  EXPECT_EQ(tiny.digits.substr(0, 10), "4940656458");
  EXPECT_EQ(tiny.digits.back(), '5');
  EXPECT_EQ(tiny.exponent, -323);
  Decimal big = droid::core::exactDecimal(-DBL_MAX);
  EXPECT_EQ(big.exponent, 309);
  EXPECT_EQ(big.digits.substr(0, 10), "1797693134");
  EXPECT_TRUE(big.negative);
  // The exact expansion of every double with a long fraction ends in 5.
  for (double v : {0.3, 1.0 / 3, 2.675, 123456.789, 1e-300, DBL_MIN, 2251799813685247.5}) {
    Decimal e = droid::core::exactDecimal(v);
    EXPECT_EQ(e.digits.back(), '5') << v;
    // The text follows the definition of Decimal, a point in front of the digits and then the
    // exponent, so strtod serves as an independent reader of the exact value.
    double back =
        std::strtod(("0." + e.digits + "e" + std::to_string(e.exponent)).c_str(), nullptr);
    EXPECT_EQ(back, v);
  }
}

TEST(Decimal, RoundDigits) {
  struct Case {
    std::string digits;
    int count;
    Rounding mode;
    std::string want;
    int wantExponent;
  };
  // "12345" to 4 digits is a tie: HalfUp gives 1235, HalfEven keeps the even 4. "1251" to 2 is
  // past the middle and goes up in either mode. A carry out of "999" leaves "1" and raises the
  // exponent by one. With a count of 0, "5" stands for 0.5: HalfUp makes it 1, HalfEven makes it
  // 0.
  const std::vector<Case> cases = {
      {"12345", 4, Rounding::HalfUp, "1235", 0}, {"12345", 4, Rounding::HalfEven, "1234", 0},
      {"12355", 4, Rounding::HalfUp, "1236", 0}, {"12355", 4, Rounding::HalfEven, "1236", 0},
      {"125", 2, Rounding::HalfUp, "13", 0},     {"125", 2, Rounding::HalfEven, "12", 0},
      {"1251", 2, Rounding::HalfEven, "13", 0},  {"999", 2, Rounding::HalfEven, "1", 1},
      {"999", 0, Rounding::HalfUp, "1", 1},      {"4", 0, Rounding::HalfUp, "0", 1},
      {"5", 0, Rounding::HalfUp, "1", 1},        {"5", 0, Rounding::HalfEven, "0", 1},
      {"51", 0, Rounding::HalfEven, "1", 1},     {"1205", 3, Rounding::HalfEven, "12", 0},
      {"123", 5, Rounding::HalfEven, "123", 0},
  };
  for (const auto& c : cases) {
    // The negative sign shows that rounding works on the magnitude: HalfUp moves ties away from
    // zero, and the sign survives even when the result is zero.
    Decimal d = dec(c.digits, 0, true);
    droid::core::roundDigits(d, c.count, c.mode);
    EXPECT_EQ(d.digits, c.want) << c.digits << " to " << c.count;
    EXPECT_EQ(d.exponent, c.wantExponent) << c.digits << " to " << c.count;
    EXPECT_TRUE(d.negative);
  }
  Decimal d = dec("9995", 1);  // 9.995 to 3 digits is 10.0
  droid::core::roundDigits(d, 3, Rounding::HalfUp);
  expectDecimal(d, "1", 2, false);
  d = dec("123", 2, true);
  // A negative count puts the rounding place above the first digit. Here -12.3 is rounded to
  // thousands and becomes negative zero in its usual form.
  droid::core::roundDigits(d, -1, Rounding::HalfUp);
  expectDecimal(d, "0", 1, true);
  d = dec("0012300", 5);
  // Leading zeros go as well, each lowering the exponent by one: 0.0012300 * 10^5 becomes 0.123 *
  // 10^3, both 123.
  droid::core::stripTrailingZeros(d);
  expectDecimal(d, "123", 3, false);
  // An empty digit string counts as zero, just like one made of zeros.
  EXPECT_TRUE(droid::core::isZero(dec("", 1)));
  EXPECT_TRUE(droid::core::isZero(dec("000", 1)));
  EXPECT_FALSE(droid::core::isZero(dec("01", 1)));
}

TEST(Decimal, GroupDigits) {
  using droid::core::groupDigits;
  EXPECT_EQ(groupDigits("1234567", ",", 3, 1), "1,234,567");
  EXPECT_EQ(groupDigits("1234", ",", 3, 1), "1,234");
  // The last argument is the least number of digits allowed in front of the first separator.
  // "1234" would leave one digit there and stays whole, while "12345" leaves two and is grouped.
  EXPECT_EQ(groupDigits("1234", ",", 3, 2), "1234");
  EXPECT_EQ(groupDigits("12345", ".", 3, 2), "12.345");
  EXPECT_EQ(groupDigits("123456", "\xC2\xA0", 3, 1),
            "123\xC2\xA0"
            "456");
  // A group size of 0 turns grouping off.
  EXPECT_EQ(groupDigits("1234", ",", 0, 1), "1234");
  EXPECT_EQ(groupDigits("", ",", 3, 1), "");
}

TEST(NumberText, ParseDoubleAccepts) {
  struct Case {
    const char* text;
    double want;
  };
  // Outer whitespace, a type suffix and a missing digit on one side of the point are accepted.
  // Hexadecimal forms scale by a power of two: 0x1.8p1 is 1.5 * 2 = 3, and 0X10P-4 is 16 / 16 = 1.
  // Values out of range become infinity or zero instead of an error.
  const std::vector<Case> cases = {
      {" 1.5 ", 1.5},
      {"1.5f", 1.5},
      {"1.5D", 1.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"+5", 5.0},
      {"1e3", 1000.0},
      {"1.e2", 100.0},
      {"0x1.8p1", 3.0},
      {"0x.8p1d", 1.0},
      {"0X10P-4", 1.0},
      {"1E+2", 100.0},
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},
      {"\t7\n", 7.0},
      {"0.1", 0.1},
      {"1e400", INFINITY},
      {"-1e400", -INFINITY},
      {"1e-400", 0.0},
      {"-Infinity", -INFINITY},
      {"0x1p-1074", std::numeric_limits<double>::denorm_min()},
  };
  for (const auto& c : cases) EXPECT_EQ(droid::jstr::parseDouble(c.text), c.want) << c.text;
  EXPECT_TRUE(std::isnan(droid::jstr::parseDouble("-NaN")));
  double negZero = droid::jstr::parseDouble("-0");
  EXPECT_EQ(negZero, 0.0);
  // The sign needs its own check because -0.0 == 0.0 holds. A negative number too small for a
  // double must likewise keep its sign.
  EXPECT_TRUE(std::signbit(negZero));
  double negTiny = droid::jstr::parseDouble("-1e-999");
  EXPECT_TRUE(std::signbit(negTiny) && negTiny == 0.0);
  EXPECT_EQ(droid::jstr::parseFloat("3.5e38"), INFINITY);
  EXPECT_EQ(droid::jstr::parseFloat("1e-46"), 0.0f);
  EXPECT_EQ(droid::jstr::parseFloat("0.1"), 0.1f);  // rounded once, straight to float
  // Just above the midpoint of 1 and the next float: through a double it would tie down.
  EXPECT_EQ(droid::jstr::parseFloat("1.0000000596046447753906250000000001"), 1.00000012f);
}

TEST(NumberText, OutOfRangeLooksAtTheWholeMagnitude) {
  // Leading fraction zeros make the value small whatever the exponent says.
  std::string small = "0." + std::string(400, '0') + "1e50";
  EXPECT_EQ(droid::jstr::parseDouble(small), 0.0);
  // The 1 stands at the 301st decimal place, so the value is 1e-301 * 1e50 = 1e-251, well within
  // range. With 400 zeros above it is 1e-351 and becomes zero.
  std::string smallButFinite = "0." + std::string(300, '0') + "1e50";
  EXPECT_EQ(droid::jstr::parseDouble(smallButFinite), 1e-251);
  // Many integer digits make it large even with a negative exponent.
  EXPECT_EQ(droid::jstr::parseDouble("1" + std::string(500, '0') + "e-10"), INFINITY);
  EXPECT_EQ(droid::jstr::parseDouble("000000000000001e-330"), 0.0);
  // Hexadecimal: each digit is four bits.
  std::string longHex = "0x" + std::string(300, 'f') + "p-4";
  EXPECT_EQ(droid::jstr::parseDouble(longHex), INFINITY);
  EXPECT_EQ(droid::jstr::parseDouble("0x0." + std::string(300, '0') + "1p10"), 0.0);
  // This exponent does not fit in 64 bits, so reading it must not wrap. A zero mantissa, as in the
  // last case, stays zero however large the exponent is.
  EXPECT_EQ(droid::jstr::parseDouble("-0x1p99999999999999999999"), -INFINITY);
  EXPECT_EQ(droid::jstr::parseDouble("1e-99999999999999999999"), 0.0);
  EXPECT_EQ(droid::jstr::parseDouble("0e99999999999"), 0.0);
}

TEST(NumberText, ParseDoubleRejects) {
  // The forms just outside the accepted grammar: hexadecimal without a p exponent, names in the
  // wrong case, a suffix after NaN, and a no-break space, which is not trimmed.
  for (const char* text : {"0x1.8",
                           "1e",
                           "1e+",
                           ".",
                           "--1",
                           "1 2",
                           "infinity",
                           "nan",
                           "1.5L",
                           "0x",
                           "0xp1",
                           "1..2",
                           "+",
                           "1f5",
                           "0x1.8p",
                           "e5",
                           "1e5.0",
                           "1,5",
                           "\xC2\xA0"
                           "1",
                           "NaNd"}) {
    std::string t = text;
    EXPECT_EQ(nfeMessage([&] { droid::jstr::parseDouble(t); }), "For input string: \"" + t + "\"")
        << t;
  }
  // The explicit length 3 keeps the NUL and the digit after it. A reader that stopped at the NUL
  // would accept this as 1. The literal is split so that \0 and 2 do not merge into one octal
  // escape.
  const std::string withNul(
      "1\0"
      "2",
      3);
  EXPECT_THROW(droid::jstr::parseDouble(withNul), droid::NumberFormatException);
  EXPECT_EQ(nfeMessage([] { droid::jstr::parseDouble("   "); }), "empty String");
  EXPECT_EQ(nfeMessage([] { droid::jstr::parseFloat(""); }), "empty String");
  // The message quotes the text with its outer spaces, although they are skipped when parsing.
  EXPECT_EQ(nfeMessage([] { droid::jstr::parseDouble(" 1e "); }), "For input string: \" 1e \"");
  // On failure parseJavaDouble returns false and leaves the output argument as it was.
  double out = 42;
  EXPECT_FALSE(droid::core::parseJavaDouble("x", out));
  EXPECT_EQ(out, 42);
}

TEST(NumberText, ParseInt) {
  using droid::jstr::parseInt;
  using droid::jstr::parseLong;
  // The negative range reaches one further than the positive one, so the sign has to count in the
  // overflow check: 2147483648 is rejected, but with a minus it is INT_MIN.
  EXPECT_EQ(parseInt("-2147483648", 10), INT_MIN);
  EXPECT_EQ(parseInt("+2147483647", 10), INT_MAX);
  EXPECT_EQ(parseInt("ff", 16), 255);
  EXPECT_EQ(parseInt("z", 36), 35);
  EXPECT_EQ(parseInt("-0", 10), 0);
  EXPECT_EQ(parseLong("-9223372036854775808", 10), LLONG_MIN);
  EXPECT_EQ(parseLong("7fffffffffffffff", 16), LLONG_MAX);
  EXPECT_EQ(nfeMessage([] { parseInt("2147483648", 10); }), "For input string: \"2147483648\"");
  EXPECT_EQ(nfeMessage([] { parseLong("9223372036854775808", 10); }),
            "For input string: \"9223372036854775808\"");
  EXPECT_EQ(nfeMessage([] { parseInt("FF", 10); }), "For input string: \"FF\"");
  EXPECT_EQ(nfeMessage([] { parseInt("g", 16); }), "For input string: \"g\" under radix 16");
  // Integers are stricter than doubles: whitespace is not trimmed and a 0x prefix is not
  // understood.
  for (const char* bad : {"", "+", "-", " 1", "1 ", "1_0", "--1", "0x10"}) {
    EXPECT_EQ(nfeMessage([&] { parseInt(bad, 10); }),
              std::string("For input string: \"") + bad + "\"");
  }
  // Unicode decimal digits and full-width letters.
  EXPECT_EQ(parseInt("\u0661\u0660\u0669", 10), 109);
  EXPECT_EQ(parseInt("-\uFF11\uFF12", 10), -12);
  EXPECT_EQ(parseInt("\uFF26\uFF46", 16), 255);
  // A digit outside the BMP is two surrogate units, neither of them a digit.
  EXPECT_THROW(parseInt("\U0001D7D9", 10), droid::NumberFormatException);
  EXPECT_EQ(nfeMessage([] { parseInt("\u00B2", 10); }), "For input string: \"\u00B2\"");
  // Full-width G has the value 16, one past the largest digit of radix 16. For radixes other than
  // 10 the message names the radix.
  EXPECT_EQ(nfeMessage([] { parseInt("\uFF27", 16); }),
            "For input string: \"\uFF27\" under radix 16");
  // The text "1" is a fine digit, so these messages come from the radix alone, which must lie in 2
  // to 36.
  EXPECT_EQ(nfeMessage([] { parseInt("1", 1); }), "radix 1 less than Character.MIN_RADIX");
  EXPECT_EQ(nfeMessage([] { parseInt("1", 37); }), "radix 37 greater than Character.MAX_RADIX");
  EXPECT_EQ(nfeMessage([] { parseLong("1", -4); }), "radix -4 less than Character.MIN_RADIX");
}

TEST(NumberText, ValueOf) {
  using droid::jstr::valueOf;
  struct Case {
    double value;
    const char* text;
  };
  // Plain notation covers magnitudes from 10^-3 up to but not including 10^7; outside that range
  // the form is d.dddE followed by the exponent. At least one digit follows the point, hence
  // "1.0E7".
  const std::vector<Case> cases = {
      {1.0, "1.0"},
      {0.001, "0.001"},
      {0.0001, "1.0E-4"},
      {9999999.0, "9999999.0"},
      {1e7, "1.0E7"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {100.0, "100.0"},
      {1234567.5, "1234567.5"},
      {1e10, "1.0E10"},
      {1.5e-5, "1.5E-5"},
      {123456789.0, "1.23456789E8"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {0.0123, "0.0123"},
      {INFINITY, "Infinity"},
      {-INFINITY, "-Infinity"},
      {NAN, "NaN"},
      {std::numeric_limits<double>::denorm_min(), "5.0E-324"},
      {DBL_MAX, "1.7976931348623157E308"},
  };
  for (const auto& c : cases) EXPECT_EQ(valueOf(c.value), c.text) << c.text;
  EXPECT_EQ(valueOf(0.1f), "0.1");
  EXPECT_EQ(valueOf(100.0f), "100.0");
  // As with 0.1f, the digits are the shortest that identify the float, not those of the value
  // widened to double.
  EXPECT_EQ(valueOf(std::numeric_limits<float>::denorm_min()), "1.0E-45");
  EXPECT_EQ(valueOf(-1.0e7f), "-1.0E7");
  EXPECT_EQ(valueOf(LLONG_MIN), "-9223372036854775808");
  EXPECT_EQ(valueOf(-12), "-12");
  EXPECT_EQ(valueOf(12L), "12");
  // Every text reads back to the same double.
  for (double v : {0.1, 1.0 / 3, 2e-308, 123456.789e100, 4.35, 9007199254740993.0}) {
    // The last value, 2^53 + 1, has no double of its own. The literal is already rounded to
    // 9007199254740992, and that is what must come back.
    EXPECT_EQ(droid::jstr::parseDouble(valueOf(v)), v);
  }
}

TEST(NumberText, ToHexString) {
  using droid::jstr::toHexString;
  EXPECT_EQ(toHexString(255), "ff");
  EXPECT_EQ(toHexString(0), "0");
  EXPECT_EQ(toHexString(-1), "ffffffff");
  // The width of the argument decides the result: -1 gives eight digits as an int and sixteen as a
  // long long, since the two's complement bits are printed. Leading zeros are dropped, so 255 is
  // "ff".
  EXPECT_EQ(toHexString(-1LL), "ffffffffffffffff");
  EXPECT_EQ(toHexString(INT_MIN), "80000000");
  EXPECT_EQ(toHexString(1LL << 40), "10000000000");
}

}  // namespace
