// The HUD on the real game activity at 1280 x 720: `update` of a snapshot
// with 200 owned items and 50 entities, once unchanged (the same values
// again: no view is made and no art is loaded) and once with the meters and
// texts changing every time; against the peer, the bare reads and number
// formatting of the same snapshot without any view. Allocations are counted
// by a replaced operator new.
//
// The boss bar's choice of a boss among 1,000 entities, against the peer:
// one bare pass over the same entities reading the members it tests. A
// minimap update with the player standing still, which must redraw nothing.
//
// The cooldown refresh that runs at 10 Hz: eleven bound hotkeys over 200
// owned stacks, five spells and two supports, some of them cooling down; it
// must build no drawable while the art stays the same; once more over rows
// shaped as the local world sends them. Building the backpack index of the
// same 200 stacks.
//
// A frame of the UI host with the HUD attached over the local world's
// meadow (its world document, terrain and minimap tiles) and inventory rows
// shaped as the local world sends them (the id is the base id): one small
// damage a frame, the frame-rate pill's text changing as its 1 s tick does.
// The counter "pixels" is the area redrawn per frame.
//
// The guild war overlay of a HUD built by the activity, with the HUD
// tutorial's layer in place above it: its `onDraw` with the panels, the
// treasury and the big map of 40 markers (towers, camps, the boss, players
// and labelled pings); `accept` of the same war record with the player on
// the same cell, and the tutorial's `sync(false)`, both of which must draw
// and allocate nothing (the counters "redraws", "builds" and "damage", the
// host's dirty area after the loop, stay 0).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "bench/counting_new.h"
#include "bench/support/game_activity.h"
#include "bench/support/generated_content.h"
#include "droid/app/ui_host.h"
#include "droid/content/assets.h"
#include "droid/content/support.h"
#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/system.h"
#include "droid/view/progress.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/features/NativeTutorial.h"
#include "game/hud/GuildHud.h"
#include "game/hud/NativeBossBar.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeMinimap.h"
#include "game/hud/native_hud_probe.h"
#include "game/i18n/I18n.h"
#include "game/items/Backpack.h"
#include "game/labels/WholeNumber.h"
#include "game/support/content_store.h"
#include "game/world/Terrain.h"
#include "game/world/WorldMapView.h"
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
             R"(", "baseId": "b)" + std::to_string(i % 40) +
             R"(", "kind": "consumable", "use": "health", "container": "bag", "index": )" +
             std::to_string(i) + R"(, "quantity": 3})";
  }
  for (int i = 0; i < 50; ++i) {
    entities += (i ? "," : "") + std::string(R"({"id": "e)") + std::to_string(i) +
                R"(", "kind": "monster", "x": )" + std::to_string(i) + R"(, "y": 4, "hp": 40})";
  }
  return droid::JSONObject(
      R"({"time": 500, "player": {"name": "Lia", "level": 23, "hp": )" + std::to_string(hp) +
      R"(, "maxHp": 120, "mp": 31, "maxMp": 80, "exp": )" + std::to_string(exp) +
      R"(, "nextLevelExp": 1000, "classId": "knight", "equipment": {"bag": "bag", "ring": "it3"},
      "cooldowns": {"b0": 9000, "b4": 9000.5, "a2": 9000, "cura": 9000, "@group:potions": 5000},
      "inventory": [)" +
      items + R"(]}, "entities": [)" + entities + "]}");
}

