// The state hand-out on the real game activity in the world (a HUD at
// 1280 x 720, the packaged sound cues, a world view that takes the state but
// draws nothing): states of 5,000 entity rows of which 50 change between
// two messages, 20 chat messages and 30 combat events. Once as most
// messages run (the HUD refreshed at most every 100 ms) and once with the
// HUD refreshed by every message; against the peer, the world view's own
// intake of the same states. Allocations are counted by a replaced operator
// new.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <string>

#include "bench/counting_new.h"
#include "bench/support/game_activity.h"
#include "droid/app/ui_host.h"
#include "droid/content/assets.h"
#include "droid/data/io.h"
#include "droid/lang/system.h"
#include "droid/view/view_group.h"
#include "game/audio/NativeAudio.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
#include "game/support/content_store.h"
#include "game/world/WorldView.h"
#include "support/temp_dir.h"

namespace {

using orvek::Json;
using orvek::MainActivity;

droid::JSONObject fixture(const std::string& name) {
  return droid::JSONObject(droid::Files::readString(
      droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/game/world/fixture/" + name)));
}

// The world fixture's state with 5,000 entity rows, 20 chat messages and 30
// combat events; `moved` shifts the first 50 rows by one tile and names the
// events anew.
droid::JSONObject crowd(bool moved) {
  droid::JSONObject state = fixture("state.json");
  droid::JSONArray entities;
  for (int i = 0; i < 5000; ++i) {
    const int shift = moved && i < 50 ? 1 : 0;
    entities.put(Json::obj("id", "m" + std::to_string(i), "kind", "monster", "typeId", "slug", "x",
                           i % 100 + shift, "y", i / 100, "floor", 7, "hp", 10 + shift));
  }
  state.put("entities", entities);
  state.remove("effects");
  state.getJSONObject("player").remove("genesisReadings");
  droid::JSONArray messages;
  for (int i = 0; i < 20; ++i) {
    messages.put(Json::obj("id", "chat" + std::to_string(i), "senderId", "c2", "channel",
                           i % 2 ? "guild" : "local", "text", "Boa caçada – 3 × poção"));
  }
  state.put("social", Json::obj("selfId", "c1", "messages", messages));
  droid::JSONArray events;
  for (int i = 0; i < 30; ++i) {
    events.put(Json::obj("id", std::string(moved ? "b" : "a") + std::to_string(i), "type", "damage",
                         "sourceId", "m" + std::to_string(i), "targetId", "p1", "amount", 3,
                         "execution", i));
  }
  state.put("combatEvents", events);
  return state;
}

struct Game {
  Game() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    bench_support::typefacesOnHost();
    store.putWorldHudArt();
    MainActivity::Setup setup;
    setup.updater = store.install();
    setup.snapshot = crowd(false);
    activity = bench_support::startActivity(std::move(setup));

    // In the world by hand: the content frame, the world view (no
    // presenter, so it only takes the states), the sound cues and the HUD.
    activity->gameBuilt = true;
    activity->contentFrame = std::make_shared<droid::FrameLayout>(activity.get());
    activity->worldView = std::make_shared<orvek::WorldView>(activity.get(), activity->updater,
                                                             fixture("catalog.json"),
                                                             fixture("world.json"), activity.get());
    activity->worldView->layout(0, 0, 1280, 720);
    activity->contentFrame->addView(activity->worldView,
                                    std::make_shared<droid::FrameLayout::LayoutParams>(-1, -1));
    activity->setContentView(activity->contentFrame);
    droid::AssetManager assets(ORVEK_SOURCE_DIR "/assets");
    activity->audio = std::make_shared<orvek::NativeAudio>(assets, *activity->preferences,
                                                           droid::File(activity->getFilesDir()));
    activity->buildHud(1280, 720);
    a = crowd(false);
    b = crowd(true);
    message = Json::obj("reply", 0);
  }

  bench_support::InstallFolder install{"orvek-intake-bench"};
  orvek::test::ContentStore store;
  std::shared_ptr<MainActivity> activity;
  droid::JSONObject a{nullptr}, b{nullptr}, message{nullptr};
};

Game& game() {
  static Game* instance = new Game();
  return *instance;
}

void handOut(benchmark::State& state, bool everyHud) {
  Game& g = game();
  if (!g.activity->hud) {
    state.SkipWithError("no HUD was built");
    return;
  }
  bool flip = false;
  long long time = 0;
  const long long before = allocations.load();
  for (auto _ : state) {
    if (everyHud) g.activity->lastHudUpdate = 0;
    g.activity->handOut(flip ? g.a : g.b, g.message, droid::SystemClock::elapsedRealtime(),
                        time += 16);
    flip = !flip;
  }
  countAllocations(state, before);
}

void BM_HandOut(benchmark::State& state) { handOut(state, false); }
BENCHMARK(BM_HandOut)->Unit(benchmark::kMicrosecond);

void BM_HandOutWithHud(benchmark::State& state) { handOut(state, true); }
BENCHMARK(BM_HandOutWithHud)->Unit(benchmark::kMicrosecond);

// The peer: the world view's own intake of the same states, the costliest
// receiver of the hand-out; the difference is what every other step costs.
void BM_PeerWorldViewAccept(benchmark::State& state) {
  Game& g = game();
  bool flip = false;
  long long time = 0;
  const long long before = allocations.load();
  for (auto _ : state) {
    g.activity->worldView->accept(flip ? g.a : g.b, false, time += 16);
    flip = !flip;
  }
  countAllocations(state, before);
}
BENCHMARK(BM_PeerWorldViewAccept)->Unit(benchmark::kMicrosecond);

}  // namespace
