/*
 * Checks the way from a rarity name to its look, a frame colour and pulse period, and the drawable
 * that paints the frame and plans its own redraws. Plain tests build RarityArt directly or draw it
 * into a bitmap. Host tests set it as the background of a placed view and move the clock by hand,
 * then compare pixels and the next due time of the main looper.
 */
#include "game/art/RarityArt.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/lang/jstr.h"
#include "droid/view/ui_host_fixture.h"
#include "game/common/Json.h"
#include "support/golden_image.h"

namespace orvek {
namespace {

TEST(RarityLook, Table) {
  // Names match to the letter: a missing accent or a small first letter gives no frame, just like
  // an unknown name.
  for (const char* none : {"Comum", "", "épico", "Epico", "Lendario", "raro"}) {
    EXPECT_FALSE(RarityLook::of(none).framed) << none;
  }
  struct Case {
    const char* rarity;
    uint32_t colour;
    int period;
  };
  // Period 0 means a still frame that never pulses.
  const Case cases[] = {{"Incomum", 0xFF42CE33u, 0},   {"Raro", 0xFF198FFFu, 0},
                        {"Épico", 0xFFB94BFFu, 3000},  {"Lendário", 0xFFFFCF16u, 1500},
                        {"Mítico", 0xFFFF354Cu, 1500}, {"Divino", 0xFFACC1FFu, 1500}};
  for (const auto& c : cases) {
    const RarityLook look = RarityLook::of(c.rarity);
    EXPECT_TRUE(look.framed) << c.rarity;
    EXPECT_EQ(look.colour, c.colour) << c.rarity;
    EXPECT_EQ(look.pulsePeriod, c.period) << c.rarity;
  }
  // The value fits a step of 12 % from the base colour towards white: red 185 + 0.12 * 70 = 193
  // (C1) and green 75 + 0.12 * 180 = 97 (61), with blue already at 255.
  EXPECT_EQ(RarityLook::of("Épico").pulseColor(), 0xFFC161FFu);
}

TEST(RarityArt, WidthsOffsetsAndFrames) {
  const RarityLook epic = RarityLook::of("Épico");
  // Pairs of line width and stroke width. They fit a border raised to at least 1, a line of half
  // of it but at least 1, and a stroke of both added: border 5 gives 2 and 5 + 2 = 7.
  const std::pair<int, std::pair<int, int>> widths[] = {
      {0, {1, 2}}, {-3, {1, 2}}, {1, {1, 2}}, {3, {1, 4}}, {5, {2, 7}}};
  for (const auto& [border, expected] : widths) {
    RarityArt art(epic, 0, 0, border, 4, 0);
    EXPECT_EQ(std::make_pair(art.lineWidth(), art.strokeWidthPx()), expected) << border;
  }
  // In C++ the remainder of a negative number is negative or zero, so negative seeds need a
  // correction to land inside the period; INT_MIN is the extreme that cannot be negated.
  for (int seed : {-1, INT_MIN, -2999, 2999, 3000, INT_MAX}) {
    RarityArt art(epic, 0, 0, 2, 4, seed);
    EXPECT_GE(art.pulseOffset(), 0) << seed;
    EXPECT_LT(art.pulseOffset(), 3000) << seed;
  }
  EXPECT_EQ(RarityArt(epic, 0, 0, 2, 4, -1).pulseOffset(), 2999);
  // A still look has no period to divide by, so its offset is 0 whatever the seed.
  EXPECT_EQ(RarityArt(RarityLook::of("Raro"), 0, 0, 2, 4, -1).pulseOffset(), 0);

  // No item and an item of an unframed rarity both give no drawable, so callers must expect null.
  EXPECT_EQ(RarityArt::frame(nullptr, 0, 0, 2, 4), nullptr);
  EXPECT_EQ(RarityArt::frame(Json::obj("rarity", "Comum", "id", "x"), 0, 0, 2, 4), nullptr);
  // "polygenelubricants" hashes to INT_MIN; the offset still lies inside the period.
  auto framed =
      RarityArt::frame(Json::obj("rarity", "Mítico", "id", "polygenelubricants"), 0, 0, 2, 4);
  ASSERT_NE(framed, nullptr);
  // Makes sure that the id really hashes below zero; otherwise the next check would not reach the
  // sign correction.
  EXPECT_LT(droid::jstr::hashCode("polygenelubricants"), 0);
  EXPECT_EQ(framed->pulseOffset(),
            ((droid::jstr::hashCode("polygenelubricants") % 1500) + 1500) % 1500);
}

TEST(RarityArt, AlphaFadesTheOuterLineAndSmallRadiiAreSquare) {
  auto target = droid::Bitmap::createBitmap(20, 20, droid::Bitmap::ARGB_8888);
  // Starts fully transparent, so the alpha read later comes from the drawable alone.
  target->eraseColor(0);
  RarityArt art(RarityLook::of("Raro"), static_cast<int>(0xFF000000u),
                static_cast<int>(0xFFFFFFFFu), 6, 0, 0);
  art.setBounds(0, 0, 20, 20);
  {
    droid::Canvas canvas(target);
    art.draw(canvas);
  }
  EXPECT_EQ(static_cast<uint32_t>(target->getPixel(0, 0)), 0xFFFFFFFFu) << "square outer corner";
  EXPECT_EQ(static_cast<uint32_t>(target->getPixel(4, 10)), 0xFF198FFFu) << "the band";
  EXPECT_EQ(static_cast<uint32_t>(target->getPixel(10, 10)), 0xFF000000u) << "the fill";
  // Without a second erase the opaque pixels of the first drawing would lie beneath and hide the
  // fade.
  target->eraseColor(0);
  art.setAlpha(128);
  {
    droid::Canvas canvas(target);
    art.draw(canvas);
  }
  // Band at half strength under the line at half strength: three quarters.
  EXPECT_NEAR(static_cast<uint32_t>(target->getPixel(0, 10)) >> 24, 191, 2);
}

class RarityArtHost : public droid::test::UiHostTest {
 protected:
  std::shared_ptr<droid::View> holder(const std::shared_ptr<RarityArt>& art, int left) {
    auto view = std::make_shared<droid::View>(nullptr);
    view->setBackground(art);
    return place(view, left, 0, 48, 48);
  }
  // Time of the next scheduled callback; the largest long long stands for nothing scheduled.
  long long due() { return droid::Looper::getMainLooper()->nextDue(); }
};

TEST_F(RarityArtHost, PulseRedrawsAtEachColourChange) {
  // The fixture's uptime 1000000 is 1000 ms into a 1500 ms cycle; an offset
  // of 1099 puts the first frame at phase 599.
  const long long start = droid::SystemClock::uptimeMillis();
  const RarityLook legendary = RarityLook::of("Lendário");
  auto art = std::make_shared<RarityArt>(legendary, static_cast<int>(0xFF202020u),
                                         static_cast<int>(0xFF000000u), 4, 6, 1099);
  holder(art, 0);
  EXPECT_TRUE(art->isHighlighted());
  EXPECT_EQ(static_cast<uint32_t>(host->layer()->getPixel(3, 24)), legendary.pulseColor());
  // The highlight covers phases 0 to 599, so from 599 the change is 1 ms away.
  EXPECT_EQ(art->nextSwitchAt(), start + 1);
  EXPECT_EQ(due(), start + 1);

  advance(1);  // phase 600: the rarity colour until the next cycle
  frame();
  EXPECT_FALSE(art->isHighlighted());
  EXPECT_EQ(static_cast<uint32_t>(host->layer()->getPixel(3, 24)), legendary.colour);
  // From phase 600 to the end of the cycle at 1500 are 900 ms, counted from start + 1.
  EXPECT_EQ(art->nextSwitchAt(), start + 901);
  EXPECT_EQ(due(), start + 901);

  advance(900);  // the next cycle starts
  frame();
  EXPECT_TRUE(art->isHighlighted());
  // The new highlight lasts 600 ms: 901 + 600 = 1501.
  EXPECT_EQ(art->nextSwitchAt(), start + 1501);

  // Hidden, nothing stays scheduled.
  art->setVisible(false, false);
  // 0 stands for no planned change.
  EXPECT_EQ(art->nextSwitchAt(), 0);
  drain();
  EXPECT_EQ(due(), std::numeric_limits<long long>::max());
}

TEST_F(RarityArtHost, StillFramesScheduleNothingAndDestroyedOnesAreForgotten) {
  auto rare = std::make_shared<RarityArt>(RarityLook::of("Raro"), 0, 0, 2, 4, 0);
  holder(rare, 0);
  drain();
  EXPECT_EQ(due(), std::numeric_limits<long long>::max());

  auto epic = std::make_shared<RarityArt>(RarityLook::of("Épico"), 0, 0, 2, 4, 0);
  auto view = holder(epic, 60);
  EXPECT_NE(due(), std::numeric_limits<long long>::max());
  view->setBackground(nullptr);
  // The view has let go of the drawable and this was the test's own reference, so a callback still
  // waiting must not keep the schedule alive.
  epic.reset();
  drain();
  EXPECT_EQ(due(), std::numeric_limits<long long>::max());
}

TEST_F(RarityArtHost, GoldenSixFrames) {
  const char* rarities[] = {"Incomum", "Raro", "Épico", "Lendário", "Mítico", "Divino"};
  std::vector<std::shared_ptr<RarityArt>> arts;
  for (int i = 0; i < 6; ++i) {
    // Only the legendary frame is inside its highlight (phase 100).
    const int seed = i == 3 ? 600 : 0;
    arts.push_back(std::make_shared<RarityArt>(RarityLook::of(rarities[i]),
                                               static_cast<int>(0xFF2A2320u),
                                               static_cast<int>(0xFF0B0908u), 4, 8, seed));
    holder(arts.back(), i * 52);
  }
  EXPECT_TRUE(arts[3]->isHighlighted());
  // At uptime 1000000 and seed 0 a period of 3000 stands at phase 1000, past the highlight. The
  // legendary frame has 1000 + 600 = 1600, which is 100 in its cycle of 1500.
  EXPECT_FALSE(arts[2]->isHighlighted());
  // Frames stand 52 apart and are 48 wide; the last gap of 4 is cut off.
  auto shot = droid::Bitmap::createBitmap(host->layer(), 0, 0, 6 * 52 - 4, 48);
  EXPECT_TRUE(testing_support::matchesGolden(
      *shot, std::string(ORVEK_SOURCE_DIR) + "/tests/game/art/golden/rarity_frames.png",
      "rarity_frames"));
}

}  // namespace
}  // namespace orvek
