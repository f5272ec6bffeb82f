/*
 * Turns a format text and a list of JSON values into one string, in two passes. parse first cuts
 * the whole text into literal pieces and specifiers and runs checkSpec on each specifier, so a
 * malformed one throws before anything is printed. formatv then walks the pieces in order, picks
 * the argument for each and hands it to the printer for its conversion. The printers build sign,
 * digits and zero padding themselves and leave space padding to justify. A few flag checks wait
 * until printing, because they come after the argument has been looked at. No state outlives a
 * call.
 */
#include "droid/data/format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "droid/data/json_impl.h"
#include "droid/lang/casemap.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/numbers.h"
#include "droid/lang/unicode.h"

namespace droid::jstr {
namespace {

// The bits 0 to 7 follow the order of the characters in kFlagChars: parse gets a bit from a
// character's position and flagText goes the other way, so both must change together. kUpper lies
// above them and has no character; parse sets it for an upper-case conversion letter.
enum Flag : unsigned {
  kLeft = 0x01,
  kAlternate = 0x02,
  kPlus = 0x04,
  kSpace = 0x08,
  kZero = 0x10,
  kGroup = 0x20,
  kParen = 0x40,
  kPrevious = 0x80,
  kUpper = 0x100,
};

constexpr char kFlagChars[] = "-#+ 0,(<";

// One parsed specifier. For index, 0 means the next ordinary argument, a positive number is a
// one-based position and -1 repeats the previous argument. Width and precision are -1 when not
// written. The conversion is held in lower case, with kUpper remembering the capital, and text
// keeps the specifier as written for messages.
struct Spec {
  std::string text;
  int index = 0;
  unsigned flags = 0;
  int width = -1;
  int precision = -1;
  char conversion = 0;
};

// A literal piece has conversion 0 and its text in `text`.
using Piece = Spec;

// Every failure raised here ends in this function, so callers see one C++ type and can tell the
// kinds apart by the message alone.
[[noreturn]] void formatError(const char* kind, const std::string& detail) {
  std::string m = "java.util.";
  m += kind;
  m += ": ";
  m += detail;
  throw IllegalArgumentException(m);
}

// Lists flags in bit order, not in the order written: "%0-5d" is reported as '-0'. The loop stops
// before kUpper, which therefore never shows up.
std::string flagText(unsigned flags) {
  std::string s;
  for (int i = 0; i < 8; ++i) {
    if (flags & (1u << i)) s += kFlagChars[i];
  }
  return s;
}

std::string quotedFlags(unsigned flags) { return "Flags = '" + flagText(flags) + "'"; }

// Throws when the specifier has a flag from the mask, and names just the offending ones; otherwise
// it returns and the checks go on.
void badFlags(const Spec& spec, unsigned mask) {
  unsigned bad = spec.flags & mask;
  if (bad) {
    formatError("FormatFlagsConversionMismatchException",
                std::string("Conversion = ") + spec.conversion + ", Flags = " + flagText(bad));
  }
}

void missingWidth(const Spec& spec) { formatError("MissingFormatWidthException", spec.text); }

// Both '-' and '0' pad to a width and mean nothing without one. The width test comes first, so
// "%-0d" fails for its missing width, while "%-05d" fails for combining the two flags.
void checkNumeric(const Spec& spec) {
  if (spec.width == -1 && (spec.flags & (kLeft | kZero))) missingWidth(spec);
  if (((spec.flags & kPlus) && (spec.flags & kSpace)) ||
      ((spec.flags & kLeft) && (spec.flags & kZero))) {
    formatError("IllegalFormatFlagsException", quotedFlags(spec.flags & ~kUpper));
  }
}

void noPrecision(const Spec& spec) {
  if (spec.precision != -1) {
    formatError("IllegalFormatPrecisionException", std::to_string(spec.precision));
  }
}

// Checks what can be judged without the argument. The order of the tests within a case decides
// which exception a specifier with several mistakes gets, so it is part of the behaviour.
void checkSpec(const Spec& spec) {
  const unsigned allFlags = spec.flags & ~kUpper;
  switch (spec.conversion) {
    case 'a':
    case 'e':
    case 'f':
    case 'g':
      checkNumeric(spec);
      if (spec.conversion == 'a') badFlags(spec, kGroup | kParen);
      if (spec.conversion == 'e') badFlags(spec, kGroup);
      if (spec.conversion == 'g') badFlags(spec, kAlternate);
      break;
    case 'd':
    case 'o':
    case 'x':
      noPrecision(spec);
      checkNumeric(spec);
      // The sign flags '+', ' ' and '(' are not refused here for 'o' and 'x'; printInteger does
      // that once it has a number, so "%+x" still prints a missing value as "null".
      badFlags(spec, spec.conversion == 'd' ? kAlternate : kGroup);
      break;
    case 'c':
      noPrecision(spec);
      badFlags(spec, kAlternate | kPlus | kSpace | kZero | kGroup | kParen);
      if ((spec.flags & kLeft) && spec.width == -1) missingWidth(spec);
      break;
    case 'b':
    case 'h':
      badFlags(spec, kAlternate);
      if ((spec.flags & kLeft) && spec.width == -1) missingWidth(spec);
      badFlags(spec, kPlus | kSpace | kZero | kGroup | kParen);
      break;
    // Unlike 'b' and 'h', this case lets '#' through; printGeneral refuses it later, so "%#s"
    // without an argument reports the missing argument instead.
    case 's':
      if ((spec.flags & kLeft) && spec.width == -1) missingWidth(spec);
      badFlags(spec, kPlus | kSpace | kZero | kGroup | kParen);
      break;
    case 'n':
      noPrecision(spec);
      if (spec.width != -1) {
        formatError("IllegalFormatWidthException", std::to_string(spec.width));
      }
      if (allFlags) formatError("IllegalFormatFlagsException", quotedFlags(allFlags));
      break;
    // A percent sign can be padded like text, so a width and '-' are allowed: "%-3%" gives the
    // sign and two spaces.
    case '%':
      noPrecision(spec);
      if (allFlags & ~kLeft) formatError("IllegalFormatFlagsException", quotedFlags(allFlags));
      if ((spec.flags & kLeft) && spec.width == -1) missingWidth(spec);
      break;
    default:
      break;
  }
}

inline bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of ASCII digits as a 32-bit number; false when it does not fit.
bool readNumber(const std::string& s, size_t begin, size_t end, int& value) {
  // The limit is tested after each digit, so the 64-bit sum cannot overflow however long the run
  // is. On failure the caller's value stays untouched.
  long long v = 0;
  for (size_t i = begin; i < end; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > std::numeric_limits<int>::max()) return false;
  }
  value = static_cast<int>(v);
  return true;
}

// The character at i as written (a whole UTF-8 sequence when not ASCII).
std::string characterAt(const std::string& s, size_t i) {
  size_t next = i;
  core::decodeUtf8(s, next);
  // Guarantees at least one byte, so the message has a character even if the decoder does not
  // advance.
  if (next <= i) next = i + 1;
  return s.substr(i, next - i);
}

void unknownConversion(const std::string& character) {
  formatError("UnknownFormatConversionException", "Conversion = '" + character + "'");
}

// Reads each specifier in the fixed order index, flags, width, precision, conversion. The result
// keeps the order of the text, and an empty text gives no pieces.
std::vector<Piece> parse(const std::string& f) {
  std::vector<Piece> pieces;
  const size_t n = f.size();
  size_t i = 0;
  while (i < n) {
    if (f[i] != '%') {
      size_t next = f.find('%', i);
      if (next == std::string::npos) next = n;
      Piece literal;
      literal.text.assign(f, i, next - i);
      pieces.push_back(std::move(literal));
      i = next;
      continue;
    }
    const size_t start = i++;
    Spec spec;
    // Argument index: digits followed by '$'.
    size_t j = i;
    while (j < n && isAsciiDigit(f[j])) ++j;
    // Digits count as an index only when '$' follows. Otherwise i has not moved and the same
    // digits are read again: in "%08d" the 0 becomes a flag and the 8 the width.
    if (j > i && j < n && f[j] == '$') {
      int index = 0;
      if (!readNumber(f, i, j, index) || index < 1) {
        formatError("IllegalFormatArgumentIndexException",
                    "Illegal format argument index = " + f.substr(i, j - i));
      }
      spec.index = index;
      i = j + 1;
    }
    // Flags.
    while (i < n) {
      const char* p = std::char_traits<char>::find(kFlagChars, 8, f[i]);
      if (!p) break;
      unsigned bit = 1u << (p - kFlagChars);
      if (spec.flags & bit) {
        formatError("DuplicateFormatFlagsException", std::string("Flags = '") + f[i] + "'");
      }
      spec.flags |= bit;
      // '<' overrides an index written before it, so "%2$<s" repeats the previous argument.
      if (bit == kPrevious) spec.index = -1;
      ++i;
    }
    // Width.
    j = i;
    while (j < n && isAsciiDigit(f[j])) ++j;
    // The flag loop has already taken any leading '0', so a width that is present starts with 1 to
    // 9 and is at least 1.
    if (j > i) {
      if (!readNumber(f, i, j, spec.width)) {
        formatError("IllegalFormatWidthException", f.substr(i, j - i));
      }
      i = j;
    }
    // Precision.
    if (i < n && f[i] == '.') {
      ++i;
      j = i;
      while (j < n && isAsciiDigit(f[j])) ++j;
      if (j == i) unknownConversion(".");
      if (!readNumber(f, i, j, spec.precision)) {
        formatError("IllegalFormatPrecisionException", f.substr(i, j - i));
      }
      i = j;
    }
    // The text ended inside a specifier, as in "abc%" or "%5"; both are reported with '%' as the
    // conversion.
    if (i >= n) unknownConversion("%");
    char c = f[i];
    // Only these letters have an upper-case form. "%D" or "%F" keeps its capital, is not found in
    // the list below and is refused as unknown.
    switch (c) {
      case 'A':
      case 'B':
      case 'C':
      case 'E':
      case 'G':
      case 'H':
      case 'S':
      case 'X':
        spec.flags |= kUpper;
        c = static_cast<char>(c - 'A' + 'a');
        break;
      case 't':
      case 'T':
        formatError("UnknownFormatConversionException",
                    "Conversion = 't' (data/hora n\xC3\xA3o usada no porte)");
      default:
        break;
    }
    // The length 13 must match the list. Each letter in it needs a case in checkSpec and a printer
    // in formatv, whose default branch takes whatever is left for a floating-point conversion.
    if (std::char_traits<char>::find("bhscdoxefgan%", 13, c) == nullptr) {
      unknownConversion(characterAt(f, i));
    }
    spec.conversion = c;
    ++i;
    spec.text.assign(f, start, i - start);
    checkSpec(spec);
    pieces.push_back(std::move(spec));
  }
  return pieces;
}

// ---------------------------------------------------------------------------
// Printing

// Length in UTF-16 units, as the platform counts widths and precisions.
size_t unitLength(const std::string& s) { return static_cast<size_t>(length(s)); }

// Pads with spaces to the width and never cuts: a text that is already as long goes out unchanged.
// As widths count UTF-16 units, a character outside the basic plane takes two places, so "%4s"
// puts two spaces before it.
void justify(std::string& out, const Spec& spec, const std::string& text) {
  size_t length = spec.width > 0 ? unitLength(text) : 0;
  if (spec.width > 0 && length < static_cast<size_t>(spec.width)) {
    size_t pad = static_cast<size_t>(spec.width) - length;
    if (spec.flags & kLeft) {
      out += text;
      out.append(pad, ' ');
    } else {
      out.append(pad, ' ');
      out += text;
    }
  } else {
    out += text;
  }
}

// Appends the digits with the locale's separators, then, with the '0' flag,
// inserts zeros at `insertAt` until `out` is `width` units long.
void localizedMagnitude(std::string& out, const std::string& digits, unsigned flags, int width,
                        const core::Symbols& symbols, size_t insertAt) {
  size_t point = digits.find('.');
  const size_t integerEnd = point == std::string::npos ? digits.size() : point;
  // The distance is the number of integer digits still to come, and a separator follows a digit
  // when that is a multiple of three above zero: 1234567 has 6 left after the 1 and 3 after the 4,
  // giving 1,234,567 with a comma.
  for (size_t i = 0; i < integerEnd; ++i) {
    out += digits[i];
    size_t distance = integerEnd - i - 1;
    if ((flags & kGroup) && distance > 0 && distance % 3 == 0) out += symbols.groupingSeparator;
  }
  if (point != std::string::npos) {
    out += symbols.decimalSeparator;
    out.append(digits, point + 1, std::string::npos);
  }
  // The length covers the sign already in out, and the zeros go in behind it: -5 with "%05d" grows
  // from "-5" to "-0005". They are added after grouping and get no separators, so 1234 with
  // "%,010d" gives "000001,234" where the separator is a comma.
  if (width > 0 && (flags & kZero)) {
    size_t length = unitLength(out);
    if (length < static_cast<size_t>(width)) {
      out.insert(insertAt, static_cast<size_t>(width) - length, '0');
    }
  }
}

// Sums of a precision and an exponent are formed in 64 bits and pass through here, because a
// precision near the largest int would overflow the plain addition.
int clampToInt(long long v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// The digits of `d` rounded half up at `count` fraction places.
std::string fixedDigits(core::Decimal d, int count) {
  // The exponent is the count of digits before the decimal point, so count plus exponent is the
  // number of digits to keep: 12.345 has digits 12345 and exponent 2, and one fraction place keeps
  // three digits, giving 12.3. The exponent is read again afterwards, since a carry such as 9.99
  // to 10.0 moves the point.
  core::roundDigits(d, clampToInt(static_cast<long long>(count) + d.exponent),
                    core::Rounding::HalfUp);
  const bool zero = core::isZero(d);
  const long long n = static_cast<long long>(d.digits.size());
  std::string s;
  if (zero || d.exponent <= 0) {
    s = "0";
  } else if (n >= d.exponent) {
    s.assign(d.digits, 0, static_cast<size_t>(d.exponent));
  } else {
    s = d.digits;
    s.append(static_cast<size_t>(d.exponent - n), '0');
  }
  if (count > 0) {
    s += '.';
    s.reserve(s.size() + static_cast<size_t>(count));
    for (long long j = 0; j < count; ++j) {
      // Index into the digits of the fraction place j. It is negative for zeros right after the
      // point: 0.05 has digits 5 and exponent -1, so place 0 gives '0' and place 1 gives '5'.
      long long position = static_cast<long long>(d.exponent) + j;
      if (zero || position < 0 || position >= n) {
        // Past the last digit only zeros can follow, so the rest is added in one go.
        if (!zero && position >= n) {
          s.append(static_cast<size_t>(count - j), '0');
          break;
        }
        s += '0';
      } else {
        s += d.digits[static_cast<size_t>(position)];
      }
    }
  }
  return s;
}

// The digits of `d` in scientific form with `precision` fraction digits; the
// decimal exponent goes to `exponent`.
std::string scientificDigits(core::Decimal d, int precision, int& exponent) {
  std::string s;
  if (core::isZero(d)) {
    s = "0";
    if (precision > 0) {
      s += '.';
      s.append(static_cast<size_t>(precision), '0');
    }
    exponent = 0;
    return s;
  }
  // One digit stands before the point, hence precision plus one digits in all. With precision 2,
  // 1234.5 keeps 123 and becomes 1.23 with exponent 3, one less than the count of integer digits.
  core::roundDigits(d, clampToInt(static_cast<long long>(precision) + 1), core::Rounding::HalfUp);
  s += d.digits[0];
  if (precision > 0) {
    s += '.';
    size_t have = d.digits.size() - 1;
    size_t want = static_cast<size_t>(precision);
    s.append(d.digits, 1, std::min(have, want));
    if (have < want) s.append(want - have, '0');
  }
  exponent = d.exponent - 1;
  return s;
}

// Sign and at least two digits: 3 gives "+03", -120 gives "-120". The magnitude is taken in 64
// bits so that negating the smallest int cannot overflow.
std::string exponentText(int exponent) {
  std::string s(1, exponent < 0 ? '-' : '+');
  long long magnitude = exponent < 0 ? -static_cast<long long>(exponent) : exponent;
  if (magnitude < 10) s += '0';
  s += std::to_string(magnitude);
  return s;
}

void upperAscii(std::string& s, size_t from = 0) {
  for (size_t i = from; i < s.size(); ++i) {
    if (s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 'a' + 'A');
  }
}

// Expects a finite value without sign; with the sign bit clear, the shift leaves just the biased
// exponent.
std::string hexadecimalFloat(double m) {
  if (m == 0) return "0x0.0p0";
  const uint64_t bits = std::bit_cast<uint64_t>(m);
  const int biased = static_cast<int>(bits >> 52);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, fraction, 16);
  // The 52 fraction bits are 13 hexadecimal digits, so leading zeros are restored before trailing
  // ones are cut, with one digit always kept. 3.0 has the fraction 8000000000000 and exponent 1,
  // giving "0x1.8p1".
  std::string digits(static_cast<size_t>(13 - (r.ptr - buf)), '0');
  digits.append(buf, r.ptr);
  size_t last = digits.find_last_not_of('0');
  digits.resize(last == std::string::npos ? 1 : last + 1);
  // A biased exponent of 0 marks a subnormal number, which has no implicit leading 1 and a fixed
  // exponent of -1022.
  if (biased == 0) return "0x0." + digits + "p-1022";
  return "0x1." + digits + "p" + std::to_string(biased - 1023);
}

// Builds sign, then magnitude, then exponent or closing parenthesis. NaN has no sign and ignores
// the sign flags, while infinity takes them; neither is filled with zeros, so justify pads them
// with spaces.
void printDouble(std::string& out, const Spec& spec, double value, const Locale& locale) {
  const bool upper = spec.flags & kUpper;
  if (std::isnan(value)) {
    justify(out, spec, upper ? "NAN" : "NaN");
    return;
  }
  const bool negative = std::signbit(value);
  const bool paren = negative && (spec.flags & kParen);
  std::string s;
  if (negative) {
    s += paren ? '(' : '-';
  } else if (spec.flags & kPlus) {
    s += '+';
  } else if (spec.flags & kSpace) {
    s += ' ';
  }
  const size_t insertAt = s.size();
  const double m = std::fabs(value);
  // Leaves room for the ')' that is added after zero padding: -5 with "%(06.0f" is filled to five
  // units, "(0005", and the parenthesis makes six. A missing width stays -1.
  auto adjusted = [&](int width) {
    if (spec.width == -1) return -1;
    return paren ? width - 1 : width;
  };
  if (std::isinf(m)) {
    s += upper ? "INFINITY" : "Infinity";
  } else if (spec.conversion == 'a') {
    s += hexadecimalFloat(m);
    if (upper) upperAscii(s);
  } else {
    const core::Symbols symbols = core::symbolsFor(locale);
    std::string digits;
    std::string exponent;
    bool scientific = false;
    int exp10 = 0;
    if (spec.conversion == 'e') {
      const int p = spec.precision == -1 ? 6 : spec.precision;
      digits = scientificDigits(core::shortestDecimal(m), p, exp10);
      // '#' keeps the point even without fraction digits. It is added as '.' here and
      // localizedMagnitude replaces it with the locale's separator.
      if ((spec.flags & kAlternate) && p == 0) digits += '.';
      scientific = true;
    } else if (spec.conversion == 'f') {
      const int p = spec.precision == -1 ? 6 : spec.precision;
      digits = fixedDigits(core::shortestDecimal(m), p);
      if ((spec.flags & kAlternate) && spec.precision == 0) digits += '.';
    } else {  // 'g'
      // For 'g' the precision counts significant digits, so 0 is raised to 1.
      int p = spec.precision == -1 ? 6 : spec.precision;
      if (p == 0) p = 1;
      if (m == 0) {
        digits = fixedDigits(core::Decimal{}, p - 1);
      } else {
        core::Decimal rounded = core::shortestDecimal(m);
        // The choice of form needs the rounded value: at six digits 999999.5 becomes 1000000,
        // whose exponent 6 is no longer below the precision, so it prints as 1.00000e+06. The
        // digits themselves are rounded afresh from the unrounded value, so that nothing is
        // rounded twice.
        core::roundDigits(rounded, p, core::Rounding::HalfUp);
        const long long e = static_cast<long long>(rounded.exponent) - 1;
        if (e < -4 || e >= p) {
          digits = scientificDigits(core::shortestDecimal(m), p - 1, exp10);
          scientific = true;
        } else {
          // The places left after the integer part: 123.456 has e = 2, so six significant digits
          // leave 6 - 1 - 2 = 3 fraction places.
          digits = fixedDigits(core::shortestDecimal(m), clampToInt(p - 1 - e));
        }
      }
    }
    if (scientific) {
      exponent = exponentText(exp10);
      // Zero padding happens before the exponent is appended, so its length and the letter are
      // taken off: "%012.2e" with 1234.5 fills "1.23" to 12 - 3 - 1 = 8 units, giving
      // "00001.23e+03".
      const int width = spec.width == -1
                            ? -1
                            : adjusted(clampToInt(static_cast<long long>(spec.width) -
                                                  static_cast<long long>(exponent.size()) - 1));
      localizedMagnitude(s, digits, spec.flags, width, symbols, insertAt);
      s += upper ? 'E' : 'e';
      s += exponent;
    } else {
      localizedMagnitude(s, digits, spec.flags, adjusted(spec.width), symbols, insertAt);
    }
  }
  if (paren) s += ')';
  justify(out, spec, s);
}

const char* className(const Obj& arg) {
  // A missing argument reads "null"; every value names its JSON class.
  return arg.index() == 0 ? "null" : detail::javaClass(arg);
}

[[noreturn]] void conversionMismatch(const Spec& spec, const Obj& arg) {
  formatError("IllegalFormatConversionException",
              std::string(1, spec.conversion) + " != " + className(arg));
}

// Folds 64 bits to 32 by combining both halves with exclusive or, as the platform hashes its long
// and double values.
int fold64(uint64_t v) { return static_cast<int>(static_cast<uint32_t>(v ^ (v >> 32))); }

// The index is the kind of value: 2 a boolean, 3 a whole number, 4 a double, 5 a string. The
// results follow the platform's hash codes for these.
int hashOf(const Obj& arg) {
  switch (arg.index()) {
    case 2:
      return std::get<2>(arg) ? 1231 : 1237;
    case 3: {
      long long v = std::get<3>(arg);
      // A number within int range hashes to itself, as an Integer does. Folding would differ for
      // negatives: -1 would give 0.
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
        return static_cast<int>(v);
      }
      return fold64(static_cast<uint64_t>(v));
    }
    case 4: {
      double v = std::get<4>(arg);
      // All NaN bit patterns are brought to one, so every NaN hashes alike.
      uint64_t bits = std::isnan(v) ? 0x7ff8000000000000ULL : std::bit_cast<uint64_t>(v);
      return fold64(bits);
    }
    case 5:
      return hashCode(std::get<5>(arg));
    case 6:
      // An identity hash made from the address: it differs between objects with equal content and
      // may change from run to run.
      return static_cast<int>(static_cast<uint32_t>(
          reinterpret_cast<uintptr_t>(detail::JsonAccess::get(std::get<6>(arg))) / 16));
    case 7:
      return static_cast<int>(static_cast<uint32_t>(
          reinterpret_cast<uintptr_t>(detail::JsonAccess::get(std::get<7>(arg))) / 16));
    default:
      return 0;
  }
}

