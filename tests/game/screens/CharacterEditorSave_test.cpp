// Saving the appearance in the game against the local world: one "wardrobe"
// action with nothing but the look, and the reply closing the window it was
// saved from, never another.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/input/PlayerCommands.h"
#include "game/input/local_world_session.h"
#include "game/support/notices.h"

namespace orvek::test {
namespace {

class EditorSave : public EditorTest {
 protected:
  void TearDown() override {
    activity->socket.reset();
    EditorTest::TearDown();
  }
  // Joins the world as its character, wearing what the world says.
  void enter(WorldSession& world) {
    activity->socket = world.socket;
    activity->snapshot = world.first;
  }
  // The sequence number of the last action the activity sent.
  int lastSent() {
    return activity->commands().actionAfter("stop", Json::obj(), droid::Runnable()) - 1;
  }
  static int wardrobes(WorldSession& world) {
    int count = 0;
    for (const droid::JSONObject& entry : world.world.log())
      count += entry.optString("kind") == "action" && entry.optString("type") == "wardrobe";
    return count;
  }
};

TEST_F(EditorSave, OneWardrobeAndItsReplyClosesTheWindow) {
  WorldSession world;
  enter(world);
  open();
  ASSERT_EQ(editor()->state.look, (CharacterLook{0, 0, 100, 100}));
  press("character.option.2");
  drag("character.pc.hue", true);
  press("character.save");
  const int id = lastSent();
  ASSERT_GT(id, 0);
  const droid::JSONObject entry = world.action(id);
  EXPECT_EQ(entry.optString("result"), "ok");
  const droid::JSONObject sent = Json::object(entry, "action");
  std::vector<std::string> keys = sent.keys();
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"language", "terrainKey", "type", "wardrobe"}));
  EXPECT_EQ(sent.optString("type"), "wardrobe");
  EXPECT_EQ(Json::object(sent, "wardrobe").toString(),
            R"({"character":2,"hue":359,"saturation":100,"brightness":100})");
  EXPECT_EQ(wardrobes(world), 1);

  // Open until the world answers, which a notice tells.
  EXPECT_EQ(activity->windowKey, "appearance");
  enterWorld();
  takeNotice(*activity);
  MainActivityProbe::runReply(*activity, world.reply(id));
  EXPECT_FALSE(activity->openDialog);
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_EQ(takeNotice(*activity), "info:" + activity->t("character.pc.saved"));
  leaveWorld();
  // The world wears the new look.
  EXPECT_NO_THROW(world.until([](const droid::JSONObject& state) {
    return Json::object(Json::object(state, "player"), "wardrobe").optInt("hue", 0) == 359;
  }));
}

TEST_F(EditorSave, TheReplyLeavesAnyOtherWindowOpen) {
  WorldSession world;
  enter(world);
  // Another window opened meanwhile, and the same key opened anew.
  for (const bool sameKey : {false, true}) {
    SCOPED_TRACE(sameKey);
    open();
    press("character.save");
    const int id = lastSent();
    if (sameKey) {
      activity->closeDialog();
      open();
    } else {
      activity->show("Other", std::make_shared<droid::FrameLayout>(activity.get()), "other");
    }
    const droid::Dialog* shown = activity->openDialog.get();
    ASSERT_NE(shown, nullptr);
    MainActivityProbe::runReply(*activity, world.reply(id));
    settle();
    EXPECT_EQ(activity->openDialog.get(), shown);
    EXPECT_EQ(activity->windowKey, sameKey ? "appearance" : "other");
    activity->closeDialog();
  }
  EXPECT_EQ(wardrobes(world), 2);
}

}  // namespace
}  // namespace orvek::test
