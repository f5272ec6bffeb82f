// The item lookups of the real game activity: records from the backpack and
// the catalogue, the card's source record, and the item pictures from the
// update store and the packaged pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "droid/app/window.h"
#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/view/view_group.h"
#include "game/art/CharacterArt.h"
#include "game/art/ItemAnimation.h"
#include "game/common/Json.h"
#include "game/core/activity_fixture.h"
#include "game/diag/FailureLog.h"
#include "game/input/PackagedPictures.h"
#include "game/input/test_environment.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/items/Backpack.h"
#include "game/support/content_store.h"

namespace orvek {
namespace {

using droid::JSONObject;

constexpr const char* kCatalog = R"({
  "equipment": [{"id": "espada", "name": "Espada", "description": "Uma lâmina.", "kind": "weapon"}],
  "items": [{"id": "espada", "name": "Escudo"}, {"id": "pocao", "name": "Poção", "kind": "consumable"}],
  "materials": [{"id": "pedra", "name": "Pedra"}]
})";

constexpr const char* kSnapshot = R"({"player": {
  "inventory": [{"id": "inst-1", "baseId": "espada", "quantity": 1, "name": "Espada"},
                {"id": "pocao"}],
  "equipment": {}}})";

// A picture whose every pixel tells where it lies: red = x, green = y.
std::vector<uint8_t> sheet(int width, int height) {
  std::vector<int> pixels(static_cast<size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      pixels[y * width + x] =
          static_cast<int>(0xFF000040u | ((x & 0xFF) << 16) | ((y & 0xFF) << 8));
  }
  auto bitmap = droid::Bitmap::createBitmap(pixels.data(), width, height, droid::Bitmap::ARGB_8888);
  std::vector<uint8_t> png;
  EXPECT_TRUE(bitmap->compressToBytes(droid::Bitmap::PNG, 100, png));
  return png;
}

void writeAsset(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = test::packagedAsset(name);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  droid::Files::write(droid::File(path), bytes);
}

void removeAsset(const std::string& name) { std::filesystem::remove(test::packagedAsset(name)); }

class ItemLookups : public test::ActivityTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.put("/game-assets/items/sheet.png", sheet(16, 8));
    store.put("/game-assets/items/double.png", sheet(16, 8), 2);
    store.put("/game-assets/items/broken.png", {1, 2, 3, 4});
    setup.catalog = JSONObject(kCatalog);
    setup.catalog.put("characters", Json::object(test::catalog(), "characters"));
    setup.snapshot = JSONObject(kSnapshot);
    setup.updater = store.install();
  }
  void TearDown() override {
    PackagedPictures::forgetForTesting();
    ActivityTest::TearDown();
  }

  test::ContentStore store;
};

// --- Records ------------------------------------------------------------------------

TEST_F(ItemLookups, ItemPrefersOwnedRowsThenTheCatalogueInSectionOrder) {
  activity->changeLanguage("en");
  // An owned row with more than its id is translated afresh, not shared.
  const JSONObject owned = activity->commands().item("inst-1");
  EXPECT_EQ(owned.optString("name"), "Sword");
  EXPECT_NE(owned.identity(), activity->commands().backpackIndex()->owned("inst-1").identity());
  // A row with only its id falls through to the catalogue.
  EXPECT_EQ(activity->commands().item("pocao").identity(),
            Json::find(Json::array(activity->catalog, "items"), "pocao").identity());
  // "equipment" comes before "items": the catalogue's own record.
  const JSONObject sword = activity->commands().item("espada");
  EXPECT_EQ(sword.identity(),
            Json::find(Json::array(activity->catalog, "equipment"), "espada").identity());
  EXPECT_EQ(sword.optString("name"), "Sword");
  EXPECT_EQ(activity->commands().item("pedra").optString("id"), "pedra");
  EXPECT_EQ(activity->commands().item("nothing").length(), 0);
}

TEST_F(ItemLookups, BackpackIndexIsRebuiltOnlyForANewInventory) {
  const auto first = activity->commands().backpackIndex();
  EXPECT_EQ(activity->commands().backpackIndex(), first);
  // The id-only row carries nothing.
  EXPECT_EQ(activity->commands().backpack().size(), 1u);
  EXPECT_EQ(activity->commands().pile("espada").optString("id"), "inst-1");
  EXPECT_FALSE(activity->commands().pile("pedra"));
  activity->snapshot = JSONObject(kSnapshot);
  const auto second = activity->commands().backpackIndex();
  EXPECT_NE(second, first);
  EXPECT_EQ(activity->commands().backpackIndex(), second);
}

