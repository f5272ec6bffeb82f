// The control centre's painted parts on the UI host (2 pixels a unit):
// the status colours, the capture pulse, what redraws, which parts take
// taps, and all of them in one golden image.
#include "game/centre/PadCenterParts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "droid/app/ui_host_test_util.h"
#include "droid/graphics/glyph_cache.h"
#include "game/centre/PadCenter.h"
#include "game/pad/PadWidgets.h"
#include "game/pad/kit_host.h"
#include "game/pad/pad_support.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

using namespace PadCenterParts;
using droid::test::sameColor;
using Token = PadModel::Token;

// The list-row background, not selected and selected.
struct TwoRows : PadPart {
  using PadPart::PadPart;
  // Two rows of 26 units with a gap of 3 fill 55 units, the height the golden test gives this
  // part.
  void paint(droid::Canvas& canvas) override {
    const droid::RectF f = frame();
    row(canvas, {f.left, f.top, f.right, f.top + 26}, false);
    row(canvas, {f.left, f.top + 29, f.right, f.top + 55}, true);
  }
};

// Parts are placed in logical units on a stage, drawn by frame() and then read back as pixels, two
// to a unit. frame() also reports what was redrawn, so an empty result straight after a setter
// shows that the setter changed nothing visible.
class PadCenterPartsTest : public pad_test::KitHostTest {
 protected:
  // Whether any pixel of the logical rectangle has the colour.
  bool shows(const droid::RectF& r, uint32_t color) {
    // The right and bottom edges are left out: an area of {400, 20, 710, 48} scans x from 800 to
    // 1419 and y from 40 to 95.
    for (int y = static_cast<int>(r.top * 2); y < static_cast<int>(r.bottom * 2); ++y)
      for (int x = static_cast<int>(r.left * 2); x < static_cast<int>(r.right * 2); ++x)
        if (sameColor(host->layer()->getPixel(x, y), color)) return true;
    // One matching pixel is enough, which suits text, whose edges blend into the background.
    return false;
  }
};

TEST_F(PadCenterPartsTest, TheStatusTurnsGreenOnConnection) {
  auto s = stage();
  auto status = std::make_shared<Status>(nullptr, &style);
  s->place(status, {430, 24, 700, 44});
  // A little larger than the part itself, so that a dot or letter at its edge is still found.
  const droid::RectF area{400, 20, 710, 48};
  const struct {
    bool connected;
    const char* text;
    // A colour of the other state that must be gone, so a status drawn over its old self would
    // fail. The third case checks the way back from connected.
    uint32_t dot, textColor, absent;
  } cases[] = {
      {false, "Nenhum controle", 0xff8c8299, 0xff8c8299, 0xff73d7a3},
      {true, "Controle conectado", 0xff73d7a3, 0xff9cdbb6, 0xff8c8299},
      {false, "Nenhum controle", 0xff8c8299, 0xff8c8299, 0xff9cdbb6},
  };
  for (const auto& c : cases) {
    status->set(c.connected, c.text);
    // Draws before the pixels are read, and uses up this change so that the next frame() reports
    // only the repeated set().
    frame();
    EXPECT_TRUE(shows(area, c.dot)) << c.connected;
    EXPECT_TRUE(shows(area, c.textColor)) << c.connected;
    EXPECT_FALSE(shows(area, c.absent)) << c.connected;
    // Set again unchanged, nothing is redrawn.
    status->set(c.connected, c.text);
    EXPECT_TRUE(frame().empty()) << c.connected;
  }
}

