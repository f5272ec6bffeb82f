/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, and looks up categories and case mappings
 * by binary search in sorted tables. The loops that read UTF-8 step through it with decodeUtf8,
 * which moves the index by at least one byte, so they end on any input; they differ in how they
 * treat surrogate values and ill-formed parts. The jstr functions build on the core ones. The
 * range cache in rangesFor is the only state that changes, and a mutex guards it.
 */
#include "droid/lang/unicode.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace droid::core {

namespace {

// Unsigned, because plain char may be signed and bytes from 0x80 up would then compare as
// negative.
const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

// Writes through a raw pointer without capacity checks, which works only because the buffer starts
// with one unit per input byte; the final resize cuts off the rest.
template <class Unit>
std::basic_string<Unit> toUtf16(std::string_view text) {
  const unsigned char* data = bytesOf(text);
  const size_t n = text.size();
  // Never more units than bytes: every unit takes at least one byte, a pair four.
  std::basic_string<Unit> out(n, Unit{});
  Unit* w = out.data();
  size_t i = 0;
  while (i < n) {
    if (data[i] < 0x80) {
      *w++ = static_cast<Unit>(data[i++]);
      continue;
    }
    const Utf8Step step = decodeUtf8(data, n, i);
    const char32_t cp = step.value;
    // Surrogate values take this branch too and stay single units. In the other one, U+1F600
    // leaves 0xF600, whose upper bits give D83D and lower ten bits DE00.
    if (cp < 0x10000) {
      *w++ = static_cast<Unit>(cp);
    } else {
      *w++ = static_cast<Unit>(0xD800 + ((cp - 0x10000) >> 10));
      *w++ = static_cast<Unit>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  out.resize(static_cast<size_t>(w - out.data()));
  return out;
}

template <class Unit>
std::string fromUtf16(const Unit* units, size_t count) {
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const auto u = static_cast<char32_t>(units[i]);
    if constexpr (sizeof(Unit) > 2) {
      // A 32-bit wide unit beyond the BMP is taken as a whole code point.
      if (u > 0xFFFF) {
        appendUtf8(out, u <= 0x10FFFF ? u : 0xFFFD);
        continue;
      }
    }
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count &&
               static_cast<char32_t>(units[i + 1]) >= 0xDC00 &&
               static_cast<char32_t>(units[i + 1]) <= 0xDFFF) {
      const auto low = static_cast<char32_t>(units[i + 1]);
      // D83D and DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600. Surrogates that came from two
      // separate three-byte patterns are joined here as well, so a round trip from UTF-8 can
      // change the bytes.
      appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
      ++i;
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

// The template bodies are visible only here, and the header declares these instances extern; a
// further unit type needs a line in both places.
template std::basic_string<char16_t> toUtf16<char16_t>(std::string_view);
template std::basic_string<wchar_t> toUtf16<wchar_t>(std::string_view);
template std::string fromUtf16<char16_t>(const char16_t*, size_t);
template std::string fromUtf16<wchar_t>(const wchar_t*, size_t);

std::wstring widen(std::string_view text) { return toUtf16<wchar_t>(text); }

std::string narrow(std::wstring_view text) { return fromUtf16(text.data(), text.size()); }

std::string narrow(const wchar_t* units, size_t count) { return fromUtf16(units, count); }

// Indexed by byte - 0x80; a 0 entry is a hole, not a mapping to NUL.
extern const char16_t kCp1252[32] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000,  // 88..8F
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,  // 98..9F
};

// ---------------------------------------------------------------------------
// Character data.

Category category(char32_t cp) noexcept {
  if (cp > 0x10FFFF) return Category::Cn;
  // The last start not greater than cp: the run that holds it.
  const char32_t* end = kUnicodeStarts + kUnicodeRunCount;
  // upper_bound yields the first start above cp, so the run lies one place before it: with starts
  // 0, 32, 33, code point 32 finds index 2 and uses 1. The table must start at 0, or the index
  // could become -1.
  const char32_t* it = std::upper_bound(kUnicodeStarts, end, cp);
  return static_cast<Category>(kUnicodeValues[(it - kUnicodeStarts) - 1]);
}

bool isLetterCategory(Category c) noexcept {
  return c == Category::Lu || c == Category::Ll || c == Category::Lt || c == Category::Lm ||
         c == Category::Lo;
}

bool isMarkCategory(Category c) noexcept {
  return c == Category::Mn || c == Category::Mc || c == Category::Me;
}

bool isWhitespaceCodePoint(char32_t cp) noexcept {
  // Up to the space, the ranges are tested directly: 0x1C to 0x20 pass, 0x0E to 0x1B do not.
  // U+0085 gets as far as the table and fails there as a control character.
  if (cp <= 0x20) return (cp >= 0x09 && cp <= 0x0D) || cp >= 0x1C;
  if (cp < 0x80 || cp == 0x00A0 || cp == 0x2007 || cp == 0x202F) return false;
  const Category c = category(cp);
  return c == Category::Zs || c == Category::Zl || c == Category::Zp;
}

const std::vector<CodePointRange>& rangesFor(unsigned mask) {
  static std::mutex mutex;
  static std::map<unsigned, std::vector<CodePointRange>> cache;
  // Held through the build, so two threads never build the same mask twice. The references handed
  // out outlive the lock because map nodes do not move on insertion and no entry is erased or
  // changed.
  std::lock_guard<std::mutex> lock(mutex);
  auto found = cache.find(mask);
  if (found != cache.end()) return found->second;
  std::vector<CodePointRange> ranges;
  for (size_t i = 0; i < kUnicodeRunCount; ++i) {
    const unsigned value = kUnicodeValues[i];
    if (value >= 30 || !(mask & (1u << value))) continue;
    const char32_t first = kUnicodeStarts[i];
    const char32_t last = i + 1 < kUnicodeRunCount ? kUnicodeStarts[i + 1] - 1 : 0x10FFFF;
    // Runs come in ascending order, so only the last range can touch the new one. With Lu and Ll
    // selected, D8..DE and DF..F6 become the single range D8..F6.
    if (!ranges.empty() && ranges.back().second + 1 == first) {
      ranges.back().second = last;
    } else {
      ranges.emplace_back(first, last);
    }
  }
  return cache.emplace(mask, std::move(ranges)).first->second;
}

namespace {

// Needs the table sorted by from. lower_bound may stop at a larger entry, so equality is checked
// before the mapping is used.
char32_t lookupMapping(const CaseMapping* table, size_t count, char32_t cp) {
  const CaseMapping* end = table + count;
  const CaseMapping* it = std::lower_bound(
      table, end, cp, [](const CaseMapping& m, char32_t value) { return m.from < value; });
  return it != end && it->from == cp ? it->to : cp;
}

}  // namespace

char32_t simpleUpperCase(char32_t cp) noexcept {
  if (cp < 0x80) return cp >= 'a' && cp <= 'z' ? cp - 0x20 : cp;
  return lookupMapping(kSimpleUpper, kSimpleUpperCount, cp);
}

char32_t simpleLowerCase(char32_t cp) noexcept {
  if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + 0x20 : cp;
  return lookupMapping(kSimpleLower, kSimpleLowerCount, cp);
}

// Has its own table because a few digraphs differ from upper case: U+01C6 has title case U+01C5
// but upper case U+01C4.
char32_t simpleTitleCase(char32_t cp) noexcept {
  if (cp < 0x80) return cp >= 'a' && cp <= 'z' ? cp - 0x20 : cp;
  return lookupMapping(kSimpleTitle, kSimpleTitleCount, cp);
}

const SpecialCasing* findSpecialUpper(char32_t cp) noexcept {
  const SpecialCasing* end = kSpecialUpper + kSpecialUpperCount;
  const SpecialCasing* it =
      std::lower_bound(kSpecialUpper, end, cp,
                       [](const SpecialCasing& s, char32_t value) { return s.code < value; });
  return it != end && it->code == cp ? it : nullptr;
}

}  // namespace droid::core

namespace droid::jstr {

using core::appendUtf8;
using core::decodeUtf8;
using core::Utf8Step;

std::u16string toU16(std::string_view text) { return core::toUtf16<char16_t>(text); }

std::string fromU16(std::u16string_view units) {
  return core::fromUtf16(units.data(), units.size());
}

std::string fromCodePoint(char32_t cp) {
  std::string out;
  appendUtf8(out, cp);
  return out;
}

namespace {

bool isSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

}  // namespace

std::string fromUtf8Bytes(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve(size);
  size_t i = 0;
  while (i < size) {
    const size_t start = i;
    i += core::asciiPrefix(data + i, size - i);
    out.append(reinterpret_cast<const char*>(data + start), i - start);
    // decodeUtf8 requires i < size, and the ASCII run may have reached the end.
    if (i >= size) break;
    const size_t seq = i;
    const Utf8Step step = decodeUtf8(data, size, i);
    // Good sequences are copied as they stand, since decodeUtf8 has already refused overlong
    // forms. E2 82 41 gives one U+FFFD for E2 82 and then "A", because a failed step stops before
    // the byte that broke it.
    if (step.valid && !isSurrogate(step.value)) {
      out.append(reinterpret_cast<const char*>(data + seq), i - seq);
    } else {
      out.append("\xEF\xBF\xBD", 3);
    }
  }
  return out;
}

std::string fromUtf8Bytes(const std::vector<uint8_t>& bytes) {
  return fromUtf8Bytes(bytes.data(), bytes.size());
}

std::vector<uint8_t> utf8Bytes(std::string_view text) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  std::vector<uint8_t> out;
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    const size_t start = i;
    i += core::asciiPrefix(data + i, n - i);
    out.insert(out.end(), data + start, data + i);
    if (i >= n) break;
    const size_t seq = i;
    const Utf8Step step = decodeUtf8(data, n, i);
    if (!step.valid) {
      out.insert(out.end(), {0xEF, 0xBF, 0xBD});
    } else if (isSurrogate(step.value)) {
      out.push_back('?');
    } else {
      out.insert(out.end(), data + seq, data + i);
    }
  }
  return out;
}

std::string fromCp1252(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else if (b >= 0xA0) {
      // From 0xA0 up the byte equals the code point: 0xE9 is U+00E9, written C3 A9.
      appendUtf8(out, b);
    } else {
      const char16_t cp = core::kCp1252[b - 0x80];
      appendUtf8(out, cp != 0 ? cp : 0xFFFD);
    }
  }
  return out;
}

