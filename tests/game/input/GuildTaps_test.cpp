// Taps on the war map through the real game activity: the master and the
// portal open the war menu, enemy towers are attacked, the rest inspected,
// and a tap the war does not take walks as usual. Against the local world.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/data/io.h"
#include "droid/lang/system.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/GuildHud.h"
#include "game/hud/NativeHud.h"
#include "game/hud/native_hud_probe.h"
#include "game/input/command_fixture.h"
#include "game/input/in_the_local_world.h"
#include "game/support/content_store.h"
#include "game/world/WorldView.h"
#include "game/world/world_view_probe.h"

namespace orvek {
namespace {

using droid::JSONObject;

class GuildTaps : public test::InTheLocalWorld<test::CommandTest> {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putWorldHudArt();
    setup.updater = store.install();
  }
  static JSONObject war() {
    return JSONObject(droid::Files::readString(
        droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/game/pvp/fixture/war.json")));
  }
  // The player at (10, 10) on the war's floor, in the war record given.
  void inWar(const JSONObject& record) {
    JSONObject player = Json::obj("x", 10, "y", 10, "floor", 7);
    if (record) player.put("gvg", record);
    activity->snapshot = Json::obj("player", player);
  }
  int& selected() { return activity->worldView()->guildScene.selectedSlot; }
};

JSONObject with(JSONObject record, int slot, const std::string& key, const droid::Obj& value) {
  const droid::JSONArray structures = record.getJSONArray("structures");
  for (int i = 0; i < structures.length(); ++i)
    if (structures.getJSONObject(i).optInt("slot", 0) == slot)
      structures.getJSONObject(i).put(key, value);
  return record;
}

TEST_F(GuildTaps, WhatATapOnTheWarMapSends) {
  const JSONObject fighter = war();
  JSONObject waiting = war();
  waiting.put("respawn", 3);
  JSONObject spectator = war();
  spectator.put("side", -1);
  JSONObject sideless = war();
  sideless.remove("side");
  JSONObject overlapping = with(war(), 5, "x", 12);
  struct Case {
    const char* what;
    JSONObject record;
    int x, y;
    // What is sent, "" for nothing; the selected slot afterwards.
    std::string sent;
    int slot;
  } cases[] = {
      {"no war", JSONObject(nullptr), 13, 13, R"(move {"x":13,"y":13})", 9},
      {"a spectator on the master", spectator, 20, 10, "", 9},
      {"the master", fighter, 20, 10, R"(gvg {"op":"menu"})", 9},
      {"above the master", fighter, 20, 9, R"(gvg {"op":"menu"})", 9},
      {"beside the master", fighter, 21, 10, R"(move {"x":21,"y":10})", -1},
      {"two above the master", fighter, 20, 8, R"(move {"x":20,"y":8})", -1},
      {"locked on an enemy cannon", waiting, 16, 20, "", 9},
      {"locked on the portal", waiting, 4, 9, R"(gvg {"op":"menu"})", 9},
      {"the enemy castle's edge", fighter, 32, 36, R"(gvg {"op":"inspect","slot":2})", 2},
      {"an enemy tower", fighter, 12, 17, R"(attack {"targetId":"gvg-3"})", 3},
      {"a fallen tower", with(war(), 3, "hp", 0), 12, 17, R"(gvg {"op":"inspect","slot":3})", 3},
      {"an own cannon", fighter, 8, 20, R"(gvg {"op":"inspect","slot":5})", 5},
      {"no side, an enemy cannon", sideless, 16, 20, R"(attack {"targetId":"gvg-4"})", 4},
      {"no side, a cannon of side 0", sideless, 8, 20, R"(gvg {"op":"inspect","slot":5})", 5},
      {"the earlier of two", overlapping, 12, 20, R"(attack {"targetId":"gvg-3"})", 3},
      {"a free place", fighter, 24, 19, R"(gvg {"op":"inspect","slot":6})", 6},
      {"an empty cell", fighter, 25, 30, R"(move {"x":25,"y":30})", -1},
  };
  for (const Case& c : cases) {
    inWar(c.record ? Json::copy(c.record) : c.record);
    selected() = 9;
    activity->state().targetId = "";
    const int id = next();
    activity->tap(c.x, c.y, "");
    if (c.sent.empty()) {
      EXPECT_EQ(next(), id + 1) << c.what << ": nothing sent";
    } else {
      EXPECT_EQ(sent(id), c.sent) << c.what;
    }
    EXPECT_EQ(selected(), c.slot) << c.what;
    const bool attack = c.sent.rfind("attack", 0) == 0;
    EXPECT_EQ(activity->state().targetId, attack ? "gvg-" + std::to_string(c.slot) : std::string())
        << c.what;
  }
}

TEST_F(GuildTaps, AWarOfTheLocalWorld) {
  activity->snapshot = world->first;
  // A tap on the herald talks to him; his first answer starts the war.
  const int talk = next();
  activity->tap(11, 7, "");
  EXPECT_EQ(sent(talk), R"(interact {"entityId":"npc-guerra"})");
  activity->commands().actionAfter(
      "genesisChoose",
      Json::obj("source", "npc-guerra", "language", "pt-BR", "choice", "join", "keyword", ""),
      droid::Runnable());
  activity->snapshot = world->until(
      [](const JSONObject& s) { return Json::object(Json::object(s, "player"), "gvg").has("id"); });
  ASSERT_TRUE(Json::object(activity->snapshot, "player").has("gvg"));
  // The enemy arrow tower stands at (14, 9): a tap three rows above its foot.
  activity->tap(14, 6, "");
  EXPECT_EQ(activity->worldView()->guildScene.selectedSlot, 13);
  const std::string target = activity->state().targetId;
  EXPECT_EQ(target.rfind("gvg-", 0), 0u) << target;
  const JSONObject fallen = world->until([](const JSONObject& s) {
    for (const JSONObject& each :
         Json::list(Json::array(Json::object(Json::object(s, "player"), "gvg"), "structures")))
      if (each.optInt("slot", 0) == 13) return each.optString("kind") == "ruin";
    return false;
  });
  ASSERT_TRUE(fallen) << "the tower fell";
  // The master opens the menu.
  activity->snapshot = fallen;
  const int id = next();
  activity->tap(10, 3, "");
  EXPECT_EQ(sent(id), R"(gvg {"op":"menu"})");
}

// The game screen as the activity builds it, the HUD over the world view,
// during a war: a press that misses the war overlay's panels goes through
// the HUD to the world (a tap on the enemy tower attacks it), while a press
// on the overlay's score bar stays with the overlay.
TEST_F(GuildTaps, AWorldTapDuringTheWarPassesTheOverlay) {
  host->setSurfaceSize(1280, 720, 1.0f);
  JSONObject catalog = Json::obj("characters", Json::object(test::catalog(), "characters"));
  MainActivityProbe::hud(*activity).reset();
  MainActivityProbe::worldView(*activity) = std::make_shared<WorldView>(
      activity.get(), activity->updater, catalog, JSONObject(), activity.get());
  activity->contentFrame = std::make_shared<droid::FrameLayout>(activity.get());
  activity->contentFrame->addView(activity->worldView(), droid::LayoutParams::MATCH_PARENT,
                                  droid::LayoutParams::MATCH_PARENT);
  activity->setContentView(activity->contentFrame);
  inWar(war());
  // The world view answers taps once it holds a state.
  WorldViewProbe::latestState(*activity->worldView()) = activity->snapshot;
  MainActivityProbe::buildHud(*activity, 1280, 720);
  frame();
  ASSERT_TRUE(activity->hud());
  GuildHud& overlay = *NativeHudProbe::guildHud(*activity->hud());
  ASSERT_EQ(overlay.getVisibility(), droid::View::VISIBLE);

  // A press and release at a screen point through the host's dispatch.
  auto press = [&](float x, float y) {
    const long long now = droid::SystemClock::uptimeMillis();
    auto down = droid::MotionEvent::obtain(now, now, droid::MotionEvent::ACTION_DOWN, x, y, 0);
    host->dispatchMotion(*down);
    auto up = droid::MotionEvent::obtain(now, now + 50, droid::MotionEvent::ACTION_UP, x, y, 0);
    host->dispatchMotion(*up);
  };
  // The enemy tower's foot, (12, 20), three rows above it on the screen's
  // middle: 32-pixel cells, cell (12, 17) at (624..656, 344..376).
  auto aim = [&] {
    activity->worldView()->tileSize = 32;
    activity->worldView()->cameraX = 640 - 12 * 32 - 16;
    activity->worldView()->cameraY = 360 - 17 * 32 - 16;
  };

  aim();
  int id = next();
  press(640, 360);
  EXPECT_EQ(sent(id), R"(attack {"targetId":"gvg-3"})");
  EXPECT_FALSE(overlay.panelsOpen);

  // The score bar opens the panels and sends nothing.
  const float unit = activity->hud()->unit;
  aim();
  id = next();
  press((overlay.panelX + overlay.panelWidth / 2) * unit, (overlay.panelY + 20) * unit);
  EXPECT_TRUE(overlay.panelsOpen);
  EXPECT_EQ(next(), id + 1) << "nothing sent";
}

}  // namespace
}  // namespace orvek
