// The open trade board as drawn, in landscape and portrait: a potion stack
// and gold on the player's side, the partner's potions and sword, the
// backpack with the potion marked, compared with golden images.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/glyph_cache.h"
#include "game/trade/trade_fixture.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

class TradeGolden : public test::TradeTest {
 protected:
  void SetUp() override {
    TradeTest::SetUp();
    droid::gfx::clearGlyphCache();
    frameView->setBackgroundColor(static_cast<int>(0xFF3C6E47u));
  }
  void board() {
    handOut(snapshot(open("t1", R"([{"id": "p1", "quantity": 2}])", 35,
                          R"([{"id": "b1", "baseId": "pocao_vida", "name": "Poção de Vida",
                               "quantity": 3, "stackable": true,
                               "icon": "/game-assets/items/pocao_vida.webp"},
                              {"id": "b2", "baseId": "espada_curta", "name": "Espada Curta",
                               "quantity": 1, "icon": "/game-assets/items/espada_curta.webp"}])")));
  }
  ::testing::AssertionResult matches(const std::string& name) {
    settle();
    return testing_support::layerMatchesGolden(*host, "tests/game/trade/golden", name);
  }
};

TEST_F(TradeGolden, OpenBoardLandscape) {
  board();
  ASSERT_TRUE(NativeTrade::window);
  EXPECT_TRUE(matches("trade_open_landscape"));
}

TEST_F(TradeGolden, OpenBoardPortrait) {
  screen(720, 1280);
  board();
  ASSERT_TRUE(NativeTrade::window);
  EXPECT_EQ(NativeTrade::window->key, "open|720x1280|pt-BR");
  EXPECT_TRUE(matches("trade_open_portrait"));
}

}  // namespace
}  // namespace orvek
