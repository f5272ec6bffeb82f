// The hunting contracts on the real game activity at 1280 x 720: the
// progress refresh that every state message runs while the hunts window is
// open, with a progress that did not change (it must allocate nothing), and
// one redraw of the species list over a catalogue of 200 hunted creatures
// whose thumbnails are cached. Then the service windows: the arena window
// rendered again for an interaction the state pushed, and the blessings
// window refreshed in place for one blessing that became owned.

#include <benchmark/benchmark.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bench/counting_new.h"
#include "bench/support/game_activity.h"
#include "bench/support/generated_content.h"
#include "droid/data/io.h"
#include "droid/lang/system.h"
#include "droid/view/linear_layout.h"
#include "droid/view/progress.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/features/NativeArena.h"
#include "game/features/NativeHunts.h"
#include "game/features/NpcWindow.h"
#include "game/features/Shops.h"

namespace {

using orvek::MainActivity;
using orvek::NativeHunts;

// Creature ids run from c0 to c199. The catalogue and the species table are built in the same
// loop, so each creature has a species entry under its own id.
constexpr int kSpecies = 200;

// The world the benchmarks share: art in the store first, then the started activity, then
// catalogue, snapshot and hunt data set on it by hand. The order matters, because the last three
// are written through the activity.
struct Game : bench_support::StoredGame {
  Game() : StoredGame("features") {
    // The rat and prismatic-core paths are the ones the catalogue below names, so a path changed
    // there has to change here too.
    bench_support::putContent(
        store, {"/game-assets/monsters/rat.webp", "/game-assets/items/prismatic-core.webp",
                "/game-assets/reference-ui-v3/icon-coins-light.webp",
                "/game-assets/item-tooltip-v2/currency/ruby.webp",
                "/game-assets/item-tooltip-v2/currency/gold.webp",
                "/game-assets/item-tooltip-v2/currency/silver.webp",
                "/game-assets/item-tooltip-v2/currency/copper.webp"});
    // The window frame's art, for the service windows.
    bench_support::putFolders(
        store, {"reference-ui-v3", "hud-cartoon", "hud-reference", "hud-actions", "hud-royal"});
    start("en");

    std::string monsters, species;
    for (int i = 0; i < kSpecies; ++i) {
      const std::string n = std::to_string(i);
      // All creatures share one sprite sheet, and levels cycle through 1 to 40: i = 41 gives id
      // "c41" and level 2. The comma goes before every entry but the first, which keeps the array
      // valid JSON.
      monsters += (i ? "," : "") + std::string(R"({"id": "c)") + n + R"(", "name": "Creature )" +
                  n + R"(", "level": )" + std::to_string(1 + i % 40) +
                  R"(, "sprites": {"idle": {"url": "/game-assets/monsters/rat.webp",
                  "frameWidth": 32, "frameHeight": 32, "directions": ["S", "O", "N", "L"]}}})";
      // Keyed by the same "c" + n as the catalogue. Difficulty cycles through 1 to 5, so i = 7
      // gives 3.
      species += (i ? "," : "") + std::string("\"c") + n + R"(": {"difficulty": )" +
                 std::to_string(1 + i % 5) +
                 R"(, "offers": [{"goal": 10, "xp": 50, "gold": 80, "points": 5},
                 {"goal": 20}, {"goal": 40}]})";
    }
    activity->catalog =
        droid::JSONObject(R"({"monsters": [)" + monsters + R"(], "items": [{"id": "prismatic-core",
            "icon": "/game-assets/items/prismatic-core.webp"}]})");
    // The progress of 4 here differs on purpose from the count of 2 in the active contract below:
    // BM_HuntsUpdateUnchanged expects 4 on the bar, so it also shows which of the two values is
    // displayed.
    activity->snapshot = droid::JSONObject(R"({"player": {}, "huntProgress": {"c0": 4}})");
    orvek::MainActivityProbe::hunts(*activity)->receive(
        droid::JSONObject(R"({"species": {)" + species + R"(}, "enabled": true, "limit": 3,
            "rank": "hunt.rank.novice", "active": {"c0": {"stage": 1, "offer": {"goal": 10},
            "count": 2, "token": 5}}, "claimed": {"c3": 1}})"));
  }
};

// Built on the first call, then kept for the whole process and never deleted. What one benchmark
// changes is seen by the next, which is why the window benchmarks close their window at the end.
Game& game() {
  static Game* made = new Game();
  return *made;
}

void BM_HuntsUpdateUnchanged(benchmark::State& state) {
  NativeHunts& hunts = *orvek::MainActivityProbe::hunts(*game().activity);
  if (!hunts.tracking || !hunts.progressBar) state.SkipWithError("no tracked contract on screen");
  // One refresh ahead of the count, so that work needed only the first time is not charged to the
  // iterations.
  hunts.update();
  const long long before = allocations.load();
  for (auto _ : state) hunts.update();
  countAllocations(state, before);
  if (hunts.progressBar->getProgress() != 4) state.SkipWithError("the progress is not on the bar");
}
BENCHMARK(BM_HuntsUpdateUnchanged)->Unit(benchmark::kNanosecond);

