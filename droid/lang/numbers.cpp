/*
 * Converts between texts and numbers with the platform's rules: parsing and printing of int, long,
 * float and double, plus the decimal digits, rounding and grouping that formatting builds on.
 * Parsing a floating-point text first checks the whole syntax by hand, then gives the bare number
 * body to std::from_chars. Printing runs the other way, from std::to_chars digits to a digit
 * string with a decimal exponent, which is then laid out as plain or scientific text. Locale
 * symbols come from fixed rules for a few languages and from ICU for the rest. Apart from one
 * per-thread buffer in exactDecimal, the functions work on locals and their arguments.
 */
#include "droid/lang/numbers.h"

#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/lang/unicode.h"

namespace droid {
namespace {

// The shortest round-trip digits of a finite, non-zero magnitude, kept on
// the stack: digits[0..count) with the point at `exponent` (as in Decimal).
struct ShortDigits {
  // Not null-terminated. A double needs at most 17 shortest digits, so 24 is enough.
  char digits[24];
  int count = 0;
  int exponent = 0;
};

// Works on F itself, since the shortest digits depend on the type: 0.1f gives "1", while the same
// value widened to double would need many more digits. The magnitude must be finite and non-zero.
// Example: 12.5 prints as "1.25e+01", which becomes digits "125" with exponent 2.
template <typename F>
void shortestDigits(F magnitude, ShortDigits& out) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  const char* p = buf;
  int n = 0;
  for (; p < r.ptr && *p != 'e'; ++p) {
    if (*p != '.') out.digits[n++] = *p;
  }
  while (n > 1 && out.digits[n - 1] == '0') --n;
  int exp = 0;
  bool negative = false;
  if (p < r.ptr) {
    ++p;
    if (p < r.ptr && (*p == '+' || *p == '-')) negative = *p++ == '-';
    for (; p < r.ptr; ++p) exp = exp * 10 + (*p - '0');
  }
  out.count = n;
  // The scientific form has one digit before the point, but here the point stands before the first
  // digit, hence the extra 1.
  out.exponent = (negative ? -exp : exp) + 1;
}

}  // namespace

