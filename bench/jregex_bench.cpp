// Regular-expression throughput over a 1 MiB text. Matchers accept at most
// kMaxInputLength units, so the text is searched in chunks of 8 KiB (ASCII, one
// unit per byte) cut at line ends, the way a caller has to.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "droid/lang/jregex.h"

namespace {

using droid::jregex::Matcher;
using droid::jregex::Pattern;

// About 1 MiB of log-like lines; every 16th line carries an error code.
const std::string& text() {
  static const std::string t = [] {
    std::string s;
    unsigned seed = 12345;
    for (int line = 0; s.size() < (1u << 20); ++line) {
      s += "player ";
      for (int w = 0; w < 6; ++w) {
        seed = seed * 1103515245u + 12345u;
        const int len = 2 + static_cast<int>((seed >> 16) % 8);
        for (int c = 0; c < len; ++c) s += static_cast<char>('a' + ((seed >> (c + 3)) % 26));
        s += ' ';
      }
      if (line % 16 == 0) s += "error " + std::to_string(line) + ' ';
      s += "ok\n";
    }
    return s;
  }();
  return t;
}

const std::vector<std::string>& chunks() {
  static const std::vector<std::string> c = [] {
    std::vector<std::string> out;
    const std::string& t = text();
    std::size_t at = 0;
    while (at < t.size()) {
      std::size_t end = std::min(t.size(), at + 8192);
      if (end < t.size()) end = t.rfind('\n', end) + 1;
      out.push_back(t.substr(at, end - at));
      at = end;
    }
    return out;
  }();
  return c;
}

void findAll(benchmark::State& state, const char* regex) {
  const Pattern pattern = Pattern::compile(regex, 0);
  std::int64_t matches = 0;
  for (auto _ : state) {
    for (const std::string& chunk : chunks()) {
      Matcher m = pattern.matcher(chunk);
      while (m.find()) ++matches;
    }
  }
  benchmark::DoNotOptimize(matches);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
  state.counters["finds"] =
      benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kIsRate);
}

// Few matches: the cost is the engine's scan.
void BM_FindSparse(benchmark::State& state) { findAll(state, "error (\\d+)"); }
BENCHMARK(BM_FindSparse)->Unit(benchmark::kMillisecond);

// A match every few characters: the cost per find dominates.
void BM_FindDense(benchmark::State& state) { findAll(state, "\\w+"); }
BENCHMARK(BM_FindDense)->Unit(benchmark::kMillisecond);

// The one-character split path over the whole text, without the engine.
void BM_SplitLines(benchmark::State& state) {
  std::size_t pieces = 0;
  for (auto _ : state) pieces += droid::jstr::split(text(), "\n", 0).size();
  benchmark::DoNotOptimize(pieces);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);

// A cached compilation and one short match, as jstr::matches does per call.
void BM_MatchesShort(benchmark::State& state) {
  bool all = true;
  for (auto _ : state) all &= droid::jstr::matches("player123", "[a-z]+\\d+");
  benchmark::DoNotOptimize(all);
}
BENCHMARK(BM_MatchesShort);

}  // namespace
