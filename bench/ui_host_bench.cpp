// The UI host's frame over a full 1280 x 720 window of widgets: one small
// damaged rectangle (one button invalidating itself) against a repaint of
// the whole surface. The counter "pixels" is the area redrawn per frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/content/assets.h"
#include "droid/graphics/typeface.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"

namespace {

using namespace droid;

// With equal weights on the 1280 x 720 surface, 12 rows of 8 give 96 buttons of about 160 x 60.
constexpr int kRows = 12;
constexpr int kColumns = 8;

// The buttons are also kept in one flat list, row by row, so that a benchmark can pick one by
// index.
struct Screen {
  std::shared_ptr<LinearLayout> decor;
  std::vector<std::shared_ptr<Button>> buttons;
};

// Built on the first call and never freed. Both benchmarks share it, since the host is shared too
// and a second build would add another window to it.
Screen& screen() {
  static Screen* s = [] {
    auto* made = new Screen();
    AssetManager assets(ORVEK_SOURCE_DIR "/assets");
    Typeface::initialize(assets);
    UiHost* host = UiHost::get();
    host->setSurfaceSize(1280, 720, 1.0f);
    made->decor = std::make_shared<LinearLayout>(nullptr);
    made->decor->setOrientation(LinearLayout::VERTICAL);
    made->decor->setBackgroundColor(static_cast<int>(0xff202428u));
    for (int r = 0; r < kRows; ++r) {
      auto row = std::make_shared<LinearLayout>(nullptr);
      for (int c = 0; c < kColumns; ++c) {
        auto button = std::make_shared<Button>(nullptr);
        button->setText("Item " + std::to_string(r * kColumns + c));
        // No width of its own: the weight shares the row out equally. The rows do the same with
        // their height below.
        auto lp = std::make_shared<LinearLayout::LayoutParams>(0, LayoutParams::MATCH_PARENT);
        lp->weight = 1;
        row->addView(button, lp);
        made->buttons.push_back(button);
      }
      auto lp = std::make_shared<LinearLayout::LayoutParams>(LayoutParams::MATCH_PARENT, 0);
      lp->weight = 1;
      made->decor->addView(row, lp);
    }
    host->addWindow(made->decor, WindowManager::LayoutParams(), UiHost::LAYER_ACTIVITY);
    std::vector<Rect> out;
    // The first frame is drawn here, so that its cost stays out of the timed ones.
    host->render(out);
    // Let the buttons' state animations settle.
    for (int i = 0; i < 100 && host->needsFrame(); ++i) host->render(out);
    return made;
  }();
  return *s;
}

// Overlapping rectangles count twice, and an empty list gives 0. The cast makes the product
// 64-bit.
int64_t areaOf(const std::vector<Rect>& rects) {
  int64_t sum = 0;
  for (const Rect& r : rects) sum += static_cast<int64_t>(r.width()) * r.height();
  return sum;
}

void BM_FrameOneSmallDamage(benchmark::State& state) {
  Screen& s = screen();
  UiHost* host = UiHost::get();
  std::vector<Rect> out;
  int64_t pixels = 0;
  size_t next = 0;
  for (auto _ : state) {
    s.buttons[next]->invalidate();
    // 17 shares no factor with 96, so all the buttons get their turn before one repeats: 0, 17,
    // 34, 51, 68, 85, 6.
    next = (next + 17) % s.buttons.size();
    host->render(out);
    pixels += areaOf(out);
  }
  state.counters["pixels"] =
      benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameOneSmallDamage)->Unit(benchmark::kMicrosecond);

void BM_FrameFullRepaint(benchmark::State& state) {
  // Called only so that the window exists; the buttons are not needed here.
  screen();
  UiHost* host = UiHost::get();
  std::vector<Rect> out;
  int64_t pixels = 0;
  for (auto _ : state) {
    // Marks the whole surface, 921,600 pixels, against about 9,600 for a single button's cell.
    host->addDirty(Rect(0, 0, 1280, 720));
    host->render(out);
    pixels += areaOf(out);
  }
  state.counters["pixels"] =
      benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameFullRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
