// The upgrade mode's quote of one item against the rune's definition, the
// catalogue's chances and the player's free upgrade, and the quote panel's
// lines that follow from it.
#include "game/inventory/NativeUpgrade.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/i18n/I18n.h"
#include "game/inventory/inventory_fixture.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/support/notices.h"

namespace orvek {
namespace {

// Checks how upgrade mode prices an item and what a player then sees. Each test first calls
// rules(), which fills the shared activity with a catalogue, one rune definition, the chances and
// a player, and only then makes an inventory from that state. The table test asks quote()
// directly, while the others enter the mode with start() and tap cells or worn slots, reading the
// panel, notices and screen positions that result. Tests that open a window several times close it
// after each pass.
class UpgradeQuote : public test::InventoryTest {
 protected:
  // The catalogue with the rune "pedra" defined as given and the chances
  // given; the player owns the rune "pedra-1".
  void rules(const std::string& definition, const std::string& chances, bool freeUpgrade) {
    catalogue();
    // This handle shares its contents with activity->catalog, so the puts below reach the activity
    // without being stored back.
    droid::JSONObject catalog = activity->catalog;
    droid::JSONArray runes;
    // An empty definition leaves the rune list empty, so the owned "pedra-1" has no entry to match
    // its baseId.
    if (!definition.empty()) runes.put(droid::JSONObject(definition));
    catalog.put("upgradeRunes", runes);
    catalog.put("upgrade", droid::JSONObject(R"({"chances": )" + chances + "}"));
    // The free upgrade is part of the player data, so a test that calls player() again afterwards
    // has to state it again.
    player(std::string(R"({"freeUpgrade": )") + (freeUpgrade ? "true" : "false") +
           R"(, "inventory": [
        {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true},
        {"id": "pedra-1", "baseId": "pedra", "quantity": 1, "container": "mochila-1",
         "index": 0}]})");
  }
};

