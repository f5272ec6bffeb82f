#pragma once
// Format strings with the platform's Formatter rules over JSON values:
// argument indices ("%2$s", "%<s"), flags, width, precision and the
// conversions b h s c d o x e f g a n % (upper-case forms included).
// Separators follow the locale; digits are always ASCII. Failures are
// IllegalArgumentException "java.util.<FormatException class>: <detail>".

#include <string>
#include <vector>

#include "droid/data/json.h"
#include "droid/lang/system.h"

namespace droid::jstr {

std::string formatv(const Locale& locale, const std::string& format, const std::vector<Obj>& args);

}  // namespace droid::jstr
