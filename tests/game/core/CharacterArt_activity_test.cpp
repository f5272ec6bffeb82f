// The activity's character art, and a character view shown through the
// activity on the real UI host.
#include <gtest/gtest.h>

#include <limits>

#include "activity_fixture.h"
#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"
#include "droid/view/view_group.h"
#include "game/art/CharacterArt.h"
#include "game/art/CharacterView.h"
#include "game/art/art_test_support.h"
#include "game/support/content_store.h"

namespace orvek::test {
namespace {

class ActivityCharacterArt : public ActivityTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.put("/game-assets/characters/bodies.webp", encodeWebp(flatSheet(12), 528, 160));
    setup.updater = store.install();
    // Only the characters: the activity's test bundles do not translate the
    // canonical catalogue's creature names.
    setup.catalog = Json::obj("characters", catalog().getJSONObject("characters"));
  }
  ContentStore store;
};

TEST_F(ActivityCharacterArt, OneInstanceFromTheCatalogue) {
  auto art = activity->characterArt();
  ASSERT_TRUE(art);
  EXPECT_EQ(activity->characterArt(), art);
  EXPECT_EQ(art->characterCount(), 12);
  EXPECT_EQ(art->sheetPath(), "/game-assets/characters/bodies.webp");

  auto content = std::make_shared<droid::FrameLayout>(activity.get());
  auto view = std::make_shared<CharacterView>(activity.get(), art, CharacterLook{3, 0, 100, 100});
  content->addView(view, std::make_shared<droid::FrameLayout::LayoutParams>(48, 80));
  activity->setContentView(content);
  frame();
  ASSERT_EQ(view->getWidth(), 48);
  // The standing frame facing south, 48 x 60 (scale 3), somewhere on the surface.
  const uint32_t colour = frameColour(3, 1, 0);
  int count = 0;
  auto layer = host->layer();
  for (int y = 0; y < layer->getHeight(); ++y) {
    for (int x = 0; x < layer->getWidth(); ++x) {
      count += static_cast<uint32_t>(layer->getPixel(x, y)) == colour;
    }
  }
  EXPECT_EQ(count, 48 * 60);
}

class ActivityWithoutCatalogue : public ActivityTest {};

TEST_F(ActivityWithoutCatalogue, ArtFailsOnUseAndIsMadeLater) {
  // Without a catalogue the art cannot be made: the failure reaches the
  // caller and nothing is kept, so a later call tries again.
  EXPECT_THROW(activity->characterArt(), droid::JSONException);
  activity->catalog = catalog();
  EXPECT_EQ(activity->characterArt()->characterCount(), 12);
}

}  // namespace
}  // namespace orvek::test
