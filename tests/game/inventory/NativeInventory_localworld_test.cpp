// The inventory window of the demo character against the local world: the
// worn backpack, the sword in its first cell and the load as the world sends
// them; the empty pet cell asks the world for the pet skins.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/data/io.h"
#include "droid/view/edit_text.h"
#include "game/core/main_activity_probe.h"
#include "game/input/local_world_session.h"
#include "game/inventory/NativeUpgrade.h"
#include "game/inventory/inventory_fixture.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/support/notices.h"
#include "game/world/WorldView.h"

namespace orvek {
namespace {

class InventoryInTheWorld : public test::InventoryTest {
 protected:
  // The characters' and the stats' art too, for the attribute board.
  void configure(MainActivity::Setup& setup) override {
    store.putWorldArt({"characters"});
    store.putItemStatArt();
    InventoryTest::configure(setup);
  }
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
  // The sword, the demo character's name change and the upgrade rune.
  EXPECT_EQ(text(tagged(*inventory, "inventory.bagTitle")), "Mochila 3/20");
  EXPECT_EQ(text(tagged(*inventory, "inventory.capacity")), "Carga 4,5/400");
  EXPECT_EQ(tagged(*inventory, "inventory.cell.0")->contentDescription, "Espada Curta");
  EXPECT_EQ(tagged(*inventory, "inventory.slot.bag")->contentDescription, "Mochila: Mochila");
  ASSERT_EQ(inventory->cells.size(), 20u);
  EXPECT_FALSE(inventory->cells[1]->item);
  EXPECT_EQ(tagged(*inventory, "inventory.cell.18")->contentDescription, "Troca de Nome");
  EXPECT_EQ(tagged(*inventory, "inventory.cell.19")->contentDescription, "Runa de Aprimoramento");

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

TEST_F(InventoryInTheWorld, DropsBesideAnotherWindow) {
  // A depot's view on screen and an inventory beside it.
  auto depot = std::make_shared<droid::FrameLayout>(activity.get());
  auto params = std::make_shared<droid::FrameLayout::LayoutParams>(300, 300);
  params->leftMargin = 100;
  params->topMargin = 100;
  content->addView(depot, params);
  frame();
  const auto inventory = NativeInventory::besideDepot(activity.get());
  const droid::JSONObject sword = activity->commands().item("espada-1");
  // Beside a window that is not the depot a drop outside does nothing.
  EXPECT_EQ(dropOn(*inventory, sword, "", depot.get()), "");
  // On the depot's view a single item is deposited without asking.
  inventory->depotView = depot.get();
  inventory->depotEntity = "npc-depot";
  EXPECT_EQ(dropOn(*inventory, sword, "", depot.get()),
            R"(depot {"entityId":"npc-depot","operation":"deposit",)"
            R"("items":[{"itemId":"espada-1","quantity":1}]})");
  // Beside it, a drop elsewhere does nothing.
  EXPECT_EQ(dropOn(*inventory, sword, "", activity->commands().slotViews[2].get()), "");
}

TEST_F(InventoryInTheWorld, DropsOnTheGround) {
  // A world view under the HUD: tiles of 48 px from the screen's corner.
  auto scene = std::make_shared<WorldView>(activity.get(), activity->updater, activity->catalog,
                                           droid::JSONObject(), activity.get());
  content->addView(scene, 0, std::make_shared<droid::FrameLayout::LayoutParams>(1280, 720));
  MainActivityProbe::worldView(*activity) = scene;
  frame();
  scene->tileSize = 48;
  scene->cameraX = 0;
  scene->cameraY = 0;
  // Beside the world's rows: a stack of five potions, a single stackable
  // potion, a locked sword, one that the world marks locked, and a
  // market-only sword.
  handOut(changed(R"({"floor": 3, "inventory": [
      {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true, "slot": "bag"},
      {"id": "espada-1", "baseId": "espada_curta", "quantity": 1, "container": "mochila-1",
       "index": 0, "slot": "weapon"},
      {"id": "pocao-5", "baseId": "pocao_vida", "quantity": 5, "stackable": true,
       "kind": "consumable", "container": "mochila-1", "index": 1},
      {"id": "pocao-1", "baseId": "pocao_vida", "quantity": 1, "stackable": true,
       "kind": "consumable", "container": "mochila-1", "index": 2},
      {"id": "espada-2", "baseId": "espada_curta", "quantity": 1, "disposalLocked": true,
       "container": "mochila-1", "index": 3, "slot": "weapon"},
      {"id": "espada-3", "baseId": "espada_curta", "quantity": 1, "marketOnly": true,
       "container": "mochila-1", "index": 4, "slot": "weapon"}]})"));
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  const auto find = [this](const std::string& tag) -> droid::View* {
    const auto& windows = host->windows();
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
      if (droid::View* view = (*w)->decor->findViewWithTag(droid::Obj(tag))) return view;
    }
    return nullptr;
  };
  // What a drop at (400, 300), on tile (8, 6), sent.
  const auto drop = [&](const droid::JSONObject& item) {
    const int before = sent();
    inventory->dropOwned(item, "", 400, 300);
    if (droid::View* field = find("drag.quantity")) {
      static_cast<droid::EditText*>(field)->setText("3");
      find("drag.confirm")->performClick();
      settle();
    }
    if (sent() == before + 1) return std::string();
    const droid::JSONObject action = Json::object(world->action(before + 2), "action");
    droid::JSONObject body;
    for (const std::string& key : action.keys()) {
      if (key != "type" && key != "language" && key != "terrainKey") body.put(key, action.opt(key));
    }
    return body.toString();
  };
  const std::string ground = R"("to":{"kind":"ground","x":8,"y":6,"z":3})";
  struct Case {
    const char* id;
    std::string sent;
  };
  for (const Case& c : {
           Case{"espada-1", R"({"itemId":"espada-1",)" + ground + "}"},
           Case{"pocao-1", R"({"itemId":"pocao-1",)" + ground + R"(,"quantity":1})"},
           // Five ask how many: three.
           Case{"pocao-5", R"({"itemId":"pocao-5",)" + ground + R"(,"quantity":3})"},
           Case{"espada-2", ""},
           Case{"espada-3", ""},
       }) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(drop(activity->commands().item(c.id)), c.sent);
  }
  // A lock that the dragged item carries itself counts too, and a row the
  // player does not own is never dropped.
  droid::JSONObject locked = Json::copy(activity->commands().item("espada-1"));
  locked.put("disposalLocked", true);
  EXPECT_EQ(drop(locked), "");
  EXPECT_EQ(drop(Json::obj("id", "espada-9", "slot", "weapon")), "");
  // Without a floor the ground is floor 0.
  activity->state().player().remove("floor");
  EXPECT_EQ(drop(activity->commands().item("espada-1")),
            R"({"itemId":"espada-1","to":{"kind":"ground","x":8,"y":6,"z":0}})");
}

