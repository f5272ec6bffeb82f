// Character art: recolouring one 48 x 80 block (3840 pixels) and a block
// cache hit, over the generated character sheet installed in a signed store.

#include <benchmark/benchmark.h>

#include <vector>

#include "game/art/CharacterArt.h"
#include "game/support/content_store.h"

namespace {

std::vector<uint8_t> generatedSheet() {
  const auto bytes = orvek::test::fixtureBytes("game-assets/characters/bodies.webp");
  int w = 0, h = 0;
  return orvek::CharacterPack::decode(bytes.data(), bytes.size(), w, h);
}

void BM_RecolorBlock(benchmark::State& state) {
  const std::vector<uint8_t> sheet = generatedSheet();
  const std::vector<uint8_t> block =
      orvek::CharacterPack::block(sheet, {5, 0, 100, 100}, 12);  // identity: the raw bytes
  std::vector<uint8_t> work(block.size());
  for (auto _ : state) {
    work = block;
    orvek::CharacterPack::recolor(work.data(), orvek::CharacterPack::BLOCK_PIXELS, 137, 140, 120);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * orvek::CharacterPack::BLOCK_PIXELS);
}
BENCHMARK(BM_RecolorBlock);

void BM_CacheHit(benchmark::State& state) {
  orvek::test::ContentStore store;
  store.putFixture("/game-assets/characters/bodies.webp");
  orvek::CharacterArt art(store.install(), orvek::test::catalog().getJSONObject("characters"));
  // A full cache, with the looked-up entry in the middle of the recency list.
  for (int i = 0; i < 512; ++i) art.block({i % 12, i / 12, 100, 100});
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(art.block({i % 12, 20 + i / 12 % 10, 100, 100}));
    ++i;
  }
}
BENCHMARK(BM_CacheHit);

}  // namespace
