#pragma once
// Instants (milliseconds since 1970-01-01T00:00:00Z) as text: the ISO-8601
// instant in UTC, and local date and time by the platform's pattern letters
// ("dd/MM HH:mm") with the month and weekday names of a locale.

#include <string>

#include "droid/lang/system.h"

namespace droid::jtime {

struct TimeOfDay {
  int hour;    // 0-23
  int minute;  // 0-59
  int second;  // 0-59
};

// "1970-01-01T00:00:01.500Z"; the millisecond part only when it is not 0; years
// of 10000 and more get "+". Defined for every long long.
std::string isoInstant(long long instant);

// The time of day of the instant in the local time zone (TZ).
TimeOfDay localTime(long long instant);

// The instant in local time written by the pattern. Failures are
// IllegalArgumentException: an unknown letter ("Unknown pattern letter: q"), a
// reserved character, or an unclosed quoted text.
std::string formatPattern(const std::string& pattern, const Locale& locale, long long instant);

// The short time of day for the locale: "09:05" (pt and the root locale),
// "9:05" (es), "9:05 AM" (en), the locale's own short form for others.
std::string formatShortTime(const Locale& locale, long long instant);

}  // namespace droid::jtime
