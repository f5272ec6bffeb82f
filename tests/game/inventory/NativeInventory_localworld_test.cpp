// The inventory window of the demo character against the local world: the
// worn backpack, the sword in its first cell and the load as the world sends
// them; the empty pet cell asks the world for the pet skins.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "game/input/local_world_session.h"
#include "game/inventory/inventory_fixture.h"

namespace orvek {
namespace {

class InventoryInTheWorld : public test::InventoryTest {
 protected:
  void SetUp() override {
    InventoryTest::SetUp();
    world = std::make_unique<test::WorldSession>();
    activity->socket = world->socket;
    // The catalogue the world serves.
    activity->setCatalog(droid::JSONObject(droid::Files::readString(droid::File(
        std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated/catalog.json"))));
    activity->snapshot = world->first;
  }
  void TearDown() override {
    activity->socket.reset();
    world.reset();
    InventoryTest::TearDown();
  }
  // The number of the last action sent: each takes the next one.
  int sent() {
    return activity->commands().actionAfter("stop", Json::obj(), droid::Runnable()) - 1;
  }

  // What a drop of the item at the middle of the view sent: "" for nothing,
  // else the action's type and body.
  std::string dropOn(NativeInventory& inventory, const droid::JSONObject& item,
                     const std::string& source, droid::View* view) {
    int at[2] = {0, 0};
    view->getLocationOnScreen(at);
    const int before = sent();
    inventory.dropOwned(item, source, at[0] + view->getWidth() / 2.0f,
                        at[1] + view->getHeight() / 2.0f);
    const int after = sent();
    if (after == before + 1) return "";
    const droid::JSONObject entry = world->action(before + 2);
    // The body as the window made it, without the keys every action carries.
    const droid::JSONObject action = Json::object(entry, "action");
    droid::JSONObject body;
    for (const std::string& key : action.keys()) {
      if (key != "type" && key != "language" && key != "terrainKey") body.put(key, action.opt(key));
    }
    return entry.optString("type") + " " + body.toString();
  }

  std::unique_ptr<test::WorldSession> world;
};

TEST_F(InventoryInTheWorld, TheBackpackAsTheWorldSendsIt) {
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  EXPECT_EQ(text(tagged(*inventory, "inventory.bagTitle")), "Mochila 1/20");
  EXPECT_EQ(text(tagged(*inventory, "inventory.capacity")), "Carga 4,5/400");
  EXPECT_EQ(tagged(*inventory, "inventory.cell.0")->contentDescription, "Espada Curta");
  EXPECT_EQ(tagged(*inventory, "inventory.slot.bag")->contentDescription, "Mochila: Mochila");
  ASSERT_EQ(inventory->cells.size(), 20u);
  EXPECT_FALSE(inventory->cells[1]->item);

  // With collection attributes the empty pet cell asks for the pet skins.
  droid::JSONObject player = activity->state().player();
  player.put("collectionAttributes", droid::JSONObject());
  inventory->render();
  tagged(*inventory, "inventory.slot.survival-pet")->performClick();
  const droid::JSONObject entry = world->action(sent());
  EXPECT_EQ(entry.optString("type"), "profileSkins");
  EXPECT_EQ(Json::object(entry, "action").optString("slot"), "pet");
}

TEST_F(InventoryInTheWorld, DropsOnTheWindow) {
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  const droid::JSONObject sword = activity->commands().item("espada-1");
  const std::string cell = R"("to":{"kind":"container","containerId":"mochila-1","index":)";
  struct Case {
    const char* source;
    const char* onto;
    std::string sent;
  };
  const std::vector<Case> cases = {
      {"", "inventory.cell.0", ""},
      {"", "inventory.cell.3", "moveItem {\"itemId\":\"espada-1\"," + cell + "3}}"},
      {"weapon", "inventory.cell.5", "moveItem {\"itemId\":\"espada-1\"," + cell + "5}}"},
      {"", "inventory.slot.weapon",
       R"(moveItem {"itemId":"espada-1","to":{"kind":"slot","slot":"weapon"}})"},
      {"weapon", "inventory.slot.weapon", ""},
      // A sword on the worn bag goes into the main bag.
      {"", "inventory.slot.bag",
       R"(moveItem {"itemId":"espada-1","to":{"kind":"container","containerId":"mochila-1"}})"},
      // A point on the window that no target holds.
      {"", "inventory.bagTitle", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " onto " + c.onto);
    EXPECT_EQ(dropOn(*inventory, sword, c.source, tagged(*inventory, c.onto)), c.sent);
  }
  // A bag onto the worn bag's slot is worn there.
  const droid::JSONObject bag = activity->commands().item("mochila-1");
  EXPECT_EQ(dropOn(*inventory, bag, "", tagged(*inventory, "inventory.slot.weapon")),
            R"(moveItem {"itemId":"mochila-1","to":{"kind":"slot","slot":"weapon"}})");
  droid::JSONObject other = Json::copy(bag);
  other.put("id", "mochila-2");
  EXPECT_EQ(dropOn(*inventory, other, "", tagged(*inventory, "inventory.slot.bag")),
            R"(moveItem {"itemId":"mochila-2","to":{"kind":"slot","slot":"bag"}})");
}

TEST_F(InventoryInTheWorld, DropsOnTheHotbar) {
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  const auto& slots = activity->commands().slotViews;
  ASSERT_TRUE(slots[2]);
  // A potion is bound there and nothing is sent; a sword is refused.
  droid::JSONObject potion = activity->commands().item("pocao_vida");
  if (!potion || potion.length() == 0) potion = Json::obj("id", "pocao_vida", "kind", "consumable");
  EXPECT_EQ(dropOn(*inventory, potion, "", slots[2].get()), "");
  EXPECT_EQ(activity->commands().slots[2], "i:pocao_vida");
  const droid::JSONObject sword = activity->commands().item("espada-1");
  EXPECT_EQ(dropOn(*inventory, sword, "", slots[3].get()), "");
  EXPECT_NE(activity->commands().slots[3], "i:espada_curta");
}

}  // namespace
}  // namespace orvek
