// The tile and light passes of the world view, over the fixture tileset
// (16-px tiles, 8 columns, first gid 1) on the real activity and the OpenGL
// presenter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/Json.h"
#include "game/world/Terrain.h"
#include "game/world/world_fixture.h"
#include "game/world/world_view_probe.h"
#include "render/backend.h"

namespace orvek::test {
namespace {

constexpr const char* kSheet = "/assets/tilesets/fixture.webp";

droid::JSONObject tileOf(int x, int y, int floor, const std::string& layer, long long gid) {
  return Json::obj("x", x, "y", y, "floor", floor, "layer", layer, "gid", gid);
}

class TileTest : public WorldTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putFixture(kSheet);
    WorldTest::configure(setup);
  }

  // The canonical state with these tiles, unlit, without sprites or markers.
  droid::JSONObject withTiles(const std::vector<droid::JSONObject>& tiles,
                              const std::string& terrainKey = "tiles-1") {
    droid::JSONObject s = unlit(state());
    s.put("effects", droid::Obj(droid::JSONArray()));
    Json::object(s, "player").remove("genesisReadings");
    droid::JSONArray list;
    for (const droid::JSONObject& t : tiles) list.put(droid::Obj(t));
    droid::JSONObject map = Json::object(s, "map");
    map.put("tiles", droid::Obj(list));
    map.put("terrainKey", droid::Obj(terrainKey));
    return s;
  }

  // Draws once (building the tile list and queueing the sheet), settles the
  // sheet and draws again; the tile records of the second frame.
  std::vector<const float*> drawTiles() {
    draw();
    sheet = settle(kSheet);
    draw();
    std::vector<const float*> out;
    for (int i = 0; i < records(); ++i) {
      const float* q = hostQuads.data() + static_cast<size_t>(i) * WorldViewProbe::kFloats;
      if (q[0] == static_cast<float>(sheet->id)) out.push_back(q);
    }
    return out;
  }

  float tile() const { return world->tileSize.load(); }
  float screenX(int x) const { return static_cast<float>(x) * tile() + world->cameraX.load(); }
  float screenY(int y) const { return static_cast<float>(y) * tile() + world->cameraY.load(); }

  std::shared_ptr<WorldViewProbe::Texture> sheet;
};

TEST_F(TileTest, DrawOrderByFloorAndRankAndTheSplit) {
  world->accept(withTiles({tileOf(10, 8, 7, "topo", 1), tileOf(10, 8, 8, "chao", 2),
                           tileOf(10, 8, 6, "chao", 3), tileOf(10, 8, 7, "objetos", 4),
                           tileOf(10, 8, 7, "chao", 5), tileOf(11, 8, 7, "chao", 6),
                           tileOf(10, 8, 7, "borda", 7)}));
  const std::vector<const float*> quads = drawTiles();
  std::vector<long long> order;
  for (const WorldViewProbe::TileDraw& d : WorldViewProbe::tileDraws(*world))
    order.push_back(d.gid);
  // Floor 8 first, floor 6 last; on one floor chao, borda, objetos, the rest;
  // equal keys keep the order of the list.
  EXPECT_EQ(order, std::vector<long long>({2, 5, 6, 7, 4, 1, 3}));
  EXPECT_EQ(WorldViewProbe::splitPoint(WorldViewProbe::tileDraws(*world), 7), 5u);
  // Without a rank-3000 tile on the player's floor everything lies below.
  EXPECT_EQ(WorldViewProbe::splitPoint(WorldViewProbe::tileDraws(*world), 8),
            WorldViewProbe::tileDraws(*world).size());
  ASSERT_EQ(quads.size(), 7u);
  EXPECT_FLOAT_EQ(quads[0][1], screenX(10));
  EXPECT_FLOAT_EQ(quads[0][2], screenY(8));
  EXPECT_FLOAT_EQ(quads[0][3], tile());
  // Gid 2 is local id 1: the second square of the first row.
  EXPECT_EQ(quads[0][5], 16);
  EXPECT_EQ(quads[0][6], 0);
  EXPECT_EQ(quads[0][7], 16);
  // The sheet was prefetched once for the whole list.
  EXPECT_EQ(WorldViewProbe::textures(*world).count(kSheet), 1u);
}

