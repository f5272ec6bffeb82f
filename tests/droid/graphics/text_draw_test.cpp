// Canvas text drawing with the real shaper plugged in.

#include <gtest/gtest.h>

#include "droid/content/assets.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/paint.h"
#include "droid/graphics/shader.h"
#include "droid/graphics/text_watch.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/exceptions.h"
#include "support/allocation_count.h"
#include "support/project_fonts.h"

namespace droid {
namespace {

// Draws black text of size 20 on white bitmaps, so that ink can be told from background by how
// dark a pixel is.
class ShapedTextDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::useProjectFonts();
    paint.textSize = 20;
    paint.color = static_cast<int>(0xFF000000);
  }
  std::shared_ptr<Bitmap> blank() {
    auto b = Bitmap::createBitmap(200, 40, Bitmap::ARGB_8888);
    b->eraseColor(static_cast<int>(0xFFFFFFFF));
    return b;
  }
  // Leftmost and rightmost columns holding a dark pixel.
  static std::pair<int, int> inkColumns(const Bitmap& b) {
    // Both stay -1 when no column holds ink, which is how a test recognises an empty drawing. The
    // first hit fixes lo, each later one moves hi, and the break goes on to the next column.
    int lo = -1, hi = -1;
    for (int x = 0; x < b.getWidth(); x++) {
      for (int y = 0; y < b.getHeight(); y++) {
        // The low byte is the blue channel. One channel is enough for black on white, and a
        // half-covered edge pixel counts as ink only when it is darker than 128.
        if ((static_cast<uint32_t>(b.getPixel(x, y)) & 0xFF) < 128) {
          if (lo < 0) lo = x;
          hi = x;
          break;
        }
      }
    }
    return {lo, hi};
  }
  // Walks the size of the first bitmap, so the second must be at least as large; blank() makes
  // them equal.
  static bool same(const Bitmap& a, const Bitmap& b) {
    for (int y = 0; y < a.getHeight(); y++) {
      for (int x = 0; x < a.getWidth(); x++) {
        if (a.getPixel(x, y) != b.getPixel(x, y)) return false;
      }
    }
    return true;
  }
  Paint paint;
};

TEST_F(ShapedTextDrawing, AlignmentMovesTheStart) {
  auto left = blank();
  Canvas(left).drawText("IHI", 60, 30, paint);
  auto [l0, l1] = inkColumns(*left);
  ASSERT_GE(l0, 60);
  float width = paint.measureText("IHI");
  paint.textAlign = Paint::CENTER;
  auto centre = blank();
  // The anchor moves by the same part of the width as the alignment takes back, so the three
  // drawings should cover the same columns. One pixel is allowed for rounding.
  Canvas(centre).drawText("IHI", 60 + width / 2, 30, paint);
  EXPECT_NEAR(inkColumns(*centre).first, l0, 1);
  paint.textAlign = Paint::RIGHT;
  auto right = blank();
  Canvas(right).drawText("IHI", 60 + width, 30, paint);
  EXPECT_NEAR(inkColumns(*right).second, l1, 1);
}

TEST_F(ShapedTextDrawing, RangesCountUtf16Units) {
  auto b = blank();
  Canvas c(b);
  std::string text = "aé\U0001F600";
  // The text has 1 + 1 + 2 = 4 units but 7 bytes in UTF-8. An end of 3 cuts the emoji's surrogate
  // pair and is still accepted, while 5 is refused although it would be a valid byte count.
  for (int end = 0; end <= 4; end++) EXPECT_NO_THROW(c.drawText(text, 0, end, 10, 30, paint));
  EXPECT_THROW(c.drawText(text, 0, 5, 10, 30, paint), IndexOutOfBoundsException);
  EXPECT_THROW(c.drawText(text, -1, 2, 10, 30, paint), IndexOutOfBoundsException);
  auto empty = blank();
  // An empty range inside the text is no error; it simply leaves no ink.
  Canvas(empty).drawText("ab", 1, 1, 10, 30, paint);
  EXPECT_EQ(inkColumns(*empty).first, -1);
}

// Text drawn again on one canvas (through the glyph masks, or as outlines
// with a shadow, a gradient or a stroke) paints as drawn from its UTF-8
// form on a canvas of its own, and a second draw of the same makes nothing.
TEST_F(ShapedTextDrawing, TextDrawnAgainPaintsAsOnAFreshCanvas) {
  paint.setAntiAlias(true);
  Paint shadowed = paint;
  shadowed.setShadowLayer(2, 1, 1, static_cast<int>(0xC0000000u));
  Paint shaded = paint;
  shaded.shader = std::make_shared<LinearGradient>(0, 0, 0, 40, static_cast<int>(0xFF2060C0u),
                                                   static_cast<int>(0xFFC06020u), Shader::CLAMP);
  Paint stroked = paint;
  stroked.paintStyle = Paint::STROKE;
  stroked.strokeWidth = 1.5f;
  const Paint paints[] = {paint, shadowed, shaded, stroked};
  // The third text holds a high surrogate with no partner, so the UTF-16 and UTF-8 paths must also
  // agree on malformed input.
  const std::u16string texts[] = {u"FPS 60", u"Ping 123 ms", u"a\xD83D b",
                                  u"\xD83D\xDE00 ok \u00E9"};
  auto kept = blank();
  Canvas keptCanvas(kept);
  for (const Paint& p : paints) {
    for (const std::u16string& text : texts) {
      SCOPED_TRACE(gfx::toU8(text));
      // SRC replaces the pixels instead of blending, so nothing of the previous text or paint is
      // left on the kept canvas.
      keptCanvas.drawColor(static_cast<int>(0xFFFFFFFFu), PorterDuff::SRC);
      keptCanvas.drawText(std::u16string_view(text), 10, 30, p);
      auto fresh = blank();
      Canvas(fresh).drawText(gfx::toU8(text), 10, 30, p);
      // The comparison comes before the repeated draws below, which paint over the same text and
      // would darken its soft edges.
      EXPECT_TRUE(same(*kept, *fresh));
      if (::test::AllocationCount::available()) {
        // The glyph cache makes a glyph's mask on its second sight.
        keptCanvas.drawText(std::u16string_view(text), 10, 30, p);
        // This is the third draw of the text on the kept canvas; the two before it have filled
        // what is cached, so only a repeated draw is counted.
        EXPECT_EQ(::test::AllocationCount::ours(
                      [&] { keptCanvas.drawText(std::u16string_view(text), 10, 30, p); }),
                  0);
      }
    }
  }
}

