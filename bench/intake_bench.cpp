// The state hand-out on the real game activity in the world (a HUD at
// 1280 x 720, the packaged sound cues, a world view that takes the state but
// draws nothing): states of 5,000 entity rows of which 50 change between
// two messages, 20 chat messages and 30 combat events. Once as most
// messages run (the HUD refreshed at most every 100 ms) and once with the
// HUD refreshed by every message; against the peer, the world view's own
// intake of the same states. Allocations are counted by a replaced operator
// new.
//
// BM_HandOutOfAMovingCrowd hands out states of the full crowd below as a
// connection brings them: each a new state whose rows are the state
// before's but for one in twenty, new rows of the same ids a tile on (the
// local world's crowd moves that many a turn), with the HUD refreshed by
// every state (the local world sends a few a second); the time is the
// hand-out's thread CPU time.
//
// BM_FullStateIntake takes a full state of 5,000 entity rows (players and
// monsters 5 to 2, with the fields the local world's crowd rows carry) as
// the client does, every row new each time: the reader's decode of the
// frame's MessagePack payload, its merge (the stored copy and the presented
// snapshot, without the terrain's resolution), and the activity's hand-out
// with the HUD refreshed. Each step's thread CPU time is a counter; the
// iteration's time is their sum.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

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
#include "game/core/main_activity_probe.h"
#include "game/net/Protocol2.h"
#include "game/net/Wire.h"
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
    orvek::MainActivityProbe::worldView(*activity) = std::make_shared<orvek::WorldView>(
        activity.get(), activity->updater, fixture("catalog.json"), fixture("world.json"),
        activity.get());
    activity->worldView()->layout(0, 0, 1280, 720);
    activity->contentFrame->addView(activity->worldView(),
                                    std::make_shared<droid::FrameLayout::LayoutParams>(-1, -1));
    activity->setContentView(activity->contentFrame);
    droid::AssetManager assets(ORVEK_SOURCE_DIR "/assets");
    activity->audio = std::make_shared<orvek::NativeAudio>(assets, *activity->preferences,
                                                           droid::File(activity->getFilesDir()));
    orvek::MainActivityProbe::buildHud(*activity, 1280, 720);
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
  if (!g.activity->hud()) {
    state.SkipWithError("no HUD was built");
    return;
  }
  bool flip = false;
  long long time = 0;
  const long long before = allocations.load();
  for (auto _ : state) {
    if (everyHud) orvek::MainActivityProbe::lastHudUpdate(*g.activity) = 0;
    orvek::MainActivityProbe::handOut(*g.activity, flip ? g.a : g.b, g.message,
                                      droid::SystemClock::elapsedRealtime(), time += 16);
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
    g.activity->worldView()->accept(flip ? g.a : g.b, false, time += 16);
    flip = !flip;
  }
  countAllocations(state, before);
}
BENCHMARK(BM_PeerWorldViewAccept)->Unit(benchmark::kMicrosecond);

long long threadNanos() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The world fixture's state with 5,000 crowd rows around the player, as the
// local world's crowd sends them: players ("Andarilho <n>", with a look, a
// pet and an origin title) and monsters, 5 to 2.
droid::JSONObject fullCrowd() {
  droid::JSONObject state = fixture("state.json");
  droid::JSONArray entities;
  for (int i = 0; i < 5000; ++i) {
    const int x = 10 + i % 100 - 50, y = 8 + i / 100 - 25;
    if (i % 7 < 5) {
      const std::string id = "crowd-p" + std::to_string(i + 1);
      entities.put(Json::obj(
          "id", "p-" + id, "characterId", id, "kind", "player", "name",
          "Andarilho " + std::to_string(i + 1), "level", 1 + i % 40, "classId", "guerreiro", "x", x,
          "y", y, "floor", 7, "direction", "S", "hp", 80 + i % 20, "maxHp", 100, "wardrobe",
          Json::obj("character", i % 12, "hue", 0, "saturation", 100, "brightness", 100), "pet",
          Json::obj("id", "pet-" + id, "kind", "pet", "card", "fox", "name", "Rubi", "x", x - 1,
                    "y", y, "floor", 7, "idleMs", 800, "runMs", 400, "labelHeight", 1.0, "right",
                    false),
          "staffGroup", "", "originTitle", "andarilho"));
    } else {
      entities.put(Json::obj("id", "crowd-m" + std::to_string(i + 1), "kind", "monster",
                             "monsterId", "rat", "typeId", "rat", "level", 2, "name", "Rato", "x",
                             x, "y", y, "floor", 7, "hp", 20 + i % 10, "maxHp", 30));
    }
  }
  state.put("entities", entities);
  state.remove("effects");
  state.getJSONObject("player").remove("genesisReadings");
  return state;
}