// The pulse repeats each second, as 0.25 and 1.25 give the same values. Radius and alpha run
// against each other: the halo is faintest (60) at its widest (8) and strongest (150) at its
// narrowest (4).
TEST_F(PadCenterPartsTest, TheCapturePulseStaysWithinItsBounds) {
  const struct {
    float seconds;
    float radius;
    int alpha;
  } cases[] = {{0, 6, 104}, {0.25f, 8, 60}, {0.75f, 4, 150}, {1.25f, 8, 60}};
  for (const auto& c : cases) {
    float radius = 0;
    int alpha = 0;
    Bar::halo(c.seconds, radius, alpha);
    EXPECT_NEAR(radius, c.radius, 1e-3) << c.seconds;
    // Alpha is a whole number, so a difference of one from rounding is allowed.
    EXPECT_NEAR(alpha, c.alpha, 1) << c.seconds;
  }
  // Covers about 2.6 seconds, more than two full pulses, in steps that also fall between the
  // quarter seconds tested above.
  for (int i = 0; i < 200; ++i) {
    float radius = 0;
    int alpha = 0;
    Bar::halo(static_cast<float>(i) * 0.013f, radius, alpha);
    EXPECT_GE(alpha, 60);
    EXPECT_LE(alpha, 150);
    EXPECT_GE(radius, 4);
    EXPECT_LE(radius, 8);
  }
  // Drawn only while capturing: the halo reaches 8 units left of the dot's
  // centre at its widest.
  auto s = stage();
  auto bar = std::make_shared<Bar>(nullptr, &style);
  // The bar's middle is at y = (365 + 392) / 2 = 378.5, the height at which the pixels below are
  // read.
  s->place(bar, {22, 365, 738, 392});
  bar->setHint(PadGlyph::text("Pressione um botão", static_cast<int>(0xffe2cda5u)));
  frame();
  const auto at = [&](float x, float y) {
    return host->layer()->getPixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
  };
  EXPECT_TRUE(sameColor(at(37, 378.5f), 0xffd3b072));  // the dot
  // Without a capture this point shows the plain bar, which gives the halo check below something
  // to differ from.
  EXPECT_TRUE(sameColor(at(31, 378.5f), 0xff302739));  // 6 left of it
  // 0.25 seconds gives radius 8, so the halo spans x 29 to 45 and covers the point at 31. At 0.75
  // seconds, with radius 4, it would begin at 33 and miss it.
  bar->setCapture(true, 0.25f);
  frame();
  EXPECT_FALSE(sameColor(at(31, 378.5f), 0xff302739));
  bar->setCapture(true, 0.25f);
  // The same state at the same time redraws nothing; while capturing, a new time is what moves the
  // pulse.
  EXPECT_TRUE(frame().empty());
}

TEST_F(PadCenterPartsTest, AReadingRedrawsOnlyForNewTokens) {
  auto s = stage();
  auto reading = std::make_shared<Reading>(nullptr, &style, "Botões");
  s->place(reading, {482, 140, 738, 159});
  // Uses up the first drawing of the label, so that the steps see only what set() causes.
  frame();
  const std::vector<Token> a = {{Token::Text, "A", 0xffe1d9e8}};
  const std::vector<Token> b = {{Token::Text, "A", 0xff73d7a3}};
  const struct {
    std::vector<Token> tokens;
    // The two readings differ only in colour, and that must redraw too. Clearing redraws once, and
    // clearing an empty reading does not.
    bool redraws;
  } steps[] = {{a, true}, {a, false}, {b, true}, {{}, true}, {{}, false}};
  for (const auto& step : steps) {
    reading->set(step.tokens);
    EXPECT_EQ(!frame().empty(), step.redraws);
  }
}

TEST_F(PadCenterPartsTest, TheShadeAndTheBackdropEndTapsAndCloseAsksToClose) {
  auto s = stage();
  int ran = 0, closes = 0;
  // Parts placed later lie on top and get a tap first, so the backdrop goes in before the buttons
  // and receives only what they leave.
  s->place(std::make_shared<Backdrop>(nullptr, &style), {0, 0, 760, 445});
  auto under = std::make_shared<PadButton>(nullptr, &style, "Ok", PadCenter::SAVE,
                                           droid::Runnable([&] { ++ran; }));
  s->place(under, {100, 100, 200, 130});
  auto close = std::make_shared<Close>(nullptr, &style, [&] { ++closes; });
  s->place(close, {722, 19, 744, 42});
  frame();
  press(150, 115);
  release(150, 115);
  // Shows that the button works uncovered; without this the unchanged count under the shade would
  // prove nothing.
  EXPECT_EQ(ran, 1);
  auto shade = std::make_shared<Shade>(nullptr, &style);
  s->place(shade, {0, 0, 760, 445});
  frame();
  // The press is reported as taken although the button did not run, so the shade ended it rather
  // than letting it fall through.
  EXPECT_TRUE(press(150, 115));
  release(150, 115);
  EXPECT_EQ(ran, 1);
  // The shade covers the whole stage, so it has to go before the backdrop and the close button can
  // be tapped.
  s->removeView(shade.get());
  frame();
  EXPECT_TRUE(press(10, 300));  // the backdrop takes it
  release(10, 300);
  EXPECT_TRUE(close->focusStop());
  press(733, 30);
  release(733, 30);
  close->activate();
  // One from the tap and one from activate(), so both ways of confirming reach the same callback.
  EXPECT_EQ(closes, 2);
}

