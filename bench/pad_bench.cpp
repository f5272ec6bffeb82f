// One changed controller snapshot through PadInput::update and the router
// of the default profile, as the game's controller bridge hands them on: a
// button that goes down or up, and a left stick turning through its
// directions. Allocations per snapshot are counted by a replaced operator
// new, after a warm-up.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/counting_new.h"
#include "game/pad/PadInput.h"
#include "game/pad/PadModel.h"

namespace {

using orvek::PadInput;
namespace pm = orvek::PadModel;
using State = droid::GameControllerState;

// Counts its calls.
struct Output : pm::Router::Output {
  void run(const std::string& action) override { runs += !action.empty(); }
  void steer(const std::string&) override { ++steers; }
  long runs = 0, steers = 0;
};

// Routes edges and stick directions, as the bridge does.
struct Bridge : PadInput::Listener {
  explicit Bridge(pm::Router& router) : router(router) {}
  void padConnection(const std::string&, const std::string&, bool) override {}
  void padEdge(const std::string&, const std::string& control, const std::string& alternative,
               bool down, int64_t t) override {
    const std::string& name = router.resolve(control, alternative);
    down ? router.press(name, t) : router.release(name, t);
  }
  void padStick(const std::string&, const std::string& whole, const std::string& direction,
                int64_t) override {
    router.stick(whole, direction);
  }
  void padValues(const std::string&) override { ++values; }
  pm::Router& router;
  long values = 0;
};

// A mapped controller as the platform reports one: an SDL GUID as its id,
// 15 raw buttons (the first ten standing for standard ones), six axes of
// two halves each.
State controller() {
  State s;
  s.id = "030000005e0400008e02000014010000";
  s.name = "Xbox 360 Controller";
  s.family = "xbox";
  s.connection = "usb";
  s.vendorId = 0x045E;
  s.connected = true;
  s.mapped = true;
  s.hasButton.fill(true);
  s.hasButton[10] = false;
  s.hasAxis.fill(true);
  for (int i = 0; i < 15; ++i)
    s.raw.push_back({"B" + std::to_string(i + 1), i < 10 ? State::BUTTON_NAMES[i] : "", false, 0});
  for (int k = 0; k < 6; ++k) {
    s.raw.push_back({"A" + std::to_string(k + 1) + "-", "", true, 0});
    s.raw.push_back({"A" + std::to_string(k + 1) + "+", "", true, 0});
  }
  return s;
}

struct Road {
  Road() : router(&output), bridge(router), input(&bridge) {
    profile = config.current();
    router.apply(profile);
    input.update(state, 0, &profile, nullptr);
  }
  pm::Config config = pm::defaults();
  pm::Profile profile;
  Output output;
  pm::Router router;
  Bridge bridge;
  PadInput input;
  State state = controller();
};

// "south" goes down and up on alternate snapshots, 100 ms apart.
void BM_ButtonSnapshot(benchmark::State& bench) {
  Road road;
  int64_t t = 1000;
  auto step = [&] {
    road.state.buttons[0] = !road.state.buttons[0];
    road.state.raw[0].value = road.state.buttons[0] ? 1.0f : 0.0f;
    road.input.update(road.state, t += 100, &road.profile, nullptr);
  };
  for (int i = 0; i < 64; ++i) step();
  const long long before = allocations.load();
  for (auto _ : bench) step();
  countAllocations(bench, before);
  bench.counters["runs"] =
      benchmark::Counter(static_cast<double>(road.output.runs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ButtonSnapshot);

// The left stick (and its axis halves) moves through eight positions: up,
// centre, right, centre, down, ... so that every snapshot makes edges and
// a new heading.
void BM_StickSnapshot(benchmark::State& bench) {
  Road road;
  const float positions[8][2] = {{0, -0.9f}, {0, 0}, {0.9f, 0},  {0, 0},
                                 {0, 0.9f},  {0, 0}, {-0.9f, 0}, {0, 0}};
  int64_t t = 1000;
  int n = 0;
  auto step = [&] {
    const float* p = positions[n++ % 8];
    road.state.axes[State::kLeftX] = p[0];
    road.state.axes[State::kLeftY] = p[1];
    road.state.raw[15].value = p[0] < 0 ? -p[0] : 0;
    road.state.raw[16].value = p[0] > 0 ? p[0] : 0;
    road.input.update(road.state, t += 16, &road.profile, nullptr);
  };
  for (int i = 0; i < 64; ++i) step();
  const long long before = allocations.load();
  for (auto _ : bench) step();
  countAllocations(bench, before);
  bench.counters["steers"] = benchmark::Counter(static_cast<double>(road.output.steers),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StickSnapshot);

}  // namespace
