// The loot window's control through the real activity: which bag it shows
// and what it keeps, the "collectLoot" actions it sends to the local world
// and what a reply does to the choice, and when a collect keeps it open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/main_activity_probe.h"
#include "game/inventory/loot_fixture.h"

namespace orvek {
namespace {

class NativeLootTest : public test::LootTest {};

TEST_F(NativeLootTest, AnotherBagStartsAfreshTheSameBagKeepsItsChoice) {
  lay({bag("b1", potions(7), 0), bag("b2", potions(1), 0)});
  const GameContext* key = activity.get();
  open("b1");
  EXPECT_EQ(activity->windowKey, "loot");
  EXPECT_EQ(activity->lootBag, "b1");
  activity->lootSelected.put("e1", 2);
  activity->lootGold = true;
  activity->lootInspected = Json::obj("id", "e1", "marker", "old");
  ReferenceLoot::pages[key] = 1;
  ReferenceLoot::invalid[key]->insert("e3");
  open("b1");
  EXPECT_EQ(activity->lootSelected.size(), 1u);
  EXPECT_TRUE(activity->lootGold);
  // The entry inspected stays, as the bag holds it now.
  EXPECT_EQ(activity->lootInspected.optString("id"), "e1");
  EXPECT_EQ(activity->lootInspected.optString("marker"), "");
  EXPECT_EQ(activity->lootInspected.optInt("quantity", 0), 20);
  EXPECT_EQ(ReferenceLoot::pages[key], 1);
  EXPECT_EQ(ReferenceLoot::invalid[key]->count("e3"), 1u);
  open("b2");
  EXPECT_EQ(activity->lootBag, "b2");
  EXPECT_EQ(activity->lootSelected.size(), 0u);
  EXPECT_FALSE(activity->lootGold);
  // (The landscape details button takes the new bag's first entry.)
  EXPECT_EQ(activity->lootInspected.optString("marker"), "");
  EXPECT_EQ(ReferenceLoot::pages[key], 0);
  EXPECT_TRUE(ReferenceLoot::invalid[key]->empty());
  // A bag that is gone closes whatever is open, with a notice.
  test::takeNotice(*activity);
  open("b9");
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_EQ(test::takeNotice(*activity), "error:" + activity->t("loot.empty"));
}

TEST_F(NativeLootTest, SubmitSendsTheWholeBagOrTheChoice) {
  lay({bag("b1", potions(2), 15)});
  open("b1");
  // Everything, whatever is chosen; a success clears the choice.
  activity->lootSelected.put("e1", 3);
  int before = sent();
  NativeLoot::submit(activity.get(), "b1", true);
  EXPECT_EQ(sentSince(before), R"(collectLoot {"bagId":"b1","all":true})");
  succeed(before + 2);
  EXPECT_EQ(activity->lootSelected.size(), 0u);
  // Nothing chosen: nothing sent.
  before = sent();
  NativeLoot::submit(activity.get(), "b1", false);
  EXPECT_EQ(sentSince(before), "");
  // The gold alone.
  activity->lootGold = true;
  before = sent();
  NativeLoot::submit(activity.get(), "b1", false);
  EXPECT_EQ(sentSince(before), R"(collectLoot {"bagId":"b1","items":[],"gold":15})");
  // Entries without the gold, in the order chosen; the world refuses (it has
  // no such bag) and the choice stays.
  activity->lootGold = false;
  activity->lootSelected.put("e2", 4);
  activity->lootSelected.put("e1", 1);
  before = sent();
  NativeLoot::submit(activity.get(), "b1", false);
  EXPECT_EQ(sentSince(before), R"(collectLoot {"bagId":"b1","items":[{"id":"e2","quantity":4},)"
                               R"({"id":"e1","quantity":1}],"gold":0})");
  const droid::JSONObject refusal = world->reply(before + 2);
  ASSERT_TRUE(refusal.has("error"));
  MainActivityProbe::handOut(*activity, activity->snapshot, refusal, 0, 0);
  EXPECT_EQ(activity->lootSelected.size(), 2u);
  // A bag gone by then: the window closes with the notice.
  lay({});
  test::takeNotice(*activity);
  before = sent();
  NativeLoot::submit(activity.get(), "b1", false);
  EXPECT_EQ(sentSince(before), "");
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_EQ(test::takeNotice(*activity), "error:" + activity->t("loot.empty"));
}

TEST_F(NativeLootTest, CollectTakesTheTypedQuantityIntoTheCellUnderThePoint) {
  lay({bag("b1", {entry("abc", "pocao_vida", 20, true), entry("e2", "pocao_vida", 5, false)}, 0)});
  open("b1");
  NativeInventory* inventory = beside();
  ASSERT_NE(inventory, nullptr);
  droid::EditText* quantity = field("abc");
  ASSERT_NE(quantity, nullptr);
  const droid::JSONObject stack =
      Json::list(Json::array(NativeLoot::bag(activity.get(), "b1"), "items"))[0];
  const droid::JSONObject single =
      Json::list(Json::array(NativeLoot::bag(activity.get(), "b1"), "items"))[1];
  droid::View* cell = view("inventory.cell.3");
  ASSERT_NE(cell, nullptr);
  int at[2] = {0, 0};
  cell->getLocationOnScreen(at);
  const float x = at[0] + cell->getWidth() / 2.0f, y = at[1] + cell->getHeight() / 2.0f;
  const std::string into = R"("to":{"kind":"container","containerId":"mochila-1","index":3})";
  // A wrong text shows the range and sends nothing.
  const std::string range = activity->t("main.shop.quantity_range", "1", "20");
  for (const char* typed : {"0", "21", "abc", "", "-3"}) {
    SCOPED_TRACE(typed);
    quantity->setText(typed);
    quantity->setError("");
    const int before = sent();
    NativeLoot::collect(activity.get(), "b1", stack, quantity, *inventory, x, y);
    EXPECT_EQ(sentSince(before), "");
    EXPECT_EQ(quantity->getError(), range);
  }
  // A drop that misses every target does nothing.
  quantity->setText("  12  ");
  int before = sent();
  NativeLoot::collect(activity.get(), "b1", stack, quantity, *inventory, 2, 2);
  EXPECT_EQ(sentSince(before), "");
  activity->lootSelected.put("e2", 1);
  activity->lootSelected.put("abc", 12);
  before = sent();
  NativeLoot::collect(activity.get(), "b1", stack, quantity, *inventory, x, y);
  EXPECT_EQ(
      sentSince(before),
      R"(collectLoot {"bagId":"b1","items":[{"id":"abc","quantity":12}],"gold":0,)" + into + "}");
  succeed(before + 2);
  ASSERT_EQ(activity->lootSelected.size(), 1u);
  EXPECT_EQ(activity->lootSelected.entries[0].first, "e2");
  // Without a field the quantity is 1, whatever the entry holds.
  settle();
  inventory = beside();
  ASSERT_NE(inventory, nullptr);
  before = sent();
  NativeLoot::collect(activity.get(), "b1", single, nullptr, *inventory, x, y);
  EXPECT_EQ(
      sentSince(before),
      R"(collectLoot {"bagId":"b1","items":[{"id":"e2","quantity":1}],"gold":0,)" + into + "}");
}

TEST_F(NativeLootTest, ReopenKeepsTheWindowOnlyWithinTheBagsReach) {
  struct Case {
    int dx;
    int floorShift;
    std::string extra;
    bool open;
  };
  const std::vector<Case> cases = {
      {0, 0, R"("reach": 0)", true},  {1, 0, R"("reach": 0)", false},
      {0, 0, R"("other": 0)", true},  {1, 0, R"("other": 0)", false},
      {3, 0, R"("reach": 4)", true},  {5, 0, R"("reach": 4)", false},
      {0, 1, R"("reach": 4)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra + " at " + std::to_string(c.dx) + " floor +" +
                 std::to_string(c.floorShift));
    lay({bag("b1", potions(1), 0, c.dx, 0, c.floorShift, c.extra)});
    open("b1");
    ASSERT_EQ(activity->windowKey, "loot");
    NativeLoot::reopen(activity.get(), "b1");
    settle();
    EXPECT_EQ(activity->windowKey, c.open ? "loot" : "");
  }
  // A bag that is gone closes without a notice.
  lay({bag("b1", potions(1), 0)});
  open("b1");
  lay({});
  test::takeNotice(*activity);
  NativeLoot::reopen(activity.get(), "b1");
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_EQ(test::takeNotice(*activity), "");
}

TEST_F(NativeLootTest, ATapOnABagOpensTheWindowAndAReflowOpensItAgain) {
  lay({bag("b1", potions(2), 10)});
  activity->commands().quickLoot(false);
  activity->commands().tap(me.optInt("x", 0), me.optInt("y", 0), "");
  settle();
  EXPECT_EQ(activity->windowKey, "loot");
  EXPECT_EQ(activity->lootBag, "b1");
  activity->lootSelected.put("e1", 1);
  activity->reflowWindow("loot");
  settle();
  EXPECT_EQ(activity->windowKey, "loot");
  EXPECT_EQ(activity->lootSelected.size(), 1u);
}

// Every state moves the open window's time left with the bag's "expiresIn";
// the typed quantity and the choice stay. A state without the bag closes it.
TEST_F(NativeLootTest, TheWindowFollowsTheBagFromStateToState) {
  lay({bag("b1", potions(1, true), 0)});
  open("b1");
  ASSERT_EQ(activity->windowKey, "loot");
  EXPECT_TRUE(shows(activity->t("loot.expiry", "2")));
  field("e1")->setText("7");
  for (const auto& [left, minutes] : {std::pair{61.0, "2"}, {59.5, "1"}, {0.0, "1"}}) {
    droid::JSONObject later = bag("b1", potions(1, true), 0);
    later.put("expiresIn", left);
    lay({later});
    handOut(activity->snapshot);
    settle();
    EXPECT_EQ(activity->windowKey, "loot") << left;
    EXPECT_TRUE(shows(activity->t("loot.expiry", minutes))) << left;
    EXPECT_EQ(field("e1")->text.toString(), "7") << "the window was not built again";
  }
  lay({});
  handOut(activity->snapshot);
  settle();
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_EQ(test::takeNotice(*activity), "");
}

}  // namespace
}  // namespace orvek
