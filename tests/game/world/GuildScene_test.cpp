// The guild war drawn by the real activity's world view: the war held across
// snapshots, a new war, the war's end, the labels made of the war's props,
// the range circle's texture and a sheet still decoding.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/world/world_view_probe.h"
#include "support/vulkan_validation.h"
#include "world_fixture.h"

namespace orvek::test {
namespace {

using droid::JSONObject;

class WorldGuildScene : public WorldTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    // The sheets of the shots and their impacts.
    for (const char* sheet : {"stone", "arrow", "fire-impact", "physical"})
      store.putFixture(std::string("/game-assets/classic/effects/") + sheet + ".webp");
    WorldTest::configure(setup);
  }
  // The canonical state, unlit, without effects and entities, the player in
  // the given war record (none for an empty handle).
  static JSONObject scene(const JSONObject& record) {
    auto s = unlit(state());
    s.put("effects", droid::JSONArray()).put("entities", droid::JSONArray());
    JSONObject player = Json::object(s, "player");
    player.remove("genesisReadings");
    if (record) player.put("gvg", record);
    return s;
  }
  // A war near the player at (10, 8): the master, the portal and one enemy
  // cannon that has fired `shots` times.
  static JSONObject war(const std::string& id, int shots) {
    return Json::obj(
        "id", id, "side", 0, "teams",
        droid::JSONArray().put(Json::obj("name", "Lobos")).put(Json::obj("name", "Corvos")),
        "master", Json::obj("x", 14, "y", 8), "portal", Json::obj("x", 6, "y", 8), "structures",
        droid::JSONArray()
            .put(Json::obj("slot", 4, "side", 1, "kind", "cannon", "level", 1, "hp", 50, "maxHp",
                           100, "x", 12, "y", 10, "range", 4, "shot", shots, "tx", 10, "ty", 8))
            .put(Json::obj("slot", 5, "side", 0, "kind", "depot", "level", 1, "hp", 10, "maxHp", 0,
                           "x", 8, "y", 10)));
  }
  void show(const JSONObject& s) {
    world->accept(s, true, now());
    draw();
    settle(GuildScene::kSprites);
    draw();
  }
  std::vector<const float*> drawnWith(const std::string& key) {
    std::vector<const float*> out;
    const auto found = WorldViewProbe::textures(*world).find(key);
    if (found == WorldViewProbe::textures(*world).end()) return out;
    for (int i = 0; i < records(); ++i) {
      const float* q = hostQuads.data() + static_cast<size_t>(i) * WorldViewProbe::kFloats;
      if (q[0] == static_cast<float>(found->second->id)) out.push_back(q);
    }
    return out;
  }
  const WorldViewProbe::Label* labelOf(const std::string& id) const {
    for (const auto& l : WorldViewProbe::labels(*world))
      if (l.id == id) return &l;
    return nullptr;
  }
  // Draws the war map of the golden image and compares it.
  void warMap();
  long long firedAt(int slot) const {
    const auto& shots = world->guildScene.shots();
    const auto found = shots.find(slot);
    return found == shots.end() ? -1 : found->second.firedAt;
  }
};

TEST_F(WorldGuildScene, OneWarAcrossSnapshotsAndTheNext) {
  at(50000);
  show(scene(war("w1", 3)));
  ASSERT_TRUE(recorder.failures.empty()) << recorder.failures.front();
  EXPECT_EQ(firedAt(4), 50000) << "first seen with shots, it fires at once";
  // The master, the portal, the cannon and the depot.
  EXPECT_EQ(drawnWith(GuildScene::kSprites).size(), 4u + 1u) << "the cannon's damage mark";
  world->guildScene.selectedSlot = 4;

  // The same war in a new object keeps the shot and the selection.
  at(51000);
  show(scene(war("w1", 3)));
  EXPECT_EQ(firedAt(4), 50000);
  EXPECT_EQ(world->guildScene.selectedSlot, 4);
  const auto circles = drawnWith(GuildScene::kOtherCircle);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_FLOAT_EQ(circles[0][3], 8 * world->tileSize.load());

  // One more shot starts one projectile, at that frame.
  at(52000);
  show(scene(war("w1", 4)));
  EXPECT_EQ(firedAt(4), 52000);

  // A new war clears the selection and the shots; its cannon with two shots
  // fires at once.
  at(53000);
  show(scene(war("w2", 2)));
  EXPECT_EQ(world->guildScene.selectedSlot, -1);
  EXPECT_EQ(firedAt(4), 53000);
  EXPECT_EQ(world->guildScene.shots().size(), 2u);
  EXPECT_TRUE(drawnWith(GuildScene::kOtherCircle).empty());

  // The war's end draws nothing of it.
  const JSONObject master = Json::object(world->guildScene.record(), "master");
  show(scene(JSONObject(nullptr)));
  EXPECT_TRUE(drawnWith(GuildScene::kSprites).empty());
  EXPECT_FALSE(world->guildScene.prop(master));
  EXPECT_TRUE(world->guildScene.shots().empty());
  EXPECT_TRUE(recorder.failures.empty());
}