struct Game {
  Game() {
    bench_support::typefacesOnHost();
    bench_support::putHudArt(store);
    bench_support::putFolders(store, {"items"});
    MainActivity::Setup setup;
    setup.updater = store.install();
    setup.snapshot = snapshot(84, 640);
    std::string kinds;
    for (int i = 0; i < 40; ++i) {
      kinds += (i ? "," : "") + std::string(R"({"id": "b)") + std::to_string(i) +
               R"(", "kind": "consumable", "use": "health",
               "cooldownGroups": {"potions": true}, "icon": "/game-assets/items/gem.webp"})";
    }
    std::string spells;
    for (int i = 0; i < 5; ++i) {
      spells += (i ? "," : "") + std::string(R"({"id": "a)") + std::to_string(i) +
                R"(", "requiredLevel": )" + std::to_string(10 * i) +
                R"(, "icon": "/game-assets/items/gem.webp"})";
    }
    setup.catalog = droid::JSONObject(
        R"({"monsters": [{"id": "dragao", "role": "boss", "xp": 4200}, {"id": "rato", "xp": 5}],
            "classes": [{"id": "knight", "abilities": [)" +
        spells + R"(], "supportSkills": {"heal": "cura", "speed": "pressa"}}],
            "skills": [{"id": "cura"}, {"id": "pressa"}],
            "items": [)" +
        kinds + "]}");
    activity = bench_support::startActivity(std::move(setup));
    activity->snapshotReceivedAt = droid::SystemClock::elapsedRealtime();
    for (int i = 0; i < 11; ++i)
      activity->commands().slots[static_cast<size_t>(i)] = "i:b" + std::to_string(i);
    hud = std::make_shared<NativeHud>(activity.get(), 1280, 720);
  }

  bench_support::InstallFolder install{"orvek-hud-bench"};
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
  const int faces = orvek::NativeHudProbe::faceBuilds(*g.hud);
  const long long before = allocations.load();
  for (auto _ : state) g.hud->update(same);
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                benchmark::Counter::kAvgIterations);
  if (orvek::NativeHudProbe::faceBuilds(*g.hud) != faces)
    state.SkipWithError("a toggle face was rebuilt");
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

// 1,000 monsters around the player at (5, 5) on floor 7 of a map without
// bounds: one in ten a boss, one in seven on another floor, spread over
// a 100 x 100 area, so that a few bosses are on screen.
droid::JSONObject crowd() {
  std::string entities;
  for (int i = 0; i < 1000; ++i) {
    entities += (i ? "," : "") + std::string(R"({"id": "m)") + std::to_string(i) +
                R"(", "kind": "monster", "typeId": ")" + (i % 10 == 0 ? "dragao" : "rato") +
                R"(", "x": )" + std::to_string((i * 37) % 100) + R"(, "y": )" +
                std::to_string((i * 53) % 100) + R"(, "floor": )" + (i % 7 == 3 ? "8" : "7") +
                R"(, "hp": 40, "maxHp": 100})";
  }
  return droid::JSONObject(R"({"player": {"x": 5, "y": 5, "floor": 7}, "entities": [)" + entities +
                           "]}");
}

void BM_VisibleBossOf1000(benchmark::State& state) {
  Game& g = game();
  const droid::JSONObject many = crowd();
  if (!orvek::NativeHudProbe::bossBar(*g.hud)->visibleBoss(many, ""))
    state.SkipWithError("no boss on screen");
  for (auto _ : state)
    benchmark::DoNotOptimize(orvek::NativeHudProbe::bossBar(*g.hud)->visibleBoss(many, "m990"));
}
BENCHMARK(BM_VisibleBossOf1000)->Unit(benchmark::kMicrosecond);

// The peer: the same members of every entity read once, nothing decided.
void BM_PeerReadEntities1000(benchmark::State& state) {
  const droid::JSONObject many = crowd();
  for (auto _ : state) {
    const droid::JSONArray entities = orvek::Json::array(many, "entities");
    double sum = 0;
    for (int i = 0, n = entities.length(); i < n; ++i) {
      const droid::JSONObject e = entities.optJSONObject(i);
      sum += static_cast<double>(e.optString("kind").size() + e.optString("typeId").size() +
                                 e.optString("id").size()) +
             static_cast<double>(e.optLong("floor", 0)) + e.optDouble("hp") + e.optDouble("maxHp") +
             e.optDouble("x") + e.optDouble("y");
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PeerReadEntities1000)->Unit(benchmark::kMicrosecond);

void BM_MinimapUpdateStandingStill(benchmark::State& state) {
  Game& g = game();
  const droid::JSONObject still = droid::JSONObject(
      R"({"player": {"x": 10, "y": 10, "floor": 7},
          "daylight": {"dayTime": 0.6, "phase": "afternoon"}})");
  auto& map = *orvek::NativeHudProbe::minimap(*g.hud);
  map.update(still);
  const int redraws = map.redraws;
  const long long before = allocations.load();
  for (auto _ : state) map.update(still);
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                benchmark::Counter::kAvgIterations);
  state.counters["redraws"] = static_cast<double>(map.redraws - redraws);
  if (map.redraws != redraws) state.SkipWithError("the map redrew without a move");
}
BENCHMARK(BM_MinimapUpdateStandingStill)->Unit(benchmark::kMicrosecond);

