/*
 * Checks how numeric resource ids become drawables and bitmaps, using the source tree's own res
 * directory and, for corrupt and missing images, a temporary one. Each test builds its own
 * Resources, so no test depends on what another looked up. Error cases go through a helper that
 * turns a thrown RuntimeException into its text, which makes the exact wording part of the checked
 * behaviour.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "droid/content/resources.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"

namespace {

using droid::Locale;
using droid::Resources;

Resources shipped() { return Resources(ORVEK_SOURCE_DIR "/res", Locale("pt-BR")); }

// A call that doesn't throw yields a text no expected message equals, so the comparison fails
// visibly; exceptions of other types pass straight through.
template <class F>
std::string failure(F&& f) {
  try {
    f();
  } catch (const droid::RuntimeException& e) {
    return e.what();
  }
  return "no failure";
}

TEST(ResourcesImagesTest, DrawablesByKindAndDensity) {
  Resources resources = shipped();
  auto knob =
      std::dynamic_pointer_cast<droid::NinePatchDrawable>(resources.getDrawable(0x7f020005));
  ASSERT_TRUE(knob);
  EXPECT_EQ(knob->bitmap->getDensity(), 0);
  EXPECT_FALSE(knob->xDivs.empty());
  auto panel =
      std::dynamic_pointer_cast<droid::NinePatchDrawable>(resources.getDrawable(0x7f020006));
  ASSERT_TRUE(panel);
  // This image lies in plain drawable, the 160 dpi baseline; the fold below lies in drawable-nodpi
  // and so reports 0.
  EXPECT_EQ(panel->bitmap->getDensity(), 160);
  droid::Rect padding;
  EXPECT_TRUE(panel->getPadding(padding));
  auto fold = std::dynamic_pointer_cast<droid::BitmapDrawable>(resources.getDrawable(0x7f020001));
  ASSERT_TRUE(fold);
  EXPECT_EQ(fold->getBitmap()->getDensity(), 0);
}

TEST(ResourcesImagesTest, EveryImageRowDecodes) {
  Resources resources = shipped();
  for (const R::Entry& entry : R::FILES) {
    if (std::string(entry.path).find('#') != std::string::npos) continue;
    std::shared_ptr<droid::Bitmap> bitmap = resources.getBitmap(entry.id);
    ASSERT_TRUE(bitmap) << entry.path;
    EXPECT_GT(bitmap->getWidth(), 2) << entry.path;
    EXPECT_TRUE(resources.getDrawable(entry.id)) << entry.path;
  }
}

TEST(ResourcesImagesTest, EachLookupMakesNewObjects) {
  Resources resources = shipped();
  auto a = std::dynamic_pointer_cast<droid::BitmapDrawable>(resources.getDrawable(0x7f020002));
  auto b = std::dynamic_pointer_cast<droid::BitmapDrawable>(resources.getDrawable(0x7f020002));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_NE(a->getBitmap(), b->getBitmap());
  // Both temporaries live to the end of the statement, so the second bitmap can't reuse the first
  // one's address and unequal pointers mean two objects.
  EXPECT_NE(resources.getBitmap(0x7f020002), resources.getBitmap(0x7f020002));
}

TEST(ResourcesImagesTest, BuiltInColoursGiveColourDrawables) {
  Resources resources = shipped();
  struct Case {
    int id;
    // Unsigned because 0xFFFFFFFF doesn't fit an int and braces reject narrowing; the compare
    // below casts to the signed form.
    unsigned color;
  } cases[] = {{0x0106000b, 0xFFFFFFFFu}, {0x0106000c, 0xFF000000u}, {0x0106000d, 0}};
  for (const Case& c : cases) {
    auto d = std::dynamic_pointer_cast<droid::ColorDrawable>(resources.getDrawable(c.id));
    ASSERT_TRUE(d) << c.id;
    EXPECT_EQ(d->getColor(), static_cast<int>(c.color));
  }
}

TEST(ResourcesImagesTest, WrongIdsAndBrokenFiles) {
  const std::string head = "android.content.res.Resources$NotFoundException: ";
  Resources resources = shipped();
  EXPECT_EQ(failure([&] { resources.getDrawable(0x7f030001); }), head + "Resource ID #0x7f030001");
  EXPECT_EQ(failure([&] { resources.getBitmap(0x7f030002); }), head + "Resource ID #0x7f030002");
  EXPECT_EQ(failure([&] { resources.getDrawable(-1); }), head + "Resource ID #0xffffffff");
  // getDrawable accepts this colour id, but a colour has no bitmap to give.
  EXPECT_EQ(failure([&] { resources.getBitmap(0x0106000b); }), head + "Resource ID #0x0106000b");

  std::string root =
      std::filesystem::temp_directory_path() / ("orvek-res-" + std::to_string(getpid()));
  std::filesystem::create_directories(root + "/drawable-nodpi");
  // The unnamed stream is destroyed at the semicolon, which flushes and closes the file before it
  // is read.
  std::ofstream(root + "/drawable-nodpi/hud_fold.png") << "not an image";
  Resources broken(root, Locale("pt-BR"));
  EXPECT_EQ(failure([&] { broken.getDrawable(0x7f020001); }),
            head + "File res/drawable-nodpi/hud_fold.png from drawable resource ID");
  // For the same corrupt file getBitmap reports just the id, where getDrawable names the path.
  EXPECT_EQ(failure([&] { broken.getBitmap(0x7f020001); }), head + "Resource ID #0x7f020001");
  EXPECT_EQ(failure([&] { broken.getDrawable(0x7f020006); }),  // missing file
            head + "File res/drawable/panel.9.png from drawable resource ID");
  std::filesystem::remove_all(root);
}

TEST(ResourcesImagesTest, DecodeResourceReportsTheSize) {
  Resources resources = shipped();
  droid::BitmapFactory::Options options;
  options.inJustDecodeBounds = true;
  // A bounds-only decode returns null even on success; the size arrives in options.
  EXPECT_EQ(droid::BitmapFactory::decodeResource(resources, 0x7f020001, &options), nullptr);
  EXPECT_EQ(options.outWidth, 48);
  EXPECT_EQ(options.outHeight, 48);
  options.inJustDecodeBounds = false;
  std::shared_ptr<droid::Bitmap> bitmap =
      droid::BitmapFactory::decodeResource(resources, 0x7f020004, &options);
  ASSERT_TRUE(bitmap);
  // The reused options are overwritten: 48 from the first decode becomes 256.
  EXPECT_EQ(options.outWidth, 256);
  EXPECT_TRUE(droid::BitmapFactory::decodeResource(resources, 0x7f020004));
  EXPECT_THROW(droid::BitmapFactory::decodeResource(resources, 0x7f020099),
               droid::RuntimeException);
}

}  // namespace
