#include "game/world/TileRegion.h"

#include <gtest/gtest.h>

#include <string>

#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/world/WorldView.h"
#include "game/world/world_view_probe.h"
#include "support/error_of.h"

namespace orvek {
namespace {

TEST(TileRanks, ByLayerName) {
  for (const auto& [name, rank] : std::vector<std::pair<std::string, int>>{{"chao", 0},
                                                                           {"chaoX", 3000},
                                                                           {"borda", 1000},
                                                                           {"bordas-2", 1000},
                                                                           {"objetos", 2000},
                                                                           {"objetos altos", 2000},
                                                                           {"", 3000},
                                                                           {"topo", 3000},
                                                                           {"Chao", 3000}}) {
    EXPECT_EQ(WorldViewProbe::rank(name), rank) << name;
  }
}

TEST(TileRegions, GridRegionsAndEdges) {
  const droid::JSONObject grid = Json::obj("tilewidth", 16);
  const auto at = [](const TileRegion& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.size);
  };
  // No "columns": the texture width divided by the grid edge.
  EXPECT_EQ(at(tileRegion(grid, droid::JSONObject(), 9, 128)), "16,16,16");
  EXPECT_EQ(at(tileRegion(Json::obj("tilewidth", 32, "columns", 4), droid::JSONObject(), 9, 999)),
            "32,64,32");
  // Columns of 0 or less count as one.
  EXPECT_EQ(at(tileRegion(Json::obj("columns", 0), droid::JSONObject(), 3, 8)), "0,48,16");
  // "regions" as an object by id in decimal, sized by "tileSize"; a missing
  // member falls back to the grid, whose edge is "tilewidth".
  const droid::JSONObject named(R"({"tileSize": 24, "regions": {"9": [100, 40]}})");
  EXPECT_EQ(at(tileRegion(grid, named, 9, 128)), "100,40,24");
  EXPECT_EQ(at(tileRegion(grid, named, 8, 128)), "0,16,16");
  // As an array by local id; elements that are not arrays do not count.
  const droid::JSONObject listed(R"({"regions": [[1, 2], 5, [7]]})");
  EXPECT_EQ(at(tileRegion(grid, listed, 0, 128)), "1,2,16");
  EXPECT_EQ(at(tileRegion(grid, listed, 1, 128)), "16,0,16");
  EXPECT_EQ(at(tileRegion(grid, listed, 2, 128)), "7,0,16");
  EXPECT_EQ(at(tileRegion(grid, listed, 3, 128)), "48,0,16");
  // A tile edge of 0 or less is a division by zero, not a crash.
  for (const droid::JSONObject& bad : {Json::obj("tilewidth", 0), Json::obj("tilewidth", -16)}) {
    EXPECT_EQ(test::failure<droid::ArithmeticException>(
                  [&] { tileRegion(bad, droid::JSONObject(), 1, 128); }),
              "/ by zero");
  }
  EXPECT_EQ(test::failure<droid::ArithmeticException>([&] {
              tileRegion(grid, droid::JSONObject(R"({"tileSize": 0, "regions": [[1, 1]]})"), 0,
                         128);
            }),
            "/ by zero");
}

TEST(TileAnimation, FrameByTime) {
  WorldViewProbe::TileArt art;
  art.region = TileRegion{0, 0, 16};
  art.durations = {100, 200};
  art.frames = {TileRegion{16, 0, 16}, TileRegion{32, 0, 16}};
  art.cycle = 300;
  for (const auto& [now, x] : std::vector<std::pair<long long, int>>{
           {0, 16}, {99, 16}, {100, 32}, {299, 32}, {300, 16}, {1234599, 16}, {1234600, 32}}) {
    EXPECT_EQ(WorldViewProbe::frameAt(art, now).x, x) << now;
  }
  // Frames that all last 0 ms show the still square.
  art.durations = {0, 0};
  art.cycle = 0;
  EXPECT_EQ(WorldViewProbe::frameAt(art, 50).x, 0);
  WorldViewProbe::TileArt still;
  still.region = TileRegion{48, 16, 16};
  EXPECT_EQ(WorldViewProbe::frameAt(still, 5).y, 16);
}

}  // namespace
}  // namespace orvek