// Every slot, support and spell button, as the 100 ms timer runs them.
void BM_RefreshCooldowns(benchmark::State& state) {
  Game& g = game();
  g.hud->update(g.activity->snapshot);
  auto builds = [&g] {
    int n = 0;
    for (const auto& slot : orvek::NativeHudProbe::slots(*g.hud)) n += slot->drawableBuilds;
    for (const auto& spell : orvek::NativeHudProbe::spells(*g.hud)) n += spell->artBuilds;
    return n;
  };
  const int art = builds();
  const long long before = allocations.load();
  for (auto _ : state) orvek::NativeHudProbe::refreshCooldowns(*g.hud);
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                benchmark::Counter::kAvgIterations);
  if (builds() != art) state.SkipWithError("art was rebuilt without a change");
  if (orvek::NativeHudProbe::slots(*g.hud)[0]->cooldownLabel->getVisibility() != 0) {
    state.SkipWithError("the first slot shows no countdown");
  }
}
BENCHMARK(BM_RefreshCooldowns)->Unit(benchmark::kMicrosecond);

// The same refresh over the rows the local world sends: one stack per kind
// whose instance id is its base id, with its kind and its (translated) name
// but no picture, so that each bound slot finds its item among the owned
// rows.
droid::JSONObject localWorldSnapshot() {
  droid::JSONObject state = snapshot(84, 640);
  droid::JSONArray rows;
  for (int i = 0; i < 40; ++i) {
    const std::string id = "b" + std::to_string(i);
    rows.put(orvek::Json::obj("id", id, "baseId", id, "name", "Poção de Vida", "kind", "consumable",
                              "quantity", 3));
  }
  state.getJSONObject("player").put("inventory", droid::Obj(rows));
  return state;
}

void BM_RefreshCooldownsLocalWorld(benchmark::State& state) {
  Game& g = game();
  const droid::JSONObject before = g.activity->snapshot;
  g.activity->snapshot = localWorldSnapshot();
  g.hud->update(g.activity->snapshot);
  int art = 0;
  for (const auto& slot : orvek::NativeHudProbe::slots(*g.hud)) art += slot->drawableBuilds;
  const long long allocated = allocations.load();
  for (auto _ : state) orvek::NativeHudProbe::refreshCooldowns(*g.hud);
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations.load() - allocated),
                                                benchmark::Counter::kAvgIterations);
  int after = 0;
  for (const auto& slot : orvek::NativeHudProbe::slots(*g.hud)) after += slot->drawableBuilds;
  if (after != art) state.SkipWithError("art was rebuilt without a change");
  if (orvek::NativeHudProbe::slots(*g.hud)[0]->cooldownLabel->getVisibility() != 0) {
    state.SkipWithError("the first slot shows no countdown");
  }
  g.activity->snapshot = before;
  g.hud->update(before);
}
BENCHMARK(BM_RefreshCooldownsLocalWorld)->Unit(benchmark::kMicrosecond);

// The backpack index of 200 stacks, two of them worn.
void BM_BackpackOf200(benchmark::State& state) {
  Game& g = game();
  const droid::JSONObject player = g.activity->snapshot.getJSONObject("player");
  size_t piles = 0;
  for (auto _ : state) {
    orvek::Backpack index(player);
    piles = index.piles.size();
    benchmark::DoNotOptimize(piles);
  }
  state.counters["piles"] = static_cast<double>(piles);
}
BENCHMARK(BM_BackpackOf200)->Unit(benchmark::kMicrosecond);