void BM_FullStateIntake(benchmark::State& state) {
  Game& g = game();
  if (!g.activity->hud()) {
    state.SkipWithError("no HUD was built");
    return;
  }
  const std::vector<uint8_t> frame =
      orvek::Wire::frame(16, Json::obj("epoch", "e1", "sequence", 1, "state", fullCrowd()));
  const std::vector<uint8_t> payload(frame.begin() + 6, frame.end());
  orvek::Protocol2::StatusRows statusRows;
  long long decode = 0, merge = 0, hand = 0, time = 0;
  const long long before = allocations.load();
  for (auto _ : state) {
    const long long start = threadNanos();
    const droid::JSONObject message = orvek::Wire::unpack(payload);
    const long long decoded = threadNanos();
    // The reader's merge of a full state: its stored copy, then the snapshot
    // presented from it.
    const droid::JSONObject body = message.getJSONObject("state");
    droid::JSONObject stored = Json::copy(body);
    stored.put("player", droid::Obj(Json::copy(Json::object(body, "player"))));
    droid::JSONObject copy = Json::copy(stored);
    copy.put("player", droid::Obj(Json::copy(Json::object(stored, "player"))));
    copy.put("map", droid::Obj(Json::copy(Json::object(stored, "map"))));
    const droid::JSONObject snapshot = orvek::Protocol2::present(copy, statusRows);
    const long long merged = threadNanos();
    orvek::MainActivityProbe::lastHudUpdate(*g.activity) = 0;
    orvek::MainActivityProbe::handOut(*g.activity, snapshot, message,
                                      droid::SystemClock::elapsedRealtime(), time += 16);
    const long long handed = threadNanos();
    // The states let go of off the UI thread are gone before the next frame
    // comes, as between two states of a real connection.
    orvek::MainActivityProbe::releases(*g.activity).drain();
    decode += decoded - start;
    merge += merged - decoded;
    hand += handed - merged;
    state.SetIterationTime(static_cast<double>(handed - start) * 1e-9);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["decode_ms"] = static_cast<double>(decode) * 1e-6 / n;
  state.counters["merge_ms"] = static_cast<double>(merge) * 1e-6 / n;
  state.counters["hand_out_ms"] = static_cast<double>(hand) * 1e-6 / n;
  state.counters["total_ms"] = static_cast<double>(decode + merge + hand) * 1e-6 / n;
  countAllocations(state, before);
}
BENCHMARK(BM_FullStateIntake)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HandOutOfAMovingCrowd(benchmark::State& state) {
  Game& g = game();
  if (!g.activity->hud()) {
    state.SkipWithError("no HUD was built");
    return;
  }
  const droid::JSONObject base = fullCrowd();
  const droid::JSONArray crowd = Json::array(base, "entities");
  std::vector<droid::JSONObject> rows;
  for (int i = 0; i < crowd.length(); ++i) rows.push_back(crowd.getJSONObject(i));
  long long hand = 0, time = 0, handAllocations = 0;
  int turn = 0;
  for (auto _ : state) {
    ++turn;
    for (size_t i = static_cast<size_t>(turn % 20); i < rows.size(); i += 20) {
      droid::JSONObject moved = Json::copy(rows[i]);
      moved.put("x", moved.optInt("x", 0) + (turn % 40 < 20 ? 1 : -1));
      rows[i] = moved;
    }
    droid::JSONArray entities;
    for (const droid::JSONObject& row : rows) entities.put(droid::Obj(row));
    droid::JSONObject next = Json::copy(base);
    next.put("entities", droid::Obj(entities));
    orvek::MainActivityProbe::lastHudUpdate(*g.activity) = 0;
    const long long counted = allocations.load();
    const long long start = threadNanos();
    orvek::MainActivityProbe::handOut(*g.activity, next, g.message,
                                      droid::SystemClock::elapsedRealtime(), time += 16);
    const long long took = threadNanos() - start;
    handAllocations += allocations.load() - counted;
    hand += took;
    state.SetIterationTime(static_cast<double>(took) * 1e-9);
    orvek::MainActivityProbe::releases(*g.activity).drain();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["hand_out_ms"] = static_cast<double>(hand) * 1e-6 / n;
  state.counters["allocs"] = static_cast<double>(handAllocations) / n;
}
BENCHMARK(BM_HandOutOfAMovingCrowd)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
