#pragma once
// Locale-aware number text, integers of any size and locale string ordering.

#include <memory>
#include <string>

#include "droid/lang/numbers.h"
#include "droid/lang/system.h"

namespace droid {

// An integer of any size: sign and decimal digits of the magnitude.
class BigInteger {
 public:
  // Optional sign, then ASCII digits only; anything else throws
  // NumberFormatException "For input string: \"<text>\"".
  explicit BigInteger(const std::string& text);

  static const BigInteger ZERO;
  static const BigInteger ONE;

  bool negative = false;     // never true for zero
  std::string digits = "0";  // no leading zeros; "0" for zero

 private:
  BigInteger() = default;
};

inline const BigInteger BigInteger::ZERO{};
inline const BigInteger BigInteger::ONE{"1"};

// A number formatter for a locale. A handle: copies share one record, so a
// setter called through one copy is seen by all.
class NumberFormat {
 public:
  struct Impl {
    Locale locale;
    int maximumFractionDigits = 3;
    int minimumFractionDigits = 0;
    bool groupingUsed = true;
    bool percent = false;
    core::Rounding rounding = core::Rounding::HalfEven;
  };

  NumberFormat() = default;

  static NumberFormat getNumberInstance(const Locale& locale);
  static NumberFormat getIntegerInstance(const Locale& locale);
  static NumberFormat getPercentInstance(const Locale& locale);

  void setMaximumFractionDigits(int n);
  void setMinimumFractionDigits(int n);
  void setGroupingUsed(bool used);
  void setRoundingModeHalfUp();

  std::string format(double value) const;
  std::string format(long long value) const;
  std::string format(const BigInteger& value) const;

 private:
  explicit NumberFormat(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  const Impl& impl() const;
  Impl& implMutable();

  std::shared_ptr<Impl> impl_;
};

// Locale-sensitive comparison of texts.
class Collator {
 public:
  static Collator getInstance(const Locale& locale);

  // -1, 0 or 1.
  int compare(const std::string& a, const std::string& b) const;

  Locale locale;
  int strength = 2;  // 0 primary, 1 secondary, 2 tertiary, 3 identical
  bool digitsAsNumbers = false;
};

}  // namespace droid
