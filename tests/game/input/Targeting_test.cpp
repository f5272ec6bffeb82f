// Targeting on the real game activity: which creatures are in view and in
// which order, cycling presses, touched players, the server's target in
// each snapshot, and the actions that reach the local world.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/hud/native_hud_probe.h"
#include "game/input/command_fixture.h"
#include "game/input/local_world_session.h"
#include "game/support/content_store.h"
#include "game/world/WorldView.h"

namespace orvek {
namespace {

using droid::JSONObject;

class Targeting : public test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    JSONObject catalog = Json::obj("characters", Json::object(test::catalog(), "characters"));
    MainActivityProbe::worldView(*activity) = std::make_shared<WorldView>(
        activity.get(), activity->updater, catalog, JSONObject(), nullptr);
    view(320, 320, 32, 0, 0);
  }
  void TearDown() override {
    MainActivityProbe::worldView(*activity).reset();
    CommandTest::TearDown();
  }
  void view(int width, int height, float tile, float originX, float originY) {
    activity->worldView()->layout(0, 0, width, height);
    activity->worldView()->tileSize.store(tile);
    activity->worldView()->cameraX.store(originX);
    activity->worldView()->cameraY.store(originY);
  }
  // The player at (10, 10) on floor 7 among these entities.
  void among(const std::string& entities, const std::string& player = "") {
    state(R"({"x": 10, "y": 10, "floor": 7)" + player + "}", R"("entities": [)" + entities + "]");
  }
  std::vector<std::string> visible() {
    std::vector<std::string> ids;
    for (const JSONObject& e : activity->commands().visibleMonsters())
      ids.push_back(e.optString("id"));
    return ids;
  }
  static std::string monster(const std::string& id, double x, double y,
                             const std::string& more = "") {
    return R"({"kind": "monster", "floor": 7, "hp": 5, "id": ")" + id + R"(", "x": )" +
           std::to_string(x) + R"(, "y": )" + std::to_string(y) + more + "}";
  }
};

TEST_F(Targeting, VisibleCreaturesNearestFirst) {
  view(1280, 720, 32, -64, -64);
  among(monster("c", 12, 12) + "," + monster("b", 12, 10) + "," + monster("a", 11, 11) + "," +
        monster("m9", 8, 8) + "," + monster("m10", 12, 8) + "," +
        R"({"kind": "monster", "floor": 7, "id": "nowhere"},)" +  // no position: last
        monster("dead", 10, 11, R"(, "hp": 0)") + "," +
        monster("below", 10, 11, R"(, "floor": 8)") + "," +
        R"({"kind": "player", "floor": 7, "hp": 5, "id": "p", "x": 10, "y": 11},)" +
        R"({"kind": "monster", "floor": 7, "id": "nohp", "x": 13, "y": 13})");
  EXPECT_EQ(visible(), (std::vector<std::string>{"a", "b", "c", "m10", "m9", "nohp", "nowhere"}));
}

