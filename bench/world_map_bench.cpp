// One 256 x 256 chunk of the world map (32 x 32 tiles at 8 pixels each, the
// local world's field art) rendered through a fresh tile source of the real
// game activity: the terrain walk and the tile lookups on the worker "mapa",
// the bitmap's return to the UI thread. The peer draws the same 1024 tile
// squares straight into a bitmap of that size with the same paint.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "bench/support/game_activity.h"
#include "droid/content/looper.h"
#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/paint.h"
#include "droid/lang/system.h"
#include "droid/view/view.h"
#include "game/core/MainActivity.h"
#include "game/support/content_store.h"
#include "game/world/Terrain.h"
#include "game/world/WorldMapView.h"
#include "support/temp_dir.h"
#include "support/terrain_writer.h"

namespace {

const std::string kWorld = ORVEK_SOURCE_DIR "/tests/server/world/generated";
const std::string kSheet = "/game-assets/world/tilesets/campo.webp";

droid::JSONObject document() {
  return droid::JSONObject(droid::Files::readString(droid::File(kWorld + "/world-document.json")));
}

struct Game {
  Game() {
    bench_support::typefacesOnHost();
    store.put(kSheet, droid::Files::readAllBytes(droid::File(kWorld + kSheet)));
    orvek::MainActivity::Setup setup;
    setup.updater = store.install();
    activity = bench_support::startActivity(std::move(setup), false);
    // Grass and flowers, with a path and the field's pictures strewn over it.
    terrain_writer::Writer w;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        w.tile(7, x, y, "chao", (x * 7 + y * 3) % 5 == 0 ? 2 : 1);
        if ((x + 2 * y) % 9 == 0) w.tile(7, x, y, "objetos", 3 + (x + y) % 14);
      }
    }
    terrain = std::make_shared<orvek::Terrain>("0123456789abcdef0123456789abcdef", w.bytes());
    view = std::make_shared<droid::View>(activity.get());
    view->layout(0, 0, 1024, 1024);
  }

  bench_support::InstallFolder install{"orvek-map-bench"};
  orvek::test::ContentStore store;
  std::shared_ptr<orvek::MainActivity> activity;
  std::shared_ptr<orvek::Terrain> terrain;
  std::shared_ptr<droid::View> view;
};

Game& game() {
  static Game* instance = new Game();
  return *instance;
}

void BM_WorldMapChunk(benchmark::State& state) {
  Game& g = game();
  auto target = droid::Bitmap::createBitmap(1024, 1024, droid::Bitmap::ARGB_8888);
  droid::Canvas canvas(target);
  const droid::JSONObject world = document();
  const droid::Rect bounds(0, 0, 32, 32);
  for (auto _ : state) {
    // A fresh source: its sheet is decoded again, as on a new terrain.
    auto tiles = orvek::WorldMapTiles::create(g.activity.get(), world, g.terrain);
    tiles->draw(canvas, *g.view, 7, bounds, 16, 16, 8);
    while (orvek::probe(*tiles).loading) {
      droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    if (orvek::probe(*tiles).failed) state.SkipWithError("the chunk failed");
  }
}
BENCHMARK(BM_WorldMapChunk)->Unit(benchmark::kMillisecond);

void BM_WorldMapChunkPeerStraightDraw(benchmark::State& state) {
  Game& g = game();
  for (auto _ : state) {
    auto sheet = droid::BitmapFactory::decodeFile(g.activity->updater->file(kSheet).getPath());
    auto chunk = droid::Bitmap::createBitmap(256, 256, droid::Bitmap::ARGB_8888);
    droid::Canvas canvas(chunk);
    droid::Paint paint(droid::Paint::FILTER_BITMAP_FLAG);
    int drawn = 0;
    g.terrain->mapTiles(7, droid::Rect(0, 0, 32, 32), [&](int x, int y, long long gid) {
      const int local = static_cast<int>(gid) - 1;
      const droid::Rect src(local % 4 * 32, local / 4 * 32, local % 4 * 32 + 32,
                            local / 4 * 32 + 32);
      canvas.drawBitmap(*sheet, &src, droid::Rect(x * 8, y * 8, x * 8 + 8, y * 8 + 8), &paint);
      ++drawn;
    });
    benchmark::DoNotOptimize(drawn);
  }
}
BENCHMARK(BM_WorldMapChunkPeerStraightDraw)->Unit(benchmark::kMillisecond);

}  // namespace
