// The inventory window of the demo character against the local world: the
// worn backpack, the sword in its first cell and the load as the world sends
// them; the empty pet cell asks the world for the pet skins.
#include <gtest/gtest.h>

#include <memory>
#include <string>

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

}  // namespace
}  // namespace orvek
