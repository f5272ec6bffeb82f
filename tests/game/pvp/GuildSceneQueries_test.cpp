// What the client asks of the player's war record: spectator, locked, the
// camera's cells and the tap areas.
#include <gtest/gtest.h>

#include <string>

#include "droid/data/json.h"
#include "game/pvp/GuildScene.h"

namespace orvek {
namespace {

using droid::JSONObject;

// Checks the static questions of GuildScene, which need no scene or canvas and answer from the
// JSON passed in. Tables of edge cases pin down wrong types, missing fields and the exact borders
// of areas, and a null object must give a plain no.
TEST(GuildSceneQueries, SpectatorAndLocked) {
  struct Case {
    const char* player;
    bool spectator;
    bool locked;
  } cases[] = {
      {R"({})", false, false},
      {R"({"gvg": null})", false, false},
      {R"({"gvg": 4})", false, false},
      {R"({"gvg": {"side": -1}})", false, false},
      {R"({"gvg": {"id": "w", "side": -1}})", true, false},
      {R"({"gvg": {"id": 7, "side": 0}})", false, false},
      {R"({"gvg": {"id": "w", "side": 1}})", false, false},
      {R"({"gvg": {"id": "w"}})", false, false},
      {R"({"gvg": {"id": "w", "side": "-1"}})", true, false},
      {R"({"gvg": {"id": "w", "side": -0.5}})", false, false},
      {R"({"gvg": {"id": "w", "respawn": 5, "phase": "battle"}})", false, true},
      {R"({"gvg": {"id": "w", "respawn": 0, "phase": "result"}})", false, true},
      {R"({"gvg": {"id": "w", "respawn": 0, "phase": "Result"}})", false, false},
      {R"({"gvg": {"id": "w", "respawn": -3}})", false, false},
      {R"({"gvg": {"respawn": 5}})", false, false},
      {R"({"gvg": {"id": "w", "side": -1, "respawn": 2}})", true, true},
  };
  // Both answers need a text id. A spectator has side -1, also when written as text, but neither a
  // missing side nor -0.5 counts. Locked means a respawn above 0 or the phase "result" in exactly
  // that case.
  for (const Case& c : cases) {
    const JSONObject player(c.player);
    EXPECT_EQ(GuildScene::spectator(player), c.spectator) << c.player;
    EXPECT_EQ(GuildScene::locked(player), c.locked) << c.player;
  }
  EXPECT_FALSE(GuildScene::spectator(JSONObject(nullptr)));
}

TEST(GuildSceneQueries, CameraCells) {
  // The far edges are outside: x runs from 10 to 14 and y from 20 to 23, on floor 7.
  const JSONObject area(R"({"x": 10, "y": 20, "width": 5, "height": 4})");
  struct Case {
    int x, y, floor;
    bool inside;
  } cases[] = {
      {10, 20, 7, true},  {14, 23, 7, true}, {15, 20, 7, false},
      {10, 24, 7, false}, {9, 20, 7, false}, {12, 21, 6, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GuildScene::cameraCell(area, c.x, c.y, c.floor), c.inside) << c.x << "," << c.y;
  // Without a width the area holds no cell.
  EXPECT_FALSE(GuildScene::cameraCell(JSONObject(R"({"x": 10, "y": 20, "height": 4})"), 10, 20, 7));
  // An area at the end of the integers holds its cells without wrapping.
  const JSONObject far(R"({"x": 2147483640, "y": 0, "width": 100, "height": 1})");
  // 2147483640 + 100 does not fit in an int, while the distance 2147483647 - 2147483640 = 7 does
  // and is below 100.
  EXPECT_TRUE(GuildScene::cameraCell(far, 2147483647, 0, 7));
  EXPECT_FALSE(GuildScene::cameraCell(far, 0, 0, 7));
}

TEST(GuildSceneQueries, TapAreas) {
  const JSONObject at(R"({"x": 8, "y": 12})");
  // reach widens the area to both sides and depth counts rows upward from the foot, the foot's row
  // included. Reach 2 and depth 5 at 8,12 cover x 6 to 10 and y 8 to 12, so 8,7 misses.
  struct Case {
    int x, y, reach, depth;
    bool hit;
  } cases[] = {
      {8, 12, 0, 2, true},   {8, 11, 0, 2, true}, {8, 10, 0, 2, false}, {8, 13, 0, 2, false},
      {9, 12, 0, 2, false},  {6, 8, 2, 5, true},  {10, 12, 2, 5, true}, {5, 10, 2, 5, false},
      {11, 10, 2, 5, false}, {8, 7, 2, 5, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GuildScene::hit(at, c.x, c.y, c.reach, c.depth), c.hit)
        << c.x << "," << c.y << " reach " << c.reach;
  EXPECT_FALSE(GuildScene::hit(JSONObject(nullptr), 8, 12, 0, 2));
}

}  // namespace
}  // namespace orvek
