/*
 * Checks the date formatter against fixed instants: ISO text for the whole 64-bit range, pattern
 * letters, localized names and short times. Instants are epoch milliseconds, mostly built from a
 * UTC date by a helper, and the expected strings are what a clock in the test's zone shows. That
 * zone is the process-wide TZ variable, so the fixture sets it before a test and removes it
 * afterwards, and a test that needs another zone replaces it before formatting.
 */
#include "droid/lang/datetime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "droid/lang/exceptions.h"

namespace {

using droid::Locale;
using droid::jtime::formatPattern;
using droid::jtime::formatShortTime;
using droid::jtime::isoInstant;

// The instant of a UTC date and time.
long long utc(int year, int month, int day, int hour, int minute, int second, int ms) {
  // Zeroing the struct clears the fields that are not set below. tm_year counts from 1900 and
  // tm_mon from 0, hence the two subtractions.
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // The milliseconds are added after scaling, so they move forward in time even before 1970: year
  // 1500 with ms 5 is a negative whole second plus 5.
  return static_cast<long long>(timegm(&t)) * 1000 + ms;
}

// Each test names its zone as a POSIX TZ string, so no zone database is needed.
class LocalTime : public ::testing::Test {
 protected:
  // The last argument lets a test overwrite the zone that SetUp chose. POSIX offsets count hours
  // west of UTC, so "<-03>3" is three hours behind and "<+0530>-5:30" is ahead.
  static void zone(const char* tz) { setenv("TZ", tz, 1); }
  void SetUp() override { zone("<-03>3"); }
  void TearDown() override { unsetenv("TZ"); }

