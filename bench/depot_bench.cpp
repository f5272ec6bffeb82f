// The depot window on the real game activity at 1280 x 720: one render of
// the depot tab over 200 stored entries with the detail panel of one of
// them, and the rows of a depot of 1,000 entries filtered and sorted.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/game_activity.h"
#include "bench/support/generated_content.h"
#include "droid/lang/system.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/features/Shops.h"
#include "game/inventory/NativeDepot.h"

namespace {

using orvek::MainActivity;

droid::JSONObject depot(int rows) {
  std::string list;
  for (int i = 0; i < rows; ++i) {
    const std::string n = std::to_string(i);
    list += (i ? "," : "") + std::string(R"({"id": "d)") + n + R"(", "name": "Poção )" +
            std::to_string((i * 37) % rows) + R"(", "quantity": )" + std::to_string(1 + i % 9) +
            R"(, "stackable": true, "weight": 0.5, "rarity": "Comum",
            "icon": "/game-assets/items/pocao_vida.webp"})";
  }
  return droid::JSONObject(R"({"role": "bank", "entityId": "npc-banco", "depotUsed": 1,
      "depotLimit": 2000, "depot": [)" +
                           list + "]}");
}

struct Game : bench_support::StoredGame {
  Game() : StoredGame("depot") {
    // The art of the depot, of the inventory beside it and of its money line.
    bench_support::putFolders(store,
                              {"reference-ui-cartoon", "reference-ui-v3", "loot-ui-v1", "items",
                               "item-tooltip-v2/stats", "item-tooltip-v2/currency"});
    start("pt-BR");
    awaitContent();
    // The inventory beside the depot needs the worn main bag, its catalogue
    // entry and the carrying capacity.
    activity->catalog = droid::JSONObject(R"({"items": [{"id": "mochila", "name": "Mochila",
        "slot": "bag", "containerSize": 20, "weight": 1,
        "icon": "/game-assets/items/mochila.webp"}]})");
    activity->snapshot = droid::JSONObject(R"({"player": {"id": "c1", "name": "Ayla",
        "level": 3, "gold": 1, "capacity": {"used": 1, "max": 40000, "unlimited": false},
        "equipment": {"bag": "mochila-1"}, "inventory": [{"id": "mochila-1",
        "baseId": "mochila", "name": "Mochila", "slot": "bag", "containerSize": 20,
        "quantity": 1, "equipped": true, "icon": "/game-assets/items/mochila.webp"}]}})");
  }
};

Game& game() {
  static Game* made = new Game();
  return *made;
}

void BM_DepotRender200Detail(benchmark::State& state) {
  MainActivity& a = *game().activity;
  a.state().interaction = depot(200);
  a.state().depotChosen = true;
  orvek::MainActivityProbe::shops(a)->depotSelected = "d3";
  for (auto _ : state) {
    orvek::MainActivityProbe::shops(a)->renderShop();
    droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
  }
  if (a.windowKey != "depot" || orvek::MainActivityProbe::shops(a)->depotSelected != "d3") {
    state.SkipWithError("the detail panel is not shown");
  }
}
BENCHMARK(BM_DepotRender200Detail)->Unit(benchmark::kMillisecond);

void BM_DepotEntries1000(benchmark::State& state) {
  MainActivity& a = *game().activity;
  const droid::JSONObject interaction = depot(1000);
  orvek::MainActivityProbe::shops(a)->depotPath.clear();
  orvek::MainActivityProbe::shops(a)->depotSearch = "poção 1";
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvek::NativeDepot::entries(&a, interaction, false));
  }
  orvek::MainActivityProbe::shops(a)->depotSearch.clear();
}
BENCHMARK(BM_DepotEntries1000)->Unit(benchmark::kMillisecond);

}  // namespace
