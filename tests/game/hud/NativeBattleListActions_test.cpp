// What the player does with the battle list on the real activity: the sort
// menu and the chips, a row's target actions (also once the entity or the
// panel is gone), a drag and a tap on the folded title, and a tap on an NPC
// against the local world.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "droid/view/menus.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/core/FeedbackQueue.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeBattleList.h"
#include "game/hud/hud_fixture.h"
#include "game/input/local_world_session.h"

namespace orvek {
namespace {

using droid::JSONObject;
using droid::MotionEvent;

// Checks what the battle list does when it is used, on a panel that sits alone in a frame of the
// fixture's activity. A test first writes the player and the entities into the activity's
// snapshot, then opens a menu or sends touches, and reads the result from the panel's fields, the
// stored preferences, the feedback queue or the world's log. Menu picks go through the panel's
// current popup, so a menu has to be open before each one.
class BattleListActions : public test::HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    activity->account = "orvek";
    activity->characterId = "c1";
    parent = std::make_shared<droid::FrameLayout>(activity.get());
    panel = std::make_shared<NativeBattleList>(activity.get(), NativeHudGeometry(1280, 720, 1.0f));
    // A fixed view from tile 0 at 32 pixels a tile: 1280 / 32 = 40 tiles across and 720 / 32 =
    // 22.5 down, so an entity at 9, 10 is in sight.
    panel->camera = [] { return std::optional<NativeBattleList::Camera>({0, 0, 32, 1280, 720}); };
    parent->addView(panel, std::make_shared<droid::FrameLayout::LayoutParams>(0, 0, -1));
  }
  void TearDown() override {
    // The panel can be null here, as one test gives it up early and dismisses the popup itself.
    if (panel && panel->popup) panel->popup->dismiss();
    HudFixture::TearDown();
  }
  // The state the panel's actions read, with these entities near the player.
  void entities(const std::string& list, const std::string& target = "") {
    // The whole snapshot is replaced, so anything else a test needs in it has to be put in after
    // this call. An entity at x 9 stands one tile from this player.
    activity->snapshot =
        JSONObject(R"({"player": {"id": "c1", "x": 10, "y": 10, "floor": 7, "target": ")" + target +
                   R"("}, "entities": )" + list + "}");
  }
  static std::vector<std::string> titles(const droid::Menu& menu) {
    std::vector<std::string> out;
    for (const auto& item : menu.items) out.push_back(item->title);
    return out;
  }
  std::vector<int> ids(const droid::Menu& menu) {
    std::vector<int> out;
    for (const auto& item : menu.items) out.push_back(item->getItemId());
    return out;
  }
  // Calls the item's listener directly. False means either that the menu has no such id or that
  // the listener turned the item down.
  bool pick(int id) {
    droid::MenuItem* item = panel->popup->getMenu().findItem(id);
    return item && panel->popup->itemClickListener(item);
  }
  bool touch(droid::View* view, int action, float x, float y) {
    auto event = MotionEvent::obtain(0, 0, action, x, y, 0);
    return view->dispatchTouchEvent(*event);
  }

  std::shared_ptr<droid::FrameLayout> parent;
  std::shared_ptr<NativeBattleList> panel;
};

