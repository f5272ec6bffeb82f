#include "game/common/PlainText.h"

#include <algorithm>

#include "droid/lang/unicode.h"

namespace orvek::plaintext {
namespace {

void encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool direction(char32_t cp) {
  return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E ||
         cp == 0x200F || cp == 0x061C;
}

bool control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

namespace {

// The text shown in `out`; true when it was cut.
bool shownInto(const std::string& text, int maxUnits, bool keepLineBreaks, std::string& out) {
  // Four bytes a unit at most: a long text reserves only what can show.
  out.reserve(std::min(text.size(), static_cast<size_t>(std::max(maxUnits, 0)) * 4));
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
    if (units + width > maxUnits) return true;
    units += width;
    encode(cp, out);
  }
  return false;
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
