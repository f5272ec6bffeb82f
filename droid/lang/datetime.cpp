// Date and time text. Local time comes from the C library's time zone (TZ);
// names and short times of languages that are not built in come from ICU.

#include "droid/lang/datetime.h"

#include <time.h>
#include <unicode/udat.h>

#include <array>
#include <cerrno>
#include <optional>
#include <vector>

#include "droid/lang/casemap.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/numbers.h"
#include "droid/lang/paths.h"
#include "droid/lang/unicode.h"

namespace droid::jtime {

namespace {

// The length of a UTC day without leap seconds; isoInstant splits an instant with it into a day
// count and the milliseconds within that day.
constexpr long long kMillisPerDay = 86400000;

// Division rounded down, where C++ rounds towards zero, so that instants before 1970 fall in the
// right second or day. floorDiv(-1, 1000) starts with q = 0, finds a remainder with unlike signs
// and returns -1. It pairs with floorMod: a == floorDiv(a, b) * b + floorMod(a, b) for positive b.
long long floorDiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

struct Date {
  long long year;
  int month;  // 1-12
  int day;    // 1-31
};

// The proleptic Gregorian date of a day count from 1970-01-01, in 400-year eras
// counted from 0000-03-01.
Date civilFromDays(long long days) {
  // 719468 is the number of days from 0000-03-01 to 1970-01-01. Starting the year in March puts
  // the leap day at its end, so month lengths before it do not depend on the year. Day 0 gives era
  // 4, doe 135080, yoe 369, doy 306 and mp 10, hence 1970-01-01.
  const long long z = days + 719468;
  const long long era = floorDiv(z, 146097);
  const long long doe = z - era * 146097;                                       // 0..146096
  // Takes out the leap days passed so far in the era before dividing by 365; without these
  // corrections the last days of a leap year would be counted into the next year.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // 0..399
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // 0..365
  // Five months from March on have 153 days together (31+30+31+30+31), so this integer formula
  // finds the month without a table. The next line uses the inverse formula to get the first day
  // of that month.
  const long long mp = (5 * doy + 2) / 153;  // 0..11, March first
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February are months 10 and 11 of the March-based year, so they belong to the
  // following calendar year.
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// The remainder that goes with floorDiv, in 0..b-1 for a positive b: floorMod(-1, 1000) is 999.
long long floorMod(long long a, long long b) {
  const long long r = a % b;
  return r < 0 ? r + b : r;
}

// The inverse of civilFromDays, with the same March-based year and the same offset: 1970-01-01
// becomes year 1969, doy 306, doe 135080 and returns 0. The month must be 1-12, since it enters
// the formula unchecked.
long long daysFromCivil(long long year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const long long era = floorDiv(year, 400);
  const long long yoe = year - era * 400;
  const long long doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Decimal text with at least width digits; longer numbers are not cut. The minus sign does not
// count towards the width, so pad(-5, 4) is "-0005".
std::string pad(long long v, int width) {
  // Negating as unsigned keeps the smallest long long defined, whose magnitude does not fit the
  // signed type.
  unsigned long long magnitude =
      v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  char digits[24];
  int n = 0;
  // Digits are gathered from the lowest up and written out backwards below. The do-while gives 0
  // its one digit.
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::string out;
  out.reserve(static_cast<size_t>(width > n ? width : n) + 1);
  if (v < 0) out.push_back('-');
  for (int i = n; i < width; ++i) out.push_back('0');
  while (n > 0) out.push_back(digits[--n]);
  return out;
}

// An instant broken down into local wall time, the form that formatCivil and the short time work
// from. The month counts from 1, so name lists are read at month - 1, while dayOfWeek is used as
// an index directly.
struct Civil {
  int year;
  int month;
  int day;
  int hour;
  int minute;
  int second;
  int millisecond;
  int dayOfWeek;  // 0 is Sunday
  int offsetMinutes;
};

Civil localCivil(long long instant) {
  // Rounding down keeps seconds and milliseconds consistent before 1970: instant -1 is second -1
  // with millisecond 999, not second 0 with a negative rest.
  const long long seconds = floorDiv(instant, 1000);
  const time_t t = static_cast<time_t>(seconds);
  tm local{};
  tzset();  // a change of TZ is seen by the next call
  // localtime_r need not read TZ by itself, which is why tzset comes first. A null result means
  // that the C library could not represent the time; errno then supplies the text of the
  // exception.
  if (localtime_r(&t, &local) == nullptr) {
    throw IllegalArgumentException("localtime_r: " + core::lastErrorText(errno));
  }
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(floorMod(instant, 1000)),
          local.tm_wday,
          static_cast<int>(local.tm_gmtoff / 60)};
}

// The lists hold 12 months and 7 weekdays, Sunday first. formatCivil indexes them without a bounds
// check, so a new language must fill all of them.
struct Names {
  std::vector<std::string> months;
  std::vector<std::string> shortMonths;
  std::vector<std::string> weekdays;
  std::vector<std::string> shortWeekdays;
  std::string am;
  std::string pm;
};

// Built on the first call, which C++ makes safe between threads, and kept for the life of the
// program, so the returned reference stays valid.
const Names& englishNames() {
  static const Names names{
      {"January", "February", "March", "April", "May", "June", "July", "August", "September",
       "October", "November", "December"},
      {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
      {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
      {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
      "AM",
      "PM"};
  return names;
}

const Names& portugueseNames() {
  static const Names names{{"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho",
                            "agosto", "setembro", "outubro", "novembro", "dezembro"},
                           {"jan.", "fev.", "mar.", "abr.", "mai.", "jun.", "jul.", "ago.", "set.",
                            "out.", "nov.", "dez."},
                           {"domingo", "segunda-feira", "terça-feira", "quarta-feira",
                            "quinta-feira", "sexta-feira", "sábado"},
                           {"dom.", "seg.", "ter.", "qua.", "qui.", "sex.", "sáb."},
                           "AM",
                           "PM"};
  return names;
}

const Names& spanishNames() {
  static const Names names{
      {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre",
       "octubre", "noviembre", "diciembre"},
      {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sept", "oct", "nov", "dic"},
      {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"},
      {"dom", "lun", "mar", "mié", "jue", "vie", "sáb"},
      "a.\u00A0m.",
      "p.\u00A0m."};
  return names;
}

// A date formatter of the locale, closed when it goes out of scope. Each call
// makes its own: ICU formatters are not shared between threads.
class Formatter {
 public:
  // The constructor does not throw when ICU fails: it leaves the handle null and keeps the status.
  // Callers must test get(); icuNames answers with empty texts, formatShortTime with an exception.
  Formatter(UDateFormatStyle time, UDateFormatStyle date, const std::string& localeId) {
    UErrorCode status = U_ZERO_ERROR;
    format_ = udat_open(time, date, localeId.c_str(), u"UTC", -1, nullptr, 0, &status);
    if (U_FAILURE(status)) {
      if (format_ != nullptr) udat_close(format_);
      format_ = nullptr;
      status_ = status;
    }
  }
  ~Formatter() {
    if (format_ != nullptr) udat_close(format_);
  }
  // A copy would hold the same handle and close it a second time.
  Formatter(const Formatter&) = delete;
  Formatter& operator=(const Formatter&) = delete;

  UDateFormat* get() const { return format_; }
  UErrorCode status() const { return status_; }

 private:
  UDateFormat* format_ = nullptr;
  UErrorCode status_ = U_ZERO_ERROR;
};

// count symbols of one kind from index first; a missing one is the empty text.
std::vector<std::string> icuNames(const Formatter& formatter, UDateFormatSymbolType type, int first,
                                  int count) {
  // The result has count entries even if the formatter is null or a symbol fails, so callers may
  // index it without checking its size.
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::string text;
    if (formatter.get() != nullptr) {
      UChar buffer[80];
      UErrorCode status = U_ZERO_ERROR;
      const int32_t n = udat_getSymbols(formatter.get(), type, first + i, buffer, 80, &status);
      // A name of exactly 80 units fills the buffer without a terminator, which ICU reports as a
      // warning, not a failure. It is still usable because the length is passed on; a longer name
      // is a failure and stays empty.
      if (U_SUCCESS(status) && n > 0 && n <= 80) {
        text = jstr::fromU16(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), n));
      }
    }
    out.push_back(std::move(text));
  }
  return out;
}

Names namesFor(const Locale& locale) {
  const std::string language = locale.getLanguage();
  // The root locale has an empty language and takes the English names. The built-in languages
  // return here before a formatter is opened.
  if (language.empty() || language == "en") return englishNames();
  if (language == "pt") return portugueseNames();
  if (language == "es") return spanishNames();
  const Formatter formatter(UDAT_DEFAULT, UDAT_DEFAULT, core::icuLocaleName(locale));
  Names names;
  // The stand-alone forms serve both 'M' and 'L', as formatCivil treats these letters alike.
  names.months = icuNames(formatter, UDAT_STANDALONE_MONTHS, 0, 12);
  names.shortMonths = icuNames(formatter, UDAT_STANDALONE_SHORT_MONTHS, 0, 12);
  // ICU counts weekdays from 1, Sunday first.
  names.weekdays = icuNames(formatter, UDAT_STANDALONE_WEEKDAYS, 1, 7);
  names.shortWeekdays = icuNames(formatter, UDAT_STANDALONE_SHORT_WEEKDAYS, 1, 7);
  std::vector<std::string> ampm = icuNames(formatter, UDAT_AM_PMS, 0, 2);
  names.am = std::move(ampm[0]);
  names.pm = std::move(ampm[1]);
  return names;
}

// The offset is in minutes east of UTC. For -210 the parts are "-", 03 and 30: "X" and "XX" give
// "-0330", "XXX" gives "-03:30", "ZZZZ" gives "GMT-03:30" and "O" gives "GMT-3:30".
std::string offsetText(int offset, int count, char letter) {
  // The sign is kept apart from the hours because an offset of -30 has hour 0, which could not
  // carry it.
  const char* sign = offset < 0 ? "-" : "+";
  const int magnitude = offset < 0 ? -offset : offset;
  const int h = magnitude / 60;
  const int m = magnitude % 60;
  const std::string hh = pad(h, 2);
  const std::string mm = pad(m, 2);
  switch (letter) {
    case 'X':
      // Zero is the one case where 'X' and 'x' differ: 'X' writes "Z", 'x' goes on to "+00" or a
      // longer form.
      if (offset == 0) return "Z";
      [[fallthrough]];
    case 'x':
      // The single-letter form leaves out zero minutes: 120 gives "+02", 330 gives "+0530".
      if (count == 1) return sign + hh + (m != 0 ? mm : "");
      if (count == 2 || count == 4) return sign + hh + mm;
      return sign + hh + ":" + mm;
    case 'Z':
      if (count <= 3) return sign + hh + mm;
      if (count == 4) return "GMT" + (sign + hh) + ":" + mm;
      return sign + hh + ":" + mm;
    default:  // 'O'
      if (offset == 0) return "GMT";
      if (count == 1) return "GMT" + (sign + std::to_string(h)) + (m != 0 ? ":" + mm : "");
      return "GMT" + (sign + hh) + ":" + mm;
  }
}

// The first UTF-16 unit of a name, upper-cased with the locale (the narrow form).
std::string narrowName(const std::string& name, const Locale& locale) {
  const std::u16string units = jstr::toU16(name);
  if (units.empty()) return {};
  return jstr::toUpperCase(jstr::fromU16(units.substr(0, 1)), locale);
}

[[noreturn]] void incompleteLiteral(const std::string& pattern) {
  throw IllegalArgumentException("Pattern ends with an incomplete string literal: " + pattern);
}

// Scans the pattern once from left to right: quoted text is copied, a run of one letter becomes a
// field whose length selects the form, and other characters are copied as they are. An error in
// the pattern throws, and the text built so far is lost.
std::string formatCivil(const std::string& pattern, const Locale& locale, const Civil& c) {
  std::optional<Names> names;
  // Names are looked up at the first field that needs them and then reused, so a purely numeric
  // pattern such as "HH:mm" opens no ICU formatter.
  auto name = [&]() -> const Names& {
    if (!names) names = namesFor(locale);
    return *names;
  };
  const long long millisOfDay =
      c.hour * 3600000LL + c.minute * 60000LL + c.second * 1000LL + c.millisecond;
  const long long nanosOfSecond = c.millisecond * 1000000LL;

  std::string out;
  const size_t n = pattern.size();
  size_t i = 0;
  while (i < n) {
    const char ch = pattern[i];
    // Two quotes in a row stand for one quote, both outside and inside quoted text: at nine
    // o'clock "h 'o''clock'" gives "9 o'clock".
    if (ch == '\'') {
      if (i + 1 == n) incompleteLiteral(pattern);
      if (pattern[i + 1] == '\'') {
        out.push_back('\'');
        i += 2;
        continue;
      }
      ++i;
      for (;;) {
        if (i == n) incompleteLiteral(pattern);
        if (pattern[i] == '\'') {
          if (i + 1 < n && pattern[i + 1] == '\'') {
            out.push_back('\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out.push_back(pattern[i++]);
      }
      continue;
    }
    // The ASCII ranges keep the test independent of the C locale. Bytes of non-ASCII UTF-8
    // characters fall outside them and are copied one by one at the end of the loop, so the
    // characters survive.
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) {
      size_t end = i;
      while (end < n && pattern[end] == ch) ++end;
      const int count = static_cast<int>(end - i);
      i = end;
      switch (ch) {
        case 'y':
        case 'u':
          if (count == 2) {
            // The last two digits of the year. The remainder of a negative year is negative in
            // C++, so year -1 is brought from -1 to 99.
            long long yy = c.year % 100;
            if (yy < 0) yy += 100;
            out += pad(yy, 2);
          } else {
            out += pad(c.year, count);
          }
          break;
        case 'M':
        case 'L':
          if (count <= 2) {
            out += pad(c.month, count);
          } else if (count == 3) {
            out += name().shortMonths[c.month - 1];
          } else if (count == 4) {
            out += name().months[c.month - 1];
          } else {
            out += narrowName(name().months[c.month - 1], locale);
          }
          break;
        case 'd':
          out += pad(c.day, count);
          break;
        case 'D':
          // Day of the year as a difference of day counts, which takes leap days into account:
          // 2024-03-01 is 60 days after 2024-01-01 and gives 61.
          out +=
              pad(daysFromCivil(c.year, c.month, c.day) - daysFromCivil(c.year, 1, 1) + 1, count);
          break;
        case 'E':
          if (count <= 3) {
            out += name().shortWeekdays[c.dayOfWeek];
          } else if (count == 4) {
            out += name().weekdays[c.dayOfWeek];
          } else {
            out += narrowName(name().weekdays[c.dayOfWeek], locale);
          }
          break;
        case 'a':
          out += c.hour >= 12 ? name().pm : name().am;
          break;
        case 'H':
          out += pad(c.hour, count);
          break;
        case 'k':
          // 'k' runs 1-24, 'K' 0-11 and 'h' 1-12: midnight is 24, 0 and 12, and 13:00 is 13, 1 and
          // 1.
          out += pad(c.hour == 0 ? 24 : c.hour, count);
          break;
        case 'K':
          out += pad(c.hour % 12, count);
          break;
        case 'h':
          out += pad(c.hour % 12 == 0 ? 12 : c.hour % 12, count);
          break;
        case 'm':
          out += pad(c.minute, count);
          break;
        case 's':
          out += pad(c.second, count);
          break;
        case 'S': {
          // Padding to nine digits keeps the leading zeros of the fraction, which is then cut, not
          // rounded: 45 ms is "045000000", so "SSS" gives "045" and "S" gives "0".
          const std::string fraction = pad(nanosOfSecond, 9);
          if (count <= 9) {
            out.append(fraction, 0, static_cast<size_t>(count));
          } else {
            out += fraction;
            out.append(static_cast<size_t>(count - 9), '0');
          }
          break;
        }
        case 'n':
          out += pad(nanosOfSecond, count);
          break;
        case 'N':
          out += pad(millisOfDay * 1000000LL, count);
          break;
        case 'A':
          out += pad(millisOfDay, count);
          break;
        case 'O':
        case 'X':
        case 'x':
        case 'Z':
          out += offsetText(c.offsetMinutes, count, ch);
          break;
        default:
          // A letter meant literally must be quoted, as in "yyyy-MM-dd'T'HH:mm"; a bare T ends
          // here.
          throw IllegalArgumentException(std::string("Unknown pattern letter: ") + ch);
      }
      continue;
    }
    // These are refused only outside quotes, as the quote branch above has already consumed quoted
    // ones.
    if (ch == '#' || ch == '[' || ch == ']' || ch == '{' || ch == '}') {
      throw IllegalArgumentException(std::string("Pattern includes reserved character: '") + ch +
                                     "'");
    }
    out.push_back(ch);
    ++i;
  }
  return out;
}

}  // namespace

std::string isoInstant(long long instant) {
  // Pure integer arithmetic in UTC, without the C library or TZ. Instant -1 splits into day -1 and
  // 86399999 ms and gives "1969-12-31T23:59:59.999Z".
  const long long days = floorDiv(instant, kMillisPerDay);
  const long long ms = floorMod(instant, kMillisPerDay);
  const Date date = civilFromDays(days);
  std::string out;
  // Only the plus sign is added here; pad writes the minus of a negative year itself, so year -1
  // becomes "-0001".
  if (date.year >= 10000) out.push_back('+');
  out += pad(date.year, 4);
  out += '-';
  out += pad(date.month, 2);
  out += '-';
  out += pad(date.day, 2);
  out += 'T';
  out += pad(ms / 3600000, 2);
  out += ':';
  out += pad(ms / 60000 % 60, 2);
  out += ':';
  out += pad(ms / 1000 % 60, 2);
  if (ms % 1000 != 0) {
    out += '.';
    out += pad(ms % 1000, 3);
  }
  out += 'Z';
  return out;
}

TimeOfDay localTime(long long instant) {
  const Civil c = localCivil(instant);
  return {c.hour, c.minute, c.second};
}

std::string formatPattern(const std::string& pattern, const Locale& locale, long long instant) {
  return formatCivil(pattern, locale, localCivil(instant));
}

std::string formatShortTime(const Locale& locale, long long instant) {
  const std::string language = locale.getLanguage();
  const Civil c = localCivil(instant);
  // The root locale is written like Portuguese here, although namesFor gives it English names.
  // Only the English pattern below needs names, for its AM or PM.
  if (language.empty() || language == "pt") return formatCivil("HH:mm", locale, c);
  if (language == "es") return formatCivil("H:mm", locale, c);
  if (language == "en") return formatCivil("h:mm a", locale, c);

  // The local wall time, seconds cleared, formatted as if it were UTC.
  const Formatter formatter(UDAT_SHORT, UDAT_NONE, core::icuLocaleName(locale));
  if (formatter.get() == nullptr) {
    throw IllegalArgumentException(std::string("udat_open: ") + u_errorName(formatter.status()));
  }
  // The formatter was opened for UTC, so feeding it the wall time as UTC makes ICU print the hour
  // found by localCivil and apply no zone of its own. 09:05 on 1970-01-02 is 86400 + 32700
  // seconds, or 119100000 ms.
  const double wall = (static_cast<double>(daysFromCivil(c.year, c.month, c.day)) * 86400.0 +
                       c.hour * 3600.0 + c.minute * 60.0) *
                      1000.0;
  UChar buffer[64];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = udat_format(formatter.get(), wall, buffer, 64, nullptr, &status);
  // A result of fewer than two units is refused even when ICU reports success; text too long for
  // the buffer arrives as a failure status.
  if (U_FAILURE(status) || n < 2 || n > 64) {
    throw IllegalArgumentException(std::string("udat_format: ") + u_errorName(status));
  }
  return jstr::fromU16(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), n));
}

}  // namespace droid::jtime