void printGeneral(std::string& out, const Spec& spec, const Obj& arg, const Locale& locale) {
  std::string text;
  if (spec.conversion == 'b') {
    if (arg.index() == 0) {
      text = "false";
    } else if (arg.index() == 2) {
      text = std::get<2>(arg) ? "true" : "false";
    } else {
      text = "true";
    }
  } else if (spec.conversion == 'h') {
    text = arg.index() == 0 ? "null" : toHexString(hashOf(arg));
  } else {
    badFlags(spec, kAlternate);
    text = arg.toString();
  }
  // The cut comes before upper-casing and padding, so the precision counts units of the original
  // text: "%5.2s" with "abc" gives three spaces and "ab".
  if (spec.precision != -1 && static_cast<size_t>(spec.precision) < unitLength(text)) {
    text = substring(text, 0, spec.precision);
  }
  if (spec.flags & kUpper) text = toUpperCase(text, locale);
  justify(out, spec, text);
}

void printCharacter(std::string& out, const Spec& spec, const Obj& arg, const Locale& locale) {
  const bool upper = spec.flags & kUpper;
  if (arg.index() == 0) {
    justify(out, spec, upper ? "NULL" : "null");
    return;
  }
  if (arg.index() != 3) conversionMismatch(spec, arg);
  const long long v = std::get<3>(arg);
  // The unsigned comparison refuses negative numbers together with those above the last code
  // point.
  if (static_cast<unsigned long long>(v) > 0x10FFFF) {
    formatError("IllegalFormatCodePointException",
                "Code point = 0x" + toHexString(static_cast<int>(static_cast<uint32_t>(v))));
  }
  std::string text = fromCodePoint(static_cast<char32_t>(v));
  if (upper) text = toUpperCase(text, locale);
  justify(out, spec, text);
}

