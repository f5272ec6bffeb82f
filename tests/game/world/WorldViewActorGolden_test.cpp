// A scene of every kind of drawn actor on the fixture terrain, through the
// real activity's world view and the OpenGL presenter, against one golden
// image (1 per channel; ORVEK_UPDATE_GOLDEN=1 writes it anew).
#include <string>
#include <vector>

#include "game/world/Terrain.h"
#include "game/world/world_view_probe.h"
#include "world_fixture.h"

namespace orvek::test {
namespace {

constexpr const char* kSheet = "/assets/tilesets/fixture.webp";
constexpr const char* kTerrain = "a1b2c3d4e5f60718293a4b5c6d7e8f90";

droid::JSONObject look(int character, int hue) {
  return Json::obj("character", character, "hue", hue, "saturation", 100, "brightness", 100);
}

class ActorGolden : public WorldTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putFixture(kSheet);
    WorldTest::configure(setup);
  }

  static droid::JSONObject player(const std::string& id, int x, int y, const std::string& facing,
                                  droid::JSONObject wardrobe) {
    return Json::obj("id", id, "kind", "player", "name", id, "x", x, "y", y, "floor", 7, "hp", 9,
                     "maxHp", 9, "direction", facing, "wardrobe", wardrobe);
  }

  // The player at (8, 6) facing south among the others on the terrain.
  droid::JSONObject scene() {
    droid::JSONObject s = unlit(state());
    s.put("effects", droid::JSONArray());
    droid::JSONObject self = Json::object(s, "player");
    self.remove("genesisReadings");
    for (const char* k : {"x", "prevX", "nextX"}) self.put(k, 8);
    for (const char* k : {"y", "prevY", "nextY"}) self.put(k, 6);
    auto owner = player("p3", 6, 8, "L", look(5, 200));
    owner.put("pet", Json::obj("id", "pet1", "kind", "pet", "card", "fox", "name", "Rubi", "x", 5,
                               "y", 9, "floor", 7, "idleMs", 800, "runMs", 400, "labelHeight", 1));
    auto dead = Json::obj("id", "m2", "kind", "monster", "typeId", "rat", "x", 11, "y", 8, "floor",
                          7, "hp", 0);
    s.put("entities",
          droid::JSONArray()
              .put(player("p2", 7, 7, "N", look(2, 120)))
              .put(owner)
              .put(player("p4", 9, 8, "O", look(9, 0)))
              .put(Json::obj("id", "m1", "kind", "monster", "typeId", "rat", "name", "Rato", "x",
                             10, "y", 6, "floor", 7, "hp", 6, "maxHp", 10, "direction", "O"))
              .put(dead)
              .put(Json::obj("id", "g1", "kind", "npc", "typeId", "guard", "name", "Guarda", "x", 5,
                             "y", 5, "floor", 7, "hp", 1, "direction", "SE"))
              .put(Json::obj("id", "bag", "kind", "loot", "x", 10, "y", 8, "floor", 7))
              .put(Json::obj("id", "it", "kind", "item", "x", 12, "y", 6, "floor", 7, "item",
                             Json::obj("baseId", "gem", "icon", kGem)))
              .put(Json::obj("id", "tp", "kind", "teleport", "x", 3, "y", 8, "floor", 7)));
    droid::JSONObject map = Json::obj(
        "terrain", kTerrain, "terrainKey", "actors", "floor", 7, "bounds",
        Json::obj("x", 0, "y", 0, "width", 30, "height", 20), "roofs", droid::JSONArray("[1]"),
        "blocked", droid::JSONArray(), "doors", droid::JSONArray());
    map.put("navigation", Json::array(Json::object(state(), "map"), "navigation"));
    Terrain::resolve(map);
    s.put("map", map);
    return s;
  }
};

TEST_F(ActorGolden, EveryKindOnTheTerrain) {
  Terrain::release();
  Terrain::files = [](const std::string& path) {
    return droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/game/world/fixture" + path);
  };
  at(500000);
  recorder.target = "g1";  // selected here: the peaceful frame
  world->accept(scene(), true, now());
  draw();
  for (const char* path : {kSheet, kRat, kRatDeath, kGuard, kTeleport, kLoot, kFox, kGem})
    settle(path);
  at(500600);  // the fall has ended
  draw();
  Terrain::files = nullptr;
  Terrain::release();
  ASSERT_TRUE(recorder.failures.empty()) << recorder.failures[0];
  // Every actor but the corpse is labelled; the pouch, the item and the
  // teleport neither.
  EXPECT_EQ(WorldViewProbe::labels(*world).size(), 7u);

  expectGolden("actors");
}

// A new character just arrived: no step yet on the floor, so its fox
// stands on the free cell beside it, as the world places it on arrival.
TEST_F(ActorGolden, TheNewPlayerAtSpawnWithThePetBeside) {
  Terrain::release();
  Terrain::files = [](const std::string& path) {
    return droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/game/world/fixture" + path);
  };
  droid::JSONObject s = scene();
  s.put("entities", droid::JSONArray());
  droid::JSONObject self = Json::object(s, "player");
  for (const char* k : {"x", "prevX", "nextX"}) self.put(k, 5);
  for (const char* k : {"y", "prevY", "nextY"}) self.put(k, 3);
  self.put("pet",
           Json::obj("id", "pet-c1", "kind", "pet", "card", "fox", "name", "Rubi", "x", 4, "y", 3,
                     "floor", 7, "idleMs", 800, "runMs", 400, "labelHeight", 1, "right", false));
  at(500000);
  world->accept(s, true, now());
  draw();
  for (const char* path : {kSheet, kFox}) settle(path);
  at(500600);
  draw();
  Terrain::files = nullptr;
  Terrain::release();
  ASSERT_TRUE(recorder.failures.empty()) << recorder.failures[0];
  // The player's own name and the pet's: nothing else stands there.
  EXPECT_EQ(WorldViewProbe::labels(*world).size(), 2u);

  expectGolden("spawn-with-pet");
}

}  // namespace
}  // namespace orvek::test
