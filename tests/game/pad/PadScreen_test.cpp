// The kit's test screen on the UI host at 1520 x 890 (2 pixels a unit):
// every button look, glyph text, a focus ring and the list with its thumb.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/graphics/text_shape.h"
#include "kit_host.h"
#include "pad_support.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

using PadScreen = pad_test::KitHostTest;

TEST_F(PadScreen, MatchesItsGoldenImage) {
  auto i18n = pad_test::bundles("pt-BR");
  pad_test::Screen screen(&style, pad_test::translator(i18n));
  show(screen.stage, 1520, 890);
  EXPECT_TRUE(testing_support::layerMatchesGolden(*host, "tests/game/pad/golden", "pad_screen"));

  // Drawn again unchanged, no text is shaped again.
  const long long shaped = droid::gfx::shapeStats().shaped;
  screen.stage->invalidate();
  for (const auto& button : screen.buttons) button->invalidate();
  screen.list->invalidate();
  screen.title->invalidate();
  EXPECT_FALSE(frame().empty());
  EXPECT_EQ(droid::gfx::shapeStats().shaped, shaped);
  // A new text is shaped once (new to this process too: shaped texts are kept
  // for every later drawing).
  static int run = 0;
  screen.title->setText("Pressione para pular " + std::to_string(++run));
  frame();
  EXPECT_GT(droid::gfx::shapeStats().shaped, shaped);
}

}  // namespace
}  // namespace orvek
