// Keyboard commands of the real game activity: the order of the key rules,
// the keybind lookup before the built-in keys, and the movement intent of
// the held direction keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/data/io.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeMinimap.h"
#include "game/hud/native_hud_probe.h"
#include "game/input/command_fixture.h"
#include "game/input/in_the_local_world.h"
#include "game/support/content_store.h"
#include "game/world/WorldView.h"
#include "game/world/world_view_probe.h"

namespace orvek {
namespace {

using droid::JSONObject;
using droid::KeyEvent;
using Chord = PlayerCommands::KeyChord;

constexpr int kShift = KeyEvent::META_SHIFT_ON;
constexpr int kCtrl = KeyEvent::META_CTRL_ON;
constexpr const char* kWaiting = "main.connection.waiting";

class KeyCommands : public test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    activity->account = "ana";
    activity->characterId = "42";
    state(R"({"x": 10, "y": 10, "floor": 7})");
  }
  bool down(int code, int meta = 0, int repeat = 0) {
    KeyEvent event(KeyEvent::ACTION_DOWN, code);
    event.metaState = meta;
    event.repeatCount = repeat;
    return activity->onKeyDown(code, event);
  }
  bool up(int code) {
    KeyEvent event(KeyEvent::ACTION_UP, code);
    return activity->onKeyUp(code, event);
  }
  std::pair<int32_t, int32_t> intent() const { return activity->commands().heldDirection; }
  void open(const std::string& key) {
    activity->openDialog = std::make_shared<droid::Dialog>(activity.get(), 0);
    activity->windowKey = key;
  }
};

TEST_F(KeyCommands, HeldKeysMakeTheIntent) {
  using P = std::pair<int32_t, int32_t>;
  EXPECT_TRUE(down(32));  // D
  EXPECT_EQ(intent(), P(1, 0));
  EXPECT_TRUE(down(51));  // W: the newest key's axis wins
  EXPECT_EQ(intent(), P(0, -1));
  EXPECT_TRUE(down(51, 0, 1));  // a repeat is not held twice
  EXPECT_EQ(activity->commands().heldDirectionKeys, (std::vector<int>{32, 51}));
  EXPECT_TRUE(up(51));
  EXPECT_EQ(intent(), P(1, 0));
  EXPECT_TRUE(down(29));  // A with D: they cancel
  EXPECT_EQ(intent(), P(0, 0));
  EXPECT_FALSE(activity->commands().moving);
  EXPECT_TRUE(up(29));
  EXPECT_FALSE(up(29)) << "a key not held is not handled";
  EXPECT_TRUE(down(22, kCtrl)) << "unbound Ctrl+arrow still walks";
  EXPECT_EQ(intent(), P(1, 0));

  // A window other than the inventory or skills stops the keys, not their record.
  open("shop");
  activity->commands().keyboardIntent();
  EXPECT_EQ(intent(), P(0, 0));
  EXPECT_FALSE(down(20)) << "keys are not handled with the shop open";
  open("inventory");
  activity->commands().keyboardIntent();
  EXPECT_EQ(intent(), P(1, 0));

  // A focus loss drops every held key.
  activity->onWindowFocusChanged(false);
  EXPECT_TRUE(activity->commands().heldDirectionKeys.empty());
  EXPECT_EQ(intent(), P(0, 0));
}

TEST_F(KeyCommands, KeysOutsideThePlayAreIgnored) {
  leaveWorld();
  EXPECT_FALSE(down(51));
  enterWorld(JSONObject(nullptr));
  EXPECT_FALSE(down(51));
  state("{}");
  EXPECT_TRUE(activity->commands().heldDirectionKeys.empty());
  for (int code : {0, 57, 59, 61, 113}) EXPECT_FALSE(down(code)) << code;
  EXPECT_FALSE(down(33, kCtrl)) << "Ctrl+E";
  EXPECT_FALSE(down(200));
  EXPECT_TRUE(down(66)) << "Enter";
}

TEST_F(KeyCommands, EscapeCancelsTheArmedAreaFirst) {
  activity->commands().areaSelection = "rune:r1";
  EXPECT_TRUE(down(111));
  EXPECT_EQ(activity->commands().areaSelection, "");
  EXPECT_EQ(notice(), "info:Seleção de área cancelada.");
  activity->targetId = "m1";
  activity->commands().heldDirectionKeys = {51};
  EXPECT_TRUE(down(111, 0, 3));
  EXPECT_EQ(activity->targetId, "");
  EXPECT_TRUE(activity->commands().heldDirectionKeys.empty());
  // "stop" found no connection.
  EXPECT_EQ(notice(), info(kWaiting));
}

