/*
 * Terrain files are built in memory with Writer and checked along two paths. Tests on the fixture
 * write one to a temporary directory and go through the static entry points, from the
 * Terrain::files callback to the held terrain and the JSON map that resolve fills. Plain tests
 * construct Terrain from raw bytes and call assemble, mapTiles, mapBounds and the byte readers
 * directly. Terrain::files and the held terrain are static state shared by the whole process, so
 * the fixture resets both around each test.
 */
#include "game/world/Terrain.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "game/common/Json.h"
#include "game/net/GameTerrain.h"
#include "support/error_of.h"
#include "support/temp_dir.h"
#include "support/terrain_writer.h"

namespace orvek {
namespace {

using terrain_writer::Writer;

// Has the accepted shape, 32 lower-case hex digits. KeysAreCheckedBeforeAnyFile makes bad keys by
// dropping or adding one character, so the length matters.
const std::string kKey = "0123456789abcdef0123456789abcdef";
// The same text is expected whether a fault is found by the constructor, by assemble or by a byte
// reader.
const char* kInvalid = "Arquivo de cenário inválido.";

// Layers: 0 "chao", 1 "objetos", 2 "telhado" (a roof layer), 3 "topo".
Writer oneChunk() {
  Writer w;
  // The order of these calls fixes the layer indexes, which the roof list below and element 2 of
  // the door entries in mapOf refer to.
  for (const char* name : {"chao", "objetos", "telhado", "topo"}) w.layer(name);
  w.roofLayers = {2};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Only column 0 is blocked by the file itself, so other blocked cells in the results come
      // from the map's JSON.
      w.walk(7, x, y, x == 0);
      // The ids cycle through 1 to 3, for example 1 + 8 % 3 = 3 at (4, 4). Any id above 3
      // therefore belongs to a tile added below.
      w.tile(7, x, y, "chao", 1 + (x + y) % 3);
    }
  }
  // Cell (2, 1) has a tile on all four layers, so one cell shows which layers a roof or a gate
  // touches.
  w.tile(7, 2, 1, "objetos", 10);
  w.tile(7, 2, 1, "telhado", 11);
  w.tile(7, 2, 1, "topo", 12);
  w.roof(7, 2, 1, 5);
  w.tile(7, 3, 1, "telhado", 11);
  // A roof tile with roof id 0, the counterpart to roof 5 at (2, 1). mapOf lists both ids.
  w.roof(7, 3, 1, 0);
  w.tile(7, 4, 4, "objetos", 20);
  w.door(7, 4, 4);
  // The cast to 64 bits keeps the id positive at 2147483655. Read as a signed 32-bit number it is
  // INT32_MIN + 7.
  w.tile(7, 5, 5, "objetos", static_cast<int64_t>(0x80000000u) | 7);
  return w;
}

// "terrain" names the file and stays the same, while "terrainKey" names the assembled view and is
// the caller's choice. The first door has 5 elements and replaces the id on layer 1 with 30. The
// second has 8 and describes an open gate with ground 1 and height 2.
droid::JSONObject mapOf(const std::string& terrainKey) {
  return Json::obj("terrain", kKey, "terrainKey", terrainKey, "floor", 7, "bounds",
                   Json::obj("x", 0, "y", 0, "width", 8, "height", 8), "roofs",
                   droid::JSONArray("[5, 0]"), "blocked", droid::JSONArray("[[1, 1]]"), "doors",
                   droid::JSONArray("[[4, 4, 1, 30, true], [2, 1, 1, 0, false, true, 1, 2]]"));
}

// A terrain built straight from bytes, outside the held one.
Terrain parsed(const std::vector<uint8_t>& bytes) { return Terrain(kKey, bytes); }

