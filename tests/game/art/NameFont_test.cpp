/*
 * Checks the bitmap font used for names: reading its text descriptor, measuring glyphs in the
 * atlas and turning text into character codes. The descriptor starts with a "Font" line followed
 * by "key: value" lines, and the atlas is a grid of equal cells starting at the first glyph.
 * Widths are worked out during construction, from ink unless a fixed width is given, and width()
 * then adds them up with the spacing. The tests build small fonts in memory and compare exact
 * error messages.
 */
#include "game/art/NameFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "support/error_of.h"

namespace orvek {
namespace {

using ::test::failure;

// The smallest accepted descriptor. It ends with a newline so that tests can append further lines.
const std::string kBase = "Font\nheight: 11\nglyph-size: 16 16\n";

std::vector<int> blank(int w, int h) { return std::vector<int>(static_cast<size_t>(w) * h, 0); }

// The default atlas has 16 columns and 14 rows of 16x16 cells, 224 in all, enough for codes 32 to
// 255.
NameFont font(const std::string& text, int w = 256, int h = 224) {
  return NameFont(text, blank(w, h), w, h);
}

// The message of whatever construction throws.
std::string fault(const std::string& text, std::vector<int> pixels, int w, int h) {
  return ::test::errorOf([&] { NameFont(text, pixels, w, h); });
}
std::string fault(const std::string& text) { return fault(text, blank(256, 224), 256, 224); }

TEST(NameFontParse, Defaults) {
  const NameFont f = font(kBase);
  EXPECT_EQ(f.yOffset, 0);
  EXPECT_EQ(f.firstGlyph, 32);
  EXPECT_EQ(f.spacing, std::make_pair(0, 0));
  EXPECT_EQ(f.spaceWidth, 16);
  EXPECT_EQ(f.textHeight(), 11);
  EXPECT_EQ(f.widths[33], 16);  // no ink: the cell width
  EXPECT_EQ(f.widths[255], 16);
  // Codes before the first glyph have no width, except 10, which like 127 is set to 1.
  EXPECT_EQ(f.widths[31], 0);
  EXPECT_EQ(f.widths[10], 1);
  EXPECT_EQ(f.widths[127], 1);
  EXPECT_EQ(f.sourceX(32), 0);
  // Code 49 is cell 17 counted from 32: column 1, row 1.
  EXPECT_EQ(f.sourceX(49), 16);
  EXPECT_EQ(f.sourceY(49), 16);
}

TEST(NameFontParse, Table) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Each line needs a colon, so "# a note" is refused, while "# note: ignored" further down passes
  // as an unknown key. A missing height fails as a number, a missing glyph-size as a null value
  // named after its key.
  const Case cases[] = {
      {"font\nheight: 11\nglyph-size: 16 16", "Fonte inválida: font"},
      {"Font:\nheight: 11\nglyph-size: 16 16", "Fonte inválida: Font:"},
      {"", "Fonte inválida: "},
      {"\n\n", "Fonte inválida: "},
      {kBase + "height 11", "Fonte inválida: height 11"},
      {kBase + "# a note", "Fonte inválida: # a note"},
      {"Font\nheight:\nglyph-size: 16 16", "For input string: \"\""},
      {"Font\nname: x", "Cannot parse null string: null"},
      {"Font\nheight: 11", "glyph-size"},
      {"Font\nheight: 11\nglyph-size: 16", "Par inválido: 16"},
      {"Font\nheight: 11\nglyph-size: 16 16 16", "Par inválido: 16 16 16"},
      {"Font\nheight: 11\nglyph-size: 16 x", "For input string: \"x\""},
      {"Font\nheight: 99999999999\nglyph-size: 16 16", "For input string: \"99999999999\""},
      {"Font\nheight: 11\nglyph-size: 0 16", "/ by zero"},
      {"Font\nheight: 11\nglyph-size: -16 16", "Fonte inválida: glyph-size -16 16"},
      {kBase + "first-glyph: -1", "Fonte inválida: first-glyph -1"},
  };
  for (const auto& c : cases) EXPECT_EQ(fault(c.text), c.error) << c.text;
  EXPECT_EQ(failure<droid::NumberFormatException>([&] { font("Font\nname: x"); }),
            "Cannot parse null string: null");
  EXPECT_EQ(failure<droid::NullPointerException>([&] { font("Font\nheight: 11"); }), "glyph-size");
  EXPECT_EQ(
      failure<droid::ArithmeticException>([&] { font("Font\nheight: 11\nglyph-size: 0 16"); }),
      "/ by zero");

