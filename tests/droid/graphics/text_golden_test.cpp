// A laid-out pt-BR paragraph with accents, styles and an emoji drawn by the
// fallback font, compared with a golden image.

#include <gtest/gtest.h>

#include "droid/content/assets.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/glyph_cache.h"
#include "droid/graphics/text.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/jstr.h"
#include "support/golden_image.h"
#include "support/project_fonts.h"

namespace droid {
namespace {

const char* kGolden = ORVEK_SOURCE_DIR "/tests/droid/graphics/golden/text_paragraph.png";

void loadFonts() {
  testing_support::useProjectFonts({"/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"});
}

std::shared_ptr<Bitmap> renderParagraph() {
  SpannableStringBuilder s(
      "Olá, aventureiro! A missão começa na floresta de Itaúna 🌳 — "
      "cuidado com as criaturas e não esqueça a poção.");
  auto mark = [&s](const Span& span, const char* word) {
    int at = jstr::indexOf(s.text, word);
    s.setSpan(span, at, at + jstr::length(word), SPAN_EXCLUSIVE_EXCLUSIVE);
  };
  mark(StyleSpan{1}, "Olá,");
  mark(ForegroundColorSpan{static_cast<int>(0xFFE6B75A)}, "missão");
  mark(UnderlineSpan{}, "Itaúna");
  mark(StyleSpan{2}, "não esqueça");
  mark(BackgroundColorSpan{static_cast<int>(0xFF5A3020)}, "poção");
  TextPaint paint(Paint::ANTI_ALIAS_FLAG);
  paint.textSize = 16;
  paint.color = static_cast<int>(0xFFFFFFFF);
  auto layout = StaticLayout::Builder::obtain(s, 0, s.length(), paint, 280).build();
  auto bmp = Bitmap::createBitmap(300, layout->getHeight() + 20, Bitmap::ARGB_8888);
  bmp->eraseColor(static_cast<int>(0xFF202830));
  Canvas canvas(bmp);
  canvas.translate(10, 10);
  layout->draw(canvas);
  return bmp;
}

TEST(TextGolden, PortugueseParagraphWithEmojiFallback) {
  // The first drawing fills the glyph outlines; the second draws through the
  // glyph masks made for the glyphs seen again. Both match the golden image.
  loadFonts();
  auto first = renderParagraph();
  EXPECT_TRUE(testing_support::matchesGolden(*first, kGolden, "text_paragraph"));
  const long long noted = gfx::glyphCacheStats().deferred;
  auto again = renderParagraph();
  EXPECT_GT(gfx::glyphCacheStats().entries, 0u);
  EXPECT_EQ(gfx::glyphCacheStats().deferred, noted);
  EXPECT_TRUE(testing_support::matchesGolden(*again, kGolden, "text_paragraph_again"));
}

}  // namespace
}  // namespace droid