// Returns the first match, or a null object that tests as false, so a missing tile can be checked
// with EXPECT_FALSE.
droid::JSONObject tileAt(const droid::JSONArray& tiles, int x, int y, const std::string& layer) {
  for (int i = 0; i < tiles.length(); ++i) {
    const droid::JSONObject t = tiles.getJSONObject(i);
    if (t.getInt("x") == x && t.getInt("y") == y && t.getString("layer") == layer) return t;
  }
  return droid::JSONObject(nullptr);
}

// Serves one temporary file for whatever path is asked, and records the path and the number of
// requests.
class TerrainFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A terrain still held for the same key would be reused without a request, and the call counts
    // would be off.
    Terrain::release();
    Terrain::files = [this](const std::string& path) {
      ++calls;
      asked = path;
      return droid::File(dir.file("terrain.ovt.gz"));
    };
  }
  void TearDown() override {
    Terrain::release();
    // The callback captures this fixture, so it must not outlive it.
    Terrain::files = nullptr;
  }
  // With compress off the bytes are stored raw, which gives a file that is not gzip.
  void write(const std::vector<uint8_t>& raw, bool compress = true) {
    droid::Files::write(droid::File(dir.file("terrain.ovt.gz")),
                        compress ? terrain_writer::gzip(raw) : raw);
  }

  testing_support::TempDir dir;
  int calls = 0;
  std::string asked;
};

TEST_F(TerrainFiles, OneChunkGivesRowMajorTilesAndNavigation) {
  write(oneChunk().bytes());
  droid::JSONObject map = mapOf("v1");
  Terrain::resolve(map);
  EXPECT_EQ(asked, "/game-assets/world/terrain-" + kKey + ".ovt.gz");

  const droid::JSONArray tiles = map.getJSONArray("tiles");
  const droid::JSONArray navigation = map.getJSONArray("navigation");
  // One entry per cell of the 8 by 8 window, at index y * 8 + x. Index 9 is (1, 1) and index 36 is
  // (4, 4).
  ASSERT_EQ(navigation.length(), 64);
  EXPECT_EQ(navigation.getJSONArray(0).toString(), "[0,0,false]");  // the blocking mask
  EXPECT_EQ(navigation.getJSONArray(1).toString(), "[1,0,true]");
  EXPECT_EQ(navigation.getJSONArray(9).toString(), "[1,1,false]");   // "blocked"
  EXPECT_EQ(navigation.getJSONArray(36).toString(), "[4,4,false]");  // the door's element 4

  // Row-major: y, then x, then file order within a cell.
  int previous = -1;
  for (int i = 0; i < tiles.length(); ++i) {
    const droid::JSONObject t = tiles.getJSONObject(i);
    const int order = t.getInt("y") * 8 + t.getInt("x");
    // Equal values are allowed because a cell can have tiles on several layers.
    EXPECT_GE(order, previous);
    previous = order;
  }
  EXPECT_EQ(tiles.getJSONObject(0).toString(), R"({"x":0,"y":0,"floor":7,"layer":"chao","gid":1})");
  // The door cell: the override gid and "interaction" on every tile of it.
  EXPECT_EQ(tileAt(tiles, 4, 4, "objetos").toString(),
            R"({"x":4,"y":4,"floor":7,"layer":"objetos","gid":30,"interaction":"door"})");
  EXPECT_EQ(tileAt(tiles, 4, 4, "chao").optString("interaction"), "door");
  // The door replaces the id on its own layer only; the floor tile keeps 3.
  EXPECT_EQ(tileAt(tiles, 4, 4, "chao").getLong("gid"), 3);
}