TEST_F(Targeting, ATileMustLieWhollyInsideTheView) {
  struct Case {
    double x, y;
    float originX, originY;
    bool in;
  };
  const Case cases[] = {
      {9, 9, 0, 0, true},    // touches the right and bottom edges exactly
      {9, 0, 1, 0, false},   // one pixel past the right edge
      {0, 9, 0, 1, false},   // one past the bottom
      {0, 0, -1, 0, false},  // one before the left edge
      {0, 0, 0, -1, false},  // one above the top
      {0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    view(320, 320, 32, c.originX, c.originY);
    among(monster("m", c.x, c.y));
    EXPECT_EQ(visible().size(), c.in ? 1u : 0u) << c.x << "," << c.y << " " << c.originX;
  }
  // No tile size yet, or no world view: nothing, and the press says so.
  view(320, 320, 0, 0, 0);
  EXPECT_TRUE(visible().empty());
  MainActivityProbe::worldView(*activity).reset();
  activity->targetId = "p";
  activity->commands().attackSelected();
  EXPECT_EQ(activity->targetId, "");
  EXPECT_EQ(notice(), error("main.combat.no_monster"));
}

TEST_F(Targeting, PressesWithinTwoSecondsCycle) {
  view(1280, 720, 32, 0, 0);
  among(monster("A", 11, 10) + "," + monster("B", 12, 10) + "," + monster("C", 13, 10));
  std::vector<std::string> picked;
  for (const long long wait : {0, 500, 500, 500, 2000, 2001}) {
    droid::SystemClock::advanceUptimeForTesting(wait);
    activity->commands().attackSelected();
    picked.push_back(activity->commands().attackCycleTarget);
  }
  // A, B, C, A; exactly 2000 ms later still cycling (B); after 2001 ms the nearest.
  EXPECT_EQ(picked, (std::vector<std::string>{"A", "B", "C", "A", "B", "A"}));
  // A selected player that may be attacked is attacked instead of cycling;
  // an allied one is not, and the press cycles and drops the selection.
  const std::string creatures = monster("A", 11, 10) + "," + monster("B", 12, 10);
  for (const auto& [allied, cycles] : {std::pair{false, false}, std::pair{true, true}}) {
    among(creatures + R"(, {"kind": "player", "floor": 7, "hp": 5, "id": "p", "allied": )" +
          (allied ? "true" : "false") + "}");
    activity->targetId = "p";
    activity->commands().attackCycleTarget = "B";
    droid::SystemClock::advanceUptimeForTesting(100);
    activity->commands().attackSelected();
    EXPECT_EQ(activity->targetId, cycles ? "" : "p") << allied;
    EXPECT_EQ(activity->commands().attackCycleTarget, cycles ? "A" : "B") << allied;
  }
  // The creature picked last has left: the first candidate.
  among(monster("B", 12, 10) + "," + monster("C", 13, 10));
  droid::SystemClock::advanceUptimeForTesting(100);
  activity->commands().attackCycleTarget = "A";
  activity->commands().attackSelected();
  EXPECT_EQ(activity->commands().attackCycleTarget, "B");
}

TEST_F(Targeting, TheServersTargetFollowsEachSnapshot) {
  const std::string p = R"({"kind": "player", "floor": 7, "hp": 5, "id": "p", "x": 11, "y": 10})";
  // A selected living player stays selected.
  among(p + "," + monster("m", 12, 10), R"(, "target": "m")");
  activity->targetId = "p";
  activity->commands().dropTargetOffScreen();
  EXPECT_EQ(activity->targetId, "p");
  // Anything else follows the server's target, or is dropped.
  activity->targetId = "gone";
  activity->commands().dropTargetOffScreen();
  EXPECT_EQ(activity->targetId, "m");
  among(p, R"(, "target": "m")");
  activity->commands().dropTargetOffScreen();
  EXPECT_EQ(activity->targetId, "");
  // A spectator never has a selection.
  among(p, R"(, "target": "p", "gvg": {"id": "w", "side": -1})");
  activity->targetId = "p";
  activity->commands().dropTargetOffScreen();
  EXPECT_EQ(activity->targetId, "");
  // An allied player is no enemy.
  among(R"({"kind": "player", "floor": 7, "hp": 5, "id": "ally", "allied": true})");
  activity->targetId = "ally";
  EXPECT_FALSE(activity->commands().selectedEnemy());
  among(p);
  activity->targetId = "p";
  EXPECT_EQ(activity->commands().selectedEnemy().optString("id"), "p");
}

// --- Against the local world --------------------------------------------------------

class TargetingInTheWorld : public Targeting {
 protected:
  void configure(MainActivity::Setup& setup) override {
    // The HUD's art as the local world serves it.
    store.putWorldHudArt();
    setup.updater = store.install();
  }
  void SetUp() override {
    Targeting::SetUp();
    world = std::make_unique<test::WorldSession>();
    activity->socket = world->socket;
  }
  void TearDown() override {
    activity->socket.reset();
    world.reset();
    Targeting::TearDown();
  }
  // Type and body of the action the world received last.
  std::string last(int before) {
    const int id = before + 1;
    const JSONObject entry = world->action(id);
    JSONObject body = Json::object(entry, "action");
    return entry.optString("type") + " " + body.optString("targetId");
  }
  int sent() {
    // Each action takes the next number; the probe finds the last one.
    int id = activity->commands().actionAfter("stop", Json::obj(), droid::Runnable());
    return id - 1;
  }

  test::ContentStore store;
  std::unique_ptr<test::WorldSession> world;
};

TEST_F(TargetingInTheWorld, TouchesAndTheCancelState) {
  const std::string enemy =
      R"({"kind": "player", "floor": 7, "hp": 5, "id": "p", "x": 11, "y": 10})";
  const std::string ally =
      R"({"kind": "player", "floor": 7, "hp": 5, "id": "f", "allied": true, "x": 9, "y": 10})";
  among(enemy + "," + ally + "," + monster("m1", 13, 10) + "," +
        R"({"kind": "monster", "floor": 7, "id": "nohp", "x": 12, "y": 10})");
  auto entity = [this](const std::string& id) {
    return Json::find(Json::array(activity->snapshot, "entities"), id);
  };
  std::vector<std::string> types;
  auto touch = [&](const std::string& id) {
    const bool sent = activity->commands().chooseCombatant(entity(id));
    const int id_ = this->sent();
    types.push_back(sent ? world->action(id_).optString("type") : "-");
  };
  touch("p");
  touch("p");
  touch("f");
  touch("f");
  touch("nohp");
  touch("m1");
  EXPECT_EQ(types, (std::vector<std::string>{"selectTarget", "attack", "selectTarget",
                                             "selectTarget", "-", "attack"}));
  EXPECT_EQ(activity->targetId, "");

  // The server's target is a player: the HUD's attack button cancels it.
  among(enemy, R"(, "target": "p")");
  auto hud = std::make_shared<NativeHud>(activity.get(), 1280, 720);
  MainActivityProbe::hud(*activity) = hud;
  ASSERT_TRUE(NativeHudProbe::cancelMode(*hud));
  activity->targetId = "p";
  NativeHudProbe::attackButton(*hud)->performClick();
  const int id = sent();
  EXPECT_EQ(world->action(id).optString("type"), "cancelAttack");
  EXPECT_EQ(Json::object(world->action(id), "action").toString().find("targetId"),
            std::string::npos);
  EXPECT_EQ(activity->targetId, "");
  MainActivityProbe::hud(*activity).reset();
}

}  // namespace
}  // namespace orvek
