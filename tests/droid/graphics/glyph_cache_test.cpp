// Text through cached glyph masks draws like its filled outline: the same
// pixels (within the rasteriser's rounding) for every paint and transform
// the masks serve, the outline route for everything else, and a cache that
// stays inside its budget and serves several drawing threads at once.

#include "droid/graphics/glyph_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "droid/content/assets.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/shader.h"
#include "droid/graphics/text.h"
#include "droid/graphics/typeface.h"
#include "support/allocation_count.h"
#include "support/project_fonts.h"

namespace droid {
namespace {

using Draw = std::function<void(Canvas&)>;

class GlyphCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::useProjectFonts(
        {"/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"});
    gfx::clearGlyphCache();
    gfx::setGlyphCacheCapacity(gfx::kDefaultGlyphCacheBytes);
  }
  void TearDown() override {
    gfx::setTextRoute(gfx::TextRoute::kMasks);
    gfx::setGlyphCacheCapacity(gfx::kDefaultGlyphCacheBytes);
    gfx::clearGlyphCache();
  }

  static std::shared_ptr<Bitmap> render(gfx::TextRoute route, const Draw& draw, int w = 640,
                                        int h = 90) {
    gfx::setTextRoute(route);
    auto bmp = Bitmap::createBitmap(w, h, Bitmap::ARGB_8888);
    bmp->eraseColor(static_cast<int>(0xFF202830u));
    Canvas canvas(bmp);
    draw(canvas);
    gfx::setTextRoute(gfx::TextRoute::kMasks);
    return bmp;
  }

  // Channels that differ by more than one level.
  static int differences(const Bitmap& a, const Bitmap& b) {
    int off = 0;
    for (int y = 0; y < a.getHeight(); y++)
      for (int x = 0; x < a.getWidth(); x++) {
        uint32_t p = static_cast<uint32_t>(a.getPixel(x, y));
        uint32_t q = static_cast<uint32_t>(b.getPixel(x, y));
        for (int sh = 0; sh < 32; sh += 8) {
          int d = static_cast<int>((p >> sh) & 0xFF) - static_cast<int>((q >> sh) & 0xFF);
          if (d > 1 || d < -1) off++;
        }
      }
    return off;
  }

  static bool anyInk(const Bitmap& b) {
    for (int y = 0; y < b.getHeight(); y++)
      for (int x = 0; x < b.getWidth(); x++)
        if (b.getPixel(x, y) != static_cast<int>(0xFF202830u)) return true;
    return false;
  }

  static Paint textPaint(float size, int color = static_cast<int>(0xFFFFFFFFu)) {
    Paint p(Paint::ANTI_ALIAS_FLAG);
    p.textSize = size;
    p.color = color;
    return p;
  }
};

TEST_F(GlyphCacheTest, MasksDrawLikeOutlines) {
  const char* kText = "Olá, aventureiro! Poção ×3 — AVAWAY ill";
  struct Case {
    const char* name;
    Draw draw;
  };
  auto text = [&](Paint p, float x, float y) {
    return [p, x, y, kText](Canvas& c) { c.drawText(kText, x, y, p); };
  };
  Paint wide = textPaint(13);
  wide.setTextScaleX(1.3f);
  Paint gradient = textPaint(17);
  gradient.setShader(std::make_shared<LinearGradient>(
      0, 0, 200, 0, static_cast<int>(0xFFE6B75Au), static_cast<int>(0xFF40A0FFu), Shader::CLAMP));
  std::vector<Case> cases = {
      {"plain 14 at a fractional origin", text(textPaint(14), 10.37f, 20.61f)},
      {"translucent 16.5", text(textPaint(16.5f, static_cast<int>(0x80E6B75Au)), 3.9f, 30.2f)},
      {"tiny 9", text(textPaint(9), 0.13f, 12.5f)},
      {"large 31", text(textPaint(31), -40.7f, 60.3f)},
      {"horizontal scale", text(wide, 2.25f, 40)},
      {"gradient shader", text(gradient, 4, 50)},
      {"axis-aligned glyphs alone", text(textPaint(20), 7.3f, 40.4f)},
      {"canvas scaled 2x",
       [&](Canvas& c) {
         c.scale(2, 2);
         c.drawText("Mapa rasgado", 3.3f, 20.7f, textPaint(14));
       }},
      {"canvas scaled 1.5 x 1.25",
       [&](Canvas& c) {
         c.scale(1.5f, 1.25f);
         c.drawText(kText, 1.1f, 30.9f, textPaint(12));
       }},
      {"inside a translucent layer",
       [&](Canvas& c) {
         c.saveLayerAlpha(nullptr, 160);
         c.translate(11.6f, 0);
         c.drawText(kText, 0, 40, textPaint(14));
         c.restore();
       }},
      {"under a round clip",
       [&](Canvas& c) {
         Path circle;
         circle.addCircle(100, 45, 40, Path::CW);
         c.clipPath(circle);
         c.drawText(kText, 0, 50, textPaint(18));
       }},
      {"under a clip rectangle",
       [&](Canvas& c) {
         c.clipRect(30, 25, 150, 45);
         c.drawText(kText, 0.4f, 40, textPaint(16));
       }},
  };
  // The axis-aligned case draws only glyphs made of straight horizontal and
  // vertical edges.
  cases[6].draw = [&](Canvas& c) { c.drawText("ILE HILT", 7.3f, 40.4f, textPaint(20)); };
  for (const auto& k : cases) {
    auto outlines = render(gfx::TextRoute::kPaths, k.draw);
    ASSERT_TRUE(anyInk(*outlines)) << k.name;
    // The first drawing only notes the glyphs (and fills the outlines), the
    // second makes their masks and draws through them.
    auto before = gfx::glyphCacheStats();
    auto first = render(gfx::TextRoute::kMasks, k.draw);
    auto noted = gfx::glyphCacheStats();
    EXPECT_GT(noted.deferred, before.deferred) << k.name << ": not masked";
    EXPECT_EQ(noted.entries, before.entries) << k.name;
    EXPECT_EQ(differences(*outlines, *first), 0) << k.name;
    auto masks = render(gfx::TextRoute::kMasks, k.draw);
    auto after = gfx::glyphCacheStats();
    EXPECT_GT(after.entries, noted.entries) << k.name;
    EXPECT_EQ(differences(*outlines, *masks), 0) << k.name;
    // Drawn again, every glyph comes from the cache and draws the same.
    auto again = render(gfx::TextRoute::kMasks, k.draw);
    EXPECT_EQ(gfx::glyphCacheStats().misses, after.misses) << k.name;
    EXPECT_GT(gfx::glyphCacheStats().hits, after.hits) << k.name;
    EXPECT_EQ(differences(*masks, *again), 0) << k.name;
  }
}