TEST_F(TerrainFiles, RoofsGatesAndFlippedIds) {
  write(oneChunk().bytes());
  droid::JSONObject map = mapOf("v1");
  Terrain::resolve(map);
  const droid::JSONArray tiles = map.getJSONArray("tiles");
  // (2, 1) lies under the listed roof 5: its roof layer goes, "topo" fades.
  EXPECT_FALSE(tileAt(tiles, 2, 1, "telhado"));
  EXPECT_EQ(tileAt(tiles, 2, 1, "topo").optDouble("opacity"), 0.7);
  // Roof id 0 never counts, even when listed.
  EXPECT_TRUE(tileAt(tiles, 3, 1, "telhado"));
  EXPECT_FALSE(tileAt(tiles, 3, 1, "telhado").has("opacity"));
  // The 8-element door entry: a gate on its layer only, element 3 ignored.
  EXPECT_EQ(tileAt(tiles, 2, 1, "objetos").toString(),
            R"({"x":2,"y":1,"floor":7,"layer":"objetos","gid":10,)"
            R"("gate":{"open":true,"ground":1,"height":2}})");
  EXPECT_FALSE(tileAt(tiles, 2, 1, "chao").has("gate"));
  EXPECT_FALSE(tileAt(tiles, 2, 1, "chao").has("interaction"));
  // The top bit: negative in "gid", unsigned from mapTiles.
  EXPECT_EQ(tileAt(tiles, 5, 5, "objetos").getLong("gid"), INT32_MIN + 7);
  long long walked = 0;
  // Right and bottom are exclusive, so the area is the single cell (5, 5). Its "chao" tile has id
  // 2, and the test for ids above 3 leaves it out.
  Terrain::held->mapTiles(7, droid::Rect(5, 5, 6, 6), [&](int x, int y, long long gid) {
    if (x == 5 && y == 5 && gid > 3) walked = gid;
  });
  EXPECT_EQ(walked, 2147483648LL + 7);
}

TEST_F(TerrainFiles, OneTerrainKeySharesTheArraysAndANewOneRebuilds) {
  write(oneChunk().bytes());
  droid::JSONObject a = mapOf("v1"), b = mapOf("v1"), c = mapOf("v2");
  Terrain::resolve(a);
  Terrain::resolve(b);
  EXPECT_EQ(calls, 1);  // the held terrain is reused without a file
  // The very same array objects.
  droid::JSONArray shared = a.getJSONArray("tiles");
  // Array handles share their contents, so an element added through one map must show up in the
  // other.
  shared.put(droid::Obj(1));
  EXPECT_EQ(b.getJSONArray("tiles").length(), shared.length());
  // The rebuilt array lacks the extra element, so its length differs although the terrain is the
  // same.
  Terrain::resolve(c);
  EXPECT_NE(c.getJSONArray("tiles").length(), shared.length());
}

TEST_F(TerrainFiles, KeysAreCheckedBeforeAnyFile) {
  // In turn: upper-case digits, 31 characters, 33 characters and an empty key.
  for (const std::string& key : {std::string("0123456789ABCDEF0123456789abcdef"), kKey.substr(1),
                                 kKey + "0", std::string("")}) {
    EXPECT_EQ(test::failure<droid::IOException>([&] { Terrain::of(key); }), "Cenário inválido.")
        << key;
  }
  EXPECT_EQ(calls, 0);
  // With no callback a valid key still ends in an IOException, this time with a cause attached.
  Terrain::files = nullptr;
  try {
    Terrain::of(kKey);
    FAIL();
  } catch (const droid::IOException& e) {
    EXPECT_STREQ(e.what(), "Atualize o jogo.");
    EXPECT_TRUE(e.getCause() != nullptr);
  }
}

TEST_F(TerrainFiles, ReadFailuresPassThroughAndABadFileHoldsNothing) {
  // No file has been written yet. The helper's own placeholder texts, such as "<no failure>",
  // start with "<", so this checks that a real exception message came back.
  EXPECT_EQ(test::failure<droid::FileNotFoundException>([&] { Terrain::of(kKey); }).rfind("<", 0),
            std::string::npos);
  write(oneChunk().bytes(), false);  // not gzip
  EXPECT_NE(test::errorOf([&] { Terrain::of(kKey); }), "");
  EXPECT_FALSE(Terrain::held);
  std::vector<uint8_t> bad = oneChunk().bytes();
  // Byte 4 directly follows the four characters "OVT1". The file is still valid gzip, so the fault
  // lies in the content.
  bad[4] = 9;
  write(bad);
  EXPECT_EQ(test::failure<droid::IOException>([&] { Terrain::of(kKey); }), kInvalid);
  EXPECT_FALSE(Terrain::held);
}

