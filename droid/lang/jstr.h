#pragma once
// String operations on UTF-8 texts whose lengths and indices count UTF-16 code
// units, with the semantics of the platform's String class.
//
// A text is UTF-8 in std::string; its UTF-16 form is toU16 of it (unicode.h):
// a character above U+FFFF counts 2, a lone surrogate held as its three-byte
// pattern counts 1, and each ill-formed part of the bytes counts 1 (it reads as
// U+FFFD). Texts built from units come back through fromU16, so a cut through a
// surrogate pair leaves a lone surrogate in its three-byte pattern.
//
// No UTF-16 form is stored anywhere; the operations walk the bytes, and ASCII
// runs are skipped a word at a time. All functions are pure and thread-safe.
//
// More droid::jstr functions live beside this file: the conversions, character
// classes and single-character case mapping in unicode.h, and the number,
// format, case-mapping and pattern-backed operations in their own headers.

#include <string>
#include <string_view>
#include <vector>

#include "droid/lang/unicode.h"

namespace droid::jstr {

// --- Measuring and indexing ------------------------------------------------

// The number of UTF-16 units.
int length(std::string_view text);
// True when the text has no bytes.
inline bool isEmpty(std::string_view text) { return text.empty(); }
// The unit at the index; IndexOutOfBoundsException "index I, length L" outside 0..length-1.
char16_t charAt(std::string_view text, int index);
// The units begin..end-1; IndexOutOfBoundsException "begin B, end E, length L"
// when begin < 0, end < begin or end > length.
std::string substring(std::string_view text, int begin, int end);
std::string substring(std::string_view text, int begin);

// --- Searching ---------------------------------------------------------------

// First index at or after fromIndex (negative counts as 0) whose unit is ch, else -1.
int indexOf(std::string_view text, char16_t ch, int fromIndex = 0);
int lastIndexOf(std::string_view text, char16_t ch);
// First index at or after fromIndex where target's units occur, else -1. An
// empty target gives fromIndex, or the length when fromIndex is beyond it.
int indexOf(std::string_view text, std::string_view target, int fromIndex = 0);
// Last index where target occurs; the length for an empty target; else -1.
int lastIndexOf(std::string_view text, std::string_view target);

// Byte comparisons (for well-formed UTF-8 the same as on units).
inline bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
inline bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}
inline bool contains(std::string_view text, std::string_view target) {
  return text.find(target) != std::string_view::npos;
}
// True when prefix's units occur in text at the unit offset; false when
// offset < 0 or offset > length(text) - length(prefix).
bool startsWith(std::string_view text, std::string_view prefix, int offset);

// --- Comparing and hashing ---------------------------------------------------

// By UTF-16 unit: the difference of the first differing units, else of the lengths.
int compareTo(std::string_view a, std::string_view b);
// The same walk with units compared through toUpperCaseChar, then
// toLowerCaseChar of the upper-cased units.
int compareToIgnoreCase(std::string_view a, std::string_view b);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// h = 31 * h + unit over the units, wrapping in 32 bits.
int hashCode(std::string_view text);

// --- Trimming ----------------------------------------------------------------

// Without leading and trailing bytes of value 0x20 or less.
std::string trim(std::string_view text);
// Without leading and trailing whitespace code points (Character.isWhitespace rule).
std::string strip(std::string_view text);
// True when every code point is whitespace (also for the empty text).
bool isBlank(std::string_view text);

// --- Building texts ----------------------------------------------------------

// Every unit equal to oldChar replaced by newChar.
std::string replace(std::string_view text, char16_t oldChar, char16_t newChar);
// Every occurrence of target replaced literally, left to right without overlap.
// An empty target puts the replacement before every unit and at the end.
std::string replace(std::string_view text, std::string_view target, std::string_view replacement);
std::string join(std::string_view separator, const std::vector<std::string>& parts);
// The text count times; IllegalArgumentException "count is negative: N" when count < 0.
std::string repeat(std::string_view text, int count);

std::string valueOf(bool value);
// The text of one unit (a lone surrogate gives its three-byte pattern).
std::string valueOf(char16_t unit);
// A C string would silently pick valueOf(bool): refused at compile time.
std::string valueOf(const char*) = delete;

}  // namespace droid::jstr
