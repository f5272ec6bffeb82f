// Reading and writing a game-state document of about 1 MiB, against
// RapidJSON's DOM reader and writer (default flags) and nlohmann::json on the
// same text in the same run.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "droid/data/json.h"

namespace {

// glibc gives the freed top of its heap back to the system once it passes
// its trim threshold, and raises that threshold once a large block mapped
// apart is freed. The peers free their memory after every read or write, so
// whether their next one took page faults again depended on which benchmark
// had run first (droid's 1 MiB texts raise the threshold): their figures
// moved with the order of the run. Here no freed memory goes back to the
// system, so every case finds its memory touched already.
[[maybe_unused]] const bool kHeapKept = [] {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  return true;
}();

// A deterministic state snapshot: a player section and a few thousand entity
// rows of mixed numbers, texts, flags and nested objects.
std::string makeDocument() {
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
  };
  const char* kinds[] = {"monster", "player", "npc", "projectile"};
  const char* names[] = {"Orc Chief",     "Lobo das Neves",  "Mago \\\"Cinzento\\\"",
                         "Árvore Antiga", "Dragão/Vermelho", "Slime"};
  std::string s;
  s.reserve(1100000);
  s += "{\"epoch\":7,\"sequence\":123456,\"floor\":2,\"player\":{\"id\":\"p1\",\"name\":\"Kaya\",";
  s += "\"level\":57,\"hp\":812.5,\"mana\":300,\"gold\":1234567890123,\"inventory\":[";
  for (int i = 0; i < 40; ++i) {
    if (i) s += ',';
    s += "{\"id\":" + std::to_string(1000 + i) + ",\"baseId\":\"item_" +
         std::to_string(next() % 500) + "\",\"quantity\":" + std::to_string(next() % 100) +
         ",\"container\":\"bag\",\"index\":" + std::to_string(i) + "}";
  }
  s += "]},\"entities\":[";
  for (int i = 0; s.size() < 1024 * 1024 - 400; ++i) {
    if (i) s += ',';
    const std::uint32_t r = next();
    s += "{\"id\":\"e" + std::to_string(i) + "\",\"kind\":\"" + kinds[r % 4] + "\",\"name\":\"" +
         names[(r >> 4) % 6] + "\",\"x\":" + std::to_string(next() % 4096) +
         ",\"y\":" + std::to_string(next() % 4096) + ",\"hp\":" + std::to_string(next() % 1000) +
         "." + std::to_string(next() % 100) + ",\"maxHp\":1000,\"dir\":" + std::to_string(r % 8) +
         ",\"moving\":" + ((r & 1) ? "true" : "false") +
         ",\"speed\":" + std::to_string(1 + next() % 3) +
         ".25,\"look\":{\"sheet\":" + std::to_string(next() % 64) +
         ",\"hue\":" + std::to_string(next() % 360) +
         ",\"saturation\":100,\"brightness\":" + std::to_string(50 + next() % 100) +
         "},\"effects\":[{\"id\":" + std::to_string(next() % 40) +
         ",\"left\":" + std::to_string(next() % 5000) +
         "}],\"title\":null,\"guild\":\"Os Lobos \\u00e7\"}";
  }
  s += "]}";
  return s;
}

const std::string& document() {
  static const std::string text = makeDocument();
  return text;
}

void setBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(document().size()));
}

void BM_ReadDroid(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    droid::JSONObject o(text);
    benchmark::DoNotOptimize(o);
  }
  setBytes(state);
}
BENCHMARK(BM_ReadDroid)->Unit(benchmark::kMillisecond);

void BM_ReadRapidJson(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse(text.c_str(), text.size());
    if (d.HasParseError()) state.SkipWithError("RapidJSON refused the document");
    benchmark::DoNotOptimize(d);
  }
  setBytes(state);
}
BENCHMARK(BM_ReadRapidJson)->Unit(benchmark::kMillisecond);

void BM_ReadNlohmann(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    nlohmann::json j = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(j);
  }
  setBytes(state);
}
BENCHMARK(BM_ReadNlohmann)->Unit(benchmark::kMillisecond);

void BM_ReadNlohmannOrdered(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(text);
    benchmark::DoNotOptimize(j);
  }
  setBytes(state);
}
BENCHMARK(BM_ReadNlohmannOrdered)->Unit(benchmark::kMillisecond);

void BM_WriteDroid(benchmark::State& state) {
  droid::JSONObject o(document());
  for (auto _ : state) {
    std::string out = o.toString();
    benchmark::DoNotOptimize(out);
  }
  setBytes(state);
}
BENCHMARK(BM_WriteDroid)->Unit(benchmark::kMillisecond);

void BM_WriteRapidJson(benchmark::State& state) {
  rapidjson::Document d;
  d.Parse(document().c_str(), document().size());
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    d.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
  setBytes(state);
}
BENCHMARK(BM_WriteRapidJson)->Unit(benchmark::kMillisecond);

void BM_WriteNlohmann(benchmark::State& state) {
  nlohmann::json j = nlohmann::json::parse(document());
  for (auto _ : state) {
    std::string out = j.dump();
    benchmark::DoNotOptimize(out);
  }
  setBytes(state);
}
BENCHMARK(BM_WriteNlohmann)->Unit(benchmark::kMillisecond);

void BM_WriteNlohmannOrdered(benchmark::State& state) {
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(document());
  for (auto _ : state) {
    std::string out = j.dump();
    benchmark::DoNotOptimize(out);
  }
  setBytes(state);
}
BENCHMARK(BM_WriteNlohmannOrdered)->Unit(benchmark::kMillisecond);

// Member lookups on objects of 8 to 40 members (the entity rows have 14), by
// `opt` of each present name and of an absent one, the way the game reads
// its rows.
void BM_LookupDroid(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  const char* common[] = {"id",    "kind",   "name",  "x",     "y",       "hp",     "maxHp",
                          "dir",   "moving", "speed", "look",  "effects", "title",  "guild",
                          "level", "mana",   "gold",  "floor", "owner",   "target", "state"};
  std::vector<std::string> names;
  for (int i = 0; i < members; ++i) {
    names.push_back(i < 21 ? std::string(common[i]) : "extraMember" + std::to_string(i));
  }
  std::vector<droid::JSONObject> rows;
  for (int r = 0; r < 64; ++r) {
    droid::JSONObject row;
    for (int i = 0; i < members; ++i) row.put(names[static_cast<std::size_t>(i)], r * 100 + i);
    rows.push_back(row);
  }
  names.push_back("absent");
  long long sum = 0;
  for (auto _ : state) {
    for (const droid::JSONObject& row : rows) {
      for (const std::string& name : names) sum += row.optLong(name, 0);
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(rows.size() * names.size()));
}
BENCHMARK(BM_LookupDroid)
    ->Arg(8)
    ->Arg(14)
    ->Arg(20)
    ->Arg(30)
    ->Arg(40)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