TEST_F(TerrainFiles, LoaderIsAtHandOnlyForTheHeldTerrain) {
  write(oneChunk().bytes());
  const std::shared_ptr<GameTerrain> loader = Terrain::loader();
  // A map that names no terrain has nothing to wait for.
  EXPECT_TRUE(loader->atHand(Json::obj("floor", 7)));
  droid::JSONObject map = mapOf("v1");
  EXPECT_FALSE(loader->atHand(map));
  // Asking whether a terrain is at hand must not read the file.
  EXPECT_EQ(calls, 0);
  loader->resolve(map);
  EXPECT_TRUE(map.has("tiles"));
  // Being at hand depends on the file key alone; a view not yet assembled does not matter.
  EXPECT_TRUE(loader->atHand(mapOf("v2")));
}

TEST(Terrain, MalformedFilesAreRejected) {
  const std::vector<uint8_t> good = oneChunk().bytes();
  // The chunk index starts after the header: 4 + 1 + 1 + names + 1 + 1 + 4.
  size_t index = 6;
  // Each name is a length byte followed by its characters, 26 bytes here, so the names end at byte
  // 32.
  for (const char* name : {"chao", "objetos", "telhado", "topo"}) index += 1 + strlen(name);
  // Two bytes for the roof count and the single roof layer, then the 4-byte chunk count, which
  // puts the index at byte 38. An index entry is 12 bytes: the key, the body length at +4 and the
  // body offset at +8.
  index += 2 + 4;
  // Changes a fresh copy, so each file has one fault and the cases stay independent.
  const auto spoil = [&](auto change) {
    std::vector<uint8_t> b = good;
    change(b);
    return b;
  };
  // Writes the low byte first, the file's byte order.
  const auto put32 = [](std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  Writer two = oneChunk();
  two.chunk(7, 8, 0);  // a second, empty chunk
  // The first file is cut inside the first layer name. Offset 26 points back into the header, and
  // the next offset makes the body end one byte past the file.
  const std::vector<std::vector<uint8_t>> files = {
      std::vector<uint8_t>(good.begin(), good.begin() + 9),
      spoil([](auto& b) { b[0] = 'X'; }),
      spoil([](auto& b) { b[4] = 9; }),
      spoil([&](auto& b) { put32(b, index + 8, 26); }),
      spoil([&](auto& b) {
        put32(b, index + 8,
              static_cast<int32_t>(b.size()) - b[index + 4] - (b[index + 5] << 8) + 1);
      }),
      [&] {
        std::vector<uint8_t> b = two.bytes();
        put32(b, index + 12, terrain_writer::chunkKey(7, 0, 0));  // two equal keys
        return b;
      }(),
      spoil([&](auto& b) { put32(b, index - 4, 1000000); }),  // more chunks than room
      spoil([&](auto& b) { put32(b, index - 4, -1); }),       // a negative count
      spoil([&](auto& b) { b[5] = 200; }),                    // names past the end
  };
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(test::failure<droid::IOException>([&] { parsed(files[i]); }), kInvalid) << i;
  }
  // The same two-chunk file parses when left alone, so the equal keys are what caused the
  // rejection above, not the empty chunk.
  EXPECT_EQ(test::errorOf([&] { parsed(two.bytes()); }), "");
}