TEST_F(KeyCommands, ASpectatorOnlyWalksAndStops) {
  state(R"({"gvg": {"id": "w", "side": -1}})");
  EXPECT_TRUE(down(66)) << "Enter is consumed";
  EXPECT_TRUE(down(45)) << "Q is consumed";
  EXPECT_TRUE(activity->commands().heldDirectionKeys.empty());
  EXPECT_TRUE(down(51));
  EXPECT_EQ(activity->commands().heldDirectionKeys, (std::vector<int>{51}));
  EXPECT_TRUE(down(111));
  EXPECT_EQ(notice(), info(kWaiting));
}

// --- Against the local world --------------------------------------------------------

class KeyCommandsInTheWorld : public test::InTheLocalWorld<KeyCommands> {
 protected:
  void configure(MainActivity::Setup& setup) override {
    // The HUD's art as the local world serves it.
    store.putWorldHudArt();
    // The training page of the skills book: its portrait and skill icons.
    store.putFixture("/game-assets/characters/bodies.webp");
    store.putItemStatArt();
    setup.updater = store.install();
  }
  int intentOfTheView() const {
    return WorldViewProbe::motion(*activity->worldView()).intentX * 10 +
           WorldViewProbe::motion(*activity->worldView()).intentY;
  }
};

TEST_F(KeyCommandsInTheWorld, ControlsBeforeBuiltInKeys) {
  int id = next();
  // Escape repeats "stop".
  EXPECT_TRUE(down(111));
  EXPECT_TRUE(down(111, 0, 1));
  EXPECT_EQ(sent(id), "stop {}");
  EXPECT_EQ(sent(id + 1), "stop {}");

  // Q bound to "ranking" runs it instead of hotkey slot 1, once while held.
  activity->commands().useKeybinds();
  activity->commands().setKeybind("ranking", Chord{45, false, false, false});
  id = next();
  EXPECT_TRUE(down(45));
  EXPECT_TRUE(down(45, 0, 1));
  EXPECT_EQ(sent(id), R"(socialView {"view":"ranking"})");
  EXPECT_EQ(next(), id + 2) << "the repeat sent nothing";

  // Ctrl+W bound runs its control and does not walk.
  activity->commands().setKeybind("ranking", Chord{51, true, false, false});
  id = next();
  EXPECT_TRUE(down(51, kCtrl));
  EXPECT_TRUE(activity->commands().heldDirectionKeys.empty());
  EXPECT_EQ(sent(id), R"(socialView {"view":"ranking"})");
  // Shift+W still walks; with a ready connection the view gets the intent.
  ASSERT_TRUE(world->socket->isReady());
  EXPECT_TRUE(down(51, kShift));
  EXPECT_EQ(intentOfTheView(), -1);
  activity->socket.reset();
  activity->commands().sendIntent();
  EXPECT_EQ(intentOfTheView(), 0) << "no connection, no walking";
  EXPECT_EQ(activity->walkStep(Json::obj("type", "walkStep")), 0);
  activity->socket = world->socket;

  // walkTo asks the server and holds nothing.
  activity->commands().sendIntent();
  EXPECT_EQ(intentOfTheView(), -1);
  id = next();
  activity->commands().walkTo(12, 7);
  EXPECT_EQ(sent(id), R"(move {"x":12,"y":7})");
  EXPECT_EQ(intentOfTheView(), 0);
  EXPECT_TRUE(activity->commands().heldDirectionKeys.empty());
  EXPECT_FALSE(activity->commands().moving);
}

