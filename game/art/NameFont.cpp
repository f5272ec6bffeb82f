/*
 * Parses the descriptor into a key-value map, checks it against the atlas and then fills a width
 * table indexed by glyph code. Text passes through cp1252() to become codes, which width() sums
 * from the table and sourceX() and sourceY() turn into atlas positions. Cells run left to right,
 * then down, starting at firstGlyph; the measuring loop and the two source methods must agree on
 * this order.
 */
#include "game/art/NameFont.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "droid/lang/exceptions.h"
#include "droid/lang/jregex.h"
#include "droid/lang/jstr.h"
#include "droid/lang/numbers.h"
#include "droid/lang/unicode.h"

namespace orvek {

namespace {

const std::string kBadFont = "Fonte inválida: ";

}  // namespace

// Trimming first matters, because leading white space would otherwise produce an empty first piece
// and a count of three.
std::pair<int, int> NameFont::pair(const std::string& value) {
  const std::vector<std::string> pieces = droid::jstr::split(droid::jstr::trim(value), "\\s+", 0);
  if (pieces.size() != 2) throw droid::IllegalArgumentException("Par inválido: " + value);
  return {droid::jstr::parseInt(pieces[0], 10), droid::jstr::parseInt(pieces[1], 10)};
}

NameFont::NameFont(const std::string& descriptor, const std::vector<int>& pixels, int W, int H) {
  const std::vector<std::string> lines = droid::jstr::split(descriptor, "\n", 0);
  if (lines.empty() || droid::jstr::trim(lines[0]) != "Font") {
    throw droid::IllegalArgumentException(kBadFont + (lines.empty() ? "" : lines[0]));
  }
  std::map<std::string, std::string> values;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string line = droid::jstr::trim(lines[i]);
    if (line.empty()) continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) throw droid::IllegalArgumentException(kBadFont + line);
    // Only the first colon separates, so a value may contain more of them. A repeated key keeps
    // its last value.
    values[droid::jstr::trim(line.substr(0, colon))] = droid::jstr::trim(line.substr(colon + 1));
  }
  auto value = [&](const std::string& key, const std::string& fallback) {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  };
  name = value("name", "");
  texture = value("texture", "");
  if (!values.count("height")) throw droid::NumberFormatException("Cannot parse null string: null");
  height = droid::jstr::parseInt(values["height"], 10);
  if (!values.count("glyph-size")) throw droid::NullPointerException("glyph-size");
  glyphSize = pair(values["glyph-size"]);
  // Negative cells or codes lie outside the grid and the width table.
  if (glyphSize.first < 0 || glyphSize.second < 0) {
    throw droid::IllegalArgumentException(kBadFont + "glyph-size " + values["glyph-size"]);
  }
  yOffset = droid::jstr::parseInt(value("y-offset", "0"), 10);
  firstGlyph = droid::jstr::parseInt(value("first-glyph", "32"), 10);
  if (firstGlyph < 0) {
    throw droid::IllegalArgumentException(kBadFont + "first-glyph " + values["first-glyph"]);
  }
  spacing = pair(value("spacing", "0 0"));
  spaceWidth = droid::jstr::parseInt(value("space-width", std::to_string(glyphSize.first)), 10);
  const int cw = glyphSize.first, ch = glyphSize.second;
  // The product is taken in 64 bits so that it cannot wrap and match by accident. An atlas at
  // least one cell wide also makes columns at least 1, which the remainders and divisions by it
  // rely on.
  if (static_cast<int64_t>(W) * H != static_cast<int64_t>(pixels.size()) || W < cw || H < ch) {
    throw droid::IllegalArgumentException("Atlas da fonte inválido.");
  }
  atlasWidth = W;
  atlasHeight = H;
  // A zero cell width passes the size check above, so it has to be caught before the division.
  if (cw == 0) throw droid::ArithmeticException("/ by zero");
  columns = W / cw;

  widths.fill(0);
  if (firstGlyph <= 255) {
    const auto fixed = values.find("fixed-glyph-width");
    for (int g = firstGlyph; g <= 255; ++g) {
      if (fixed != values.end()) {
        widths[static_cast<size_t>(g)] = droid::jstr::parseInt(fixed->second, 10);
        continue;
      }
      // With firstGlyph 32 and 16 columns, code 65 is cell 33: column 1, row 2.
      const int i = g - firstGlyph;
      const int64_t x0 = static_cast<int64_t>(i % columns) * cw;
      const int64_t y0 = static_cast<int64_t>(i / columns) * ch;
      // Cells may run past the atlas edge, so the scan is cut to the image; a cell wholly outside
      // it has no pixels to visit. The scan covers the line height from the cell's top, not the
      // cell height.
      const int64_t xEnd = std::min<int64_t>(x0 + cw, W);
      const int64_t yEnd = std::min<int64_t>(y0 + height, H);
      int64_t right = -1;
      for (int64_t x = std::max<int64_t>(x0, 0); x < xEnd; ++x) {
        for (int64_t y = std::max<int64_t>(y0, 0); y < yEnd; ++y) {
          if ((static_cast<uint32_t>(pixels[static_cast<size_t>(y * W + x)]) >> 24) != 0) {
            // The break ends only this column's scan. The outer loop goes on to the right, so the
            // last column with a visible pixel wins.
            right = x;
            break;
          }
        }
      }
      // A glyph whose cell starts at 16 and whose last visible column is 21 is 6 wide. A cell
      // without visible pixels gets the full cell width.
      widths[static_cast<size_t>(g)] = right < 0 ? cw : static_cast<int>(right - x0 + 1);
    }
  }
  // These come after the loop because they replace what it measured or the fixed width; a blank
  // space cell would otherwise count as a full cell.
  widths[32] = spaceWidth;
  widths[10] = 1;
  widths[127] = 1;
}

