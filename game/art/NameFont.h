#pragma once
// The bitmap font of the names and titles above actors: a ".namefont"
// descriptor of key-value lines and its atlas of code page 1252 glyphs. The
// advance of every glyph is measured once from the atlas pixels; afterwards
// the font answers which codes a text becomes, how wide a run of them is,
// where a glyph lies in the atlas and how tall a line is. Immutable, so any
// thread may use it.

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace orvek {

class NameFont {
 public:
  static inline const std::string DESCRIPTOR = "fonts/orvekname/sans-11px-rounded.namefont";
  static inline const std::string TEXTURE = "fonts/orvekname/sans-11px-rounded_cp1252.webp";
  // The size of the face the atlas was drawn from, in its own pixels: a
  // line of it at scale s reads as text of FACE × s pixels.
  static constexpr int FACE = 11;
  // The code points of the codes 0x80 to 0x9F of code page 1252; -1 where
  // the code page assigns none.
  static constexpr std::array<int, 32> CP1252_80_9F = {
      0x20AC, -1,     0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, -1,     0x017D, -1,     -1,     0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, -1,     0x017E, 0x0178};

  // The descriptor text and the atlas as row-major straight ARGB values (as
  // Bitmap::getPixels gives them). Throws on any fault: "Fonte inválida: ",
  // "Par inválido: ", "Atlas da fonte inválido.", the integer parser's
  // NumberFormatException, NullPointerException "glyph-size", and "/ by
  // zero" for a cell width of 0.
  NameFont(const std::string& descriptor, const std::vector<int>& pixels, int atlasWidth,
           int atlasHeight);

  // The glyph codes of a UTF-8 text.
  static std::vector<int> cp1252(const std::string& text);
  // The UTF-8 text that glyph codes draw (a code the page leaves empty as
  // "?").
  static std::string utf8(const std::vector<int>& codes);
  // Two integers separated by white space.
  static std::pair<int, int> pair(const std::string& value);

  // The codes' widths plus the horizontal spacing between consecutive codes.
  int width(const std::vector<int>& codes) const;
  int sourceX(int code) const;
  int sourceY(int code) const;
  int textHeight() const { return height + yOffset; }

  std::string name;
  std::string texture;
  int height = 0;
  int yOffset = 0;
  std::pair<int, int> spacing{0, 0};
  int spaceWidth = 0;
  int firstGlyph = 32;
  std::pair<int, int> glyphSize{0, 0};
  int atlasWidth = 0;
  int atlasHeight = 0;
  std::array<int, 256> widths{};

 private:
  int columns = 1;
};

}  // namespace orvek
