// The bag grid, the category lists, the item cells and the equipment panel
// of the inventory window on the real UI host.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/view/scroll_view.h"
#include "game/i18n/I18n.h"
#include "game/inventory/inventory_fixture.h"

namespace orvek {
namespace {

using test::InventoryTest;

// Builds the inventory window from a catalogue and a player state written as JSON and reads the
// result back from its views, its fields and the sounds played. Where a test adds items, it calls
// catalogue() before the player() that uses them; open() then builds the window, and one already
// open needs render() to redraw its views from a later state. The chosen tab, page and open bag
// belong to the activity and not to the window, so tests set odd values there first and check
// which of them a click resets.
class InventoryGrid : public InventoryTest {
 protected:
  // The grid rows' cell counts.
  static std::vector<int> rowSizes(NativeInventory& inventory) {
    std::vector<int> out;
    // Only linear layouts are counted as rows; other children of the grid are passed over. A short
    // last row is counted as it is, so ten cells in six columns give {6, 4}.
    auto* grid = static_cast<droid::ViewGroup*>(inventory.grid.get());
    for (int i = 0; i < grid->getChildCount(); ++i) {
      if (auto* row = dynamic_cast<droid::LinearLayout*>(grid->getChildAt(i))) {
        out.push_back(row->getChildCount());
      }
    }
    return out;
  }
  // The failure message of a build, or "" when it builds.
  std::string buildFailure() {
    // The text is that of the outermost exception, whatever cause is nested inside it, and an
    // empty text means the build went through.
    try {
      NativeInventory::besideWindow(activity.get());
    } catch (const std::exception& e) {
      std::string out = e.what();
      try {
        std::rethrow_if_nested(e);
      } catch (...) {
      }
      return out;
    }
    return "";
  }
};

TEST_F(InventoryGrid, TheOpenBagInPlace) {
  // Ten cells do not fill two rows of six, so the second row stops at 4: unlike the category
  // lists, the bag itself gets no filler boxes.
  catalogue(R"(, {"id": "saco", "name": "Mochila", "slot": "bag", "containerSize": 10})");
  player(R"({"inventory": [
      {"id": "saco-1", "baseId": "saco", "quantity": 1, "equipped": true},
      {"id": "pocao-1", "baseId": "pocao_vida", "quantity": 2, "container": "saco-1", "index": 3}],
      "equipment": {"bag": "saco-1"}})");
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  // 1280 x 720: six columns, rows of 6 and 4; only the first has a margin.
  EXPECT_EQ(inventory->columns, 6);
  EXPECT_EQ(rowSizes(*inventory), (std::vector<int>{6, 4}));
  auto* grid = static_cast<droid::ViewGroup*>(inventory->grid.get());
  EXPECT_GT(params(grid->getChildAt(0)).bottomMargin, 0);
  EXPECT_EQ(params(grid->getChildAt(1)).bottomMargin, 0);
  ASSERT_EQ(inventory->cells.size(), 10u);
  // The tag carries the cell's index in the bag, which is how the tests reach an item: index 3 in
  // the player state is inventory.cell.3 on the screen.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(inventory->cells[static_cast<size_t>(i)]->view->getTag().toString(),
              "inventory.cell." + std::to_string(i));
  }
  EXPECT_TRUE(inventory->cells[3]->item);
  EXPECT_FALSE(inventory->cells[0]->item);
  // The stack of two shows its count.
  droid::View* potion = tagged(*inventory, "inventory.cell.3");
  EXPECT_TRUE(hasText(potion, "2"));
  EXPECT_EQ(potion->contentDescription, "Poção de Vida, 2");
  // Counts the items shown and not the cells, hence 1 with ten cells drawn.
  EXPECT_EQ(inventory->tracedItems, 1);
  EXPECT_EQ(inventory->tracedColumns, 6);
}

