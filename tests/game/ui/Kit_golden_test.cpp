// Golden screenshots of an art window and a board window on the real UI
// host, drawn from the generated kit.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/view/edit_text.h"
#include "game/ui/CartoonBoard.h"
#include "game/ui/ReferenceWindow.h"
#include "kit_fixture.h"
#include "support/golden_image.h"

namespace orvek::test {
namespace {

// The path starts at the source directory, so the pictures are found whichever directory the tests
// run from.
std::string golden(const std::string& name) {
  return std::string(ORVEK_SOURCE_DIR) + "/tests/game/ui/golden/" + name + ".png";
}

class KitGolden : public KitTest {};

// No click is made here and the handlers are empty, so the test covers how the window looks and
// not what its controls do.
TEST_F(KitGolden, AReferenceWindowAt1280x720) {
  const auto w = std::make_shared<ReferenceWindow>(activity.get(), "window");
  // The coordinates below are meant for a landscape window. Stopping here gives a clearer failure
  // than a picture that differs everywhere.
  ASSERT_FALSE(w->portrait);
  w->button("Items", "tab-gold", 60, 118, 200, 64, 24, droid::Runnable());
  w->button("Coins", "tab-purple", 270, 118, 200, 64, 24, droid::Runnable());
  w->button("Friends", "", 480, 118, 200, 64, 24, droid::Runnable());
  const droid::JSONObject body(R"({"size": 26, "weight": 700, "color": "#2B1A10"})");
  const droid::JSONObject help(R"({"size": 20, "weight": 400, "color": "#6E5E4A", "lines": 2})");
  w->label("Quick loot", body, 120, 200, 360, 50);
  w->label("Pick up every bag in reach with one tap on the ground.", help, 120, 250, 420, 60);
  w->newCheck(true, 60, 205, {0, -6}, {0, 0}, "quickLoot", 1);
  w->label("Show sources", body, 120, 330, 360, 50);
  w->newCheck(false, 60, 335, {0, -6}, {0, 0}, "sources", 1);
  w->surface("tab-purple", 600, 200, 340, 60);
  w->input("1250", droid::JSONObject(R"({"size": 26, "color": "#FFFFFF", "align": "center"})"), 620,
           200, 300, 60, "amount");
  w->group("coin-gold", {32, 32}, 8, "1,250 gold", body, {600, 280, 340, 60});
  w->text("Ready", 600, 360, 340, 50, 22, static_cast<int>(0xFF46A83Cu), 800);
  w->show("trade", "Trade");
  // The clock step between the two frames is zero long, so the second frame can settle pending
  // work without moving any animation on. The picture is compared after that.
  frame();
  advance(0);
  frame();
  EXPECT_TRUE(testing_support::matchesGolden(*host->layer(), golden("reference_window"),
                                             "reference_window"));
}

TEST_F(KitGolden, ABoardWindowAt1920x1080) {
  // The surface gets its size before the board is built, so the board starts out with the size it
  // is drawn at.
  host->setSurfaceSize(1920, 1080, 1.0f);
  // Boxes below that are given a width and height stay within 1536 by 980: the right column ends
  // at 800 + 680 = 1480, the group at 120 + 800 = 920.
  const auto b = std::make_shared<CartoonBoard>(activity.get(), 1024, 1390, 1536, 980);
  b->title("Royal Shop");
  b->close(droid::Runnable(), 1440, 20);
  b->group(60, 120, 700, 800);
  b->card(100, 160, 300, 300, true);
  b->card(420, 160, 300, 300, false);
  // Each icon is centred across its card: 100 + (300 - 100) / 2 = 200 for the first, 420 + 100 =
  // 520 for the second.
  b->icon("cells", 0, 200, 240, 100);
  b->icon("cells", 2, 520, 240, 100);
  // The captions take over x and width from the cards, and start at 480, below the cards' lower
  // edge at 160 + 300 = 460.
  b->centered("Sword", 30, b->palette.ink, true, 100, 480, 300, 50);
  b->centered("Shield", 30, b->palette.ink, true, 420, 480, 300, 50);
  b->field(800, 120, 680, 100);
  // The input and its help text share the field above, which spans y 120 to 220; both run from 130
  // to 210, leaving 10 at the top and bottom.
  b->input("3", "0", 820, 130, 200, 80, true, 10);
  b->label("How many to buy; the price is shown below.", 24, b->palette.help, 3, false, 2, 1040,
           130, 420, 80);
  b->button("Buy", CartoonSkin::Kind::Gold, droid::Runnable(), 800, 780, 320, 100, "buy");
  b->button("Cancel", CartoonSkin::Kind::Red, droid::Runnable(), 1160, 780, 320, 100, "cancel");
  b->arrow(false, "Previous", droid::Runnable(), 800, 600, 90, 90, "previous");
  b->arrow(true, "Next", droid::Runnable(), 1390, 600, 90, 90, "next");
  b->hit("Open", droid::Runnable(), 800, 300, 680, 200);
  b->show("shop");
  frame();
  advance(0);
  frame();
  EXPECT_TRUE(
      testing_support::matchesGolden(*host->layer(), golden("board_window"), "board_window"));
}

}  // namespace
}  // namespace orvek::test
