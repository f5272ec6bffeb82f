// The banner's layout rules: display time, sender split, text size and the
// free band over the HUD.
#include "game/social/BroadcastLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"

namespace orvek {
namespace {

using Bounds = BroadcastLayout::Bounds;

TEST(BroadcastLayoutTest, DisplayTimeGrowsWithTheTextBetweenItsBounds) {
  const struct {
    int length;
    int64_t ms;
  } cases[] = {{0, 6000}, {36, 6000}, {37, 6035}, {145, 11975}, {146, 12000}, {1000, 12000}};
  for (const auto& c : cases) EXPECT_EQ(BroadcastLayout::duration(c.length), c.ms) << c.length;
  // An emoji outside the Basic Multilingual Plane counts two units.
  const std::string forty = std::string(39, 'a') + "\U0001F600";
  EXPECT_EQ(droid::jstr::length(forty), 41);
}

TEST(BroadcastLayoutTest, OnlyTheFirstColonAndBlankAfterTheStartSplits) {
  const struct {
    const char* text;
    const char* sender;
    const char* message;
  } cases[] = {
      {"Ana: bom dia", "Ana", "bom dia"},
      {"Ana: a: b", "Ana", "a: b"},
      {"Ana:bom", "", "Ana:bom"},
      {": oi", "", ": oi"},
      {"Ana: ", "Ana", ""},
      {"\U0001F600 Ana: oi", "\U0001F600 Ana", "oi"},
  };
  for (const auto& c : cases) {
    const auto [sender, message] = BroadcastLayout::split(c.text);
    EXPECT_EQ(sender, c.sender) << c.text;
    EXPECT_EQ(message, c.message) << c.text;
  }
}

TEST(BroadcastLayoutTest, TheTextSizeIsTheFirstThatNeedsAtMostThreeLines) {
  const struct {
    int lines;  // the count at every size
    float size;
    std::vector<float> tried;
  } cases[] = {
      {3, 18, {18}},
      {4, 13, {18, 17, 16, 15, 14}},
  };
  for (const auto& c : cases) {
    std::vector<float> tried;
    const float size = BroadcastLayout::fit(
        [&](float s, float width) {
          EXPECT_EQ(width, 400.0f);
          tried.push_back(s);
          return c.lines;
        },
        400);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(tried, c.tried);
  }
  // The first size below four lines wins, whatever the larger ones needed.
  EXPECT_EQ(BroadcastLayout::fit([](float s, float) { return s > 16 ? 5 : 2; }, 300), 16.0f);
}

// A height function that remembers the widths it was asked about.
struct Heights {
  float height = 50;
  std::vector<float> widths;
  float operator()(float width) {
    widths.push_back(width);
    return height;
  }
};

TEST(BroadcastLayoutTest, TheBandIsTheWidestOfTheSmallestTop) {
  const struct {
    const char* name;
    float width, height;
    std::vector<Bounds> blocked;
    Bounds band;
  } cases[] = {
      {"nothing blocks", 923, 426, {}, {181.5f, 8, 560, 50}},
      {"the narrowest viewport", 216, 426, {}, {8, 8, 200, 50}},
      {"a rectangle across the centre", 923, 426, {{400, 0, 120, 40}}, {181.5f, 48, 560, 50}},
      // The widest band meets the rectangle on the left and goes below it;
      // the band that passes beside it stays at the top.
      {"a narrower band higher up",
       923,
       426,
       {{200, 0, 111.5f, 300}},
       {461.5f - 141.99f, 8, 2 * 141.99f, 50}},
      // Below the rectangle there is no room: only the narrow band is left.
      {"the wide band does not fit",
       923,
       426,
       {{200, 0, 111.5f, 380}},
       {461.5f - 141.99f, 8, 2 * 141.99f, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Heights heights;
    const Bounds band = BroadcastLayout::region(c.width, c.height, c.blocked, std::ref(heights));
    EXPECT_FLOAT_EQ(band.x, c.band.x);
    EXPECT_FLOAT_EQ(band.y, c.band.y);
    EXPECT_FLOAT_EQ(band.width, c.band.width);
    EXPECT_FLOAT_EQ(band.height, c.band.height);
    ASSERT_FALSE(heights.widths.empty());
    EXPECT_FLOAT_EQ(heights.widths.front(), std::min(560.0f, c.width - 16));
  }
}

TEST(BroadcastLayoutTest, NoBandThrows) {
  const struct {
    const char* name;
    float width;
    float bannerHeight;
  } cases[] = {{"too narrow", 215, 50}, {"too tall for the viewport", 923, 411}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Heights heights{c.bannerHeight};
    try {
      BroadcastLayout::region(c.width, 426, {}, std::ref(heights));
      ADD_FAILURE() << "no failure";
    } catch (const droid::IllegalStateException& e) {
      EXPECT_STREQ(e.what(), "HUD has no free band for the broadcast");
    }
  }
  // 410 units high still fits between the margins.
  Heights fits{410};
  EXPECT_FLOAT_EQ(BroadcastLayout::region(923, 426, {}, std::ref(fits)).y, 8);
}

TEST(BroadcastLayoutTest, TheTargetCardCountsOnlyWhileItShows) {
  for (const bool portrait : {false, true}) {
    SCOPED_TRACE(portrait ? "portrait" : "landscape");
    const NativeHudGeometry geometry =
        portrait ? NativeHudGeometry(720, 1280, 1.0f) : NativeHudGeometry(1280, 720, 1.0f);
    const std::vector<Bounds> hidden = BroadcastLayout::blocked(geometry, false);
    const std::vector<Bounds> shown = BroadcastLayout::blocked(geometry, true);
    EXPECT_EQ(hidden.size(), 29u);
    EXPECT_EQ(shown.size(), 30u);
    EXPECT_FLOAT_EQ(shown.back().x, geometry.statusRow.x);
    EXPECT_FLOAT_EQ(shown.back().y, geometry.statusRow.y);

    Heights heights{40};
    const Bounds free = BroadcastLayout::region(geometry, false, std::ref(heights));
    const Bounds below = BroadcastLayout::region(geometry, true, std::ref(heights));
    const float cardBottom = geometry.target.y + geometry.target.height;
    // Hidden, the card's place is free; shown, the band goes below it.
    if (!portrait) {
      EXPECT_FLOAT_EQ(free.y, 8);
    }
    EXPECT_LT(free.y, below.y);
    EXPECT_GE(below.y, cardBottom + 8);
  }
}

// The boss bar stands over the card's place, or below the card while another
// target is selected; the band keeps clear of it there, and the bar adds
// nothing where the card already holds the band down.
TEST(BroadcastLayoutTest, TheBossBarCountsWhereItStands) {
  for (const bool portrait : {false, true}) {
    SCOPED_TRACE(portrait ? "portrait" : "landscape");
    const NativeHudGeometry geometry =
        portrait ? NativeHudGeometry(720, 1280, 1.0f) : NativeHudGeometry(1280, 720, 1.0f);
    const Bounds& card = geometry.target;
    const float barWidth = portrait ? std::min(geometry.width - 208, 270.0f) : 300.0f;
    const Bounds over{card.x + (card.width - barWidth) / 2, card.y, barWidth, card.height};
    Bounds below = over;
    below.y += 2 + card.height;

    const std::vector<Bounds> blocked = BroadcastLayout::blocked(geometry, true, below);
    ASSERT_EQ(blocked.size(), 31u);
    EXPECT_FLOAT_EQ(blocked.back().y, below.y);
    EXPECT_FLOAT_EQ(blocked[29].y, geometry.statusRow.y);

    Heights heights{40};
    const Bounds cardOnly = BroadcastLayout::region(geometry, true, std::ref(heights));
    EXPECT_LT(cardOnly.y, below.y + below.height) << "the bar below the card was free";
    const Bounds pushed = BroadcastLayout::region(geometry, true, std::ref(heights), below);
    EXPECT_GE(pushed.y, below.y + below.height + 8);
    const Bounds same = BroadcastLayout::region(geometry, true, std::ref(heights), over);
    EXPECT_FLOAT_EQ(same.y, cardOnly.y);
    EXPECT_FLOAT_EQ(same.width, cardOnly.width);
  }
}

}  // namespace
}  // namespace orvek