TEST_F(TileTest, FlipBitsFadedLayerAndOpacity) {
  const long long bit31 = 1LL << 31, bit30 = 1LL << 30, bit29 = 1LL << 29, bit28 = 1LL << 28;
  droid::JSONObject faded = tileOf(12, 8, 7, "chao", 2);
  faded.put("opacity", droid::Obj(0.5));
  droid::JSONObject s =
      withTiles({tileOf(9, 8, 7, "chao", 2 | bit31 | bit30 | bit29),
                 tileOf(10, 8, 7, "chao", 2 | bit28), tileOf(11, 8, 7, "chao", 2 | bit31), faded,
                 tileOf(13, 8, 7, "chao", static_cast<int32_t>(0x80000002u))});
  Json::object(s, "map").put("fadedLayer", droid::Obj("chao"));
  world->accept(s);
  const std::vector<const float*> quads = drawTiles();
  ASSERT_EQ(quads.size(), 5u);
  EXPECT_EQ(quads[0][10], 7);
  EXPECT_EQ(quads[1][10], 0);  // bit 28 changes nothing
  EXPECT_EQ(quads[1][5], 16);
  EXPECT_EQ(quads[2][10], 1);
  EXPECT_FLOAT_EQ(quads[3][9], 0.35f);  // the faded layer at opacity 0.5
  EXPECT_FLOAT_EQ(quads[0][9], 0.7f);
  // A negative gid (the terrain's signed form) is the same mirrored tile.
  EXPECT_EQ(quads[4][10], 1);
  EXPECT_EQ(quads[4][5], 16);
}

TEST_F(TileTest, AnimatedTilesFollowTheFrameClock) {
  world->accept(withTiles({tileOf(10, 8, 7, "chao", 7), tileOf(11, 8, 7, "chao", 7)}));
  EXPECT_EQ(world->animationDefinitions(), 1u);
  at(300000);
  draw();
  sheet = settle(kSheet);
  for (const auto& [ms, x] : std::vector<std::pair<long long, float>>{
           {300000, 96}, {300099, 96}, {300100, 112}, {300299, 112}, {300300, 96}}) {
    at(ms);
    draw();
    ASSERT_GE(records(), 1) << ms;
    EXPECT_EQ(hostQuads[5], x) << ms;
  }
  // Two visible animated tiles per frame; transitions count per id, and the
  // one id changed its source twice.
  EXPECT_EQ(world->visibleAnimatedTiles(), 2u);
  EXPECT_EQ(world->animatedUvTransitions(), 2u);
}

TEST_F(TileTest, GatesSinkAndSettle) {
  droid::JSONObject gate = tileOf(10, 8, 7, "objetos", 9);
  gate.put("gate", droid::Obj(Json::obj("open", false, "ground", 8, "height", 1)));
  world->accept(withTiles({gate}));
  at(100000);
  // First sight, closed: the whole tile.
  std::vector<const float*> quads = drawTiles();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0][4], tile());
  // It opens: half way it stands at 0.875, cut at its ground row.
  gate = tileOf(10, 8, 7, "objetos", 9);
  gate.put("gate", droid::Obj(Json::obj("open", true, "ground", 8, "height", 1)));
  world->accept(withTiles({gate}, "tiles-2"));
  at(100100);
  draw();
  at(100450);
  draw();
  int drawn = 0;
  for (int i = 0; i < records(); ++i) {
    const float* q = hostQuads.data() + static_cast<size_t>(i) * WorldViewProbe::kFloats;
    if (q[0] != static_cast<float>(sheet->id)) continue;
    ++drawn;
    EXPECT_NEAR(q[2], screenY(8) + 0.125f * tile(), 1e-3);
    EXPECT_NEAR(q[4], 0.875f * tile(), 1e-3);
    EXPECT_NEAR(q[8], 14, 1e-3);
  }
  EXPECT_EQ(drawn, 1);
  // Open and settled: nothing at all.
  at(100900);
  draw();
  for (int i = 0; i < records(); ++i) EXPECT_NE(hostQuads[static_cast<size_t>(i) * 12], sheet->id);
}

TEST_F(TileTest, AnIdNoSheetOwnsFailsTheFrame) {
  world->accept(withTiles({tileOf(10, 8, 7, "chao", 0)}));
  draw();
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(recorder.failures[0], "Tile sem definição: 0");
}