void BM_HuntsRenderCachedThumbnails(benchmark::State& state) {
  NativeHunts& hunts = *orvek::MainActivityProbe::hunts(*game().activity);
  hunts.page = 0;
  // Fills the thumbnail cache before the timing; the size noted next must be the same after the
  // loop, otherwise a timed render added a thumbnail.
  hunts.render();
  const size_t cached = hunts.thumbnails.size();
  const long long before = allocations.load();
  for (auto _ : state) {
    hunts.render();
    // Runs what the render left due on the main looper, so that work is part of the measured time
    // and does not pile up between iterations.
    droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
  }
  countAllocations(state, before);
  if (hunts.thumbnails.size() != cached || hunts.list->getChildCount() != 3) {
    state.SkipWithError("the list did not come out as three cached entries");
  }
}
BENCHMARK(BM_HuntsRenderCachedThumbnails)->Unit(benchmark::kMicrosecond);

// The peer: the same walk of the catalogue with the same filter reads, no views.
void BM_PeerFilterWalk(benchmark::State& state) {
  MainActivity& a = *game().activity;
  const NativeHunts& hunts = *orvek::MainActivityProbe::hunts(a);
  for (auto _ : state) {
    const droid::JSONObject species = hunts.data.optJSONObject("species");
    const droid::JSONObject active = hunts.latest.optJSONObject("active");
    const droid::JSONArray monsters = a.catalog.optJSONArray("monsters");
    int passed = 0;
    for (int i = 0; i < monsters.length(); ++i) {
      const droid::JSONObject creature = monsters.optJSONObject(i);
      const std::string id = creature.optString("id");
      // Never skips with this fixture, so all 200 creatures pass; the active lookup after it finds
      // a contract for c0 alone.
      if (!species.optJSONObject(id)) continue;
      benchmark::DoNotOptimize(active.optJSONObject(id));
      benchmark::DoNotOptimize(creature.optString("name"));
      ++passed;
    }
    benchmark::DoNotOptimize(passed);
  }
}
BENCHMARK(BM_PeerFilterWalk)->Unit(benchmark::kMicrosecond);

// A new interaction object of the same arena master each time, as every
// pushed state brings one.
void BM_ArenaPushedRender(benchmark::State& state) {
  MainActivity& a = *game().activity;
  // Parsed before the loop to keep JSON parsing out of the figure. The 64 objects differ only in
  // "queue", 0 to 63.
  std::vector<droid::JSONObject> pushed;
  for (int i = 0; i < 64; ++i) {
    pushed.emplace_back(R"({"entityId": "npc-arena", "role": "arena", "name": "Arena",
        "arena": {"registered": true, "position": 1, "queue": )" +
                        std::to_string(i) + R"(, "limitSeconds": 120, "countdownSeconds": 5,
        "duel": {"a": "Ayla", "b": "Rival", "startsInMs": 0, "endsInMs": 60000}}})");
  }
  try {
    orvek::MainActivityProbe::shops(a)->shop(pushed[0]);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  if (a.windowKey != "arena") {
    state.SkipWithError(("the arena window did not open: " + a.windowKey).c_str());
    return;
  }
  // Object 0 is already on screen, so the pushes go 1, 2, ... 63, 0, 1, and no push repeats the
  // object before it.
  size_t next = 1;
  for (auto _ : state) {
    orvek::NativeArena::pushed(*orvek::MainActivityProbe::shops(a), pushed[next++ % pushed.size()]);
    // Leaving the loop early is only allowed by the benchmark library when the run is marked as
    // failed; the same test after the loop does that.
    if (a.windowKey != "arena") break;
    // The replaced windows go on a later looper turn, as between states.
    if (next % 64 == 0) {
      state.PauseTiming();
      droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
      state.ResumeTiming();
    }
  }
  if (a.windowKey != "arena") {
    // next started at 1, so next - 1 is the number of pushes made, including the one after which
    // the window was gone.
    state.SkipWithError(("the arena window closed after " + std::to_string(next - 1) +
                         " pushes: " + a.windowKey + " / " + a.interaction.toString().substr(0, 80))
                            .c_str());
  }
  a.closeDialog();
  droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
}
BENCHMARK(BM_ArenaPushedRender)->Unit(benchmark::kMicrosecond);

// One blessing's "owned" going back and forth: one button's text and state.
void BM_BlessingsRefreshOneChange(benchmark::State& state) {
  MainActivity& a = *game().activity;
  // The text stops right before the value of "owned", so the two states differ in that one word
  // and the refresh has a single change to find.
  const std::string offer = R"({"entityId": "npc-monge", "role": "blessings", "gold": 100,
      "blessingCount": 1, "reductionPercent": 8, "blessings": [
      {"id": 1, "name": "Luz", "price": 500, "owned": )";
  const std::string rest = R"(}, {"id": 2, "name": "Terra", "price": 900},
      {"id": 3, "name": "Vento", "price": 1200}]})";
  const droid::JSONObject off(offer + "false" + rest);
  const droid::JSONObject on(offer + "true" + rest);
  orvek::MainActivityProbe::shops(a)->shop(off);
  droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
  bool owned = false;
  for (auto _ : state) {
    // The first argument is the state on screen, the second the one to show. The window opened
    // with off, so the first pass goes from off to on, the second from on to off; flipping owned
    // afterwards keeps the pair in step with the window.
    orvek::NpcWindow::refreshBlessings(&a, owned ? on : off, owned ? off : on);
    owned = !owned;
  }
  if (a.windowKey != "blessings") state.SkipWithError("the blessings window is not open");
  a.closeDialog();
  droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
}
BENCHMARK(BM_BlessingsRefreshOneChange)->Unit(benchmark::kMicrosecond);

}  // namespace