void printInteger(std::string& out, const Spec& spec, const Obj& arg, const Locale& locale) {
  if (arg.index() == 0) {
    justify(out, spec, "null");
    return;
  }
  // Only whole numbers are taken; a double is refused even when it has no fraction, as in "%d"
  // with 3.0.
  if (arg.index() != 3) conversionMismatch(spec, arg);
  const long long v = std::get<3>(arg);
  std::string s;
  if (spec.conversion == 'd') {
    const bool negative = v < 0;
    const bool paren = negative && (spec.flags & kParen);
    if (negative) {
      s += paren ? '(' : '-';
    } else if (spec.flags & kPlus) {
      s += '+';
    } else if (spec.flags & kSpace) {
      s += ' ';
    }
    const size_t insertAt = s.size();
    // Subtracting in unsigned arithmetic also gives the right magnitude for the smallest 64-bit
    // number, which cannot be negated as a signed one.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
    const int width = spec.width == -1 ? -1 : (paren ? spec.width - 1 : spec.width);
    localizedMagnitude(s, std::string(buf, r.ptr), spec.flags, width, core::symbolsFor(locale),
                       insertAt);
    if (paren) s += ')';
  } else {
    badFlags(spec, kPlus | kSpace | kParen);
    const bool fits32 =
        v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    // Values within int range print as 32-bit patterns and others as 64-bit ones: -1 in 'x' is
    // ffffffff, while -2147483649 is ffffffff7fffffff.
    const uint64_t pattern =
        fits32 ? static_cast<uint32_t>(static_cast<int>(v)) : static_cast<uint64_t>(v);
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, pattern, spec.conversion == 'o' ? 8 : 16);
    std::string digits(buf, r.ptr);
    const bool upper = spec.flags & kUpper;
    if (upper) upperAscii(digits);
    if (spec.flags & kAlternate) s = spec.conversion == 'o' ? "0" : (upper ? "0X" : "0x");
    // The zeros go between prefix and digits: 255 with "%#010x" gives "0x000000ff".
    if ((spec.flags & kZero) && spec.width > 0 &&
        s.size() + digits.size() < static_cast<size_t>(spec.width)) {
      s.append(static_cast<size_t>(spec.width) - s.size() - digits.size(), '0');
    }
    s += digits;
  }
  justify(out, spec, s);
}

}  // namespace