// A drop on the ground is told once the world takes it, with the count of a
// part of a stack; a locked item says why it stays.
TEST_F(InventoryInTheWorld, ADropOnTheGroundAndALockedOneAreTold) {
  // A world view under the HUD whose tile under (400, 300) is the player's.
  auto scene = std::make_shared<WorldView>(activity.get(), activity->updater, activity->catalog,
                                           droid::JSONObject(), activity.get());
  content->addView(scene, 0, std::make_shared<droid::FrameLayout::LayoutParams>(1280, 720));
  MainActivityProbe::worldView(*activity) = scene;
  frame();
  const droid::JSONObject& player = activity->state().player();
  scene->tileSize = 48;
  scene->cameraX = 400.0f - 48.0f * static_cast<float>(player.optInt("x", 0)) - 24.0f;
  scene->cameraY = 300.0f - 48.0f * static_cast<float>(player.optInt("y", 0)) - 24.0f;
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  test::takeNotice(*activity);
  const droid::JSONObject sword = activity->commands().item("espada-1");
  const std::string name = sword.optString("name");
  ASSERT_FALSE(name.empty());
  droid::JSONObject locked = Json::copy(sword);
  locked.put("disposalLocked", true);
  inventory->dropOwned(locked, "", 400, 300);
  EXPECT_EQ(test::takeNotice(*activity), "error:" + activity->t("item.dropLocked", name));

  const int before = sent();
  inventory->dropOwned(sword, "", 400, 300);
  ASSERT_EQ(sent(), before + 2) << "the drop left";
  const droid::JSONObject entry = world->action(before + 2);
  ASSERT_EQ(entry.optString("result"), "ok");
  EXPECT_EQ(test::takeNotice(*activity), "") << "told only once the world took it";
  MainActivityProbe::handOut(*activity, activity->snapshot, world->reply(before + 2), 0, 0);
  settle();
  EXPECT_EQ(test::takeNotice(*activity), "info:" + activity->t("item.dropped", name));
  EXPECT_EQ(NativeItemCard::dropped(activity.get(), "Po\u00E7\u00E3o", 3),
            activity->t("item.dropped", "3 \u00D7 Po\u00E7\u00E3o"));
}

