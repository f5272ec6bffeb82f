#pragma once
// Text encodings and Unicode character data.
//
// Texts are UTF-8 in std::string. A string may hold a lone UTF-16 surrogate as
// its three-byte pattern (ED A0 80 to ED BF BF), so that any sequence of UTF-16
// units survives the trip to std::string and back. Conversions that produce
// bytes for the outside world (utf8Bytes, fromUtf8Bytes, toCp1252) never let
// such a pattern through. No conversion throws.
//
// The character data is Unicode 15.0, built in (unicode_tables.cpp, generated
// by tools/gen-unicode-tables).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace droid::core {

// ---------------------------------------------------------------------------
// The decoding step and the encoding rule, shared by every decoder and encoder.

// One step of UTF-8 decoding: a code point of a complete sequence (which may be
// a surrogate value, D800 to DFFF), or one ill-formed part (valid == false).
struct Utf8Step {
  char32_t value;  // the code point; 0xFFFD for an ill-formed part
  bool valid;      // false: an ill-formed part (a maximal subpart of a bad sequence)
};

// Length of the run of ASCII bytes (below 0x80) at the start of data[0..n).
inline size_t asciiPrefix(const unsigned char* data, size_t n) noexcept {
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    uint64_t a, b;
    std::memcpy(&a, data + i, 8);
    std::memcpy(&b, data + i + 8, 8);
    if ((a | b) & kHigh) break;
  }
  for (; i + 8 <= n; i += 8) {
    uint64_t a;
    std::memcpy(&a, data + i, 8);
    // Little-endian: the lowest set top bit marks the first non-ASCII byte.
    if (a & kHigh) return i + static_cast<size_t>(std::countr_zero(a & kHigh)) / 8;
  }
  while (i < n && data[i] < 0x80) ++i;
  return i;
}

// Reads one step from data[i..n) (i < n) and advances i past it. Overlong forms
// and values above 0x10FFFF are ill-formed; surrogate patterns are complete.
inline Utf8Step decodeUtf8(const unsigned char* data, size_t n, size_t& i) noexcept {
  const unsigned lead = data[i];
  if (lead < 0x80) {
    ++i;
    return {lead, true};
  }
  size_t need;
  unsigned lo = 0x80, hi = 0xBF;
  char32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    ++i;
    return {0xFFFD, false};
  }
  size_t j = i + 1;
  if (j >= n || data[j] < lo || data[j] > hi) {
    i = j;  // the lead alone; the next byte is examined again as a lead
    return {0xFFFD, false};
  }
  cp = (cp << 6) | (data[j] & 0x3F);
  ++j;
  for (size_t k = 1; k < need; ++k, ++j) {
    if (j >= n || (data[j] & 0xC0) != 0x80) {
      i = j;  // the lead and the continuation bytes accepted so far
      return {0xFFFD, false};
    }
    cp = (cp << 6) | (data[j] & 0x3F);
  }
  i = j;
  return {cp, true};
}

inline Utf8Step decodeUtf8(std::string_view text, size_t& i) noexcept {
  return decodeUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size(), i);
}

// Appends one value (at most 0x10FFFF) with the UTF-8 bit patterns; checks
// nothing, so a surrogate value gives its three-byte pattern.
inline void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    const char b[2] = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(b, 2);
  } else if (cp < 0x10000) {
    const char b[3] = {static_cast<char>(0xE0 | (cp >> 12)),
                       static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(b, 3);
  } else {
    const char b[4] = {
        static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
        static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(b, 4);
  }
}

// UTF-8 to UTF-16 units of the given unit type (char16_t or wchar_t): surrogate
// values are kept as units, each ill-formed part becomes one U+FFFD.
template <class Unit>
std::basic_string<Unit> toUtf16(std::string_view text);

// UTF-16 units to UTF-8: a high surrogate directly followed by a low one is one
// four-byte character; every other unit (a lone surrogate too) is encoded alone.
template <class Unit>
std::string fromUtf16(const Unit* units, size_t count);

extern template std::basic_string<char16_t> toUtf16<char16_t>(std::string_view);
extern template std::basic_string<wchar_t> toUtf16<wchar_t>(std::string_view);
extern template std::string fromUtf16<char16_t>(const char16_t*, size_t);
extern template std::string fromUtf16<wchar_t>(const wchar_t*, size_t);

// The UTF-16 units of a text in wide characters (for system calls that take them).
std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);
// Converts exactly count units, NUL units included.
std::string narrow(const wchar_t* units, size_t count);

// Windows-1252: the code points of bytes 0x80 to 0x9F; 0 where the code page
// defines nothing (0x81, 0x8D, 0x8F, 0x90, 0x9D).
extern const char16_t kCp1252[32];

// ---------------------------------------------------------------------------
// Character data.