TEST_F(KeyCommandsInTheWorld, TapsOnTheWorld) {
  state(R"({"x": 10, "y": 10, "floor": 0})",
        R"("entities": [{"kind": "loot", "id": "b1", "x": 5, "y": 5},
                        {"kind": "npc", "id": "n2", "x": 5, "y": 5},
                        {"kind": "monster", "id": "dead", "x": 8, "y": 8},
                        {"kind": "npc", "id": "n3", "x": 8, "y": 9},
                        {"kind": "loot", "id": "b2", "x": 6, "y": 7}])");
  activity->worldDocument = JSONObject(
      R"({"campfires": {"0/120/45": true}, "genesisSources": {"sign/0/2/3": {}, "sign/0/5/5": {}}})");
  activity->commands().quickLoot(true);
  struct Case {
    int x, y;
    const char* speaker;
    const char* armed;
    const char* sent;
  } cases[] = {
      {3, 4, "", "rune:r1", R"(use {"itemId":"r1","x":3,"y":4})"},
      {3, 4, "", "fogo", R"(cast {"skillId":"fogo","x":3,"y":4})"},
      {120, 45, "n9", "", R"(interact {"entityId":"n9"})"},
      // Another's label over the cell of a character standing there.
      {8, 9, "n9", "", R"(interact {"entityId":"n3"})"},
      {8, 8, "n9", "", R"(interact {"entityId":"n9"})"},
      {120, 45, "", "", R"(campfireOpen {"x":120,"y":45,"floor":0})"},
      {5, 5, "", "", R"(collectLoot {"bagId":"b1","all":true})"},
      {8, 8, "", "", R"(interact {"entityId":"n3"})"},
      {6, 6, "", "", R"(move {"x":6,"y":6})"},
      {2, 3, "", "", R"(genesisOpen {"source":"sign\/0\/2\/3","choice":"","keyword":""})"},
      {3, 2, "", "", R"(move {"x":3,"y":2})"},
      {5, 5, "", "", R"(collectLoot {"bagId":"b1","all":true})"},
  };
  for (const Case& c : cases) {
    activity->commands().areaSelection = c.armed;
    const int id = next();
    activity->tap(c.x, c.y, c.speaker);
    EXPECT_EQ(sent(id), c.sent) << c.x << "," << c.y;
    EXPECT_EQ(activity->commands().areaSelection, "");
  }
  // Without quick loot a bag is opened, not collected.
  activity->commands().quickLoot(false);
  const int id = next();
  activity->tap(6, 7, "");
  EXPECT_EQ(next(), id + 1) << "nothing was sent";
  // A spectator's taps do nothing.
  state(R"({"gvg": {"id": "w", "side": -1}})");
  activity->tap(6, 6, "");
  EXPECT_EQ(next(), id + 2);
}

// A character out of reach is walked up to, as a chase walks up to what it
// attacks, and talked to once the player stands beside it; walking by hand
// or the character leaving gives the walk up.
TEST_F(KeyCommandsInTheWorld, ACharacterOutOfReachIsWalkedUpToAndTalkedToOnArrival) {
  // A meadow of floor 7 where every cell may be walked, as the world view
  // reads it from a state; the characters stand on it.
  const auto at = [&](int x, int y, const std::string& entities) {
    state(R"({"x": )" + std::to_string(x) + R"(, "y": )" + std::to_string(y) + R"(, "floor": 7})",
          R"("entities": )" + entities);
    WorldView& view = *activity->worldView();
    WorldViewProbe::navigationCells(view).clear();
    for (int row = 0; row < 24; ++row)
      for (int column = 0; column < 24; ++column)
        WorldViewProbe::navigationCells(view).insert(WorldViewProbe::cell(column, row));
    WorldViewProbe::navigationFloor(view) = 7;
    WorldViewProbe::latestState(view) = activity->snapshot;
  };
  const std::string dealer = R"([{"kind": "npc", "id": "n3", "x": 8, "y": 12, "floor": 7},
                                  {"kind": "npc", "id": "n4", "x": 9, "y": 11, "floor": 7}])";
  at(10, 10, dealer);
  int id = next();
  activity->tap(8, 12, "");
  // Beside it, nearest the player: (9, 11) holds another character.
  EXPECT_EQ(sent(id), R"(move {"x":8,"y":11})");
  EXPECT_EQ(activity->commands().approach.id, "n3");
  id = next();
  at(10, 11, dealer);
  activity->commands().approachStep();
  EXPECT_EQ(next(), id + 1) << "not there yet";
  at(8, 11, dealer);
  id = next();
  activity->commands().approachStep();
  EXPECT_EQ(sent(id), R"(interact {"entityId":"n3"})");
  EXPECT_EQ(activity->commands().approach.id, "");
  // Beside the player already: at once, as a name tapped beside.
  id = next();
  activity->tap(9, 11, "");
  EXPECT_EQ(sent(id), R"(interact {"entityId":"n4"})");

  // A held direction, or the character gone, gives the walk up.
  at(14, 14, dealer);
  activity->tap(8, 12, "");
  ASSERT_EQ(activity->commands().approach.id, "n3");
  EXPECT_TRUE(down(32));
  EXPECT_EQ(activity->commands().approach.id, "");
  EXPECT_TRUE(up(32));
  activity->tap(8, 12, "");
  ASSERT_EQ(activity->commands().approach.id, "n3");
  at(9, 12, "[]");
  id = next();
  activity->commands().approachStep();
  EXPECT_EQ(activity->commands().approach.id, "");
  EXPECT_EQ(next(), id + 1) << "nobody to talk to";

  // A far label over the cell of another far character walks up to the one
  // standing there; a label of one the state does not hold is asked of the
  // server at once, never walked to as if it stood at the origin.
  at(14, 14, dealer);
  activity->tap(8, 12, "n4");
  EXPECT_EQ(activity->commands().approach.id, "n3");
  id = next();
  activity->tap(20, 20, "gone");
  EXPECT_EQ(sent(id), R"(interact {"entityId":"gone"})");
  EXPECT_EQ(activity->commands().approach.id, "");
}