std::string fromCp1252(const std::vector<uint8_t>& bytes) {
  return fromCp1252(bytes.data(), bytes.size());
}

std::vector<uint8_t> toCp1252(std::string_view text) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  std::vector<uint8_t> out;
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    if (data[i] < 0x80) {
      out.push_back(data[i++]);
      continue;
    }
    const Utf8Step step = decodeUtf8(data, n, i);
    const char32_t cp = step.value;
    uint8_t byte = '?';
    if (!step.valid) {
      byte = '?';
    } else if (cp >= 0xA0 && cp <= 0xFF) {
      byte = static_cast<uint8_t>(cp);
    } else {
      // Searches the table in reverse: U+201C stands at index 19 and gives 0x93. U+0080 to U+009F,
      // surrogates and whatever else is not listed keep the '?', one for each decoded step.
      for (unsigned k = 0; k < 32; ++k) {
        if (core::kCp1252[k] != 0 && core::kCp1252[k] == cp) {
          byte = static_cast<uint8_t>(0x80 + k);
          break;
        }
      }
    }
    out.push_back(byte);
  }
  return out;
}

bool isDigit(char16_t c) noexcept {
  if (c < 0x80) return c >= '0' && c <= '9';
  return core::category(c) == core::Category::Nd;
}

bool isLetter(char16_t c) noexcept {
  // Setting bit 0x20 folds upper case onto lower: 'A' 0x41 becomes 0x61. The neighbours '@' and
  // '[' become 0x60 and 0x7B, just outside the range.
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return core::isLetterCategory(core::category(c));
}

