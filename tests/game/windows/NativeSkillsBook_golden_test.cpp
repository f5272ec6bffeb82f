// The spells page of the skills book in landscape and the settings window's
// controls tab, both at 1280 x 720 on the real activity, composed by the UI
// host and compared with golden images.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/glyph_cache.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/windows/skills_fixture.h"
#include "support/golden_image.h"

namespace orvek {
namespace {

class SkillsGolden : public test::SkillsTest {
 protected:
  void SetUp() override {
    SkillsTest::SetUp();
    // A glyph drawn for the first time is filled from its outline and later
    // from its mask: each image starts from the same empty cache, whatever
    // ran before it in the process.
    droid::gfx::clearGlyphCache();
    auto backdrop = std::make_shared<droid::FrameLayout>(activity.get());
    backdrop->setBackgroundColor(static_cast<int>(0xFF3C6E47u));
    activity->setContentView(backdrop);
  }
  ::testing::AssertionResult matches(const std::string& name) {
    for (int i = 0; i < 6 && host->needsFrame(); ++i) frame();
    const std::shared_ptr<droid::Bitmap> layer = host->layer();
    if (!layer) return ::testing::AssertionFailure() << "no layer";
    return testing_support::matchesGolden(
        *layer, ORVEK_SOURCE_DIR "/tests/game/windows/golden/" + name + ".png", name);
  }
};

TEST_F(SkillsGolden, TheSpellsPageInLandscape) {
  classSkills(R"([
    {"id": "fogo", "name": "Fireball", "description": "Hurls a ball of fire at the target.",
     "iconIndex": 0, "cooldown": 4, "costs": {"mana": 10}, "targetType": "enemy",
     "components": [{"type": "magical", "multiplier": 1.25, "coefficients": {"wisdom": 0.5}}]},
    {"id": "gelo", "name": "Frost", "iconIndex": 1, "maxSkillLevel": 3},
    {"id": "raio", "name": "Bolt", "iconIndex": 2},
    {"id": "onda", "name": "Wave", "iconIndex": 3, "targetType": "wave", "range": 4},
    {"id": "cura", "name": "Mend", "iconIndex": 4, "support": "heal"},
    {"id": "meteoro", "name": "Meteor", "iconIndex": 5, "requiredLevel": 40}])");
  player(R"({"classId": "mago", "level": 12, "skillPoints": 2,
             "skillRanks": {"fogo": 3, "gelo": 3}})");
  activity->selectedSkill = "fogo";
  activity->skillsTab = "spells";
  NativeSkillsBook::skills(activity.get());
  EXPECT_TRUE(matches("skills_spells"));
}

TEST_F(SkillsGolden, TheControlsTab) {
  NativeSettingsWindow::settings(activity.get(), "controls");
  EXPECT_TRUE(matches("settings_controls"));
}

}  // namespace
}  // namespace orvek
