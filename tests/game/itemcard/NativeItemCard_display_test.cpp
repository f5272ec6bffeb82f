// The item card beside the touched cell of the real inventory: taps that
// open, close and switch cards, a re-rendered bag, a refit that keeps the
// typed drop quantity, and the card's golden screenshots in both
// orientations.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/app/ui_host_test_util.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "game/common/Json.h"
#include "game/inventory/NativeUpgrade.h"
#include "game/itemcard/card_fixture.h"
#include "game/support/failures.h"
#include "game/support/hostile.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

class CardDisplay : public test::CardTest {
 protected:
  void carry() {
    player(R"({"inventory": [
        {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true},
        {"id": "espada-1", "baseId": "espada_curta", "quantity": 1, "container": "mochila-1",
         "index": 0},
        {"id": "pocao-1", "baseId": "pocao_vida", "quantity": 5, "container": "mochila-1",
         "index": 1}]})");
  }
  // A tap at the middle of the view as the host delivers it.
  void tap(droid::View* view) {
    int at[2] = {0, 0};
    view->getLocationOnScreen(at);
    const float x = at[0] + view->getWidth() / 2.0f;
    const float y = at[1] + view->getHeight() / 2.0f;
    auto down = droid::MotionEvent::obtain(0, 0, droid::MotionEvent::ACTION_DOWN, x, y, 0);
    host->dispatchMotion(*down);
    auto up = droid::MotionEvent::obtain(0, 0, droid::MotionEvent::ACTION_UP, x, y, 0);
    host->dispatchMotion(*up);
    settle();
  }
  // Whether a window on the host shows that text.
  bool anywhere(const std::string& wanted) {
    for (const auto& window : host->windows()) {
      if (find(host->decorOf(window.get()), [&](droid::View* v) { return text(v) == wanted; }))
        return true;
    }
    return false;
  }
  droid::JSONObject itemOf(const std::shared_ptr<NativeItemCard>& c) {
    return c ? c->item : droid::JSONObject();
  }
};

TEST_F(CardDisplay, TapsOnTheCells) {
  carry();
  auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  droid::View* sword = tagged(*inventory, "inventory.cell.0");
  droid::View* potion = tagged(*inventory, "inventory.cell.1");
  ASSERT_TRUE(sword && potion);

  sword->performClick();
  // Transparent until the first layout has placed it.
  ASSERT_NE(NativeItemCard::shown, nullptr);
  EXPECT_EQ(NativeItemCard::shown->holder->getAlpha(), 0.0f);
  auto first = card();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->holder->getAlpha(), 1.0f);
  EXPECT_EQ(first->item.optString("id"), "espada-1");
  EXPECT_NE(first->side, -1);

  // The same cell again: the outside touch closes the card and the click
  // that follows within a second opens nothing.
  tap(sword);
  EXPECT_EQ(card(), nullptr);
  // The next tap opens it again.
  tap(sword);
  ASSERT_NE(card(), nullptr);
  // A click a second after the outside touch opens it again at once.
  NativeItemCard::touched = sword->shared_from_this();
  NativeItemCard::touchedAt = droid::SystemClock::uptimeMillis();
  advance(1000);
  sword->performClick();
  ASSERT_NE(card(), nullptr);
  // Another cell switches cards.
  tap(potion);
  ASSERT_NE(card(), nullptr);
  EXPECT_EQ(card()->item.optString("id"), "pocao-1");

  // A typed drop quantity survives a refit.
  auto* field = dynamic_cast<droid::EditText*>(inCard("item.dropQuantity"));
  ASSERT_NE(field, nullptr);
  field->setText(std::string("3"));
  card()->holder->refit(droid::Runnable());
  field = dynamic_cast<droid::EditText*>(inCard("item.dropQuantity"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text.toString(), "3");

  // The bag is rendered again: its cells leave the window, the card closes.
  inventory->render();
  settle();
  EXPECT_EQ(card(), nullptr);
  EXPECT_EQ(NativeItemCard::shown, nullptr);
}

TEST_F(CardDisplay, GoldenSwordCard) {
  testing_support::paintGrass(*content);
  carry();
  const auto shoot = [&](const std::string& name) {
    testing_support::settleTurns(*host);
    EXPECT_TRUE(testing_support::layerMatchesGolden(*host, "tests/game/itemcard/golden", name));
  };
  auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  tagged(*inventory, "inventory.cell.0")->performClick();
  ASSERT_NE(card(), nullptr);
  shoot("itemcard_1280x720");
  card()->dismiss();
  activity->closeDialog();
  advance(0);
  screen(720, 1280);
  inventory = open();
  ASSERT_NE(inventory, nullptr);
  tagged(*inventory, "inventory.cell.0")->performClick();
  ASSERT_NE(card(), nullptr);
  shoot("itemcard_720x1280");
}

