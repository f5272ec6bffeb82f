// The control centre open on its mapping tab (the last benchmark: its test
// tab) over the real game activity (world entered, HUD at 1280 x 720, the
// default profile loaded, the UI host of 1280 x 720): one changed controller
// snapshot ("north" down or up, the left stick a step further round, the
// right trigger deeper) through the activity's onController, the bridge and
// the centre, then the host's frame that redraws what it invalidated. The
// drawn area per snapshot is counted beside the time, against the 921,600
// pixels of the whole surface. Allocations are counted by a replaced
// operator new.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/counting_new.h"
#include "bench/support/bench_pad.h"
#include "bench/support/game_activity.h"
#include "bench/support/generated_content.h"
#include "droid/app/ui_host.h"
#include "droid/content/game_controller.h"
#include "droid/data/io.h"
#include "droid/lang/system.h"
#include "game/centre/PadCenter.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/input/GameController.h"
#include "game/support/content_store.h"
#include "support/temp_dir.h"

namespace {

using droid::GameControllerState;
using orvek::MainActivity;

// "north" only shows the focus ring in the centre; the stick and the trigger
// move their drawings.
GameControllerState step(long n) {
  GameControllerState s = bench_support::benchPad();
  s.buttons[3] = n % 2 == 1;
  s.axes[GameControllerState::kLeftX] = static_cast<float>(n % 16) / 16.0f;
  s.axes[GameControllerState::kLeftY] = -0.5f;
  s.axes[GameControllerState::kRightTrigger] = static_cast<float>(n % 10) / 10.0f;
  return s;
}

struct Game {
  Game() {
    host = bench_support::typefacesOnHost();
    bench_support::putHudArt(store);
    MainActivity::Setup setup;
    setup.updater = store.install();
    // The spell rows name the spells of the player's class.
    setup.catalog = droid::JSONObject(R"({"classes": [{"id": "mago", "abilities": [
        {"id": "s1", "name": "Bola de Fogo", "requiredLevel": 1},
        {"id": "s2", "name": "Raio Gélido", "requiredLevel": 2},
        {"id": "s3", "name": "Meteoro", "requiredLevel": 3},
        {"id": "s4", "name": "Trovão", "requiredLevel": 4},
        {"id": "s5", "name": "Escudo Sagrado", "requiredLevel": 5}]}]})");
    setup.snapshot = droid::JSONObject(
        R"({"time": 100, "player": {"x": 10, "y": 10, "floor": 7, "name": "Ana", "classId": "mago"}})");
    activity = bench_support::startActivity(std::move(setup));
    // What the start posted runs first (its update check, without a
    // server, leaves the game); then the world as entered.
    for (int i = 0; i < 8; ++i) frame();
    activity->gameBuilt = true;
    // The state's clock, as a received snapshot sets it.
    activity->snapshotReceivedAt = droid::SystemClock::elapsedRealtime();
    orvek::MainActivityProbe::hud(*activity) =
        std::make_shared<orvek::NativeHud>(activity.get(), 1280, 720);
    activity->commands().controller->load();
    activity->onController(bench_support::benchPad());
    activity->openGamepad();
    for (int i = 0; i < 8; ++i) frame();
  }
  // One frame of the host; the pixels it redrew.
  long long frame() {
    drawn.clear();
    droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
    if (!host->render(drawn)) return 0;
    long long area = 0;
    for (const droid::Rect& r : drawn) area += static_cast<long long>(r.width()) * r.height();
    return area;
  }

  testing_support::PrivateDataHome home{"orvek-pad-centre-bench-data"};
  bench_support::InstallFolder install{"orvek-pad-centre-bench"};
  orvek::test::ContentStore store;
  std::shared_ptr<MainActivity> activity;
  droid::UiHost* host = nullptr;
  std::vector<droid::Rect> drawn;
  long n = 0;
};

Game& game() {
  static Game* instance = new Game();
  return *instance;
}

// One changed snapshot an iteration, with the frame after it (and what it
// allocates) left out of the figures.
void snapshotsWithoutFrames(benchmark::State& state, Game& g) {
  const long long before = allocations.load();
  long long paused = 0;
  for (auto _ : state) {
    g.activity->onController(step(++g.n));
    state.PauseTiming();
    const long long at = allocations.load();
    g.frame();
    paused += allocations.load() - at;
    state.ResumeTiming();
  }
  allocations -= paused;
  countAllocations(state, before);
}

void BM_CentreSnapshotAndFrame(benchmark::State& state) {
  Game& g = game();
  long long area = 0;
  const long long before = allocations.load();
  for (auto _ : state) {
    g.activity->onController(step(++g.n));
    area += g.frame();
  }
  countAllocations(state, before);
  state.counters["drawn px"] =
      benchmark::Counter(static_cast<double>(area), benchmark::Counter::kAvgIterations);
  if (!g.activity->commands().controller->center) state.SkipWithError("the centre closed");
}
BENCHMARK(BM_CentreSnapshotAndFrame);

// The snapshot alone: the bridge's hand-over and what the centre
// invalidates, the frame paused out.
void BM_CentreSnapshot(benchmark::State& state) {
  Game& g = game();
  snapshotsWithoutFrames(state, g);
  if (!g.activity->commands().controller->center) state.SkipWithError("the centre closed");
}
// The frames between make each iteration about 1 ms of wall time.
BENCHMARK(BM_CentreSnapshot)->Iterations(2000);

// The same snapshot with the test tab open: the bridge's hand-over, the test
// router and the ten readings refreshed, the frame paused out.
void BM_CentreTestTabSnapshot(benchmark::State& state) {
  Game& g = game();
  auto* centre = static_cast<orvek::PadCenter*>(g.activity->commands().controller->center.get());
  if (!centre) {
    state.SkipWithError("the centre closed");
    return;
  }
  centre->showTab(orvek::PadCenter::Test);
  g.frame();
  snapshotsWithoutFrames(state, g);
  centre->showTab(orvek::PadCenter::Mapping);
  g.frame();
}
BENCHMARK(BM_CentreTestTabSnapshot)->Iterations(2000);

}  // namespace