TEST(Terrain, AssemblyFaultsLeaveTheCachedViewAlone) {
  Writer w = oneChunk();
  Terrain t(kKey, w.bytes());
  t.assemble(mapOf("v1"));
  // A marker in the cached array shows that it is still the same one.
  droid::JSONArray before = t.tiles;
  before.put(droid::Obj("marker"));
  const auto unchanged = [&] { return t.tiles.optString(t.tiles.length() - 1) == "marker"; };
  const auto withBounds = [](int x, int y, int width, int height, int floor = 7) {
    // A key other than the cached "v1", so that assemble cannot answer from the cached view and
    // has to look at the window.
    droid::JSONObject m = mapOf("v2");
    m.put("bounds", droid::Obj(Json::obj("x", x, "y", y, "width", width, "height", height)));
    m.put("floor", droid::Obj(floor));
    return m;
  };
  // The window is checked before anything is built, in 64 bits.
  for (const droid::JSONObject& m :
       {withBounds(0, 0, -1, 8), withBounds(0, 0, 8, -8), withBounds(0, 0, 1025, 8),
        withBounds(0, 0, 8, 1025), withBounds(0, 0, 8, 8, 256), withBounds(0, 0, 8, 8, -1),
        withBounds(32760, 0, 9, 8), withBounds(0, INT_MAX, 8, 8), withBounds(-8, 0, 8, 8),
        withBounds(INT_MAX - 2, 0, 1024, 1)}) {
    EXPECT_EQ(test::failure<droid::IOException>([&] { t.assemble(m); }), kInvalid) << m.toString();
  }
  EXPECT_TRUE(unchanged());
  // A missing key or a short door entry: the JSON accessor's failure.
  droid::JSONObject noDoors = mapOf("v3");
  noDoors.remove("doors");
  EXPECT_NE(test::failure<droid::JSONException>([&] { t.assemble(noDoors); }), "<no failure>");
  droid::JSONObject shortDoor = mapOf("v3");
  // The entry stops after element 3, so element 4, the blocking flag, cannot be read.
  shortDoor.put("doors", droid::Obj(droid::JSONArray("[[1, 1, 1, 2]]")));
  EXPECT_NE(test::failure<droid::JSONException>([&] { t.assemble(shortDoor); }), "<no failure>");
  EXPECT_TRUE(unchanged());
  // Width 0 on a chunk edge gives empty arrays; the far edge is allowed.
  t.assemble(withBounds(8, 0, 0, 8));
  EXPECT_EQ(t.tiles.length(), 0);
  t.assemble(withBounds(32767 - 1023, 32767 - 1023, 1024, 1024));
  EXPECT_EQ(t.navigation.length(), 0);

  // Body faults: a record with an unknown layer, cells out of order.
  Writer badLayer = oneChunk();
  badLayer.chunks.begin()->second.records[0].layer = 9;
  // Construction accepts this file, since chunk bodies are first checked when they are assembled.
  Terrain withBadLayer(kKey, badLayer.bytes());
  EXPECT_EQ(test::failure<droid::IOException>([&] { withBadLayer.assemble(mapOf("v1")); }),
            kInvalid);
  Writer unordered = oneChunk();
  // Swapping the first and last records puts the last cell of the chunk ahead of the first.
  std::swap(unordered.chunks.begin()->second.records.front(),
            unordered.chunks.begin()->second.records.back());
  Terrain withUnordered(kKey, unordered.bytes());
  EXPECT_EQ(test::failure<droid::IOException>([&] { withUnordered.assemble(mapOf("v1")); }),
            kInvalid);
}

