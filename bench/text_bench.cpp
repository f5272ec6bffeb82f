// Text layout and drawing: a 2,000-character paragraph and 200 short labels,
// laid out cold (every text shaped anew) and warm, and drawn again unchanged
// (served from the shaped-text and glyph-outline caches). The drawing
// benchmarks run twice: through cached glyph masks (route 0, the default)
// and as filled outlines (route 1).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "droid/content/assets.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/glyph_cache.h"
#include "droid/graphics/text.h"
#include "droid/graphics/text_shape.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/jstr.h"

namespace {

using namespace droid;

// The static's initialiser runs once per process, so each benchmark can call this first and
// whichever runs first pays for it, before its timed loop. The fallback font is put in place
// before the typefaces are initialised.
void setUp() {
  static bool done = [] {
    detail::setFallbackFontsForTesting(
        {"/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"});
    AssetManager assets(ORVEK_SOURCE_DIR "/assets");
    Typeface::initialize(assets);
    return true;
  }();
  (void)done;
}

// Selects the text route of the benchmark's argument for its lifetime.
class Route {
 public:
  // Reads the benchmark's first argument, so only a benchmark registered with Arg may build one.
  explicit Route(const benchmark::State& state) {
    gfx::setTextRoute(state.range(0) == 0 ? gfx::TextRoute::kMasks : gfx::TextRoute::kPaths);
  }
  // Goes back to masks, not to the route that was set before, so the benchmarks that build no
  // Route run on the default. Two of these must not be nested.
  ~Route() { gfx::setTextRoute(gfx::TextRoute::kMasks); }
};

// Exactly 2,000 characters, the same on each call. Stepping by 7 through 12 words reaches all of
// them before repeating (0, 7, 2, 9, 4, 11, ...), as 7 and 12 share no factor. Every 17th word
// ends a sentence.
std::string paragraph() {
  const std::string words[] = {"aventureiro", "missão", "floresta", "poção",  "espada", "ação",
                               "é",           "não",    "coração",  "dragão", "ouro",   "magia"};
  std::string s;
  // Measured with jstr, as s.size() would count bytes and the accented letters take more than one.
  for (size_t i = 0; jstr::length(s) < 2000; i++) {
    s += words[(i * 7) % 12];
    s += (i % 17 == 16) ? ". " : " ";
  }
  // The last word may run past the limit, so the surplus is cut off.
  return jstr::substring(s, 0, 2000);
}

// Puts two spans in every 160 characters, the first pair on 0-20 and 25-40. The last pair starts
// at 1920 and ends at 1960, inside the text, which makes 13 pairs.
CharSequence styledParagraph() {
  SpannableStringBuilder b(paragraph());
  for (int i = 0; i + 40 < 2000; i += 160) {
    b.setSpan(StyleSpan{1}, i, i + 20, SPAN_EXCLUSIVE_EXCLUSIVE);
    // The colour does not fit a signed int, and the braces would reject the narrowing without the
    // cast.
    b.setSpan(ForegroundColorSpan{static_cast<int>(0xFFE6B75A)}, i + 25, i + 40,
              SPAN_EXCLUSIVE_EXCLUSIVE);
  }
  return b;
}

void BM_ParagraphLayoutCold(benchmark::State& state) {
  setUp();
  CharSequence text = styledParagraph();
  TextPaint paint(Paint::ANTI_ALIAS_FLAG);
  // The steps add up over a run: 1,000 iterations bring 14 to about 15.
  float size = 14;
  for (auto _ : state) {
    size += 0.001f;  // a new size each time: nothing comes from the shaped-text cache
    paint.textSize = size;
    auto l = StaticLayout::Builder::obtain(text, 0, text.length(), paint, 600).build();
    benchmark::DoNotOptimize(l->getHeight());
  }
}
BENCHMARK(BM_ParagraphLayoutCold)->Unit(benchmark::kMicrosecond);

void BM_ParagraphLayoutWarm(benchmark::State& state) {
  setUp();
  CharSequence text = styledParagraph();
  TextPaint paint(Paint::ANTI_ALIAS_FLAG);
  // The size stays fixed, so from the second pass on the shaped text can be reused. The layout
  // object itself is still built in each iteration.
  paint.textSize = 14;
  for (auto _ : state) {
    auto l = StaticLayout::Builder::obtain(text, 0, text.length(), paint, 600).build();
    benchmark::DoNotOptimize(l->getHeight());
  }
}
BENCHMARK(BM_ParagraphLayoutWarm)->Unit(benchmark::kMicrosecond);

void BM_ParagraphRedraw(benchmark::State& state) {
  setUp();
  Route route(state);
  CharSequence text = styledParagraph();
  TextPaint paint(Paint::ANTI_ALIAS_FLAG);
  paint.textSize = 14;
  auto l = StaticLayout::Builder::obtain(text, 0, text.length(), paint, 600).build();
  auto bmp = Bitmap::createBitmap(600, l->getHeight(), Bitmap::ARGB_8888);
  Canvas canvas(bmp);
  // One draw ahead of the loop fills the caches, so the timed draws start warm.
  l->draw(canvas);
  long long shapedBefore = gfx::shapeStats().shaped;
  for (auto _ : state) l->draw(canvas);
  // A total for the run, not an average: 0 means that no timed draw shaped any text.
  state.counters["texts_shaped"] = static_cast<double>(gfx::shapeStats().shaped - shapedBefore);
}
BENCHMARK(BM_ParagraphRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A new size each time: every glyph mask is made anew (the worst case of the
// mask route), against the outline route.
void BM_ParagraphLayoutAndDrawCold(benchmark::State& state) {
  setUp();
  Route route(state);
  CharSequence text = styledParagraph();
  TextPaint paint(Paint::ANTI_ALIAS_FLAG);
  // The height is fixed because each iteration makes its own layout. Nothing clears the bitmap, so
  // the paragraphs are drawn over one another.
  auto bmp = Bitmap::createBitmap(600, 800, Bitmap::ARGB_8888);
  Canvas canvas(bmp);
  float size = 14;
  const auto before = gfx::glyphCacheStats();
  for (auto _ : state) {
    size += 0.001f;
    paint.textSize = size;
    auto l = StaticLayout::Builder::obtain(text, 0, text.length(), paint, 600).build();
    l->draw(canvas);
  }
  const auto s = gfx::glyphCacheStats();
  using C = benchmark::Counter;
  // Deferred misses made no mask and are counted apart. With 500 new misses, 200 of them deferred,
  // over 10 iterations, this shows 30 and glyphs_noted 20.
  state.counters["masks_made"] =
      C(static_cast<double>((s.misses - s.deferred) - (before.misses - before.deferred)),
        C::kAvgIterations);
  state.counters["glyphs_noted"] =
      C(static_cast<double>(s.deferred - before.deferred), C::kAvgIterations);
}
BENCHMARK(BM_ParagraphLayoutAndDrawCold)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The number makes every label a different text, though all share the same ending.
std::vector<std::string> labels() {
  std::vector<std::string> out;
  for (int i = 0; i < 200; i++) out.push_back("Item " + std::to_string(i) + " · Poção de mana");
  return out;
}

void BM_LabelsLayoutAndDrawCold(benchmark::State& state) {
  setUp();
  Route route(state);
  auto texts = labels();
  TextPaint paint(Paint::ANTI_ALIAS_FLAG);
  auto bmp = Bitmap::createBitmap(800, 600, Bitmap::ARGB_8888);
  Canvas canvas(bmp);
  float size = 12;
  for (auto _ : state) {
    // Grows once per pass, so the 200 labels of a pass share a size that no earlier pass used.
    size += 0.001f;
    paint.textSize = size;
    for (int i = 0; i < 200; i++) {
      auto l =
          StaticLayout::Builder::obtain(texts[i], 0, jstr::length(texts[i]), paint, 190).build();
      int save = canvas.save();
      // Four columns 200 wide and 50 rows 12 high fill the bitmap: label 199 lands at 600, 588.
      // Without the save and restore around it, the offsets would add up from label to label.
      canvas.translate(static_cast<float>((i % 4) * 200), static_cast<float>((i / 4) * 12));
      l->draw(canvas);
      canvas.restoreToCount(save);
    }
  }
}
BENCHMARK(BM_LabelsLayoutAndDrawCold)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LabelsRedraw(benchmark::State& state) {
  setUp();
  Route route(state);
  auto texts = labels();
  TextPaint paint(Paint::ANTI_ALIAS_FLAG);
  paint.textSize = 12;
  // Built before the loop, so that only drawing is timed.
  std::vector<std::shared_ptr<StaticLayout>> layouts;
  for (const auto& t : texts) {
    layouts.push_back(StaticLayout::Builder::obtain(t, 0, jstr::length(t), paint, 190).build());
  }
  auto bmp = Bitmap::createBitmap(800, 600, Bitmap::ARGB_8888);
  Canvas canvas(bmp);
  long long shapedBefore = 0;
  bool first = true;
  for (auto _ : state) {
    for (int i = 0; i < 200; i++) {
      int save = canvas.save();
      canvas.translate(static_cast<float>((i % 4) * 200), static_cast<float>((i / 4) * 12));
      layouts[static_cast<size_t>(i)]->draw(canvas);
      canvas.restoreToCount(save);
    }
    // The baseline is taken after the first pass, which may still shape text. That pass is timed
    // all the same, and a run of one iteration reports 0.
    if (first) {
      shapedBefore = gfx::shapeStats().shaped;
      first = false;
    }
  }
  state.counters["texts_shaped"] = static_cast<double>(gfx::shapeStats().shaped - shapedBefore);
}
BENCHMARK(BM_LabelsRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