TEST_F(BattleListActions, TheMenuAndTheChips) {
  entities("[]");
  panel->menu();
  ASSERT_TRUE(panel->popup);
  EXPECT_EQ(titles(panel->popup->getMenu()),
            (std::vector<std::string>{activity->t("battle.distance"), activity->t("battle.filters"),
                                      activity->t("battle.width"), activity->t("battle.name"),
                                      activity->t("battle.low"), activity->t("battle.high"),
                                      activity->t("battle.threat"), activity->t("battle.party"),
                                      activity->t("battle.compact"), activity->t("battle.reset")}));
  // The monsters item of the filters turns 7 into 3.
  EXPECT_TRUE(pick(41));
  // Monsters are the bit worth 4: 7 is 4 + 2 + 1, and without the 4 it is 3. The field and the
  // preference have to change together.
  EXPECT_EQ(panel->filters, 3);
  EXPECT_EQ(activity->preferences->getInt("battle.filters", 0), 3);
  panel->menu();
  EXPECT_TRUE(pick(3));
  // Order 2 lists the lowest health first; the item's id, 3, is not the number of the order.
  EXPECT_EQ(panel->order, 2);
  EXPECT_EQ(activity->preferences->getInt("battle.order", 0), 2);
  panel->menu();
  EXPECT_TRUE(pick(22));
  // The width choice is stored under the panel's layout key, as its x is, while the filters and
  // the order have plain keys.
  EXPECT_EQ(activity->preferences->getInt(panel->layoutKey + "size", 0), 2);
  panel->menu();
  EXPECT_FALSE(pick(0));
  // A chip sets its kinds alone and ends party only.
  panel->partyOnly = true;
  // The filters still stand at 3 and party only was set by hand, so this click has both to change.
  panel->chips[0]->performClick();
  EXPECT_EQ(panel->filters, 7);
  EXPECT_FALSE(panel->partyOnly);
  EXPECT_EQ(activity->preferences->getInt("battle.filters", 0), 7);
  EXPECT_TRUE(panel->chips[0]->isSelected());
}

TEST_F(BattleListActions, ARowOffersWhatItsKindAllows) {
  entities(R"([{"id": "n1", "kind": "npc", "x": 9, "y": 10, "floor": 7},
               {"id": "m1", "kind": "monster", "x": 9, "y": 10, "floor": 7, "hp": 5},
               {"id": "p-2", "kind": "player", "x": 9, "y": 10, "floor": 7, "hp": 5},
               {"id": "p-3", "kind": "player", "x": 9, "y": 10, "floor": 7, "hp": 5,
                "allied": true}])",
           "m1");
  // The allied p-3 lacks item 2, which p-2 has; m1, the player's current target, is the one row
  // here with item 6.
  struct Case {
    const char* id;
    const char* kind;
    std::vector<int> items;
  } cases[] = {{"n1", "npc", {1}},
               {"m1", "monster", {1, 2, 6}},
               {"p-2", "player", {1, 2, 3, 4, 5}},
               {"p-3", "player", {1, 3, 4, 5}}};
  for (const Case& c : cases) {
    // The row gets an id and a kind but no word of being allied, so that has to come from the
    // snapshot's entity.
    NativeBattleList::Row row(panel.get());
    row.id = c.id;
    row.kind = c.kind;
    panel->actions(row);
    EXPECT_EQ(ids(panel->popup->getMenu()), c.items) << c.id;
  }
  EXPECT_EQ(titles(panel->popup->getMenu())[0], activity->t("battle.select"));
  // Message opens the private chat with that player's key.
  NativeBattleList::Row row(panel.get());
  row.id = "p-2";
  row.kind = "player";
  panel->actions(row);
  // This copy keeps the popup alive after the panel is gone.
  const auto popup = panel->popup;
  // Once the entity has gone, an item does nothing.
  entities("[]");
  EXPECT_FALSE(pick(4));
  // And once the panel has gone with its HUD, neither.
  entities(R"([{"id": "p-2", "kind": "player", "x": 9, "y": 10, "floor": 7, "hp": 5}])");
  // The entity is back in the snapshot, so a refusal now comes from the missing panel. The frame
  // and the fixture each hold the panel, and both have to let go.
  parent->removeAllViews();
  panel.reset();
  // The helper reads the popup through the panel, which is null by now, so the item is looked up
  // on the kept copy.
  droid::MenuItem* item = popup->getMenu().findItem(4);
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(popup->itemClickListener(item));
  popup->dismiss();
}

