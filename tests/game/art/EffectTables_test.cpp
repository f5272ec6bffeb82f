/*
 * Pins the fixed tables that map elements, attack kinds and training to effect names, and the
 * banner art for levels and skills. The tables are plain data, so an edited entry, size or order
 * shows up here first.
 */
#include <gtest/gtest.h>

#include "game/art/BasicVisuals.h"
#include "game/art/LevelUpVisual.h"
#include "game/world/CombatVisuals.h"

namespace orvek {
namespace {

TEST(EffectTables, ImpactNames) {
  EXPECT_EQ(BasicVisuals::ELEMENT_IMPACT.at("holy"), "holy-impact");
  EXPECT_EQ(BasicVisuals::KIND_IMPACT.at("holy"), "holy-impact");
  EXPECT_EQ(BasicVisuals::ELEMENT_IMPACT.at("poison"), "poison");
  EXPECT_EQ(BasicVisuals::KIND_IMPACT.at("dagger"), "poison");
  EXPECT_EQ(BasicVisuals::ELEMENT_IMPACT.at("lightning"), "energy-impact");
  // The exact sizes catch an added entry as well as a removed one.
  EXPECT_EQ(BasicVisuals::ELEMENT_IMPACT.size(), 7u);
  EXPECT_EQ(BasicVisuals::KIND_IMPACT.size(), 4u);
  EXPECT_EQ(BasicVisuals::TRAINING.at("arcane-ray"),
            std::make_pair(std::string("arcane-ray"), std::string("arcane-impact")));
  // Keys match exactly, so "Holy" is not found although "holy" is. Using count leaves the tables
  // unchanged.
  for (const char* unknown : {"", "water", "Holy"}) {
    EXPECT_EQ(BasicVisuals::ELEMENT_IMPACT.count(unknown), 0u) << unknown;
    EXPECT_EQ(BasicVisuals::KIND_IMPACT.count(unknown), 0u) << unknown;
    EXPECT_EQ(BasicVisuals::TRAINING.count(unknown), 0u) << unknown;
  }
  EXPECT_STREQ(CombatVisuals::ATTACKER_SQUARE, "/game-assets/topdown-fx/attacker-square.webp");
}

TEST(EffectTables, Banners) {
  EXPECT_EQ(LevelUpVisual::LEVEL, (LevelUpVisual::Banner{LevelUpVisual::URL, 128}));
  EXPECT_EQ(LevelUpVisual::URL, "/game-assets/overhead/level-up.webp");
  // Stops the test on a wrong size, because the loop below indexes four entries.
  ASSERT_EQ(LevelUpVisual::SKILLS.size(), 4u);
  const char* order[] = {"melee", "magic", "distance", "shield"};
  // Both order and address matter: each address is built from the skill at that position, for
  // example skill-up-melee.webp for the first.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(LevelUpVisual::SKILLS[i].skill, order[i]);
    EXPECT_EQ(LevelUpVisual::SKILLS[i].banner.url,
              std::string("/game-assets/overhead/skill-up-") + order[i] + ".webp");
    EXPECT_EQ(LevelUpVisual::SKILLS[i].banner.frameWidth, 166);
  }
}

}  // namespace
}  // namespace orvek