TEST(Terrain, EmptyFileAndBounds) {
  Writer empty;
  empty.layer("chao");
  Terrain none(kKey, empty.bytes());
  none.assemble(mapOf("v1"));
  EXPECT_EQ(none.tiles.length(), 0);
  // Cells without a chunk get no navigation entry, even inside the requested window.
  EXPECT_EQ(none.navigation.length(), 0);
  // With no chunk to widen them, left and top stay at the largest int and right and bottom at 0.
  // Such an empty result has left greater than right.
  const droid::Rect b = none.mapBounds(7, 100, 100);
  EXPECT_EQ(std::vector<int>({b.left, b.top, b.right, b.bottom}),
            std::vector<int>({2147483647, 2147483647, 0, 0}));

  Writer w;
  w.tile(7, 9, 3, "chao", 1);    // chunk (1, 0)
  w.tile(7, 17, 20, "chao", 1);  // chunk (2, 2)
  w.tile(7, 40, 0, "chao", 1);   // chunk (5, 0): starts past a map 40 wide
  w.tile(8, 0, 0, "chao", 1);
  w.tile(200, 0, 0, "chao", 1);  // a floor that sorts before 0
  Terrain t(kKey, w.bytes());
  const droid::Rect r = t.mapBounds(7, 40, 40);
  // Bounds cover whole chunks of 8 cells. Chunk (1, 0) gives left 8 and top 0, and chunk (2, 2)
  // gives right and bottom (2 + 1) * 8 = 24.
  EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}), std::vector<int>({8, 0, 24, 24}));
  const droid::Rect high = t.mapBounds(200, 40, 40);
  EXPECT_EQ(high.right, 8);
}

TEST(Terrain, MapTilesReportsOnlyTheArea) {
  Writer w;
  w.tile(7, 1, 1, "chao", 1);
  w.tile(7, 1, 1, "topo", 2);
  w.tile(7, 6, 6, "chao", 3);
  w.tile(7, 9, 9, "chao", 4);
  w.tile(6, 1, 1, "chao", 5);
  Terrain t(kKey, w.bytes());
  std::vector<long long> seen;
  const auto walk = [&](int floor, droid::Rect area) {
    seen.clear();
    t.mapTiles(floor, area,
               [&](int x, int y, long long gid) { seen.push_back(x * 100 + y * 10000 + gid); });
    return seen;
  };
  EXPECT_EQ(walk(7, droid::Rect(0, 0, 8, 8)), std::vector<long long>({10101, 10102, 60603}));
  // The chunk overlaps this area but (6, 6) lies outside it, so cells are filtered one by one and
  // not by chunk.
  EXPECT_EQ(walk(7, droid::Rect(0, 0, 5, 5)), std::vector<long long>({10101, 10102}));
  EXPECT_EQ(walk(7, droid::Rect(5, 0, 5, 8)), std::vector<long long>());  // right <= left
  EXPECT_EQ(walk(7, droid::Rect(-100, -100, 10, 10)).size(), 4u);
  EXPECT_EQ(walk(6, droid::Rect(0, 0, 8, 8)), std::vector<long long>({10105}));
  // Floors outside 8 bits name no chunk of another floor.
  EXPECT_EQ(walk(6 + 256, droid::Rect(0, 0, 8, 8)), std::vector<long long>());
  // A huge area ends at the last addressable chunk instead of wrapping.
  EXPECT_EQ(walk(7, droid::Rect(0, 0, INT_MAX, 8)).size(), 3u);
}

TEST(Terrain, Readers) {
  Writer w;
  w.layer("chao");
  Terrain t(kKey, w.bytes());
  EXPECT_EQ(t.u8(0), 'O');
  EXPECT_EQ(t.u16(0), 'O' | 'V' << 8);
  EXPECT_EQ(t.i32(0), 'O' | 'V' << 8 | 'T' << 16 | '1' << 24);
  const int size = static_cast<int>(w.bytes().size());
  // Offset size is the first one past the end.
  EXPECT_EQ(test::failure<droid::IOException>([&] { t.u8(size); }), kInvalid);
  // Only three bytes remain there, one short of a 32-bit value.
  EXPECT_EQ(test::failure<droid::IOException>([&] { t.i32(size - 3); }), kInvalid);
  EXPECT_EQ(test::failure<droid::IOException>([&] { t.i64(-1); }), kInvalid);
  // Adding the width to this offset would overflow an int, so the range check has to hold without
  // that sum.
  EXPECT_EQ(test::failure<droid::IOException>([&] { t.u16(INT_MAX); }), kInvalid);
}

}  // namespace
}  // namespace orvek
