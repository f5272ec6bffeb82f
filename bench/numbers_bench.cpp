// Times the number conversions over a fixed set of game-like doubles (prices,
// coordinates, ratios, large counters): shortest and exact decimals, the
// platform text of a double, parsing it back, and format-string output.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "droid/data/format.h"
#include "droid/lang/numbers.h"
#include "droid/lang/text.h"

namespace {

// Makes 4096 doubles once from a fixed seed, so that the benchmarks on doubles all work on the
// same numbers. texts() turns them into strings for parsing back, and run() loops over them for
// the conversions to text. Both lists are fetched before the timed loops, which keeps their making
// out of the figures. Integer parsing has its own short list.
const std::vector<double>& values() {
  static const std::vector<double> v = [] {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> out;
    for (int i = 0; i < 4096; ++i) {
      switch (i % 4) {
        case 0:
          // Whole cents from 0 to 99999, divided by 100: 12345 gives 123.45, which a double can
          // only approximate, so its exact decimal is much longer than its shortest.
          out.push_back(static_cast<double>(random() % 100000) / 100);  // prices
          break;
        case 1:
          out.push_back(unit(random) * 2048);  // coordinates
          break;
        case 2:
          out.push_back(unit(random));  // ratios
          break;
        default:
          // At most 9999999999, past the 32-bit range but below 2^53, so the cast to double loses
          // nothing.
          out.push_back(static_cast<double>(random() % 10000000000ULL));  // counters
          break;
      }
    }
    return out;
  }();
  return v;
}

const std::vector<std::string>& texts() {
  static const std::vector<std::string> t = [] {
    std::vector<std::string> out;
    for (double v : values()) out.push_back(droid::jstr::valueOf(v));
    return out;
  }();
  return t;
}

template <typename F>
void run(benchmark::State& state, F f) {
  const auto& v = values();
  for (auto _ : state) {
    for (double x : v) benchmark::DoNotOptimize(f(x));
  }
  // An iteration converts the whole list, so it counts as 4096 items and the rate is per number.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * v.size()));
}

void BM_ShortestDecimal(benchmark::State& state) {
  run(state, [](double x) { return droid::core::shortestDecimal(x); });
}
BENCHMARK(BM_ShortestDecimal);

void BM_ExactDecimal(benchmark::State& state) {
  run(state, [](double x) { return droid::core::exactDecimal(x); });
}
BENCHMARK(BM_ExactDecimal);

void BM_ValueOfDouble(benchmark::State& state) {
  run(state, [](double x) { return droid::jstr::valueOf(x); });
}
BENCHMARK(BM_ValueOfDouble);

void BM_ParseDouble(benchmark::State& state) {
  const auto& t = texts();
  for (auto _ : state) {
    for (const std::string& s : t) benchmark::DoNotOptimize(droid::jstr::parseDouble(s));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_ParseDouble);

void BM_ParseInt(benchmark::State& state) {
  // Includes zero, a leading plus and the lowest 32-bit int, whose digits without the sign would
  // overflow an int.
  const std::vector<std::string> t = {"0", "42", "-2147483648", "123456", "+77", "99999"};
  for (auto _ : state) {
    for (const std::string& s : t) benchmark::DoNotOptimize(droid::jstr::parseInt(s, 10));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_ParseInt);

void BM_NumberFormat(benchmark::State& state) {
  const droid::Locale pt("pt-BR");
  run(state, [&pt](double x) {
    // Made anew for each value, so the time includes getting and setting up the formatter; only
    // the locale is reused.
    droid::NumberFormat f = droid::NumberFormat::getNumberInstance(pt);
    f.setMaximumFractionDigits(2);
    return f.format(x);
  });
}
BENCHMARK(BM_NumberFormat);

void BM_FormatFixed(benchmark::State& state) {
  const droid::Locale pt("pt-BR");
  run(state, [&pt](double x) { return droid::jstr::formatv(pt, "R$ %,.2f", {x}); });
}
BENCHMARK(BM_FormatFixed);

}  // namespace
