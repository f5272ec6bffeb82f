// The merchant shop on the real game activity at 1280 x 720: one render of
// the dealer over 500 offer rows (one page of views, the filter and the
// category over all of them), and the resolve of a merchant interaction of
// 500 offers against a catalogue of 500 items; a render with the detail
// panel of a selected row, and one of the sell tab with 50 rows marked for
// the bulk sale.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/game_activity.h"
#include "bench/support/generated_content.h"
#include "droid/content/looper.h"
#include "droid/lang/system.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/features/Shops.h"
#include "game/trade/ShopWindow.h"

namespace {

using orvek::MainActivity;

// Counts both the catalogue's items and the merchant's offers, which are paired by id.
constexpr int kRows = 500;

// The activity with the shop already open. The constructor stores the images, starts the client,
// waits for the content check, and hands over the catalogue and the snapshot before it calls
// `shop`.
struct Game : bench_support::StoredGame {
  Game() : StoredGame("shop") {
    bench_support::putContent(store, {"/game-assets/royal-windows/shop-categories.webp",
                                      "/game-assets/items/espada_curta.webp",
                                      "/game-assets/item-tooltip-v2/currency/ruby.webp",
                                      "/game-assets/item-tooltip-v2/currency/gold.webp",
                                      "/game-assets/item-tooltip-v2/currency/silver.webp",
                                      "/game-assets/item-tooltip-v2/currency/copper.webp"});
    start("en");
    // The shop opens after the start-up check, so that nothing closes it.
    awaitContent();
    // Offer i names item i by the same id, so each offer has its catalogue entry: i = 41 gives
    // "it41" with required level 1 + 41 % 40 = 2 and price 51.
    std::string items, offers;
    for (int i = 0; i < kRows; ++i) {
      const std::string n = std::to_string(i);
      items += (i ? "," : "") + std::string(R"({"id": "it)") + n + R"(", "name": "Blade )" + n +
               R"(", "slot": "weapon", "requiredLevel": )" + std::to_string(1 + i % 40) +
               R"(, "icon": "/game-assets/items/espada_curta.webp"})";
      offers += (i ? "," : "") + std::string(R"({"id": "it)") + n + R"(", "price": )" +
                std::to_string(10 + i) + "}";
    }
    catalog = droid::JSONObject(R"({"items": [)" + items + "]}");
    activity->catalog = catalog;
    activity->snapshot = droid::JSONObject(R"({"player": {"gold": 123456, "inventory": []}})");
    interaction = droid::JSONObject(R"({"entityId": "npc-mercador", "role": "seller",
        "name": "Merchant", "shop": [)" +
                                    offers + "]}");
    orvek::MainActivityProbe::shops(*activity)->shop(interaction);
  }

