// The skin boxes with five offers and the season pass as drawn at
// 1280 x 720, composed by the UI host and compared with golden images.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "game/features/FeatureWindows.h"
#include "game/features/golden_on_grass.h"
#include "game/features/hunts_fixture.h"

namespace orvek {
namespace {

class FeatureGolden : public test::GoldenOnGrass<test::HuntsTest> {
 protected:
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
