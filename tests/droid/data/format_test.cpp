/*
 * Pins down formatv, which follows the rules of Java's Formatter, through tables of format,
 * arguments and expected text. One helper returns the formatted text and another the message of
 * the exception, so successes and failures are both compared as strings. Most tables use English;
 * a few rows repeat a conversion in another locale to show what changes.
 */
#include "droid/data/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"

namespace {

using droid::JSONArray;
using droid::JsonNull;
using droid::JSONObject;
using droid::Locale;
using droid::Obj;
using droid::jstr::formatv;

// English is the default of the helpers. The other two expect a dot between groups of digits, and
// Brazilian Portuguese also a decimal comma.
const Locale kEn("en");
const Locale kPt("pt-BR");
const Locale kEs("es");

std::string fmt(const std::string& f, const std::vector<Obj>& args = {},
                const Locale& locale = kEn) {
  return formatv(locale, f, args);
}

// The message of the failure, or "(none)".
std::string failure(const std::string& f, const std::vector<Obj>& args = {}) {
  // A format that wrongly succeeds returns "(none)", which matches no expected message. Other
  // exception types are not caught here and fail the test by themselves.
  try {
    formatv(kEn, f, args);
  } catch (const droid::IllegalArgumentException& e) {
    return e.what();
  }
  return "(none)";
}

// The kind of value put in args matters as much as the format: 1, 1LL << 40 and 1.5 are reported
// as Integer, Long and Double when a conversion refuses them.
struct Case {
  const char* format;
  std::vector<Obj> args;
  const char* want;
};

void expectCases(const std::vector<Case>& cases, const Locale& locale = kEn) {
  for (const Case& c : cases) EXPECT_EQ(fmt(c.format, c.args, locale), c.want) << c.format;
}

// Plain specifiers have a counter of their own, which an explicit index does not move: "%1$s %s"
// prints the first argument twice. "%<s" repeats the argument used last. "%%" and "%n" take no
// argument, and "%5%" pads the percent sign to five columns.
TEST(Format, ArgumentSelection) {
  expectCases({
      {"%s and %s", {"a", "b"}, "a and b"},
      {"%2$s %1$s", {"a", "b"}, "b a"},
      {"%s %<s %s", {"a", "b"}, "a a b"},
      {"%1$s %s", {"a", "b"}, "a a"},
      {"%2$s %<s", {"a", "b"}, "b b"},
      {"", {}, ""},
      {"plain", {}, "plain"},
      {"%%|%n|%5%|%-3%|", {}, "%|\n|    %|%  |"},
  });
}

// An empty Obj and JsonNull differ although both print "null" with %s: %b gives false for the
// first and true for the second, and %h gives "null" and "0". Apart from the empty Obj only false
// itself is false, so the number 0 prints "true".
TEST(Format, GeneralConversions) {
  JSONObject o;
  o.put("a", 1);
  // %h prints Java hash codes in hex: true is 1231, or 4cf. A long or double folds its upper half
  // into its lower half by exclusive or, so 1LL << 32 gives 1. In the row with the emoji,
  // precision 1 keeps only the high surrogate D83D, written as ED A0 BD, and it counts as one
  // column of the three.
  expectCases({
      {"%5s|%-5s|", {"ab", "cd"}, "   ab|cd   |"},
      {"%.1s", {"ab"}, "a"},
      {"%S", {"abc"}, "ABC"},
      {"%s", {Obj()}, "null"},
      {"%s %s %s", {JsonNull(), true, 2.5}, "null true 2.5"},
      {"%s", {o}, "{\"a\":1}"},
      {"%b %b %b", {Obj(), 0, false}, "false true false"},
      {"%b", {JsonNull()}, "true"},
      {"%B", {true}, "TRUE"},
      {"%h %h %h", {true, false, "a"}, "4cf 4d5 61"},
      {"%h", {Obj()}, "null"},
      {"%H", {Obj()}, "NULL"},
      {"%h", {JsonNull()}, "0"},
      {"%h", {std::numeric_limits<double>::quiet_NaN()}, "7ff80000"},
      {"%h", {-1.0}, "bff00000"},
      {"%h", {1LL << 32}, "1"},
      {"%h", {-5}, "fffffffb"},
      {"%3.1s|", {"\xF0\x9F\x98\x80x"}, "  \xED\xA0\xBD|"},  // cut inside a pair
      {"%3s|", {"\xC3\xA9"}, "  \xC3\xA9|"},                 // width counts UTF-16 units
  });
}

// Sign, parentheses, prefix and separators all count towards the width. "%(,015d" groups the
// digits first and then fills with zeros that get no separators: "(00001,234,567)" is 15
// characters.
TEST(Format, Integers) {
  // Negative numbers in hex and octal show the two's complement at the argument's own size: -1
  // gives 8 hex digits, -4294967296LL gives 16. A null argument prints "null" even with "%+x", a
  // flag that is refused for the number 1 in a later test.
  expectCases({
      {"%(6d", {-5}, "   (5)"},
      {"%+d", {5}, "+5"},
      {"% d", {5}, " 5"},
      {"%05d", {-42}, "-0042"},
      {"x%05d", {42}, "x00042"},
      {"%,d", {1234567}, "1,234,567"},
      {"%d", {std::numeric_limits<long long>::min()}, "-9223372036854775808"},
      {"%(,015d", {-1234567}, "(00001,234,567)"},
      {"%x", {255}, "ff"},
      {"%X", {255}, "FF"},
      {"%#x", {255}, "0xff"},
      {"%#X", {255}, "0XFF"},
      {"%08x", {255}, "000000ff"},
      {"%#08x", {255}, "0x0000ff"},
      {"%#o", {8}, "010"},
      {"%#x", {0}, "0x0"},
      {"%x", {-1}, "ffffffff"},
      {"%o", {-1}, "37777777777"},
      {"%x", {-4294967296LL}, "ffffffff00000000"},
      {"%x", {1LL << 40}, "10000000000"},
      {"%-6x|", {255}, "ff    |"},
      {"%+x", {Obj()}, "null"},
      {"%5d|", {Obj()}, " null|"},
      {"%c", {65}, "A"},
      {"%c", {0x1F600}, "\xF0\x9F\x98\x80"},
      {"%C", {0xE9}, "\xC3\x89"},
      {"%-3c|", {66}, "B  |"},
      {"%c", {Obj()}, "null"},
  });
  expectCases({{"%,d", {1234567}, "1.234.567"}}, kPt);
  // Turkish uppercases i to the dotted capital U+0130, bytes C4 B0, so both %S and %C must use the
  // locale.
  expectCases({{"%S|%C", {"i", 'i'}, "\xC4\xB0|\xC4\xB0"}}, Locale("tr"));
  // Spanish separates the thousands in a four-digit number too.
  expectCases({{"%,d", {1234567}, "1.234.567"}, {"%,d", {1000}, "1.000"}}, kEs);
}

TEST(Format, FloatingPoint) {
  // Infinity and NaN are padded with spaces even under the 0 flag. Infinity takes a plus sign or
  // parentheses, NaN takes neither.
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // For %g the precision counts significant digits, and the form is chosen after rounding:
  // 999999.5 becomes 1000000, which needs seven digits, so it prints as 1.00000e+06. Precision 0
  // works as 1. For %a the smallest double keeps the exponent -1022 instead of being normalized.
  expectCases({
      {"%.2f", {0.125}, "0.13"},
      {"%.1f", {0.15}, "0.2"},
      {"%.2f", {-0.001}, "-0.00"},
      {"%f", {-0.0}, "-0.000000"},
      {"%.0f", {2.5}, "3"},
      {"%#.0f", {2.5}, "3."},
      {"%,.2f", {1234.5}, "1,234.50"},
      {"%08.2f", {-1.5}, "-0001.50"},
      {"%(08.2f", {-1.5}, "(001.50)"},
      {"%f", {1e20}, "100000000000000000000.000000"},
      {"%.3f", {1e-10}, "0.000"},
      {"%10.4f|", {3.14159}, "    3.1416|"},
      {"%e", {12345.678}, "1.234568e+04"},
      {"%E", {0.0}, "0.000000E+00"},
      {"%.0e", {5.0}, "5e+00"},
      {"%#.0e", {5.0}, "5.e+00"},
      {"%e", {1e-300}, "1.000000e-300"},
      {"%012.3e", {-12.5}, "-001.250e+01"},
      {"%(12.2e", {-12.5}, "  (1.25e+01)"},
      {"%g", {0.0001}, "0.000100000"},
      {"%g", {0.00001}, "1.00000e-05"},
      {"%g", {123456.0}, "123456"},
      {"%g", {1234567.0}, "1.23457e+06"},
      {"%g", {999999.5}, "1.00000e+06"},
      {"%g", {0.0}, "0.00000"},
      {"%.0g", {5.0}, "5"},
      {"%,g", {123456.0}, "123,456"},
      {"%a", {1.0}, "0x1.0p0"},
      {"%a", {-3.0}, "-0x1.8p1"},
      {"%a", {0.5}, "0x1.0p-1"},
      {"%a", {0.0}, "0x0.0p0"},
      {"%a", {std::numeric_limits<double>::denorm_min()}, "0x0.0000000000001p-1022"},
      {"%A", {3.0}, "0X1.8P1"},
      {"%.2a", {3.0}, "0x1.8p1"},
      {"%010a", {1.0}, "   0x1.0p0"},
      {"%+a", {1.0}, "+0x1.0p0"},
      {"%f", {nan}, "NaN"},
      {"%+08.2f", {nan}, "     NaN"},
      {"%E", {inf}, "INFINITY"},
      {"%(f", {-inf}, "(Infinity)"},
      {"%+010f", {inf}, " +Infinity"},
      {"%f", {Obj()}, "null"},
  });
  expectCases({{"%,.2f", {1234.5}, "1.234,50"}, {"R$ %.2f", {12.5}, "R$ 12,50"}}, kPt);
}

TEST(Format, ArgumentKindMismatches) {
  // Messages start with the Java exception's full class name, and the argument's kind is also
  // given as a Java class name.
  const std::string p = "java.util.IllegalFormatConversionException: ";
  EXPECT_EQ(failure("%f", {1}), p + "f != java.lang.Integer");
  EXPECT_EQ(failure("%f", {1LL << 40}), p + "f != java.lang.Long");
  EXPECT_EQ(failure("%d", {1.5}), p + "d != java.lang.Double");
  EXPECT_EQ(failure("%d", {true}), p + "d != java.lang.Boolean");
  // The conversion is reported in lower case although the format says %X.
  EXPECT_EQ(failure("%X", {"a"}), p + "x != java.lang.String");
  EXPECT_EQ(failure("%c", {"a"}), p + "c != java.lang.String");
  EXPECT_EQ(failure("%e", {JsonNull()}), p + "e != org.json.JSONObject$1");
  EXPECT_EQ(failure("%d", {JSONArray()}), p + "d != org.json.JSONArray");
  // -1 is shown as an unsigned 32-bit number. 0x110000 below is the first value past the last
  // Unicode code point, 0x10FFFF.
  EXPECT_EQ(failure("%c", {-1}),
            "java.util.IllegalFormatCodePointException: Code point = 0xffffffff");
  EXPECT_EQ(failure("%c", {0x110000}),
            "java.util.IllegalFormatCodePointException: Code point = 0x110000");
  // The + flag is refused because x prints this argument as unsigned.
  EXPECT_EQ(failure("%+x", {1}),
            "java.util.FormatFlagsConversionMismatchException: Conversion = x, Flags = +");
  EXPECT_EQ(failure("%#s", {"a"}),
            "java.util.FormatFlagsConversionMismatchException: Conversion = s, Flags = #");
  EXPECT_EQ(failure("%s"), "java.util.MissingFormatArgumentException: Format specifier '%s'");
  // "%<s" needs an earlier specifier to repeat; having an argument in the list does not help.
  EXPECT_EQ(failure("%<s", {"a"}),
            "java.util.MissingFormatArgumentException: Format specifier '%<s'");
  EXPECT_EQ(failure("%3$s", {"a", "b"}),
            "java.util.MissingFormatArgumentException: Format specifier '%3$s'");
}

// No arguments are passed, so every message here has to be raised before any argument is looked
// up; otherwise the rows would report a missing argument.
TEST(Format, SpecifierErrors) {
  struct Bad {
    const char* format;
    const char* message;
  };
  // Index, width and precision beyond the int range are quoted digit for digit, not wrapped. The
  // flags - and 0 need a width and exclude each other. An unknown conversion is quoted as a whole
  // character, so the two bytes of an accented letter stay together.
  const std::vector<Bad> cases = {
      {"%", "UnknownFormatConversionException: Conversion = '%'"},
      {"%5", "UnknownFormatConversionException: Conversion = '%'"},
      {"%1$", "UnknownFormatConversionException: Conversion = '%'"},
      {"%-", "UnknownFormatConversionException: Conversion = '%'"},
      {"%.f", "UnknownFormatConversionException: Conversion = '.'"},
      {"%.", "UnknownFormatConversionException: Conversion = '.'"},
      {"%q", "UnknownFormatConversionException: Conversion = 'q'"},
      {"%D", "UnknownFormatConversionException: Conversion = 'D'"},
      {"%\xC3\xA9", "UnknownFormatConversionException: Conversion = '\xC3\xA9'"},
      {"%tY",
       "UnknownFormatConversionException: Conversion = 't' (data/hora n\xC3\xA3o usada no porte)"},
      {"%TH",
       "UnknownFormatConversionException: Conversion = 't' (data/hora n\xC3\xA3o usada no porte)"},
      {"%0$s", "IllegalFormatArgumentIndexException: Illegal format argument index = 0"},
      {"%99999999999$s",
       "IllegalFormatArgumentIndexException: Illegal format argument index = 99999999999"},
      {"%99999999999s", "IllegalFormatWidthException: 99999999999"},
      {"%.99999999999f", "IllegalFormatPrecisionException: 99999999999"},
      {"%--5d", "DuplicateFormatFlagsException: Flags = '-'"},
      {"%00d", "DuplicateFormatFlagsException: Flags = '0'"},
      {"%-d", "MissingFormatWidthException: %-d"},
      {"%0f", "MissingFormatWidthException: %0f"},
      {"%-s", "MissingFormatWidthException: %-s"},
      {"%-%", "MissingFormatWidthException: %-%"},
      {"%+ d", "IllegalFormatFlagsException: Flags = '+ '"},
      {"%-05d", "IllegalFormatFlagsException: Flags = '-0'"},
      {"%,e", "FormatFlagsConversionMismatchException: Conversion = e, Flags = ,"},
      {"%#g", "FormatFlagsConversionMismatchException: Conversion = g, Flags = #"},
      {"%(a", "FormatFlagsConversionMismatchException: Conversion = a, Flags = ("},
      {"%#d", "FormatFlagsConversionMismatchException: Conversion = d, Flags = #"},
      {"%,x", "FormatFlagsConversionMismatchException: Conversion = x, Flags = ,"},
      {"%#b", "FormatFlagsConversionMismatchException: Conversion = b, Flags = #"},
      {"%+c", "FormatFlagsConversionMismatchException: Conversion = c, Flags = +"},
      {"%+s", "FormatFlagsConversionMismatchException: Conversion = s, Flags = +"},
      {"%.2d", "IllegalFormatPrecisionException: 2"},
      {"%.1c", "IllegalFormatPrecisionException: 1"},
      {"%.1%", "IllegalFormatPrecisionException: 1"},
      {"%5n", "IllegalFormatWidthException: 5"},
      {"%-n", "IllegalFormatFlagsException: Flags = '-'"},
      {"%+%", "IllegalFormatFlagsException: Flags = '+'"},
      // A parse error later in the text wins over a missing argument before it.
      {"%s %q", "UnknownFormatConversionException: Conversion = 'q'"},
  };
  for (const Bad& c : cases) {
    // The rows leave out the package prefix that all these messages share.
    EXPECT_EQ(failure(c.format), std::string("java.util.") + c.message) << c.format;
  }
}

}  // namespace