TEST_F(GlyphCacheTest, OtherTextFallsBackToOutlines) {
  Paint stroke = textPaint(14);
  stroke.setStyle(Paint::STROKE);
  stroke.setStrokeWidth(1.5f);
  Paint italic = textPaint(14);
  italic.setTextSkewX(-0.25f);
  Paint underline = textPaint(14);
  underline.flags |= Paint::UNDERLINE_TEXT_FLAG;
  Paint aliased = textPaint(14);
  aliased.flags &= ~Paint::ANTI_ALIAS_FLAG;
  Paint shadow = textPaint(14);
  shadow.setShadowLayer(2, 1, 1, static_cast<int>(0xFF000000u));
  Paint blur = textPaint(14);
  blur.maskFilter = std::make_shared<BlurMaskFilter>(2.0f, BlurMaskFilter::NORMAL);
  Paint huge = textPaint(300);
  Paint bold = textPaint(15);
  bold.setFakeBoldText(true);
  std::vector<std::pair<const char*, Draw>> cases = {
      {"fake bold", [&](Canvas& c) { c.drawText("Tocha", 5, 40, bold); }},
      {"stroke", [&](Canvas& c) { c.drawText("Tocha", 5, 40, stroke); }},
      {"skew", [&](Canvas& c) { c.drawText("Tocha", 5, 40, italic); }},
      {"underline", [&](Canvas& c) { c.drawText("Tocha", 5, 40, underline); }},
      {"aliased", [&](Canvas& c) { c.drawText("Tocha", 5, 40, aliased); }},
      {"shadow", [&](Canvas& c) { c.drawText("Tocha", 5, 40, shadow); }},
      {"blur", [&](Canvas& c) { c.drawText("Tocha", 5, 40, blur); }},
      {"above 256 px", [&](Canvas& c) { c.drawText("T", -20, 250, huge); }},
      {"rotated",
       [&](Canvas& c) {
         c.rotate(20, 60, 40);
         c.drawText("Tocha", 5, 40, textPaint(14));
       }},
      {"skewed canvas",
       [&](Canvas& c) {
         c.skew(0.3f, 0);
         c.drawText("Tocha", 5, 40, textPaint(14));
       }},
      {"mirrored",
       [&](Canvas& c) {
         c.scale(-1, 1, 120, 0);
         c.drawText("Tocha", 5, 40, textPaint(14));
       }},
  };
  for (const auto& [name, draw] : cases) {
    auto outlines = render(gfx::TextRoute::kPaths, draw);
    auto before = gfx::glyphCacheStats();
    auto masked = render(gfx::TextRoute::kMasks, draw);
    auto after = gfx::glyphCacheStats();
    EXPECT_TRUE(anyInk(*masked)) << name;
    EXPECT_EQ(after.hits + after.misses, before.hits + before.misses) << name;
    EXPECT_EQ(differences(*outlines, *masked), 0) << name;
  }
  // Text that reaches past the clip's left or right side is filled as
  // outlines too (after its masks were looked up).
  std::vector<std::pair<const char*, Draw>> clipped = {
      {"crossing the right edge",
       [&](Canvas& c) { c.drawText("Pergaminho de luz", 560.5f, 40, textPaint(20)); }},
      {"crossing a clip's left side",
       [&](Canvas& c) {
         c.clipRect(40, 0, 640, 90);
         c.drawText("Pergaminho de luz", 30.5f, 40, textPaint(20));
       }},
  };
  for (const auto& [name, draw] : clipped) {
    auto outlines = render(gfx::TextRoute::kPaths, draw);
    auto masked = render(gfx::TextRoute::kMasks, draw);
    EXPECT_TRUE(anyInk(*masked)) << name;
    EXPECT_EQ(differences(*outlines, *masked), 0) << name;
  }
}

