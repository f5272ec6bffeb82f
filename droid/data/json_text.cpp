// Number and text conversions of the JSON code. The common shapes (plain
// ASCII integers and decimals) are handled here directly; everything else
// goes through the string library's number text.

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>

#include "droid/data/json_impl.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/numbers.h"

namespace droid::detail {

namespace {

bool isAscii(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

int digitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// The platform's integer parser over ASCII text: a sign, then digits of the
// radix, accumulated negatively so that the minimum value parses.
bool parseAsciiLong(std::string_view s, int radix, long long& out) {
  if (s.empty()) return false;
  std::size_t i = 0;
  bool negative = false;
  long long limit = -LLONG_MAX;
  if (s[0] == '-') {
    negative = true;
    limit = LLONG_MIN;
    i = 1;
  } else if (s[0] == '+') {
    i = 1;
  }
  if (i == s.size()) return false;
  const long long multmin = limit / radix;
  long long acc = 0;
  for (; i < s.size(); ++i) {
    int digit = digitValue(static_cast<unsigned char>(s[i]));
    if (digit >= radix || acc < multmin) return false;
    acc *= radix;
    if (acc < limit + digit) return false;
    acc -= digit;
  }
  out = negative ? acc : -acc;
  return true;
}

// A plain decimal literal: sign, digits with at most one point, an optional
// exponent; no suffix, no white space.
bool isPlainDecimal(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == n;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

bool parseLongText(std::string_view text, int radix, long long& out) {
  if (isAscii(text)) return parseAsciiLong(text, radix, out);
  // Digits of other scripts count too, as the string library reads them.
  try {
    out = jstr::parseLong(std::string(text), radix);
    return true;
  } catch (const NumberFormatException&) {
    return false;
  }
}

bool parseDoubleText(std::string_view text, double& out) {
  std::string_view s(text);
  // Only a sign, a digit, a point, NaN or Infinity can begin a literal.
  std::size_t lead = 0;
  while (lead < s.size() && static_cast<unsigned char>(s[lead]) <= 0x20) ++lead;
  if (lead == s.size()) return false;
  switch (s[lead]) {
    case '+':
    case '-':
    case '.':
    case 'N':
    case 'I':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      break;
    default:
      return false;
  }
  if (isPlainDecimal(s)) {
    bool negative = s[0] == '-';
    std::size_t skip = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    double value = 0;
    auto res = std::from_chars(s.data() + skip, s.data() + s.size(), value);
    if (res.ec == std::errc() && res.ptr == s.data() + s.size()) {
      out = negative ? -value : value;
      return true;
    }
  }
  // Everything else (suffixes, hexadecimal, NaN, Infinity, out of range).
  return core::parseJavaDouble(std::string(text), out);
}

bool equalsIgnoreCaseText(const std::string& a, const std::string& b) {
  if (isAscii(a) && isAscii(b)) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
  }
  return jstr::equalsIgnoreCase(a, b);
}

std::string doubleText(double value) { return jstr::valueOf(value); }

}  // namespace droid::detail
