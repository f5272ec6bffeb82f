// The spells page of the skills book in landscape and the settings window's
// controls tab, both at 1280 x 720 on the real activity, composed by the UI
// host and compared with golden images.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/glyph_cache.h"
#include "game/support/content_store.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/windows/skills_fixture.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

// Each test sets the activity's state, opens a window and compares what the host composes with a
// stored image. Anything that changes the picture, the backdrop included, therefore has to be in
// place before matches runs.
class SkillsGolden : public test::SkillsTest {
 protected:
  void SetUp() override {
    SkillsTest::SetUp();
    // The backdrop is set on the activity, so the base set-up has to come first.
    testing_support::grassBackdrop(*activity);
  }
  ::testing::AssertionResult matches(const std::string& name) {
    return testing_support::windowMatchesGolden(*host, "tests/game/windows/golden", name);
  }
};

// The six skills put different card states into one picture: a chosen skill with a full detail
// panel, one at its top rank, plain ones, a support skill and one locked by level.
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
  // Level 12 is below the 40 that Meteor asks for, so its card is locked. Frost has rank 3 of 3
  // and cannot rise, although two points are free.
  player(R"({"classId": "mago", "level": 12, "skillPoints": 2,
             "skillRanks": {"fogo": 3, "gelo": 3}})");
  // The book takes its selection and its tab from the activity when it is built, so both are set
  // before it opens.
  activity->selectedSkill = "fogo";
  activity->skillsTab = "spells";
  NativeSkillsBook::skills(activity.get());
  EXPECT_TRUE(matches("skills_spells"));
}

TEST_F(SkillsGolden, TheControlsTab) {
  NativeSettingsWindow::settings(activity.get(), "controls");
  EXPECT_TRUE(matches("settings_controls"));
}

// The local world's catalogue as it is served, with its skill icons installed.
class LocalWorldSkillsGolden : public SkillsGolden {
 protected:
  // The store is filled from the generated world's files before it is installed as the updater.
  // Each picture keeps the path it has below the served folder, because that path is its key.
  void configure(MainActivity::Setup& setup) override {
    // The training page's portrait and stat icons, as the served world has them.
    const std::string served = ORVEK_SOURCE_DIR "/tests/server/world/generated";
    store.put(
        "/game-assets/characters/bodies.webp",
        droid::Files::readAllBytes(droid::File(served + "/game-assets/characters/bodies.webp")));
    store.putItemStatArt();
    // The iteration order is unspecified, which does no harm here because each icon is stored
    // under its own file name.
    for (const auto& entry : std::filesystem::directory_iterator(served + "/game-assets/skills")) {
      store.put("/game-assets/skills/" + entry.path().filename().string(),
                droid::Files::readAllBytes(droid::File(entry.path().string())));
    }
    setup.updater = store.install();
  }
  void SetUp() override {
    SkillsGolden::SetUp();
    // The catalogue replaces the hand-written skills of the tests above, so the cards follow the
    // generated world's data.
    activity->setCatalog(droid::JSONObject(droid::Files::readString(
        droid::File(ORVEK_SOURCE_DIR "/tests/server/world/generated/catalog.json"))));
  }
  // The picture of an image view, empty when it shows none.
  static std::shared_ptr<droid::Bitmap> pictureOf(droid::View* view) {
    // A dynamic cast of a null pointer yields null, so a missing view, a view of another kind and
    // a drawable that is not a bitmap all end as an empty picture.
    auto* image = dynamic_cast<droid::ImageView*>(view);
    auto* drawable =
        image ? dynamic_cast<droid::BitmapDrawable*>(image->getDrawable().get()) : nullptr;
    return drawable ? drawable->getBitmap() : nullptr;
  }
  test::ContentStore store;
};

TEST_F(LocalWorldSkillsGolden, EverySpellCardAndTheDetailShowTheSkillsIcon) {
  struct Case {
    const char* classId;
    const char* chosen;
  };
  for (const Case c :
       {Case{"mago", "bola_de_fogo"}, Case{"sacerdote", "cura"}, Case{"ladino", "golpe_sombrio"}}) {
    SCOPED_TRACE(c.classId);
    player(std::string(R"({"classId": ")") + c.classId + R"(", "level": 12, "skillPoints": 2})");
    activity->selectedSkill = c.chosen;
    activity->skillsTab = "spells";
    NativeSkillsBook::skills(activity.get());
    settle();
    droid::GridLayout* cards = grid();
    ASSERT_NE(cards, nullptr);
    // The count is exact: a catalogue that gives one of these classes more or fewer than five
    // spells fails here.
    ASSERT_EQ(cards->getChildCount(), 5);
    for (int i = 0; i < cards->getChildCount(); ++i) {
      auto* tile = dynamic_cast<droid::ViewGroup*>(cards->getChildAt(i));
      ASSERT_NE(tile, nullptr);
      // The icon is expected as the tile's first child; a tile that puts another view before it
      // fails the next check.
      const auto picture = pictureOf(tile->getChildAt(0));
      ASSERT_TRUE(picture) << "card " << i;
      EXPECT_EQ(picture->getWidth(), 64) << "card " << i;
    }
    // The detail panel's glow band holds the chosen skill's icon: a 64-pixel
    // picture outside the grid.
    int outside = 0;
    // The callback returns false for every view, so the search never stops early and serves as a
    // walk over the whole tree. The inner search leaves out pictures that belong to the grid,
    // since the cards' icons are 64 pixels wide as well.
    find(root(), [&](droid::View* v) {
      const auto picture = pictureOf(v);
      if (picture && picture->getWidth() == 64 &&
          !find(cards, [v](droid::View* inside) { return inside == v; }))
        ++outside;
      return false;
    });
    EXPECT_EQ(outside, 1);
    // Only one class has a golden image; the other two are checked through the view tree alone.
    if (std::string(c.classId) == "mago") {
      EXPECT_TRUE(matches("skills_local_world"));
    }
    // The window is closed so that the next class does not start with this one's book open.
    activity->closeDialog();
    advance(0);
  }
}

}  // namespace
}  // namespace orvek