TEST_F(GlyphCacheTest, StaysWithinItsBudgetDroppingTheLeastRecentlyUsed) {
  gfx::setGlyphCacheCapacity(16 * 1024);
  Draw many = [&](Canvas& c) {
    for (int i = 0; i < 40; i++) {
      c.drawText("Pergaminho de luz", 1 + 0.1f * static_cast<float>(i), 30,
                 textPaint(14 + static_cast<float>(i)));
    }
  };
  render(gfx::TextRoute::kMasks, many);  // notes the glyphs
  auto first = render(gfx::TextRoute::kMasks, many);
  auto s = gfx::glyphCacheStats();
  EXPECT_LE(s.bytes, 16u * 1024);
  EXPECT_GT(s.evictions, 0);
  EXPECT_GT(s.entries, 0u);
  // Evicted masks are made again and draw the same.
  auto second = render(gfx::TextRoute::kMasks, many);
  EXPECT_EQ(differences(*first, *second), 0);
  EXPECT_GT(gfx::glyphCacheStats().misses, s.misses);

  // Shrinking the budget evicts at once; with no room masks still draw,
  // they are just not kept.
  Draw word = [&](Canvas& c) { c.drawText("Tocha", 5, 40, textPaint(14)); };
  render(gfx::TextRoute::kMasks, word);
  gfx::setGlyphCacheCapacity(0);
  EXPECT_EQ(gfx::glyphCacheStats().entries, 0u);
  EXPECT_EQ(gfx::glyphCacheStats().bytes, 0u);
  // Without room the masks still draw, they are just not kept.
  auto uncached = render(gfx::TextRoute::kMasks, word);
  auto outlines = render(gfx::TextRoute::kPaths, word);
  EXPECT_EQ(differences(*uncached, *outlines), 0);
  EXPECT_EQ(gfx::glyphCacheStats().entries, 0u);
}

// A glyph source of squares: glyph n is a square of n % 100 pixels at the
// origin, and glyph 0 reaches far beyond any font's outline.
class SquareGlyphs : public gfx::GlyphSource {
 public:
  void appendGlyph(uint32_t glyphId, const gfx::Matrix2D& m, gfx::PathData& out) const override {
    double n = glyphId == 0 ? 100000 : glyphId % 100;
    gfx::PathData square;
    square.addRect(0, -n, n, n, true);
    square.transform(m);
    out.addPath(square);
  }
  bool cacheIdentity(uint64_t& id, double& scale) const override {
    id = 0xC0FFEE;
    scale = 1;
    return true;
  }
};

