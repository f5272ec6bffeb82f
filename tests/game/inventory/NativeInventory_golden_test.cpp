// The inventory window over the HUD at 1280 x 720 and 720 x 1280, with the
// sword, a stack of potions marked as new loot and a worn bag, as the UI host
// composes it.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "game/inventory/NativeUpgrade.h"
#include "game/inventory/golden_shots.h"
#include "game/inventory/inventory_fixture.h"

namespace orvek {
namespace {

class InventoryGolden : public test::GoldenShots<test::InventoryTest> {
 protected:
  void carry() {
    player(R"({"gold": 12345, "equipment": {"bag": "mochila-1", "weapon": "espada-2"},
        "inventory": [
          {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true},
          {"id": "espada-2", "baseId": "espada_curta", "quantity": 1, "equipped": true},
          {"id": "espada-1", "baseId": "espada_curta", "quantity": 1, "container": "mochila-1",
           "index": 0},
          {"id": "pocao_vida", "baseId": "pocao_vida", "quantity": 2, "container": "mochila-1",
           "index": 1, "lootMark": true}]})");
  }
};

TEST_F(InventoryGolden, LandscapeAndPortrait) {
  content->setBackgroundColor(static_cast<int>(0xFF3C6E47u));
  carry();
  ASSERT_NE(open(), nullptr);
  EXPECT_TRUE(matches("inventory_1280x720"));
  activity->closeDialog();
  advance(0);
  screen(720, 1280);
  ASSERT_NE(open(), nullptr);
  EXPECT_TRUE(matches("inventory_720x1280"));
}

// Upgrade mode with the quote of the worn sword: the start bar, the
// crosshair cells with the gold outline of the two swords, the highlight of
// the chosen one and the panel over the window.
TEST_F(InventoryGolden, UpgradeModeWithTheQuote) {
  content->setBackgroundColor(static_cast<int>(0xFF3C6E47u));
  droid::JSONObject catalog = activity->catalog;
  catalog.put("upgradeRunes", droid::JSONArray(R"([{"id": "pedra", "application": 1, "minimum": 0,
                                    "maximum": 4}])"));
  catalog.put("upgrade", droid::JSONObject(R"({"chances": [100, 100, 90, 80, 70]})"));
  player(R"({"gold": 12345, "equipment": {"bag": "mochila-1", "weapon": "espada-2"},
      "inventory": [
        {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true},
        {"id": "espada-2", "baseId": "espada_curta", "quantity": 1, "equipped": true,
         "enhancement": 2},
        {"id": "espada-1", "baseId": "espada_curta", "quantity": 1, "container": "mochila-1",
         "index": 0},
        {"id": "pedra-1", "baseId": "pedra", "quantity": 3, "container": "mochila-1",
         "index": 1}]})");
  for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
    SCOPED_TRACE(width);
    screen(width, height);
    const auto inventory = open();
    ASSERT_NE(inventory, nullptr);
    inventory->upgrade->start("pedra-1");
    settle();
    tagged(*inventory, "inventory.slot.weapon")->performClick();
    ASSERT_NE(inventory->upgrade->panel, nullptr);
    EXPECT_TRUE(
        matches("inventory_upgrade_" + std::to_string(width) + "x" + std::to_string(height)));
    activity->closeDialog();
    advance(0);
  }
}

}  // namespace
}  // namespace orvek
