// The god-slot picker on the real activity and UI host: its grid of the
// class skills, and the action a tap sends, against the local world.
#include "game/screens/NativeGodSlots.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/view/grid_layout.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/input/local_world_session.h"
#include "game/windows/skills_fixture.h"

namespace orvek {
namespace {

class GodSlots : public test::SkillsTest {
 protected:
  // The local world's god draws its own skill emblems.
  void configure(MainActivity::Setup& setup) override {
    store.putWorldArt({"skills"});
    SkillsTest::configure(setup);
  }
  // The god class: eight skills of its own, and abilities and support
  // skills that the picker does not list.
  void godClass() {
    activity->catalog = droid::JSONObject(R"({"classes": [{"id": "deus",
        "abilities": [{"id": "a0", "name": "Not listed"}],
        "supportSkills": {"heal": "h0"}, "allAbilities": )" +
                                          skills(8) + R"(}],
        "skills": [{"id": "h0", "name": "Heal"}]})");
    player(R"({"classId": "deus", "level": 5})");
  }
};

TEST_F(GodSlots, EightSkillsFillARowOfSixAndOneOfTwo) {
  godClass();
  activity->godSlots(2);
  settle();
  EXPECT_EQ(activity->windowKey, "godSlots");
  droid::GridLayout* g = grid();
  ASSERT_TRUE(g);
  ASSERT_EQ(g->getChildCount(), 8);
  EXPECT_EQ(g->getColumnCount(), 6);
  for (int i = 0; i < 8; ++i) {
    droid::View* cell = g->getChildAt(i);
    EXPECT_EQ(cell->getTop(), g->getChildAt(i < 6 ? 0 : 6)->getTop()) << i;
    EXPECT_TRUE(hasText(cell, "Skill " + std::to_string(i))) << i;
  }
  EXPECT_GT(g->getChildAt(6)->getTop(), g->getChildAt(0)->getTop());
  EXPECT_FALSE(hasText(root(), "Not listed"));
  EXPECT_FALSE(hasText(root(), "Heal"));
}

TEST_F(GodSlots, ATapAsksForTheSlotAndClosesOnSuccessOnly) {
  test::WorldSession world;
  activity->socket = world.socket;
  godClass();
  activity->godSlots(2);
  settle();
  ASSERT_TRUE(grid()->getChildAt(1)->performClick());
  const int id = activity->commands().actionAfter("stop", Json::obj(), droid::Runnable()) - 1;
  ASSERT_GT(id, 0);
  const droid::JSONObject sent = Json::object(world.action(id), "action");
  EXPECT_EQ(sent.optString("type"), "godSlot");
  EXPECT_EQ(sent.optString("skillId"), "k1");
  EXPECT_NE(sent.toString().find("\"slot\":2,"), std::string::npos)
      << "a JSON integer: " << sent.toString();

  // The world refuses it: the picker stays for another tap.
  const droid::JSONObject refused = world.reply(id);
  ASSERT_TRUE(refused.has("error"));
  MainActivityProbe::runReply(*activity, refused);
  settle();
  EXPECT_EQ(activity->windowKey, "godSlots");

  // The same reply without its error is a success, and closes it.
  ASSERT_TRUE(grid()->getChildAt(1)->performClick());
  const int again = activity->commands().actionAfter("stop", Json::obj(), droid::Runnable()) - 1;
  droid::JSONObject agreed = Json::copy(world.reply(again));
  agreed.remove("error");
  MainActivityProbe::runReply(*activity, agreed);
  settle();
  EXPECT_EQ(activity->windowKey, "");
  activity->socket.reset();
}

// The demo account's god against the local world: its catalogue, its
// player with the five slots, and a choice the world stores.
TEST_F(GodSlots, TheWorldsGodStoresTheChosenSkillInItsSlot) {
  test::WorldSession world({}, "c2");
  activity->socket = world.socket;
  activity->catalog = world.api->call("/api/game/catalog", nullptr);
  const droid::JSONObject self = Json::object(world.first, "player");
  ASSERT_EQ(self.optString("classId"), "deus");
  activity->snapshot = Json::obj("player", self);
  activity->godSlots(2);
  settle();
  ASSERT_EQ(activity->windowKey, "godSlots");
  ASSERT_EQ(grid()->getChildCount(), 8);
  ASSERT_TRUE(grid()->getChildAt(7)->performClick());
  const int id = activity->commands().actionAfter("stop", Json::obj(), droid::Runnable()) - 1;
  const droid::JSONObject sent = Json::object(world.action(id), "action");
  const std::string chosen = sent.optString("skillId");
  EXPECT_EQ(sent.optString("type"), "godSlot");
  const droid::JSONObject reply = world.reply(id);
  EXPECT_FALSE(reply.has("error")) << reply.toString();
  MainActivityProbe::runReply(*activity, reply);
  settle();
  EXPECT_EQ(activity->windowKey, "");
  const droid::JSONObject stored = world.until([&](const droid::JSONObject& state) {
    const droid::JSONArray slots = Json::array(Json::object(state, "player"), "godSlots");
    return slots.length() == 5 && slots.optString(2) == chosen;
  });
  EXPECT_TRUE(static_cast<bool>(stored)) << "slot 3 holds " << chosen;
  activity->socket.reset();
}

}  // namespace
}  // namespace orvek