TEST_F(ItemLookups, SetCatalogTranslatesAndDropsTheCharacterArt) {
  const auto art = activity->characterArt();
  activity->changeLanguage("en");
  JSONObject next(R"({"items": [{"id": "pedra", "name": "Pedra"}]})");
  next.put("characters", Json::object(test::catalog(), "characters"));
  activity->setCatalog(next);
  EXPECT_EQ(activity->commands().item("pedra").optString("name"), "Stone");
  EXPECT_EQ(activity->commands().item("espada").length(), 0);
  EXPECT_EQ(activity->commands()
                .catalogSource(activity->commands().item("pedra"))
                .asObject()
                .optString("name"),
            "Pedra");
  EXPECT_NE(activity->characterArt(), art);
}

TEST_F(ItemLookups, ItemSourceCopiesOwnedRowsAndRestoresCatalogueTexts) {
  activity->changeLanguage("en");
  const JSONObject inventoryRow =
      Json::find(Json::array(activity->player(), "inventory"), "inst-1");
  const JSONObject owned =
      activity->commands().itemSource(activity->commands().item("inst-1"), true);
  EXPECT_EQ(owned.toString(), inventoryRow.toString());
  EXPECT_NE(owned.identity(), inventoryRow.identity());

  // Not owned: the given item with the server's texts of its catalogue kind.
  const JSONObject given = Json::obj("id", "x-9", "baseId", "espada", "name", "Sword", "level", 3);
  const JSONObject source = activity->commands().itemSource(given, false);
  EXPECT_EQ(source.optString("name"), "Espada");
  EXPECT_EQ(source.optString("description"), "Uma lâmina.");
  EXPECT_EQ(source.optInt("level", 0), 3);
  EXPECT_EQ(given.optString("name"), "Sword");

  // A material is an item, but no card source.
  EXPECT_EQ(activity->commands().item("pedra").optString("id"), "pedra");
  try {
    activity->commands().itemSource(activity->commands().item("pedra"), false);
    FAIL() << "a material has no card source";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_EQ(std::string(e.what()), activity->t("main.error.item_source", "pedra"));
    EXPECT_FALSE(e.getCause());
  }
  // inspect makes the same record and lets its failure through.
  EXPECT_THROW(activity->commands().inspect(Json::obj("id", "nothing"), false, "", nullptr,
                                            droid::Runnable()),
               droid::IllegalStateException);
  EXPECT_NO_THROW(activity->commands().inspect(given, true, "weapon", nullptr, droid::Runnable()));
}

TEST(RestoreItemDisplaySource, CopiesTextsAndDescendsIntoObjectsOnly) {
  struct Case {
    const char* target;
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      // "name" is put where the target had none; only the three text keys.
      {R"({"id": "a"})", R"({"name": "N", "kind": "k"})", R"({"id":"a","name":"N"})"},
      // A value that is not a string is left alone.
      {R"({"name": "x"})", R"({"name": 5, "description": "D"})",
       R"({"name":"x","description":"D"})"},
      // Objects both hold are walked; arrays never.
      {R"({"card": {"displayName": "a"}, "rows": [{"name": "r"}]})",
       R"({"card": {"displayName": "b"}, "rows": [{"name": "s"}], "more": {"name": "m"}})",
       R"({"card":{"displayName":"b"},"rows":[{"name":"r"}]})"},
  };
  for (const Case& c : cases) {
    JSONObject target(c.target);
    PlayerCommands::restoreItemDisplaySource(target, JSONObject(c.source));
    EXPECT_EQ(target.toString(), c.expected) << c.source;
  }
}

// --- Pictures -----------------------------------------------------------------------

int pixel(const std::shared_ptr<droid::Bitmap>& bitmap, int x, int y) {
  return bitmap->getPixel(x, y);
}

