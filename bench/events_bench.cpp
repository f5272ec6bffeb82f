// The event intake and the event texts on the real game activity at
// 1280 x 720: one state's "events" of 100 rows of which 5 are new (the
// server keeps its recent rows in every state; the new ones carry no
// feedback, so the notice's drawing stays out of the figure), and the text
// of a 200-character "info" event that no pattern matches. Allocations are
// counted by a replaced operator new.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/counting_new.h"
#include "bench/support/game_activity.h"
#include "droid/lang/system.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/support/content_store.h"
#include "support/temp_dir.h"

namespace {

using orvek::Json;
using orvek::MainActivity;

constexpr int kRows = 100;
constexpr int kNew = 5;

struct Game {
  Game() {
    droid::SystemClock::setUptimeForTesting(1000000);
    bench_support::typefacesOnHost();
    MainActivity::Setup setup;
    setup.updater = store.install();
    activity = bench_support::startActivity(std::move(setup));
    activity->i18n->setLanguage("en");
  }

  testing_support::PrivateDataHome home{"orvek-events-bench-data"};
  bench_support::InstallFolder install{"orvek-events-bench"};
  orvek::test::ContentStore store;
  std::shared_ptr<MainActivity> activity;
};

Game& game() {
  static Game* made = new Game();
  return *made;
}

// A state whose "events" hold the rows first .. first + 99, rising ids.
droid::JSONObject window(long long first) {
  droid::JSONArray rows;
  for (long long id = first; id < first + kRows; ++id) {
    rows.put(
        Json::obj("id", id, "type", "info", "text", "Evento " + std::to_string(id) + " no campo."));
  }
  return Json::obj("events", rows);
}

void BM_AcceptEventsFiveNewOfHundred(benchmark::State& state) {
  MainActivity& a = *game().activity;
  long long first = 1;
  orvek::MainActivityProbe::acceptEvents(a, window(first), true);
  // The next state is made outside the timing; only the intake's own
  // allocations count.
  long long taken = 0;
  for (auto _ : state) {
    state.PauseTiming();
    first += kNew;
    const droid::JSONObject next = window(first);
    state.ResumeTiming();
    const long long at = allocations.load();
    orvek::MainActivityProbe::acceptEvents(a, next, false);
    taken += allocations.load() - at;
    benchmark::DoNotOptimize(orvek::MainActivityProbe::takenEvents(a).size());
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(taken), benchmark::Counter::kAvgIterations);
  if (orvek::MainActivityProbe::takenEvents(a).count(std::to_string(first + kRows - 1)) != 1) {
    state.SkipWithError("the newest row was not taken");
  }
}
BENCHMARK(BM_AcceptEventsFiveNewOfHundred)->Unit(benchmark::kMicrosecond);

void BM_EventTextInfoMatchingNothing(benchmark::State& state) {
  MainActivity& a = *game().activity;
  std::string text;
  while (text.size() < 200) text += "Nada acontece aqui hoje. ";
  text.resize(200);
  const droid::JSONObject row = Json::obj("id", 1, "type", "info", "text", text);
  const droid::Obj event(row);
  if (orvek::MainActivityProbe::eventText(a, event) != text)
    state.SkipWithError("the text did not come back unchanged");
  const long long before = allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(orvek::MainActivityProbe::eventText(a, event));
  countAllocations(state, before);
}
BENCHMARK(BM_EventTextInfoMatchingNothing)->Unit(benchmark::kMicrosecond);

}  // namespace