TEST_F(GlyphCacheTest, EvictsTheLeastRecentlyUsedMask) {
  SquareGlyphs squares;
  auto key = [](uint32_t glyph) {
    gfx::GlyphKey k;
    k.font = 0xC0FFEE;
    k.fontScale = 1;
    k.glyph = glyph;
    k.phaseX = 0.25;
    k.em = 16;
    return k;
  };
  std::shared_ptr<const gfx::GlyphMask> m;
  // Glyphs 6, 106, 206 and 306 are the same square: masks of one size.
  ASSERT_EQ(gfx::glyphMask(squares, key(6), false, m), gfx::GlyphLookup::kFound);
  ASSERT_FALSE(m->analytic.empty());
  const size_t one = gfx::glyphCacheStats().bytes;
  gfx::clearGlyphCache();
  gfx::setGlyphCacheCapacity(3 * one + one / 2);
  ASSERT_EQ(gfx::glyphMask(squares, key(6), false, m), gfx::GlyphLookup::kFound);
  ASSERT_EQ(gfx::glyphMask(squares, key(106), false, m), gfx::GlyphLookup::kFound);
  ASSERT_EQ(gfx::glyphMask(squares, key(206), false, m), gfx::GlyphLookup::kFound);
  EXPECT_EQ(gfx::glyphCacheStats().entries, 3u);
  // Using the oldest makes the second the least recently used.
  ASSERT_EQ(gfx::glyphMask(squares, key(6), true, m), gfx::GlyphLookup::kFound);
  ASSERT_EQ(gfx::glyphMask(squares, key(306), false, m), gfx::GlyphLookup::kFound);
  auto s = gfx::glyphCacheStats();
  EXPECT_EQ(s.entries, 3u);
  EXPECT_EQ(s.evictions, 1);
  EXPECT_LE(s.bytes, s.capacity);
  EXPECT_EQ(gfx::glyphMask(squares, key(6), true, m), gfx::GlyphLookup::kFound);
  EXPECT_EQ(gfx::glyphMask(squares, key(106), true, m), gfx::GlyphLookup::kDeferred);  // evicted
  EXPECT_EQ(gfx::glyphMask(squares, key(206), true, m), gfx::GlyphLookup::kFound);
  // Looked up again after being noted, it is made.
  EXPECT_EQ(gfx::glyphMask(squares, key(106), true, m), gfx::GlyphLookup::kFound);
  // An outline reaching implausibly far is not masked.
  EXPECT_EQ(gfx::glyphMask(squares, key(0), false, m), gfx::GlyphLookup::kUnavailable);
}

// Noting glyphs seen once allocates nothing, however many come (a label that
// moves shows each glyph at new positions), and a full set of notes forgets
// them all for the next one.
TEST_F(GlyphCacheTest, NotingNewGlyphsAllocatesNothing) {
  SquareGlyphs squares;
  auto key = [](uint32_t glyph, double phase) {
    gfx::GlyphKey k;
    k.font = 0xC0FFEE;
    k.fontScale = 1;
    k.glyph = glyph;
    k.phaseX = phase;
    k.em = 16;
    return k;
  };
  std::shared_ptr<const gfx::GlyphMask> m;
  const auto note = [&](int from, int count) {
    return ::test::AllocationCount::ours([&] {
      for (int i = from; i < from + count; i++) {
        const gfx::GlyphKey k = key(static_cast<uint32_t>(7 + 100 * (i / 64)), (i % 64) / 64.0);
        ASSERT_EQ(gfx::glyphMask(squares, k, true, m), gfx::GlyphLookup::kDeferred) << i;
      }
    });
  };
  const int n = 2000;
  const long long first = note(0, n);
  const long long next = note(n, n);
  if (::test::AllocationCount::available()) {
    EXPECT_EQ(first, 0);
    EXPECT_EQ(next, 0);
  }
  EXPECT_EQ(gfx::glyphCacheStats().deferred, 2 * n);
  EXPECT_EQ(gfx::glyphCacheStats().entries, 0u);
  // The first two are still noted when the notes are full...
  const int full = static_cast<int>(gfx::kGlyphsNotedAtMost);
  note(2 * n, full - 2 * n);
  EXPECT_EQ(gfx::glyphMask(squares, key(7, 0), true, m), gfx::GlyphLookup::kFound);
  // ...and forgotten with the rest when one more comes.
  note(full, 1);
  EXPECT_EQ(gfx::glyphMask(squares, key(7, 1 / 64.0), true, m), gfx::GlyphLookup::kDeferred);
  EXPECT_EQ(gfx::glyphMask(squares, key(7, 1 / 64.0), true, m), gfx::GlyphLookup::kFound);
}

TEST_F(GlyphCacheTest, ThreadsDrawTheSameTextTogether) {
  Draw draw = [&](Canvas& c) {
    for (int line = 0; line < 6; line++) {
      c.drawText("Moedas: 127 · Pão de milho", 2.5f + static_cast<float>(line) * 0.25f,
                 14 + 14 * static_cast<float>(line), textPaint(12 + static_cast<float>(line)));
    }
  };
  auto expected = render(gfx::TextRoute::kPaths, draw);
  gfx::clearGlyphCache();
  gfx::setGlyphCacheCapacity(24 * 1024);  // small: threads also evict each other's masks
  std::vector<std::shared_ptr<Bitmap>> results(6);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < results.size(); t++) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; round++) {
        auto bmp = Bitmap::createBitmap(240, 90, Bitmap::ARGB_8888);
        bmp->eraseColor(static_cast<int>(0xFF202830u));
        Canvas canvas(bmp);
        draw(canvas);
        results[t] = bmp;
      }
    });
  }
  for (auto& th : threads) th.join();
  for (const auto& r : results) EXPECT_EQ(differences(*r, *expected), 0);
  EXPECT_LE(gfx::glyphCacheStats().bytes, 24u * 1024);
}

}  // namespace
}  // namespace droid
