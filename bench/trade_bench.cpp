// The trade window's open board on the real game activity at 1280 x 720:
// `update` on the snapshot it last showed (what every state message costs
// while a trade is open) and on a turn of the backpack's page, which binds
// all 35 backpack cells to other items (a player with 70 offerable items,
// five lines on each side of the table).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "bench/support/game_activity.h"
#include "bench/support/generated_content.h"
#include "droid/lang/system.h"
#include "droid/view/progress.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/support/content_store.h"
#include "game/trade/NativeTrade.h"
#include "support/temp_dir.h"

namespace {

using orvek::MainActivity;
using orvek::NativeTrade;

constexpr int kItems = 70;

struct Game {
  Game() {
    droid::SystemClock::setUptimeForTesting(1000000);
    host = bench_support::typefacesOnHost();
    bench_support::putHudArt(store);
    bench_support::putFolders(store, {"reference-ui-cartoon", "items", "item-tooltip-v2/currency"});
    MainActivity::Setup setup;
    setup.updater = store.install();
    activity = bench_support::startActivity(std::move(setup));
    activity->i18n->setLanguage("en");
    // The start-up check sets the content once it answers (at once without
    // a server): the trade opens after it, so that nothing replaces it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((orvek::MainActivityProbe::updateProgress(*activity) &&
            orvek::MainActivityProbe::updateProgress(*activity)->isIndeterminate()) &&
           std::chrono::steady_clock::now() < deadline) {
      droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    frame = std::make_shared<droid::FrameLayout>(activity.get());
    activity->contentFrame = frame;
    activity->setContentView(frame);
    activity->gameBuilt = true;

    std::string inventory, mine, theirs;
    for (int i = 0; i < kItems; ++i) {
      const std::string n = std::to_string(i);
      const bool potion = i % 2 == 0;
      inventory += (i ? "," : "") + std::string(R"({"id": "i)") + n + R"(", "baseId": ")" +
                   (potion ? "pocao_vida" : "espada_curta") + R"(", "name": ")" +
                   (potion ? "Poção de Vida" : "Espada Curta") + R"(", "quantity": )" +
                   (potion ? "7" : "1") + (potion ? R"(, "stackable": true)" : "") +
                   R"(, "icon": "/game-assets/items/)" + (potion ? "pocao_vida" : "espada_curta") +
                   R"(.webp"})";
      if (i < 5) {
        mine += (i ? "," : "") + std::string(R"({"id": "i)") + n + R"(", "quantity": 1})";
        theirs += (i ? "," : "") + std::string(R"({"id": "b)") + n +
                  R"(", "baseId": "pocao_vida", "name": "Poção de Vida", "quantity": 1200,
                  "stackable": true, "icon": "/game-assets/items/pocao_vida.webp"})";
      }
    }
    snapshot = droid::JSONObject(R"({"player": {"id": "c1", "gold": 123456, "inventory": [)" +
                                 inventory + R"(]}, "trade": {"id": "t1", "state": "open",
        "partner": {"name": "Bruna"}, "mine": {"items": [)" +
                                 mine + R"(], "gold": 15}, "theirs": {"items": [)" + theirs +
                                 R"(], "gold": 250}}})");
    activity->snapshot = snapshot;
    NativeTrade::sync(activity.get(), droid::JSONObject());
    droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
  }

  // The open board, or null when the trade window did not open.
  NativeTrade::Window* board() {
    NativeTrade::Window* w = NativeTrade::window.get();
    return w && w->phase == "open" && NativeTrade::showing(activity.get()) ? w : nullptr;
  }
  droid::JSONObject trade() const { return orvek::Json::object(activity->snapshot, "trade"); }

  testing_support::PrivateDataHome home{"orvek-trade-bench-data"};
  bench_support::InstallFolder install{"orvek-trade-bench"};
  orvek::test::ContentStore store;
  droid::UiHost* host = nullptr;
  std::shared_ptr<MainActivity> activity;
  std::shared_ptr<droid::FrameLayout> frame;
  droid::JSONObject snapshot{nullptr};
};

Game& game() {
  static Game* made = new Game();
  return *made;
}

void BM_UpdateUnchanged(benchmark::State& state) {
  Game& g = game();
  NativeTrade::Window* w = g.board();
  if (!w) {
    state.SkipWithError("the trade window is not open");
    return;
  }
  const droid::JSONObject trade = g.trade();
  const int refreshes = w->refreshes;
  for (auto _ : state) w->update(g.activity.get(), trade);
  if (w->refreshes != refreshes) state.SkipWithError("an unchanged snapshot refreshed the board");
}
BENCHMARK(BM_UpdateUnchanged)->Unit(benchmark::kNanosecond);

// One turn per iteration, forth and back: every turn binds the 35 cells.
void BM_UpdatePageChange35(benchmark::State& state) {
  Game& g = game();
  NativeTrade::Window* w = g.board();
  if (!w || w->bagCells.size() != 35) {
    state.SkipWithError("the trade window has no backpack of 35 cells");
    return;
  }
  int step = 1;
  for (auto _ : state) {
    w->turn(g.activity.get(), step);
    step = -step;
  }
  if (NativeTrade::bagPage != (step > 0 ? 0 : 1) || w->bagCells[34]->text.empty()) {
    state.SkipWithError("the turns did not reach the second page");
  }
  if (NativeTrade::bagPage != 0) w->turn(g.activity.get(), -1);
}
BENCHMARK(BM_UpdatePageChange35)->Unit(benchmark::kMicrosecond);

}  // namespace