bool isLetterOrDigit(char16_t c) noexcept {
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  const core::Category cat = core::category(c);
  return cat == core::Category::Nd || core::isLetterCategory(cat);
}

bool isWhitespace(char16_t c) noexcept { return core::isWhitespaceCodePoint(c); }

char16_t toLowerCaseChar(char16_t c) noexcept {
  if (isSurrogate(c)) return c;
  const char32_t mapped = core::simpleLowerCase(c);
  // A mapping above 0xFFFF would lose its upper bits in the cast.
  return mapped < 0x10000 ? static_cast<char16_t>(mapped) : c;
}

// Uses the one-to-one mapping only, so U+00DF, whose full upper case is two letters, comes back
// unchanged.
char16_t toUpperCaseChar(char16_t c) noexcept {
  if (isSurrogate(c)) return c;
  const char32_t mapped = core::simpleUpperCase(c);
  return mapped < 0x10000 ? static_cast<char16_t>(mapped) : c;
}

// Drops marks that are code points of their own and decomposes nothing: "e" plus U+0301 becomes
// "e", while U+00E9 is kept whole. Surrogate patterns are not marks and pass through.
std::string stripMarks(std::string_view text) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  std::string out;
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    const size_t start = i;
    i += core::asciiPrefix(data + i, n - i);
    out.append(text.data() + start, i - start);
    if (i >= n) break;
    const size_t seq = i;
    const Utf8Step step = decodeUtf8(data, n, i);
    if (!step.valid) {
      out.append("\xEF\xBF\xBD", 3);
    } else if (!core::isMarkCategory(core::category(step.value))) {
      out.append(text.data() + seq, i - seq);
    }
  }
  return out;
}

}  // namespace droid::jstr
