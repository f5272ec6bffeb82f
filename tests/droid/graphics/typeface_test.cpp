/*
 * Checks how a typeface is picked: a family is loaded from assets or a file, a requested weight
 * and style choose one of its faces, and what no face offers is faked. A typeface keeps the weight
 * that was asked for apart from the weight of the face found, which its impl holds, so many checks
 * read both. The default family is process-wide state set by initialize; the fixture sets it
 * before each of its tests, while the tests outside the fixture do without it or bring their own
 * files.
 */
#include "droid/graphics/typeface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "droid/content/assets.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "droid/lang/exceptions.h"
#include "support/error_of.h"

namespace droid {
namespace {

const char* kAssets = ORVEK_SOURCE_DIR "/assets";

using ::test::errorOf;

class TypefaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With no fallback fonts the results do not depend on the fonts of the machine.
    detail::setFallbackFontsForTesting({});
    Typeface::initialize(assets);
  }
  AssetManager assets{kAssets};
};

TEST(TypefaceBeforeInit, EveryDefaultPathFails) {
  // Before any font is loaded: in a process of its own, whatever the tests
  // before this one loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each path that leads to the default family gives the same message, also a null typeface, which
  // stands for the default. The asset font has one face of weight 400, so its bold reports 700 and
  // is faked.
  EXPECT_EXIT(
      {
        const std::string msg =
            "Typeface::initialize não foi chamado (fontes Roboto não carregadas)";
        EXPECT_EQ(errorOf([] { Typeface::defaultFromStyle(0); }), msg);
        EXPECT_EQ(errorOf([] { Typeface::create("sans-serif", 0); }), msg);
        EXPECT_EQ(errorOf([] { Typeface::create(std::shared_ptr<Typeface>(), 1); }), msg);
        // A font asset works without the default family.
        AssetManager assets(kAssets);
        auto t = Typeface::createFromAsset(assets, "fonts/LuckiestGuy-Regular.ttf");
        EXPECT_EQ(t->weight, 400);
        auto bold = Typeface::create(t, 1);
        EXPECT_EQ(bold->weight, 700);
        EXPECT_TRUE(bold->impl->fakeBold);
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(TypefaceTest, StylesAndWeightsPickFaces) {
  // Asking for the style a typeface already has gives back the same object; another style makes a
  // new one, even where a ready bold exists.
  EXPECT_EQ(Typeface::create(Typeface::DEFAULT, 0), Typeface::DEFAULT);
  auto bold = Typeface::create(Typeface::DEFAULT, 1);
  EXPECT_NE(bold, Typeface::DEFAULT_BOLD);
  EXPECT_EQ(bold->weight, 700);
  EXPECT_EQ(bold->impl->weight, 700);
  EXPECT_FALSE(bold->impl->fakeBold);

  // Bold adds 300 to the base weight: 500 becomes 800, and 900 becomes 1200, capped at 1000. The
  // heaviest face is 900, which is already bold, so nothing is faked on top.
  EXPECT_EQ(Typeface::create("sans-serif-medium", 1)->weight, 800);
  auto black = Typeface::create("sans-serif-black", 1);
  EXPECT_EQ(black->weight, 1000);
  EXPECT_EQ(black->impl->weight, 900);
  EXPECT_FALSE(black->impl->fakeBold);
  EXPECT_EQ(Typeface::create("", 0)->familyName, "sans-serif");
  EXPECT_EQ(Typeface::create("sans-serif-thin", 0)->impl->weight, 100);

  EXPECT_EQ(Typeface::create(Typeface::DEFAULT, 1000, false)->impl->weight, 900);
  auto thin = Typeface::create(Typeface::DEFAULT, 0, false);
  // A weight of 0 is accepted but raised to 1, and the nearest face is the one of 100.
  EXPECT_EQ(thin->weight, 1);
  EXPECT_EQ(thin->impl->weight, 100);
  // 550 is as far from 500 as from 600, and 450 from 400 as from 500; ties go to the lighter face.
  EXPECT_EQ(Typeface::create(Typeface::DEFAULT, 550, false)->impl->weight, 500);
  EXPECT_EQ(Typeface::create(Typeface::DEFAULT, 450, false)->impl->weight, 400);
  auto italic = Typeface::create(Typeface::DEFAULT, 700, true);
  EXPECT_EQ(italic->impl->weight, 700);
  // The family has a face of 700 but no slanted one, so just the slant is faked. Style 3 is bold,
  // 1, and italic, 2, together.
  EXPECT_TRUE(italic->impl->fakeItalic);
  EXPECT_FALSE(italic->impl->fakeBold);
  EXPECT_EQ(italic->style, 3);

  for (int w : {1001, -1}) {
    EXPECT_EQ(errorOf([w] { Typeface::create(Typeface::DEFAULT, w, false); }),
              "weight is out of range of [0, 1000] (too high)");
  }
  EXPECT_EQ(Typeface::defaultFromStyle(1), Typeface::DEFAULT_BOLD);
  // The bold default is one shared object, while each request for italic builds its own, so
  // pointers cannot be used to compare such typefaces.
  EXPECT_NE(Typeface::defaultFromStyle(2), Typeface::defaultFromStyle(2));
  EXPECT_EQ(Typeface::SERIF->familyName, "serif");
}

TEST_F(TypefaceTest, AssetsShareTheirFamily) {
  auto a = Typeface::createFromAsset(assets, "fonts/LuckiestGuy-Regular.ttf");
  auto b = Typeface::createFromAsset(assets, "fonts/LuckiestGuy-Regular.ttf");
  EXPECT_NE(a, b);
  // Two typefaces for one path are separate objects over one loaded family, so the font is not
  // held twice.
  EXPECT_EQ(a->impl->family, b->impl->family);
  EXPECT_EQ(a->familyName, "fonts/LuckiestGuy-Regular.ttf");

  // The variable Roboto is the default family once initialised.
  auto r = Typeface::createFromAsset(assets, "fonts/Roboto-variable.ttf");
  EXPECT_EQ(r->impl->family, Typeface::DEFAULT->impl->family);
  EXPECT_EQ(r->weight, 400);
  EXPECT_EQ(r->style, 0);

  EXPECT_EQ(errorOf([&] { Typeface::createFromAsset(assets, "fonts/nada.ttf"); }),
            "Font asset not found fonts/nada.ttf");
  EXPECT_EQ(errorOf([] { Typeface::createFromFile("/nonexistent/x.ttf"); }),
            "Font asset not found /nonexistent/x.ttf");
}

TEST_F(TypefaceTest, VariableFontWithoutInstancesUsesItsWeightAxis) {
  auto n = Typeface::createFromAsset(assets, "fonts/Nunito-variable.ttf");
  const auto& faces = n->impl->family->faces;
  // One face for each hundred: (1000 - 200) / 100 + 1 = 9.
  ASSERT_EQ(faces.size(), 9u);  // 200 .. 1000 on the axis
  EXPECT_EQ(faces.front().weight, 200);
  EXPECT_EQ(faces.back().weight, 1000);
  auto heavy = Typeface::create(n, 800, false);
  EXPECT_EQ(heavy->impl->weight, 800);
  EXPECT_FALSE(heavy->impl->fakeBold);
  // The two faces come from one file, and their ids must differ, or glyphs of one weight could be
  // mistaken for those of the other.
  EXPECT_NE(heavy->impl->face->uniqueId(), n->impl->face->uniqueId());
}

TEST_F(TypefaceTest, StaticInstancesOfAVariableFont) {
  // The process id in the name keeps test processes running side by side out of each other's
  // directory.
  auto dir = std::filesystem::temp_directory_path() / ("tf-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto copy = [&](const char* from, const char* to) {
    std::filesystem::copy_file(std::string(kAssets) + "/fonts/" + from, dir / to,
                               std::filesystem::copy_options::overwrite_existing);
  };
  copy("Roboto-variable.ttf", "Demo-variable.ttf");
  copy("Roboto-400.ttf", "Demo-400.ttf");
  copy("Roboto-700.ttf", "Demo-700.ttf");
  auto t = Typeface::createFromFile((dir / "Demo-variable.ttf").string());
  // The files with a weight in their name beside the variable one are its faces, in place of steps
  // along the axis. A request for 500 then takes 400, which is 100 away, over 700, which is 200
  // away.
  EXPECT_EQ(t->impl->family->faces.size(), 2u);
  EXPECT_EQ(Typeface::create(t, 500, false)->impl->weight, 400);
  EXPECT_EQ(Typeface::create(t, 700, false)->impl->weight, 700);

  // Invalid bytes fail with the font's name; the next call tries again.
  std::ofstream(dir / "bad.ttf") << "not a font at all, really";
  // The unnamed stream above closes at the end of its statement, so the bytes are in the file
  // before it is loaded.
  std::string bad = (dir / "bad.ttf").string();
  EXPECT_EQ(errorOf([&] { Typeface::createFromFile(bad); }), "Fonte inválida: " + bad);
  EXPECT_EQ(errorOf([&] { Typeface::createFromFile(bad); }), "Fonte inválida: " + bad);
  // The checks before this go on after a failure, so a failed one does not leave the directory
  // behind.
  std::filesystem::remove_all(dir);
}

TEST(TypefaceInit, MissingRobotoNamesTheTool) {
  AssetManager empty("/nonexistent-assets");
  // The error is due even if an earlier test in the process loaded the real fonts, so a default
  // family already present must not hide the missing files.
  EXPECT_EQ(errorOf([&] { Typeface::initialize(empty); }),
            "assets/fonts/Roboto-100..900.ttf ausentes: gere com tools/make-fonts");
}

TEST(TypefaceCollection, FirstFaceOfACollection) {
  detail::setFallbackFontsForTesting({});
  auto t = Typeface::createFromFile("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  EXPECT_EQ(t->impl->family->faces.size(), 1u);
  EXPECT_EQ(t->weight, 400);
}

}  // namespace
}  // namespace droid

namespace droid {
namespace {

// The fuzz seed: a hand-made font of one square glyph for "a".
TEST(TypefaceTinyFont, LoadsShapesAndMeasures) {
  detail::setFallbackFontsForTesting({});
  auto t = Typeface::createFromFile(ORVEK_SOURCE_DIR "/fuzz/corpus/font_fuzz/tiny.ttf");
  Paint p;
  p.setTypeface(t);
  p.textSize = 10;
  // Each glyph advances 0.6 em, 6 px at size 10.
  EXPECT_EQ(p.measureText("aa"), 12);
  Paint::FontMetricsInt m;
  EXPECT_EQ(p.getFontMetricsInt(&m), 10);
  EXPECT_EQ(m.ascent, -8);
  // The top comes from the glyph's extent, 7 px up, and not from the ascent of 8, so it may lie
  // below the ascent. The square is 5 px wide within its advance of 6.
  EXPECT_EQ(m.top, -7);
  Rect r;
  p.getTextBounds("a", 0, 1, r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, -7);
  EXPECT_EQ(r.right, 5);
  EXPECT_EQ(r.bottom, 0);
}

}  // namespace
}  // namespace droid