TEST_F(TileTest, TileLightsAndTheOverlay) {
  EXPECT_EQ(WorldViewProbe::tileLight(*world, 10), Daylight::kindIndex("torch"));
  EXPECT_EQ(WorldViewProbe::tileLight(*world, 11), Daylight::kindIndex("flame"));
  EXPECT_EQ(WorldViewProbe::tileLight(*world, 1), -1);
  EXPECT_EQ(WorldViewProbe::tileLight(*world, 11 | (1LL << 31)), Daylight::kindIndex("flame"));
  droid::JSONObject s = withTiles({tileOf(4, 4, 7, "objetos", 10), tileOf(6, 6, 8, "objetos", 10),
                                   tileOf(5, 5, 7, "objetos", 11)});
  s.put("daylight", droid::Obj(Json::obj("dayTime", 0.8, "zone", "surface")));
  world->accept(s);
  drawTiles();
  // The torch and the brazier of floor 7, the player's light and that of the
  // other player on the floor.
  ASSERT_EQ(WorldViewProbe::dayCycle(*world).lightCount, 4);
  EXPECT_EQ(WorldViewProbe::dayCycle(*world).lights[12], 9.5);
  EXPECT_EQ(WorldViewProbe::dayCycle(*world).lights[0], 4.5);
  EXPECT_EQ(WorldViewProbe::dayCycle(*world).lights[2], 4.0);
  EXPECT_EQ(WorldViewProbe::dayCycle(*world).lights[6], 3.5);
  int overlay = 0;
  for (int i = 0; i < records(); ++i) {
    overlay += hostQuads[static_cast<size_t>(i) * 12 + 10] == 48;
  }
  // At least one quad per grid row of the 720-px view.
  EXPECT_GE(overlay, static_cast<int>(720 / tile() * 2));
  // A state without a day time fails the frame.
  Json::object(s, "daylight").remove("dayTime");
  world->accept(s);
  draw();
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(recorder.failures[0], "Day cycle is missing from the server state");
}

}  // namespace
}  // namespace orvek::test

namespace orvek::test {
namespace {

// The fixture terrain through the terrain reader, at dusk, on the OpenGL
// presenter: grass with flowers, the path edge, rocks and bushes, the pond,
// the walled house under its faded eaves (its roof is listed, so the roof
// layer is hidden), the gate half sunk, and the torch, brazier and player
// lights in the overlay.
TEST_F(TileTest, GoldenTerrainAtDusk) {
  const std::string key = "a1b2c3d4e5f60718293a4b5c6d7e8f90";
  Terrain::release();
  Terrain::files = [](const std::string& path) {
    return droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/game/world/fixture" + path);
  };
  const auto stateWithGate = [&](bool open) {
    droid::JSONObject s = withTiles({});
    s.put("daylight", droid::Obj(Json::obj("dayTime", 0.78, "zone", "surface")));
    droid::JSONObject player = Json::object(s, "player");
    for (const char* k : {"x", "prevX", "nextX"}) player.put(k, droid::Obj(8));
    for (const char* k : {"y", "prevY", "nextY"}) player.put(k, droid::Obj(6));
    s.put("entities", droid::Obj(droid::JSONArray()));
    droid::JSONObject map =
        Json::obj("terrain", key, "terrainKey", open ? "open" : "closed", "floor", 7, "bounds",
                  Json::obj("x", 0, "y", 0, "width", 30, "height", 20), "roofs",
                  droid::JSONArray("[1]"), "blocked", droid::JSONArray(), "doors",
                  droid::JSONArray(std::string("[[12, 5, 2, 0, false, ") +
                                   (open ? "true" : "false") + ", 5, 1]]"));
    map.put("navigation", droid::Obj(Json::array(Json::object(state(), "map"), "navigation")));
    Terrain::resolve(map);
    s.put("map", droid::Obj(map));
    return s;
  };
  at(500000);
  world->accept(stateWithGate(false));
  drawTiles();
  world->accept(stateWithGate(true));
  at(500100);
  draw();
  at(500450);  // half way: the gate stands at 0.875
  draw();
  Terrain::files = nullptr;
  Terrain::release();
  ASSERT_TRUE(recorder.failures.empty()) << recorder.failures[0];

  expectGolden("terrain-dusk");
}

}  // namespace
}  // namespace orvek::test