// The press-and-hold of a collection item's upgrade on the real host: a
// second's hold asks before upgrading to the maximum in fragments, and
// sends it at once in coins; a short press upgrades one level.
TEST_F(CardDisplay, TheUpgradeHoldAsksForTheMaximumOrSendsItAtOnce) {
  const auto& i18n = *activity->i18n;
  const std::string ask = i18n.tv("item.collection.confirmMax",
                                  {droid::Obj(std::string("5")), droid::Obj(std::string("40")),
                                   droid::Obj(i18n.tv("item.collection.fragments", {}))});
  for (const int currency : {0, 1}) {
    SCOPED_TRACE(currency);
    auto anchor = std::make_shared<droid::View>(activity.get());
    content->addView(anchor, std::make_shared<droid::FrameLayout::LayoutParams>(60, 60, 51));
    settle();
    droid::JSONObject item(R"({"id": "s", "name": "S", "survival": {"level": 2},
        "upgradeCost": {"currency": )" +
                           std::to_string(currency) + R"(, "amount": 3, "maxLevel": 5,
        "maxAmount": 40}, "icon": "/game-assets/items/espada_curta.webp"})");
    NativeItemCard::open(activity.get(), item, false, "", false, anchor.get(), droid::Runnable());
    ASSERT_NE(card(), nullptr);
    droid::View* button = find(card()->holder.get(), [&](droid::View* v) {
      return dynamic_cast<droid::Button*>(v) &&
             v->contentDescription.rfind(i18n.tv(
                 "item.collection.holdHint", {droid::Obj(std::string("5"))})) != std::string::npos;
    });
    ASSERT_NE(button, nullptr);
    int at[2] = {0, 0};
    button->getLocationOnScreen(at);
    const float x = at[0] + button->getWidth() / 2.0f;
    const float y = at[1] + button->getHeight() / 2.0f;
    kept().sent.clear();
    // The mouse's primary button, as the host delivers a click.
    droid::MotionEvent down = droid::test::mouse(droid::MotionEvent::ACTION_DOWN, x, y,
                                                 droid::MotionEvent::BUTTON_PRIMARY);
    host->dispatchMotion(down);
    for (int t = 0; t < 1008; t += 16) {
      droid::SystemClock::advanceUptimeForTesting(16);
      frame();
    }
    droid::MotionEvent up = droid::test::mouse(droid::MotionEvent::ACTION_UP, x, y, 0);
    host->dispatchMotion(up);
    settle();
    if (currency == 0) {
      EXPECT_TRUE(kept().sent.empty());
      EXPECT_TRUE(anywhere(ask));
      droid::View* confirm = topText(activity->t("upgrade.confirm"));
      ASSERT_NE(confirm, nullptr);
      confirm->performClick();
      settle();
    } else {
      EXPECT_FALSE(anywhere(ask));
    }
    ASSERT_EQ(kept().sent.size(), 1u);
    EXPECT_EQ(kept().sent[0].type, "collectionUpgrade");
    EXPECT_EQ(kept().sent[0].body.toString(),
              R"({"itemId":"s","level":2,"view":"backpack","maximum":true})");
    if (NativeItemCard::shown) NativeItemCard::shown->dismiss();
    activity->closeDialog();
    settle();
  }
}

// An upgrade rune's card with the inventory open offers the rune upgrade:
// it starts the mode and closes the card without the card's own close.
TEST_F(CardDisplay, AnUpgradeRuneStartsTheUpgradeMode) {
  player(R"({"inventory": [
      {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true},
      {"id": "espada-1", "baseId": "espada_curta", "quantity": 1, "container": "mochila-1",
       "index": 0},
      {"id": "pedra-1", "baseId": "pedra", "quantity": 1, "container": "mochila-1",
       "index": 1}]})");
  auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  int closed = 0;
  droid::JSONObject rune =
      Json::find(Json::array(activity->state().player(), "inventory"), "pedra-1");
  NativeItemCard::open(activity.get(), rune, false, "", false,
                       tagged(*inventory, "inventory.cell.1"), [&] { ++closed; });
  ASSERT_NE(card(), nullptr);
  droid::View* use = find(card()->holder.get(), [&](droid::View* v) {
    return dynamic_cast<droid::Button*>(v) && text(v) == activity->t("item.use");
  });
  ASSERT_NE(use, nullptr);
  use->performClick();
  settle();
  EXPECT_EQ(card(), nullptr);
  ASSERT_NE(inventory->upgrade, nullptr);
  EXPECT_TRUE(inventory->upgrade->active());
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(kept().sent.empty());
}

