// The control centre's controller drawing and its two stick meters on a
// 760 x 445 stage drawn at 2 pixels a unit (1520 x 890): what one changed
// controller snapshot costs them (the translation of the snapshot, the
// drawing's `live` and both meters' `sync`, as the control centre calls
// them every 16 ms while a controller moves), and one paint of the whole
// drawing with its callouts and a selection box. Allocations and shaped
// texts are counted per iteration, after a warm-up.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/counting_new.h"
#include "droid/content/assets.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/text_shape.h"
#include "droid/graphics/typeface.h"
#include "game/pad/PadControllerView.h"
#include "game/pad/PadStickMeter.h"
#include "game/pad/diagram_support.h"
#include "game/pad/kit_support.h"

namespace {

using namespace orvek;
using State = droid::GameControllerState;

struct Scene {
  Scene() : source([](const std::string& key) { return key.substr(key.rfind('.') + 1); }) {
    static const bool fonts = [] {
      droid::AssetManager assets(ORVEK_SOURCE_DIR "/assets");
      droid::Typeface::initialize(assets);
      return true;
    }();
    (void)fonts;
    style = pad_test::kitStyle();
    for (const PadModel::Action& a : PadModel::actions()) source.shorts[a.id] = a.id;
    state = pad_test::pad("p1");
    source.device = pads.update(state, source.profile);
    stage = std::make_shared<PadStage>(nullptr, 760, 445);
    view = std::make_shared<PadControllerView>(nullptr, &style, &source);
    stage->place(view, pad_test::diagramFrame());
    auto text = [](const std::string& key, const std::string& argument) {
      return argument.empty() ? key : key + " " + argument;
    };
    left = std::make_shared<PadStickMeter>(nullptr, &style, &source, false, text);
    right = std::make_shared<PadStickMeter>(nullptr, &style, &source, true, text);
    stage->place(left, {500, 110, 620, 290});
    stage->place(right, {630, 110, 750, 290});
    view->select("lb");
    using droid::MeasureSpec;
    stage->measure(MeasureSpec::makeMeasureSpec(1520, MeasureSpec::EXACTLY),
                   MeasureSpec::makeMeasureSpec(890, MeasureSpec::EXACTLY));
    stage->layout(0, 0, 1520, 890);
  }
  // The next snapshot: "south" down or up, the left stick a step further
  // round, the right trigger a little deeper.
  void step() {
    ++n;
    state.buttons[0] = n % 2 == 1;
    state.axes[State::kLeftX] = static_cast<float>(n % 16) / 16.0f;
    state.axes[State::kLeftY] = -0.5f;
    state.axes[State::kRightTrigger] = static_cast<float>(n % 10) / 10.0f;
    source.device = pads.update(state, source.profile);
  }
  void live() {
    view->live();
    if (left->sync()) left->invalidate();
    if (right->sync()) right->invalidate();
  }

  PadStyle style;
  pad_test::DiagramSource source;
  pad_test::Pads pads;
  State state;
  long n = 0;
  std::shared_ptr<PadStage> stage;
  std::shared_ptr<PadControllerView> view;
  std::shared_ptr<PadStickMeter> left;
  std::shared_ptr<PadStickMeter> right;
  std::shared_ptr<droid::Bitmap> bitmap =
      droid::Bitmap::createBitmap(1520, 890, droid::Bitmap::ARGB_8888);
  droid::Canvas canvas{bitmap};
};

void countShaped(benchmark::State& bench, long long before) {
  bench.counters["shaped"] =
      benchmark::Counter(static_cast<double>(droid::gfx::shapeStats().shaped - before),
                         benchmark::Counter::kAvgIterations);
}

// One changed snapshot: its translation, `live` and two meter syncs.
void BM_SnapshotLive(benchmark::State& bench) {
  Scene scene;
  for (int i = 0; i < 64; ++i) {
    scene.step();
    scene.live();
  }
  const long long allocs = allocations.load();
  for (auto _ : bench) {
    scene.step();
    scene.live();
  }
  countAllocations(bench, allocs);
}
BENCHMARK(BM_SnapshotLive);

// `live` and the two syncs alone, the snapshot already taken in.
void BM_LiveAndSyncs(benchmark::State& bench) {
  Scene scene;
  for (int i = 0; i < 64; ++i) {
    scene.step();
    scene.live();
  }
  long long allocs = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    scene.step();
    const long long before = allocations.load();
    bench.ResumeTiming();
    scene.live();
    allocs += allocations.load() - before;
  }
  bench.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LiveAndSyncs);

// The whole drawing with its callouts and the selection box, unchanged.
void BM_PaintDiagram(benchmark::State& bench) {
  Scene scene;
  for (int i = 0; i < 4; ++i) scene.view->draw(scene.canvas);
  const long long allocs = allocations.load();
  const long long shaped = droid::gfx::shapeStats().shaped;
  for (auto _ : bench) scene.view->draw(scene.canvas);
  countAllocations(bench, allocs);
  countShaped(bench, shaped);
}
BENCHMARK(BM_PaintDiagram)->Unit(benchmark::kMicrosecond);

}  // namespace
