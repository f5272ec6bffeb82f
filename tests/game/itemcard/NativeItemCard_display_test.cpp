// The item card beside the touched cell of the real inventory: taps that
// open, close and switch cards, a re-rendered bag, a refit that keeps the
// typed drop quantity, and the card's golden screenshots in both
// orientations.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/view/edit_text.h"
#include "game/itemcard/card_fixture.h"
#include "support/golden_image.h"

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
  content->setBackgroundColor(static_cast<int>(0xFF3C6E47u));
  carry();
  const auto shoot = [&](const std::string& name) {
    for (int i = 0; i < 3; ++i) {
      advance(0);
      frame();
    }
    const std::shared_ptr<droid::Bitmap> layer = host->layer();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(testing_support::matchesGolden(
        *layer, ORVEK_SOURCE_DIR "/tests/game/itemcard/golden/" + name + ".png", name));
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

}  // namespace
}  // namespace orvek