  // Both start as null objects and are filled in the constructor's body. They are kept because
  // BM_Resolve500 passes them to `resolve` directly, and BM_BulkRender50Marked reopens the shop
  // from `interaction`.
  droid::JSONObject catalog{nullptr};
  droid::JSONObject interaction{nullptr};
};

// Made at the first call and kept until the process ends. The benchmarks share this one activity,
// so whatever one of them changes in it has to be put back before it returns. They call this ahead
// of their loops, which keeps the start-up out of the figures.
Game& game() {
  static Game* made = new Game();
  return *made;
}

// The looper's due work runs inside the timed loop, so what a render posts for that moment counts
// towards its time and does not pile up across iterations.
void BM_DealerRender500(benchmark::State& state) {
  MainActivity& a = *game().activity;
  for (auto _ : state) {
    orvek::MainActivityProbe::shops(a)->renderShop();
    droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
  }
  // Checked once after the loop: without the shop window the figure would not stand for a dealer
  // render, so it is reported as an error.
  if (a.windowKey != "shop") state.SkipWithError("the shop is not open");
}
BENCHMARK(BM_DealerRender500)->Unit(benchmark::kMillisecond);

void BM_DetailRender500(benchmark::State& state) {
  MainActivity& a = *game().activity;
  // Selects the fourth offer by setting the field, with no tap involved. The check after the loop
  // makes sure that the renders have not dropped the selection.
  orvek::MainActivityProbe::shops(a)->shopSelected = "it3";
  for (auto _ : state) {
    orvek::MainActivityProbe::shops(a)->renderShop();
    droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
  }
  if (a.windowKey != "shop" || orvek::MainActivityProbe::shops(a)->shopSelected != "it3") {
    state.SkipWithError("the detail is not shown");
  }
  // Leaves no selection behind, or the renders of a later benchmark would include the detail
  // panel.
  orvek::MainActivityProbe::shops(a)->shopSelected.clear();
}
BENCHMARK(BM_DetailRender500)->Unit(benchmark::kMillisecond);

// Swaps in a backpack of 50 blades and a merchant that buys them, marks them all, and restores the
// plain shop afterwards.
void BM_BulkRender50Marked(benchmark::State& state) {
  Game& g = game();
  MainActivity& a = *g.activity;
  const droid::JSONObject before = a.snapshot;
  std::string inventory, sales;
  for (int i = 0; i < 50; ++i) {
    const std::string n = std::to_string(i);
    // Three ids have to agree: entry 7 is "inv7" in the backpack, in the sale list and in the
    // marks, while its `baseId` "it7" leads to the catalogue item.
    inventory += (i ? "," : "") + std::string(R"({"id": "inv)") + n + R"(", "baseId": "it)" + n +
                 R"(", "name": "Blade )" + n + R"(", "slot": "weapon", "quantity": 2})";
    sales += (i ? "," : "") + std::string(R"({"id": "inv)") + n + R"(", "sellPrice": 7})";
  }
  a.snapshot =
      droid::JSONObject(R"({"player": {"gold": 123456, "inventory": [)" + inventory + "]}}");
  // Parsed anew from text, so that adding `sellItems` leaves the shared `g.interaction` as it was
  // for the reopening below and for BM_Resolve500.
  droid::JSONObject selling(g.interaction.toString());
  selling.put("sellItems", droid::JSONArray("[" + sales + "]"));
  orvek::MainActivityProbe::shops(a)->shop(selling);
  orvek::MainActivityProbe::shops(a)->shopSelling = true;
  orvek::MainActivityProbe::shops(a)->shopBulk = true;
  // Emptied first, so that the check for exactly 50 marks after the loop holds only if the renders
  // kept them.
  orvek::MainActivityProbe::shops(a)->shopMarks.clear();
  for (int i = 0; i < 50; ++i)
    orvek::MainActivityProbe::shops(a)->shopMarks.push_back("inv" + std::to_string(i));
  for (auto _ : state) {
    orvek::MainActivityProbe::shops(a)->renderShop();
    droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
  }
  if (a.windowKey != "shop" || orvek::MainActivityProbe::shops(a)->shopMarks.size() != 50) {
    state.SkipWithError("the marked rows are not shown");
  }
  // The old snapshot and the cleared flags go in before the shop is reopened, so that `shop` runs
  // on the state the constructor left.
  a.snapshot = before;
  orvek::MainActivityProbe::shops(a)->shopSelling = false;
  orvek::MainActivityProbe::shops(a)->shopBulk = false;
  orvek::MainActivityProbe::shops(a)->shopMarks.clear();
  orvek::MainActivityProbe::shops(a)->shop(g.interaction);
}
BENCHMARK(BM_BulkRender50Marked)->Unit(benchmark::kMillisecond);

// Measures `resolve` alone, with no window work in the loop. The activity is still started if this
// benchmark is the first to call `game`.
void BM_Resolve500(benchmark::State& state) {
  const Game& g = game();
  const droid::JSONArray backpack;
  // Hands the row back unchanged, so the transform adds little more than its call to the figure.
  const orvek::ShopWindow::Transform identity = [](const droid::JSONObject& row) { return row; };
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        orvek::ShopWindow::resolve(g.interaction, g.catalog, backpack, identity));
  }
}
BENCHMARK(BM_Resolve500)->Unit(benchmark::kMicrosecond);

}  // namespace