// A looted row's cell carries "NEW" until the server has taken the card's
// "inspectLoot": a refused one keeps the badge.
TEST_F(CardDisplay, TheNewBadgeGoesOnlyWhenTheInspectionIsTaken) {
  for (const bool taken : {false, true}) {
    SCOPED_TRACE(taken);
    player(R"({"inventory": [
        {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true},
        {"id": "pocao-1", "baseId": "pocao_vida", "quantity": 2, "container": "mochila-1",
         "index": 0, "lootMark": "m7"}]})");
    auto inventory = open();
    ASSERT_NE(inventory, nullptr);
    droid::View* cell = tagged(*inventory, "inventory.cell.0");
    ASSERT_NE(cell, nullptr);
    droid::View* badge = cell->findViewWithTag(droid::Obj(std::string("inventory.new")));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getVisibility(), droid::View::VISIBLE);
    cell->performClick();
    ASSERT_NE(card(), nullptr);
    kept().sent.clear();
    card()->dismiss();
    settle();
    ASSERT_EQ(kept().sent.size(), 1u);
    EXPECT_EQ(kept().sent[0].body.toString(), R"({"itemId":"pocao-1","lootMark":"m7"})");
    if (taken) {
      kept().sent[0].onReply();
    } else if (kept().sent[0].onError) {
      kept().sent[0].onError();
    }
    EXPECT_EQ(badge->getVisibility(), taken ? droid::View::GONE : droid::View::VISIBLE);
    activity->closeDialog();
    settle();
  }
}

// A text the bundles do not know yet (the server's new item or new
// description), or a number at the edge of what a row can hold: the bag
// cell's card still opens with its actions, the text as sent, and the
// first missing translation is recorded once however often cards open. A
// picture cut at such a number (outside its sheet, of no size) leaves that
// item without its picture, recorded once.
TEST_F(CardDisplay, ANewTextOrAnEdgeNumberStillOpensTheBagCellsCard) {
  const auto& i18n = *activity->i18n;
  const std::string equip = i18n.tv("item.equip", {});
  struct Case {
    std::string what;
    std::string key;
    droid::Obj value;
  };
  std::vector<Case> cases = {
      {"a new name", "name", std::string("Poção Nova")},
      {"a new description", "description", std::string("Uma descrição nova.")}};
  for (const test::HostileValue& hostile : test::hostileNumbers()) {
    for (const char* key : {"quantity", "attack", "weight", "requiredLevel", "price", "enhancement",
                            "stars", "level", "tier", "durability", "maxDurability",
                            "starMultiplier", "sx", "sy", "frameWidth", "frameHeight"}) {
      cases.push_back({std::string(key) + " " + hostile.name, key, hostile.value});
    }
  }
  const auto picture = [](const std::string& key) {
    return key == "sx" || key == "sy" || key.rfind("frame", 0) == 0;
  };
  bool cut = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    carry();
    droid::JSONObject sword = Json::find(Json::array(activity->player(), "inventory"), "espada-1");
    if (!test::put(sword, c.key, c.value)) continue;
    for (int time = 0; time < 2; ++time) {
      auto inventory = open();
      ASSERT_NE(inventory, nullptr);
      tagged(*inventory, "inventory.cell.0")->performClick();
      const auto shown = card();
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->item.optString("id"), "espada-1");
      // "Equipar" (off for a level past the player's) and "Largar" (none
      // for nothing to drop).
      const std::vector<std::string> shownActions = buttons(*shown);
      ASSERT_FALSE(shownActions.empty());
      EXPECT_EQ(shownActions[0].rfind(equip, 0), 0u);
      if (c.key != "quantity") {
        ASSERT_EQ(shownActions.size(), 2u);
        EXPECT_EQ(shownActions[1], i18n.tv("item.drop", {}));
      }
      if (c.key == "name") {
        EXPECT_EQ(text(inCard("item.title")), "Poção Nova");
      }
      shown->dismiss();
      activity->closeDialog();
      advance(0);
    }
    // The texts come first: the first miss is recorded, nothing after it.
    EXPECT_EQ(test::recordedFailures(*activity, "Unknown translation key"), 1);
    // The pictures come last; a text numbers no picture.
    cut = cut || (picture(c.key) && c.value.index() != 5);
    EXPECT_EQ(test::recordedFailures(*activity, "Icon rectangle outside"), cut ? 1 : 0);
  }
}

}  // namespace
}  // namespace orvek
