/*
 * Checks how artwork is decoded from a path that may end in a "#dye=" recipe, and how decoded
 * bitmaps are kept in a shared cache with a byte budget. The tests put small flat PNGs into a
 * content store, and install() gives the updater through which the paths are read. The cache and
 * its budget are static and outlive a test, so the fixture clears them around each one.
 */
#include "game/art/OutfitMaterial.h"

#include <gtest/gtest.h>

#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"
#include "game/support/content_store.h"
#include "support/error_of.h"
#include "support/flat_image.h"

namespace orvek {
namespace {

using ::test::failure;

using testing_support::flatPng;

class OutfitMaterialTest : public ::testing::Test {
 protected:
  void SetUp() override { OutfitMaterial::clearSharedForTesting(); }
  void TearDown() override {
    OutfitMaterial::clearSharedForTesting();
    // The budget belongs to the whole process, so the small one set by the cache test must not
    // reach the next test.
    OutfitMaterial::setBudgetForTesting(0);
  }
  test::ContentStore store;
};

TEST_F(OutfitMaterialTest, SplitsAtTheFirstMarker) {
  const auto a = OutfitMaterial::split("/a/b.png");
  EXPECT_EQ(a.base, "/a/b.png");
  EXPECT_EQ(a.suffix, "");
  const auto b = OutfitMaterial::split("/a/b.png#dye=1,2,3#dye=4");
  EXPECT_EQ(b.base, "/a/b.png");
  // A second marker is ordinary recipe text. The suffix keeps its marker, so base and suffix
  // joined give the whole path again.
  EXPECT_EQ(b.recipe, "1,2,3#dye=4");
  EXPECT_EQ(b.suffix, "#dye=1,2,3#dye=4");
}

TEST_F(OutfitMaterialTest, DecodesAndDyes) {
  // Opaque pixels: the bitmap keeps them premultiplied, which is exact only at full alpha.
  store.put("/art/coat.png", flatPng(4, 3, 0xFFC80A14u));  // red 200
  store.put("/art/white.png", flatPng(2, 2, 0xFF808080u));
  store.put("/art/text.png", {'n', 'o', 'p', 'e'});
  auto updater = store.install();

  auto plain = OutfitMaterial::decode(updater, "/art/coat.png");
  ASSERT_EQ(plain->getWidth(), 4);
  EXPECT_EQ(static_cast<uint32_t>(plain->getPixel(1, 1)), 0xFFC80A14u);

  // Saturation 0 at brightness 1: grey of the red channel.
  auto grey = OutfitMaterial::decode(updater, "/art/coat.png#dye=120,0,1");
  EXPECT_EQ(static_cast<uint32_t>(grey->getPixel(3, 2)), 0xFFC8C8C8u);
  // Saturation 0 at brightness 2: red 128 and up turns white.
  auto white = OutfitMaterial::decode(updater, "/art/white.png#dye=0,0,2");
  EXPECT_EQ(static_cast<uint32_t>(white->getPixel(0, 0)), 0xFFFFFFFFu);
  // Hue 0, saturation 0 and brightness 2 are within range.
  EXPECT_NO_THROW(OutfitMaterial::decode(updater, "/art/coat.png#dye=0,0,2"));

  const droid::Rect part(1, 1, 3, 3);
  // Right and bottom of the rectangle are exclusive, so 1 to 3 is two pixels each way.
  auto cut = OutfitMaterial::decode(updater, "/art/coat.png#dye=0,1,1", &part);
  ASSERT_EQ(cut->getWidth(), 2);
  ASSERT_EQ(cut->getHeight(), 2);
  // Hue 0 at full saturation and brightness 1 keeps the red of 200 (C8) and takes green and blue
  // to 0.
  EXPECT_EQ(static_cast<uint32_t>(cut->getPixel(0, 0)), 0xFFC80000u);

  const std::string recipe = "Invalid material recipe", colour = "Invalid material colour";
  // A recipe of the wrong shape, empty or with a trailing comma, has another message than three
  // numbers of which one is out of range.
  EXPECT_EQ(failure<droid::IllegalArgumentException>(
                [&] { OutfitMaterial::decode(updater, "/art/coat.png#dye="); }),
            recipe);
  EXPECT_EQ(failure<droid::IllegalArgumentException>(
                [&] { OutfitMaterial::decode(updater, "/art/coat.png#dye=1,1,1,"); }),
            recipe);
  // Hue ends below 360, and brightness must be above 0, whereas hue 0 and saturation 0 passed
  // earlier.
  EXPECT_EQ(failure<droid::IllegalArgumentException>(
                [&] { OutfitMaterial::decode(updater, "/art/coat.png#dye=360,1,1"); }),
            colour);
  EXPECT_EQ(failure<droid::IllegalArgumentException>(
                [&] { OutfitMaterial::decode(updater, "/art/coat.png#dye=0,1,0"); }),
            colour);
  // The same unreadable bytes fail with a different exception type on the plain path and on the
  // dyed one with a part. Both messages name the file without its recipe.
  EXPECT_EQ(failure<droid::IllegalStateException>(
                [&] { OutfitMaterial::decode(updater, "/art/text.png"); }),
            "Unreadable artwork: /art/text.png");
  EXPECT_EQ(failure<droid::IOException>(
                [&] { OutfitMaterial::decode(updater, "/art/text.png#dye=0,1,1", &part); }),
            "Unreadable artwork: /art/text.png");
  // The text of this exception is left open; the check is just that a missing file does fail.
  EXPECT_NE(failure<droid::FileNotFoundException>(
                [&] { OutfitMaterial::decode(updater, "/art/none.png"); }),
            "<no failure>");
}

TEST_F(OutfitMaterialTest, SharedCacheKeysAndBudget) {
  // Scaled budget: 64 bytes stand for one MiB.
  constexpr int64_t MiB = 64;
  // Bitmaps take four bytes a pixel: 800 pixels are 3200 bytes, which is 50 * 64.
  OutfitMaterial::setBudgetForTesting(256 * MiB);
  // Five pictures of 50 "MiB" (800 pixels), one of 10 (160) and one of 300 (4800).
  for (int i = 0; i < 5; ++i)
    store.put("/p/" + std::to_string(i) + ".png", flatPng(40, 20, 0xFF000000u | i));
  store.put("/p/small.png", flatPng(16, 10, 0xFFFFFFFFu));
  store.put("/p/huge.png", flatPng(80, 60, 0xFF102030u));
  auto updater = store.install();

  auto plain = OutfitMaterial::shared(updater, "/p/0.png");
  // The cache key is the resolved file path followed by the recipe suffix, so a plain picture is
  // found under its path alone.
  EXPECT_TRUE(OutfitMaterial::sharedHolds(updater->file("/p/0.png").getPath()));
  // Compares pointers: the second call hands out the same bitmap, not an equal one.
  EXPECT_EQ(OutfitMaterial::shared(updater, "/p/0.png"), plain);
  // Another recipe is another entry that shares nothing.
  auto dyed = OutfitMaterial::shared(updater, "/p/0.png#dye=10,1,1");
  EXPECT_NE(dyed, plain);
  EXPECT_TRUE(OutfitMaterial::sharedHolds(updater->file("/p/0.png").getPath() + "#dye=10,1,1"));
  EXPECT_EQ(OutfitMaterial::sharedCount(), 2u);
  // Left in place, the dyed copy's 50 would bring the next five pictures to 300, beyond the budget
  // of 256, and one would be dropped too early.
  OutfitMaterial::clearSharedForTesting();

  for (int i = 0; i < 5; ++i) OutfitMaterial::shared(updater, "/p/" + std::to_string(i) + ".png");
  EXPECT_EQ(OutfitMaterial::sharedBytes(), 250 * MiB);
  OutfitMaterial::shared(updater, "/p/0.png");  // a hit: now the most recent
  OutfitMaterial::shared(updater, "/p/small.png");
  // Adding 10 to 250 passes 256, so the least recently used picture goes: 250 + 10 - 50 = 210.
  // That is number 1, because the hit just before moved number 0 to the front.
  EXPECT_EQ(OutfitMaterial::sharedBytes(), 210 * MiB);
  EXPECT_FALSE(OutfitMaterial::sharedHolds(updater->file("/p/1.png").getPath()));
  EXPECT_TRUE(OutfitMaterial::sharedHolds(updater->file("/p/0.png").getPath()));
  OutfitMaterial::shared(updater, "/p/huge.png");
  // A picture larger than the whole budget pushes out all the others but is itself kept, so the
  // total may exceed the budget while one entry remains.
  EXPECT_EQ(OutfitMaterial::sharedCount(), 1u);
  EXPECT_EQ(OutfitMaterial::sharedBytes(), 300 * MiB);
  EXPECT_TRUE(OutfitMaterial::sharedHolds(updater->file("/p/huge.png").getPath()));

  // A failing call adds nothing.
  EXPECT_THROW(OutfitMaterial::shared(updater, "/p/small.png#dye=x,1,1"),
               droid::NumberFormatException);
  EXPECT_EQ(OutfitMaterial::sharedCount(), 1u);
}

}  // namespace
}  // namespace orvek