  // Tuesday 2024-03-05 09:07:04.120 three hours behind UTC.
  const long long tuesday = utc(2024, 3, 5, 12, 7, 4, 120);
};

TEST(IsoInstant, WholeRange) {
  EXPECT_EQ(isoInstant(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(isoInstant(1), "1970-01-01T00:00:00.001Z");
  // The fraction is left out when it is zero and takes three digits otherwise.
  EXPECT_EQ(isoInstant(1500), "1970-01-01T00:00:01.500Z");
  // Instants before 1970 need floor division: -1 is second -1 plus 999 ms, whereas truncation
  // would give second 0.
  EXPECT_EQ(isoInstant(-1), "1969-12-31T23:59:59.999Z");
  EXPECT_EQ(isoInstant(253402300799999), "9999-12-31T23:59:59.999Z");
  // Years above 9999 carry a plus sign. Year 0 exists, and the millisecond before it falls in year
  // -0001.
  EXPECT_EQ(isoInstant(253402300800000), "+10000-01-01T00:00:00Z");
  EXPECT_EQ(isoInstant(-62167219200000), "0000-01-01T00:00:00Z");
  EXPECT_EQ(isoInstant(-62167219200001), "-0001-12-31T23:59:59.999Z");
  // At the ends of the range there is no room to negate or shift the value. The remainder is
  // floored here too: a number ending in 808 below zero leaves 192 ms.
  EXPECT_EQ(isoInstant(LLONG_MIN), "-292275055-05-16T16:47:04.192Z");
  EXPECT_EQ(isoInstant(LLONG_MAX), "+292278994-08-17T07:12:55.807Z");
  EXPECT_EQ(isoInstant(utc(2024, 2, 29, 23, 59, 59, 0)), "2024-02-29T23:59:59Z");
}

TEST_F(LocalTime, EnglishPatternLetters) {
  const Locale en("en");
  // The letter count picks the width or the style of a field. The local time is 09:07:04.120, so
  // the second of the day is 9*3600 + 7*60 + 4 = 32824, which gives A and N their digits; day 65
  // is 31 + 29 + 5 in a leap year.
  const std::pair<const char*, const char*> cases[] = {
      {"yyyy-MM-dd", "2024-03-05"},
      {"yy", "24"},
      {"y", "2024"},
      {"yyyyy", "02024"},
      {"uuuu", "2024"},
      {"M", "3"},
      {"MM", "03"},
      {"MMM", "Mar"},
      {"MMMM", "March"},
      {"MMMMM", "M"},
      {"LLLL", "March"},
      {"d", "5"},
      {"D", "65"},
      {"DDD", "065"},
      {"E", "Tue"},
      {"EEE", "Tue"},
      {"EEEE", "Tuesday"},
      {"EEEEE", "T"},
      {"a", "AM"},
      {"H", "9"},
      {"HH", "09"},
      {"h", "9"},
      {"K", "9"},
      {"k", "9"},
      {"m", "7"},
      {"ss", "04"},
      {"S", "1"},
      {"SSS", "120"},
      {"SSSSSS", "120000"},
      {"SSSSSSSSSSS", "12000000000"},
      {"n", "120000000"},
      {"N", "32824120000000"},
      {"A", "32824120"},
      {"X", "-03"},
      {"XX", "-0300"},
      {"XXX", "-03:00"},
      {"x", "-03"},
      {"Z", "-0300"},
      {"ZZZZ", "GMT-03:00"},
      {"ZZZZZ", "-03:00"},
      {"O", "GMT-3"},
      {"OOOO", "GMT-03:00"},
      {"dd/MM, HH:mm", "05/03, 09:07"},
      {"'at' HH", "at 09"},
      {"''", "'"},
      {"'o''clock'", "o'clock"},
      {"h 'h' é", "9 h é"},
  };
  for (const auto& [pattern, expected] : cases) {
    EXPECT_EQ(formatPattern(pattern, en, tuesday), expected) << pattern;
  }
  // The broken-down time has to agree with the formatted one, so 12:07:04 UTC reads as hour 9
  // here.
  const droid::jtime::TimeOfDay t = droid::jtime::localTime(tuesday);
  EXPECT_EQ(t.hour, 9);
  EXPECT_EQ(t.minute, 7);
  EXPECT_EQ(t.second, 4);
}

TEST_F(LocalTime, PortugueseAndSpanishNames) {
  const Locale pt("pt-BR");
  EXPECT_EQ(formatPattern("MMM|MMMM|E|EEEE|a", pt, tuesday), "mar.|março|ter.|terça-feira|AM");
  // 9 March 2024 is a Saturday, so the narrow form is the first letter of its Portuguese name.
  EXPECT_EQ(formatPattern("EEEEE", Locale("pt"), utc(2024, 3, 9, 12, 0, 0, 0)), "S");
  const Locale es("es");
  EXPECT_EQ(formatPattern("MMM|MMMM|E|EEEE|a", es, tuesday), "mar|marzo|mar|martes|a.\u00A0m.");
  // Four hours later it is 13:07 local time, which flips the day period.
  EXPECT_EQ(formatPattern("a", es, tuesday + 4 * 3600000LL), "p.\u00A0m.");
}

TEST_F(LocalTime, OtherLanguagesFromIcu) {
  const Locale de("de-DE");
  EXPECT_EQ(formatPattern("MMMM EEEE", de, tuesday), "März Dienstag");
  EXPECT_EQ(formatPattern("LLLL", Locale("ru"), tuesday), "март");  // stand-alone form
  // 7 March 2024 is a Thursday.
  EXPECT_EQ(formatPattern("EEEEE", Locale("tr"), utc(2024, 3, 7, 12, 0, 0, 0)),
            "P");  // Perşembe, first unit upper-cased
  // 00:05 UTC on the 6th is still 21:05 on the 5th in this zone.
  EXPECT_EQ(formatShortTime(de, utc(2024, 3, 6, 0, 5, 0, 0)), "21:05");
}

TEST_F(LocalTime, HoursAroundMidnightAndNoon) {
  const Locale en("en");
  // 00:30 local time, where the four hour letters differ: H runs 0-23, k 1-24, K 0-11 and h 1-12.
  const long long halfPastMidnight = utc(2024, 3, 5, 3, 30, 0, 0);
  EXPECT_EQ(formatPattern("H k K h a", en, halfPastMidnight), "0 24 0 12 AM");
  const long long halfPastNoon = utc(2024, 3, 5, 15, 30, 0, 0);
  EXPECT_EQ(formatPattern("H k K h a", en, halfPastNoon), "12 12 0 12 PM");
}

TEST_F(LocalTime, ZoneOffsets) {
  const Locale en("en");
  // With a zero offset, capital X prints "Z" while small x keeps the digits, and O drops the
  // offset entirely.
  zone("UTC0");
  EXPECT_EQ(formatPattern("X|x|Z|ZZZZ|ZZZZZ|O|OOOO", en, tuesday),
            "Z|+00|+0000|GMT+00:00|+00:00|GMT|GMT");
  // X adds minutes when they are not zero. 12:07 UTC plus 5:30 is 17:37.
  zone("<+0530>-5:30");
  EXPECT_EQ(formatPattern("X|XX|XXX|O|OO|HH:mm", en, tuesday),
            "+0530|+0530|+05:30|GMT+5:30|GMT+05:30|17:37");
  // A zone with daylight saving: the offset of the date itself.
  zone("EST5EDT,M3.2.0,M11.1.0");
  // 5 March comes before the second Sunday of the month, when this zone changes its clocks, so
  // standard time applies; July has the summer offset.
  EXPECT_EQ(formatPattern("HH:mm O", en, tuesday), "07:07 GMT-5");
  EXPECT_EQ(formatPattern("HH:mm O", en, utc(2024, 7, 1, 12, 0, 0, 0)), "08:00 GMT-4");
}

TEST_F(LocalTime, PatternFailures) {
  const Locale en("en");
  // Returns the message of the refusal, or a marker text when the pattern was accepted, so both
  // outcomes compare as strings.
  auto failure = [&](const std::string& pattern) {
    try {
      formatPattern(pattern, en, tuesday);
    } catch (const droid::IllegalArgumentException& e) {
      return std::string(e.what());
    }
    return std::string("no failure");
  };
  EXPECT_EQ(failure("q"), "Unknown pattern letter: q");
  EXPECT_EQ(failure("HH Y"), "Unknown pattern letter: Y");
  EXPECT_EQ(failure("[HH]"), "Pattern includes reserved character: '['");
  EXPECT_EQ(failure("#"), "Pattern includes reserved character: '#'");
  EXPECT_EQ(failure("HH 'h"), "Pattern ends with an incomplete string literal: HH 'h");
  EXPECT_EQ(failure("HH'"), "Pattern ends with an incomplete string literal: HH'");
  EXPECT_EQ(failure("'[#]' HH"), "no failure");  // quoted text is copied
}

TEST_F(LocalTime, ShortTime) {
  // Seconds are cut off, not rounded: 12:05:59.999 stays at minute 05.
  const long long morning = utc(2024, 3, 5, 12, 5, 59, 999);
  const long long evening = utc(2024, 3, 6, 0, 5, 0, 0);
  EXPECT_EQ(formatShortTime(Locale("pt-BR"), morning), "09:05");
  EXPECT_EQ(formatShortTime(Locale::ROOT, morning), "09:05");
  EXPECT_EQ(formatShortTime(Locale("es"), morning), "9:05");
  EXPECT_EQ(formatShortTime(Locale("en-US"), morning), "9:05 AM");
  EXPECT_EQ(formatShortTime(Locale("en"), evening), "9:05 PM");
  EXPECT_EQ(formatShortTime(Locale("en"), utc(2024, 3, 5, 15, 30, 0, 0)), "12:30 PM");
}

TEST_F(LocalTime, InstantsFarFromNow) {
  zone("UTC0");
  const Locale en("en");
  // No lower limit at 1601 here.
  EXPECT_EQ(formatPattern("yyyy-MM-dd HH:mm:ss.SSS E", en, utc(1500, 1, 1, 0, 0, 0, 5)),
            "1500-01-01 00:00:00.005 Mon");
  EXPECT_EQ(formatPattern("yyyy-MM-dd HH:mm:ss.SSS", en, -1), "1969-12-31 23:59:59.999");
  EXPECT_EQ(formatPattern("y", en, LLONG_MIN), "-292275055");
  // The two-digit year is a floored remainder: -5 modulo 100 is 95, not 05.
  EXPECT_EQ(formatPattern("yy", en, utc(-5, 6, 1, 0, 0, 0, 0)), "95");
}

}  // namespace
