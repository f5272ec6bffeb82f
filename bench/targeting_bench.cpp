// Keeping the target selection in step with a snapshot of 5,000 entities on
// the real game activity, as every state message does: a selected living
// player found last, and no selection (the server's target, found last).
// The peer is the least any such step must do: one pass reading each
// entity's "id". Allocations are counted by a replaced operator new.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/counting_new.h"
#include "bench/support/game_activity.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
#include "support/temp_dir.h"

namespace {

using orvek::Json;
using orvek::MainActivity;

constexpr int kEntities = 5000;

struct Game {
  Game() {
    droid::JSONArray entities;
    for (int i = 0; i < kEntities; ++i) {
      const bool last = i == kEntities - 1;
      entities.put(Json::obj("id", (last ? "p" : "m") + std::to_string(i), "kind",
                             last ? "player" : "monster", "hp", 10, "floor", 7, "x", i % 64, "y",
                             i / 64));
    }
    MainActivity::Setup setup;
    setup.snapshot =
        Json::obj("player", Json::obj("x", 10, "y", 10, "floor", 7), "entities", entities);
    activity = bench_support::startActivity(std::move(setup));
    last = entities.getJSONObject(kEntities - 1).optString("id");
    serverTarget = entities.getJSONObject(kEntities - 2).optString("id");
  }

  testing_support::PrivateDataHome home{"orvek-bench-data"};
  bench_support::InstallFolder install{"orvek-bench-install"};
  std::shared_ptr<MainActivity> activity;
  std::string last, serverTarget;
};

Game& game() {
  static Game* g = new Game();
  return *g;
}

void BM_DropTargetKeepsASelectedPlayer(benchmark::State& state) {
  Game& g = game();
  const long long before = allocations.load();
  for (auto _ : state) {
    g.activity->targetId = g.last;
    g.activity->commands().dropTargetOffScreen();
    benchmark::DoNotOptimize(g.activity->targetId);
  }
  countAllocations(state, before);
}
BENCHMARK(BM_DropTargetKeepsASelectedPlayer)->Unit(benchmark::kMicrosecond);

void BM_DropTargetFollowsTheServer(benchmark::State& state) {
  Game& g = game();
  orvek::MainActivity& a = *g.activity;
  a.player().put("target", g.serverTarget);
  const long long before = allocations.load();
  for (auto _ : state) {
    a.targetId.clear();
    a.commands().dropTargetOffScreen();
    benchmark::DoNotOptimize(a.targetId);
  }
  countAllocations(state, before);
  a.player().remove("target");
}
BENCHMARK(BM_DropTargetFollowsTheServer)->Unit(benchmark::kMicrosecond);

// The peer: one pass over the entities reading each "id".
void BM_ScanEntityIds(benchmark::State& state) {
  Game& g = game();
  const droid::JSONArray entities = Json::array(g.activity->snapshot, "entities");
  const long long before = allocations.load();
  for (auto _ : state) {
    size_t found = 0;
    for (int i = 0; i < entities.length(); ++i) {
      found += entities.optJSONObject(i).optString("id") == g.last ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
  }
  countAllocations(state, before);
}
BENCHMARK(BM_ScanEntityIds)->Unit(benchmark::kMicrosecond);

}  // namespace