TEST_F(KeyCommandsInTheWorld, TheNearestCharacterAnswersE) {
  state(R"({"x": 10, "y": 10, "floor": 1})",
        R"("entities": [{"kind": "npc", "id": "below", "x": 10, "y": 11, "floor": 0},
                        {"kind": "monster", "id": "m", "x": 10, "y": 10, "floor": 1},
                        {"kind": "npc", "id": "far", "x": 30, "y": 10, "floor": 1},
                        {"kind": "npc", "id": "left", "x": 8, "y": 10, "floor": 1},
                        {"kind": "npc", "id": "right", "x": 12, "y": 9, "floor": 1}])");
  int id = next();
  EXPECT_TRUE(down(33, kShift));
  EXPECT_EQ(sent(id), R"(interact {"entityId":"left"})");
  state(R"({"x": 10, "y": 10, "floor": 1})",
        R"("entities": [{"kind": "npc", "id": "other", "x": 50, "y": 50, "floor": 4}])");
  id = next();
  activity->commands().interactNearest();
  EXPECT_EQ(sent(id), R"(interact {"entityId":"other"})");
  state(R"({"x": 10, "y": 10, "floor": 1})");
  activity->commands().interactNearest();
  EXPECT_EQ(notice(), error("pad.interact.none"));
}

TEST_F(KeyCommandsInTheWorld, WalkStepsLeaveThroughTheSender) {
  // The character stands at (10, 10) on floor 7 of the local world.
  state(R"({"x": 10, "y": 10, "floor": 7})", R"("map": {"terrainKey": "k-7"})");
  const JSONObject step =
      Json::obj("type", "walkStep", "dx", 1, "dy", 0, "fromX", 10, "fromY", 10, "floor", 7);
  const int id = next();
  EXPECT_EQ(activity->walkStep(Json::copy(step)), id);
  EXPECT_EQ(Json::object(world->action(id), "action").toString(),
            R"({"type":"walkStep","dx":1,"dy":0,"fromX":10,"fromY":10,"floor":7,)"
            R"("language":"pt-BR","terrainKey":"k-7"})");
  const JSONObject moved = world->until([](const JSONObject& snapshot) {
    return Json::object(snapshot, "player").optInt("x", 0) == 11;
  });
  EXPECT_EQ(Json::object(moved, "player").optInt("y", 0), 10);

  // Outside the world or without a ready connection no step leaves.
  leaveWorld();
  EXPECT_EQ(activity->walkStep(Json::copy(step)), 0);
  enterWorld();
  activity->socket->close();
  EXPECT_EQ(activity->walkStep(Json::copy(step)), 0);
  EXPECT_EQ(notice(), "") << "a step that cannot leave tells nothing";
  // stopMoving hands the view the empty intent even without a connection.
  activity->commands().heldDirection = {0, 1};
  activity->commands().moving = true;
  activity->stopMoving();
  EXPECT_EQ(intentOfTheView(), 0);
  EXPECT_FALSE(activity->commands().moving);
}

