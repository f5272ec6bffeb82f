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
  return false;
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
    if (res.ec == std::errc::result_out_of_range) {
      // Too large or too small for a double: the digits before the point
      // (from the first non-zero one) plus the exponent decide which.
      std::string_view body = s.substr(skip);
      std::size_t e = body.find_first_of("eE");
      long long exponent = 0;
      if (e != std::string_view::npos) {
        std::string_view digits = body.substr(e + 1);
        bool minus = !digits.empty() && digits[0] == '-';
        if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
        for (char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 1LL << 40);
        if (minus) exponent = -exponent;
      }
      std::string_view whole = body.substr(0, std::min(e, body.find('.')));
      std::size_t first = whole.find_first_not_of('0');
      long long n =
          first == std::string_view::npos ? 0 : static_cast<long long>(whole.size() - first);
      double magnitude = exponent + n > 0 ? HUGE_VAL : 0.0;
      out = negative ? -magnitude : magnitude;
      return true;
    }
  }
  std::string_view body = s;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body == "NaN") {
    out = std::nan("");
    return true;
  }
  if (body == "Infinity") {
    out = negative ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  return false;
}

bool equalsIgnoreCaseText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

std::string doubleText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  bool negative = sci[0] == '-';
  if (negative) sci.remove_prefix(1);
  std::size_t e = sci.find('e');
  std::string digits;
  for (std::size_t i = 0; i < e; ++i) {
    if (sci[i] != '.') digits += sci[i];
  }
  int exponent = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                  exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const double m = std::fabs(value);
  std::string out = negative ? "-" : "";
  if (m >= 1e-3 && m < 1e7) {
    int point = exponent + 1;
    if (point <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-point), '0');
      out += digits;
    } else {
      std::string intPart = digits.substr(0, std::min<std::size_t>(point, digits.size()));
      intPart.append(static_cast<std::size_t>(point) - intPart.size(), '0');
      std::string frac =
          digits.size() > static_cast<std::size_t>(point) ? digits.substr(point) : "";
      out += intPart + "." + (frac.empty() ? "0" : frac);
    }
  } else {
    out += digits[0];
    out += '.';
    out += digits.size() > 1 ? digits.substr(1) : "0";
    out += 'E';
    out += std::to_string(exponent);
  }
  return out;
}

}  // namespace droid::detail