TEST_F(UpgradeQuote, OneTable) {
  const std::string full = R"({"id": "pedra", "application": 2, "minimum": 0, "maximum": 4})";
  // The item's current level is the index into this list: level 0 gives 100 and level 2 gives 90.
  const std::string chances = "[100, 100, 90, 80, 70]";
  struct Case {
    const char* what;
    std::string definition;
    std::string chances;
    bool freeUpgrade;
    std::string item;
    bool valid;
    int chance, cost;
  };
  // A missing minimum refuses even level 0, while a missing maximum still lets level 0 through and
  // refuses level 1, as a maximum of 0 would. A chance has to lie within 1 to 100, so 0 and 101
  // are both refused. The last case shows that a free upgrade does not excuse an application of 0,
  // although the cost would be 0 anyway.
  const std::vector<Case> cases = {
      {"level 0", full, chances, false, R"({"slot": "weapon"})", true, 100, 2},
      {"level 2", full, chances, false, R"({"slot": "head", "enhancement": 2})", true, 90, 2},
      {"free upgrade", full, chances, true, R"({"slot": "weapon"})", true, 100, 0},
      {"no slot", full, chances, false, R"({"kind": "consumable"})", false, 0, 0},
      {"empty slot", full, chances, false, R"({"slot": ""})", false, 0, 0},
      {"a bag", full, chances, false, R"({"slot": "bag"})", false, 0, 0},
      {"no definition", "", chances, false, R"({"slot": "weapon"})", false, 0, 0},
      {"no minimum", R"({"id": "pedra", "application": 2, "maximum": 4})", chances, false,
       R"({"slot": "weapon"})", false, 0, 0},
      {"no maximum, level 0", R"({"id": "pedra", "application": 2, "minimum": 0})", chances, false,
       R"({"slot": "weapon"})", true, 100, 2},
      {"no maximum, level 1", R"({"id": "pedra", "application": 2, "minimum": 0})", chances, false,
       R"({"slot": "weapon", "enhancement": 1})", false, 0, 0},
      {"below the minimum", R"({"id": "pedra", "application": 2, "minimum": 1, "maximum": 4})",
       chances, false, R"({"slot": "weapon"})", false, 0, 0},
      {"above the maximum", full, chances, false, R"({"slot": "weapon", "enhancement": 5})", false,
       0, 0},
      {"no chance for level 3", full, "[90, 80, 70]", false,
       R"({"slot": "weapon", "enhancement": 3})", false, 0, 0},
      {"chance 0", full, "[0]", false, R"({"slot": "weapon"})", false, 0, 0},
      {"chance 101", full, "[101]", false, R"({"slot": "weapon"})", false, 0, 0},
      {"application 0, free", R"({"id": "pedra", "application": 0, "minimum": 0, "maximum": 4})",
       chances, true, R"({"slot": "weapon"})", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rules(c.definition, c.chances, c.freeUpgrade);
    const auto inventory = NativeInventory::besideWindow(activity.get());
    NativeUpgrade& upgrade = *inventory->upgrade;
    // The rune is set by its inventory id without start(), as quote() needs no open panel; the
    // definition is then found through the item's baseId, "pedra".
    upgrade.rune = "pedra-1";
    const NativeUpgrade::Quote q = upgrade.quote(droid::JSONObject(c.item));
    EXPECT_EQ(q.valid, c.valid);
    // Only the valid flag is checked for a refused item, so the zeros in those rows are
    // placeholders.
    if (!c.valid) continue;
    EXPECT_EQ(q.level, droid::JSONObject(c.item).optInt("enhancement", 0));
    EXPECT_EQ(q.chance, c.chance);
    EXPECT_EQ(q.cost, c.cost);
  }
}

TEST_F(UpgradeQuote, AFreeUpgradeHasNoConsumedLine) {
  for (const bool freeUpgrade : {false, true}) {
    SCOPED_TRACE(freeUpgrade);
    rules(R"({"id": "pedra", "application": 2, "minimum": 0, "maximum": 4})", "[100, 90]",
          freeUpgrade);
    // This second player adds a level 1 sword to the bag and repeats the free upgrade flag that
    // rules() had set.
    player(std::string(R"({"freeUpgrade": )") + (freeUpgrade ? "true" : "false") +
           R"(, "inventory": [
        {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true},
        {"id": "pedra-1", "baseId": "pedra", "quantity": 1, "container": "mochila-1", "index": 0},
        {"id": "espada-1", "baseId": "espada_curta", "quantity": 1, "container": "mochila-1",
         "index": 1, "enhancement": 1}]})");
    const auto inventory = open();
    ASSERT_NE(inventory, nullptr);
    inventory->upgrade->start("pedra-1");
    // The cell's number is the sword's index in the bag; the rune itself lies in cell 0.
    droid::View* cell = tagged(*inventory, "inventory.cell.1");
    cell->performClick();
    const auto panel = inventory->upgrade->panel;
    ASSERT_NE(panel, nullptr);
    // Only the last argument follows the free upgrade: 2 is the rune's application, 0 when nothing
    // is paid.
    EXPECT_EQ(text(panel->findViewWithTag(droid::Obj(std::string("upgrade.cost")))),
              activity->t("upgrade.cost",
                          {droid::Obj(1LL), droid::Obj(2LL), droid::Obj(freeUpgrade ? "0" : "2")}));
    // The sword's level 1 picks the second chance, 90, which leaves 10 for the other outcome.
    EXPECT_EQ(text(panel->findViewWithTag(droid::Obj(std::string("upgrade.odds")))),
              activity->t("upgrade.odds", {droid::Obj(90LL), droid::Obj(10LL), droid::Obj(0LL)}));
    // With a free upgrade the view is absent altogether, not merely blank.
    EXPECT_EQ(panel->findViewWithTag(droid::Obj(std::string("upgrade.consumed"))) != nullptr,
              !freeUpgrade);
    activity->closeDialog();
    advance(0);
  }
}

