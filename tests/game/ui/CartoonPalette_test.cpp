/*
 * Checks how a palette is read from JSON and how its colours are parsed, faded and written back as
 * text. paletteJson builds a complete palette whose colours differ by position, so a name bound to
 * the wrong member shows up as a wrong colour. The failure tests start from the same object and
 * remove or spoil single members, then compare the exact message.
 */
#include "game/ui/CartoonPalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "droid/lang/exceptions.h"
#include "support/error_of.h"

namespace orvek {
namespace {

// A palette object with every name, each one a different colour; `changes`
// replaces members (an entry with the text "-" leaves the member out).
droid::JSONObject paletteJson(const std::map<std::string, std::string>& changes = {}) {
  std::string text = "{";
  int i = 0;
  for (const std::string& name : CartoonPalette::NAMES) {
    // The digit at index i lands in the high half of the blue byte: the third name, i = 2, gets
    // #000020. The string holds eleven digits, so a longer NAMES needs more of them.
    std::string value = "#0000" + std::string(1, "0123456789A"[i]) + "0";
    auto it = changes.find(name);
    if (it != changes.end()) value = it->second;
    // Counted before the skip below, so that leaving a member out does not shift the colours of
    // the names after it.
    ++i;
    if (value == "-") continue;
    // Asks whether a member has been written, not whether i is past 0: the first name may have
    // been left out.
    if (text.size() > 1) text += ",";
    text += "\"" + name + "\":\"" + value + "\"";
  }
  return droid::JSONObject(text + "}");
}

TEST(CartoonPalette, ColourTexts) {
  struct Case {
    const char* text;
    uint32_t colour;  // 0: refused with "Cor inválida: " + text
  };
  // An accepted colour has alpha FF and so is never 0, which frees 0 to mark a refusal. The rows
  // with a sign or a space have the right length, but a parser such as strtol would take them as
  // numbers.
  const Case cases[] = {{"#12ab3C", 0xFF12AB3Cu},
                        {"#12AB3C", 0xFF12AB3Cu},
                        {"#000000", 0xFF000000u},
                        {"#FFFFFF", 0xFFFFFFFFu},
                        {"#123", 0},
                        {"1234567", 0},
                        {"#12345678", 0},
                        {"", 0},
                        {"#-00001", 0},
                        {"#+FFFFF", 0},
                        {"# 12345", 0},
                        {"#12345g", 0}};
  for (const Case& c : cases) {
    if (c.colour != 0) {
      EXPECT_EQ(static_cast<uint32_t>(CartoonPalette::color(c.text)), c.colour) << c.text;
    } else {
      EXPECT_EQ(
          ::test::failure<droid::IllegalArgumentException>([&] { CartoonPalette::color(c.text); }),
          std::string("Cor inválida: ") + c.text);
    }
  }
}

TEST(CartoonPalette, ReadsEveryNameInOrder) {
  const CartoonPalette palette(paletteJson({{"onColor", "#12ab3C"}}));
  for (size_t i = 0; i < CartoonPalette::NAMES.size(); ++i) {
    const std::string& name = CartoonPalette::NAMES[i];
    const uint32_t want =
        name == "onColor" ? 0xFF12AB3Cu : 0xFF000000u | (static_cast<uint32_t>(i) << 4);
    EXPECT_EQ(static_cast<uint32_t>(palette.get(name)), want) << name;
  }
  EXPECT_EQ(palette.ink, palette.get("ink"));
  EXPECT_EQ(palette.red, palette.get("red"));
  EXPECT_EQ(static_cast<uint32_t>(palette.onColor), 0xFF12AB3Cu);
}

TEST(CartoonPalette, Failures) {
  struct Case {
    std::map<std::string, std::string> changes;
    std::string message;
  };
  // A missing member and an empty text give the same message. With ink and red both gone, the
  // message names ink alone. A text that is present but malformed gets the message of color()
  // instead.
  const Case cases[] = {{{{"onColor", "-"}}, "Paleta sem a cor onColor"},
                        {{{"hint", ""}}, "Paleta sem a cor hint"},
                        {{{"ink", "-"}, {"red", "-"}}, "Paleta sem a cor ink"},
                        {{{"gold", "#FFF"}}, "Cor inválida: #FFF"}};
  for (const Case& c : cases) {
    EXPECT_EQ(
        ::test::failure<droid::RuntimeException>([&] { CartoonPalette{paletteJson(c.changes)}; }),
        c.message);
  }
  EXPECT_EQ(::test::failure<droid::IllegalStateException>(
                [] { CartoonPalette{droid::JSONObject(nullptr)}; }),
            "Layout das janelas sem palette");
  const CartoonPalette palette(paletteJson());
  // Names match exactly: a capital letter or a trailing space is enough to be refused.
  for (const char* other : {"Ink", "", "ink ", "blue"}) {
    EXPECT_EQ(::test::failure<droid::IllegalArgumentException>([&] { palette.get(other); }),
              std::string("Cor fora da paleta: ") + other);
  }
}

TEST(CartoonPalette, AlphaAndHex) {
  struct Case {
    float fraction;
    uint32_t alpha;
  };
  // The fraction is clamped to 0..1, multiplied by 255 and rounded: 0.5 gives 127.5, so 128, and
  // 0.55 gives 140.25, so 140. NaN counts as fully opaque. The colour's own alpha of 0x12 is
  // replaced, not multiplied.
  const Case cases[] = {{0.5f, 0x80}, {2.0f, 0xFF}, {1.0f, 0xFF}, {-1.0f, 0},
                        {0.0f, 0},    {0.55f, 140}, {NAN, 0xFF},  {0.001f, 0}};
  for (const Case& c : cases) {
    const auto out =
        static_cast<uint32_t>(CartoonPalette::alpha(static_cast<int>(0x12345678u), c.fraction));
    EXPECT_EQ(out >> 24, c.alpha) << c.fraction;
    EXPECT_EQ(out & 0xFFFFFFu, 0x345678u) << c.fraction;
  }
  // Alpha is dropped, and the six digits are zero-padded and in upper case.
  EXPECT_EQ(CartoonPalette::hex(static_cast<int>(0x80FF0000u)), "#FF0000");
  EXPECT_EQ(CartoonPalette::hex(static_cast<int>(0xFF0a0b0cu)), "#0A0B0C");
  EXPECT_EQ(CartoonPalette::hex(0), "#000000");
  // A disabled caption: 0.55 of full alpha.
  EXPECT_EQ(
      static_cast<uint32_t>(CartoonPalette::alpha(static_cast<int>(0xFF102030u), 0.55f)) >> 24,
      140u);
}

}  // namespace
}  // namespace orvek