// A card that cannot be built (here: none of its pictures is served) is
// recorded and opens nothing; the player is not taken out of the world to
// the start-error board.
TEST_F(ItemLookups, ACardThatCannotBeBuiltLeavesThePlayerInTheWorld) {
  auto anchor = std::make_shared<droid::View>(activity.get());
  auto content = std::make_shared<droid::FrameLayout>(activity.get());
  content->addView(anchor, std::make_shared<droid::FrameLayout::LayoutParams>(60, 60, 51));
  activity->setContentView(content);
  frame();
  ASSERT_TRUE(anchor->isAttachedToWindow());
  const size_t windows = host->windows().size();
  activity->commands().inspect(activity->commands().item("espada"), false, "", anchor.get(),
                               droid::Runnable());
  advance(0);
  frame();
  EXPECT_FALSE(NativeItemCard::shown);
  EXPECT_EQ(host->windows().size(), windows);
  EXPECT_EQ(
      anchor->getRootView()->findViewWithTag(droid::Obj(std::string("startError.diagnostic"))),
      nullptr);
  EXPECT_EQ(activity->getWindow()->getDecorView()->findViewWithTag(
                droid::Obj(std::string("startError.diagnostic"))),
            nullptr);
  EXPECT_TRUE(anchor->isAttachedToWindow()) << "the screen the card was asked over was replaced";
  EXPECT_TRUE(waitFor(
      [this] {
        for (const JSONObject& f :
             FailureLog::read(droid::File(activity->getFilesDir(), FailureLog::FILE))) {
          if (f.optString("stage") == "game" &&
              f.optString("error").find("IllegalState") != std::string::npos)
            return true;
        }
        return false;
      },
      5000));
}

TEST_F(ItemLookups, IconsAreCutFromTheSheetAndSharedByEqualKeys) {
  const JSONObject a = Json::obj("id", "a", "icon", "/game-assets/items/sheet.png", "sx", 4, "sy",
                                 2, "frameWidth", 4, "frameHeight", 3);
  const auto first = activity->icon(a);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->getWidth(), 4);
  EXPECT_EQ(first->getHeight(), 3);
  EXPECT_EQ(static_cast<uint32_t>(pixel(first, 0, 0)), 0xFF040240u);
  // Another item of the same picture and frame shares the bitmap.
  EXPECT_EQ(activity->icon(Json::obj("id", "b", "icon", "/game-assets/items/sheet.png", "sx", 4,
                                     "sy", 2, "frameWidth", 4, "frameHeight", 3)),
            first);
  // Only the frame width differs: a second entry.
  const auto wider = activity->icon(Json::obj("id", "a", "icon", "/game-assets/items/sheet.png",
                                              "sx", 4, "sy", 2, "frameWidth", 5, "frameHeight", 3));
  EXPECT_NE(wider, first);
  EXPECT_EQ(wider->getWidth(), 5);
  // The sheet's pixel ratio scales the rectangle.
  const auto doubled = activity->icon(Json::obj("icon", "/game-assets/items/double.png", "sx", 1,
                                                "sy", 1, "frameWidth", 2, "frameHeight", 2));
  EXPECT_EQ(doubled->getWidth(), 4);
  EXPECT_EQ(static_cast<uint32_t>(pixel(doubled, 0, 0)), 0xFF020240u);
}

TEST_F(ItemLookups, ALargerLogicalFrameKeepsThePictureTopLeft) {
  const JSONObject item = JSONObject(
      R"({"id": "a", "url": "/game-assets/items/sheet.png",
          "animation": {"frames": [[3, 1, 4, 2]], "frameWidth": 6, "frameHeight": 5}})");
  const auto bitmap = activity->icon(item);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->getWidth(), 6);
  EXPECT_EQ(bitmap->getHeight(), 5);
  EXPECT_EQ(static_cast<uint32_t>(pixel(bitmap, 0, 0)), 0xFF030140u);
  EXPECT_EQ(static_cast<uint32_t>(pixel(bitmap, 3, 1)), 0xFF060240u);
  EXPECT_EQ(pixel(bitmap, 4, 0), 0);
  EXPECT_EQ(pixel(bitmap, 0, 2), 0);
}

TEST_F(ItemLookups, IconRefusals) {
  // No picture at all, or a negative atlas index even beside an "icon".
  EXPECT_FALSE(activity->icon(Json::obj("id", "a")));
  EXPECT_FALSE(activity->icon(
      Json::obj("id", "a", "iconIndex", -1, "icon", "/game-assets/items/sheet.png")));
  // A path the active set does not list.
  EXPECT_THROW(activity->icon(Json::obj("icon", "/game-assets/items/none.png")),
               droid::JSONException);
  // A file that is no picture.
  try {
    activity->icon(Json::obj("icon", "/game-assets/items/broken.png"));
    FAIL() << "undecodable";
  } catch (const droid::IOException& e) {
    EXPECT_EQ(std::string(e.what()),
              activity->t("main.error.icon", "/game-assets/items/broken.png"));
  }
  // A rectangle outside the picture gives no icon and caches nothing: the
  // next good call decodes.
  EXPECT_FALSE(activity->icon(Json::obj("icon", "/game-assets/items/sheet.png", "sx", 14,
                                        "frameWidth", 4, "frameHeight", 4)));
}