std::string formatv(const Locale& locale, const std::string& format, const std::vector<Obj>& args) {
  if (format.empty()) return std::string();
  const std::vector<Piece> pieces = parse(format);
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  // ordinary is the last position used by specifiers without an index, last the position used by
  // any specifier. Explicit indices and '<' do not advance ordinary, so "%2$s %s %<s" with a and b
  // gives "b a a".
  long long ordinary = -1;
  long long last = -1;
  for (const Piece& piece : pieces) {
    switch (piece.conversion) {
      case 0:
        out += piece.text;
        continue;
      // Percent signs and line breaks use no argument and leave both counters alone, as their
      // continue skips the selection below.
      case '%':
        justify(out, piece, "%");
        continue;
      case 'n':
        out += '\n';
        continue;
      default:
        break;
    }
    long long position;
    if (piece.index == 0) {
      position = ++ordinary;
    } else if (piece.index > 0) {
      position = piece.index - 1;
    } else {
      position = last;
    }
    // Also catches '<' with nothing before it, as last is still -1. Surplus arguments are ignored.
    if (position < 0 || position >= static_cast<long long>(args.size())) {
      formatError("MissingFormatArgumentException", "Format specifier '" + piece.text + "'");
    }
    last = position;
    const Obj& arg = args[static_cast<size_t>(position)];
    switch (piece.conversion) {
      case 'b':
      case 'h':
      case 's':
        printGeneral(out, piece, arg, locale);
        break;
      case 'c':
        printCharacter(out, piece, arg, locale);
        break;
      case 'd':
      case 'o':
      case 'x':
        printInteger(out, piece, arg, locale);
        break;
      default:  // a e f g
        if (arg.index() == 0) {
          justify(out, piece, "null");
        } else if (arg.index() != 4) {
          conversionMismatch(piece, arg);
        } else {
          printDouble(out, piece, std::get<4>(arg), locale);
        }
        break;
    }
  }
  return out;
}

}  // namespace droid::jstr
