// The sound cue policy's `accept` on a busy state: 200 combat events, every
// one already sounded, with the policy remembering its whole bound of 4096
// keys. The peer is the same walk over the events with the keys kept in a
// plain list and searched from the front, as a policy without the hashed
// index would.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "droid/data/json.h"
#include "game/audio/NativeSoundPolicy.h"
#include "game/common/Json.h"

namespace {

using orvek::Json;
using orvek::NativeSoundPolicy;

constexpr int kEvents = 200;

droid::JSONObject busyState() {
  droid::JSONArray events;
  for (int i = 0; i < kEvents; ++i) {
    droid::JSONObject event;
    event.put("id", "e" + std::to_string(i));
    event.put("type", "damage");
    event.put("skillId", "$monster:rat");
    event.put("sourceId", "m" + std::to_string(i % 20));
    event.put("execution", i + 1);
    events.put(event);
  }
  droid::JSONObject state;
  state.put("player", droid::JSONObject(R"({"id":"me"})"));
  state.put("combatEvents", events);
  return state;
}

// The policy with the state's keys remembered, topped up to the bound with
// keys of events long gone.
NativeSoundPolicy warmPolicy(const droid::JSONObject& state) {
  NativeSoundPolicy policy{droid::JSONObject("{}")};
  policy.accept(state, true);
  for (size_t i = 0; policy.seenKeys.size() < NativeSoundPolicy::kRemembered; ++i) {
    policy.first("combat:old" + std::to_string(i));
  }
  return policy;
}

void BM_PolicyAccept(benchmark::State& run) {
  const droid::JSONObject state = busyState();
  NativeSoundPolicy policy = warmPolicy(state);
  for (auto _ : run) {
    std::vector<std::string> cues = policy.accept(state, false);
    benchmark::DoNotOptimize(cues);
  }
  run.SetItemsProcessed(run.iterations() * kEvents);
}
BENCHMARK(BM_PolicyAccept);

void BM_LinearSearchPeer(benchmark::State& run) {
  const droid::JSONObject state = busyState();
  const NativeSoundPolicy warm = warmPolicy(state);
  std::vector<std::string> seen(warm.seenKeys.begin(), warm.seenKeys.end());
  for (auto _ : run) {
    int fresh = 0;
    for (const droid::JSONObject& event : Json::list(Json::array(state, "combatEvents"))) {
      const std::string key = "combat:" + Json::text(event, "id");
      if (std::find(seen.begin(), seen.end(), key) == seen.end()) ++fresh;
    }
    benchmark::DoNotOptimize(fresh);
  }
  run.SetItemsProcessed(run.iterations() * kEvents);
}
BENCHMARK(BM_LinearSearchPeer);

}  // namespace
