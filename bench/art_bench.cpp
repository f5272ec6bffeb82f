// Character and item art: recolouring one 48 x 80 block (3840 pixels) and a
// block cache hit over the generated sheet in a signed store; laying out
// names in the name font; speech lookups and intake; dyeing a picture.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "game/art/CharacterArt.h"
#include "game/art/NameFont.h"
#include "game/art/OutfitMaterial.h"
#include "game/art/OverheadSpeech.h"
#include "game/common/Json.h"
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

// 500 names of twelve letters: codes and width of each.
void BM_NameLayout(benchmark::State& state) {
  const std::string dir = std::string(ORVEK_SOURCE_DIR) + "/assets/";
  auto atlas = droid::BitmapFactory::decodeFile(dir + orvek::NameFont::TEXTURE);
  std::vector<int> pixels(static_cast<size_t>(atlas->getWidth()) * atlas->getHeight());
  atlas->getPixels(pixels.data(), 0, atlas->getWidth(), 0, 0, atlas->getWidth(),
                   atlas->getHeight());
  const orvek::NameFont font(
      droid::Files::readString(droid::File(dir + orvek::NameFont::DESCRIPTOR)), pixels,
      atlas->getWidth(), atlas->getHeight());
  std::vector<std::string> names;
  for (int i = 0; i < 500; ++i) names.push_back("Aventureir\u00e3" + std::to_string(i % 10));
  for (auto _ : state) {
    int total = 0;
    for (const auto& name : names) total += font.width(orvek::NameFont::cp1252(name));
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_NameLayout);

droid::JSONObject chatState(int first, int count) {
  droid::JSONArray messages;
  for (int i = first; i < first + count; ++i) {
    messages.put(orvek::Json::obj("id", "m" + std::to_string(i), "senderId",
                                  "p" + std::to_string(i % 200), "channel", "local", "text",
                                  "hello there, anyone selling a good sword today?"));
  }
  return orvek::Json::obj("social", orvek::Json::obj("messages", messages));
}

// 200 lookups of players' bubbles, half of them speaking.
void BM_SpeechLookups(benchmark::State& state) {
  orvek::OverheadSpeech speech;
  speech.accept(chatState(0, 0), false, 0);
  speech.accept(chatState(0, 100), false, 10);
  std::vector<std::string> keys;
  for (int i = 0; i < 200; ++i) keys.push_back("p" + std::to_string(i));
  for (auto _ : state) {
    int found = 0;
    for (const auto& key : keys) found += speech.speech(key, 20) != nullptr;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_SpeechLookups);

// A state of 100 new messages taken in (wrapping each).
void BM_SpeechAccept(benchmark::State& state) {
  orvek::OverheadSpeech speech;
  speech.accept(chatState(0, 0), false, 0);
  int next = 0;
  std::vector<droid::JSONObject> states;
  for (int i = 0; i < 64; ++i) states.push_back(chatState(i * 100, 100));
  for (auto _ : state) {
    speech.accept(states[static_cast<size_t>(next++ % 64)], false, 10);
  }
}
BENCHMARK(BM_SpeechAccept);

// Dyeing a 1024 x 1024 picture (decoded from its verified content file).
void BM_Dye1024(benchmark::State& state) {
  auto picture = droid::Bitmap::createBitmap(1024, 1024, droid::Bitmap::ARGB_8888);
  picture->eraseColor(static_cast<int>(0xFF806040u));
  std::vector<uint8_t> png;
  picture->compressToBytes(droid::Bitmap::PNG, 100, png);
  orvek::test::ContentStore store;
  store.put("/outfits/coat.png", png);
  auto updater = store.install();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        orvek::OutfitMaterial::decode(updater, "/outfits/coat.png#dye=210,0.5,1.2"));
  }
}
BENCHMARK(BM_Dye1024);

}  // namespace