TEST_F(ItemLookups, PackagedPicturesAreReadOnceAndMissingOnesGiveNoIcon) {
  writeAsset("survival-icons.png", sheet(48 * 32, 96));
  writeAsset("treasure/diamond.png", sheet(8, 8));
  PackagedPictures::forgetForTesting();
  const auto cell = activity->icon(Json::obj("id", "c", "iconIndex", 33));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->getWidth(), 48);
  // Column 1, row 1 of the atlas.
  EXPECT_EQ(static_cast<uint32_t>(pixel(cell, 0, 0)), 0xFF303040u);
  EXPECT_EQ(activity->icon(Json::obj("id", "d", "iconIndex", 33)), cell);
  const auto diamond = activity->icon(Json::obj("id", "x", "baseId", "survival-diamond"));
  ASSERT_TRUE(diamond);
  EXPECT_EQ(activity->icon(Json::obj("id", "survival-diamond")), diamond);

  removeAsset("survival-icons.png");
  removeAsset("treasure/diamond.png");
  PackagedPictures::forgetForTesting();
  EXPECT_FALSE(activity->icon(Json::obj("id", "survival-diamond")));
  EXPECT_FALSE(activity->icon(Json::obj("id", "e", "iconIndex", 2)));
  EXPECT_FALSE(activity->icon(Json::obj("id", "e", "iconIndex", 3)));
}

TEST_F(ItemLookups, DrawablesAreStillOrAnimated) {
  const char* path = "/game-assets/items/sheet.png";
  // The sprite wins over a three-frame animation.
  JSONObject sprite(R"({"id": "s", "iconSprite": {"url": "/game-assets/items/sheet.png",
      "sx": 0, "sy": 0, "frameWidth": 2, "frameHeight": 2},
      "animation": {"frames": [[0,0,2,2],[2,0,2,2],[4,0,2,2]], "durationsMs": [1,1,1]}})");
  auto still =
      std::dynamic_pointer_cast<droid::BitmapDrawable>(activity->itemDrawable(sprite, true));
  ASSERT_TRUE(still);
  EXPECT_TRUE(still->getPaint().isFilterBitmap());
  // One frame: still, of that frame's rectangle.
  JSONObject one = Json::obj("id", "o", "icon", path);
  one.put("animation",
          JSONObject(R"({"frames": [[2, 1, 3, 3]], "frameWidth": 3, "frameHeight": 3})"));
  auto single =
      std::dynamic_pointer_cast<droid::BitmapDrawable>(activity->itemDrawable(one, false));
  ASSERT_TRUE(single);
  EXPECT_FALSE(single->getPaint().isFilterBitmap());
  EXPECT_EQ(single->getBitmap()->getWidth(), 3);
  EXPECT_EQ(static_cast<uint32_t>(pixel(single->getBitmap(), 0, 0)), 0xFF020140u);
  // Two frames with their durations: animated.
  JSONObject two = Json::obj("id", "t", "icon", path);
  two.put("animation", JSONObject(R"({"frames": [[0,0,2,2],[2,0,2,2]], "durationsMs": [100, 50],
                                      "frameWidth": 2, "frameHeight": 2,
                                      "loop": false})"));
  auto animated = std::dynamic_pointer_cast<ItemAnimation>(activity->itemDrawable(two, false));
  ASSERT_TRUE(animated);
  EXPECT_EQ(animated->cycleLength(), 150);
  // Durations that do not match the frames.
  two.getJSONObject("animation").put("durationsMs", droid::JSONArray("[100]"));
  try {
    activity->itemDrawable(two, false);
    FAIL() << "durations of another length";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_EQ(std::string(e.what()), activity->t("main.error.icon", "t"));
  }
  EXPECT_FALSE(activity->itemDrawable(Json::obj("id", "n"), false));
}

}  // namespace
}  // namespace orvek

namespace orvek {
namespace {

TEST(PackagedAtlas, HoldsTwoRowsOfThirtyTwoCells) {
  const auto atlas =
      droid::BitmapFactory::decodeFile(ORVEK_SOURCE_DIR "/assets/survival-icons.png");
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->getWidth(), 48 * 32);
  EXPECT_EQ(atlas->getHeight(), 48 * 2);
  // Every cell is drawn: its centre is not transparent.
  for (int index = 0; index < 64; ++index) {
    EXPECT_NE(atlas->getPixel(index % 32 * 48 + 24, index / 32 * 48 + 24) >> 24, 0) << index;
  }
}

}  // namespace
}  // namespace orvek