namespace core {
namespace {

// Scientific text [-]d[.ddd]e(+|-)xx to a decimal in normal form.
Decimal fromScientific(const char* begin, const char* end) {
  Decimal d;
  const char* p = begin;
  bool negative = false;
  if (p < end && *p == '-') {
    negative = true;
    ++p;
  }
  std::string digits;
  digits.reserve(static_cast<size_t>(end - p));
  // A zero value never gets its digits stored; the Decimal then keeps its initial digits and
  // exponent and takes only the sign.
  bool nonZero = false;
  for (; p < end && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') continue;
    nonZero |= *p != '0';
    digits.push_back(*p);
  }
  int exp = 0;
  if (p < end) {
    ++p;
    bool expNegative = false;
    if (p < end && (*p == '+' || *p == '-')) {
      expNegative = *p == '-';
      ++p;
    }
    for (; p < end && *p >= '0' && *p <= '9'; ++p) exp = exp * 10 + (*p - '0');
    if (expNegative) exp = -exp;
  }
  d.negative = negative;
  if (nonZero) {
    d.digits = std::move(digits);
    // Same shift of the point as in shortestDigits: "7.500e-01" gives digits "7500" and exponent
    // 0, and the strip then leaves "75", that is 0.75.
    d.exponent = exp + 1;
    stripTrailingZeros(d);
  }
  return d;
}

// The value must be finite. Zero skips the digit search, which needs a non-zero magnitude, yet
// still takes its sign from signbit, so -0.0 stays negative.
template <typename F>
Decimal shortestOf(F value) {
  Decimal d;
  const F magnitude = std::fabs(value);
  if (magnitude != 0) {
    ShortDigits digits;
    shortestDigits(magnitude, digits);
    d.digits.assign(digits.digits, static_cast<size_t>(digits.count));
    d.exponent = digits.exponent;
  }
  d.negative = std::signbit(value);
  return d;
}

}  // namespace

Decimal shortestDecimal(double value) { return shortestOf(value); }
Decimal shortestDecimal(float value) { return shortestOf(value); }

// Gives every digit of the binary value, not the shortest ones: to_chars is asked for at least as
// many digits as the expansion has, so nothing is rounded, and the surplus zeros are stripped
// afterwards. Example: 0.75 is 3 * 2^-2, so e2 is -2, leadingUpper is 1 and the precision is 3;
// "7.500e-01" becomes "75" with exponent 0. The value must be finite.
Decimal exactDecimal(double value) {
  // Reused by later calls on the same thread; the digits are copied into the Decimal before
  // returning. The largest precision below, 780, fits with the point and exponent to spare.
  thread_local char buf[1200];
  double magnitude = std::fabs(value);
  Decimal d;
  if (magnitude != 0) {
    // value = m * 2^e2 with m odd; the expansion ends at the digit of 10^e2
    // when e2 < 0, so its significant digits are (leading decimal exponent) - e2 + 1.
    int binaryExponent = 0;
    std::frexp(magnitude, &binaryExponent);  // magnitude < 2^binaryExponent
    uint64_t bits = std::bit_cast<uint64_t>(magnitude);
    // The sign bit is already clear because magnitude came from fabs, so the shift leaves the
    // exponent field alone.
    int biased = static_cast<int>(bits >> 52);
    uint64_t m = bits & ((uint64_t{1} << 52) - 1);
    int e2;
    // Subnormal values have no implicit leading bit and share one fixed exponent; normal ones get
    // the bit added back, and 1075 is the exponent bias 1023 plus the 52 fraction bits.
    if (biased == 0) {
      e2 = -1074;
    } else {
      m |= uint64_t{1} << 52;
      e2 = biased - 1075;
    }
    // Moving the trailing zero bits into e2 makes m odd, which keeps the requested precision close
    // to the real digit count. m cannot be zero here, since magnitude is not.
    int tz = std::countr_zero(m);
    e2 += tz;
    // An upper estimate of the leading decimal exponent. Erring high only costs a few zeros that
    // are stripped later, while erring low would make to_chars round.
    int leadingUpper = static_cast<int>(std::ceil(binaryExponent * 0.30102999566398120)) + 1;
    int precision = e2 >= 0 ? leadingUpper : leadingUpper - e2;
    if (precision < 0) precision = 0;
    // The longest exact expansion of a double has 767 significant digits, so this cap cuts nothing
    // off.
    if (precision > 780) precision = 780;
    auto r =
        std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, precision);
    d = fromScientific(buf, r.ptr);
  }
  d.negative = std::signbit(value);
  return d;
}

Decimal integerDecimal(long long value) {
  Decimal d;
  d.negative = value < 0;
  // Negating in unsigned arithmetic also works for the smallest long long, whose magnitude has no
  // signed counterpart.
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
  d.digits.assign(buf, r.ptr);
  // An integer has its point after the last digit, so the exponent is the digit count: 1200 starts
  // as "1200" with exponent 4 and is stripped to "12" with exponent 4. Dropping trailing zeros
  // leaves the exponent alone.
  d.exponent = static_cast<int>(r.ptr - buf);
  stripTrailingZeros(d);
  return d;
}

// An empty digit string also counts as zero.
bool isZero(const Decimal& d) {
  for (char c : d.digits) {
    if (c != '0') return false;
  }
  return true;
}

// Brings a decimal to normal form, with no zeros at either end. Despite the name it removes
// leading zeros too, and each of those lowers the exponent: "0012" with exponent 4 becomes "12"
// with exponent 2. Zero or empty digits become "0" with exponent 1. The sign is left as it is.
void stripTrailingZeros(Decimal& d) {
  size_t last = d.digits.find_last_not_of('0');
  if (last == std::string::npos) {
    d.digits = "0";
    d.exponent = 1;
    return;
  }
  d.digits.resize(last + 1);
  size_t first = d.digits.find_first_not_of('0');
  if (first > 0) {
    d.digits.erase(0, first);
    d.exponent -= static_cast<int>(first);
  }
}