std::vector<int> NameFont::cp1252(const std::string& text) {
  const std::u16string units = droid::jstr::toU16(text);
  std::vector<int> codes;
  codes.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      // A valid surrogate pair is consumed whole and gives one "?", not two. A lone half also
      // gives one.
      if (i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) ++i;
      codes.push_back(63);
    } else if (u < 32) {
      // Control characters, line breaks and tabs among them, yield no code at all, so the result
      // can be shorter than the text.
      continue;
    } else if (u <= 127 || (u >= 160 && u <= 255)) {
      codes.push_back(u);
    } else {
      // The position in the table is the offset from 0x80: U+2122 stands at index 25 and becomes
      // 0x99. The -1 entries match nothing, as a code unit is never negative.
      const auto it = std::find(CP1252_80_9F.begin(), CP1252_80_9F.end(), static_cast<int>(u));
      codes.push_back(
          it == CP1252_80_9F.end() ? 63 : 0x80 + static_cast<int>(it - CP1252_80_9F.begin()));
    }
  }
  return codes;
}

std::string NameFont::utf8(const std::vector<int>& codes) {
  std::u16string units;
  units.reserve(codes.size());
  for (const int code : codes) {
    const int c = code & 0xFF;
    const int u = c >= 0x80 && c <= 0x9F ? CP1252_80_9F[static_cast<size_t>(c - 0x80)] : c;
    units.push_back(static_cast<char16_t>(u < 0 ? 63 : u));
  }
  return droid::jstr::fromU16(units);
}

int NameFont::width(const std::vector<int>& codes) const {
  // Without this return, size() - 1 would wrap around for an empty run. Three codes of widths 5,
  // 6, 5 with spacing 1 measure 18.
  if (codes.empty()) return 0;
  int sum = 0;
  for (int c : codes) sum += widths[static_cast<size_t>(c & 0xFF)];
  return sum + spacing.first * static_cast<int>(codes.size() - 1);
}

// The code must be at least firstGlyph; a lower one gives a negative difference and a position
// outside the grid.
int NameFont::sourceX(int code) const { return glyphSize.first * ((code - firstGlyph) % columns); }

int NameFont::sourceY(int code) const { return ((code - firstGlyph) / columns) * glyphSize.second; }

}  // namespace orvek