// The war map lies on its own floor: down a hatch the player sees nothing
// of it (no structure, circle, shot or label), while the war and its shots
// are still followed; back up, it shows as it stands.
TEST_F(WorldGuildScene, TheWarShowsOnlyOnItsFloor) {
  const auto on = [](JSONObject s, int floor) {
    Json::object(s, "player").put("floor", floor);
    return s;
  };
  at(70000);
  show(on(scene(war("w1", 1)), GuildScene::kFloor));
  world->guildScene.selectedSlot = 4;
  draw();
  ASSERT_FALSE(drawnWith(GuildScene::kSprites).empty());
  ASSERT_FALSE(drawnWith(GuildScene::kOtherCircle).empty());
  ASSERT_NE(labelOf("gvg-4"), nullptr);

  at(70100);
  show(on(scene(war("w1", 2)), GuildScene::kFloor + 1));
  EXPECT_TRUE(drawnWith(GuildScene::kSprites).empty());
  EXPECT_TRUE(drawnWith(GuildScene::kOtherCircle).empty());
  EXPECT_EQ(labelOf("gvg-4"), nullptr);
  EXPECT_EQ(labelOf("gvg-master"), nullptr);
  EXPECT_EQ(firedAt(4), 70100) << "the shot is still seen";
  EXPECT_EQ(world->guildScene.selectedSlot, 4);

  at(70200);
  show(on(scene(war("w1", 2)), GuildScene::kFloor));
  EXPECT_FALSE(drawnWith(GuildScene::kSprites).empty());
  EXPECT_NE(labelOf("gvg-4"), nullptr);
  EXPECT_TRUE(recorder.failures.empty());
}

TEST_F(WorldGuildScene, PropsLabelsAndTheCircleTexture) {
  at(60000);
  show(scene(war("w1", 0)));
  const WorldViewProbe::Label* master = labelOf("gvg-master");
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->name, "Mestre da guilda");
  const WorldViewProbe::Label* cannon = labelOf("gvg-4");
  ASSERT_NE(cannon, nullptr);
  EXPECT_EQ(cannon->kind, "gvg");
  EXPECT_EQ(cannon->name, "Corvos \u00B7 1");
  EXPECT_EQ(labelOf("gvg-5"), nullptr) << "a depot has no label";

  // A structure without full health makes a "pet" label.
  JSONObject record = war("w1", 0);
  record.getJSONArray("structures").getJSONObject(0).put("maxHp", 0);
  show(scene(record));
  ASSERT_NE(labelOf("gvg-4"), nullptr);
  EXPECT_EQ(labelOf("gvg-4")->kind, "pet");

  // The circle is made once per cache: a second frame reuses it, a new
  // presenter's empty cache makes it again.
  world->guildScene.selectedSlot = 4;
  draw();
  const auto made = WorldViewProbe::textures(*world).at(GuildScene::kOtherCircle);
  draw();
  EXPECT_EQ(WorldViewProbe::textures(*world).at(GuildScene::kOtherCircle), made);
  WorldViewProbe::textures(*world).erase(GuildScene::kOtherCircle);
  draw();
  ASSERT_TRUE(WorldViewProbe::textures(*world).count(GuildScene::kOtherCircle));
  EXPECT_EQ(WorldViewProbe::textures(*world).at(GuildScene::kOtherCircle)->width, 256);
  EXPECT_EQ(drawnWith(GuildScene::kOtherCircle).size(), 1u);
  EXPECT_TRUE(recorder.failures.empty());
}

TEST_F(WorldGuildScene, ASheetStillDecodingDrawsNoWarQuads) {
  world->accept(scene(war("w1", 1)), true, now());
  draw();
  EXPECT_FALSE(WorldViewProbe::textures(*world).count(GuildScene::kSprites));
  EXPECT_NE(labelOf("gvg-4"), nullptr) << "the labels do not wait for the sheet";
  EXPECT_TRUE(recorder.failures.empty());
}

}  // namespace
}  // namespace orvek::test

