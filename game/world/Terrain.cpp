/*
 * Loads a map's terrain file, checks its header and chunk index, and turns parts of it into JSON
 * tiles or callbacks. A request runs from `resolve` through `of`, which fetches, unpacks and
 * parses the file unless that map is already held, to `assemble`, whose arrays are cached on the
 * terrain. `heldLock` guards the held terrain and the file source, `heldKeyLock` only a copy of
 * its key, and the terrain's own `mutex` the cached view. Chunk contents are decoded on demand, so
 * a bad chunk shows up when it is read, not at load.
 */
#include "game/world/Terrain.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "droid/data/streams.h"
#include "droid/data/zip.h"
#include "droid/lang/unicode.h"
#include "game/common/Saturated.h"
#include "game/net/GameTerrain.h"
#include "game/net/Updater.h"

namespace orvek {

std::function<droid::File(const std::string&)> Terrain::files;
std::shared_ptr<Terrain> Terrain::held;
std::mutex Terrain::heldLock;

namespace {
// The key of the held terrain, for `atHand`: it must answer at once, also
// while another thread holds `heldLock` for a whole file fetch.
std::mutex heldKeyLock;
std::string heldKey;

// `of` and `release` call this with `heldLock` held, so the order is `heldLock`, then
// `heldKeyLock`. The inner lock covers just the assignment, which keeps `atHand` quick.
void publishHeld(const std::string& key) {
  std::lock_guard<std::mutex> hold(heldKeyLock);
  heldKey = key;
}
}  // namespace

namespace {

// Accepts exactly 32 lowercase hex digits. The text becomes part of an asset path, so separators
// and dots must not get through.
bool mapKey(const std::string& key) {
  if (key.size() != 32) return false;
  for (char c : key) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Packs floor, row and column: floor 1, chunkY 2, chunkX 3 gives 0x01002003. Nothing is masked
// here, so callers must keep the floor within 8 bits and the chunk coordinates within 12. Floors
// from 128 up give negative keys, which the index orders as signed values.
constexpr int32_t chunkKeyOf(int floor, int chunkY, int chunkX) {
  return static_cast<int32_t>(static_cast<uint32_t>(floor) << 24 |
                              static_cast<uint32_t>(chunkY) << 12 | static_cast<uint32_t>(chunkX));
}

// The connection's view of the loader: what is held answers at once.
class TerrainLoader final : public GameTerrain {
 public:
  bool atHand(const droid::JSONObject& map) override { return Terrain::atHand(map); }
  void resolve(droid::JSONObject map) override { Terrain::resolve(std::move(map)); }
};

}  // namespace

droid::IOException Terrain::invalid() { return droid::IOException("Arquivo de cenário inválido."); }

// The sum is done in 64 bits, so a position near the int limit cannot wrap past the test. A width
// of 0 is accepted right at the end of the data, as for an empty layer name.
void Terrain::check(long long position, int width) const {
  if (position < 0 || position + width > static_cast<long long>(bytes.size())) throw invalid();
}

int Terrain::u8(int position) const {
  check(position, 1);
  return bytes[static_cast<size_t>(position)];
}

int Terrain::u16(int position) const {
  check(position, 2);
  const size_t p = static_cast<size_t>(position);
  return bytes[p] | bytes[p + 1] << 8;
}

int Terrain::i32(int position) const {
  check(position, 4);
  const size_t p = static_cast<size_t>(position);
  // The bytes are widened to unsigned first, because shifting a top byte of 0x80 or more as an int
  // would reach the sign bit.
  const uint32_t v = static_cast<uint32_t>(bytes[p]) | static_cast<uint32_t>(bytes[p + 1]) << 8 |
                     static_cast<uint32_t>(bytes[p + 2]) << 16 |
                     static_cast<uint32_t>(bytes[p + 3]) << 24;
  return static_cast<int32_t>(v);
}

long long Terrain::i64(int position) const {
  check(position, 8);
  const size_t p = static_cast<size_t>(position);
  uint64_t v = 0;
  // Runs from the last byte down so that byte 0 ends up lowest. Bit c of a chunk mask is then the
  // bit of cell c.
  for (int i = 7; i >= 0; --i) v = v << 8 | bytes[p + static_cast<size_t>(i)];
  return static_cast<long long>(v);
}

Terrain::Terrain(std::string mapKey, std::vector<uint8_t> data)
    : key(std::move(mapKey)), bytes(std::move(data)) {
  // Positions are ints: a file past 2 GiB cannot be addressed.
  if (bytes.size() < 10 || bytes.size() > 0x7fffffffu) throw invalid();
  if (bytes[0] != 'O' || bytes[1] != 'V' || bytes[2] != 'T' || bytes[3] != '1') throw invalid();
  if (u8(4) != kEdge) throw invalid();
  const int count = u8(5);
  int position = 6;
  names.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int length = u8(position);
    ++position;
    check(position, length);
    names.push_back(
        droid::jstr::fromUtf8Bytes(bytes.data() + position, static_cast<size_t>(length)));
    position += length;
  }
  const int roofs = u8(position);
  ++position;
  // The index is a single byte, so it always fits the 256 flags, even when it names no layer.
  for (int i = 0; i < roofs; ++i) roofLayers[u8(position + i)] = true;
  position += roofs;
  const int chunks = i32(position);
  // The number of 12-byte index entries that fit after the 4-byte count: 100 bytes with the count
  // at 20 leave room for (100 - 20 - 4) / 12 = 6. Testing against it keeps a false count from
  // reserving a huge amount of memory.
  const long long room = (static_cast<long long>(bytes.size()) - position - 4) / 12;
  if (chunks < 0 || chunks > room) throw invalid();
  position += 4;
  chunkKeys.reserve(static_cast<size_t>(chunks));
  chunkOffsets.reserve(static_cast<size_t>(chunks));
  for (int i = 0; i < chunks; ++i, position += 12) {
    const int chunkKey = i32(position);
    const int offset = i32(position + 4);
    const int size = i32(position + 8);
    // 27 bytes is an empty chunk: three 8-byte masks, a roof count of one byte and a record count
    // of two.
    if (offset < 0 || size < 27 ||
        static_cast<long long>(offset) + size > static_cast<long long>(bytes.size())) {
      throw invalid();
    }
    // Keys must rise strictly, since `find` does a binary search; this also rules out duplicates.
    if (!chunkKeys.empty() && chunkKey <= chunkKeys.back()) throw invalid();
    chunkKeys.push_back(chunkKey);
    chunkOffsets.push_back(offset);
  }
}

int Terrain::find(int32_t chunkKey) const {
  const auto at = std::lower_bound(chunkKeys.begin(), chunkKeys.end(), chunkKey);
  if (at == chunkKeys.end() || *at != chunkKey) return -1;
  return static_cast<int>(at - chunkKeys.begin());
}

// The lock stays held through the fetch, so a second caller for the same map waits and then gets
// the held terrain. If fetching or unpacking throws, the previous terrain stays held; if parsing
// throws, none is.
std::shared_ptr<Terrain> Terrain::of(const std::string& mapKeyText) {
  std::lock_guard<std::mutex> hold(heldLock);
  if (held && held->key == mapKeyText) return held;
  if (!mapKey(mapKeyText)) throw droid::IOException("Cenário inválido.");
  droid::File file;
  try {
    const std::string path = "/game-assets/world/terrain-" + mapKeyText + ".ovt.gz";
    if (!files) throw droid::IllegalStateException("Terrain files are not set");
    file = files(path);
  } catch (const std::exception&) {
    throw droid::IOException("Atualize o jogo.", std::current_exception());
  }
  std::vector<uint8_t> data;
  {
    droid::GZIPInputStream in(std::make_shared<droid::FileInputStream>(file));
    droid::ClosingGuard closing(in);
    std::vector<uint8_t> buffer(64 * 1024);
    for (;;) {
      const int n = in.read(buffer.data(), 0, static_cast<int>(buffer.size()));
      if (n < 1) break;
      data.insert(data.end(), buffer.begin(), buffer.begin() + n);
    }
  }
  // Never two terrains at once: the old one goes before the new one is parsed.
  held.reset();
  // Blanked before parsing, so that a throwing constructor does not leave `atHand` saying yes for
  // a terrain that is gone.
  publishHeld("");
  held = std::make_shared<Terrain>(mapKeyText, std::move(data));
  publishHeld(held->key);
  return held;
}

void Terrain::install(const std::shared_ptr<Updater>& updater) {
  // `files` is static and outlives its callers, so it holds the updater weakly and does not keep
  // it alive. Once the updater is gone the lambda throws, and `of` turns that into its
  // IOException.
  std::weak_ptr<Updater> weak = updater;
  {
    std::lock_guard<std::mutex> hold(heldLock);
    files = [weak](const std::string& path) {
      const std::shared_ptr<Updater> live = weak.lock();
      if (!live) throw droid::IllegalStateException("The updater is gone");
      return live->named(path);
    };
  }
  GameTerrain::install(loader());
}

void Terrain::release() {
  std::lock_guard<std::mutex> hold(heldLock);
  held.reset();
  publishHeld("");
}

bool Terrain::atHand(const droid::JSONObject& map) {
  if (!map.has("terrain")) return true;
  const std::string wanted = map.optString("terrain");
  // Takes only the key's lock. The answer can be out of date by the time `resolve` runs, which
  // then simply loads the file again.
  std::lock_guard<std::mutex> hold(heldKeyLock);
  return !heldKey.empty() && heldKey == wanted;
}

std::shared_ptr<GameTerrain> Terrain::loader() { return std::make_shared<TerrainLoader>(); }

void Terrain::resolve(droid::JSONObject map) {
  if (!map.has("terrain")) return;
  // The local pointer keeps the terrain and its mutex alive even if another thread releases or
  // replaces the held one meanwhile.
  const std::shared_ptr<Terrain> terrain = of(map.getString("terrain"));
  std::lock_guard<std::mutex> hold(terrain->mutex);
  const std::string assembly = map.getString("terrainKey");
  // "terrainKey" alone decides whether the cached arrays are reused, so it must change whenever
  // the floor, bounds, roofs, blocked cells or doors do. It is stored only after `assemble`
  // returns, so a failed build leaves the old key with its old arrays.
  if (assembly != terrain->lastAssembly || !terrain->tiles) {
    terrain->assemble(map);
    terrain->lastAssembly = assembly;
  }
  map.put("tiles", droid::Obj(terrain->tiles));
  map.put("navigation", droid::Obj(terrain->navigation));
}

namespace {

// One decoded chunk of the row being assembled.
struct Chunk {
  // When false, the other fields may still hold data from an earlier chunk row and must not be
  // read.
  bool present = false;
  uint64_t navigable = 0, blocking = 0, doors = 0;
  std::array<int32_t, 64> roof{};
  std::array<int, 65> first{};  // records of cell c: first[c] .. first[c + 1] - 1
  int records = 0;              // position of record 0
};

using CellLayer = std::tuple<int, int, int>;

}  // namespace

void Terrain::assemble(const droid::JSONObject& map) {
  const int floor = intAt(map, "floor");
  const droid::JSONObject bounds = map.getJSONObject("bounds");
  // Held in 64 bits so that left + width - 1 cannot overflow before the window is checked.
  const long long left = intAt(bounds, "x"), top = intAt(bounds, "y");
  const long long width = intAt(bounds, "width"), height = intAt(bounds, "height");
  const droid::JSONArray roofList = map.getJSONArray("roofs");
  const droid::JSONArray blockedList = map.getJSONArray("blocked");
  const droid::JSONArray doorList = map.getJSONArray("doors");

  // The window first: a chunk key holds 8 bits of floor and 12 of each chunk
  // coordinate, and a wider window would keep the reader busy for long.
  if (floor < 0 || floor > 255 || width < 0 || height < 0 || width > kMaxWindow ||
      height > kMaxWindow || left < 0 || top < 0 || left + width - 1 > kMaxTile ||
      top + height - 1 > kMaxTile) {
    throw invalid();
  }

  std::set<int32_t> roofIds;
  for (int i = 0; i < roofList.length(); ++i) roofIds.insert(intAt(roofList, i));
  std::set<std::pair<int, int>> blocked;
  for (int i = 0; i < blockedList.length(); ++i) {
    const droid::JSONArray cell = blockedList.getJSONArray(i);
    blocked.emplace(intAt(cell, 0), intAt(cell, 1));
  }
  std::map<CellLayer, droid::JSONObject> gates;
  std::map<CellLayer, long long> overrides;
  for (int i = 0; i < doorList.length(); ++i) {
    const droid::JSONArray door = doorList.getJSONArray(i);
    const CellLayer at{intAt(door, 0), intAt(door, 1), intAt(door, 2)};
    // A door of 8 entries becomes a gate object for its tile; another length supplies a
    // replacement gid in entry 3. Entry 4 blocks the cell either way: [10, 4, 2, 77, true] puts
    // gid 77 on layer 2 of cell (10, 4) and makes it unwalkable.
    if (door.length() == 8) {
      droid::JSONObject gate;
      gate.put("open", droid::Obj(door.getBoolean(5)));
      gate.put("ground", droid::Obj(intAt(door, 6)));
      gate.put("height", droid::Obj(intAt(door, 7)));
      gates[at] = gate;
    } else {
      overrides[at] = door.getLong(3);
    }
    if (door.getBoolean(4)) blocked.emplace(std::get<0>(at), std::get<1>(at));
  }

  const int cx0 = static_cast<int>(left / kEdge);
  // Chunk columns the window touches: left 5 and width 12 end at tile 16, so 16 / 8 - 0 + 1 = 3.
  const long long across = (left + width - 1) / kEdge - cx0 + 1;
  if (across < 0) throw invalid();
  const int n = static_cast<int>(across);
  std::vector<Chunk> row(static_cast<size_t>(n));
  long long loadedRow = -1;

  droid::JSONArray newTiles;
  droid::JSONArray newNavigation;
  for (long long y = top; y < top + height; ++y) {
    const int cy = static_cast<int>(y / kEdge);
    // The eight tile rows of a chunk row share one decoding; -1 forces the first.
    if (cy != loadedRow) {
      loadedRow = cy;
      for (int k = 0; k < n; ++k) {
        Chunk& chunk = row[static_cast<size_t>(k)];
        const int index = find(chunkKeyOf(floor, cy, cx0 + k));
        chunk.present = index >= 0;
        if (!chunk.present) continue;
        int p = chunkOffsets[static_cast<size_t>(index)];
        chunk.navigable = static_cast<uint64_t>(i64(p));
        chunk.blocking = static_cast<uint64_t>(i64(p + 8));
        chunk.doors = static_cast<uint64_t>(i64(p + 16));
        p += 24;
        // The slot is reused from row to row, so old roof ids must be cleared; 0 means no roof.
        chunk.roof.fill(0);
        const int roofCount = u8(p++);
        for (int r = 0; r < roofCount; ++r, p += 5) {
          const int cell = u8(p);
          if (cell >= 64) throw invalid();
          chunk.roof[static_cast<size_t>(cell)] = i32(p + 1);
        }
        const int count = u16(p);
        p += 2;
        // One check covers all the 6-byte records (cell, layer, four bytes of gid), which lets the
        // loops below read `bytes` directly.
        check(p, count * 6);
        chunk.records = p;
        int previous = 0;
        int next = 0;  // the next cell whose first record is still to be set
        // Records must be sorted by cell so that `first` can mark where a cell's run starts. Cells
        // 2, 2, 5 set first[0..2] to 0, first[3..5] to 2 and the rest to 3, so cell 2 owns records
        // 0 and 1 and cell 3 owns none.
        for (int t = 0; t < count; ++t) {
          const int cell = bytes[static_cast<size_t>(p + 6 * t)];
          if (cell >= 64 || cell < previous) throw invalid();
          while (next <= cell) chunk.first[static_cast<size_t>(next++)] = t;
          previous = cell;
        }
        while (next <= 64) chunk.first[static_cast<size_t>(next++)] = count;
      }
    }
    for (long long x = left; x < left + width; ++x) {
      const Chunk& chunk = row[static_cast<size_t>(x / kEdge - cx0)];
      if (!chunk.present) continue;
      // Cell number within the chunk: x 10, y 19 gives 8 * 3 + 2 = 26.
      const int c = static_cast<int>(kEdge * (y % kEdge) + x % kEdge);
      const int ix = static_cast<int>(x), iy = static_cast<int>(y);
      // Cells without this bit get no navigation entry at all, while blocked ones are listed with
      // walkable false.
      if (chunk.navigable >> c & 1) {
        const bool walkable = !(chunk.blocking >> c & 1) && !blocked.count({ix, iy});
        droid::JSONArray cell;
        cell.put(droid::Obj(ix)).put(droid::Obj(iy)).put(droid::Obj(walkable));
        newNavigation.put(droid::Obj(cell));
      }
      const int32_t roofId = chunk.roof[static_cast<size_t>(c)];
      const bool underRoof = roofId != 0 && roofIds.count(roofId);
      const bool door = chunk.doors >> c & 1;
      for (int t = chunk.first[static_cast<size_t>(c)]; t < chunk.first[static_cast<size_t>(c) + 1];
           ++t) {
        const int record = chunk.records + 6 * t;
        const int layer = bytes[static_cast<size_t>(record + 1)];
        if (layer >= static_cast<int>(names.size())) throw invalid();
        // Layers flagged as roofs are left out where the cell's roof id is among the map's
        // "roofs", so what lies beneath is shown.
        if (roofLayers[layer] && underRoof) continue;
        const std::string& name = names[static_cast<size_t>(layer)];
        const CellLayer at{ix, iy, layer};
        long long gid = i32(record + 2);
        // Replacement gids count only in cells with the door bit, whereas gates are attached by
        // position and layer alone.
        if (door) {
          if (const auto o = overrides.find(at); o != overrides.end()) gid = o->second;
        }
        droid::JSONObject tile;
        tile.put("x", droid::Obj(ix));
        tile.put("y", droid::Obj(iy));
        tile.put("floor", droid::Obj(floor));
        tile.put("layer", droid::Obj(name));
        tile.put("gid", droid::Obj(gid));
        if (const auto g = gates.find(at); g != gates.end())
          tile.put("gate", droid::Obj(g->second));
        if (underRoof && name == "topo") tile.put("opacity", droid::Obj(0.7));
        if (door) tile.put("interaction", droid::Obj("door"));
        newTiles.put(droid::Obj(tile));
      }
    }
  }
  // Set only once the whole window is built, and as new arrays, so a throw halfway leaves the
  // cached view intact.
  tiles = newTiles;
  navigation = newNavigation;
}

void Terrain::mapTiles(int floor, const droid::Rect& area,
                       const std::function<void(int, int, long long)>& visit) const {
  // A floor outside 8 bits, or chunk coordinates beyond 12, would name
  // another floor's chunks.
  if (floor < 0 || floor > 255) return;
  const long long lastChunk = kMaxTile / kEdge;
  // Starts at the chunk that contains the top edge: top 10 and bottom 17 visit chunk rows 1 and 2.
  for (long long cy = std::max(area.top, 0) / kEdge; cy * kEdge < area.bottom && cy <= lastChunk;
       ++cy) {
    for (long long cx = std::max(area.left, 0) / kEdge; cx * kEdge < area.right && cx <= lastChunk;
         ++cx) {
      const int index = find(chunkKeyOf(floor, static_cast<int>(cy), static_cast<int>(cx)));
      if (index < 0) continue;
      int p = chunkOffsets[static_cast<size_t>(index)] + 24;
      const int roofCount = u8(p);
      p += 1 + 5 * roofCount;
      const int count = u16(p);
      p += 2;
      for (int t = 0; t < count; ++t, p += 6) {
        const int cell = u8(p);
        const long long x = cell % kEdge + cx * kEdge, y = cell / kEdge + cy * kEdge;
        // Chunks on the border reach outside the area, so their cells are tested one by one.
        if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) continue;
        // The unsigned cast keeps a gid with its top bit set positive: 0x80000001 is passed on as
        // 2147483649.
        const long long gid = static_cast<uint32_t>(i32(p + 2));
        visit(static_cast<int>(x), static_cast<int>(y), gid);
      }
    }
  }
}

droid::Rect Terrain::mapBounds(int floor, int width, int height) const {
  droid::Rect bounds(2147483647, 2147483647, 0, 0);
  bool any = false;
  for (const int32_t chunkKey : chunkKeys) {
    // Shifted as unsigned, because a signed shift would turn floors from 128 up into negative
    // numbers.
    if (static_cast<int>(static_cast<uint32_t>(chunkKey) >> 24) != floor) continue;
    const int x0 = kEdge * (chunkKey & 0xfff), y0 = kEdge * ((chunkKey >> 12) & 0xfff);
    // Only a chunk's start is tested, so the result can pass the map's edge: with width 20, the
    // chunk at 16 still extends it to 24.
    if (x0 >= width || y0 >= height) continue;
    if (!any) {
      bounds.set(x0, y0, x0 + kEdge, y0 + kEdge);
      any = true;
    } else {
      bounds.set(std::min(bounds.left, x0), std::min(bounds.top, y0),
                 std::max(bounds.right, x0 + kEdge), std::max(bounds.bottom, y0 + kEdge));
    }
  }
  return bounds;
}

}  // namespace orvek