TEST_F(InventoryInTheWorld, AGroundItemDroppedOnTheWindow) {
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  const droid::JSONObject gem = Json::obj("id", "gema-1", "baseId", "gema", "quantity", 1);
  // What a ground drag of the gem released at the middle of the view sent.
  const auto dropOn = [&](droid::View* view) -> std::pair<int, std::string> {
    int at[2] = {0, 0};
    view->getLocationOnScreen(at);
    const int before = sent();
    activity->commands().dropGround("gema-1", gem, at[0] + view->getWidth() / 2.0f,
                                    at[1] + view->getHeight() / 2.0f);
    if (sent() == before + 1) return {0, ""};
    const droid::JSONObject entry = world->action(before + 2);
    const droid::JSONObject action = Json::object(entry, "action");
    droid::JSONObject body;
    for (const std::string& key : action.keys()) {
      if (key != "type" && key != "language" && key != "terrainKey") body.put(key, action.opt(key));
    }
    return {before + 2, entry.optString("type") + " " + body.toString()};
  };
  EXPECT_EQ(dropOn(tagged(*inventory, "inventory.bagTitle")).second, "");
  // Into the cell: the world puts the whole gem there.
  const auto [id, text] = dropOn(tagged(*inventory, "inventory.cell.3"));
  EXPECT_EQ(text, R"(collectLoot {"bagId":"gema-1","items":[{"id":"gema-1","quantity":1}],)"
                  R"("to":{"kind":"container","containerId":"mochila-1","index":3}})");
  EXPECT_FALSE(world->reply(id).has("error"));
  world->until([](const droid::JSONObject& s) {
    for (const droid::JSONObject& row :
         Json::list(Json::array(Json::object(s, "player"), "inventory"))) {
      if (row.optString("baseId") == "gema") return row.optInt("index", -1) == 3;
    }
    return false;
  });
  // Onto the worn bag: the main bag; the gem is gone by now.
  const auto [again, bag] = dropOn(tagged(*inventory, "inventory.slot.bag"));
  EXPECT_EQ(bag, R"(collectLoot {"bagId":"gema-1","items":[{"id":"gema-1","quantity":1}],)"
                 R"("to":{"kind":"container","containerId":"mochila-1"}})");
  EXPECT_TRUE(world->reply(again).has("error"));
}

// --- Upgrade mode ---------------------------------------------------------------------

class UpgradeInTheWorld : public InventoryInTheWorld {
 protected:
  static constexpr const char* RUNE = "runa_aprimorar-1";
  // The stand-alone window on the tab and scroll position the player left.
  std::shared_ptr<NativeInventory> reopen(const std::string& tab, int page) {
    activity->inventoryTab = tab;
    activity->inventoryPage = page;
    NativeInventory::open(activity.get());
    settle();
    return activity->inventoryWindow;
  }
  droid::View* sword(NativeInventory& inventory) { return tagged(inventory, "inventory.cell.0"); }
  droid::View* rune(NativeInventory& inventory) { return tagged(inventory, "inventory.cell.19"); }
  std::string notice() { return test::takeNotice(*activity); }
  bool back(NativeInventory& inventory, int action) {
    droid::KeyEvent event(action, droid::KeyEvent::KEYCODE_BACK);
    return inventory.dialog->dispatchKeyEvent(event);
  }
};