  // Accepted forms.
  const NameFont f = font(
      "  Font \r\n\theight : 12 \r\n\nglyph-size: 16 16\n# note: ignored\n"
      "texture: a:b.webp\nname: first\nname: second\nspacing: 1  \t-2\n"
      "y-offset: 2\nspace-width: 4\nunknown: 5");
  EXPECT_EQ(f.height, 12);
  // Height 12 plus y-offset 2.
  EXPECT_EQ(f.textHeight(), 14);
  EXPECT_EQ(f.texture, "a:b.webp");
  EXPECT_EQ(f.name, "second");
  EXPECT_EQ(f.spacing, std::make_pair(1, -2));
  EXPECT_EQ(f.widths[32], 4);
}

TEST(NameFontParse, AtlasMustFitTheCells) {
  // Only whole cells count: 255 / 16 gives 15 columns, so the sixteenth glyph wraps to column 0.
  EXPECT_EQ(font(kBase, 255, 16).sourceX(32 + 15), 0) << "15 columns";
  // The pixel count must equal width times height, and the atlas must hold at least one cell.
  EXPECT_EQ(fault(kBase, std::vector<int>(255 * 16 - 1), 255, 16), "Atlas da fonte inválido.");
  EXPECT_EQ(fault(kBase, blank(15, 16), 15, 16), "Atlas da fonte inválido.");
  EXPECT_EQ(fault(kBase, blank(16, 15), 16, 15), "Atlas da fonte inválido.");
  EXPECT_EQ(fault(kBase, blank(0, 0), -16, -16), "Atlas da fonte inválido.");
}

TEST(NameFontWidths, MeasuredFromInk) {
  std::vector<int> px = blank(256, 224);
  auto ink = [&](int x, int y, uint32_t argb) {
    px[static_cast<size_t>(y * 256 + x)] = static_cast<int>(argb);
  };
  // A width is the rightmost inked column plus one, and any alpha above 0 is ink, so column 2
  // gives 3.
  ink(16 + 2, 5, 0x01000000u);  // code 33: one faint pixel in its third column
  ink(32 + 1, 3, 0xFFFFFFFFu);  // code 34: ink in columns 1 and 6
  ink(32 + 6, 10, 0xFFFFFFFFu);
  // Only the first 11 rows, the font height, are measured, so this glyph counts as empty and gets
  // the cell width.
  ink(48 + 9, 12, 0xFFFFFFFFu);  // code 35: ink only below row 11
  const NameFont f(kBase, px, 256, 224);
  EXPECT_EQ(f.widths[33], 3);
  EXPECT_EQ(f.widths[34], 7);
  EXPECT_EQ(f.widths[35], 16);
  EXPECT_EQ(f.width({}), 0);
  EXPECT_EQ(f.width({33}), 3);
  const NameFont spaced(kBase + "spacing: 1 0", px, 256, 224);
  // Spacing goes between glyphs only, so three glyphs add it twice.
  EXPECT_EQ(spaced.width({33, 34, 35}), 3 + 7 + 16 + 2);
}

TEST(NameFontWidths, FixedWidthsAndHighFirstGlyph) {
  const NameFont fixed = font(kBase + "fixed-glyph-width: 7\nspace-width: 5");
  EXPECT_EQ(fixed.widths[33], 7);
  EXPECT_EQ(fixed.widths[255], 7);
  // The space keeps its own setting even when the other glyphs have a fixed width.
  EXPECT_EQ(fixed.widths[32], 5);
  EXPECT_EQ(fixed.widths[10], 1);
  EXPECT_EQ(fixed.widths[127], 1);
  EXPECT_EQ(fault(kBase + "fixed-glyph-width: wide"), "For input string: \"wide\"");

  // The first glyph lies past code 255, so no glyph needs the fixed width and its bad value is
  // never parsed.
  const NameFont high = font(kBase + "first-glyph: 300\nfixed-glyph-width: wide");
  for (int code = 0; code < 256; ++code) {
    const int expected = code == 32 ? 16 : (code == 10 || code == 127) ? 1 : 0;
    EXPECT_EQ(high.widths[static_cast<size_t>(code)], expected) << code;
  }
}

TEST(NameFontCp1252, Codes) {
  struct Case {
    std::string text;
    std::vector<int> codes;
  };
  // Tabs and newlines are dropped, and a character without a code becomes 63, a question mark. An
  // emoji gives just one, so text is read by code point and not by UTF-16 unit. U+0085 is replaced
  // too, although byte 0x85 exists: that byte belongs to the ellipsis.
  const Case cases[] = {
      {"A\u00e7\u00e3o", {65, 231, 227, 111}},
      {"a\tb\n", {97, 98}},
      {"\U0001F600", {63}},
      {"\u0085", {63}},
      {"\u20ac", {0x80}},
      {"\u0178", {0x9F}},
      {"\u2026\u00a0\u00ff\u007f", {0x85, 160, 255, 127}},
      {"\u4e2d", {63}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(NameFont::cp1252(c.text), c.codes) << c.text;
}

}  // namespace
}  // namespace orvek
