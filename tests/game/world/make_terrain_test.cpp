// The terrain generator: deterministic, its output committed, and read back
// by the client's own terrain reader.

#include <gtest/gtest.h>

#include <string>

#include "droid/data/io.h"
#include "droid/data/streams.h"
#include "droid/data/zip.h"
#include "game/common/Json.h"
#include "game/world/Terrain.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace orvek {
namespace {

// Relative to both the generator's output folder and the committed fixture folder, so one name
// serves both. The key inside it is the one given to Terrain below.
const std::string kPath = "game-assets/world/terrain-a1b2c3d4e5f60718293a4b5c6d7e8f90.ovt.gz";

// Reads the file still compressed, so the comparisons cover the gzip wrapper as well as the
// terrain in it.
std::vector<uint8_t> bytesOf(const std::string& path) {
  return droid::Files::readAllBytes(droid::File(path));
}

TEST(MakeTerrain, SameBytesEveryRunAndAsCommitted) {
  // Separate folders, so the second run cannot pick up the first one's output.
  testing_support::TempDir first, second;
  ASSERT_EQ(testing_support::runTool({MAKE_TERRAIN, first.path()}), 0);
  ASSERT_EQ(testing_support::runTool({MAKE_TERRAIN, second.path()}), 0);
  const auto a = bytesOf(first.file(kPath));
  EXPECT_EQ(a, bytesOf(second.file(kPath)));
  // The check above catches output that varies between runs; this one catches a generator changed
  // without its fixture being regenerated.
  EXPECT_EQ(a, bytesOf(std::string(ORVEK_SOURCE_DIR) + "/tests/game/world/fixture/" + kPath))
      << "the committed fixture terrain is out of date";
}

TEST(MakeTerrain, FixtureTerrainReadsBack) {
  droid::GZIPInputStream in(std::make_shared<droid::FileInputStream>(
      droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/game/world/fixture/" + kPath)));
  Terrain t("a1b2c3d4e5f60718293a4b5c6d7e8f90", in.readAllBytes());
  EXPECT_EQ(t.layers(), std::vector<std::string>({"chao", "borda", "objetos", "telhado", "topo"}));
  // The window of the whole map that the tests' world document describes:
  // ground under every cell of it.
  const droid::JSONObject world(droid::Files::readString(
      droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/game/world/fixture/world.json")));
  const int width = world.getInt("width"), height = world.getInt("height");
  // One roof is listed and one door row is given; the roof and gate counts below follow from these
  // two entries.
  droid::JSONObject map =
      Json::obj("terrainKey", "k", "floor", 7, "bounds",
                Json::obj("x", 0, "y", 0, "width", width, "height", height), "roofs",
                droid::JSONArray("[1]"), "blocked", droid::JSONArray(), "doors",
                droid::JSONArray("[[12, 5, 2, 0, false, true, 5, 1]]"));
  // Fills t.navigation and t.tiles, which are read from here on.
  t.assemble(map);
  EXPECT_EQ(t.navigation.length(), width * height);
  int ground = 0, roofs = 0, faded = 0, gates = 0;
  for (int i = 0; i < t.tiles.length(); ++i) {
    const droid::JSONObject tile = t.tiles.getJSONObject(i);
    // Each comparison adds 0 or 1, and one tile may raise several counters, such as a layer's and
    // the gates'.
    ground += tile.getString("layer") == "chao";
    roofs += tile.getString("layer") == "telhado";
    faded += tile.has("opacity");
    gates += tile.has("gate");
  }
  EXPECT_EQ(ground, width * height);
  EXPECT_EQ(roofs, 0);  // all under the listed roof
  EXPECT_GT(faded, 0);
  EXPECT_EQ(gates, 1);
  // The chunks of 8 x 8 cells that cover it.
  const droid::Rect b = t.mapBounds(7, width, height);
  // Bounds grow to whole chunks: a map of 30 by 20 cells needs 4 by 3 chunks, which gives 32 by
  // 24.
  EXPECT_EQ(std::vector<int>({b.left, b.top, b.right, b.bottom}), std::vector<int>({0, 0, 32, 24}));
}

}  // namespace
}  // namespace orvek
