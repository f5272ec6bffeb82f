// The reader's per-frame work on the game connection: decoding a payload and
// merging a delta into the stored state. msgpack-c++'s `unpack` decodes the
// same bytes in the same run as the peer.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <msgpack.hpp>
#include <string>
#include <vector>

#include "game/common/Json.h"
#include "game/net/Protocol2.h"
#include "game/net/Wire.h"

namespace {

// glibc gives the freed top of its heap back to the system once it passes
// its trim threshold, and maps large blocks apart, unmapping them when they
// are freed. msgpack-c++ frees its zone after every decode, so whether its
// next decode took page faults again depended on what the benchmarks before
// it had left in the heap: its figure moved with the order of the run. Here
// no freed memory goes back to the system, so both decoders find their
// memory touched already, whatever ran first.
[[maybe_unused]] const bool kHeapKept = [] {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  return true;
}();

droid::JSONObject entity(int i) {
  return orvek::Json::obj("id", "e" + std::to_string(i), "x", i % 97, "y", i % 89, "hp", 100,
                          "name", "Criatura " + std::to_string(i), "speed", 1.25);
}

droid::JSONObject bigState(int rows) {
  droid::JSONArray entities;
  for (int i = 0; i < rows; ++i) entities.put(droid::Obj(entity(i)));
  droid::JSONObject state = orvek::Json::obj("time", 100.0, "map", orvek::Json::obj("name", "m"),
                                             "player", orvek::Json::obj("hp", 10));
  state.put("entities", droid::Obj(entities));
  return state;
}

// A delta touching 50 rows: 20 changed, 10 removed, 20 new.
droid::JSONObject delta50() {
  droid::JSONArray upsert, remove;
  for (int i = 0; i < 20; ++i) {
    upsert.put(droid::Obj(orvek::Json::obj("id", "e" + std::to_string(i * 250), "set",
                                           orvek::Json::obj("hp", 50, "x", 3))));
  }
  for (int i = 0; i < 20; ++i) {
    upsert.put(droid::Obj(
        orvek::Json::obj("id", "n" + std::to_string(i), "set", orvek::Json::obj("hp", 1))));
  }
  for (int i = 0; i < 10; ++i) remove.put(droid::Obj("e" + std::to_string(i * 250 + 1)));
  droid::JSONObject ops;
  ops.put("upsert", droid::Obj(upsert));
  ops.put("remove", droid::Obj(remove));
  return orvek::Json::obj("time", 100.02, "entities", ops);
}

std::vector<uint8_t> payloadOf(const droid::JSONObject& message) {
  std::vector<uint8_t> frame = orvek::Wire::frame(16, message);
  return std::vector<uint8_t>(frame.begin() + 6, frame.end());
}

void BM_DeltaDecodeAndMerge(benchmark::State& bench) {
  const droid::JSONObject base = bigState(static_cast<int>(bench.range(0)));
  const std::vector<uint8_t> payload =
      payloadOf(orvek::Json::obj("epoch", "e", "sequence", 2, "delta", true, "state", delta50()));
  for (auto _ : bench) {
    droid::JSONObject state = orvek::Json::copy(base);
    const droid::JSONObject message = orvek::Wire::unpack(payload);
    orvek::Protocol2::applyDelta(state, message.getJSONObject("state"));
    benchmark::DoNotOptimize(state);
  }
  bench.counters["payload_bytes"] = static_cast<double>(payload.size());
}
// The same 50-row delta against 5,000 and 50,000 rows held.
BENCHMARK(BM_DeltaDecodeAndMerge)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// Deltas one after another, each merged into the state the one before left
// (the row index carried along), 50 rows touched each time: 10 changed, the
// 20 oldest removed, 20 new, so that the state keeps its size. The payloads
// are made beforehand; an iteration runs the whole chain from the base.
constexpr int kChainedDeltas = 3000;

void BM_ChainedDeltas(benchmark::State& bench) {
  const int rows = static_cast<int>(bench.range(0));
  const droid::JSONObject base = bigState(rows);
  std::vector<std::vector<uint8_t>> payloads;
  payloads.reserve(kChainedDeltas);
  std::vector<std::string> alive;
  for (int i = 0; i < rows; ++i) alive.push_back("e" + std::to_string(i));
  size_t oldest = 0;
  for (int k = 0; k < kChainedDeltas; ++k) {
    droid::JSONArray upsert, remove;
    const size_t live = alive.size() - oldest;
    for (int i = 0; i < 10; ++i) {
      const std::string& id =
          alive[oldest + 20 + (static_cast<size_t>(k) * 7919u + i * 997u) % (live - 20)];
      upsert.put(droid::Obj(orvek::Json::obj("id", id, "set", orvek::Json::obj("hp", k % 100))));
    }
    for (int i = 0; i < 20; ++i) remove.put(droid::Obj(alive[oldest++]));
    for (int i = 0; i < 20; ++i) {
      alive.push_back("g" + std::to_string(k) + "_" + std::to_string(i));
      upsert.put(droid::Obj(
          orvek::Json::obj("id", alive.back(), "set", orvek::Json::obj("hp", 1, "x", i))));
    }
    droid::JSONObject ops;
    ops.put("upsert", droid::Obj(upsert));
    ops.put("remove", droid::Obj(remove));
    payloads.push_back(payloadOf(orvek::Json::obj("epoch", "e", "sequence", k + 2, "delta", true,
                                                  "state", orvek::Json::obj("entities", ops))));
  }
  // The first delta on the base indexes its rows, once for all repetitions.
  orvek::Protocol2::applyRows(
      base.getJSONArray("entities"),
      orvek::Wire::unpack(payloads[0]).getJSONObject("state").get("entities"));
  for (auto _ : bench) {
    droid::JSONObject state = orvek::Json::copy(base);
    for (const std::vector<uint8_t>& payload : payloads) {
      const droid::JSONObject message = orvek::Wire::unpack(payload);
      orvek::Protocol2::applyDelta(state, message.getJSONObject("state"));
    }
    benchmark::DoNotOptimize(state);
  }
  // The time of one delta.
  bench.counters["per_delta"] =
      benchmark::Counter(static_cast<double>(bench.iterations()) * kChainedDeltas,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The same chain against 5,000 and 50,000 rows held.
BENCHMARK(BM_ChainedDeltas)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// About 1 MiB of MessagePack: entities until the payload passes 1 MiB.
const std::vector<uint8_t>& fullStatePayload(int* rowsOut = nullptr) {
  static int rows = 1000;
  static const std::vector<uint8_t> payload = [] {
    std::vector<uint8_t> bytes;
    for (;;) {
      bytes = payloadOf(orvek::Json::obj("epoch", "e", "sequence", 1, "state", bigState(rows)));
      if (bytes.size() >= (1u << 20)) return bytes;
      rows = static_cast<int>(rows * 1.2);
    }
  }();
  if (rowsOut) *rowsOut = rows;
  return payload;
}

void BM_FullStateDecode1MiB(benchmark::State& bench) {
  int rows = 0;
  const std::vector<uint8_t>& payload = fullStatePayload(&rows);
  // One decode first, as the peer's, so that no measured one takes its
  // memory for the first time.
  benchmark::DoNotOptimize(orvek::Wire::unpack(payload));
  for (auto _ : bench) {
    droid::JSONObject message = orvek::Wire::unpack(payload);
    benchmark::DoNotOptimize(message);
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) *
                          static_cast<int64_t>(payload.size()));
  bench.counters["rows"] = rows;
  bench.counters["payload_bytes"] = static_cast<double>(payload.size());
}
BENCHMARK(BM_FullStateDecode1MiB)->Unit(benchmark::kMillisecond);

// The peer: msgpack-c++ unpacking the same bytes into its own object tree.
void BM_FullStateDecode1MiBMsgpack(benchmark::State& bench) {
  const std::vector<uint8_t>& payload = fullStatePayload();
  benchmark::DoNotOptimize(
      msgpack::unpack(reinterpret_cast<const char*>(payload.data()), payload.size()).get());
  for (auto _ : bench) {
    msgpack::object_handle handle =
        msgpack::unpack(reinterpret_cast<const char*>(payload.data()), payload.size());
    benchmark::DoNotOptimize(handle.get());
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) *
                          static_cast<int64_t>(payload.size()));
}
BENCHMARK(BM_FullStateDecode1MiBMsgpack)->Unit(benchmark::kMillisecond);

void BM_FullStatePresent(benchmark::State& bench) {
  const droid::JSONObject state = bigState(5000);
  for (auto _ : bench) {
    droid::JSONObject copy = orvek::Json::copy(state);
    copy.put("player", droid::Obj(orvek::Json::copy(orvek::Json::object(state, "player"))));
    benchmark::DoNotOptimize(orvek::Protocol2::present(copy));
  }
}
BENCHMARK(BM_FullStatePresent)->Unit(benchmark::kMicrosecond);

}  // namespace