TEST_F(ShapedTextDrawing, TextOnAStraightPathMatchesDrawText) {
  paint.setAntiAlias(true);
  auto direct = blank();
  Canvas(direct).drawText("Abc", 10, 30, paint);
  auto onPath = blank();
  Path path;
  // The path starts at the very point drawText was given and runs level for 180 pixels, with both
  // offsets zero, so the pixels must be identical.
  path.moveTo(10, 30);
  path.lineTo(190, 30);
  Canvas(onPath).drawTextOnPath("Abc", path, 0, 0, paint);
  EXPECT_TRUE(same(*direct, *onPath));
}

TEST_F(ShapedTextDrawing, FakeBoldAndUnderlineAddInk) {
  auto plain = blank();
  Canvas(plain).drawText("iii", 10, 30, paint);
  auto bold = blank();
  Paint b = paint;
  b.setFakeBoldText(true);
  Canvas(bold).drawText("iii", 10, 30, b);
  auto ink = [](const Bitmap& bmp) {
    int n = 0;
    for (int y = 0; y < bmp.getHeight(); y++) {
      for (int x = 0; x < bmp.getWidth(); x++) {
        n += (static_cast<uint32_t>(bmp.getPixel(x, y)) & 0xFF) < 128;
      }
    }
    return n;
  };
  EXPECT_GT(ink(*bold), ink(*plain));
  Paint u = paint;
  u.setUnderlineText(true);
  auto under = blank();
  Canvas(under).drawText("iii", 10, 30, u);
  // The bar lies below the baseline: rows under y = 30 gain ink.
  int below = 0;
  for (int x = 0; x < 200; x++) {
    // The letters "iii" do not reach below the baseline, so dark pixels in rows 31 .. 35 come from
    // the underline.
    for (int y = 31; y < 36; y++)
      below += (static_cast<uint32_t>(under->getPixel(x, y)) & 0xFF) < 128;
  }
  EXPECT_GT(below, 10);
}

// A watch on the thread hears of each text drawn: its size and its glyphs'
// box on the target, through the canvas's scale, and the clip it met.
TEST_F(ShapedTextDrawing, AWatchHearsOfEveryTextWithItsSizeAndClip) {
  struct Heard : TextWatch {
    std::vector<TextSeen> texts;
    void seen(const TextSeen& text) override { texts.push_back(text); }
  } heard;
  auto target = blank();
  Canvas canvas(target);
  // Drawn before the watch starts, as another text is after it ends. The count of reports below
  // proves that neither was heard.
  canvas.drawText("unheard", 10, 30, paint);
  const struct Case {
    const char* text;
    float scale, clipRight, size;
    bool clipped;
  } cases[] = {{"Acessorio", 1, 200, 20, false},
               {"Acessorio", 0.5f, 200, 10, false},
               {"Acessorio", 1, 60, 20, true},
               {"Acessorio", 1, 5, 20, false}};  // wholly outside: hidden
  {
    // The watch lasts as long as this object, so the block's end stops it.
    WatchingText watching(heard);
    for (const Case& c : cases) {
      canvas.save();
      // The clip is set before the scale, so its right edge is in target pixels. Dividing the
      // position by the scale keeps the text at 10, 30 on the target: at 0.5 it is drawn at 20,
      // 60.
      canvas.clipRect(0, 0, c.clipRight, 40);
      canvas.scale(c.scale, c.scale);
      canvas.drawText(c.text, 10 / c.scale, 30 / c.scale, paint);
      canvas.restore();
    }
  }
  canvas.drawText("unheard", 10, 30, paint);
  ASSERT_EQ(heard.texts.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const TextSeen& t = heard.texts[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(t.text, c.text);
    EXPECT_FLOAT_EQ(t.size, c.size);
    EXPECT_EQ(t.target, target.get());
    EXPECT_EQ(t.clipped(), c.clipped);
    // In the last case the clip ends at 5, left of the ink that starts near 10. Such a text is
    // still reported, as hidden and not as clipped.
    EXPECT_EQ(t.hidden(), c.clipRight < t.ink.x0);
    EXPECT_GE(t.ink.x0, 9);
    // The ink box differs from the advance width by the blank space at the glyphs' sides, so the
    // allowance grows with the size: 3 pixels at 20, 1.5 at 10.
    EXPECT_NEAR(t.ink.x1 - t.ink.x0, c.scale * paint.measureText(c.text), 0.15 * c.size);
  }
}

}  // namespace
}  // namespace droid
