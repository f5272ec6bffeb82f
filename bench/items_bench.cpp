// The item lookups on the real game activity, warm, for a window grid of 15
// cells: `item` (catalogue records, no copy) and `icon` (cached bitmaps, no
// decode), against decoding and cutting the same 15 icons each time, as a
// lookup without the cache would. Allocations are counted by a replaced
// operator new.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/counting_new.h"
#include "bench/support/game_activity.h"
#include "droid/graphics/bitmap.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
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

}  // namespace