TEST_F(InventoryGrid, CellMarks) {
  // The helmet tests the level and the ring the rarity. Both are marked as new loot, so the gold
  // outline on the helmet alone comes from the ring's rarity Raro.
  catalogue(R"(, {"id": "elmo", "name": "Escudo Sagrado", "slot": "head", "requiredLevel": 5},
      {"id": "anel", "name": "Martelo Justo", "slot": "ring", "rarity": "Raro"})");
  player(R"({"level": 4, "inventory": [
      {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true},
      {"id": "elmo-1", "baseId": "elmo", "quantity": 1, "container": "mochila-1", "index": 0,
       "lootMark": true},
      {"id": "anel-1", "baseId": "anel", "quantity": 1, "container": "mochila-1", "index": 1,
       "lootMark": true},
      {"id": "pocao-1", "baseId": "pocao_vida", "quantity": 1, "container": "mochila-1",
       "index": 2}]})");
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  droid::View* helmet = tagged(*inventory, "inventory.cell.0");
  droid::View* ring = tagged(*inventory, "inventory.cell.1");
  droid::View* potion = tagged(*inventory, "inventory.cell.2");
  // New loot: the badge, its words, and the gold outline only without a
  // rarity frame.
  ASSERT_NE(helmet->findViewWithTag(droid::Obj(std::string("inventory.new"))), nullptr);
  EXPECT_EQ(text(helmet->findViewWithTag(droid::Obj(std::string("inventory.new")))), "NEW");
  EXPECT_EQ(helmet->contentDescription, "Escudo Sagrado, NEW");
  EXPECT_NE(helmet->getForeground(), nullptr);
  EXPECT_EQ(ring->getForeground(), nullptr);
  EXPECT_EQ(potion->findViewWithTag(droid::Obj(std::string("inventory.new"))), nullptr);
  // Level 4 against a required 5 dims the cell; a single item has no count.
  EXPECT_FLOAT_EQ(helmet->getAlpha(), 0.55f);
  EXPECT_FLOAT_EQ(potion->getAlpha(), 1.0f);
  EXPECT_EQ(potion->contentDescription, "Poção de Vida");
  EXPECT_FALSE(hasText(potion, "1"));
}

// A new stack shows its badge and its count apart, whatever the language
// and however long the count.
TEST_F(InventoryGrid, TheNewBadgeAndALongCountStandApart) {
  player(R"({"inventory": [
      {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true},
      {"id": "pocao-1", "baseId": "pocao_vida", "quantity": 2, "container": "mochila-1",
       "index": 0, "lootMark": true},
      {"id": "pocao-2", "baseId": "pocao_vida", "quantity": 120, "container": "mochila-1",
       "index": 1, "lootMark": true}]})");
  for (const char* code : I18n::CODES) {
    // The language is set before open(), so the window built in each round takes its words from
    // it.
    activity->i18n->setLanguage(code);
    for (const char* tag : {"inventory.cell.0", "inventory.cell.1"}) {
      SCOPED_TRACE(std::string(code) + " " + tag);
      const auto inventory = open();
      ASSERT_NE(inventory, nullptr);
      auto* cell = static_cast<droid::ViewGroup*>(tagged(*inventory, tag));
      ASSERT_NE(cell, nullptr);
      auto* badge = dynamic_cast<droid::TextView*>(
          cell->findViewWithTag(droid::Obj(std::string("inventory.new"))));
      ASSERT_NE(badge, nullptr);
      droid::TextView* count = nullptr;
      // The count is taken to be the child text, other than the badge, that begins with a digit.
      // The cast matters because a translated word may begin with a byte above 127, which as a
      // negative char is not allowed for isdigit.
      for (int i = 0; i < cell->getChildCount(); ++i) {
        auto* view = dynamic_cast<droid::TextView*>(cell->getChildAt(i));
        if (view && view != badge && !view->text.toString().empty() &&
            std::isdigit(static_cast<unsigned char>(view->text.toString()[0]))) {
          count = view;
        }
      }
      ASSERT_NE(count, nullptr);
      // The badge may lie wholly to the left of the count or wholly under it. Touching edges count
      // as apart, as the right and bottom of a view are the first pixels outside it.
      const bool apart =
          badge->getRight() <= count->getLeft() || badge->getTop() >= count->getBottom();
      EXPECT_TRUE(apart) << "badge " << badge->getLeft() << ".." << badge->getRight() << " x "
                         << badge->getTop() << ".." << badge->getBottom() << ", count "
                         << count->getLeft() << ".." << count->getRight() << " x "
                         << count->getTop() << ".." << count->getBottom();
      // The badge's word fits inside the cell.
      EXPECT_LE(badge->getRight(), cell->getWidth() - cell->getPaddingRight() + 1);
    }
  }
}