// The local world's meadow around the player, with the world document's
// tiles synced; the inventory rows as the local world sends them.
droid::JSONObject meadow() {
  std::string items;
  for (int i = 0; i < 40; ++i) {
    const std::string id = "b" + std::to_string(i);
    items +=
        (i ? "," : "") + std::string(R"({"id": ")") + id + R"(", "baseId": ")" + id +
        R"(", "name": {"pt-BR": "Poção de Vida", "en": "Health Potion", "es": "Poción de Vida"},
             "kind": "consumable", "quantity": )" +
        std::to_string(1 + i % 5) + "}";
  }
  return droid::JSONObject(
      R"({"time": 500, "daylight": {"dayTime": 0.6, "phase": "afternoon"},
          "map": {"terrain": "142388e60c0fdfdb277ae33792f1c81b"},
          "player": {"name": "Lia", "level": 23, "hp": 84, "maxHp": 120, "mp": 31, "maxMp": 80,
                     "exp": 640, "nextLevelExp": 1000, "classId": "knight", "x": 10, "y": 10,
                     "floor": 7, "chaseMode": true, "pvp": false,
                     "cooldowns": {"b0": 9000, "cura": 9000}, "inventory": [)" +
      items + "]}}");
}

struct Attached {
  explicit Attached(Game& g) {
    auto& activity = *g.activity;
    // The start-up check answers on the activity's worker and sets its own
    // content; the HUD's frame comes after it.
    for (int i = 0; i < 4000 && orvek::MainActivityProbe::updateProgress(activity) &&
                    orvek::MainActivityProbe::updateProgress(activity)->isIndeterminate();
         ++i) {
      droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    activity.worldDocument =
        droid::JSONObject(droid::Files::readString(droid::File(kContent + "/world-document.json")));
    orvek::Terrain::files = [](const std::string& path) { return droid::File(kContent + path); };
    activity.snapshot = meadow();
    orvek::Terrain::of(orvek::Json::text(orvek::Json::object(activity.snapshot, "map"), "terrain"));
    frame = std::make_shared<droid::FrameLayout>(&activity);
    frame->setBackgroundColor(static_cast<int>(0xFF3C6E47u));
    activity.setContentView(frame);
    hud = std::make_shared<NativeHud>(&activity, 1280, 720);
    frame->addView(hud, droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT);
    // The minimap's chunks render on their worker; the frames go on until
    // every one has come and nothing is left to draw.
    droid::UiHost* host = droid::UiHost::get();
    std::vector<droid::Rect> out;
    for (int i = 0; i < 2000; ++i) {
      droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
      host->render(out);
      const auto& tiles = orvek::NativeHudProbe::minimap(*hud)->tiles;
      const orvek::WorldMapProbe probe = tiles ? orvek::probe(*tiles) : orvek::WorldMapProbe();
      if (tiles && !probe.loading && probe.waiting == 0 && !probe.keys.empty() &&
          !host->needsFrame()) {
        settled = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::shared_ptr<droid::FrameLayout> frame;
  std::shared_ptr<NativeHud> hud;
  bool settled = false;
};

Attached& attached() {
  static Attached* instance = new Attached(game());
  return *instance;
}

void BM_HudFrameSmallDamage(benchmark::State& state) {
  Attached& a = attached();
  if (!a.settled) state.SkipWithError("the minimap's tiles did not settle");
  droid::UiHost* host = droid::UiHost::get();
  std::vector<droid::Rect> out;
  long long pixels = 0;
  bool flip = false;
  const long long before = allocations.load();
  for (auto _ : state) {
    orvek::NativeHudProbe::fpsPill(*a.hud)->setText(flip ? "59 FPS" : "60 FPS");
    flip = !flip;
    host->render(out);
    for (const droid::Rect& r : out) pixels += static_cast<long long>(r.width()) * r.height();
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                benchmark::Counter::kAvgIterations);
  state.counters["pixels"] =
      benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HudFrameSmallDamage)->Unit(benchmark::kMicrosecond);

// A war of 24 x 24 cells with 40 markers on its map: 8 structures, 4 camps,
// the boss, 22 players and 5 pings, one of each kind.
droid::JSONObject warRecord() {
  std::string structures, players, pings, camps;
  const char* kinds[] = {"castle", "cannon", "arrow", "ruin"};
  for (int i = 0; i < 8; ++i) {
    structures += (i ? "," : "") + std::string(R"({"kind": ")") + kinds[i % 4] + R"(", "side": )" +
                  std::to_string(i % 2) + R"(, "x": )" + std::to_string(2 + 2 * i) + R"(, "y": )" +
                  std::to_string(20 - 2 * i) + "}";
  }
  for (int i = 0; i < 4; ++i) {
    camps +=
        (i ? "," : "") + std::string(R"({"x": )") + std::to_string(4 + 5 * i) + R"(, "y": 12})";
  }
  for (int i = 0; i < 22; ++i) {
    players += (i ? "," : "") + std::string(R"({"side": )") + std::to_string(i % 2) + R"(, "x": )" +
               std::to_string(i + 1) + R"(, "y": )" + std::to_string((i * 7) % 24) + "}";
  }
  for (int i = 0; i < 5; ++i) {
    pings += (i ? "," : "") + std::string(R"({"kind": )") + std::to_string(i) + R"(, "x": )" +
             std::to_string(3 + 4 * i) + R"(, "y": )" + std::to_string(5 + 3 * i) + "}";
  }
  return droid::JSONObject(
      R"({"id": "w1", "side": 0, "phase": "battle", "x": 0, "y": 0, "width": 24, "height": 24,
          "left": 125, "shield": 0, "inCave": false, "resources": [120, 45, 30, 12, 3],
          "teams": [{"name": "Lobos", "score": 3, "towers": 2, "alive": 9, "kills": 4,
                     "huntPoints": 40, "level": 2},
                    {"name": "Corvos", "score": 1, "towers": 3, "alive": 8, "kills": 2}],
          "structures": [)" +
      structures + R"(], "camps": [)" + camps +
      R"(], "boss": {"x": 12, "y": 4, "hp": 600, "maxHp": 800}, "players": [)" + players +
      R"(], "pings": [)" + pings + "]}");
}

// The activity's own HUD in the world, in a war, with the tutorial's first
// step shown above it; the host settled.
struct AtWar {
  explicit AtWar(Game& g) : activity(*g.activity) {
    // The start-up check answers on the activity's worker and sets its own
    // content; the world comes after it.
    for (int i = 0; i < 4000 && orvek::MainActivityProbe::updateProgress(activity) &&
                    orvek::MainActivityProbe::updateProgress(activity)->isIndeterminate();
         ++i) {
      droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    activity.state().account = "a1";
    activity.state().characterId = "c1";
    activity.snapshot = snapshot(84, 640);
    droid::JSONObject player = activity.snapshot.getJSONObject("player");
    player.put("x", 5);
    player.put("y", 6);
    player.put("gvg", warRecord());
    activity.gameBuilt = true;
    activity.contentFrame = std::make_shared<droid::FrameLayout>(&activity);
    activity.setContentView(activity.contentFrame);
    orvek::MainActivityProbe::tutorialGuide(activity) =
        std::make_shared<orvek::NativeTutorial>(&activity);
    orvek::MainActivityProbe::buildHud(activity, 1280, 720);
    orvek::MainActivityProbe::tutorialGuide(activity)->connected(true);
    overlay = activity.hud() ? orvek::NativeHudProbe::guildHud(*activity.hud()).get() : nullptr;
    if (overlay) {
      overlay->setPanels(true, true);
      overlay->bigMap = true;
      overlay->invalidate();
    }
    droid::UiHost* host = droid::UiHost::get();
    std::vector<droid::Rect> out;
    for (int i = 0; i < 400 && host->needsFrame(); ++i) {
      droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
      host->render(out);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!overlay || !overlay->war) {
      problem = "the war overlay shows no war";
    } else if (!orvek::MainActivityProbe::tutorialGuide(activity)->layer ||
               orvek::MainActivityProbe::tutorialGuide(activity)->layer->getParent() !=
                   activity.hud().get()) {
      problem = "the tutorial's layer is not on the HUD";
    }
  }

  // Draws what is due, so that only what follows leaves damage.
  static void clean() {
    std::vector<droid::Rect> out;
    droid::UiHost::get()->render(out);
  }

  // The area the host would redraw now.
  static long long damage() {
    long long pixels = 0;
    for (const droid::Rect& r : droid::UiHost::get()->dirtyRects())
      pixels += static_cast<long long>(r.width()) * r.height();
    return pixels;
  }

  MainActivity& activity;
  orvek::GuildHud* overlay = nullptr;
  // Why the benchmarks cannot run, "" when they can.
  std::string problem;
};

AtWar& atWar() {
  static AtWar* instance = new AtWar(game());
  return *instance;
}

void BM_GuildWarDraw(benchmark::State& state) {
  AtWar& w = atWar();
  if (!w.problem.empty()) return state.SkipWithError(w.problem.c_str());
  orvek::GuildHud& g = *w.overlay;
  auto canvas = std::make_shared<droid::Canvas>(
      droid::Bitmap::createBitmap(1280, 720, droid::Bitmap::ARGB_8888));
  const long long before = allocations.load();
  const int scaled = g.bigMapArt.builds;
  for (auto _ : state) g.onDraw(*canvas);
  countAllocations(state, before);
  state.counters["mapScales"] = static_cast<double>(g.bigMapArt.builds - scaled);
  state.counters["markers"] = static_cast<double>(orvek::Json::array(g.war, "structures").length() +
                                                  orvek::Json::array(g.war, "camps").length() + 1 +
                                                  orvek::Json::array(g.war, "players").length() +
                                                  orvek::Json::array(g.war, "pings").length());
  if (!g.bigMap || !g.treasuryOpen) state.SkipWithError("the big map or the treasury is closed");
}
BENCHMARK(BM_GuildWarDraw)->Unit(benchmark::kMicrosecond);

void BM_GuildWarAcceptUnchanged(benchmark::State& state) {
  AtWar& w = atWar();
  if (!w.problem.empty()) return state.SkipWithError(w.problem.c_str());
  orvek::GuildHud& g = *w.overlay;
  const droid::JSONObject player = w.activity.snapshot.getJSONObject("player");
  g.accept(player);
  const int redraws = g.redraws;
  AtWar::clean();
  const long long before = allocations.load();
  for (auto _ : state) g.accept(player);
  countAllocations(state, before);
  state.counters["redraws"] = static_cast<double>(g.redraws - redraws);
  state.counters["damage"] = static_cast<double>(AtWar::damage());
}
BENCHMARK(BM_GuildWarAcceptUnchanged)->Unit(benchmark::kMicrosecond);

void BM_TutorialSyncInPlace(benchmark::State& state) {
  AtWar& w = atWar();
  if (!w.problem.empty()) return state.SkipWithError(w.problem.c_str());
  orvek::NativeTutorial& tutorial = *orvek::MainActivityProbe::tutorialGuide(w.activity);
  const int builds = tutorial.builds;
  AtWar::clean();
  const long long before = allocations.load();
  for (auto _ : state) tutorial.sync(false);
  countAllocations(state, before);
  state.counters["builds"] = static_cast<double>(tutorial.builds - builds);
  state.counters["damage"] = static_cast<double>(AtWar::damage());
  if (!tutorial.layer) state.SkipWithError("the tutorial's layer went");
}
BENCHMARK(BM_TutorialSyncInPlace)->Unit(benchmark::kMicrosecond);

}  // namespace
