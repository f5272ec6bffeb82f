/*
 * Checks a dye built from a "hue,saturation,brightness" text and applied to pixels. The red
 * channel is taken as the shade, scaled by the brightness and multiplied by the dye colour, while
 * alpha passes through. Malformed texts and values out of range are refused with different errors.
 */
#include "game/art/MaterialColor.h"

#include <gtest/gtest.h>

#include "droid/lang/exceptions.h"
#include "support/error_of.h"

namespace orvek {
namespace {

using ::test::failure;

uint32_t argb(int a, int r, int g, int b) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 |
         static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

TEST(MaterialColor, DyesByTheRedChannel) {
  struct Case {
    const char* recipe;
    uint32_t in, out;
  };
  // The shade is limited to 255 before the dye is applied. For "120,0.5,2" the dye is (0.5, 1,
  // 0.5): red 200 doubles to 400, is cut to 255 and gives 128, 255, 128. Limiting afterwards would
  // leave 200 in red and blue.
  const Case cases[] = {
      {"0,1,1", argb(255, 255, 255, 255), argb(255, 255, 0, 0)},
      {"0,1,1", argb(255, 128, 128, 128), argb(255, 128, 0, 0)},
      {"120,0.5,2", argb(255, 64, 64, 64), argb(255, 64, 128, 64)},
      {"120,0.5,2", argb(255, 200, 200, 200), argb(255, 128, 255, 128)},
      {"30,1,1", argb(255, 255, 255, 255), argb(255, 255, 128, 0)},
      {"210,0.25,0.5", argb(128, 255, 255, 255), argb(128, 96, 112, 128)},
      {" 30 , 1 , 1 ", argb(255, 255, 255, 255), argb(255, 255, 128, 0)},
      // Only red counts; alpha stays, even when fully transparent.
      {"0,1,1", argb(0, 255, 0, 0), argb(0, 255, 0, 0)},
      {"0,1,1", argb(255, 0, 255, 255), argb(255, 0, 0, 0)},
      // Saturation 0 dyes white: every channel is the shaded red.
      {"300,0,1.5", argb(255, 100, 7, 9), argb(255, 150, 150, 150)},
      {"359.9,1,1", argb(255, 255, 0, 0), argb(255, 255, 0, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<uint32_t>(MaterialColor(c.recipe).pixel(static_cast<int>(c.in))), c.out)
        << c.recipe << " " << std::hex << c.in;
  }
  const MaterialColor dye("210,0.25,0.5");
  EXPECT_DOUBLE_EQ(dye.red, 0.75);
  EXPECT_DOUBLE_EQ(dye.green, 0.875);
  EXPECT_DOUBLE_EQ(dye.blue, 1.0);
  EXPECT_DOUBLE_EQ(dye.brightness, 0.5);
}

TEST(MaterialColor, RefusedRecipes) {
  const std::string recipe = "Invalid material recipe", colour = "Invalid material colour";
  // A trailing comma counts as a fourth field.
  for (const char* text : {"1,2", "1,2,3,4", "1,2,3,", "", "0;1;1"}) {
    EXPECT_EQ(failure<droid::IllegalArgumentException>([&] { MaterialColor{text}; }), recipe)
        << text;
  }
  // Hue runs from 0 to below 360, saturation from 0 to 1, and brightness from above 0 up to a
  // limit that admits 2 but not 2.5. NaN parses as a number, yet fails any comparison, so a check
  // written as "below 0 or at least 360" would let it in.
  for (const char* text : {"360,1,1", "-1,1,1", "0,1.5,1", "0,-0.1,1", "0,1,0", "0,1,2.5",
                           "NaN,1,1", "0,Infinity,1", "0,1,-Infinity"}) {
    EXPECT_EQ(failure<droid::IllegalArgumentException>([&] { MaterialColor{text}; }), colour)
        << text;
  }
  // Three fields are present, but one is not a number.
  for (const char* text : {"a,1,1", ",1,1", "0,1,"}) {
    EXPECT_NE(failure<droid::NumberFormatException>([&] { MaterialColor{text}; }), "<no failure>")
        << text;
  }
}

}  // namespace
}  // namespace orvek