TEST_F(InventoryGrid, TheCatalogueSizeOfABagNeverSizesTheWindowPastTheLargestBag) {
  // The size is kept as text because it is written straight into the JSON, where 1e300 is a number
  // that no built-in integer could hold. The sizes 100 and 101 have to give the same number of
  // cells.
  const struct {
    const char* size;
    int cells;
  } cases[] = {{"10", 10},
               {"100", NativeInventory::MOST_CELLS},
               {"101", NativeInventory::MOST_CELLS},
               {"9223372036854775807", NativeInventory::MOST_CELLS},
               {"1e300", NativeInventory::MOST_CELLS}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    catalogue(
        std::string(R"(, {"id": "saco", "name": "Mochila", "slot": "bag", "containerSize": )") +
        c.size + "}");
    player(R"({"inventory": [{"id": "saco-1", "baseId": "saco", "quantity": 1, "equipped": true}],
        "equipment": {"bag": "saco-1"}})");
    const auto inventory = open();
    ASSERT_NE(inventory, nullptr);
    // Counted once as views in the rows and once as entries in cells, so the two must agree on the
    // limit.
    int cells = 0;
    for (const int row : rowSizes(*inventory)) cells += row;
    EXPECT_EQ(cells, c.cells);
    EXPECT_EQ(static_cast<int>(inventory->cells.size()), c.cells);
  }
}

// The numbers a server sends, shown in the ranges the window draws them in:
// counts and amounts at most nine digits and not below 0, a stat nine
// digits either side of 0.
TEST_F(InventoryGrid, TheServersNumbersAreShownInRange) {
  // Each row pairs extreme numbers with what is drawn for them. The nine digits of the load
  // include its two decimals, so the most is 9.999.999,99; health and attack keep their sign at
  // -999.999.999, while gold and load stop at 0.
  const struct {
    const char* what;
    const char* patch;
    const char* load;
    const char* health;
    const char* attack;
    long long gold;
    const char* enhancement;
    const char* count;
  } cases[] = {
      {"the largest", R"({"gold": 9223372036854775807, "maxHp": 9223372036854775807,
          "attack": 1e300, "capacity": {"used": 9223372036854775807,
          "max": 9223372036854775807, "unlimited": false}})",
       "Carga 9.999.999,99/9.999.999,99", "999.999.999", "999.999.999", 999999999,
       "9223372036854775807", "2147483647"},
      {"the smallest", R"({"gold": -9223372036854775808, "maxHp": -9223372036854775808,
          "attack": -1e300, "capacity": {"used": -5, "max": -1, "unlimited": false}})",
       "Carga 0/0", "-999.999.999", "-999.999.999", 0, "-9223372036854775808", "-2147483648"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    player(c.patch);
    // The changes below go into the snapshot that player() has just filled, so they come after it
    // and before open().
    droid::JSONObject rows = activity->snapshot.getJSONObject("player");
    droid::JSONArray inventory = rows.getJSONArray("inventory");
    droid::JSONObject sword = inventory.getJSONObject(1);
    // Parsed from text inside a small object, so the enhancement arrives as a JSON number and not
    // as a string.
    sword.put("enhancement",
              droid::JSONObject(std::string(R"({"n": )") + c.enhancement + "}").opt("n"));
    inventory.put(droid::Obj(droid::JSONObject(
        std::string(R"({"id": "pocao-1", "baseId": "pocao_vida", "name": "Poção de Vida",
        "icon": "/game-assets/items/pocao_vida.webp", "container": "mochila-1", "index": 1,
        "quantity": )") +
        c.count + "}")));
    const auto shown = open();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(text(tagged(*shown, "inventory.capacity")), c.load);
    EXPECT_EQ(text(tagged(*shown, "inventory.value.maxHp")), c.health);
    EXPECT_EQ(text(tagged(*shown, "inventory.value.attack")), c.attack);
    EXPECT_EQ(shown->shownGold, c.gold);
    auto* swordCell = tagged(*shown, "inventory.cell.0");
    ASSERT_NE(swordCell, nullptr);
    // Tells the two cases apart by the gold they expect. In the smallest, a negative enhancement
    // draws no label, and a negative quantity is shown like a single item, without a number.
    const bool big = c.gold > 0;
    EXPECT_EQ(text(swordCell->findViewWithTag(droid::Obj(std::string("inventory.enhancement")))),
              big ? "+999999999" : "<none>");
    EXPECT_EQ(hasText(tagged(*shown, "inventory.cell.1"), "999999999"), big);
    EXPECT_EQ(tagged(*shown, "inventory.cell.1")->contentDescription,
              big ? "Poção de Vida, 999999999" : "Poção de Vida");
  }
}