TEST_F(BattleListActions, PartyOnAPartyMemberTellsWhyInsteadOfInviting) {
  enterWorld();
  entities(R"([{"id": "p-3", "kind": "player", "name": "Bia", "x": 9, "y": 10, "floor": 7,
                "hp": 5, "allied": true}])");
  // Put in after the entities, as setting those replaces the snapshot.
  activity->snapshot.put("partyStatus", JSONObject(R"({"members": [
      {"id": "c1", "name": "Eu"}, {"id": "p-3", "name": "Bia"}]})"));
  NativeBattleList::Row row(panel.get());
  row.id = "p-3";
  row.kind = "player";
  panel->actions(row);
  EXPECT_TRUE(pick(4));
  advance(0);
  ASSERT_FALSE(MainActivityProbe::feedback(*activity)->recent.empty());
  // The row was given no name, so "Bia" in the message has to be looked up by the id.
  EXPECT_EQ(MainActivityProbe::feedback(*activity)->recent.back().key,
            "error:" + activity->t("hud.target.party_member", "Bia"));
  leaveWorld();
}

TEST_F(BattleListActions, DragAndTapOnTheFoldedTitle) {
  entities("[]");
  panel->update(activity->snapshot, nullptr);
  ASSERT_TRUE(panel->collapsed);
  const std::string x = panel->layoutKey + "x";
  // A cancelled drag moves the panel but stores nothing.
  EXPECT_TRUE(touch(panel->title.get(), MotionEvent::ACTION_DOWN, 5, 5));
  // A move of 3995 pixels on a 1280 pixel window: the fraction stops at 1 instead of running past
  // the edge.
  EXPECT_TRUE(touch(panel->title.get(), MotionEvent::ACTION_MOVE, 4000, 5));
  EXPECT_FLOAT_EQ(panel->xFraction, 1);
  EXPECT_TRUE(touch(panel->title.get(), MotionEvent::ACTION_CANCEL, 4000, 5));
  EXPECT_FALSE(activity->preferences->contains(x));
  // Dragged to the far right: 1 is stored on the lift, and the panel stays folded.
  EXPECT_TRUE(touch(panel->header.get(), MotionEvent::ACTION_DOWN, 5, 5));
  EXPECT_TRUE(touch(panel->header.get(), MotionEvent::ACTION_MOVE, 4000, 5));
  EXPECT_FALSE(activity->preferences->contains(x));
  EXPECT_TRUE(touch(panel->header.get(), MotionEvent::ACTION_UP, 4000, 5));
  // The default of -1 tells a missing value from a stored 1.
  EXPECT_FLOAT_EQ(activity->preferences->getFloat(x, -1), 1);
  EXPECT_TRUE(panel->collapsed);
  // A tap unfolds it, once.
  EXPECT_TRUE(touch(panel->title.get(), MotionEvent::ACTION_DOWN, 5, 5));
  // One pixel of movement, from 5 to 6, still counts as a tap and not as a drag.
  EXPECT_TRUE(touch(panel->title.get(), MotionEvent::ACTION_UP, 6, 5));
  EXPECT_FALSE(panel->collapsed);
  // The default is true, so false proves that the unfolding was stored.
  EXPECT_FALSE(activity->preferences->getBoolean("battle.collapsed", true));
}

TEST_F(BattleListActions, ATapOnAnNpcTalksToItInTheLocalWorld) {
  auto world = std::make_unique<test::WorldSession>();
  activity->socket = world->socket;
  activity->snapshot = world->first;
  const JSONObject npc = Json::find(Json::array(activity->snapshot, "entities"), "npc-guia");
  ASSERT_TRUE(npc);
  panel->choose("npc-guia");
  JSONObject logged(nullptr);
  // The world logs the action some time after the tap, so the log is polled every 20 ms, for ten
  // seconds at most.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!logged && std::chrono::steady_clock::now() < deadline) {
    for (const JSONObject& entry : world->world.log()) {
      if (entry.optString("kind") == "action" && entry.optString("type") == "interact") {
        logged = entry;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(logged);
  EXPECT_EQ(Json::text(Json::object(logged, "action"), "entityId"), "npc-guia");
  // The activity lets go of the socket before the session that supplied it is destroyed.
  activity->socket.reset();
  world.reset();
}

}  // namespace
}  // namespace orvek