TEST_F(KeyCommandsInTheWorld, TheLootButtonCollectsTheBagsInReach) {
  // Walk beside the rat "m1" at (13, 10), kill it and stand by its bag.
  activity->commands().walkTo(12, 10);
  world->until([](const JSONObject& snapshot) {
    return Json::object(snapshot, "player").optInt("x", 0) == 12;
  });
  activity->commands().action("attack", Json::obj("targetId", "m1"));
  const JSONObject bagged = world->until([](const JSONObject& snapshot) {
    return Json::find(Json::array(snapshot, "entities"), "b1").has("id");
  });
  activity->snapshot = bagged;
  int id = next();
  ASSERT_TRUE(NativeHudProbe::lootButton(*activity->hud())->performClick());
  EXPECT_EQ(sent(id), R"(collectLoot {"bagId":"b1","all":true})");
  // `until` also looks at the states from before the kill, which lack the
  // bag too: the collected state is the one whose inventory holds the loot.
  // Inventory rows carry their own instance ids; "baseId" names the item.
  const auto potions = [](const JSONObject& snapshot) {
    const droid::JSONArray rows = Json::array(Json::object(snapshot, "player"), "inventory");
    for (int i = 0; i < rows.length(); ++i) {
      if (rows.optJSONObject(i).optString("baseId") == "pocao_vida") return rows.optJSONObject(i);
    }
    return JSONObject();
  };
  const JSONObject collected = world->until([&](const JSONObject& snapshot) {
    return !Json::find(Json::array(snapshot, "entities"), "b1").has("id") &&
           potions(snapshot).has("id");
  });
  EXPECT_EQ(potions(collected).optInt("quantity", 0), 2);

  // Three bags in reach: three requests, nearest first; the key does the same.
  state(R"({"x": 10, "y": 10, "floor": 7})",
        R"("entities": [{"kind": "loot", "id": "far", "x": 13, "y": 10, "floor": 7},
                        {"kind": "loot", "id": "near", "x": 11, "y": 10, "floor": 7},
                        {"kind": "loot", "id": "other", "x": 10, "y": 10, "floor": 6},
                        {"kind": "loot", "id": "mid", "x": 8, "y": 8, "floor": 7}])");
  activity->commands().useKeybinds();
  activity->commands().setKeybind("loot", Chord{40, true, false, false});
  id = next();
  EXPECT_TRUE(down(40, kCtrl));
  EXPECT_EQ(sent(id), R"(collectLoot {"bagId":"near","all":true})");
  EXPECT_EQ(sent(id + 1), R"(collectLoot {"bagId":"mid","all":true})");
  EXPECT_EQ(sent(id + 2), R"(collectLoot {"bagId":"far","all":true})");
  EXPECT_EQ(next(), id + 4);
  // None on the floor: a notice and nothing sent.
  state(R"({"x": 10, "y": 10, "floor": 7})");
  id = next();
  activity->commands().collectLoot();
  EXPECT_EQ(notice(), error("main.loot.none"));
  EXPECT_EQ(next(), id + 1);
}

TEST_F(KeyCommandsInTheWorld, ControlsClickTheirHudViews) {
  // A HUD control's key clicks its view: the minimap zooms, mail asks the server.
  auto& minimap = NativeHudProbe::minimap(*activity->hud());
  const float zoom = minimap->zoom;
  activity->commands().runControl("zoomIn");
  EXPECT_GT(minimap->zoom, zoom);
  activity->commands().runControl("zoomOut");
  EXPECT_FLOAT_EQ(minimap->zoom, zoom);
  const int id = next();
  activity->commands().runControl("mail");
  EXPECT_EQ(sent(id), R"(socialView {"view":"mail"})");

  // A HUD without a control's view (no minimap) still takes its keybinds;
  // the control then does nothing.
  auto kept = minimap;
  minimap.reset();
  EXPECT_NO_THROW(activity->commands().attachKeybinds());
  EXPECT_NO_THROW(activity->commands().attachKeybinds()) << "and tells it once";
  EXPECT_EQ(activity->commands().keybindsKey, "keybinds.ana.42");
  EXPECT_FALSE(activity->hud()->keybindControl("zoomIn"));
  EXPECT_FALSE(activity->hud()->keybindControl("ranking"));
  EXPECT_EQ(activity->hud()->keybindControl("target").get(),
            NativeHudProbe::attackButton(*activity->hud()).get());
  activity->commands().runControl("zoomIn");
  EXPECT_FLOAT_EQ(kept->zoom, zoom);
  minimap = kept;

  // After the wiring a right click on a control opens its keybind menu.
  droid::View* attack = activity->hud()->keybindControl("target").get();
  ASSERT_TRUE(attack->onContextClickListener);
  EXPECT_TRUE(attack->onContextClickListener(attack));
  EXPECT_TRUE(activity->commands().keyMenu);

  // K opens the skills book and closes it again.
  activity->catalog =
      JSONObject(R"({"classes": [{"id": "mago", "abilities": [{"id": "k0", "name": "Faísca"}]}],)"
                 R"( "skills": []})");
  activity->catalog.put("characters", Json::object(test::catalog(), "characters"));
  const std::string trained = R"({"level": 1, "experience": 0, "required": 10})";
  state(R"({"x": 10, "y": 10, "floor": 7, "classId": "mago", "wardrobe": {"character": 1,)"
        R"( "hue": 0, "saturation": 100, "brightness": 100}, "trainedSkills": {"melee": )" +
        trained + R"(, "magic": )" + trained + R"(, "distance": )" + trained + R"(, "shield": )" +
        trained + "}}");
  EXPECT_TRUE(down(39));
  EXPECT_EQ(activity->windowKey, "skills");
  EXPECT_EQ(activity->skillsTab, "training");
  EXPECT_TRUE(down(39));
  EXPECT_NE(activity->windowKey, "skills");

  // A support skill the class lacks is told, not sent.
  const int heal = next();
  activity->commands().runControl("heal");
  EXPECT_EQ(notice(), error("main.skills.unavailable"));
  EXPECT_EQ(next(), heal + 1);
}