TEST_F(InventoryGrid, BuildFailuresNameTheirCause) {
  struct Case {
    const char* catalogue;
    const char* player;
    std::string message;
  };
  // Four causes in turn: no worn bag named, a bag to which the catalogue gives no containerSize,
  // an item whose picture does not exist, and a capacity with used but without max. The last is
  // reported as if capacity were missing altogether.
  const std::vector<Case> cases = {
      {"", R"({"equipment": {}})", "Personagem sem mochila principal (equipment.bag)"},
      {R"(, {"id": "caixa", "name": "Mochila", "slot": "bag"})",
       R"({"equipment": {"bag": "caixa-1"}, "inventory": [
           {"id": "caixa-1", "baseId": "caixa", "quantity": 1}]})",
       "Mochila sem containerSize no catálogo: caixa"},
      {R"(, {"id": "quebrado", "name": "Castigo", "icon": "/game-assets/items/none.webp"})",
       R"({"inventory": [{"id": "mochila-1", "baseId": "mochila", "quantity": 1},
           {"id": "q-1", "baseId": "quebrado", "quantity": 1, "container": "mochila-1",
            "index": 0}]})",
       "Não foi possível carregar o item q-1"},
      {"", R"({"capacity": {"used": 4}})", "Estado do jogador sem capacity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    catalogue(c.catalogue);
    player(c.player);
    EXPECT_EQ(buildFailure(), c.message);
  }
}

TEST_F(InventoryGrid, CategoryTabs) {
  // The rune tab takes both runa and pedra, hence 2. The worn backpack is in the inventory too,
  // but the equipment tab lists only the sword, hence 1, which also checks the singular in the
  // footer.
  player(R"({"inventory": [
      {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true},
      {"id": "espada-1", "baseId": "espada_curta", "quantity": 1, "container": "mochila-1", "index": 0},
      {"id": "runa-1", "baseId": "runa", "quantity": 1, "container": "mochila-1", "index": 1},
      {"id": "pedra-1", "baseId": "pedra", "quantity": 3, "container": "mochila-1", "index": 2},
      {"id": "pocao-1", "baseId": "pocao_vida", "quantity": 2, "container": "mochila-1", "index": 3}]})");
  auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  struct Case {
    const char* tab;
    int listed;
  };
  for (const Case& c : {Case{"rune", 2}, Case{"consumable", 1}, Case{"equipment", 1}}) {
    SCOPED_TRACE(c.tab);
    // A page far from 0 makes the reset by the click visible; at 0 already, the check would prove
    // nothing.
    activity->inventoryPage = 25;
    tagged(*inventory, std::string("inventory.tab.") + c.tab)->performClick();
    EXPECT_EQ(activity->inventoryTab, c.tab);
    EXPECT_EQ(activity->inventoryPage, 0);
    // The list fills whole rows with untagged boxes and keeps no cells.
    ASSERT_NE(tagged(*inventory, "inventory.list"), nullptr);
    EXPECT_EQ(inventory->tracedItems, c.listed);
    // One full row whatever is listed: with six columns, two items are followed by four boxes.
    EXPECT_EQ(rowSizes(*inventory), (std::vector<int>{inventory->columns}));
    EXPECT_TRUE(inventory->cells.empty());
    EXPECT_EQ(tagged(*inventory, "inventory.cell.0"), nullptr);
    EXPECT_EQ(text(tagged(*inventory, "inventory.bagTitle")), "<none>");
    // The footer counts what the tab lists.
    EXPECT_EQ(text(tagged(*inventory, "inventory.count")),
              c.listed == 1 ? std::string("1 item") : std::to_string(c.listed) + " itens");
  }
  // A category without items, and a player without any.
  catalogue(R"(, {"id": "pergaminho", "name": "Julgamento", "kind": "scroll"})");
  // The equipment tab is still chosen from the loop. With a scroll in the bag only the category is
  // empty; with the backpack alone the bag itself is, and the text changes to say so.
  player(R"({"inventory": [{"id": "mochila-1", "baseId": "mochila", "quantity": 1,
      "equipped": true}, {"id": "p-1", "baseId": "pergaminho", "quantity": 1,
      "container": "mochila-1", "index": 0}]})");
  inventory->render();
  EXPECT_EQ(text(tagged(*inventory, "inventory.emptyText")), "Nada desta categoria.");
  player(R"({"inventory": [{"id": "mochila-1", "baseId": "mochila", "quantity": 1,
      "equipped": true}]})");
  inventory->render();
  EXPECT_EQ(text(tagged(*inventory, "inventory.emptyText")), "A mochila está vazia.");
}

