/*
 * Checks the symbols a locale supplies, the number text built from them, the parsing of big
 * integers and the ordering of strings, each against exact expected results. The symbol tests read
 * a locale's separators directly; the format tests then show separators, rounding and fraction
 * limits working together in finished text. Copies of a NumberFormat share one record, so tests
 * that need other settings ask for a fresh instance. Non-ASCII symbols are compared as UTF-8
 * bytes, hence the hex escapes.
 */
#include "droid/lang/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "droid/lang/exceptions.h"

namespace {

using droid::BigInteger;
using droid::Collator;
using droid::Locale;
using droid::NumberFormat;

const Locale kEn("en-US");
const Locale kPt("pt-BR");
const Locale kEs("es-ES");

TEST(Symbols, BuiltInLanguages) {
  auto pt = droid::core::symbolsFor(kPt);
  EXPECT_EQ(pt.decimalSeparator, ",");
  EXPECT_EQ(pt.groupingSeparator, ".");
  EXPECT_EQ(pt.minimumGroupingDigits, 1);
  auto es = droid::core::symbolsFor(Locale("es"));
  EXPECT_EQ(es.decimalSeparator, ",");
  EXPECT_EQ(es.groupingSeparator, ".");
  // Two means that at least two digits must stand before the first separator: in Spanish 1234
  // stays whole while 12345 becomes 12.345.
  EXPECT_EQ(es.minimumGroupingDigits, 2);
  EXPECT_TRUE(es.spaceBeforePercent);
  auto root = droid::core::symbolsFor(Locale(""));
  EXPECT_EQ(root.decimalSeparator, ".");
  EXPECT_EQ(root.groupingSeparator, ",");
  EXPECT_FALSE(root.spaceBeforePercent);
}

TEST(Symbols, OtherLanguagesComeFromIcu) {
  auto de = droid::core::symbolsFor(Locale("de-DE"));
  EXPECT_EQ(de.decimalSeparator, ",");
  EXPECT_EQ(de.groupingSeparator, ".");
  auto fr = droid::core::symbolsFor(Locale("fr_FR"));
  EXPECT_EQ(fr.decimalSeparator, ",");
  EXPECT_EQ(fr.groupingSeparator, "\xE2\x80\xAF");  // narrow no-break space
  // A language nobody has data for must still give usable symbols instead of failing.
  auto unknown = droid::core::symbolsFor(Locale("qqq"));
  EXPECT_EQ(unknown.decimalSeparator, ".");
  EXPECT_EQ(droid::core::icuLocaleName(Locale("und")), "");
  EXPECT_EQ(droid::core::icuLocaleName(Locale("pt_BR")), "pt_BR");
  EXPECT_EQ(droid::core::windowsLocaleName(Locale("pt-BR")), L"pt-BR");
  EXPECT_EQ(droid::core::windowsLocaleName(Locale("und")), L"");
}

TEST(NumberFormat, NumberInstance) {
  EXPECT_EQ(NumberFormat::getNumberInstance(kPt).format(1234567.891), "1.234.567,891");
  EXPECT_EQ(NumberFormat::getNumberInstance(kEn).format(1234567.891), "1,234,567.891");
  EXPECT_EQ(NumberFormat::getNumberInstance(kEs).format(1234567.891), "1.234.567,891");
  EXPECT_EQ(NumberFormat::getNumberInstance(kEs).format(1234.5), "1234,5");
  EXPECT_EQ(NumberFormat::getNumberInstance(kEs).format(12345.0), "12.345");
  struct Case {
    double value;
    const char* text;
  };
  // The default keeps at most three fraction digits and sends ties to the even neighbour: 0.0005
  // goes down to 0, 0.0015 goes up to 0.002. The sign outlives the rounding, so -0.0001 gives
  // "-0".
  for (const Case& c : std::vector<Case>{{1.0, "1"},
                                         {0.1, "0.1"},
                                         {1.23456, "1.235"},
                                         {0.0005, "0"},
                                         {0.0015, "0.002"},
                                         {2.675, "2.675"},
                                         {-0.0, "-0"},
                                         {-0.0001, "-0"},
                                         {1e20, "100,000,000,000,000,000,000"},
                                         {NAN, "NaN"},
                                         {INFINITY, "\xE2\x88\x9E"},
                                         {-INFINITY, "-\xE2\x88\x9E"}}) {
    EXPECT_EQ(NumberFormat::getNumberInstance(kEn).format(c.value), c.text) << c.value;
  }
  NumberFormat up = NumberFormat::getNumberInstance(kEn);
  // Half up sends the same tie of 0.0005 away from zero, to 0.001.
  up.setRoundingModeHalfUp();
  EXPECT_EQ(up.format(0.0005), "0.001");
  NumberFormat two = NumberFormat::getNumberInstance(kEn);
  two.setMaximumFractionDigits(2);
  // The double nearest 2.675 lies slightly below it, so rounding the exact binary value would give
  // 2.67. Working from the shortest decimal digits sees a true tie between 2.67 and 2.68.
  EXPECT_EQ(two.format(2.675), "2.68");  // shortest digits 2675, tie to even
  EXPECT_EQ(two.format(0.125), "0.12");
}

TEST(NumberFormat, IntegerAndPercentInstances) {
  NumberFormat integer = NumberFormat::getIntegerInstance(kEn);
  EXPECT_EQ(integer.format(2.5), "2");
  EXPECT_EQ(integer.format(3.5), "4");
  EXPECT_EQ(integer.format(-2.5), "-2");
  EXPECT_EQ(integer.format(0.4), "0");
  NumberFormat copy = integer;  // shares the record
  // The change made through the copy shows in the original, which now takes 2.5 to 3. Half up
  // means away from zero, so -2.5 becomes -3.
  copy.setRoundingModeHalfUp();
  EXPECT_EQ(integer.format(2.5), "3");
  EXPECT_EQ(integer.format(-2.5), "-3");

  NumberFormat percent = NumberFormat::getPercentInstance(kEn);
  // The value is multiplied by 100 and keeps no fraction: 0.125 becomes 12.5 and ties to the even
  // 12, 0.135 becomes 13.5 and ties to 14.
  EXPECT_EQ(percent.format(0.256), "26%");
  EXPECT_EQ(percent.format(0.125), "12%");
  EXPECT_EQ(percent.format(0.135), "14%");
  EXPECT_EQ(percent.format(12.345), "1,234%");
  // Infinity still carries the percent sign, but NaN stands alone.
  EXPECT_EQ(percent.format(INFINITY), "\xE2\x88\x9E%");
  EXPECT_EQ(percent.format(NAN), "NaN");
  // Spanish puts a no-break space (C2 A0) before the sign, for infinity as well.
  EXPECT_EQ(NumberFormat::getPercentInstance(kEs).format(0.256), "26\xC2\xA0%");
  EXPECT_EQ(NumberFormat::getPercentInstance(kEs).format(-INFINITY), "-\xE2\x88\x9E\xC2\xA0%");
}

TEST(NumberFormat, Setters) {
  NumberFormat f = NumberFormat::getNumberInstance(kEn);
  f.setMinimumFractionDigits(2);
  EXPECT_EQ(f.format(1.0), "1.00");
  EXPECT_EQ(f.format(0.0), "0.00");
  EXPECT_EQ(f.format(1.23456), "1.235");
  EXPECT_EQ(f.format(7LL), "7.00");
  // A maximum below the current minimum of 2 pulls the minimum down with it, so 1.0 shows one
  // digit and not two.
  f.setMaximumFractionDigits(1);
  EXPECT_EQ(f.format(1.0), "1.0");
  // A negative count acts as zero.
  f.setMaximumFractionDigits(-5);
  EXPECT_EQ(f.format(1.6), "2");
  f.setMinimumFractionDigits(4);  // raises the maximum
  EXPECT_EQ(f.format(0.123456), "0.1235");
  f.setGroupingUsed(false);
  EXPECT_EQ(f.format(1234567LL), "1234567.0000");
}

TEST(NumberFormat, IntegersAndBigIntegers) {
  NumberFormat en = NumberFormat::getNumberInstance(kEn);
  // The magnitude of LLONG_MIN is one more than LLONG_MAX, so negating it as a long long would
  // overflow.
  EXPECT_EQ(en.format(LLONG_MIN), "-9,223,372,036,854,775,808");
  EXPECT_EQ(en.format(0LL), "0");
  // These 25 digits fit neither 64 bits nor the precision of a double; they must be grouped as
  // text.
  EXPECT_EQ(en.format(BigInteger("-1234567890123456789012345")),
            "-1,234,567,890,123,456,789,012,345");
  EXPECT_EQ(en.format(BigInteger("0")), "0");
  EXPECT_EQ(en.format(BigInteger::ONE), "1");
  EXPECT_EQ(en.format(BigInteger::ZERO), "0");
  EXPECT_EQ(NumberFormat::getPercentInstance(kEn).format(BigInteger("12")), "1,200%");
  EXPECT_EQ(NumberFormat::getNumberInstance(kPt).format(BigInteger("1000000")), "1.000.000");
}

TEST(NumberFormat, EmptyHandleThrowsFirst) {
  NumberFormat empty;
  // NaN and infinity have texts of their own, so they show that the check for an empty handle
  // comes before the branch for special values.
  for (double v : {1.0, double(NAN), double(INFINITY)}) {
    try {
      empty.format(v);
      ADD_FAILURE() << "no exception";
    } catch (const droid::NullPointerException& e) {
      EXPECT_STREQ(e.what(), "NumberFormat");
    }
  }
  EXPECT_THROW(empty.format(1LL), droid::NullPointerException);
  EXPECT_THROW(empty.format(BigInteger::ONE), droid::NullPointerException);
}

TEST(BigInteger, FromText) {
  EXPECT_EQ(BigInteger("007").digits, "7");
  EXPECT_FALSE(BigInteger("007").negative);
  // Zero has a single form: leading zeros and the minus sign both go, leaving "0" and not
  // negative.
  EXPECT_EQ(BigInteger("-000").digits, "0");
  EXPECT_FALSE(BigInteger("-000").negative);
  EXPECT_EQ(BigInteger("+12").digits, "12");
  EXPECT_TRUE(BigInteger("-5").negative);
  EXPECT_EQ(BigInteger(std::string(300, '9')).digits.size(), 300u);
  EXPECT_EQ(BigInteger::ONE.digits, "1");
  EXPECT_EQ(BigInteger::ZERO.digits, "0");
  // The parser neither trims blanks nor accepts separators, a second sign or a radix prefix. The
  // last entry is the Arabic-Indic digit one, refused because just ASCII digits count.
  for (const char* bad : {"", "+", "-", " 12", "12 ", "1_000", "--1", "12a", "0x10", "\xD9\xA1"}) {
    try {
      BigInteger b(bad);
      ADD_FAILURE() << bad;
    } catch (const droid::NumberFormatException& e) {
      EXPECT_EQ(e.what(), std::string("For input string: \"") + bad + "\"");
    }
  }
}

TEST(Collator, Strengths) {
  Collator c = Collator::getInstance(kEn);
  EXPECT_EQ(c.strength, 2);
  EXPECT_FALSE(c.digitsAsNumbers);
  EXPECT_EQ(c.compare("a", "b"), -1);
  EXPECT_EQ(c.compare("b", "a"), 1);
  EXPECT_EQ(c.compare("abc", "abc"), 0);
  EXPECT_EQ(c.compare("a", "A"), -1);         // tertiary: case counts, lower first
  EXPECT_EQ(c.compare("\xC3\xA9", "f"), -1);  // é sorts with e, not after z
  // Digits compare as characters here, and '1' sorts before '9'. With digitsAsNumbers, further
  // down, 10 is greater than 9.
  EXPECT_EQ(c.compare("item10", "item9"), -1);
  c.strength = 1;
  EXPECT_EQ(c.compare("a", "A"), 0);
  EXPECT_EQ(c.compare("e", "\xC3\xA9"), -1);
  // Strength 0 looks at base letters alone, so both the accent and the case of É are ignored;
  // strength 1 still told e from é.
  c.strength = 0;
  EXPECT_EQ(c.compare("e", "\xC3\x89"), 0);
  c.digitsAsNumbers = true;
  EXPECT_EQ(c.compare("item10", "item9"), 1);
  EXPECT_EQ(Collator::getInstance(Locale("")).compare("z", "a"), 1);
  c.strength = -1;  // any value but 0 and 1 compares like tertiary
  c.digitsAsNumbers = false;
  EXPECT_EQ(c.compare("a", "A"), -1);
}

TEST(Collator, IdenticalStrengthBreaksTiesByCodeUnits) {
  Collator c = Collator::getInstance(kEn);
  const std::string composed = "\xC3\xA9";     // U+00E9
  const std::string decomposed = "e\xCC\x81";  // e + U+0301
  EXPECT_EQ(c.compare(composed, decomposed), 0);
  c.strength = 3;
  EXPECT_EQ(c.compare(composed, decomposed), 1);  // 0x00E9 > 'e'
  EXPECT_EQ(c.compare(decomposed, composed), -1);
  EXPECT_EQ(c.compare(composed, composed), 0);
}

TEST(Collator, SortsOnManyThreads) {
  std::vector<std::thread> threads;
  // Each thread writes its own int. A std::vector<bool> packs its elements into shared words, so
  // neighbouring writes would race.
  std::vector<int> ok(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &ok] {
      Collator c = Collator::getInstance(t % 2 ? kPt : kEn);
      std::vector<std::string> names = {"zeta", "\xC3\x81gua", "beta", "alfa", "Beta"};
      // Repeating the sort keeps the comparisons of the four threads overlapping for longer.
      for (int i = 0; i < 200; ++i) {
        std::sort(names.begin(), names.end(),
                  [&c](const std::string& a, const std::string& b) { return c.compare(a, b) < 0; });
      }
      ok[t] = names == std::vector<std::string>{"\xC3\x81gua", "alfa", "beta", "Beta", "zeta"};
    });
  }
  // Joining first makes the threads' writes to ok visible here and keeps ok alive while they use
  // it.
  for (auto& th : threads) th.join();
  EXPECT_EQ(ok, std::vector<int>(4, 1));
}

}  // namespace