// Upgrade mode takes every tap on the bag and the worn slots, the worn
// pet's too: a pet no rune upgrades gets the refusal, never its card.
// (Any item no rune takes stands in for the pet.)
TEST_F(UpgradeQuote, TheWornPetOpensNoCardDuringTheMode) {
  rules(R"({"id": "pedra", "application": 1, "minimum": 0, "maximum": 4})", "[100]", false);
  player(
      R"({"collectionAttributes": {}, "equipment": {"bag": "mochila-1", "survival-pet": "pet-1"}, "inventory": [
      {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true},
      {"id": "pedra-1", "baseId": "pedra", "quantity": 1, "container": "mochila-1", "index": 0},
      {"id": "pet-1", "baseId": "pocao_vida", "quantity": 1, "equipped": true}]})");
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  inventory->upgrade->start("pedra-1");
  // Takes away any notice left by entering the mode, so the one read below comes from the tap on
  // the pet.
  test::takeNotice(*activity);
  droid::View* pet = tagged(*inventory, "inventory.slot.survival-pet");
  ASSERT_NE(pet, nullptr);
  pet->performClick();
  advance(0);
  EXPECT_EQ(NativeItemCard::shown, nullptr);
  EXPECT_EQ(test::takeNotice(*activity), "error:" + activity->t("upgrade.incompatible"));
  // A refused item builds no quote panel.
  EXPECT_EQ(inventory->upgrade->panel, nullptr);
  activity->closeDialog();
  advance(0);
}

// Screen coordinates let views with different parents be compared. The view must already be laid
// out, or its width and height are 0.
droid::Rect onScreen(droid::View& view) {
  int at[2] = {0, 0};
  view.getLocationOnScreen(at);
  return droid::Rect(at[0], at[1], at[0] + view.getWidth(), at[1] + view.getHeight());
}

// The quote panel stands clear of the start bar at every size and in every
// language: the bar's hint is read whole and its cancel button is not under
// the panel.
TEST_F(UpgradeQuote, TheQuotePanelLeavesTheStartBarInSight) {
  const std::pair<int, int> sizes[] = {
      {1280, 720}, {1024, 640}, {800, 600}, {1280, 900}, {720, 1280}};
  for (const auto& [width, height] : sizes) {
    for (const char* code : I18n::CODES) {
      SCOPED_TRACE(std::string(code) + " " + std::to_string(width) + "x" + std::to_string(height));
      // The language and the size are set before open(), so the window is built with both.
      activity->changeLanguage(code);
      screen(width, height);
      rules(R"({"id": "pedra", "application": 1, "minimum": 0, "maximum": 4})", "[100, 90]", false);
      player(R"({"equipment": {"bag": "mochila-1", "weapon": "espada-2"}, "inventory": [
          {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true},
          {"id": "espada-2", "baseId": "espada_curta", "quantity": 1, "equipped": true,
           "enhancement": 1},
          {"id": "pedra-1", "baseId": "pedra", "quantity": 1, "container": "mochila-1",
           "index": 0}]})");
      const auto inventory = open();
      ASSERT_NE(inventory, nullptr);
      inventory->upgrade->start("pedra-1");
      settle();
      tagged(*inventory, "inventory.slot.weapon")->performClick();
      settle();
      const auto panel = inventory->upgrade->panel;
      ASSERT_NE(panel, nullptr);
      droid::View* bar = tagged(*inventory, "upgrade.bar");
      ASSERT_NE(bar, nullptr);
      // A panel without height could not overlap the bar, and the check below would pass without
      // proving anything.
      ASSERT_GT(panel->getHeight(), 0);
      droid::Rect over = onScreen(*bar);
      // On an overlap, intersect() shrinks the bar's rectangle to the shared part, so the message
      // prints the covered area. A bar spanning 0 to 100 under a panel starting at 60 would show
      // left 60 and width 40. Edges that merely touch do not count.
      EXPECT_FALSE(over.intersect(onScreen(*panel)))
          << "the bar " << over.left << "," << over.top << " " << over.width() << "x"
          << over.height() << " under the panel";
      // The panel stays inside the inventory.
      droid::Rect outer = onScreen(*inventory->holder);
      const droid::Rect own = onScreen(*panel);
      // Sharing an edge with the inventory is allowed.
      EXPECT_TRUE(own.top >= outer.top && own.bottom <= outer.bottom && own.left >= outer.left &&
                  own.right <= outer.right);
      activity->closeDialog();
      advance(0);
    }
  }
}

}  // namespace
}  // namespace orvek
