// The control centre's kit drawing its action list: 42 rows of glyph text
// (an action's name and the glyph of the control bound to it), each fitted
// to its row, on a 760 x 445 stage drawn at 2 pixels a unit. Drawn again
// unchanged (every text served from the shaped-text cache) and with new
// texts every time (every row shaped anew). Allocations and shaped texts
// are counted per drawing, after a warm-up.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/counting_new.h"
#include "droid/content/assets.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/text_shape.h"
#include "droid/graphics/typeface.h"
#include "game/pad/PadGlyph.h"
#include "game/pad/PadList.h"
#include "game/pad/PadModel.h"
#include "game/pad/kit_support.h"

namespace {

using namespace orvek;
namespace pm = PadModel;

// The 42 actions with the glyphs of their default controls.
class ActionRows : public PadList::Rows {
 public:
  explicit ActionRows(PadStyle* style) : style(style) {
    const pm::Profile profile = pm::defaults().current();
    const pm::Translator translate = [](const std::string& key) { return key.substr(10); };
    for (const pm::Action& action : pm::actions()) {
      const std::vector<std::string> triggers = pm::triggersOf(profile, action.id);
      PadGlyph::Tokens tokens = PadGlyph::text(action.id + "  ", static_cast<int>(0xffe1d9e8u));
      if (!triggers.empty()) {
        const PadGlyph::Tokens glyph = pm::glyph(triggers[0], "playstation", translate);
        tokens.insert(tokens.end(), glyph.begin(), glyph.end());
      }
      texts.push_back(std::move(tokens));
    }
  }
  int count() const override { return static_cast<int>(texts.size()); }
  float height(int) const override { return 9; }
  float gap(int) const override { return 1.5f; }
  bool selectable(int) const override { return true; }
  void draw(droid::Canvas& canvas, int row, const droid::RectF& rect, bool, bool) override {
    droid::Paint paint = style->text(7, 500, static_cast<int>(0xffe1d9e8u), droid::Paint::LEFT);
    PadGlyph::fit(texts[row], paint, 7, rect.width() - 16);
    PadGlyph::draw(canvas, texts[row], rect.left + 8, rect.top + 7, paint, 0);
  }
  void tapped(int, float, float) override {}
  void activated(int) override {}

  PadStyle* style;
  std::vector<PadGlyph::Tokens> texts;
};

struct Scene {
  Scene() : rows(&style) {
    static const bool fonts = [] {
      droid::AssetManager assets(ORVEK_SOURCE_DIR "/assets");
      droid::Typeface::initialize(assets);
      return true;
    }();
    (void)fonts;
    style = pad_test::kitStyle();
    stage = std::make_shared<PadStage>(nullptr, 760, 445);
    list = std::make_shared<PadList>(nullptr, &style, &rows);
    stage->place(list, {20, 2, 740, 443});
    using droid::MeasureSpec;
    stage->measure(MeasureSpec::makeMeasureSpec(1520, MeasureSpec::EXACTLY),
                   MeasureSpec::makeMeasureSpec(890, MeasureSpec::EXACTLY));
    stage->layout(0, 0, 1520, 890);
  }
  void draw() { stage->draw(canvas); }

  PadStyle style;
  ActionRows rows;
  std::shared_ptr<PadStage> stage;
  std::shared_ptr<PadList> list;
  std::shared_ptr<droid::Bitmap> bitmap =
      droid::Bitmap::createBitmap(1520, 890, droid::Bitmap::ARGB_8888);
  droid::Canvas canvas{bitmap};
};

void countShaped(benchmark::State& bench, long long before) {
  bench.counters["shaped"] =
      benchmark::Counter(static_cast<double>(droid::gfx::shapeStats().shaped - before),
                         benchmark::Counter::kAvgIterations);
}

// The same 42 rows drawn again.
void BM_ActionListRedraw(benchmark::State& bench) {
  Scene scene;
  for (int i = 0; i < 4; ++i) scene.draw();
  const long long allocs = allocations.load();
  const long long shaped = droid::gfx::shapeStats().shaped;
  for (auto _ : bench) scene.draw();
  countAllocations(bench, allocs);
  countShaped(bench, shaped);
}
BENCHMARK(BM_ActionListRedraw)->Unit(benchmark::kMicrosecond);

// Every row's name changes before each drawing: 42 new texts to shape.
void BM_ActionListNewTexts(benchmark::State& bench) {
  Scene scene;
  scene.draw();
  long n = 0;
  auto rename = [&] {
    ++n;
    for (auto& tokens : scene.rows.texts)
      tokens[0].text =
          std::to_string(n) + " " + tokens[0].text.substr(tokens[0].text.find(' ') + 1);
  };
  for (auto& tokens : scene.rows.texts) tokens[0].text = "0 " + tokens[0].text;
  const long long allocs = allocations.load();
  const long long shaped = droid::gfx::shapeStats().shaped;
  for (auto _ : bench) {
    rename();
    scene.draw();
  }
  countAllocations(bench, allocs);
  countShaped(bench, shaped);
}
BENCHMARK(BM_ActionListNewTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
