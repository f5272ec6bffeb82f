// Times the UTF-16-indexed string operations on a 1 MiB text, pure ASCII and
// mixed (Portuguese text with accents, CJK and emoji every few lines).
#include <benchmark/benchmark.h>

#include <string>

#include "droid/lang/jstr.h"

namespace {

// Runs length, search, substring, charAt and hash calls over two texts of exactly kSize bytes, one
// ASCII and one mixed. Each benchmark picks its text through text(), with argument 0 for ASCII and
// 1 for mixed. Byte rates are worked out from UTF-8 sizes, while the indexes passed in count
// UTF-16 units.
constexpr size_t kSize = 1 << 20;

// The first call builds both texts, whichever is asked for; later calls hand out the same two
// strings.
const std::string& text(bool mixed) {
  static const std::string ascii = [] {
    std::string s;
    const std::string line = "The quick brown fox jumps over the lazy dog near the river bank.\n";
    while (s.size() + line.size() <= kSize) s += line;
    // The line is 65 bytes, so 16131 copies fill 1048515 bytes and 61 x's make up the rest.
    s.append(kSize - s.size(), 'x');
    return s;
  }();
  static const std::string other = [] {
    std::string s;
    const std::string lines[] = {
        "A ra\xC3\xA7\xC3\xA3o do her\xC3\xB3i est\xC3\xA1 na mochila, n\xC3\xA3o no ba\xC3\xBA.\n",
        "Voc\xC3\xAA recebeu 12 moedas de ouro e uma po\xC3\xA7\xC3\xA3o m\xC3\xA1gica.\n",
        "\xE5\xAE\x9D\xE7\xAE\xB1 \xF0\x9F\x98\x80 \xF0\x9F\x8E\x89 guild chat: boa sorte!\n",
    };
    // The lines take 52, 55 and 40 bytes, so a reserve of 80 keeps the text within kSize and the
    // subtraction below from wrapping around. One round of three is 147 bytes but 129 UTF-16
    // units, so an index here is not a byte offset.
    for (size_t i = 0; s.size() + 80 <= kSize; ++i) s += lines[i % 3];
    s.append(kSize - s.size(), 'x');
    return s;
  }();
  return mixed ? other : ascii;
}

void BM_Length(benchmark::State& state) {
  const std::string& t = text(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(droid::jstr::length(t));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_Length)->ArgName("mixed")->Arg(0)->Arg(1);

void BM_IndexOfCharAbsent(benchmark::State& state) {
  const std::string& t = text(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(droid::jstr::indexOf(t, u'#', 10));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_IndexOfCharAbsent)->ArgName("mixed")->Arg(0)->Arg(1);

void BM_IndexOfStringAtEnd(benchmark::State& state) {
  // A copy, since the needle is appended and the shared text must stay as it is.
  std::string t = text(state.range(0) != 0);
  t += "needle";
  for (auto _ : state) benchmark::DoNotOptimize(droid::jstr::indexOf(t, "needle", 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_IndexOfStringAtEnd)->ArgName("mixed")->Arg(0)->Arg(1);

void BM_SubstringMiddle(benchmark::State& state) {
  const std::string& t = text(state.range(0) != 0);
  const int half = droid::jstr::length(t) / 2;
  for (auto _ : state) benchmark::DoNotOptimize(droid::jstr::substring(t, half, half + 1000));
  // Counts the half of the text that lies before the substring; the 1000 units taken are left out.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size() / 2));
}
BENCHMARK(BM_SubstringMiddle)->ArgName("mixed")->Arg(0)->Arg(1);

void BM_SubstringTail(benchmark::State& state) {
  const std::string& t = text(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(droid::jstr::substring(t, 1));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_SubstringTail)->ArgName("mixed")->Arg(0)->Arg(1);

void BM_CharAtEnd(benchmark::State& state) {
  const std::string& t = text(state.range(0) != 0);
  // The highest valid index, which falls on one of the x's that pad both texts.
  const int last = droid::jstr::length(t) - 1;
  for (auto _ : state) benchmark::DoNotOptimize(droid::jstr::charAt(t, last));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_CharAtEnd)->ArgName("mixed")->Arg(0)->Arg(1);

void BM_HashCode(benchmark::State& state) {
  const std::string& t = text(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(droid::jstr::hashCode(t));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_HashCode)->ArgName("mixed")->Arg(0)->Arg(1);

}  // namespace
