/*
 * Runs a shop window in a real activity, so that tests can hand it JSON offers and check the views
 * it builds. Setup fills and installs the content store, then gives the activity an English
 * language setting, a 1280 by 720 surface, a catalogue and a player snapshot. From there a test
 * builds an interaction with merchant or dealer, passes it to open, and finds views by tag in the
 * dialog the activity holds. The catalogue, snapshot and sale rows refer to each other by id, so a
 * changed id must change in each of them.
 */
#pragma once
// The real activity with a merchant: a small catalogue of equipment,
// potions and runes, the board art and coins as the local world serves
// them, and helpers that hand interactions in and find the shop's views.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/data/io.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/core/activity_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/features/Shops.h"
#include "game/support/content_store.h"
#include "game/ui/CartoonBoard.h"
#include "support/view_tree.h"
#include "support/window_golden.h"

namespace orvek::test {

class ShopTest : public ActivityTest, public testing_support::ViewTree {
 protected:
  // The store is filled before install hands over the updater. A subclass with more art puts it in
  // first and then calls this, as NpcTest does.
  void configure(MainActivity::Setup& setup) override {
    store.putWorldHudArt();
    store.putWorldArt({"royal-windows", "item-tooltip-v2/currency", "item-tooltip-v2/stats"});
    setup.updater = store.install();
  }
  void SetUp() override {
    ActivityTest::SetUp();
    activity->i18n->setLanguage("en");
    screen(1280, 720);
    activity->catalog = droid::JSONObject(kCatalog);
    activity->snapshot = droid::JSONObject(
        R"({"player": {"id": "p1", "gold": 12345, "inventory": [
          {"id": "inv-1", "baseId": "espada", "name": "Sword", "slot": "weapon", "equipped": true},
          {"id": "inv-2", "baseId": "pocao_vida", "name": "Potion", "quantity": 4, "use": {}}]}})");
  }
  void TearDown() override {
    // The dialog is closed and the queued turns run while the activity is still up; the base
    // teardown comes last.
    activity->closeDialog();
    advance(0);
    ActivityTest::TearDown();
  }

  static constexpr const char* kCatalog = R"({
    "items": [{"id": "pocao_vida", "name": "Health Potion", "use": {"hp": 50}, "price": 1},
              {"id": "po_runico", "name": "Rune Dust"}],
    "equipment": [
      {"id": "espada", "name": "Sword", "slot": "weapon", "weaponType": "sword", "requiredLevel": 1},
      {"id": "varinha", "name": "Wand", "slot": "weapon", "weaponType": "wand", "classes": ["mago"],
       "requiredLevel": 5},
      {"id": "elmo", "name": "Helmet", "slot": "head", "requiredLevel": 3},
      {"id": "escudo", "name": "Shield", "slot": "offhand", "weaponType": "shield"},
      {"id": "botas", "name": "Boots", "slot": "feet", "requiredLevel": 5}],
    "runes": [{"id": "runa_fogo", "name": "Fire Rune", "kind": "rune"}],
    "runeCrafting": {"materialId": "po_runico"},
    "classes": [{"id": "mago", "name": "Mage"}, {"id": "guerreiro", "name": "Warrior"},
                {"id": "gm", "name": "Master", "administrativeOnly": true}],
    "npcs": []})";

  Shops& shops() { return *MainActivityProbe::shops(*activity); }
  void screen(int width, int height) { host->setSurfaceSize(width, height, 1.0f); }
  void settle() {
    advance(0);
    testing_support::settleFrames(*host);
  }

  // An interaction of the role offering the ids, each at price 10.
  static droid::JSONObject merchant(const std::string& entityId, const std::string& role,
                                    const std::vector<std::string>& ids,
                                    const std::string& extra = "") {
    // Builds the JSON by hand with a comma before each entry but the first: ids a and b give
    // [{"id": "a", "price": 10},{"id": "b", "price": 10}]. Nothing is escaped, so ids must hold no
    // quotes, and extra is bare members without a leading comma.
    std::string shop = "[";
    for (size_t i = 0; i < ids.size(); ++i) {
      shop += std::string(i ? "," : "") + R"({"id": ")" + ids[i] + R"(", "price": 10})";
    }
    return droid::JSONObject(R"({"entityId": ")" + entityId + R"(", "role": ")" + role +
                             R"(", "name": "Mira", "shop": )" + shop + "]" +
                             (extra.empty() ? "" : ", " + extra) + "}");
  }
  // The dealer with every equipment and the potion, and two sale rows.
  static droid::JSONObject dealer(const std::string& entityId = "npc-mercador") {
    // The sale rows name inventory ids from the snapshot in SetUp: inv-1 is the equipped sword,
    // inv-2 the stack of four potions.
    return merchant(
        entityId, "seller", {"espada", "varinha", "elmo", "escudo", "botas"},
        R"("sellItems": [{"id": "inv-1", "sellPrice": 4}, {"id": "inv-2", "sellPrice": 1}])");
  }
  void open(const droid::JSONObject& interaction) {
    shops().shop(interaction);
    settle();
  }

  // --- The open window ---------------------------------------------------------------

  droid::View* root() {
    // Null while no dialog is open, which view passes on as a missing view.
    return activity->openDialog ? activity->openDialog->getWindow()->getDecorView() : nullptr;
  }
  droid::View* view(const std::string& tag) {
    droid::View* top = root();
    return top ? top->findViewWithTag(droid::Obj(tag)) : nullptr;
  }
  void click(const std::string& tag) {
    droid::View* v = view(tag);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(v) << tag;
    v->performClick();
    settle();
  }
  bool hasText(const std::string& text) { return ViewTree::hasText(root(), text); }
  // The tags of the shown views that start with the prefix, in order.
  std::vector<std::string> tags(const std::string& prefix) {
    std::vector<std::string> out;
    walk(root(), [&](droid::View* v) {
      const droid::Obj tag = v->getTag();
      // Tags of another type are skipped, as std::get<5> would throw on them.
      if (tag.index() != 5) return;
      const std::string text = std::get<5>(tag);
      if (text.rfind(prefix, 0) == 0) out.push_back(text.substr(prefix.size()));
    });
    return out;
  }
  // The view of the tag stands at the design rectangle (x, y, w, h).
  void placedAt(const std::string& tag, float x, float y, float w, float h) {
    droid::View* v = view(tag);
    ASSERT_TRUE(v) << tag;
    const CartoonBoard board(activity.get(), 1024, 1536, 1672, 941);
    const auto params =
        std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(v->getLayoutParams());
    ASSERT_TRUE(params) << tag;
    EXPECT_EQ(params->leftMargin, board.px(x)) << tag;
    EXPECT_EQ(params->topMargin, board.px(y)) << tag;
    // The size is the distance between the two scaled edges, not the scaled width. If px halved
    // and rounded down, x 3 and w 3 would give 3 - 1 = 2, where px(3) alone gives 1. Tiny sizes
    // still count as one pixel.
    EXPECT_EQ(params->width, std::max(1, board.px(x + w) - board.px(x))) << tag;
    EXPECT_EQ(params->height, std::max(1, board.px(y + h) - board.px(y))) << tag;
  }

  ContentStore store;
};

}  // namespace orvek::test