// Keeps the first count digits and rounds the magnitude; the sign plays no part, so HalfUp moves
// ties away from zero. Any other mode sends ties to the even digit: for count 1, "25" gives "2",
// "35" gives "4" and "251" gives "3". A count of 0 can still round up to a single 1, while a
// negative count gives zero.
void roundDigits(Decimal& d, int count, Rounding mode) {
  if (d.digits.empty() || isZero(d)) return;
  // With no digit to drop, the decimal is returned untouched, which also guarantees that
  // digits[keep] below exists.
  if (count >= 0 && d.digits.size() <= static_cast<size_t>(count)) return;
  if (count < 0) {
    d.digits = "0";
    d.exponent = 1;
    return;
  }
  const size_t keep = static_cast<size_t>(count);
  const char r = d.digits[keep];
  bool up;
  if (mode == Rounding::HalfUp) {
    up = r >= '5';
  } else if (r != '5') {
    up = r > '5';
  } else {
    // A 5 is an exact tie only when nothing but zeros follows it. With keep 0 there is no last
    // digit, and it counts as even.
    bool sticky = d.digits.find_first_not_of('0', keep + 1) != std::string::npos;
    bool lastOdd = keep > 0 && ((d.digits[keep - 1] - '0') & 1) != 0;
    up = sticky || lastOdd;
  }
  d.digits.resize(keep);
  if (up) {
    // The carry turns trailing nines into zeros. If it runs off the front, a new leading 1 is put
    // in and the point moves: "995" kept to 2 digits becomes "100" with the exponent raised by 1,
    // then "1" after the strip.
    size_t i = keep;
    while (i > 0 && d.digits[i - 1] == '9') {
      d.digits[i - 1] = '0';
      --i;
    }
    if (i == 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    } else {
      ++d.digits[i - 1];
    }
  }
  // Reached when count is 0 and the value rounded down, since rounding up would have inserted a 1.
  if (d.digits.empty()) {
    d.digits = "0";
    d.exponent = 1;
    return;
  }
  stripTrailingZeros(d);
}

// Groups from the right, so only the first group may be short: "1234567" with size 3 gives groups
// of 1, 3 and 3. Expects integer digits alone, without sign or point. The minimum is the number of
// digits needed before the first separator: with size 3 and minimum 2, "1234" stays whole and
// "12345" is split.
std::string groupDigits(const std::string& digits, const std::string& separator, int size,
                        int minimum) {
  if (size < 1 ||
      digits.size() < static_cast<size_t>(size) + static_cast<size_t>(std::max(minimum, 0)))
    return digits;
  const size_t n = digits.size();
  const size_t group = static_cast<size_t>(size);
  size_t first = n % group;
  // When the length is a multiple of the size, the first group is a full one; otherwise the text
  // would begin with a separator.
  if (first == 0) first = group;
  std::string out;
  out.reserve(n + (n / group) * separator.size());
  out.append(digits, 0, first);
  for (size_t i = first; i < n; i += group) {
    out += separator;
    out.append(digits, i, group);
  }
  return out;
}

