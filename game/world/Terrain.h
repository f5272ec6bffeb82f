#pragma once
// The static ground of one map: every tile of every floor in square chunks of
// 8 x 8 cells, read from one gzip file per map key ("OVT1", little-endian).
//
// Three queries: the JSON form of the part of a floor that a state's "map"
// describes (`resolve` adds its "tiles" and "navigation"), a walk over the
// tile records of a floor inside a rectangle (`mapTiles`, the world map) and
// the bounding rectangle of a floor's chunks (`mapBounds`). Exactly one
// terrain is held in memory at a time.
//
// The header, the bytes and the chunk tables never change after construction:
// `mapTiles`, `mapBounds` and the readers take no lock and run on any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "droid/data/json.h"
#include "droid/graphics/geometry.h"
#include "droid/lang/exceptions.h"

namespace orvek {

class GameTerrain;
class Updater;

class Terrain {
 public:
  static constexpr int kEdge = 8;
  // The most tiles a window of the map description may span on either axis,
  // and the last tile coordinate a chunk key can address (12 bits of chunks).
  static constexpr int kMaxWindow = 1024;
  static constexpr int kMaxTile = 4096 * kEdge - 1;

  // Parses the header and the chunk index; any fault throws `invalid()`.
  Terrain(std::string key, std::vector<uint8_t> bytes);

  // The terrain of a map key: the held one, or read from its file (which is
  // then the held one). Serialised under `heldLock`.
  static std::shared_ptr<Terrain> of(const std::string& key);
  // Adds "tiles" and "navigation" to a map description with a "terrain".
  static void resolve(droid::JSONObject map);
  // True when `resolve(map)` needs no file: no "terrain", or the held one.
  static bool atHand(const droid::JSONObject& map);
  // Lets go of the held terrain (callers that hold it keep theirs).
  static void release();
  // The loader that the game connection and the world entry call.
  static std::shared_ptr<GameTerrain> loader();
  // Points `files` at the updater's named resources (which may sync) and
  // installs the loader for the game connection and the world entry.
  static void install(const std::shared_ptr<Updater>& updater);

  // Rebuilds the tiles and navigation arrays for the view the map describes.
  // Only `resolve` calls it, with `mutex` held.
  void assemble(const droid::JSONObject& map);

  // Calls visit(x, y, gid) for every tile record of the floor inside the area
  // (right and bottom exclusive); the gid as its unsigned 32-bit value.
  void mapTiles(int floor, const droid::Rect& area,
                const std::function<void(int, int, long long)>& visit) const;
  // The rectangle covered by the floor's chunks that start inside the map;
  // (2147483647, 2147483647, 0, 0) when there is none.
  droid::Rect mapBounds(int floor, int width, int height) const;

  int u8(int position) const;
  int u16(int position) const;
  int i32(int position) const;
  long long i64(int position) const;

  static droid::IOException invalid();

  // Turns an asset path into a local file; set once by the game activity.
  static std::function<droid::File(const std::string&)> files;
  static std::shared_ptr<Terrain> held;
  static std::mutex heldLock;

  const std::string key;
  std::mutex mutex;

  // The last assembled view (under `mutex`).
  std::string lastAssembly;
  droid::JSONArray tiles{nullptr};
  droid::JSONArray navigation{nullptr};

  const std::vector<std::string>& layers() const { return names; }
  size_t chunkCount() const { return chunkKeys.size(); }

 private:
  // The index of a chunk key, -1 when absent.
  int find(int32_t chunkKey) const;
  void check(long long position, int width) const;

  std::vector<uint8_t> bytes;
  std::vector<std::string> names;
  bool roofLayers[256] = {};
  std::vector<int32_t> chunkKeys;
  std::vector<int32_t> chunkOffsets;
};

}  // namespace orvek