TEST_F(PadCenterPartsTest, MatchesItsGoldenImage) {
  // A glyph drawn for the first time is filled from its outline and later
  // from its mask: the image starts from an empty cache, whatever ran before.
  droid::gfx::clearGlyphCache();
  auto i18n = pad_test::bundles("pt-BR");
  const auto t = pad_test::translator(i18n);
  auto s = stage();
  s->place(std::make_shared<Backdrop>(nullptr, &style), {0, 0, 760, 445});
  auto close = std::make_shared<Close>(nullptr, &style, [] {});
  s->place(close, {722, 19, 744, 42});
  auto on = std::make_shared<Status>(nullptr, &style);
  on->set(true, "Controle conectado");
  s->place(on, {430, 24, 700, 44});
  auto off = std::make_shared<Status>(nullptr, &style);
  off->set(false, "Nenhum controle");
  s->place(off, {430, 48, 700, 68});
  const char* labels[] = {"Botões", "Direcional", "Gatilhos"};
  // The readings are 19 units high and stacked without gaps, with tops at 140, 159 and 178. Only
  // the trigger gets a percentage; the other two end in an empty text token.
  for (int i = 0; i < 3; ++i) {
    auto reading = std::make_shared<Reading>(nullptr, &style, labels[i]);
    std::vector<Token> value = PadModel::glyph(i == 0   ? "south"
                                               : i == 1 ? "dpad.up"
                                                        : "lt",
                                               "playstation", t);
    value.push_back({Token::Text, i == 2 ? " 45%" : "", 0xffe1d9e8});
    reading->set(value);
    const float top = 140 + static_cast<float>(i) * 19;
    s->place(reading, {482, top, 738, top + 19});
  }
  auto rows = std::make_shared<TwoRows>(nullptr, &style);
  s->place(rows, {482, 220, 738, 275});
  auto bar = std::make_shared<Bar>(nullptr, &style);
  // The \x01 marks where the glyph from the list is inserted. The space after it also ends the hex
  // escape, which would otherwise swallow a following hex digit.
  bar->setHint(PadGlyph::rich("Pressione \x01 para atacar",
                              {PadModel::glyph("south", "playstation", t)},
                              static_cast<int>(0xffe2cda5u)));
  // A fixed time of 0 holds the halo at radius 6, so the image does not depend on the clock.
  bar->setCapture(true, 0);
  s->place(bar, {22, 365, 738, 392});
  auto block = std::make_shared<Block>(nullptr, &style);
  // Too long for one line of the 240-unit block, so the image also covers wrapping.
  block->tokens = PadGlyph::text(
      "Há alterações não salvas nesta configuração do controle. Deseja salvá-las antes de sair?",
      static_cast<int>(0xffe1d9e8u));
  s->place(block, {60, 150, 300, 220});
  auto shade = std::make_shared<Shade>(nullptr, &style);
  // Lies over the backdrop alone, so its tint is in the image without dimming another part.
  s->place(shade, {40, 250, 440, 350});
  frame();
  EXPECT_TRUE(
      testing_support::layerMatchesGolden(*host, "tests/game/centre/golden", "pad_center_parts"));
}

}  // namespace
}  // namespace orvek
