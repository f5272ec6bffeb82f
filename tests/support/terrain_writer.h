#pragma once
// Writes terrain files in the "OVT1" layout: the header (magic, chunk edge 8,
// layer names, roof layers), the chunk index sorted by key as signed 32-bit
// integers, then the chunk bodies (three cell masks, roof entries, tile
// records), gzip-compressed as a whole. The terrain generator and the tests
// share it; the tests also spoil the bytes to build malformed files.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "droid/data/streams.h"
#include "droid/data/zip.h"

namespace terrain_writer {

struct Record {
  int cell;
  int layer;
  int64_t gid;  // written as its low 32 bits
};

struct Chunk {
  uint64_t navigable = 0, blocking = 0, doors = 0;
  std::vector<std::pair<int, int32_t>> roofs;  // (cell, roof id)
  std::vector<Record> records;                 // kept sorted by cell, stable
};

inline int32_t chunkKey(int floor, int chunkX, int chunkY) {
  return static_cast<int32_t>(static_cast<uint32_t>(floor) << 24 |
                              static_cast<uint32_t>(chunkY) << 12 | static_cast<uint32_t>(chunkX));
}
inline int cellOf(int x, int y) { return 8 * (y % 8) + x % 8; }

class Writer {
 public:
  std::vector<std::string> layers;
  std::vector<int> roofLayers;
  std::map<int32_t, Chunk> chunks;  // ordered by key as a signed integer

  // The layer index of a name, added on first use.
  int layer(const std::string& name) {
    const auto at = std::find(layers.begin(), layers.end(), name);
    if (at != layers.end()) return static_cast<int>(at - layers.begin());
    layers.push_back(name);
    return static_cast<int>(layers.size()) - 1;
  }
  Chunk& chunk(int floor, int x, int y) { return chunks[chunkKey(floor, x / 8, y / 8)]; }

  // A tile record; records of a cell keep the order in which they are added.
  void tile(int floor, int x, int y, const std::string& layerName, int64_t gid) {
    const int index = layer(layerName);
    Chunk& c = chunk(floor, x, y);
    const int cell = cellOf(x, y);
    auto at = std::upper_bound(c.records.begin(), c.records.end(), cell,
                               [](int value, const Record& r) { return value < r.cell; });
    c.records.insert(at, Record{cell, index, gid});
  }
  // A navigation cell, walkable unless blocked.
  void walk(int floor, int x, int y, bool blocked = false) {
    Chunk& c = chunk(floor, x, y);
    c.navigable |= uint64_t{1} << cellOf(x, y);
    if (blocked) c.blocking |= uint64_t{1} << cellOf(x, y);
  }
  void door(int floor, int x, int y) { chunk(floor, x, y).doors |= uint64_t{1} << cellOf(x, y); }
  void roof(int floor, int x, int y, int32_t id) {
    chunk(floor, x, y).roofs.emplace_back(cellOf(x, y), id);
  }

  // The uncompressed file.
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out{'O', 'V', 'T', '1', 8, static_cast<uint8_t>(layers.size())};
    for (const std::string& name : layers) {
      out.push_back(static_cast<uint8_t>(name.size()));
      out.insert(out.end(), name.begin(), name.end());
    }
    out.push_back(static_cast<uint8_t>(roofLayers.size()));
    for (int index : roofLayers) out.push_back(static_cast<uint8_t>(index));
    put32(out, static_cast<int32_t>(chunks.size()));
    std::vector<std::vector<uint8_t>> bodies;
    for (const auto& [key, c] : chunks) bodies.push_back(body(c));
    int32_t offset = static_cast<int32_t>(out.size() + 12 * chunks.size());
    size_t i = 0;
    for (const auto& entry : chunks) {
      put32(out, entry.first);
      put32(out, offset);
      put32(out, static_cast<int32_t>(bodies[i].size()));
      offset += static_cast<int32_t>(bodies[i].size());
      ++i;
    }
    for (const auto& b : bodies) out.insert(out.end(), b.begin(), b.end());
    return out;
  }

  static std::vector<uint8_t> body(const Chunk& c) {
    std::vector<uint8_t> out;
    put64(out, c.navigable);
    put64(out, c.blocking);
    put64(out, c.doors);
    out.push_back(static_cast<uint8_t>(c.roofs.size()));
    for (const auto& [cell, id] : c.roofs) {
      out.push_back(static_cast<uint8_t>(cell));
      put32(out, id);
    }
    out.push_back(static_cast<uint8_t>(c.records.size() & 0xff));
    out.push_back(static_cast<uint8_t>(c.records.size() >> 8));
    for (const Record& r : c.records) {
      out.push_back(static_cast<uint8_t>(r.cell));
      out.push_back(static_cast<uint8_t>(r.layer));
      put32(out, static_cast<int32_t>(static_cast<uint32_t>(r.gid)));
    }
    return out;
  }

  static void put32(std::vector<uint8_t>& out, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  static void put64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
};

// The bytes as one gzip member (no name, no time: the same input gives the
// same output).
inline std::vector<uint8_t> gzip(const std::vector<uint8_t>& raw) {
  auto sink = std::make_shared<droid::ByteArrayOutputStream>();
  droid::GZIPOutputStream out(sink);
  out.write(raw.data(), 0, raw.size());
  out.close();
  return sink->toByteArray();
}

}  // namespace terrain_writer
