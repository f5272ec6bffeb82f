// Glyph sequences: the width rule, fitting, the drawn shapes and arrows,
// placeholders and line breaking.
#include "game/pad/PadGlyph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "kit_support.h"
#include "support/project_fonts.h"

namespace orvek {
namespace {

using Token = PadModel::Token;
using Tokens = PadGlyph::Tokens;

constexpr uint32_t kRed = 0xffc00000u;
constexpr uint32_t kGreen = 0xff00c000u;
constexpr uint32_t kBlue = 0xff0000ffu;

Token text(const std::string& s, uint32_t color = kRed) { return {Token::Text, s, color}; }
Token shape(int kind, uint32_t color = kGreen) {
  return {static_cast<Token::Kind>(kind), "", color};
}

class PadGlyphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::useProjectFonts();
    style = pad_test::kitStyle();
  }
  droid::Paint paint(float size, droid::Paint::Align align = droid::Paint::LEFT) const {
    return style.text(size, 400, static_cast<int>(0xff000000u), align);
  }
  // The tokens drawn on a transparent bitmap.
  std::shared_ptr<droid::Bitmap> drawn(const Tokens& tokens, float x, float baseline,
                                       const droid::Paint& p, int color = 0, int w = 320,
                                       int h = 100) {
    auto bitmap = droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888);
    droid::Canvas canvas(bitmap);
    PadGlyph::draw(canvas, tokens, x, baseline, p, color);
    return bitmap;
  }
  static int alpha(const droid::Bitmap& b, int x, int y) {
    return static_cast<int>(static_cast<uint32_t>(b.getPixel(x, y)) >> 24);
  }
  // The first and last column holding any ink, -1 when none.
  static std::pair<int, int> inkColumns(const droid::Bitmap& b) {
    int first = -1, last = -1;
    for (int x = 0; x < b.getWidth(); ++x) {
      for (int y = 0; y < b.getHeight(); ++y) {
        if (alpha(b, x, y) == 0) continue;
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
    return {first, last};
  }

  PadStyle style;
};

TEST_F(PadGlyphTest, WidthRule) {
  const droid::Paint p20 = paint(20);
  const droid::Paint p10 = paint(10);
  EXPECT_FLOAT_EQ(PadGlyph::measure({text("W"), shape(Token::Cross)}, p20),
                  p20.measureText("W") + 18.4f);
  // Arrows are 0.8 u whatever the face; other characters of E2 86 are text.
  for (const auto& face : {style.regular, style.bold, std::shared_ptr<droid::Typeface>()}) {
    droid::Paint p = p10;
    p.setTypeface(face);
    EXPECT_FLOAT_EQ(PadGlyph::measure({text("\u2191\u2193")}, p), 16);
  }
  EXPECT_FLOAT_EQ(PadGlyph::measure({text("ab\u2192")}, p20), p20.measureText("ab") + 16);
  EXPECT_FLOAT_EQ(PadGlyph::measure({text("\u2190ab")}, p20), 16 + p20.measureText("ab"));
  EXPECT_FLOAT_EQ(PadGlyph::measure({text("ab\u2194")}, p20), p20.measureText("ab\u2194"));
  EXPECT_FLOAT_EQ(PadGlyph::measure({text("ab\xE2\x86")}, p20), p20.measureText("ab\xE2\x86"));
  EXPECT_FLOAT_EQ(PadGlyph::measure({shape(7), text("")}, p20), 18.4f);
  EXPECT_FLOAT_EQ(PadGlyph::measure({}, p20), 0);
}

TEST_F(PadGlyphTest, FitShrinksInOneProportionalStep) {
  // 13 arrows and 5 shapes at 20: 208 + 92 = 300.
  Tokens wide = {text("")};
  for (int i = 0; i < 13; ++i) wide[0].text += "\u2192";
  for (int i = 0; i < 5; ++i) wide.push_back(shape(Token::Square));
  droid::Paint p = paint(12);
  ASSERT_FLOAT_EQ(PadGlyph::fit(wide, p, 20, 1000), 20);
  ASSERT_FLOAT_EQ(PadGlyph::measure(wide, p), 300);
  const struct {
    Tokens tokens;
    float maxWidth;
    float size;
  } cases[] = {{wide, 240, 16}, {wide, 300, 20}, {wide, 301, 20}, {{}, 10, 20}};
  for (const auto& c : cases) {
    droid::Paint q = paint(12);
    EXPECT_FLOAT_EQ(PadGlyph::fit(c.tokens, q, 20, c.maxWidth), c.size) << c.maxWidth;
    EXPECT_FLOAT_EQ(q.getTextSize(), c.size) << c.maxWidth;
  }
}

TEST_F(PadGlyphTest, CircleIsAStrokedRingSizedFromTheTextSize) {
  // u = 25: radius 8.51 at (pen + 11.5, baseline - 9), stroke 3 (7.01 … 10.01).
  const auto b = drawn({shape(Token::Circle)}, 20, 60.5f, paint(25));
  const int cx = 31, cy = 51;  // the pixel whose centre is the circle's
  const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& d : dirs) {
    auto at = [&](int r) { return alpha(*b, cx + d[0] * r, cy + d[1] * r); };
    EXPECT_EQ(at(0), 0);
    EXPECT_EQ(at(6), 0) << d[0] << "," << d[1];
    EXPECT_GT(at(7), 80);  // half covered: the inner edge at 7.01
    EXPECT_LT(at(7), 180);
    EXPECT_GE(at(8), 250);
    EXPECT_GE(at(9), 250);
    EXPECT_GT(at(10), 80);  // the outer edge at 10.01
    EXPECT_LT(at(10), 180);
    EXPECT_EQ(at(11), 0) << d[0] << "," << d[1];
  }
}

