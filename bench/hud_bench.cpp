// The HUD on the real game activity at 1280 x 720: `update` of a snapshot
// with 200 owned items and 50 entities, once unchanged (the same values
// again: no view is made and no art is loaded) and once with the meters and
// texts changing every time; against the peer, the bare reads and number
// formatting of the same snapshot without any view. Allocations are counted
// by a replaced operator new.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "bench/counting_new.h"
#include "droid/app/ui_host.h"
#include "droid/content/assets.h"
#include "droid/content/support.h"
#include "droid/data/io.h"
#include "droid/graphics/typeface.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
#include "game/hud/NativeHud.h"
#include "game/hud/WholeNumber.h"
#include "game/i18n/I18n.h"
#include "game/support/content_store.h"
#include "support/temp_dir.h"

namespace {

using orvek::MainActivity;
using orvek::NativeHud;

const std::string kContent = ORVEK_SOURCE_DIR "/tests/server/world/generated";

// A snapshot of a player with 200 items and 50 entities around.
droid::JSONObject snapshot(double hp, double exp) {
  std::string items, entities;
  for (int i = 0; i < 200; ++i) {
    items += (i ? "," : "") + std::string(R"({"id": "it)") + std::to_string(i) +
             R"(", "baseId": "potion", "quantity": 3})";
  }
  for (int i = 0; i < 50; ++i) {
    entities += (i ? "," : "") + std::string(R"({"id": "e)") + std::to_string(i) +
                R"(", "kind": "monster", "x": )" + std::to_string(i) + R"(, "y": 4, "hp": 40})";
  }
  return droid::JSONObject(
      R"({"player": {"name": "Lia", "level": 23, "hp": )" + std::to_string(hp) +
      R"(, "maxHp": 120, "mp": 31, "maxMp": 80, "exp": )" + std::to_string(exp) +
      R"(, "nextLevelExp": 1000, "items": [)" + items + R"(]}, "entities": [)" + entities + "]}");
}

struct Game {
  Game() {
    std::filesystem::create_symlink(ORVEK_SOURCE_DIR "/assets", install.file("assets"));
    std::filesystem::create_symlink(ORVEK_SOURCE_DIR "/res", install.file("res"));
    droid::detail::setInstallDirForTesting(install.path());
    droid::detail::setFallbackFontsForTesting({});
    droid::AssetManager assets(ORVEK_SOURCE_DIR "/assets");
    droid::Typeface::initialize(assets);
    droid::UiHost::get()->setSurfaceSize(1280, 720, 1.0f);
    for (const auto& folder :
         {"reference-ui-v3", "hud-cartoon", "hud-reference", "hud-actions", "hud-royal"}) {
      const auto dir = std::filesystem::path(kContent) / "game-assets" / folder;
      for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        store.put("/game-assets/" + std::string(folder) + "/" + entry.path().filename().string(),
                  droid::Files::readAllBytes(droid::File(entry.path().string())));
      }
    }
    MainActivity::Setup setup;
    setup.apiBase = "https://127.0.0.1:9";
    setup.updater = store.install();
    setup.snapshot = snapshot(84, 640);
    activity = std::make_shared<MainActivity>(std::move(setup));
    activity->performCreate(nullptr);
    activity->performResume();
    hud = std::make_shared<NativeHud>(activity.get(), 1280, 720);
  }

  testing_support::TempDir install{"orvek-hud-bench"};
  orvek::test::ContentStore store;
  std::shared_ptr<MainActivity> activity;
  std::shared_ptr<NativeHud> hud;
};

Game& game() {
  static Game* instance = new Game();
  return *instance;
}

void BM_HudUpdateUnchanged(benchmark::State& state) {
  Game& g = game();
  const droid::JSONObject same = snapshot(84, 640);
  g.hud->update(same);
  const int faces = g.hud->faceBuilds;
  const long long before = allocations.load();
  for (auto _ : state) g.hud->update(same);
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                benchmark::Counter::kAvgIterations);
  if (g.hud->faceBuilds != faces) state.SkipWithError("a toggle face was rebuilt");
}
BENCHMARK(BM_HudUpdateUnchanged)->Unit(benchmark::kMicrosecond);

void BM_HudUpdateChanged(benchmark::State& state) {
  Game& g = game();
  const droid::JSONObject a = snapshot(84, 640), b = snapshot(51.5, 712);
  bool flip = false;
  const long long before = allocations.load();
  for (auto _ : state) {
    g.hud->update(flip ? a : b);
    flip = !flip;
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HudUpdateChanged)->Unit(benchmark::kMicrosecond);

// The peer: the same reads and formatted numbers of the snapshot, no views.
void BM_PeerReadsAndTexts(benchmark::State& state) {
  Game& g = game();
  const droid::JSONObject a = snapshot(84, 640), b = snapshot(51.5, 712);
  bool flip = false;
  auto& i18n = *g.activity->i18n;
  for (auto _ : state) {
    const droid::JSONObject player = orvek::Json::object(flip ? a : b, "player");
    flip = !flip;
    std::string hp = g.activity->t(
        "hud.meter", i18n.integer(orvek::saturate64(std::ceil(player.optDouble("hp", 0)))),
        i18n.integer(orvek::saturate64(std::ceil(player.optDouble("maxHp", 0)))));
    std::string mp = g.activity->t(
        "hud.meter", i18n.integer(orvek::saturate64(std::floor(player.optDouble("mp", 0)))),
        i18n.integer(orvek::saturate64(std::ceil(player.optDouble("maxMp", 0)))));
    std::string percent = g.activity->t(
        "hud.percent", player.optDouble("exp", 0) / player.optDouble("nextLevelExp", 100) * 100);
    std::string level =
        g.activity->t("hud.profile_name", i18n.integer(player.optLong("level", 1)), "");
    benchmark::DoNotOptimize(hp);
    benchmark::DoNotOptimize(mp);
    benchmark::DoNotOptimize(percent);
    benchmark::DoNotOptimize(level);
  }
}
BENCHMARK(BM_PeerReadsAndTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
