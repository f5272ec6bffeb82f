/*
 * Parses integers of any size, formats numbers for a locale and compares texts through ICU. Finite
 * values reach formatDecimal as a separate sign and a core::Decimal whose point stands before the
 * first digit: digits "12345" with exponent 4 mean 1234.5. Formatter settings sit in a record that
 * copies share and setters change without a lock, so callers must not let a setter overlap other
 * uses on another thread. Comparison borrows an ICU collator from a small per-thread cache.
 */
#include "droid/lang/text.h"

#include <unicode/ucol.h>
#include <unicode/utypes.h>

#include <climits>
#include <cmath>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/unicode.h"

namespace droid {

// ---------------------------------------------------------------------------
// BigInteger

BigInteger::BigInteger(const std::string& text) {
  auto fail = [&text] { throw NumberFormatException("For input string: \"" + text + "\""); };
  if (text.empty()) fail();
  size_t i = 0;
  bool minus = false;
  if (text[0] == '+' || text[0] == '-') {
    minus = text[0] == '-';
    i = 1;
    if (text.size() == 1) fail();
  }
  for (size_t j = i; j < text.size(); ++j) {
    if (text[j] < '0' || text[j] > '9') fail();
  }
  // The search starts after the sign: "-007" gives first = 3 and digits "7". For "-000" it finds
  // nothing and the sign is dropped, so zero has a single form.
  size_t first = text.find_first_not_of('0', i);
  if (first == std::string::npos) {
    digits = "0";
    negative = false;
  } else {
    digits.assign(text, first, std::string::npos);
    negative = minus;
  }
}

// ---------------------------------------------------------------------------
// NumberFormat

namespace {

const char kNoBreakSpace[] = "\xC2\xA0";
const char kInfinity[] = "\xE2\x88\x9E";

void appendPercent(std::string& out, const core::Symbols& symbols) {
  if (symbols.spaceBeforePercent) out += kNoBreakSpace;
  out += '%';
}

// Saturates a sum formed in long long: a maximum of INT_MAX fraction digits plus exponent 4 would
// overflow int and becomes INT_MAX here.
int clampToInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

std::string formatDecimal(const NumberFormat::Impl& impl, core::Decimal d, bool negative) {
  // Moving the point instead of multiplying leaves the digits exact: "256" with exponent 0 becomes
  // 25.6. It must precede rounding, whose digit count is computed from the exponent.
  if (impl.percent) d.exponent += 2;
  core::roundDigits(d, clampToInt(static_cast<long long>(d.exponent) + impl.maximumFractionDigits),
                    impl.rounding);
  std::string integer;
  std::string fraction;
  if (core::isZero(d)) {
    integer = "0";
  } else {
    const long long n = static_cast<long long>(d.digits.size());
    if (d.exponent > 0) {
      // Digits "12345" with exponent 3 give "123"; "12" with exponent 5 runs out of digits and is
      // filled up to "12000".
      if (n >= d.exponent) {
        integer.assign(d.digits, 0, static_cast<size_t>(d.exponent));
      } else {
        integer = d.digits;
        integer.append(static_cast<size_t>(d.exponent - n), '0');
      }
    } else {
      integer = "0";
    }
    for (long long j = 0; j < impl.maximumFractionDigits; ++j) {
      // Negative positions are the zeros between the point and the first digit: "5" with exponent
      // -1 gives "05". Stopping at n bounds the loop even for a huge maximum.
      long long position = d.exponent + j;
      if (position >= n) break;
      fraction += position < 0 ? '0' : d.digits[static_cast<size_t>(position)];
    }
    size_t last = fraction.find_last_not_of('0');
    fraction.resize(last == std::string::npos ? 0 : last + 1);
  }
  // Trailing zeros are already cut, so this adds just what the minimum demands: "5" with minimum 2
  // becomes "50". The cast relies on the setters keeping the minimum at 0 or more.
  if (fraction.size() < static_cast<size_t>(impl.minimumFractionDigits)) {
    fraction.append(static_cast<size_t>(impl.minimumFractionDigits) - fraction.size(), '0');
  }
  const core::Symbols symbols = core::symbolsFor(impl.locale);
  std::string out;
  out.reserve(integer.size() + integer.size() / 3 + fraction.size() + 8);
  // The sign is that of the input, not of the rounded digits, so -0.0 and a tiny negative value
  // rounded to zero keep their minus.
  if (negative) out += '-';
  if (impl.groupingUsed) {
    out += core::groupDigits(integer, symbols.groupingSeparator, 3, symbols.minimumGroupingDigits);
  } else {
    out += integer;
  }
  if (!fraction.empty()) {
    out += symbols.decimalSeparator;
    out += fraction;
  }
  if (impl.percent) appendPercent(out, symbols);
  return out;
}

NumberFormat::Impl makeImpl(const Locale& locale, int maxFraction, bool percent) {
  NumberFormat::Impl impl{locale};
  impl.maximumFractionDigits = maxFraction;
  impl.percent = percent;
  return impl;
}

}  // namespace

NumberFormat NumberFormat::getNumberInstance(const Locale& locale) {
  return NumberFormat(std::make_shared<Impl>(makeImpl(locale, 3, false)));
}

NumberFormat NumberFormat::getIntegerInstance(const Locale& locale) {
  return NumberFormat(std::make_shared<Impl>(makeImpl(locale, 0, false)));
}

NumberFormat NumberFormat::getPercentInstance(const Locale& locale) {
  return NumberFormat(std::make_shared<Impl>(makeImpl(locale, 0, true)));
}

// A default-constructed formatter has no record; the check turns its use into an exception instead
// of a null dereference.
const NumberFormat::Impl& NumberFormat::impl() const {
  if (!impl_) throw NullPointerException("NumberFormat");
  return *impl_;
}

NumberFormat::Impl& NumberFormat::implMutable() {
  if (!impl_) throw NullPointerException("NumberFormat");
  return *impl_;
}

// Keeps minimum <= maximum by moving the other limit, so the latest call wins: minimum 2 followed
// by maximum 1 leaves both at 1.
void NumberFormat::setMaximumFractionDigits(int n) {
  Impl& impl = implMutable();
  impl.maximumFractionDigits = n < 0 ? 0 : n;
  if (impl.minimumFractionDigits > impl.maximumFractionDigits) {
    impl.minimumFractionDigits = impl.maximumFractionDigits;
  }
}

void NumberFormat::setMinimumFractionDigits(int n) {
  Impl& impl = implMutable();
  impl.minimumFractionDigits = n < 0 ? 0 : n;
  if (impl.maximumFractionDigits < impl.minimumFractionDigits) {
    impl.maximumFractionDigits = impl.minimumFractionDigits;
  }
}

void NumberFormat::setGroupingUsed(bool used) { implMutable().groupingUsed = used; }

void NumberFormat::setRoundingModeHalfUp() { implMutable().rounding = core::Rounding::HalfUp; }

std::string NumberFormat::format(double value) const {
  const Impl& impl = this->impl();
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) {
    std::string out = std::signbit(value) ? "-" : "";
    out += kInfinity;
    if (impl.percent) appendPercent(out, core::symbolsFor(impl.locale));
    return out;
  }
  return formatDecimal(impl, core::shortestDecimal(std::fabs(value)), std::signbit(value));
}