TEST_F(PadGlyphTest, UnknownShapeTakesItsRoomAndDrawsNothing) {
  const droid::Paint p = paint(25);
  EXPECT_EQ(inkColumns(*drawn({shape(7)}, 10, 60, p)).first, -1);
  // The arrow after it starts 0.92 u on: its shaft at 10 + 23 + 10 - 8.5,
  // its round cap 1.25 before that.
  EXPECT_EQ(inkColumns(*drawn({shape(7), text("\u2192")}, 10, 60, p)).first, 33);
}

TEST_F(PadGlyphTest, AlignmentMovesTheStartByTheWholeWidth) {
  // Five arrows at 25 are 100 wide; the first cap's ink begins 0.25 in, the
  // last tip's ends 0.25 before the end.
  const Tokens arrows = {text("\u2192\u2192\u2192\u2192\u2192")};
  const struct {
    droid::Paint::Align align;
    int start;
  } cases[] = {{droid::Paint::LEFT, 200}, {droid::Paint::CENTER, 150}, {droid::Paint::RIGHT, 100}};
  for (const auto& c : cases) {
    const droid::Paint p = paint(25, c.align);
    const auto ink = inkColumns(*drawn(arrows, 200, 60, p));
    EXPECT_EQ(ink.first, c.start) << c.align;
    EXPECT_EQ(ink.second, c.start + 99) << c.align;
    EXPECT_EQ(p.getTextAlign(), c.align);  // the caller's paint is left alone
  }
}

TEST_F(PadGlyphTest, ColourZeroKeepsTheTokensColoursAnyOtherPaintsAll) {
  const Tokens tokens = {shape(Token::Cross, kGreen), text("H\u2192", kRed)};
  const droid::Paint p = paint(40);
  // Cross over columns 10 … 46, then "H" and the arrow: the opaque pixels of
  // each stretch are in the colour it is drawn in.
  auto colours = [&](const droid::Bitmap& b, int from, int to) {
    std::vector<uint32_t> seen;
    for (int x = from; x < to; ++x) {
      for (int y = 0; y < b.getHeight(); ++y) {
        const auto c = static_cast<uint32_t>(b.getPixel(x, y));
        if (c >> 24 != 0xff) continue;
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
      }
    }
    return seen;
  };
  const float crossEnd = 10 + 0.92f * 40;
  const auto own = drawn(tokens, 10, 70, p, 0);
  EXPECT_EQ(colours(*own, 10, static_cast<int>(crossEnd)), std::vector<uint32_t>{kGreen});
  EXPECT_EQ(colours(*own, static_cast<int>(crossEnd) + 1, 320), std::vector<uint32_t>{kRed});
  const auto painted = drawn(tokens, 10, 70, p, static_cast<int>(kBlue));
  EXPECT_EQ(colours(*painted, 0, 320), std::vector<uint32_t>{kBlue});
}

TEST_F(PadGlyphTest, RichKeepsPartsApartAndUnknownPlaceholdersInTheText) {
  const Tokens jump = {text("jump", kGreen)};
  const Tokens cross = {shape(Token::Cross)};
  EXPECT_EQ(PadGlyph::rich("Press \x01 to \x02", {cross, jump}, static_cast<int>(kBlue)),
            (Tokens{text("Press ", kBlue), shape(Token::Cross), text(" to ", kBlue),
                    text("jump", kGreen)}));
  EXPECT_EQ(PadGlyph::rich("a\x03 b\x01", {cross, jump}, static_cast<int>(kBlue)),
            (Tokens{text("a\x03 b", kBlue), shape(Token::Cross)}));
  // No byte of a multi-byte character is a placeholder, however many parts.
  const std::vector<Tokens> many(200, cross);
  EXPECT_EQ(PadGlyph::rich("\u00ea\u00e7", many, static_cast<int>(kBlue)),
            (Tokens{text("\u00ea\u00e7", kBlue)}));
  EXPECT_EQ(PadGlyph::rich("", {cross}, 0), Tokens{});
  EXPECT_EQ(PadGlyph::text("", static_cast<int>(kRed)), Tokens{text("", kRed)});
}

TEST_F(PadGlyphTest, WrapBreaksAfterSpaces) {
  const droid::Paint p = paint(20);
  const float aa = p.measureText("aa "), bb = p.measureText("bb "), cc = p.measureText("cc");
  using Lines = std::vector<Tokens>;
  const struct {
    Tokens tokens;
    float maxWidth;
    Lines lines;
  } cases[] = {
      // The break drops the trailing space of the line it ends.
      {{text("aa bb cc")}, aa + bb + cc / 2, {{text("aa bb")}, {text("cc")}}},
      {{text("aa bb cc")}, aa + bb + cc, {{text("aa bb cc")}}},
      // A blank piece at a line's start goes.
      {{text(" go")}, 1000, {{text("go")}}},
      // Width 0: each piece on its own line; a blank piece joins its line.
      {{text("aa  bb")}, 0, {{text("aa ")}, {text("bb")}}},
      // Pieces of one colour merge; shapes and other colours stay apart.
      {{text("a ", kRed), text("b", kRed), shape(Token::Cross), text("c", kRed), text("d", kBlue)},
       1000,
       {{text("a b", kRed), shape(Token::Cross), text("c", kRed), text("d", kBlue)}}},
      // A shape that does not fit starts the next line.
      {{text("aa "), shape(Token::Cross)}, aa, {{text("aa")}, {shape(Token::Cross)}}},
      {{}, 100, {{}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadGlyph::wrap(c.tokens, p, c.maxWidth), c.lines)
        << (c.tokens.empty() ? "" : c.tokens[0].text) << " in " << c.maxWidth;
  }
}

}  // namespace
}  // namespace orvek
