// A frame of the world view with 150 tracked actors on the move, drawn for
// the OpenGL presenter: a steady frame (no new state) and a frame that takes
// in a new state first. Allocations per frame are counted by a replaced
// operator new. Needs a display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./world_bench
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "droid/content/context.h"
#include "droid/data/io.h"
#include "droid/lang/system.h"
#include "game/common/Json.h"
#include "game/world/WorldView.h"
#include "render/opengl.h"

namespace {
std::atomic<long long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kActors = 150;

droid::JSONObject fixture(const std::string& name) {
  return droid::JSONObject(droid::Files::readString(
      droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/game/world/fixture/" + name)));
}

// The fixture's state with 150 slow monsters, each `step` tiles along.
droid::JSONObject crowd(int step) {
  auto state = fixture("state.json");
  droid::JSONArray entities;
  for (int i = 0; i < kActors; ++i) {
    entities.put(orvek::Json::obj("id", "m" + std::to_string(i), "kind", "monster", "typeId",
                                  "slug", "x", 5 + i % 15 + step, "y", 3 + i / 15, "floor", 7, "hp",
                                  10));
  }
  state.put("entities", entities);
  state.remove("effects");
  state.getJSONObject("player").remove("genesisReadings");
  return state;
}

struct NoHost : orvek::WorldView::Host {
  void tap(int, int, const std::string&) override {}
  void failure(const std::exception&) override {}
  int walkStep(droid::JSONObject) override { return 0; }
  std::string selectedTarget() override { return {}; }
};

template <class Body>
void withWorld(benchmark::State& state, Body body) {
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
    auto world = std::make_shared<orvek::WorldView>(&context, nullptr, fixture("catalog.json"),
                                                    fixture("world.json"), &host);
    world->layout(0, 0, 1280, 720);
    world->surfaceCreated();
    droid::SystemClock::setUptimeForTesting(1000000);
    world->accept(crowd(0), true, 1000000);
    std::vector<float> quads;
    quads.reserve(static_cast<size_t>(orvek::WorldView::kQuadRecords) * 12);
    world->frame(*backend, quads, 1280, 720, 0);
    // Every actor starts a 2000 ms step.
    world->accept(crowd(1), false, 1000010);
    body(state, *world, *backend, quads);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  droid::SystemClock::resetUptimeForTesting();
}

void BM_WorldSteadyFrame(benchmark::State& state) {
  withWorld(state, [](benchmark::State& s, orvek::WorldView& world, render::Backend& backend,
                      std::vector<float>& quads) {
    long long t = 1000010;
    quads.clear();
    world.frame(backend, quads, 1280, 720, 0);  // takes in the state
    const long long before = allocations.load();
    for (auto _ : s) {
      t = 1000010 + (t - 1000009) % 1900;  // always inside the actors' steps
      droid::SystemClock::setUptimeForTesting(t);
      quads.clear();
      world.frame(backend, quads, 1280, 720, 0);
      benchmark::DoNotOptimize(quads.data());
    }
    s.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                              benchmark::Counter::kAvgIterations);
    s.counters["tracks"] = static_cast<double>(world.tracks.size());
  });
}
BENCHMARK(BM_WorldSteadyFrame)->Unit(benchmark::kMicrosecond);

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
    s.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                              benchmark::Counter::kAvgIterations);
  });
}
BENCHMARK(BM_WorldFrameWithState)->Unit(benchmark::kMicrosecond);

}  // namespace