namespace {

enum class Special { None, NaN, Infinity };

// Result of the literal syntax check. The body is left in place inside the
// text; `order` tells the size of the value for the out-of-range rule: for a
// decimal body the value lies in [10^(order-1), 10^order), for a hexadecimal
// one in [2^(order-4), 2^order).
struct Literal {
  bool valid = false;
  bool negative = false;
  bool hex = false;
  Special special = Special::None;
  // Points into the parsed text, past the sign and any 0x prefix, neither of which from_chars
  // takes in full. The text must outlive the Literal.
  const char* body = nullptr;
  const char* bodyEnd = nullptr;
  long long order = 0;
};

inline bool isDec(char c) { return c >= '0' && c <= '9'; }
inline bool isHex(char c) { return isDec(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline bool isSuffix(char c) { return c == 'f' || c == 'F' || c == 'd' || c == 'D'; }

// Reads [sign] digits at p; false when there are no digits. The value saturates.
bool readExponent(const char*& p, const char* end, long long& value) {
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  if (p >= end || !isDec(*p)) return false;
  long long v = 0;
  for (; p < end && isDec(*p); ++p) {
    // Further digits are still consumed but no longer counted, so a very long exponent cannot
    // overflow and keeps a size far outside the range of a double.
    if (v < 1000000000LL) v = v * 10 + (*p - '0');
  }
  value = negative ? -v : v;
  return true;
}

// Scans digits with at most one point. Counts the integer digits from the
// first non-zero one and, when the integer part is zero, the fraction zeros
// before the first non-zero digit.
template <bool Hex>
bool scanSignificand(const char*& p, const char* end, long long& integerDigits,
                     long long& fractionZeros) {
  bool point = false;
  bool any = false;
  bool nonZero = false;
  integerDigits = 0;
  fractionZeros = 0;
  for (; p < end; ++p) {
    char c = *p;
    if (c == '.') {
      if (point) return false;
      point = true;
      continue;
    }
    if (!(Hex ? isHex(c) : isDec(c))) break;
    any = true;
    if (!point) {
      if (nonZero || c != '0') {
        nonZero = true;
        ++integerDigits;
      }
    } else if (!nonZero) {
      if (c == '0') {
        ++fractionZeros;
      } else {
        nonZero = true;
      }
    }
  }
  // At least one digit is required, so "5." and ".5" pass while "." alone does not.
  return any;
}

// Checks the whole text, after trimming characters up to 0x20, and records where the number body
// lies. Words such as "inf" that from_chars would accept never reach it, because a body must
// contain digits. Any early return leaves valid false.
Literal javaNumberSyntax(const std::string& text) {
  Literal lit;
  const char* b = text.data();
  const char* e = b + text.size();
  while (b < e && static_cast<unsigned char>(*b) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(e[-1]) <= 0x20) --e;
  if (b == e) return lit;
  if (*b == '+' || *b == '-') {
    lit.negative = *b == '-';
    ++b;
  }
  const size_t rest = static_cast<size_t>(e - b);
  if (rest == 3 && std::memcmp(b, "NaN", 3) == 0) {
    lit.special = Special::NaN;
    lit.valid = true;
    return lit;
  }
  if (rest == 8 && std::memcmp(b, "Infinity", 8) == 0) {
    lit.special = Special::Infinity;
    lit.valid = true;
    return lit;
  }
  long long integerDigits = 0;
  long long fractionZeros = 0;
  long long exp = 0;
  const char* p = b;
  if (rest >= 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) {
    p = b + 2;
    lit.body = p;
    lit.hex = true;
    if (!scanSignificand<true>(p, e, integerDigits, fractionZeros)) return lit;
    // The binary exponent is mandatory in a hexadecimal literal. It also keeps a type suffix apart
    // from the digits, since d and f are hexadecimal digits themselves: in "0x1p3f" the f can only
    // be the suffix.
    if (p >= e || (*p != 'p' && *p != 'P')) return lit;
    ++p;
    if (!readExponent(p, e, exp)) return lit;
    lit.bodyEnd = p;
    lit.order = integerDigits > 0 ? exp + 4 * integerDigits : exp - 4 * fractionZeros;
  } else {
    lit.body = p;
    if (!scanSignificand<false>(p, e, integerDigits, fractionZeros)) return lit;
    if (p < e && (*p == 'e' || *p == 'E')) {
      ++p;
      if (!readExponent(p, e, exp)) return lit;
    }
    lit.bodyEnd = p;
    // "12.5e3" has 2 integer digits and exponent 3, so order is 5 and the value lies in [10^4,
    // 10^5). "0.001" has 2 fraction zeros, so order is -2.
    lit.order = integerDigits > 0 ? exp + integerDigits : exp - fractionZeros;
  }
  // One suffix is accepted and has no effect on the type of the result. It lies beyond bodyEnd, so
  // from_chars does not see it.
  if (p < e && isSuffix(*p)) ++p;
  if (p != e) return lit;
  lit.valid = true;
  return lit;
}

// Reads straight into F, so a float is rounded once from the text rather than a second time from a
// double. Returns false on bad syntax and leaves out unchanged.
template <typename F>
bool parseJavaFloating(const std::string& text, F& out) {
  Literal lit = javaNumberSyntax(text);
  if (!lit.valid) return false;
  F value;
  if (lit.special == Special::NaN) {
    // The sign of a NaN text is dropped: "-NaN" gives the same value as "NaN".
    out = std::numeric_limits<F>::quiet_NaN();
    return true;
  }
  if (lit.special == Special::Infinity) {
    value = std::numeric_limits<F>::infinity();
  } else {
    auto r = std::from_chars(lit.body, lit.bodyEnd, value,
                             lit.hex ? std::chars_format::hex : std::chars_format::general);
    // from_chars reports overflow and underflow with the same error and leaves value unset, so
    // order tells them apart: "1e400" has order 401 and becomes infinity, "1e-400" has order -399
    // and becomes zero.
    if (r.ec == std::errc::result_out_of_range) {
      value = lit.order > 0 ? std::numeric_limits<F>::infinity() : F(0);
    } else if (r.ec != std::errc() || r.ptr != lit.bodyEnd) {
      return false;
    }
  }
  // The sign goes on last, so "-0" and a negative underflow give -0.0.
  out = std::copysign(value, lit.negative ? F(-1) : F(1));
  return true;
}

}  // namespace

bool parseJavaDouble(const std::string& text, double& out) { return parseJavaFloating(text, out); }
bool parseJavaFloat(const std::string& text, float& out) { return parseJavaFloating(text, out); }

}  // namespace core

// ---------------------------------------------------------------------------
// Locale symbols and names

namespace core {
namespace {

// Asks ICU for one number symbol of a locale; false when it has none.
bool icuSymbol(UNumberFormat* format, UNumberFormatSymbol which, std::string& out) {
  UChar buf[16];
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = unum_getSymbol(format, which, buf, 16, &status);
  // A symbol that fills the buffer exactly has no terminator, which is fine because the length is
  // passed on explicitly.
  if (U_FAILURE(status) || n <= 0 || n > 16) return false;
  out = jstr::fromU16(std::u16string_view(buf, static_cast<size_t>(n)));
  return true;
}

}  // namespace

// Starts from the default Symbols and overrides only what differs. On the ICU path just the two
// separators can change, and any failure there keeps the defaults, so the function always returns
// usable symbols without reporting an error.
Symbols symbolsFor(const Locale& locale) {
  Symbols s;
  const std::string language = locale.getLanguage();
  if (language.empty() || language == "en") return s;
  if (language == "pt") {
    s.decimalSeparator = ",";
    s.groupingSeparator = ".";
    return s;
  }
  if (language == "es") {
    s.decimalSeparator = ",";
    s.groupingSeparator = ".";
    // Used as the minimum of groupDigits, 2 leaves four-digit numbers ungrouped.
    s.minimumGroupingDigits = 2;
    s.spaceBeforePercent = true;
    return s;
  }
  // ICU objects are made and closed here: nothing is shared between threads.
  const std::string name = icuLocaleName(locale);
  UErrorCode status = U_ZERO_ERROR;
  UNumberFormat* format = unum_open(UNUM_DECIMAL, nullptr, 0, name.c_str(), nullptr, &status);
  if (U_FAILURE(status) || format == nullptr) {
    if (format) unum_close(format);
    return s;
  }
  std::string value;
  if (icuSymbol(format, UNUM_DECIMAL_SEPARATOR_SYMBOL, value)) s.decimalSeparator = value;
  if (icuSymbol(format, UNUM_GROUPING_SEPARATOR_SYMBOL, value)) s.groupingSeparator = value;
  unum_close(format);
  return s;
}

std::wstring windowsLocaleName(const Locale& locale) {
  const std::string& tag = locale.tag;
  if (tag.empty() || tag == "und") return std::wstring();
  return widen(tag);
}

// Turns a language tag into an ICU locale id, for example "pt-BR" or "pt_BR" into "pt_BR".
// Underscores are changed first because uloc_forLanguageTag splits on hyphens.
std::string icuLocaleName(const Locale& locale) {
  std::string tag = locale.tag;
  if (tag.empty() || tag == "und") return std::string();
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  char id[ULOC_FULLNAME_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  int32_t parsed = 0;
  int32_t n = uloc_forLanguageTag(tag.c_str(), id, sizeof id, &parsed, &status);
  // ICU can stop at a malformed subtag without an error, so the parsed length must cover the whole
  // tag. Otherwise the tag itself, with hyphens, is the result.
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || n <= 0 ||
      parsed != static_cast<int32_t>(tag.size())) {
    return tag;
  }
  return std::string(id, static_cast<size_t>(n));
}

}  // namespace core

namespace jstr {
namespace {

std::string quoted(const std::string& text) {
  std::string m = "For input string: \"";
  m += text;
  m += '"';
  return m;
}

std::string forInputString(const std::string& text, int radix) {
  std::string m = quoted(text);
  if (radix != 10) {
    m += " under radix ";
    m += std::to_string(radix);
  }
  return m;
}

// Uses the same 0x20 limit as the trimming in javaNumberSyntax, so it is true for exactly the
// texts that would be trimmed to nothing, the empty one included.
bool blankOnly(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 0x20) return false;
  }
  return true;
}

// Value of a decimal digit (category Nd) outside ASCII: its distance from the
// start of its digit range, modulo 10; -1 when the unit is no such digit.
int unicodeDigitValue(char16_t unit) {
  if (core::category(unit) != core::Category::Nd) return -1;
  const auto& ranges = core::rangesFor(core::categoryBit(core::Category::Nd));
  // Finds the first range that starts after the unit; the one before it is the only range that can
  // hold the unit. U+0665 is 5 past the range start U+0660, so its value is 5.
  auto it =
      std::upper_bound(ranges.begin(), ranges.end(), static_cast<char32_t>(unit),
                       [](char32_t cp, const core::CodePointRange& r) { return cp < r.first; });
  if (it == ranges.begin()) return -1;
  --it;
  if (unit > it->second) return -1;
  return static_cast<int>((unit - it->first) % 10);
}

// Digit value of one UTF-16 unit, or -1.
int digitValue(char16_t unit) {
  // Letters count from 10 to 35 whatever the radix; accumulate rejects values that are too large
  // for it. The full-width letters are handled here, the full-width digits by unicodeDigitValue.
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'z') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'Z') return unit - u'A' + 10;
  if (unit < 0x80) return -1;
  if (unit >= 0xFF21 && unit <= 0xFF3A) return unit - 0xFF21 + 10;
  if (unit >= 0xFF41 && unit <= 0xFF5A) return unit - 0xFF41 + 10;
  return unicodeDigitValue(unit);
}

