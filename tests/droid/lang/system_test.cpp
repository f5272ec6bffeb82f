/*
 * Covers locales, clocks, memory helpers, random numbers and decimal rounding, mostly by comparing
 * results with fixed expected values. The default locale is read from the environment once per
 * process, so those tests run in forked children with their own variables. The clock tests work in
 * this process and freeze a shared test clock, which they must reset before they end or later
 * tests would see frozen time. The rounding tests rest on the exact binary value of a double,
 * which can lie just below the decimal written in the source.
 */
#include "droid/lang/system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/subprocess.h"

namespace {

using droid::Locale;

TEST(Locale, Constants) {
  EXPECT_EQ(Locale::ROOT.tag, "");
  EXPECT_EQ(Locale::ROOT.getLanguage(), "");
  EXPECT_EQ(Locale::ROOT.getCountry(), "");
  EXPECT_EQ(Locale::ENGLISH.tag, "en");
  EXPECT_EQ(Locale::ENGLISH.getCountry(), "");
  EXPECT_EQ(Locale::US.tag, "en-US");
  EXPECT_EQ(Locale::US.getLanguage(), "en");
  EXPECT_EQ(Locale::US.getCountry(), "US");
  EXPECT_EQ(Locale("pt", "").tag, "pt");
  EXPECT_EQ(Locale("EN_us").tag, "EN_us");  // kept as given
}

TEST(Locale, LanguageAndCountry) {
  struct Case {
    const char* tag;
    const char* language;
    const char* country;
  };
  // In these rows the country is two letters or three digits, and four-letter subtags such as Hant
  // are skipped on the way to it. Another kind of subtag ends the search, so en-abc-US and en--US
  // have no country. A bare "und" gives an empty language, but "UND" and "und-US" keep it. Case
  // changes touch ASCII letters only: the two bytes of the accented letter in the last row stay as
  // they are.
  const Case cases[] = {
      {"pt-BR", "pt", "BR"},
      {"pt_br", "pt", "BR"},
      {"en_us", "en", "US"},
      {"EN-us", "en", "US"},
      {"zh-Hant-TW", "zh", "TW"},
      {"es-419", "es", "419"},
      {"sr-Latn", "sr", ""},
      {"de-CH-1996", "de", "CH"},
      {"en-abc-US", "en", ""},
      {"und", "", ""},
      {"und-US", "und", "US"},
      {"UND", "und", ""},
      {"english", "english", ""},
      {"-US", "", "US"},
      {"en--US", "en", ""},
      {"en-", "en", ""},
      {"x-Abcd-Efgh-fr", "x", "FR"},
      {"en-1a", "en", ""},
      {"en-12", "en", ""},
      {"en-\xC3\xA9\xC3\xA9", "en", ""},
      {"\xC3\x89N-us", "\xC3\x89n", "US"},
  };
  for (const Case& c : cases) {
    Locale locale(c.tag);
    EXPECT_EQ(locale.getLanguage(), c.language) << c.tag;
    EXPECT_EQ(locale.getCountry(), c.country) << c.tag;
  }
}

TEST(Locale, Subtags) {
  using V = std::vector<std::string>;
  EXPECT_EQ(droid::core::subtags("zh-Hant-TW"), (V{"zh", "Hant", "TW"}));
  EXPECT_EQ(droid::core::subtags("en--US"), (V{"en", "", "US"}));
  EXPECT_EQ(droid::core::subtags("en-"), (V{"en", ""}));
  // Splitting yields one piece more than there are separators, so even empty text gives one empty
  // subtag.
  EXPECT_EQ(droid::core::subtags(""), (V{""}));
}

TEST(Locale, TagFromPosixValue) {
  // The encoding after '.' and the modifier after '@' are dropped, and the underscore becomes a
  // hyphen.
  EXPECT_EQ(droid::core::localeTagFromPosix("pt_BR.UTF-8@x"), "pt-BR");
  EXPECT_EQ(droid::core::localeTagFromPosix("de_DE@euro"), "de-DE");
  EXPECT_EQ(droid::core::localeTagFromPosix("fr"), "fr");
  EXPECT_EQ(droid::core::localeTagFromPosix("C"), "en-US");
  EXPECT_EQ(droid::core::localeTagFromPosix("C.UTF-8"), "en-US");
  EXPECT_EQ(droid::core::localeTagFromPosix("POSIX"), "en-US");
  EXPECT_EQ(droid::core::localeTagFromPosix(""), "en-US");
}

// Each call forks, because a default cached by one combination would otherwise answer for the
// next. A null argument unsets the variable, while "" leaves it set but empty.
std::string defaultTagWith(const char* all, const char* messages, const char* lang) {
  auto r = testing_support::runInChild({{"LC_ALL", all}, {"LC_MESSAGES", messages}, {"LANG", lang}},
                                       [] { return Locale::getDefault().tag; });
  EXPECT_EQ(r.status, 0);
  return r.output;
}

TEST(Locale, DefaultFollowsEnvironmentPrecedence) {
  EXPECT_EQ(defaultTagWith("es_ES.UTF-8", "de_DE", "fr_FR"), "es-ES");
  // An empty LC_ALL is passed over like an unset one, whereas "C" further down counts as a choice
  // and hides the variables after it.
  EXPECT_EQ(defaultTagWith("", "pt_BR.UTF-8@x", "fr_FR"), "pt-BR");
  EXPECT_EQ(defaultTagWith(nullptr, nullptr, "fr_FR.UTF-8"), "fr-FR");
  EXPECT_EQ(defaultTagWith(nullptr, nullptr, nullptr), "en-US");
  EXPECT_EQ(defaultTagWith("C", "pt_BR", "pt_BR"), "en-US");
  EXPECT_EQ(defaultTagWith(nullptr, "POSIX", nullptr), "en-US");
}

TEST(Locale, DefaultIsReadOnceAndCopied) {
  auto r = testing_support::runInChild({{"LC_ALL", "pt_BR.UTF-8"}}, [] {
    Locale first = Locale::getDefault();
    // Changing the returned object must not reach the cached default, and the new environment
    // value must not be read either; "pt-BR" at the end proves both.
    first.tag = "changed";
    setenv("LC_ALL", "de_DE", 1);
    return Locale::getDefault().tag;
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "pt-BR");
}

TEST(Clocks, MonotonicAndWallClock) {
  const long long up = droid::SystemClock::uptimeMillis();
  const long long nano = droid::System::nanoTime();
  const long long real = droid::SystemClock::elapsedRealtime();
  droid::SystemClock::sleep(20);
  // Only lower bounds are checked, since a busy machine may sleep longer than asked. The 20 ms
  // correspond to 20000000 ns.
  EXPECT_GE(droid::SystemClock::uptimeMillis() - up, 20);
  EXPECT_GE(droid::System::nanoTime() - nano, 20000000);
  EXPECT_GE(droid::SystemClock::elapsedRealtime() - real, 20);
  EXPECT_GE(up, 0);
  // After 2020-01-01 and before 2100-01-01.
  const long long wall = droid::System::currentTimeMillis();
  EXPECT_GT(wall, 1577836800000LL);
  EXPECT_LT(wall, 4102444800000LL);
}

TEST(Clocks, SleepOfNothingReturnsAtOnce) {
  const long long start = droid::System::nanoTime();
  droid::SystemClock::sleep(0);
  droid::SystemClock::sleep(-5);
  EXPECT_LT(droid::System::nanoTime() - start, 5000000);
}

TEST(Clocks, TestUptimeReplacesTheClock) {
  droid::SystemClock::setUptimeForTesting(1000);
  EXPECT_EQ(droid::SystemClock::uptimeMillis(), 1000);
  // Sleeping does not move a frozen clock; only an explicit advance does, from 1000 to 1250.
  droid::SystemClock::sleep(2);
  EXPECT_EQ(droid::SystemClock::uptimeMillis(), 1000);
  droid::SystemClock::advanceUptimeForTesting(250);
  EXPECT_EQ(droid::SystemClock::uptimeMillis(), 1250);
  droid::SystemClock::resetUptimeForTesting();
  droid::SystemClock::advanceUptimeForTesting(1000000000);  // no effect on the real clock
  EXPECT_LT(droid::SystemClock::uptimeMillis(), 1000000000);
}

TEST(Clocks, TestElapsedTimeIsFrozenApartFromUptime) {
  droid::SystemClock::setUptimeForTesting(1000);
  droid::SystemClock::setElapsedForTesting(50000);
  droid::SystemClock::advanceElapsedForTesting(1200);
  EXPECT_EQ(droid::SystemClock::elapsedRealtime(), 51200);
  EXPECT_EQ(droid::SystemClock::uptimeMillis(), 1000);
  // Resetting the elapsed clock must leave the uptime frozen at 1000, which shows that the two
  // overrides are separate.
  droid::SystemClock::resetElapsedForTesting();
  EXPECT_EQ(droid::SystemClock::uptimeMillis(), 1000);
  const long long real = droid::SystemClock::elapsedRealtime();
  droid::SystemClock::sleep(3);
  EXPECT_GT(droid::SystemClock::elapsedRealtime(), real);
  droid::SystemClock::resetUptimeForTesting();
}

TEST(Arraycopy, OverlappingRanges) {
  char buffer[] = "abcdef";
  // The target overlaps the end of the source. A plain front-to-back byte copy would reread what
  // it had just written and give "ababab"; the next call overlaps the other way round.
  droid::System::arraycopy(buffer, buffer + 2, 4);
  EXPECT_STREQ(buffer, "ababcd");
  droid::System::arraycopy(buffer + 2, buffer, 4);
  EXPECT_STREQ(buffer, "abcdcd");
  // Null pointers are accepted when the length is zero; the check is simply that the call returns.
  droid::System::arraycopy(nullptr, nullptr, 0);
}

TEST(LargePageMemory, AlignedWritableAndRefusedForOddSizes) {
  for (std::size_t pages : {1u, 3u}) {
    const std::size_t bytes = pages * droid::core::kLargePage;
    auto* p = static_cast<unsigned char*>(droid::core::largePageMemory(bytes));
    ASSERT_NE(p, nullptr) << pages;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % droid::core::kLargePage, 0u);
    // Writable from the first byte to the last.
    std::memset(p, 0x5A, bytes);
    EXPECT_EQ(p[0], 0x5A);
    EXPECT_EQ(p[bytes / 2], 0x5A);
    EXPECT_EQ(p[bytes - 1], 0x5A);
    droid::core::releaseLargePageMemory(p);
  }
  // Sizes that are not a positive whole number of large pages are refused with null rather than
  // rounded up.
  EXPECT_EQ(droid::core::largePageMemory(0), nullptr);
  EXPECT_EQ(droid::core::largePageMemory(droid::core::kLargePage + 4096), nullptr);
}

TEST(Random, RangeAndConcurrentDraws) {
  for (int i = 0; i < 10000; ++i) {
    const double r = droid::jmath::random();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
  // Each thread fills its own vector, so the generator is the only thing they share. Both are
  // joined before the results are merged, and a value drawn twice would leave the set smaller than
  // 4000.
  std::vector<double> a(2000), b(2000);
  std::thread t1([&] {
    for (double& v : a) v = droid::jmath::random();
  });
  std::thread t2([&] {
    for (double& v : b) v = droid::jmath::random();
  });
  t1.join();
  t2.join();
  std::set<double> all(a.begin(), a.end());
  all.insert(b.begin(), b.end());
  EXPECT_EQ(all.size(), 4000u);
}

TEST(HypotInt, TruncatesAndSaturates) {
  EXPECT_EQ(droid::jmath::hypotInt(3, 4), 5);
  // The root of 2, about 1.41, is cut to 1.
  EXPECT_EQ(droid::jmath::hypotInt(1, 1), 1);
  EXPECT_EQ(droid::jmath::hypotInt(-3, 0), 3);
  // The true length is about 3.04e9, beyond the int range, so the result is held at the largest
  // int.
  EXPECT_EQ(droid::jmath::hypotInt(INT32_MIN, INT32_MIN), 2147483647);
  EXPECT_EQ(droid::jmath::hypotInt(INT32_MAX, 0), 2147483647);
}

}  // namespace

namespace {

using droid::jmath::bigDecimalPlainString;
using droid::jmath::roundHalfUp;
using droid::jmath::roundSignificantHalfUp;

TEST(Rounding, HalfUpOnTheExactValue) {
  EXPECT_EQ(roundHalfUp(2.675, 2), 2.67);  // the double lies just below 2.675
  // 0.125 is exact in binary and therefore a real tie, which goes away from zero; the negative
  // case mirrors it.
  EXPECT_EQ(roundHalfUp(0.125, 2), 0.13);
  EXPECT_EQ(roundHalfUp(-0.125, 2), -0.13);
  // Negative places round to the left of the decimal point: -1 means whole tens.
  EXPECT_EQ(roundHalfUp(123.5, -1), 120.0);
  EXPECT_EQ(roundHalfUp(125.0, -1), 130.0);
  EXPECT_EQ(roundHalfUp(0.5, 0), 1.0);
  EXPECT_EQ(roundHalfUp(-0.5, 0), -1.0);
  EXPECT_EQ(roundHalfUp(1e300, 2), 1e300);
  EXPECT_EQ(roundHalfUp(9.995, 2), 9.99);
  EXPECT_EQ(roundHalfUp(99.5, 0), 100.0);
  EXPECT_EQ(roundHalfUp(5e-324, 400), 5e-324);
  // INT32_MIN cannot be negated within an int, so this place count is a boundary case of its own.
  EXPECT_EQ(roundHalfUp(1.0, INT32_MIN), 0.0);
  const double negativeZero = roundHalfUp(-0.004, 2);
  EXPECT_EQ(negativeZero, 0.0);
  // -0.0 compares equal to 0.0, so only the sign bit can show that the minus sign was dropped.
  EXPECT_FALSE(std::signbit(negativeZero));
}

TEST(Rounding, SignificantDigits) {
  EXPECT_EQ(roundSignificantHalfUp(123456, 2), 120000.0);
  EXPECT_EQ(roundSignificantHalfUp(0.0012345, 3), 0.00123);
  // The carry adds a digit: 9.96 rounds to 10 at two significant digits.
  EXPECT_EQ(roundSignificantHalfUp(9.96, 2), 10.0);
  EXPECT_EQ(roundSignificantHalfUp(2.675, 3), 2.67);
  // A digit count of zero or less returns the value unrounded, though a negative zero still loses
  // its sign.
  EXPECT_EQ(roundSignificantHalfUp(0.1, 0), 0.1);
  EXPECT_EQ(roundSignificantHalfUp(-7.25, -3), -7.25);
  EXPECT_FALSE(std::signbit(roundSignificantHalfUp(-0.0, 0)));
}

TEST(Rounding, PlainDecimalText) {
  // Twenty places reveal the binary value of 0.1, which lies slightly above one tenth.
  EXPECT_EQ(bigDecimalPlainString(0.1, 20), "0.10000000000000000555");
  // The tie goes up to 3; rounding half to even, as printf commonly does, would give 2.
  EXPECT_EQ(bigDecimalPlainString(2.5, 0), "3");
  EXPECT_EQ(bigDecimalPlainString(-2.5, 0), "-3");
  // The text is padded with zeros to the requested places, even for zero.
  EXPECT_EQ(bigDecimalPlainString(0, 3), "0.000");
  EXPECT_EQ(bigDecimalPlainString(-0.0001, 2), "0.00");
  EXPECT_EQ(bigDecimalPlainString(123.5, -1), "120");
  EXPECT_EQ(bigDecimalPlainString(1.005, 2), "1.00");
  EXPECT_EQ(bigDecimalPlainString(1e21, 0), "1000000000000000000000");
  EXPECT_EQ(bigDecimalPlainString(0.004, 4), "0.0040");
  EXPECT_EQ(bigDecimalPlainString(-12.34, 1), "-12.3");
  EXPECT_EQ(bigDecimalPlainString(999.96, 1), "1000.0");
}

TEST(Rounding, NonFiniteValuesThrow) {
  const double values[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
  for (double v : values) {
    // Each of the three functions is tried with each value. The failure line is reached only if
    // the call returns, and an unrelated exception type would escape the handler and fail the
    // test.
    for (int which = 0; which < 3; ++which) {
      try {
        if (which == 0) roundHalfUp(v, 2);
        if (which == 1) roundSignificantHalfUp(v, 2);
        if (which == 2) bigDecimalPlainString(v, 2);
        ADD_FAILURE() << "no failure for " << which;
      } catch (const droid::NumberFormatException& e) {
        EXPECT_STREQ(e.what(), "Infinite or NaN");
      }
    }
  }
}

}  // namespace