TEST_F(UpgradeInTheWorld, StartAndCancelKeepTheTab) {
  struct Case {
    const char* tab;
    int page;
    const char* during;
    int duringPage;
  };
  for (const Case& c : {Case{"consumable", 200, "equipment", 0}, Case{"all", 0, "all", 0},
                        Case{"equipment", 40, "equipment", 40}}) {
    SCOPED_TRACE(c.tab);
    const auto inventory = reopen(c.tab, c.page);
    ASSERT_NE(inventory, nullptr);
    NativeUpgrade& upgrade = *inventory->upgrade;
    upgrade.start(RUNE);
    EXPECT_TRUE(upgrade.active());
    EXPECT_EQ(activity->inventoryTab, c.during);
    EXPECT_EQ(activity->inventoryPage, c.duringPage);
    EXPECT_NE(tagged(*inventory, "upgrade.bar"), nullptr);
    // A second start changes nothing, the remembered tab included.
    upgrade.start("pocao_vida");
    EXPECT_EQ(upgrade.rune, RUNE);
    EXPECT_EQ(upgrade.tab, c.tab);
    tagged(*inventory, "upgrade.cancel")->performClick();
    EXPECT_FALSE(upgrade.active());
    EXPECT_EQ(activity->inventoryTab, c.tab);
    EXPECT_EQ(activity->inventoryPage, c.page);
    EXPECT_EQ(tagged(*inventory, "upgrade.bar"), nullptr);
    activity->closeDialog();
    advance(0);
  }
}

TEST_F(UpgradeInTheWorld, MarksTapsAndTheQuotePanel) {
  const auto inventory = reopen("all", 0);
  ASSERT_NE(inventory, nullptr);
  EXPECT_EQ(sword(*inventory)->pointerIcon, nullptr);
  inventory->upgrade->start(RUNE);
  settle();
  // Every item cell shows the crosshair; only the sword the rune fits is
  // outlined, not the rune itself nor the worn bag.
  for (const char* tag : {"inventory.cell.0", "inventory.cell.19", "inventory.slot.bag"}) {
    droid::View* cell = tagged(*inventory, tag);
    ASSERT_NE(cell->pointerIcon, nullptr) << tag;
    EXPECT_EQ(*cell->pointerIcon, 1007) << tag;
    EXPECT_EQ(cell->getForeground() != nullptr, std::string(tag) == "inventory.cell.0") << tag;
  }
  int at[2] = {0, 0};
  sword(*inventory)->getLocationOnScreen(at);
  EXPECT_EQ(host->pointerIconAt(static_cast<float>(at[0] + 10), static_cast<float>(at[1] + 10)),
            1007);

  // The rune on itself: an error notice, and the mode stays.
  notice();
  rune(*inventory)->performClick();
  EXPECT_EQ(notice(), "error:" + activity->t("upgrade.incompatible"));
  EXPECT_TRUE(inventory->upgrade->active());
  EXPECT_EQ(inventory->upgrade->panel, nullptr);

  sword(*inventory)->performClick();
  const auto panel = inventory->upgrade->panel;
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getParent(), inventory->holder.get());
  EXPECT_TRUE(hasText(panel.get(), "\u2316  Espada Curta"));
  EXPECT_EQ(text(panel->findViewWithTag(droid::Obj(std::string("upgrade.cost")))),
            activity->t("upgrade.cost", {droid::Obj(0LL), droid::Obj(1LL), droid::Obj("1")}));
  // Level 0: failing leaves it at 0, never -1.
  EXPECT_EQ(text(panel->findViewWithTag(droid::Obj(std::string("upgrade.odds")))),
            activity->t("upgrade.odds", {droid::Obj(100LL), droid::Obj(0LL), droid::Obj(0LL)}));
  EXPECT_NE(panel->findViewWithTag(droid::Obj(std::string("upgrade.consumed"))), nullptr);
  // With the panel open another tap does nothing.
  rune(*inventory)->performClick();
  EXPECT_EQ(notice(), "");
  EXPECT_EQ(inventory->upgrade->panel, panel);

  // The panel's cancel ends the whole mode.
  panel->findViewWithTag(droid::Obj(std::string("upgrade.panel.cancel")))->performClick();
  EXPECT_FALSE(inventory->upgrade->active());
  EXPECT_EQ(inventory->upgrade->panel, nullptr);
  EXPECT_EQ(panel->getParent(), nullptr);
  settle();
  EXPECT_EQ(sword(*inventory)->pointerIcon, nullptr);
}

