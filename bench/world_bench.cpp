// The overhead layer of 200 labels with titles and 20 speech bubbles; a
// frame of the world view with 150 tracked actors on the move (players of
// 40 looks, monsters and NPCs, each labelled), drawn for the OpenGL
// presenter: a steady frame (no new state), the same with titles on 50
// players, and a frame that takes in a new state first; a frame of a 64 x 64 terrain of four layers
// with the day-cycle overlay, the overlay over a crowd of lit players, and the terrain's parsing
// and assembly. Allocations per frame are
// counted by a replaced operator new. Needs a display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./world_bench
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bench/counting_new.h"
#include "droid/content/assets.h"
#include "droid/content/context.h"
#include "droid/data/io.h"
#include "droid/lang/system.h"
#include "game/common/Json.h"
#include "game/support/content_store.h"
#include "game/world/CombatVisuals.h"
#include "game/world/Daylight.h"
#include "game/world/NativeNameRenderer.h"
#include "game/world/Terrain.h"
#include "game/world/WorldView.h"
#include "game/world/world_view_probe.h"
#include "render/opengl.h"
#include "support/terrain_writer.h"

namespace {

constexpr int kActors = 150;

droid::JSONObject fixture(const std::string& name) {
  return droid::JSONObject(droid::Files::readString(
      droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/game/world/fixture/" + name)));
}

// The fixture's player alone, with no effects of the state's own; its titles
// are valid (the staff group shows no tag, the origin title is worn).
droid::JSONObject quiet() {
  auto state = fixture("state.json");
  state.put("entities", droid::JSONArray());
  state.remove("effects");
  droid::JSONObject player = state.getJSONObject("player");
  player.remove("genesisReadings");
  player.put("staffGroup", 1);
  player.put("originTitle",
             orvek::Json::obj("owned", true, "active", true, "bonus",
                              orvek::Json::obj("attack", 10, "drop", 5, "experience", 12.5)));
  return state;
}

// The fixture's state with 150 actors, each `step` tiles along: 60
// players of 40 looks, 60 rats and 30 guards, all named. The first `titled`
// players show a staff tag and every second of them the origin title; the
// others are in staff group 1 (no tag).
droid::JSONObject crowd(int step, int titled = 0) {
  auto state = quiet();
  droid::JSONArray entities;
  for (int i = 0; i < kActors; ++i) {
    const std::string id = "a" + std::to_string(i);
    droid::JSONObject actor =
        orvek::Json::obj("id", id, "name", "Nome " + id, "x", 5 + i % 15 + step, "y", 3 + i / 15,
                         "floor", 7, "hp", 10, "maxHp", 10, "direction", "S");
    if (i % 5 < 2) {
      const int look = i % 40;
      const int n = i / 5 * 2 + i % 5;
      actor.put("kind", "player");
      actor.put("staffGroup", n < titled ? 2 + n % 5 : 1);
      if (n < titled) actor.put("originTitle", n % 2 == 0);
      actor.put("wardrobe", orvek::Json::obj("character", look % 12, "hue", look / 12 * 90,
                                             "saturation", 100, "brightness", 100));
    } else if (i % 5 < 4) {
      actor.put("kind", "monster");
      actor.put("typeId", "rat");
    } else {
      actor.put("kind", "npc");
      actor.put("typeId", "guard");
    }
    entities.put(actor);
  }
  state.put("entities", entities);
  return state;
}

struct NoHost : orvek::WorldView::Host {
  void tap(int, int, const std::string&) override {}
  void failure(const std::exception& e) override {
    std::fprintf(stderr, "frame failed: %s\n", e.what());
  }
  int walkStep(droid::JSONObject) override { return 0; }
  std::string selectedTarget() override { return {}; }
};

// A laid-out world view over the OpenGL presenter of a 1280 x 720 window;
// the window and the video system go when the body returns.
template <class Body>
void withScene(benchmark::State& state, Body body,
               std::shared_ptr<orvek::Updater> updater = nullptr) {
  // The packaged assets of the source tree: the combat visuals' sheets and
  // the fonts of the overhead names.
  static const bool installed = [] {
    droid::detail::setInstallDirForTesting(ORVEK_SOURCE_DIR);
    return true;
  }();
  (void)installed;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  render::prepareOpenGLWindow();
  SDL_Window* window =
      SDL_CreateWindow("bench", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (!window) {
    state.SkipWithError(SDL_GetError());
    SDL_Quit();
    return;
  }
  {
    auto backend = render::createOpenGL(window);
    droid::Context context;
    NoHost host;
    // The crowd's sheets in a signed store, unless the body brings its own.
    orvek::test::ContentStore store;
    if (!updater) {
      for (const char* path :
           {"/game-assets/characters/bodies.webp", "/game-assets/monsters/rat.webp",
            "/game-assets/npcs/guard.webp", "/game-assets/topdown-fx/spark.webp",
            orvek::WorldViewProbe::kReadingMarker})
        store.putFixture(path);
      updater = store.install();
    }
    auto world = std::make_shared<orvek::WorldView>(&context, updater, fixture("catalog.json"),
                                                    fixture("world.json"), &host);
    world->layout(0, 0, 1280, 720);
    orvek::WorldViewProbe::surfaceCreated(*world);
    body(*world, *backend);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  droid::SystemClock::resetUptimeForTesting();
}

// Takes in the first state at uptime 1000000, draws a frame and uploads the
// given sheets at once, so that the body starts on settled textures; the
// frame's quad list, sized for the whole budget.
std::vector<float> settle(orvek::WorldView& world, render::Backend& backend,
                          const droid::JSONObject& first, std::span<const char* const> sheets) {
  droid::SystemClock::setUptimeForTesting(1000000);
  world.accept(first, true, 1000000);
  std::vector<float> quads;
  quads.reserve(static_cast<size_t>(orvek::WorldViewProbe::kQuadRecords) * 12);
  world.frame(backend, quads, 1280, 720, 0);
  for (const char* path : sheets) orvek::WorldViewProbe::textureNow(world, path);
  return quads;
}

// The sheets of the crowd that the first frame has not uploaded yet.
const char* const kCrowdSheets[] = {"/game-assets/monsters/rat.webp",
                                    "/game-assets/npcs/guard.webp"};

// The scene with the crowd taken in and every actor starting a step.
template <class Body>
void withWorld(benchmark::State& state, Body body, int titled = 0) {
  withScene(state, [&](orvek::WorldView& world, render::Backend& backend) {
    std::vector<float> quads = settle(world, backend, crowd(0, titled), kCrowdSheets);
    // Every actor starts a 2000 ms step.
    world.accept(crowd(1, titled), false, 1000010);
    body(state, world, backend, quads);
  });
}

// A frame that takes in the state accepted last, then the timed frames,
// from uptime 1000010 on and always inside the actors' 2000 ms steps, with
// their allocations.
void timedFrames(benchmark::State& state, orvek::WorldView& world, render::Backend& backend,
                 std::vector<float>& quads) {
  long long t = 1000010;
  quads.clear();
  world.frame(backend, quads, 1280, 720, 0);
  const long long before = allocations.load();
  for (auto _ : state) {
    t = 1000010 + (t - 1000009) % 1900;
    droid::SystemClock::setUptimeForTesting(t);
    quads.clear();
    world.frame(backend, quads, 1280, 720, 0);
    benchmark::DoNotOptimize(quads.data());
  }
  countAllocations(state, before);
}

// A steady frame of the crowd whose first `titled` players wear titles.
void steadyFrames(benchmark::State& state, int titled) {
  withWorld(
      state,
      [](benchmark::State& s, orvek::WorldView& world, render::Backend& backend,
         std::vector<float>& quads) {
        timedFrames(s, world, backend, quads);
        s.counters["tracks"] = static_cast<double>(orvek::WorldViewProbe::tracks(world).size());
        s.counters["labels"] = static_cast<double>(orvek::WorldViewProbe::labels(world).size());
        s.counters["quads"] = static_cast<double>(quads.size() / orvek::WorldViewProbe::kFloats);
      },
      titled);
}

// The crowd's steady frame with 100,000 more rats standing far out of view:
// the frame passes over them before any per-actor work, so it costs about
// what the crowd's alone does (the peer, BM_WorldSteadyFrame).
void BM_WorldFrameWithFarCrowd(benchmark::State& state) {
  auto withFar = [](droid::JSONObject s) {
    droid::JSONArray entities = s.getJSONArray("entities");
    for (int i = 0; i < 100000; ++i) {
      entities.put(orvek::Json::obj("id", "far" + std::to_string(i), "kind", "monster", "typeId",
                                    "rat", "x", 2000 + i % 300, "y", 2000 + i / 300, "floor", 7,
                                    "hp", 10, "maxHp", 10, "direction", "S"));
    }
    return s;
  };
  withScene(state, [&](orvek::WorldView& world, render::Backend& backend) {
    std::vector<float> quads = settle(world, backend, withFar(crowd(0)), kCrowdSheets);
    world.accept(withFar(crowd(1)), false, 1000010);
    timedFrames(state, world, backend, quads);
    state.counters["tracks"] = static_cast<double>(orvek::WorldViewProbe::tracks(world).size());
    state.counters["labels"] = static_cast<double>(orvek::WorldViewProbe::labels(world).size());
  });
}
BENCHMARK(BM_WorldFrameWithFarCrowd)->Unit(benchmark::kMicrosecond);

// 20,000 monsters on five cells beside the player, of a kind the catalogue
// has (`rat`) or of one it lacks (`ghoul`): a row of an unknown kind is
// refused once per row version, so its steady frame costs less than the
// drawn crowd's.
void crowdOfKind(benchmark::State& state, const char* kind) {
  auto withCrowd = [&](droid::JSONObject s) {
    droid::JSONArray entities;
    for (int i = 0; i < 20000; ++i) {
      entities.put(orvek::Json::obj("id", "c" + std::to_string(i), "kind", "monster", "typeId",
                                    kind, "x", 8 + i % 5, "y", 6, "floor", 7, "hp", 10, "maxHp", 10,
                                    "direction", "S"));
    }
    s.put("entities", entities);
    return s;
  };
  withScene(state, [&](orvek::WorldView& world, render::Backend& backend) {
    const droid::JSONObject crowded = withCrowd(quiet());
    std::vector<float> quads = settle(world, backend, crowded, kCrowdSheets);
    timedFrames(state, world, backend, quads);
    state.counters["quads"] = static_cast<double>(quads.size() / orvek::WorldViewProbe::kFloats);
  });
}
void BM_WorldKnownCrowd(benchmark::State& state) { crowdOfKind(state, "rat"); }
BENCHMARK(BM_WorldKnownCrowd)->Unit(benchmark::kMillisecond);
void BM_WorldUnknownCrowd(benchmark::State& state) { crowdOfKind(state, "ghoul"); }
BENCHMARK(BM_WorldUnknownCrowd)->Unit(benchmark::kMillisecond);

void BM_WorldSteadyFrame(benchmark::State& state) { steadyFrames(state, 0); }
BENCHMARK(BM_WorldSteadyFrame)->Unit(benchmark::kMicrosecond);

// The same frame with staff tags on 50 of the 60 players and the origin
// title on 25 of them: the titles' checks and lines add no allocation.
void BM_WorldTitledFrame(benchmark::State& state) { steadyFrames(state, 50); }
BENCHMARK(BM_WorldTitledFrame)->Unit(benchmark::kMicrosecond);

// 200 player labels (each with one or two title lines, every tenth with a
// war emblem) and 20 of them speaking, drawn again and again unchanged: the
// outlined text is made on the first frame only.
void BM_WorldOverheadLabels(benchmark::State& state) {
  withWorld(state, [](benchmark::State& s, orvek::WorldView& world, render::Backend& backend,
                      std::vector<float>& quads) {
    quads.clear();
    world.frame(backend, quads, 1280, 720, 0);
    std::vector<orvek::WorldViewProbe::Label> labels;
    orvek::WorldViewProbe::speech(world).accept(droid::JSONObject(), false, 1000010);
    droid::JSONArray messages;
    for (int i = 0; i < 200; ++i) {
      const std::string id = "p" + std::to_string(i);
      auto& label = labels.emplace_back(id, "Jogador " + std::to_string(i),
                                        40.0f + static_cast<float>(i % 20) * 62,
                                        90.0f + static_cast<float>(i / 20) * 66, 60, 100, false);
      label.originTitle = i % 2 == 0;
      label.staffGroup = 2 + i % 5;
      label.warRank = i % 10 == 0 ? 1 : 0;
      if (i % 10 == 5) {
        label.speechKey = id;
        messages.put(orvek::Json::obj("id", "m" + id, "senderId", id, "text",
                                      "Alguém tem poções para vender? Pago bem.", "channel",
                                      "local"));
      }
    }
    orvek::WorldViewProbe::speech(world).accept(
        orvek::Json::obj("social", orvek::Json::obj("messages", messages)), false, 1000010);
    orvek::NativeNameRenderer& names = *orvek::WorldViewProbe::nameRenderer(world);
    const auto table = orvek::WorldViewProbe::displayNames(world);
    orvek::WorldViewProbe::quadCount(world) = 0;
    names.draw(labels, *table, orvek::WorldViewProbe::speech(world), 1000500, true);
    const unsigned long long glyphs = names.glyphsMade, runs = names.runsMade;
    const long long before = allocations.load();
    long long t = 1000500;
    for (auto _ : s) {
      t = 1000500 + (t - 1000499) % 3000;  // the bubbles stay up
      orvek::WorldViewProbe::quadCount(world) = 0;
      names.draw(labels, *table, orvek::WorldViewProbe::speech(world), t, true);
      benchmark::DoNotOptimize(orvek::WorldViewProbe::quads(world).data());
    }
    countAllocations(s, before);
    s.counters["quads"] = orvek::WorldViewProbe::quadCount(world);
    if (names.glyphsMade != glyphs || names.runsMade != runs)
      s.SkipWithError("a steady frame shaped or rasterised text");
  });
}
BENCHMARK(BM_WorldOverheadLabels)->Unit(benchmark::kMicrosecond);

void BM_WorldFrameWithState(benchmark::State& state) {
  withWorld(state, [](benchmark::State& s, orvek::WorldView& world, render::Backend& backend,
                      std::vector<float>& quads) {
    const droid::JSONObject states[2] = {crowd(2), crowd(3)};
    long long t = 1000100;
    int i = 0;
    const long long before = allocations.load();
    for (auto _ : s) {
      t += 16;
      droid::SystemClock::setUptimeForTesting(t);
      // A new state object each time, as the connection hands them out.
      world.accept(orvek::Json::copy(states[i++ & 1]), false, t);
      quads.clear();
      world.frame(backend, quads, 1280, 720, 0);
      benchmark::DoNotOptimize(quads.data());
    }
    countAllocations(s, before);
  });
}
BENCHMARK(BM_WorldFrameWithState)->Unit(benchmark::kMicrosecond);

}  // namespace

// --- Terrain, tiles and the day cycle ----------------------------------------------

namespace {

constexpr const char* kTerrainKey = "0123456789abcdef0123456789abcdef";
constexpr int kEdge = 64;

// A 64 x 64 floor of four layers: ground everywhere (with animated water),
// a border row every 8, objects (a torch every 12 cells) and eaves.
std::vector<uint8_t> terrainBytes() {
  terrain_writer::Writer w;
  for (const char* name : {"chao", "borda", "objetos", "topo"}) w.layer(name);
  for (int y = 0; y < kEdge; ++y) {
    for (int x = 0; x < kEdge; ++x) {
      w.walk(7, x, y, (x * 13 + y) % 17 == 0);
      w.tile(7, x, y, "chao", (x + y) % 9 == 0 ? 7 : 1 + (x * y) % 2);
      w.tile(7, x, y, "borda", 3);
      w.tile(7, x, y, "objetos", (x * 5 + y * 3) % 12 == 0 ? 10 : 4 + (x + y) % 2);
      w.tile(7, x, y, "topo", 6);
    }
  }
  return w.bytes();
}

droid::JSONObject terrainMap() {
  return orvek::Json::obj("terrain", kTerrainKey, "terrainKey", "bench", "floor", 7, "bounds",
                          orvek::Json::obj("x", 0, "y", 0, "width", kEdge, "height", kEdge),
                          "roofs", droid::JSONArray(), "blocked", droid::JSONArray(), "doors",
                          droid::JSONArray());
}

void BM_TerrainParse(benchmark::State& state) {
  const std::vector<uint8_t> bytes = terrainBytes();
  for (auto _ : state) {
    orvek::Terrain terrain(kTerrainKey, bytes);
    benchmark::DoNotOptimize(terrain.chunkCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_TerrainParse)->Unit(benchmark::kMicrosecond);

void BM_TerrainAssemble64(benchmark::State& state) {
  orvek::Terrain terrain(kTerrainKey, terrainBytes());
  const droid::JSONObject map = terrainMap();
  for (auto _ : state) {
    terrain.assemble(map);
    benchmark::DoNotOptimize(terrain.tiles.length());
  }
  state.counters["tiles"] = terrain.tiles.length();
}
BENCHMARK(BM_TerrainAssemble64)->Unit(benchmark::kMillisecond);

// A day cycle without terrain lights at dusk, and the list it draws into.
struct Dusk {
  Dusk() {
    const std::vector<droid::JSONObject> none;
    day.terrain("k", none, 7, [](long long) { return -1; });
  }
  orvek::Daylight day;
  std::vector<float> quads =
      std::vector<float>(static_cast<size_t>(orvek::WorldViewProbe::kQuadRecords) * 12);
  const droid::JSONObject time = orvek::Json::obj("dayTime", 0.78, "zone", "surface");
};

void BM_DaylightOverlay(benchmark::State& state) {
  Dusk dusk;
  const long long before = allocations.load();
  for (auto _ : state) {
    dusk.day.beginLights();
    for (int i = 0; i < 12; ++i) dusk.day.addLight(3 + i * 1.5, 2 + i % 7, 4.0, 0.85);
    dusk.day.addPlayer(10, 6);
    benchmark::DoNotOptimize(
        dusk.day.draw(dusk.time, dusk.quads, 0, 1, -13.0f, -7.0f, 65.45f, 1280, 720));
  }
  countAllocations(state, before);
}
BENCHMARK(BM_DaylightOverlay)->Unit(benchmark::kMicrosecond);

// The overlay over a crowd of N players in and around a 32 x 18 cell view,
// most standing on their cells, the rest between two (stepping).
void BM_DaylightCrowd(benchmark::State& state) {
  Dusk dusk;
  std::vector<std::pair<double, double>> players;
  unsigned seed = 107;
  const auto next = [&seed](unsigned range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  for (long long i = 0; i < state.range(0); ++i) {
    double x = static_cast<double>(next(42)) - 5, y = static_cast<double>(next(28)) - 5;
    if (next(10) < 4) x += static_cast<double>(next(1000)) / 1000;
    players.emplace_back(x, y);
  }
  const long long before = allocations.load();
  for (auto _ : state) {
    dusk.day.beginLights();
    for (const auto& [x, y] : players) dusk.day.addPlayer(x, y);
    benchmark::DoNotOptimize(
        dusk.day.draw(dusk.time, dusk.quads, 0, 1, 0.0f, 0.0f, 40.0f, 1280, 720));
  }
  countAllocations(state, before);
}
BENCHMARK(BM_DaylightCrowd)->Arg(700)->Arg(3500)->Unit(benchmark::kMicrosecond);

// A steady frame of the 64 x 64 terrain's 16384 tiles with the dusk overlay
// and its torches, no actors.
void BM_WorldTerrainFrame(benchmark::State& state) {
  withScene(state, [&](orvek::WorldView& world, render::Backend& backend) {
    // The tileset as an uploaded texture (this bench has no content store).
    std::vector<uint8_t> white(128 * 32 * 4, 255);
    orvek::WorldViewProbe::textures(world)["/assets/tilesets/fixture.webp"] =
        std::make_shared<orvek::WorldViewProbe::Texture>(orvek::WorldViewProbe::Texture{
            backend.texture(white.data(), 128, 32, 128 * 4), 128, 32});
    orvek::Terrain terrain(kTerrainKey, terrainBytes());
    droid::JSONObject map = terrainMap();
    terrain.assemble(map);
    map.put("tiles", droid::Obj(terrain.tiles));
    map.put("navigation", droid::Obj(terrain.navigation));
    droid::JSONObject s = quiet();
    s.put("map", droid::Obj(map));
    s.put("daylight", droid::Obj(orvek::Json::obj("dayTime", 0.78, "zone", "surface")));
    droid::SystemClock::setUptimeForTesting(1000000);
    world.accept(s, true, 1000000);
    std::vector<float> quads;
    quads.reserve(static_cast<size_t>(orvek::WorldViewProbe::kQuadRecords) * 12);
    world.frame(backend, quads, 1280, 720, 0);  // builds the tile list
    long long t = 1000000;
    const long long before = allocations.load();
    for (auto _ : state) {
      t += 16;
      droid::SystemClock::setUptimeForTesting(t);
      quads.clear();
      world.frame(backend, quads, 1280, 720, 0);
      benchmark::DoNotOptimize(quads.data());
    }
    countAllocations(state, before);
    state.counters["records"] = static_cast<double>(quads.size() / 12);
    state.counters["tiles"] = static_cast<double>(orvek::WorldViewProbe::tileDraws(world).size());
  });
}
BENCHMARK(BM_WorldTerrainFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// --- Combat visuals --------------------------------------------------------------------

namespace {

const char* const kCombatArt[] = {
    "/game-assets/topdown-fx/spark.webp",
    "/game-assets/topdown-fx/bolt.webp",
    "/game-assets/topdown-fx/scorch.webp",
    "/game-assets/topdown-fx/flame-cell.webp",
    "/game-assets/classic/font.webp",
    "/game-assets/plunder/combat/critical-readout.webp",
    "/game-assets/topdown-fx/blood-pool.webp",
    "/game-assets/topdown-fx/heal-glow.webp",
    "/game-assets/classic/effects/critical.webp",
    "/game-assets/characters/bodies.webp",
};

// A combat scene: the packaged sheets from the source tree, the combat art
// in a signed store, every texture uploaded before the body runs.
template <class Body>
void withCombat(benchmark::State& state, Body body) {
  orvek::test::ContentStore store;
  for (const char* path : kCombatArt) store.putFixture(path);
  withScene(
      state,
      [&](orvek::WorldView& world, render::Backend& backend) {
        std::vector<float> quads = settle(world, backend, quiet(), kCombatArt);
        body(state, world, backend, quads);
      },
      store.install());
}

// 160 live effects (travelling directional bolts, impacts and scattered
// areas) and 64 numbers (every fourth a critical readout) over the player.
void BM_CombatFrame(benchmark::State& state) {
  withCombat(state, [](benchmark::State& s, orvek::WorldView& world, render::Backend& backend,
                       std::vector<float>& quads) {
    orvek::CombatVisuals& cv = *orvek::WorldViewProbe::combatVisuals(world);
    const long long t0 = 1000000;
    for (int i = 0; i < orvek::CombatVisuals::kMaxEffects; ++i) {
      const int x = 4 + i % 16, y = 3 + i / 16 % 10;
      droid::JSONObject placement =
          orvek::Json::obj("x", x, "y", y, "floor", 7, "fromX", x - 3, "fromY", y - 1, "effectId",
                           std::to_string(i), "execution", i);
      const int kind = i % 4;
      if (kind == 3) {
        placement.put("cells", droid::JSONArray("[[1, 1], [2, 1], [1, 2], [2, 2]]"));
        cv.area(orvek::Json::obj("visual",
                                 orvek::Json::obj("area", "flame_area", "tile", "flame_cell")),
                placement, t0);
        cv.effects.back()->end = t0 + 100000;
      } else {
        cv.spawn(kind == 0 ? "bolt" : "bolt_hit", placement, t0, 100000, "", "", kind == 0, false);
      }
    }
    for (int i = 0; i < orvek::CombatVisuals::kMaxRecords; ++i) {
      orvek::CombatVisuals::Number n;
      n.source = orvek::Json::obj("x", 4 + i % 16, "y", 3 + i / 16, "floor", 7);
      n.start = t0;
      n.text = std::to_string(100 + i);
      n.color = 0xff8033;
      n.readout = i % 4 == 0 ? i / 4 % 2 : -1;
      cv.numbers.push_back(n);
    }
    long long t = t0;
    const long long before = allocations.load();
    for (auto _ : s) {
      t = t0 + (t - t0 + 7) % 700;  // inside every number's life
      droid::SystemClock::setUptimeForTesting(t);
      quads.clear();
      world.frame(backend, quads, 1280, 720, 0);
      benchmark::DoNotOptimize(quads.data());
    }
    countAllocations(s, before);
    s.counters["effects"] = static_cast<double>(cv.effects.size());
    s.counters["numbers"] = static_cast<double>(cv.numbers.size());
    s.counters["records"] = static_cast<double>(quads.size() / 12);
  });
}
BENCHMARK(BM_CombatFrame)->Unit(benchmark::kMicrosecond);

// The intake of a state with 50 new combat events: hits with their
// numbers, marks and impacts, heals, projectiles, casts and areas.
void BM_CombatIntake50(benchmark::State& state) {
  withCombat(state, [](benchmark::State& s, orvek::WorldView& world, render::Backend&,
                       std::vector<float>&) {
    orvek::CombatVisuals& cv = *orvek::WorldViewProbe::combatVisuals(world);
    droid::JSONObject scene = quiet();
    droid::JSONArray events;
    for (int i = 0; i < 50; ++i) {
      const int x = 4 + i % 16, y = 3 + i / 16;
      droid::JSONObject e =
          orvek::Json::obj("id", "e" + std::to_string(i), "x", x, "y", y, "floor", 7, "fromX", 10,
                           "fromY", 8, "time", 1000, "effectId", std::to_string(i), "execution", i);
      switch (i % 5) {
        case 0:
          e.put("type", "damage").put("skillId", "firebolt").put("amount", 30);
          e.put("criticalBonusDamage", 10).put("critical", true);
          break;
        case 1:
          e.put("type", "damage").put("skillId", "firebolt").put("amount", 12);
          e.put("damageParts", droid::JSONArray(R"([{"amount": 5, "element": "fire"},
              {"amount": 7, "element": "ice"}])"));
          break;
        case 2:
          e.put("type", "heal").put("skillId", "heal").put("amount", 9).put("targetId", "p1");
          break;
        case 3:
          e.put("type", "projectile").put("skillId", "firebolt").put("duration", 0.4);
          break;
        default:
          e.put("type", "area").put("skillId", "inferno");
          e.put("cells", droid::JSONArray("[[1, 1], [2, 1]]"));
          break;
      }
      events.put(e);
    }
    scene.put("combatEvents", events);
    const long long before = allocations.load();
    for (auto _ : s) {
      // Forgotten ids and an empty scene: every event is new each time.
      cv.seen.clear();
      cv.effects.clear();
      cv.numbers.clear();
      cv.marks.clear();
      cv.ingest(scene, 1000000);
      benchmark::DoNotOptimize(cv.effects.data());
    }
    countAllocations(s, before);
    s.counters["effects"] = static_cast<double>(cv.effects.size());
    s.counters["numbers"] = static_cast<double>(cv.numbers.size());
  });
}
BENCHMARK(BM_CombatIntake50)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// 20 players with every war decoration, in the player's war: its master, its
// portal and 40 structures of both sides and every kind, some of them firing,
// one of them selected with its range circle (`war` false: the same players
// outside a war).
droid::JSONObject warState(bool war) {
  auto state = quiet();
  droid::JSONArray entities;
  for (int i = 0; i < 20; ++i) {
    const std::string id = "w" + std::to_string(i);
    entities.put(orvek::Json::obj(
        "id", id, "kind", "player", "name", "Nome " + id, "x", 4 + i % 10, "y", 4 + i / 10, "floor",
        7, "hp", 10, "maxHp", 10, "direction", "NE", "wardrobe",
        orvek::Json::obj("character", i % 12, "hue", 0, "saturation", 100, "brightness", 100),
        "warStyle",
        orvek::Json::obj("mount", true, "addon", true, "emote", true, "aura", true, "frame", true,
                         "trophy", true)));
  }
  state.put("entities", entities);
  if (!war) return state;
  static const char* const kinds[] = {"castle", "cannon", "arrow", "depot", "ruin", "free"};
  droid::JSONArray structures;
  for (int i = 0; i < 40; ++i) {
    structures.put(orvek::Json::obj("slot", i, "side", i % 2, "kind", kinds[i % 6], "level",
                                    1 + i % 5, "hp", 30 + i, "maxHp", 100, "x", 2 + (i % 10) * 2,
                                    "y", 2 + (i / 10) * 3, "range", 4, "shot", i % 3, "tx", 10,
                                    "ty", 8, "build", i % 7 == 0 ? 12 : 0, "duration", 40, "target",
                                    "gvg-" + std::to_string(i)));
  }
  droid::JSONObject record =
      orvek::Json::obj("id", "w1", "side", 0, "teams",
                       droid::JSONArray()
                           .put(orvek::Json::obj("name", "Lobos"))
                           .put(orvek::Json::obj("name", "Corvos")),
                       "master", orvek::Json::obj("x", 12, "y", 4), "portal",
                       orvek::Json::obj("x", 6, "y", 4), "structures", structures);
  state.getJSONObject("player").put("gvg", record);
  return state;
}

// Steady frames of the 20 players, in the war or not; the war's first
// snapshot starts the shots of the structures that fired, and the frames run
// through their flights and impacts.
void warFrames(benchmark::State& state, bool war) {
  orvek::test::ContentStore store;
  for (const char* path :
       {"/game-assets/characters/bodies.webp", "/game-assets/topdown-fx/spark.webp",
        orvek::WorldViewProbe::kReadingMarker, "/game-assets/classic/effects/stone.webp",
        "/game-assets/classic/effects/arrow.webp", "/game-assets/classic/effects/fire-impact.webp",
        "/game-assets/classic/effects/physical.webp"})
    store.putFixture(path);
  withScene(
      state,
      [&](orvek::WorldView& world, render::Backend& backend) {
        static const char* const sheets[] = {"gvg/sprites.webp",
                                             "/game-assets/classic/effects/stone.webp",
                                             "/game-assets/classic/effects/arrow.webp",
                                             "/game-assets/classic/effects/fire-impact.webp",
                                             "/game-assets/classic/effects/physical.webp"};
        std::vector<float> quads = settle(world, backend, warState(war), sheets);
        world.guildScene.selectedSlot = 1;
        long long t = 1000000;
        quads.clear();
        world.frame(backend, quads, 1280, 720, 0);
        const long long before = allocations.load();
        for (auto _ : state) {
          t = 1000000 + (t - 999999) % 640;  // inside the shots' flights and impacts
          droid::SystemClock::setUptimeForTesting(t);
          quads.clear();
          world.frame(backend, quads, 1280, 720, 0);
          benchmark::DoNotOptimize(quads.data());
        }
        countAllocations(state, before);
        state.counters["quads"] =
            static_cast<double>(quads.size() / orvek::WorldViewProbe::kFloats);
      },
      store.install());
}

}  // namespace

// The 20 decorated players outside a war, the reference of the next one.
void BM_WorldWarPlayers(benchmark::State& state) { warFrames(state, false); }
BENCHMARK(BM_WorldWarPlayers)->Unit(benchmark::kMicrosecond);

// The same players in a war of 40 structures: what the war adds to a frame.
void BM_WorldWarFrame(benchmark::State& state) { warFrames(state, true); }
BENCHMARK(BM_WorldWarFrame)->Unit(benchmark::kMicrosecond);