TEST_F(KeyCommandsInTheWorld, TheViewportFollowsTheViewSize) {
  struct Case {
    int width, height;
    const char* sent;  // "" for nothing
  } cases[] = {
      {1280, 720, R"({"columns":27,"rows":15})"}, {1920, 1080, ""},
      {720, 1280, R"({"columns":15,"rows":27})"}, {1000, 1000, R"({"columns":15,"rows":15})"},
      {3000, 400, R"({"columns":64,"rows":15})"},
  };
  for (const Case& c : cases) {
    activity->worldView()->layout(0, 0, c.width, c.height);
    const int id = next();
    activity->commands().sendViewport();
    if (*c.sent) {
      EXPECT_EQ(sent(id), std::string("viewport ") + c.sent) << c.width << "x" << c.height;
    } else {
      EXPECT_EQ(next(), id + 1) << c.width << "x" << c.height;
    }
  }
  // Without a connection nothing is remembered: the next trigger sends.
  activity->worldView()->layout(0, 0, 1280, 720);
  activity->socket.reset();
  activity->commands().sendViewport();
  EXPECT_EQ(activity->commands().lastViewport, std::make_pair(64, 15));
  activity->socket = world->socket;
  const int id = next();
  activity->commands().sendViewport();
  EXPECT_EQ(sent(id), R"(viewport {"columns":27,"rows":15})");
}

TEST_F(KeyCommandsInTheWorld, TheTouchPadWalksAndItsResetStops) {
  // The pad works on its laid-out size (155 px square at 1280 x 720).
  auto& hud = *activity->hud();
  NativeHudProbe::pad(hud)->setVisibility(0);
  hud.measure(droid::MeasureSpec::makeMeasureSpec(1280, droid::MeasureSpec::EXACTLY),
              droid::MeasureSpec::makeMeasureSpec(720, droid::MeasureSpec::EXACTLY));
  hud.layout(0, 0, 1280, 720);
  auto& pad = *NativeHudProbe::pad(hud);
  ASSERT_EQ(pad.getWidth(), 155);
  ASSERT_TRUE(world->socket->isReady());
  droid::MotionEvent press = *droid::MotionEvent::obtain(0, 0, 0, 150, 77, 0);
  EXPECT_TRUE(pad.dispatchTouchEvent(press));
  EXPECT_EQ(intentOfTheView(), 10) << "walking right";
  droid::MotionEvent downward = *droid::MotionEvent::obtain(0, 0, 2, 77, 150, 0);
  EXPECT_TRUE(pad.dispatchTouchEvent(downward));
  EXPECT_EQ(intentOfTheView(), 1) << "walking down";
  // Pausing while walking by the pad stops the walk.
  activity->onPause();
  EXPECT_EQ(intentOfTheView(), 0);
  EXPECT_EQ(pad.getAlpha(), 0.5f);
  activity->onResume();
}

}  // namespace
}  // namespace orvek
