// The skin boxes with five offers and the season pass as drawn at
// 1280 x 720, composed by the UI host and compared with golden images.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/glyph_cache.h"
#include "game/features/FeatureWindows.h"
#include "game/features/hunts_fixture.h"
#include "support/golden_image.h"

namespace orvek {
namespace {

class FeatureGolden : public test::HuntsTest {
 protected:
  void SetUp() override {
    HuntsTest::SetUp();
    droid::gfx::clearGlyphCache();
    auto backdrop = std::make_shared<droid::FrameLayout>(activity.get());
    backdrop->setBackgroundColor(static_cast<int>(0xFF3C6E47u));
    activity->setContentView(backdrop);
  }
  ::testing::AssertionResult matches(const std::string& name) {
    settle();
    const std::shared_ptr<droid::Bitmap> layer = host->layer();
    if (!layer) return ::testing::AssertionFailure() << "no layer";
    return testing_support::matchesGolden(
        *layer, ORVEK_SOURCE_DIR "/tests/game/features/golden/" + name + ".png", name);
  }
};

TEST_F(FeatureGolden, FiveSkinBoxes) {
  FeatureWindows::survivalFeature(activity.get(), "skinBoxes", droid::JSONObject(R"({
      "balance": 25000000, "shop": "caixas", "ticket": "t",
      "offers": [{"id": 1, "name": "Wooden Box", "cost": 5}, {"id": 2, "name": "Blue Box", "cost": 10},
                 {"id": 3, "name": "Mystic Box", "cost": 20}, {"id": 4, "name": "Golden Box", "cost": 40},
                 {"id": 9, "name": "Box Without Picture", "cost": 1}],
      "received": ["Blue Box"]})"));
  EXPECT_TRUE(matches("skin_boxes"));
}

TEST_F(FeatureGolden, SeasonPass) {
  snapshot(R"({"social": {"pass": {"description": "Season rewards", "rewards": [
      {"id": "pass-1", "level": 1, "gold": 100, "claimed": true},
      {"id": "pass-2", "level": 1, "gold": 250, "eligible": true},
      {"id": "pass-3", "level": 10, "gold": 1500}]}}})");
  FeatureWindows::pass(activity.get());
  EXPECT_TRUE(matches("season_pass"));
}

}  // namespace
}  // namespace orvek
