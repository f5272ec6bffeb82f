/*
 * Checks the skin that the widgets draw from: its unit of length, the typefaces it loads and the
 * colours of its kinds. A skin made from an activity works out its unit anew from the surface
 * density and the HUD scale, while a copy made with at() keeps a fixed one. Copies share the art
 * and the typeface cache with their source, so a font loaded through one is found through the
 * other.
 */
#include "game/ui/CartoonSkin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/content/resources.h"
#include "droid/lang/exceptions.h"
#include "game/core/activity_fixture.h"

namespace orvek {
namespace {

class CartoonSkinTest : public test::ActivityTest {
 protected:
  void TearDown() override {
    // The density set in the unit test lives outside the fixture. Restoring it here also covers a
    // test that stops early at an ASSERT.
    droid::detail::resources().setSurface(1280, 720, 1.0f);
    ActivityTest::TearDown();
  }
};

TEST_F(CartoonSkinTest, LoadsThePackagedSkin) {
  const CartoonSkin skin(activity.get());
  EXPECT_EQ(static_cast<uint32_t>(skin.palette.cream), 0xFFFBF3DAu);
  ASSERT_NE(skin.frameArt, nullptr);
  ASSERT_NE(skin.ribbonArt, nullptr);
  EXPECT_GT(skin.frameArt->getWidth(), 180);
  EXPECT_GT(skin.ribbonArt->getWidth(), 240);
  // Fonts are loaded on first use, not by the constructor.
  EXPECT_TRUE(skin.typefaces->empty());
}

TEST_F(CartoonSkinTest, UnitsFollowTheHudScaleExceptInFixedCopies) {
  const CartoonSkin skin(activity.get());
  droid::detail::resources().setSurface(1280, 720, 1.5f);
  activity->hudScale = 1.25f;
  // Density 1.5 * HUD scale 1.25 = 1.875, though both were set after the skin was built. u()
  // rounds to whole pixels: 18.75 gives 19.
  EXPECT_FLOAT_EQ(skin.unit(), 1.875f);
  EXPECT_EQ(skin.u(10), 19);
  const auto fixed = skin.at(2);
  EXPECT_FLOAT_EQ(fixed->unit(), 2.0f);
  activity->hudScale = 0.5f;
  EXPECT_FLOAT_EQ(skin.unit(), 0.75f);
  EXPECT_FLOAT_EQ(fixed->unit(), 2.0f);
  EXPECT_EQ(fixed->u(10.3f), 21);
  const CartoonSkin half(skin, 1.5f);
  // 3 * 1.5 = 4.5 rounds up to 5.
  EXPECT_EQ(half.u(3), 5);
  EXPECT_EQ(half.u(14), 21);
  EXPECT_EQ(fixed->frameArt, skin.frameArt);
  EXPECT_EQ(fixed->palette.ink, skin.palette.ink);
  activity->hudScale = 1.0f;
}

TEST_F(CartoonSkinTest, OneTypefacePerFamilyAndWeightSharedByCopies) {
  CartoonSkin skin(activity.get());
  const auto bold = skin.typeface(CartoonSkin::NUNITO, 800);
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(skin.text(800), bold);
  EXPECT_NE(skin.text(700), bold);
  const auto copy = skin.at(3);
  EXPECT_EQ(copy->text(800), bold);
  const auto heavy = copy->typeface(CartoonSkin::LUCKIEST, 900);
  ASSERT_NE(heavy, nullptr);
  EXPECT_EQ(skin.typefaces->count("Luckiest Guy/900"), 1u);
  EXPECT_EQ(skin.typefaces->at("Luckiest Guy/900"), heavy);
  // Nunito at 800 and 700 and Luckiest Guy at 900; asking for 800 again, even through the copy,
  // added nothing.
  EXPECT_EQ(skin.typefaces->size(), 3u);
  EXPECT_NE(skin.title(), nullptr);
  EXPECT_EQ(skin.typefaces->count("Luckiest Guy/400"), 1u);
  for (const char* family : {"Roboto", "nunito", ""}) {
    try {
      skin.typeface(family, 400);
      ADD_FAILURE() << family;
    } catch (const droid::IllegalStateException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Fonte sem arquivo no pacote: ") + family);
    }
  }
  // title() added the fourth entry, and the refused families left none behind.
  EXPECT_EQ(skin.typefaces->size(), 4u);
}

TEST(CartoonSkinStatics, KindsFontFilesAndEnabledColours) {
  EXPECT_EQ(CartoonSkin::fontFile("Nunito"), "fonts/Nunito-variable.ttf");
  EXPECT_EQ(CartoonSkin::fontFile("Luckiest Guy"), "fonts/LuckiestGuy-Regular.ttf");
  EXPECT_TRUE(CartoonSkin::stops(CartoonSkin::Kind::Base).empty());
  // One stop for each of the three colours of Red; Base has two colours and no stops.
  EXPECT_EQ(CartoonSkin::stops(CartoonSkin::Kind::Red), (std::vector<float>{0, 0.55f, 1}));
  const auto list = CartoonSkin::enabledColors(static_cast<int>(0xFF102030u));
  // A state set without the enabled attribute gets 55 % alpha: 0.55 * 255 gives 140, or 0x8C.
  EXPECT_EQ(static_cast<uint32_t>(list->getColorForState({}, 0)), 0x8C102030u);
  EXPECT_EQ(static_cast<uint32_t>(list->getColorForState({0x0101009E}, 0)), 0xFF102030u);
  // A disabled view's state set lacks the enabled attribute.
  EXPECT_EQ(static_cast<uint32_t>(list->getColorForState({0x010100A7}, 0)), 0x8C102030u);
}

TEST_F(CartoonSkinTest, KindColoursComeFromThePalette) {
  const CartoonSkin skin(activity.get());
  EXPECT_EQ(skin.colors(CartoonSkin::Kind::Base),
            (std::vector<int>{skin.palette.cream, static_cast<int>(0xFFF1E3BDu)}));
  EXPECT_EQ(skin.colors(CartoonSkin::Kind::Gold)[1], skin.palette.gold);
  EXPECT_EQ(skin.colors(CartoonSkin::Kind::Red),
            (std::vector<int>{static_cast<int>(0xFFFF7A62u), skin.palette.red,
                              static_cast<int>(0xFFA92B1Cu)}));
}

}  // namespace
}  // namespace orvek