// The Unicode general category; the values are the bit positions of rangesFor masks.
enum class Category : uint8_t {
  Cn = 0,
  Lu = 1,
  Ll = 2,
  Lt = 3,
  Lm = 4,
  Lo = 5,
  Mn = 6,
  Mc = 7,
  Me = 8,
  Nd = 9,
  Nl = 10,
  No = 11,
  Pc = 12,
  Pd = 13,
  Ps = 14,
  Pe = 15,
  Pi = 16,
  Pf = 17,
  Po = 18,
  Sm = 19,
  Sc = 20,
  Sk = 21,
  So = 22,
  Zs = 23,
  Zl = 24,
  Zp = 25,
  Cc = 26,
  Cf = 27,
  Cs = 28,
  Co = 29,
};

// The bit of a category in a rangesFor mask.
constexpr unsigned categoryBit(Category c) { return 1u << static_cast<unsigned>(c); }

// The category table: maximal runs of one category; run i covers
// kUnicodeStarts[i] up to the next start minus one (the last up to 0x10FFFF).
inline constexpr size_t kUnicodeRunCount = 4007;
extern const char32_t kUnicodeStarts[kUnicodeRunCount];
extern const uint8_t kUnicodeValues[kUnicodeRunCount];

// The category of a code point; Cn above 0x10FFFF.
Category category(char32_t cp) noexcept;
bool isLetterCategory(Category c) noexcept;
bool isMarkCategory(Category c) noexcept;

// The whitespace rule of the platform's Character.isWhitespace, on a whole code
// point: U+0009..U+000D, U+001C..U+001F, or Zs/Zl/Zp except U+00A0, U+2007, U+202F.
bool isWhitespaceCodePoint(char32_t cp) noexcept;

// Inclusive code point ranges of the categories whose bits are set in the mask
// (bit k selects the category of value k), neighbours joined. The vector is
// built once per mask and stays valid, unchanged, for the life of the process.
using CodePointRange = std::pair<char32_t, char32_t>;
const std::vector<CodePointRange>& rangesFor(unsigned mask);

// ---------------------------------------------------------------------------
// Case mapping of single code points (the simple mappings of the character
// database, one code point to one; a code point without a mapping maps to itself).

char32_t simpleUpperCase(char32_t cp) noexcept;
char32_t simpleLowerCase(char32_t cp) noexcept;
char32_t simpleTitleCase(char32_t cp) noexcept;

struct CaseMapping {
  char32_t from;
  char32_t to;
};
extern const CaseMapping kSimpleUpper[];
extern const size_t kSimpleUpperCount;
extern const CaseMapping kSimpleLower[];
extern const size_t kSimpleLowerCount;
extern const CaseMapping kSimpleTitle[];
extern const size_t kSimpleTitleCount;

// Unconditional full upper-case mappings to two or three code points
// (SpecialCasing.txt), sorted by code point; 0 marks an empty place.
struct SpecialCasing {
  char32_t code;
  char32_t mapped[3];
};
inline constexpr size_t kSpecialUpperCount = 102;
extern const SpecialCasing kSpecialUpper[kSpecialUpperCount];
// The row of kSpecialUpper for the code point, or nullptr.
const SpecialCasing* findSpecialUpper(char32_t cp) noexcept;

}  // namespace droid::core

namespace droid::jstr {

// UTF-16 of a UTF-8 text (surrogate patterns kept as units, ill-formed parts as U+FFFD).
std::u16string toU16(std::string_view text);
// UTF-8 of UTF-16 units; nothing is replaced (a lone surrogate gives its pattern).
std::string fromU16(std::u16string_view units);
// The encoding rule applied to one value, without any check.
std::string fromCodePoint(char32_t cp);

// Well-formed UTF-8 of outside bytes: surrogate patterns and ill-formed parts
// become U+FFFD; NUL bytes stay.
std::string fromUtf8Bytes(const uint8_t* data, size_t size);
std::string fromUtf8Bytes(const std::vector<uint8_t>& bytes);
// The text as well-formed UTF-8 bytes: a surrogate pattern becomes '?', an
// ill-formed part U+FFFD.
std::vector<uint8_t> utf8Bytes(std::string_view text);

// Windows-1252 bytes to UTF-8 (undefined bytes become U+FFFD).
std::string fromCp1252(const uint8_t* data, size_t size);
std::string fromCp1252(const std::vector<uint8_t>& bytes);
// The text in Windows-1252; anything the code page lacks becomes '?'.
std::vector<uint8_t> toCp1252(std::string_view text);

// Character classes of one UTF-16 unit, looked up as a code point (a surrogate
// unit is Cs: neither digit, letter nor whitespace).
bool isDigit(char16_t c) noexcept;
bool isLetter(char16_t c) noexcept;
bool isLetterOrDigit(char16_t c) noexcept;
bool isWhitespace(char16_t c) noexcept;

// One unit to one unit, in no locale; a surrogate or a unit whose mapping
// leaves the BMP is returned unchanged.
char16_t toLowerCaseChar(char16_t c) noexcept;
char16_t toUpperCaseChar(char16_t c) noexcept;

// The text without its combining marks (Mn, Mc, Me); ill-formed parts become U+FFFD.
std::string stripMarks(std::string_view text);

}  // namespace droid::jstr
