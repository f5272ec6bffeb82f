// The dealer as drawn: its buy tab with the local world's offers and icons,
// in landscape (1280 x 720) and portrait (720 x 1280), composed by the UI
// host and compared with golden images.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "game/core/main_activity_probe.h"
#include "game/features/golden_on_grass.h"
#include "game/features/shop_fixture.h"
#include "game/trade/RealmShop.h"

namespace orvek {
namespace {

using droid::JSONObject;

// Opens the dealer's window and the real-money window from fixed JSON and compares what is drawn
// with stored images. The art goes into the store during setup and a small catalogue replaces the
// activity's own. Each test then fixes what the picture depends on, such as screen size, language
// or the player's gold, before it opens the window, and may pick a row before the comparison. The
// offers carry ids and prices alone, so names, icons and descriptions come from the catalogue rows
// with the same ids.
class DealerGolden : public test::GoldenOnGrass<test::ShopTest> {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putWorldArt({"items"});
    ShopTest::configure(setup);
  }
  void SetUp() override {
    // The base runs first, since `activity` is used on the next line.
    GoldenOnGrass::SetUp();
    activity->catalog = JSONObject(R"({"items": [
      {"id": "espada_curta", "name": "Short Sword", "slot": "weapon", "requiredLevel": 1,
       "icon": "/game-assets/items/espada_curta.webp"},
      {"id": "pocao_vida", "name": "Health Potion", "use": {}, "icon": "/game-assets/items/pocao_vida.webp",
       "description": "Restores some health.", "weight": 0.5, "heal": 30},
      {"id": "varinha", "name": "Apprentice Wand", "slot": "weapon", "weaponType": "wand",
       "requiredLevel": 1, "icon": "/game-assets/items/varinha.webp"},
      {"id": "elmo", "name": "Iron Helmet", "slot": "head", "requiredLevel": 2,
       "icon": "/game-assets/items/elmo.webp"},
      {"id": "escudo", "name": "Wooden Shield", "slot": "offhand", "weaponType": "shield",
       "requiredLevel": 2, "icon": "/game-assets/items/escudo.webp"},
      {"id": "botas", "name": "Leather Boots", "slot": "feet", "requiredLevel": 1,
       "icon": "/game-assets/items/botas.webp"}],
      "classes": [{"id": "guerreiro", "name": "Warrior"}, {"id": "mago", "name": "Mage"}]})");
  }
  // Every id here has a row in the catalogue set above. The last price, 12345, has five digits
  // where the others have two or three, so the images also hold a wide price.
  void openDealer() {
    open(JSONObject(R"({"entityId": "npc-mercador", "role": "seller", "name": "Merchant",
      "text": "Fresh potions! Take a look.", "shop": [
        {"id": "espada_curta", "price": 60}, {"id": "pocao_vida", "price": 10},
        {"id": "varinha", "price": 120}, {"id": "elmo", "price": 80},
        {"id": "escudo", "price": 90}, {"id": "botas", "price": 12345}]})"));
  }
};

TEST_F(DealerGolden, Landscape) {
  openDealer();
  EXPECT_TRUE(matches("shop_dealer_landscape"));
}

TEST_F(DealerGolden, LandscapeBuyDetail) {
  // Set before the window opens, so the detail is drawn for a known player: 12 potions at 10 cost
  // 120, well within 12345 gold.
  activity->snapshot = JSONObject(R"({"player": {"id": "p1", "gold": 12345,
    "capacity": {"used": 1500, "max": 4000}, "inventory": []}})");
  openDealer();
  click("shop.item.pocao_vida");
  auto* field = dynamic_cast<droid::EditText*>(view("shop.quantity"));
  ASSERT_TRUE(field);
  field->setText("12");
  // The typed amount has to reach the drawn detail before the image is taken.
  settle();
  EXPECT_TRUE(matches("shop_detail_landscape"));
}

// The same in the two longer languages: the window's own texts in pt-BR and
// es beside the server's item names.
TEST_F(DealerGolden, LandscapeBuyDetailInPortugueseAndSpanish) {
  for (const char* code : {"pt-BR", "es"}) {
    // Closes the window of the pass before, so that the next one is built whole in the new
    // language.
    activity->closeDialog();
    settle();
    // Emptied so that a pass does not draw with glyphs cached by the language before it.
    droid::gfx::clearGlyphCache();
    activity->i18n->setLanguage(code);
    activity->snapshot = JSONObject(R"({"player": {"id": "p1", "gold": 12345,
      "capacity": {"used": 1500, "max": 4000}, "inventory": []}})");
    openDealer();
    click("shop.item.pocao_vida");
    auto* field = dynamic_cast<droid::EditText*>(view("shop.quantity"));
    // A failure here ends the whole test, not just this language's pass.
    ASSERT_TRUE(field) << code;
    field->setText("12");
    settle();
    EXPECT_TRUE(matches(std::string("shop_detail_landscape_") + code));
  }
}

TEST_F(DealerGolden, RealMoneyWindow) {
  // The window's rows come from "realmShop", with "items" left empty. Prices are in cents: 1250
  // stands for 12.50.
  activity->catalog = JSONObject(R"({"items": [], "realmShop": [
    {"id": "od-1000", "name": "1000 OD", "priceCents": 1250, "icon": "/game-assets/items/gem.webp"},
    {"id": "hunt-ticket", "name": "Hunting Ticket", "use": "hunt-ticket", "priceCents": 490,
     "icon": "/game-assets/items/pocao_vida.webp"},
    {"id": "name-change", "name": "Name Change", "priceCents": 990,
     "icon": "/game-assets/items/botas.webp"},
    {"id": "sex-change", "name": "New Look", "priceCents": 1990,
     "icon": "/game-assets/items/elmo.webp"}]})");
  activity->worldDocument = JSONObject(R"({"campfires": []})");
  RealmShop::show(MainActivityProbe::realmShop(*activity).get(),
                  JSONObject(R"({"vipLevel": 2, "vipPoints": 40,
    "vipNextPoints": 100, "orders": [{"id": "o1", "item": "hunt-ticket"}]})"));
  settle();
  // This window's key is "merchants", not the dealer's "shop". Stopping here keeps another window
  // from being compared with the image.
  ASSERT_EQ(activity->windowKey, "merchants");
  EXPECT_TRUE(matches("realm_shop"));
}

TEST_F(DealerGolden, PortraitWithARowSelected) {
  // The size is set before opening, so the window is laid out for portrait from the start.
  screen(720, 1280);
  openDealer();
  click("shop.item.elmo");
  EXPECT_TRUE(matches("shop_dealer_portrait"));
}

// The smallest landscape screen, where the board takes the screen's whole
// height: the ribbon and every frame drawn inside the window.
TEST_F(DealerGolden, SmallLandscapeWithARowSelected) {
  screen(800, 600);
  openDealer();
  click("shop.item.elmo");
  EXPECT_TRUE(matches("shop_dealer_800x600"));
}

}  // namespace
}  // namespace orvek
