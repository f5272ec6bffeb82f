// The server-laid-out window on the real game activity: building a window
// of a 200-node layout (cells with words and badges, raised tabs with
// actions, fill bars and headings) from closed, and refilling the showing
// window with the same layout, as a new market page does.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/game_activity.h"
#include "droid/content/looper.h"
#include "droid/lang/system.h"
#include "game/core/MainActivity.h"
#include "game/windows/PlunderWindow.h"

namespace {

struct Game {
  Game() {
    bench_support::typefacesOnHost();
    activity = bench_support::startActivity(orvek::MainActivity::Setup());
  }

  bench_support::InstallFolder install{"orvek-plunder-bench"};
  std::shared_ptr<orvek::MainActivity> activity;
};

Game& game() {
  static Game* instance = new Game();
  return *instance;
}

// 200 nodes on a 1000 x 800 layout: four kinds in turn.
droid::JSONObject layout() {
  std::string nodes;
  for (int i = 0; i < 200; ++i) {
    const int x = (i % 10) * 100, y = (i / 10) * 40;
    std::string node = R"({"x": )" + std::to_string(x) + R"(, "y": )" + std::to_string(y) +
                       R"(, "w": 96, "h": 36)";
    switch (i % 4) {
      case 0:
        node += R"(, "art": "cell", "text": "Item )" + std::to_string(i) + R"(", "mark": "x3")";
        break;
      case 1:
        node += R"(, "art": "tab", "text": "Ver", "action": {"type": "marketPick", "offerId": "o)" +
                std::to_string(i) + R"("}, "double": {"type": "marketBuy"})";
        break;
      case 2:
        node += R"(, "color": 3046706, "fill": 0.4)";
        break;
      default:
        node += R"(, "art": "heading", "text": "Mercado")";
        break;
    }
    nodes += (i ? "," : "") + node + "}";
  }
  return droid::JSONObject(R"({"width": 1000, "height": 800, "nodes": [)" + nodes + "]}");
}

void settle(Game& g) {
  droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
  (void)g;
}

void BM_PlunderBuild(benchmark::State& state) {
  Game& g = game();
  const droid::JSONObject message = layout();
  for (auto _ : state) {
    orvek::PlunderWindow::open(g.activity.get(), message);
    state.PauseTiming();
    g.activity->closeDialog();
    settle(g);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlunderBuild)->Unit(benchmark::kMicrosecond);

void BM_PlunderRefill(benchmark::State& state) {
  Game& g = game();
  const droid::JSONObject message = layout();
  orvek::PlunderWindow::open(g.activity.get(), message);
  for (auto _ : state) {
    orvek::PlunderWindow::open(g.activity.get(), message);
    state.PauseTiming();
    settle(g);
    state.ResumeTiming();
  }
  g.activity->closeDialog();
  settle(g);
}
BENCHMARK(BM_PlunderRefill)->Unit(benchmark::kMicrosecond);

}  // namespace