TEST_F(UpgradeInTheWorld, ConfirmSendsTheQuotedLevel) {
  const auto inventory = reopen("all", 0);
  ASSERT_NE(inventory, nullptr);
  NativeUpgrade& upgrade = *inventory->upgrade;
  const auto confirm = [&] {
    upgrade.start(RUNE);
    sword(*inventory)->performClick();
    ASSERT_NE(upgrade.panel, nullptr);
    upgrade.panel->findViewWithTag(droid::Obj(std::string("upgrade.confirm")))->performClick();
  };
  // A send that does not leave clears pending at once.
  const auto socket = activity->socket;
  activity->socket.reset();
  confirm();
  EXPECT_FALSE(upgrade.pending);
  EXPECT_FALSE(upgrade.active());
  activity->socket = socket;

  const int before = sent();
  confirm();
  const int id = before + 2;
  const droid::JSONObject entry = world->action(id);
  EXPECT_EQ(entry.optString("type"), "upgrade");
  const droid::JSONObject body = Json::object(entry, "action");
  droid::JSONObject own;
  for (const std::string& key : body.keys()) {
    if (key == "runeId" || key == "itemId" || key == "level") own.put(key, body.opt(key));
  }
  EXPECT_EQ(own.toString(), R"({"runeId":"runa_aprimorar-1","itemId":"espada-1","level":0})");
  EXPECT_FALSE(upgrade.active());
  EXPECT_TRUE(upgrade.pending);
  // No new rune while the reply is out.
  upgrade.start(RUNE);
  EXPECT_FALSE(upgrade.active());
  // The reply clears pending; the world raised the sword.
  const droid::JSONObject reply = world->reply(id);
  EXPECT_FALSE(reply.has("error")) << reply.toString();
  handOut(world->until([](const droid::JSONObject& s) {
    return Json::find(Json::array(Json::object(s, "player"), "inventory"), "espada-1")
               .optInt("enhancement", 0) == 1;
  }));
  notice();
  MainActivityProbe::handOut(*activity, activity->snapshot, reply, 0, 0);
  settle();
  EXPECT_FALSE(upgrade.pending);
  EXPECT_NE(sword(*inventory)->findViewWithTag(droid::Obj(std::string("inventory.enhancement"))),
            nullptr);
  // The player is told how the attempt went.
  EXPECT_EQ(notice(),
            "info:" + activity->t("upgrade.succeeded",
                                  activity->commands().item("espada-1").optString("name"), "1"));
}

TEST_F(UpgradeInTheWorld, WhatTheModeHoldsBack) {
  activity->openBag.clear();
  const auto inventory = reopen("all", 0);
  ASSERT_NE(inventory, nullptr);
  NativeUpgrade& upgrade = *inventory->upgrade;
  upgrade.start(RUNE);
  // Tabs and long presses do nothing.
  tagged(*inventory, "inventory.tab.rune")->performClick();
  EXPECT_EQ(activity->inventoryTab, "all");
  EXPECT_FALSE(tagged(*inventory, "inventory.slot.bag")->performLongClick());
  // Back: consumed on the press, the mode ends on the release and the window
  // stays.
  EXPECT_TRUE(back(*inventory, droid::KeyEvent::ACTION_DOWN));
  EXPECT_TRUE(upgrade.active());
  EXPECT_TRUE(back(*inventory, droid::KeyEvent::ACTION_UP));
  EXPECT_FALSE(upgrade.active());
  settle();
  EXPECT_TRUE(inventory->onScreen());
  // Outside the mode Back closes the window.
  back(*inventory, droid::KeyEvent::ACTION_DOWN);
  back(*inventory, droid::KeyEvent::ACTION_UP);
  settle();
  EXPECT_FALSE(inventory->onScreen());
}

