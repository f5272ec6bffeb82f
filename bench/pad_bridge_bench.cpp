// One changed controller snapshot through the real game activity's
// onController while playing (the HUD built, the world entered, the default
// profile loaded), as the host delivers one at most every 16 ms: through the
// controller bridge, the input translator and the router into the movement
// intent. The peer is the translator and the router alone on the same
// snapshots. Allocations are counted by a replaced operator new.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/counting_new.h"
#include "bench/support/bench_pad.h"
#include "bench/support/game_activity.h"
#include "bench/support/generated_content.h"
#include "droid/content/game_controller.h"
#include "droid/data/io.h"
#include "droid/lang/system.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/input/GameController.h"
#include "game/pad/PadInput.h"
#include "game/pad/PadModel.h"
#include "game/support/content_store.h"
#include "support/temp_dir.h"

namespace {

using droid::GameControllerState;
using orvek::MainActivity;

GameControllerState pad() {
  GameControllerState s = bench_support::benchPad();
  for (int i = 0; i < 15; ++i) s.raw.push_back({"B" + std::to_string(i + 1), "", false, 0});
  for (int i = 0; i < 6; ++i) {
    s.raw.push_back({"A" + std::to_string(i + 1) + "-", "", true, 0});
    s.raw.push_back({"A" + std::to_string(i + 1) + "+", "", true, 0});
  }
  return s;
}

// The left stick pushed left, then up, in turn: a new heading each snapshot.
GameControllerState turned(int i) {
  GameControllerState s = pad();
  s.axes[GameControllerState::kLeftX] = i % 2 ? 0.0f : -0.9f;
  s.axes[GameControllerState::kLeftY] = i % 2 ? -0.9f : 0.0f;
  return s;
}

struct Game {
  Game() {
    bench_support::typefacesOnHost();
    bench_support::putHudArt(store);
    MainActivity::Setup setup;
    setup.updater = store.install();
    setup.snapshot = droid::JSONObject(R"({"player": {"x": 10, "y": 10, "floor": 7}})");
    activity = bench_support::startActivity(std::move(setup));
    activity->gameBuilt = true;
    orvek::MainActivityProbe::hud(*activity) =
        std::make_shared<orvek::NativeHud>(activity.get(), 1280, 720);
    activity->commands().controller->load();
    activity->onController(pad());
  }

  testing_support::PrivateDataHome home{"orvek-pad-bridge-bench-data"};
  bench_support::InstallFolder install{"orvek-pad-bridge-bench"};
  orvek::test::ContentStore store;
  std::shared_ptr<MainActivity> activity;
};

Game& game() {
  static Game* instance = new Game();
  return *instance;
}

void BM_BridgeStickTurning(benchmark::State& state) {
  Game& g = game();
  const GameControllerState snapshots[] = {turned(0), turned(1)};
  int i = 0;
  const long long before = allocations.load();
  for (auto _ : state) {
    g.activity->onController(snapshots[i++ & 1]);
    benchmark::DoNotOptimize(g.activity->commands().heldDirection);
  }
  countAllocations(state, before);
  if (!g.activity->commands().moving) state.SkipWithError("the stick did not steer");
}
BENCHMARK(BM_BridgeStickTurning);

// The same snapshots through the translator and the router alone.
struct Quiet : orvek::PadInput::Listener, orvek::PadModel::Router::Output {
  void padConnection(const std::string&, const std::string&, bool) override {}
  void padEdge(const std::string&, const std::string& control, const std::string& alternative,
               bool down, int64_t timeMs) override {
    const std::string& name = router.resolve(control, alternative);
    down ? router.press(name, timeMs) : router.release(name, timeMs);
  }
  void padStick(const std::string&, const std::string& whole, const std::string& direction,
                int64_t) override {
    router.stick(whole, direction);
  }
  void padValues(const std::string&) override {}
  void run(const std::string&) override { ++runs; }
  void steer(const std::string&) override { ++steers; }

  orvek::PadModel::Router router{this};
  int runs = 0, steers = 0;
};

void BM_PeerStickTurning(benchmark::State& state) {
  const orvek::PadModel::Config config = orvek::PadModel::defaults();
  const orvek::PadModel::Profile& profile = config.current();
  Quiet quiet;
  quiet.router.apply(profile);
  orvek::PadInput input(&quiet);
  input.update(pad(), droid::SystemClock::uptimeMillis(), &profile, nullptr);
  const GameControllerState snapshots[] = {turned(0), turned(1)};
  int i = 0;
  const long long before = allocations.load();
  for (auto _ : state) {
    input.update(snapshots[i++ & 1], droid::SystemClock::uptimeMillis(), &profile, nullptr);
  }
  countAllocations(state, before);
  benchmark::DoNotOptimize(quiet.steers);
}
BENCHMARK(BM_PeerStickTurning);

}  // namespace
