#include "game/common/PlainText.h"

#include <algorithm>
#include <string_view>

#include "droid/lang/unicode.h"

namespace orvek::plaintext {
namespace {

// The UTF-8 bytes of `cp` in `out`; their count.
int encodeTo(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

void encode(char32_t cp, std::string& out) {
  char bytes[4];
  out.append(bytes, static_cast<size_t>(encodeTo(cp, bytes)));
}

bool direction(char32_t cp) {
  return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E ||
         cp == 0x200F || cp == 0x061C;
}

bool control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

namespace {

enum class Walk { kWhole, kCut, kStopped };

// Hands each code point of what a window shows of `text` to `put`, which
// stops the walk by returning false.
template <class Put>
Walk walkShown(const std::string& text, int maxUnits, bool keepLineBreaks, Put&& put) {
  int units = 0;
  size_t i = 0;
  while (i < text.size()) {
    // Read as every text the client takes in is read: each ill-formed part
    // (an overlong form, a sequence cut short, a lone continuation byte)
    // shows as one replacement character.
    char32_t cp = droid::core::decodeUtf8(text, i).value;
    if (direction(cp)) continue;
    if (cp == U'\r' && keepLineBreaks) continue;
    if (control(cp) && !(keepLineBreaks && cp == U'\n')) cp = U' ';
    // Invalid scalar values (lone surrogates) show as the replacement.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    const int width = cp >= 0x10000 ? 2 : 1;
    if (units + width > maxUnits) return Walk::kCut;
    units += width;
    if (!put(cp)) return Walk::kStopped;
  }
  return Walk::kWhole;
}

// The text shown in `out`; true when it was cut.
bool shownInto(const std::string& text, int maxUnits, bool keepLineBreaks, std::string& out) {
  // Four bytes a unit at most: a long text reserves only what can show.
  out.reserve(std::min(text.size(), static_cast<size_t>(std::max(maxUnits, 0)) * 4));
  return walkShown(text, maxUnits, keepLineBreaks, [&out](char32_t cp) {
           encode(cp, out);
           return true;
         }) == Walk::kCut;
}

}  // namespace

std::string shown(const std::string& text, int maxUnits, bool keepLineBreaks) {
  std::string out;
  shownInto(text, maxUnits, keepLineBreaks, out);
  return out;
}

std::string cut(const std::string& text, int maxUnits) {
  std::string out;
  if (shownInto(text, maxUnits, false, out)) out += "\u2026";
  return out;
}

bool isCut(const std::string& text, int maxUnits, const std::string& shown) {
  size_t at = 0;
  const Walk walk = walkShown(text, maxUnits, false, [&](char32_t cp) {
    char bytes[4];
    const int n = encodeTo(cp, bytes);
    if (shown.size() - at < static_cast<size_t>(n)) return false;
    for (int k = 0; k < n; ++k) {
      if (shown[at + static_cast<size_t>(k)] != bytes[k]) return false;
    }
    at += static_cast<size_t>(n);
    return true;
  });
  if (walk == Walk::kStopped) return false;
  if (walk == Walk::kWhole) return at == shown.size();
  constexpr std::string_view kMark = "\u2026";
  return shown.size() == at + kMark.size() && shown.compare(at, kMark.size(), kMark) == 0;
}

std::string text(const droid::JSONObject& row, const std::string& key) {
  if (!row) return std::string();
  const droid::Obj value = row.opt(key);
  const auto* shown = std::get_if<std::string>(&value);
  return shown ? *shown : std::string();
}

std::string name(const droid::JSONObject& row, const std::string& key) {
  return cut(text(row, key), kNameUnits);
}

std::string line(const droid::JSONObject& row, const std::string& key) {
  return cut(text(row, key), kLineUnits);
}

std::string paragraph(const droid::JSONObject& row, const std::string& key) {
  return shown(text(row, key), kTextUnits, true);
}

int codePoints(const std::string& text) {
  int n = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string firstCodePoints(const std::string& text, int count) {
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (n == count) return text.substr(0, i);
      ++n;
    }
  }
  return text;
}

}  // namespace orvek::plaintext