bool isAscii(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Builds the number as a negative value, because the minimum of T has a larger magnitude than its
// maximum. For int in radix 10, "2147483648" fails at the last digit since -2147483640 is below
// -2147483647 + 8, while "-2147483648" has the lower limit and passes. A lone sign or empty input
// returns false.
template <typename T, typename Unit>
bool accumulate(const Unit* p, const Unit* end, int radix, T& result) {
  if (p == end) return false;
  bool negative = false;
  T limit = -std::numeric_limits<T>::max();
  if (*p == '-') {
    negative = true;
    limit = std::numeric_limits<T>::min();
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  if (p == end) return false;
  const T multmin = limit / radix;
  T acc = 0;
  for (; p < end; ++p) {
    int digit = digitValue(static_cast<char16_t>(*p));
    if (digit < 0 || digit >= radix) return false;
    // Must come before the multiplication, which could otherwise overflow.
    if (acc < multmin) return false;
    acc *= radix;
    // Written as limit + digit because acc - digit could itself overflow.
    if (acc < limit + digit) return false;
    acc -= digit;
  }
  result = negative ? acc : -acc;
  return true;
}

template <typename T>
T parseIntegral(const std::string& text, int radix) {
  // The radix is checked before the text, so a bad radix is reported even for a bad text, and the
  // division by radix in accumulate never meets zero.
  if (radix < 2) {
    throw NumberFormatException("radix " + std::to_string(radix) +
                                " less than Character.MIN_RADIX");
  }
  if (radix > 36) {
    throw NumberFormatException("radix " + std::to_string(radix) +
                                " greater than Character.MAX_RADIX");
  }
  T result = 0;
  bool ok;
  // ASCII bytes equal their UTF-16 units and can be read in place. Other texts are converted first
  // so that digits of other scripts are seen as whole units.
  if (isAscii(text)) {
    const char* b = text.data();
    ok = accumulate<T>(b, b + text.size(), radix, result);
  } else {
    std::u16string units = toU16(text);
    ok = accumulate<T>(units.data(), units.data() + units.size(), radix, result);
  }
  if (!ok) {
    throw NumberFormatException(forInputString(text, radix));
  }
  return result;
}

// The platform's text of a finite double or float from its shortest digits.
std::string javaFloatingString(const ShortDigits& d, bool negative, double magnitude) {
  char out[64];
  char* o = out;
  if (negative) *o++ = '-';
  const int n = d.count;
  const int e = d.exponent;
  // Plain notation covers 0.001 up to but not including 10^7; other magnitudes use scientific
  // notation. Both always show at least one digit after the point.
  if (magnitude >= 1e-3 && magnitude < 1e7) {
    // The value is below 1, and -e zeros separate the point from the digits: "123" with exponent
    // -2 gives "0.00123".
    if (e <= 0) {
      *o++ = '0';
      *o++ = '.';
      for (int i = 0; i < -e; ++i) *o++ = '0';
      std::memcpy(o, d.digits, static_cast<size_t>(n));
      o += n;
    } else {
      // The point falls inside or right after the digits, or beyond them, where zeros fill the
      // gap: "125" with exponent 2 gives "12.5", and "12" with exponent 4 gives "1200.0".
      if (n >= e) {
        std::memcpy(o, d.digits, static_cast<size_t>(e));
        o += e;
      } else {
        std::memcpy(o, d.digits, static_cast<size_t>(n));
        o += n;
        for (int i = n; i < e; ++i) *o++ = '0';
      }
      *o++ = '.';
      if (n > e) {
        std::memcpy(o, d.digits + e, static_cast<size_t>(n - e));
        o += n - e;
      } else {
        *o++ = '0';
      }
    }
  } else {
    *o++ = d.digits[0];
    *o++ = '.';
    if (n > 1) {
      std::memcpy(o, d.digits + 1, static_cast<size_t>(n - 1));
      o += n - 1;
    } else {
      *o++ = '0';
    }
    *o++ = 'E';
    // One digit stands before the point, so the printed exponent is one less than e. It carries no
    // plus sign or padding: 10^7 has e = 8 and gives "1.0E7".
    o = std::to_chars(o, out + sizeof out, e - 1).ptr;
  }
  return std::string(out, o);
}

template <typename F>
std::string floatingText(F value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  const bool negative = std::signbit(value);
  const F magnitude = std::fabs(value);
  // Zero must be answered here, because shortestDigits needs a non-zero magnitude.
  if (magnitude == 0) return negative ? "-0.0" : "0.0";
  ShortDigits digits;
  shortestDigits(magnitude, digits);
  return javaFloatingString(digits, negative, static_cast<double>(magnitude));
}

template <typename U>
std::string hexOf(U value) {
  char buf[20];
  auto r = std::to_chars(buf, buf + sizeof buf, value, 16);
  return std::string(buf, r.ptr);
}

}  // namespace

int parseInt(const std::string& text, int radix) { return parseIntegral<int>(text, radix); }

long long parseLong(const std::string& text, int radix) {
  return parseIntegral<long long>(text, radix);
}

// Out-of-range values do not throw, unlike in parseInt: they come back as infinity or zero. The
// blank check comes first because such a text gets its own message.
double parseDouble(const std::string& text) {
  if (blankOnly(text)) throw NumberFormatException("empty String");
  double v;
  if (!core::parseJavaDouble(text, v)) throw NumberFormatException(quoted(text));
  return v;
}

float parseFloat(const std::string& text) {
  if (blankOnly(text)) throw NumberFormatException("empty String");
  float v;
  if (!core::parseJavaFloat(text, v)) throw NumberFormatException(quoted(text));
  return v;
}

std::string valueOf(int value) { return std::to_string(value); }
std::string valueOf(long value) { return std::to_string(value); }
std::string valueOf(long long value) { return std::to_string(value); }

std::string valueOf(double value) { return floatingText(value); }
std::string valueOf(float value) { return floatingText(value); }

// The unsigned cast gives the two's complement digits, in lower case and without leading zeros: -1
// becomes "ffffffff" and 255 becomes "ff".
std::string toHexString(int value) { return hexOf(static_cast<uint32_t>(value)); }
std::string toHexString(long long value) { return hexOf(static_cast<uint64_t>(value)); }

}  // namespace jstr
}  // namespace droid