std::string NumberFormat::format(long long value) const {
  const Impl& impl = this->impl();
  return formatDecimal(impl, core::integerDecimal(value), value < 0);
}

std::string NumberFormat::format(const BigInteger& value) const {
  const Impl& impl = this->impl();
  core::Decimal d;
  d.digits = value.digits;
  // Taken from the full length, before zeros are stripped: "1200" has exponent 4, and
  // formatDecimal fills "12" up again. Taken afterwards, it would be 2 and the value 12.
  d.exponent = static_cast<int>(value.digits.size());
  core::stripTrailingZeros(d);
  return formatDecimal(impl, std::move(d), value.negative);
}

// ---------------------------------------------------------------------------
// Collator

namespace {

struct CollatorCloser {
  void operator()(UCollator* c) const { ucol_close(c); }
};

struct CachedCollator {
  std::string locale;
  int strength;
  bool numeric;
  std::unique_ptr<UCollator, CollatorCloser> collator;
};

// ICU collators are not shared between threads: each thread keeps the few it
// has used most recently.
UCollator* collatorFor(const std::string& locale, int strength, bool numeric) {
  // Being per thread, the cache needs no lock. It owns the collators, so a returned pointer holds
  // only until a later call on this thread evicts its entry; use it at once.
  thread_local std::vector<CachedCollator> cache;
  // Strength 3 shares the tertiary collator; compare adds the last tie-break itself.
  const int level = strength == 0 ? 0 : (strength == 1 ? 1 : 2);
  for (size_t i = 0; i < cache.size(); ++i) {
    CachedCollator& c = cache[i];
    if (c.strength == level && c.numeric == numeric && c.locale == locale) {
      if (i > 0) std::swap(cache[i], cache[0]);
      return cache[0].collator.get();
    }
  }
  // ICU functions do nothing when handed a status that already holds a failure, so it must start
  // as U_ZERO_ERROR.
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCollator, CollatorCloser> collator(ucol_open(locale.c_str(), &status));
  if (U_FAILURE(status) || !collator) {
    throw IllegalArgumentException(std::string("ucol_open: ") + u_errorName(status));
  }
  static const UColAttributeValue kStrengths[] = {UCOL_PRIMARY, UCOL_SECONDARY, UCOL_TERTIARY};
  ucol_setStrength(collator.get(), kStrengths[level]);
  ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, numeric ? UCOL_ON : UCOL_OFF, &status);
  if (U_FAILURE(status)) {
    throw IllegalArgumentException(std::string("ucol_setAttribute: ") + u_errorName(status));
  }
  constexpr size_t kKept = 4;
  // Reached only after both status checks, so a failure leaves the cache as it was. Dropping the
  // last entry also closes its collator.
  if (cache.size() >= kKept) cache.pop_back();
  cache.insert(cache.begin(), CachedCollator{locale, level, numeric, std::move(collator)});
  return cache[0].collator.get();
}

}  // namespace

Collator Collator::getInstance(const Locale& locale) {
  Collator c;
  c.locale = locale;
  return c;
}

int Collator::compare(const std::string& a, const std::string& b) const {
  const std::u16string ua = jstr::toU16(a);
  const std::u16string ub = jstr::toU16(b);
  UCollator* collator = collatorFor(core::icuLocaleName(locale), strength, digitsAsNumbers);
  UCollationResult r = ucol_strcoll(collator, ua.data(), static_cast<int32_t>(ua.size()), ub.data(),
                                    static_cast<int32_t>(ub.size()));
  if (r == UCOL_LESS) return -1;
  if (r == UCOL_GREATER) return 1;
  // ICU found no difference, so the UTF-16 units decide: "e" plus U+0301 comes before U+00E9, as
  // 0x65 < 0xE9.
  if (strength == 3) {
    int c = ua.compare(ub);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return 0;
}

}  // namespace droid
