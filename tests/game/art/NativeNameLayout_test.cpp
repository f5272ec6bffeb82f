/*
 * Pins the plain arithmetic behind a creature's overhead label: health to a percent and colour, a
 * size to a whole-number scale, and an anchor point to the integer rectangles of name, bar, fill
 * and icon. The expected values are literals, so a change in rounding or in a threshold shows at
 * once. Nothing is drawn and no state is shared, so the tests run in whatever order.
 */
#include "game/art/NativeNameLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvek {
namespace {

TEST(NativeNameLayout, HealthPercentColourAndScale) {
  struct Percent {
    float current, maximum;
    int percent;
  };
  // Part percents go up, so 0.1 % gives 1 and 99.9 % gives 100, while nothing left stays 0.
  // Results are held within 0 to 100, a zero maximum counts as full, and NaN on either side gives
  // 0.
  for (const Percent c :
       {Percent{0, 100, 0}, Percent{-5, 100, 0}, Percent{1, 1000, 1}, Percent{999, 1000, 100},
        Percent{150, 100, 100}, Percent{0.5f, 1, 50}, Percent{30, 0, 100},
        Percent{std::nanf(""), 100, 0}, Percent{5, std::nanf(""), 0}}) {
    EXPECT_EQ(NativeNameLayout::healthPercent(c.current, c.maximum), c.percent)
        << c.current << "/" << c.maximum;
  }
  struct Colour {
    int percent;
    int32_t rgb;
  };
  // The pairs 93/92 and 4/3 stand on the two sides of a colour change, and a percent below zero
  // falls into the lowest band.
  for (const Colour c :
       {Colour{93, 0x00bc00}, Colour{92, 0x50a150}, Colour{60, 0xa1a100}, Colour{30, 0xbf0a0a},
        Colour{8, 0x910f0f}, Colour{4, 0x910f0f}, Colour{3, 0x850c0c}, Colour{-1, 0x850c0c}}) {
    EXPECT_EQ(NativeNameLayout::healthColor(c.percent), c.rgb) << c.percent;
  }
  // The values fit the argument divided by 32, rounded half up and never under 1: 47/32 is 1.47
  // and gives 1, 48/32 is 1.5 and gives 2.
  EXPECT_EQ(NativeNameLayout::scale(0), 1);
  EXPECT_EQ(NativeNameLayout::scale(15.9f), 1);
  EXPECT_EQ(NativeNameLayout::scale(47), 1);
  EXPECT_EQ(NativeNameLayout::scale(48), 2);
  EXPECT_EQ(NativeNameLayout::scale(80), 3);
  EXPECT_EQ(NativeNameLayout::scale(std::nanf("")), 1);
}

TEST(NativeNameLayout, LabelRectangles) {
  const auto line = NativeNameLayout::nameLine(100.5f, 50.4f, 20, 11, 100, 1);
  const int32_t got[] = {line.scale,     line.centerX,    line.nameLeft, line.nameTop,
                         line.nameWidth, line.lineHeight, line.barLeft,  line.barTop,
                         line.barWidth,  line.barHeight,  line.fillLeft, line.fillTop,
                         line.fillWidth, line.fillHeight, line.iconLeft, line.iconTop,
                         line.iconSize};
  // The anchor rounds to 101, 50. The name starts at 101 - 20/2 = 91 and 50 - 16 = 34, and the
  // icon follows it after a gap of 2, at 91 + 20 + 2 = 113.
  const int32_t want[] = {1, 101, 91, 34, 20, 11, 85, 46, 31, 4, 86, 47, 29, 2, 113, 34, 11};
  for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(got[i], want[i]) << "field " << i;
  EXPECT_EQ(line.titleY(2), 12);
  EXPECT_EQ(line.titleY(), 23);
  EXPECT_EQ(line.titleY(0), line.nameTop);
  EXPECT_EQ(line.titleX(9), 96);

  // The extra font pixel of an odd width lies left of the centre.
  const NativeNameLayout::NameLine odd(100, 60, 21, 11, 50, 2);
  EXPECT_EQ(odd.nameLeft, 78);
  EXPECT_EQ(odd.nameLeft + odd.nameWidth, 120);
  // Half of the 29 inner pixels is cut to 14 before scaling, hence 28 and not 29.
  EXPECT_EQ(odd.fillWidth, 28);
  EXPECT_EQ(NativeNameLayout::NameLine(0, 0, 4, 11, 3, 1).fillWidth, 0);
  // A short text still starts 16 scaled pixels above the anchor.
  EXPECT_EQ(NativeNameLayout::NameLine(0, 100, 4, 7, 0, 2).nameTop, 68);
  // A text of 13 pixels is lifted to 18 above the anchor, which keeps its bottom 5 above it, as
  // with 11 pixels.
  EXPECT_EQ(NativeNameLayout::NameLine(0, 100, 4, 13, 0, 1).nameTop, 82);
}

TEST(NativeNameLayout, AnAnchorPastAnyScreenIsHeldAtTwoToThe24) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    float anchor;
    int32_t held;
  } cases[] = {{kInf, 16777216},   {1e30f, 16777216},   {2147483648.0f * 32, 16777216},
               {-kInf, -16777216}, {-1e30f, -16777216}, {std::nanf(""), 0}};
  for (const auto& c : cases) {
    // The largest scale and a long name: every edge still fits in 32 bits.
    const NativeNameLayout::NameLine line(c.anchor, c.anchor, 4000, 11, 100, 65536);
    EXPECT_EQ(line.centerX, c.held) << c.anchor;
    // With the anchor held at 16777216 this is 16777216 - 131072000 = -114294784, far inside the
    // 32-bit range.
    EXPECT_EQ(line.nameLeft, c.held - 65536 * 2000) << c.anchor;
    EXPECT_EQ(line.iconLeft, line.nameLeft + 65536 * 4002) << c.anchor;
    EXPECT_EQ(line.barTop, c.held - 4 * 65536) << c.anchor;
  }
}

}  // namespace
}  // namespace orvek