TEST_F(InventoryGrid, BagsOpenInTheGrid) {
  player(R"({"inventory": [
      {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true},
      {"id": "bolsa-1", "baseId": "bolsa", "quantity": 1, "container": "mochila-1", "index": 5},
      {"id": "pocao-1", "baseId": "pocao_vida", "quantity": 1, "container": "bolsa-1", "index": 0}]})");
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  // Set without a redraw, so the grid from open() is still on the screen and cell 5 can be
  // pressed.
  activity->inventoryTab = "equipment";
  activity->inventoryPage = 30;
  sounds().clear();
  // Opening a bag puts the tab back to all and the page to 0. The inner bag has four cells and
  // holds one potion, which gives the 1/4 in the title.
  tagged(*inventory, "inventory.cell.5")->performClick();
  EXPECT_EQ(sounds(), (std::vector<std::string>{"open_bag"}));
  EXPECT_EQ(activity->openBag, "bolsa-1");
  EXPECT_EQ(activity->inventoryTab, "all");
  EXPECT_EQ(activity->inventoryPage, 0);
  EXPECT_EQ(inventory->cells.size(), 4u);
  EXPECT_EQ(text(tagged(*inventory, "inventory.bagTitle")), "Mochila 1/4");
  // The up button goes back to the main bag with the chest's sound.
  ASSERT_NE(inventory->upButton, nullptr);
  sounds().clear();
  inventory->upButton->performClick();
  EXPECT_EQ(activity->openBag, "");
  EXPECT_EQ(sounds(), (std::vector<std::string>{"close_chest"}));
  // Back in the main bag there is nowhere further up, so the button is gone and the field is null.
  EXPECT_EQ(inventory->upButton, nullptr);
  EXPECT_EQ(inventory->cells.size(), 20u);
  // The worn bag's tap shows the main bag on "all", silently.
  activity->openBag = "bolsa-1";
  activity->inventoryTab = "rune";
  activity->inventoryPage = 12;
  sounds().clear();
  tagged(*inventory, "inventory.slot.bag")->performClick();
  EXPECT_EQ(activity->openBag, "");
  EXPECT_EQ(activity->inventoryTab, "all");
  // Unlike the opening of an inner bag, this tap leaves the page as it was, here 12.
  EXPECT_EQ(activity->inventoryPage, 12);
  EXPECT_TRUE(sounds().empty());
}

TEST_F(InventoryGrid, EquipmentPanel) {
  // Half a point is rounded up for display, 149.5 to 150. The title shows the pieces out of those
  // required, 2/5.
  player(R"({"maxHp": 149.5, "equipment": {"bag": "mochila-1", "weapon": "espada-1"},
      "prismaticSet": {"threeStarPieces": 2, "requiredPieces": 5}})");
  auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  // The expected height goes through u(), as the panel is measured in design units. With the
  // collection attributes it grows from 122 to 164, 42 units more.
  EXPECT_EQ(params(inventory->equipmentPanel.get()).height, inventory->u(122));
  EXPECT_EQ(text(inventory->equipmentTitle.get()), "Conjunto prismático 2/5");
  EXPECT_EQ(text(tagged(*inventory, "inventory.value.maxHp")), "150");
  EXPECT_EQ(text(tagged(*inventory, "inventory.value.attack")), "7");
  EXPECT_EQ(tagged(*inventory, "inventory.slot.weapon")->contentDescription, "Arma: Espada Curta");
  EXPECT_EQ(tagged(*inventory, "inventory.slot.head")->contentDescription, "Cabeça: vazio");
  EXPECT_EQ(inventory->slots.size(), 9u);
  EXPECT_EQ(tagged(*inventory, "inventory.slot.survival-pet"), nullptr);
  // (What the attributes button opens is the local world's test.)
  EXPECT_TRUE(tagged(*inventory, "inventory.attributes")->isEnabled());

  // Collection attributes: the fourth row and the taller panel.
  player(R"({"collectionAttributes": {}, "attack": "x"})");
  // The mere presence of collectionAttributes switches the panel, even as an empty object, and
  // brings the pet slot in as the tenth. An attack that is no number is shown as 0.
  inventory->render();
  EXPECT_EQ(params(inventory->equipmentPanel.get()).height, inventory->u(164));
  EXPECT_EQ(inventory->slots.size(), 10u);
  EXPECT_NE(tagged(*inventory, "inventory.slot.soon"), nullptr);
  EXPECT_EQ(text(tagged(*inventory, "inventory.value.attack")), "0");
  EXPECT_EQ(tagged(*inventory, "inventory.slot.survival-pet")->contentDescription, "Pet");

  struct Title {
    const char* set;
    const char* text;
  };
  // A complete set wins over the count of its pieces, here only 2, and a set with no piece at all
  // leaves the plain title.
  for (const Title& c :
       {Title{R"({"complete": true, "threeStarPieces": 2})", "Conjunto prismático completo"},
        Title{R"({"threeStarPieces": 0, "requiredPieces": 5})", "Equipamento"}}) {
    player(std::string(R"({"prismaticSet": )") + c.set + "}");
    EXPECT_EQ(inventory->equipmentTitleText(), c.text);
  }
}

}  // namespace
}  // namespace orvek
