// The item lookups on the real game activity, warm, for a window grid of 15
// cells: `item` (catalogue records, no copy) and `icon` (cached bitmaps, no
// decode), against decoding and cutting the same 15 icons each time, as a
// lookup without the cache would. Then the inventory window of a 40-cell bag
// with its equipment panel at 1280 x 720: a `sync` of an unchanged state (no
// build) and a whole `fit`. Allocations are counted by a replaced operator
// new.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/counting_new.h"
#include "bench/support/game_activity.h"
#include "droid/app/ui_host.h"
#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/inventory/NativeInventory.h"
#include "game/net/Updater.h"
#include "game/support/content_store.h"
#include "support/temp_dir.h"

namespace {

using orvek::Json;
using orvek::MainActivity;

constexpr int kCells = 15;
constexpr const char* kSheet = "/game-assets/items/sheet.png";

std::vector<uint8_t> sheet() {
  auto bitmap = droid::Bitmap::createBitmap(48 * kCells, 48, droid::Bitmap::ARGB_8888);
  bitmap->eraseColor(static_cast<int>(0xFF336699u));
  std::vector<uint8_t> png;
  bitmap->compressToBytes(droid::Bitmap::PNG, 100, png);
  return png;
}

struct Game {
  Game() {
    store.put(kSheet, sheet());
    droid::JSONArray items;
    for (int i = 0; i < kCells; ++i) {
      const std::string id = "item-" + std::to_string(i);
      items.put(Json::obj("id", id, "icon", kSheet, "sx", 48 * i, "sy", 0, "frameWidth", 48,
                          "frameHeight", 48));
      ids.push_back(id);
    }
    MainActivity::Setup setup;
    setup.catalog = Json::obj("materials", items);
    setup.snapshot = Json::obj("player", Json::obj("inventory", droid::JSONArray()));
    setup.updater = store.install();
    activity = bench_support::startActivity(std::move(setup));
    for (const std::string& id : ids) cells.push_back(activity->commands().item(id));
    for (const auto& cell : cells) activity->icon(cell);
  }

  testing_support::PrivateDataHome home{"orvek-bench-data"};
  bench_support::InstallFolder install{"orvek-bench-install"};
  orvek::test::ContentStore store;
  std::shared_ptr<MainActivity> activity;
  std::vector<std::string> ids;
  std::vector<droid::JSONObject> cells;
};

Game& game() {
  static Game* g = new Game();
  return *g;
}

void BM_ItemGrid(benchmark::State& state) {
  Game& g = game();
  const long long before = allocations.load();
  for (auto _ : state) {
    for (const std::string& id : g.ids) benchmark::DoNotOptimize(g.activity->commands().item(id));
  }
  countAllocations(state, before);
}
BENCHMARK(BM_ItemGrid);

void BM_IconGrid(benchmark::State& state) {
  Game& g = game();
  const long long before = allocations.load();
  for (auto _ : state) {
    for (const auto& cell : g.cells) benchmark::DoNotOptimize(g.activity->icon(cell));
  }
  countAllocations(state, before);
}
BENCHMARK(BM_IconGrid);

// The peer: each cell's icon decoded from its file and cut anew.
void BM_IconGridDecoded(benchmark::State& state) {
  Game& g = game();
  const std::string path = g.activity->updater->file(kSheet).getPath();
  const long long before = allocations.load();
  for (auto _ : state) {
    for (int i = 0; i < kCells; ++i) {
      auto image = droid::BitmapFactory::decodeFile(path);
      benchmark::DoNotOptimize(droid::Bitmap::createBitmap(image, 48 * i, 0, 48, 48));
    }
  }
  countAllocations(state, before);
}
BENCHMARK(BM_IconGridDecoded)->Unit(benchmark::kMillisecond);

// The inventory of a player who wears a 40-cell bag holding 30 potions
// stacks, with the coin and item art as the local world serves it.
struct Inventory {
  Inventory() {
    host = bench_support::typefacesOnHost();
    for (const char* folder : {"item-tooltip-v2/currency", "items"}) {
      const std::filesystem::path root(std::string(ORVEK_SOURCE_DIR) +
                                       "/tests/server/world/generated/game-assets/" + folder);
      for (const auto& file : std::filesystem::directory_iterator(root)) {
        store.put("/game-assets/" + std::string(folder) + "/" + file.path().filename().string(),
                  droid::Files::readAllBytes(droid::File(file.path().string())));
      }
    }
    MainActivity::Setup setup;
    setup.catalog = droid::JSONObject(R"({"items": [
        {"id": "mochila", "slot": "bag", "containerSize": 40, "icon": "/game-assets/items/mochila.webp"},
        {"id": "pocao_vida", "kind": "consumable", "icon": "/game-assets/items/pocao_vida.webp"}]})");
    droid::JSONArray rows;
    rows.put(Json::obj("id", "mochila-1", "baseId", "mochila", "slot", "bag", "quantity", 1, "icon",
                       "/game-assets/items/mochila.webp", "equipped", true));
    for (int i = 0; i < 30; ++i) {
      rows.put(Json::obj("id", "p" + std::to_string(i), "baseId", "pocao_vida", "kind",
                         "consumable", "quantity", 2, "icon", "/game-assets/items/pocao_vida.webp",
                         "container", "mochila-1", "index", i));
    }
    setup.snapshot =
        Json::obj("player", Json::obj("level", 3, "gold", 1234, "inventory", rows, "equipment",
                                      Json::obj("bag", "mochila-1"), "capacity",
                                      Json::obj("used", 1000, "max", 40000, "unlimited", false)));
    setup.updater = store.install();
    activity = bench_support::startActivity(std::move(setup));
    activity->i18n->setLanguage("en");
    content = std::make_shared<droid::FrameLayout>(activity.get());
    activity->contentFrame = content;
    activity->setContentView(content);
    activity->gameBuilt = true;
    std::vector<droid::Rect> out;
    host->render(out);
    orvek::MainActivityProbe::buildHud(*activity, 1280, 720);
    activity->inventory();
    window = activity->inventoryWindow;
  }

  testing_support::PrivateDataHome home{"orvek-bench-inventory-data"};
  bench_support::InstallFolder install{"orvek-bench-inventory-install"};
  orvek::test::ContentStore store;
  droid::UiHost* host = nullptr;
  std::shared_ptr<MainActivity> activity;
  std::shared_ptr<droid::FrameLayout> content;
  std::shared_ptr<orvek::NativeInventory> window;
};

Inventory& inventory() {
  static Inventory* made = new Inventory();
  return *made;
}

// The hand-out's sync of a state that changed nothing the window shows.
void BM_InventorySyncUnchanged(benchmark::State& state) {
  Inventory& i = inventory();
  if (!i.window || !i.window->onScreen()) {
    state.SkipWithError("the inventory did not open");
    return;
  }
  const int builds = i.window->builds;
  const long long before = allocations.load();
  for (auto _ : state) i.window->sync();
  countAllocations(state, before);
  if (i.window->builds != builds) state.SkipWithError("an unchanged sync built the window");
}
BENCHMARK(BM_InventorySyncUnchanged);

// A whole fit of the 40-cell bag with the equipment panel.
void BM_InventoryFit(benchmark::State& state) {
  Inventory& i = inventory();
  if (!i.window) {
    state.SkipWithError("the inventory did not open");
    return;
  }
  for (auto _ : state) i.window->fit();
}
BENCHMARK(BM_InventoryFit)->Unit(benchmark::kMillisecond);

}  // namespace
