/*
 * Checks the queue of overhead banners kept for each character. A banner plays eight frames of 100
 * ms, one queued meanwhile waits for its end, and finished ones are dropped.
 */
#include "game/art/LevelUpVisual.h"

#include <gtest/gtest.h>

namespace orvek {
namespace {

TEST(LevelUpVisual, BannersOfOneCharacterPlayInTurn) {
  LevelUpVisual banners;
  // The second is added at 100 but starts at 800, when the first ends, so the pair lasts until
  // 1600.
  banners.add("p", 0);
  banners.add("p", 100);
  struct Case {
    long long now;
    int frame;
  };
  for (const Case c : {Case{0, 0}, Case{799, 7}, Case{800, 0}, Case{1599, 7}, Case{1600, -1}}) {
    EXPECT_EQ(banners.frame("p", c.now), c.frame) << c.now;
  }
  EXPECT_TRUE(banners.empty());

  banners.add("q", 0);
  banners.add("q", 1000);
  // The first ended at 800, so this one starts at its own time.
  EXPECT_EQ(banners.current("q", 1000)->start, 1000);
  EXPECT_EQ(banners.frame("other", 0), -1);
}

TEST(LevelUpVisual, SkillBanners) {
  LevelUpVisual banners;
  // An unknown skill is refused and queues nothing.
  EXPECT_FALSE(banners.addSkill("p", 0, "fishing"));
  EXPECT_TRUE(banners.empty());
  ASSERT_TRUE(banners.addSkill("p", 0, "shield"));
  banners.add("p", 50);
  const LevelUpVisual::Banner* first = banners.banner("p", 10);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->frameWidth, 166);
  EXPECT_EQ(first->url, "/game-assets/overhead/skill-up-shield.webp");
  // The level-up waits for its turn, then plays for 800 ms.
  EXPECT_EQ(banners.banner("p", 799), first);
  EXPECT_EQ(banners.banner("p", 800), &LevelUpVisual::LEVEL);
  EXPECT_EQ(banners.frame("p", 1599), 7);

  banners.expire(1600);
  EXPECT_TRUE(banners.empty());
  EXPECT_FLOAT_EQ(LevelUpVisual::top(100, 80, true, 2), 12);
  EXPECT_FLOAT_EQ(LevelUpVisual::top(100, 80, false, 1), 66);
}

}  // namespace
}  // namespace orvek