namespace orvek::test {
namespace {

// The war map compared with its golden image: both castles, a cannon firing
// with its ball in flight and its range circle, a ruin, a structure under
// construction with its label, the master and the portal.
TEST_F(WorldGuildScene, GoldenWarMap) { warMap(); }

// A fallen player waiting for the rebirth: not drawn, the respawn marker on
// its cell; beside it a cannon ball's blast and a tower falling into a ruin.
TEST_F(WorldGuildScene, GoldenFallenPlayerAndBlasts) {
  auto structure = [](int slot, int side, const char* kind, int x, int y) {
    return Json::obj("slot", slot, "side", side, "kind", kind, "level", 1, "hp", 40, "maxHp", 100,
                     "x", x, "y", y, "range", 0, "shot", 0);
  };
  const auto record = [&](bool fallen) {
    JSONObject cannon = structure(3, 1, "cannon", 15, 9);
    cannon.put("shot", fallen ? 1 : 0).put("tx", 11).put("ty", 9);
    JSONObject war = Json::obj(
        "id", "w1", "side", 0, "respawn", fallen ? 8 : 0, "teams",
        droid::JSONArray().put(Json::obj("name", "Lobos")).put(Json::obj("name", "Corvos")),
        "structures",
        droid::JSONArray().put(cannon).put(structure(4, 1, fallen ? "ruin" : "arrow", 7, 11)));
    return war;
  };
  at(80000);
  show(scene(record(false)));
  at(80100);
  show(scene(record(true)));
  // 400 ms after the shot and the fall: the blast's second frame, the
  // collapse's fifth.
  at(80500);
  draw();
  settle("/game-assets/classic/effects/fire-impact.webp");
  draw();
  ASSERT_TRUE(recorder.failures.empty()) << recorder.failures.front();
  expectGolden("guild-war-fallen");
}

// The same picture through Vulkan (lavapipe with the validation layer).
class WorldGuildSceneVulkan : public WorldGuildScene {
 protected:
  bool vulkan() const override { return true; }
  void SetUp() override {
    const std::string icd = testing_support::lavapipeIcd();
    ASSERT_FALSE(icd.empty()) << "lavapipe ICD not installed";
    dir_ = std::filesystem::temp_directory_path() / ("orvek-guild-vk-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    testing_support::validateInto(dir_, icd);
    ASSERT_NE(dlopen("libVkLayer_khronos_validation.so", RTLD_NOW | RTLD_NODELETE), nullptr);
    ASSERT_NE(dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE), nullptr);
    WorldGuildScene::SetUp();
  }
  void TearDown() override {
    WorldGuildScene::TearDown();
    EXPECT_EQ(testing_support::validationMessages(dir_), "") << "validation messages";
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(WorldGuildSceneVulkan, GoldenWarMap) { warMap(); }

void WorldGuildScene::warMap() {
  auto structure = [](int slot, int side, const char* kind, int x, int y) {
    return Json::obj("slot", slot, "side", side, "kind", kind, "level", 2, "hp", 60, "maxHp", 100,
                     "x", x, "y", y, "range", 0, "shot", 0);
  };
  JSONObject cannon = structure(3, 1, "cannon", 14, 8);
  cannon.put("shot", 1).put("tx", 10).put("ty", 9).put("range", 3);
  JSONObject building = structure(5, 0, "arrow", 7, 12);
  building.put("build", 12).put("duration", 40);
  const JSONObject record = Json::obj(
      "id", "w1", "side", 0, "teams",
      droid::JSONArray().put(Json::obj("name", "Lobos")).put(Json::obj("name", "Corvos")), "master",
      Json::obj("x", 10, "y", 5), "portal", Json::obj("x", 5, "y", 6), "structures",
      droid::JSONArray()
          .put(structure(1, 0, "castle", 4, 11))
          .put(structure(2, 1, "castle", 17, 11))
          .put(cannon)
          .put(structure(4, 1, "ruin", 12, 12))
          .put(building));
  at(70000);
  show(scene(record));
  settle("/game-assets/classic/effects/stone.webp");
  world->guildScene.selectedSlot = 3;
  // A frame 150 ms after the shot: the ball halfway, the cannon's firing frame.
  at(70150);
  draw();
  ASSERT_TRUE(recorder.failures.empty()) << recorder.failures.front();
  ASSERT_EQ(drawnWith(GuildScene::kOtherCircle).size(), 1u);
  ASSERT_EQ(drawnWith("/game-assets/classic/effects/stone.webp").size(), 1u) << "the ball";
  expectGolden("guild-war");
}

}  // namespace
}  // namespace orvek::test
