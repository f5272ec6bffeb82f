// The depot window on the real game activity at 1280 x 720: one render of
// the depot tab over 200 stored entries with the detail panel of one of
// them, and the rows of a depot of 1,000 entries filtered and sorted.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "bench/support/game_activity.h"
#include "bench/support/generated_content.h"
#include "droid/lang/system.h"
#include "droid/view/progress.h"
#include "game/core/MainActivity.h"
#include "game/features/Shops.h"
#include "game/inventory/NativeDepot.h"
#include "game/support/content_store.h"
#include "support/temp_dir.h"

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

struct Game {
  Game() {
    droid::SystemClock::setUptimeForTesting(1000000);
    host = bench_support::typefacesOnHost();
    bench_support::putContent(
        store, {"/game-assets/reference-ui-cartoon/layout.json",
                "/game-assets/reference-ui-cartoon/plate.webp",
                "/game-assets/reference-ui-cartoon/tab-gold.webp",
                "/game-assets/reference-ui-cartoon/tab-purple.webp",
                "/game-assets/reference-ui-cartoon/pager-prev.webp",
                "/game-assets/reference-ui-cartoon/pager-next.webp",
                "/game-assets/reference-ui-cartoon/pill-type.webp",
                "/game-assets/reference-ui-cartoon/pill-tier.webp",
                "/game-assets/reference-ui-cartoon/depot-slot.webp",
                "/game-assets/reference-ui-cartoon/depot-slot-selected.webp",
                "/game-assets/items/pocao_vida.webp", "/game-assets/loot-ui-v1/chest.webp",
                "/game-assets/reference-ui-v3/hud-btn-bag.webp",
                "/game-assets/item-tooltip-v2/stats/weight.webp"});
    MainActivity::Setup setup;
    setup.updater = store.install();
    activity = bench_support::startActivity(std::move(setup));
    activity->i18n->setLanguage("pt-BR");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((activity->updateProgress && activity->updateProgress->isIndeterminate()) &&
           std::chrono::steady_clock::now() < deadline) {
      droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    activity->snapshot = droid::JSONObject(R"({"player": {"gold": 1, "inventory": []}})");
  }

  testing_support::PrivateDataHome home{"orvek-depot-bench-data"};
  bench_support::InstallFolder install{"orvek-depot-bench"};
  orvek::test::ContentStore store;
  droid::UiHost* host = nullptr;
  std::shared_ptr<MainActivity> activity;
};

Game& game() {
  static Game* made = new Game();
  return *made;
}

void BM_DepotRender200Detail(benchmark::State& state) {
  MainActivity& a = *game().activity;
  a.state().interaction = depot(200);
  a.state().depotChosen = true;
  a.shops->depotSelected = "d3";
  for (auto _ : state) {
    a.shops->renderShop();
    droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
  }
  if (a.windowKey != "depot" || a.shops->depotSelected != "d3") {
    state.SkipWithError("the detail panel is not shown");
  }
}
BENCHMARK(BM_DepotRender200Detail)->Unit(benchmark::kMillisecond);

void BM_DepotEntries1000(benchmark::State& state) {
  MainActivity& a = *game().activity;
  const droid::JSONObject interaction = depot(1000);
  a.shops->depotPath.clear();
  a.shops->depotSearch = "poção 1";
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvek::NativeDepot::entries(&a, interaction, false));
  }
  a.shops->depotSearch.clear();
}
BENCHMARK(BM_DepotEntries1000)->Unit(benchmark::kMillisecond);

}  // namespace