TEST_F(UpgradeInTheWorld, ABuildUnderTheQuoteReturnsToChoosing) {
  const auto inventory = reopen("all", 0);
  ASSERT_NE(inventory, nullptr);
  NativeUpgrade& upgrade = *inventory->upgrade;
  upgrade.start(RUNE);
  sword(*inventory)->performClick();
  ASSERT_NE(upgrade.panel, nullptr);
  // An item change while the quote is open: the build drops the panel.
  handOut(changed(R"({"inventory": [
      {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true, "slot": "bag",
       "name": "Mochila"},
      {"id": "espada-1", "baseId": "espada_curta", "quantity": 1, "container": "mochila-1",
       "index": 0, "slot": "weapon", "name": "Espada Curta"},
      {"id": "runa_aprimorar-1", "baseId": "runa_aprimorar", "quantity": 1, "kind": "upgrade",
       "container": "mochila-1", "index": 5, "name": "Runa de Aprimoramento"}]})"));
  settle();
  EXPECT_EQ(upgrade.panel, nullptr);
  EXPECT_EQ(tagged(*inventory, "upgrade.panel"), nullptr);
  EXPECT_TRUE(upgrade.active());
  EXPECT_NE(tagged(*inventory, "upgrade.bar"), nullptr);
  ASSERT_NE(sword(*inventory)->pointerIcon, nullptr);
  // The next tap quotes again.
  sword(*inventory)->performClick();
  EXPECT_NE(upgrade.panel, nullptr);
}

// The sword worn from the bag: the world works its figures out once, and the
// inventory's attack and health show what the board's "derived" holds.
TEST_F(InventoryInTheWorld, TheWornSwordRaisesTheAttackTheWindowsShow) {
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  EXPECT_EQ(text(tagged(*inventory, "inventory.value.attack")), "6");
  const int id =
      activity->commands().actionAfter("equip", Json::obj("itemId", "espada-1"), droid::Runnable());
  const droid::JSONObject worn = world->until([](const droid::JSONObject& s) {
    return Json::object(Json::object(s, "player"), "equipment").optString("weapon") == "espada-1";
  });
  MainActivityProbe::handOut(*activity, worn, world->reply(id), 0, 0);
  settle();
  const droid::JSONObject derived = Json::object(Json::object(worn, "player"), "derived");
  EXPECT_EQ(derived.optInt("ATK", 0), 11) << "6 of the warrior and 5 of the sword";
  ASSERT_NE(activity->inventoryWindow, nullptr);
  NativeInventory& shown = *activity->inventoryWindow;
  EXPECT_EQ(text(tagged(shown, "inventory.value.attack")),
            std::to_string(derived.optInt("ATK", 0)));
  EXPECT_EQ(text(tagged(shown, "inventory.value.defense")),
            std::to_string(derived.optInt("DEF", 0)));
  EXPECT_EQ(text(tagged(shown, "inventory.value.maxHp")),
            std::to_string(derived.optInt("maxHp", 0)));
}

// The attributes button opens the attribute board of the character the
// world sent, in place of the inventory.
TEST_F(InventoryInTheWorld, TheAttributesButtonOpensTheBoard) {
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  droid::View* attributes = tagged(*inventory, "inventory.attributes");
  ASSERT_NE(attributes, nullptr);
  ASSERT_TRUE(attributes->isEnabled());
  attributes->performClick();
  settle();
  EXPECT_EQ(activity->windowKey, "attributes");
  EXPECT_EQ(activity->inventoryWindow, nullptr);
}

}  // namespace
}  // namespace orvek
