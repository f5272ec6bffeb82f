// The HUD's control rectangles, the window size rule and the camera steps.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "droid/lang/exceptions.h"
#include "game/session/NativeHudGeometry.h"
#include "game/ui/NativeWindowGeometry.h"
#include "game/world/Camera.h"

namespace orvek {
namespace {

// Expected values below are rounded to two decimals, such as 471.19 for 471.1875, so the tolerance
// has to absorb up to half a hundredth.
constexpr float EPS = 0.01f;

void expectBounds(const NativeHudGeometry::Bounds& b, float x, float y, float w, float h) {
  EXPECT_NEAR(b.x, x, EPS);
  EXPECT_NEAR(b.y, y, EPS);
  EXPECT_NEAR(b.width, w, EPS);
  EXPECT_NEAR(b.height, h, EPS);
}

// At density 1 unit and scale coincide. The width is fixed at 923 units and the height follows
// from it: 720 / (1280 / 923) = 519.1875. The hotbar then sits centred at (923 - 313) / 2 = 305.
TEST(NativeHudGeometryTest, LandscapeAtDensityOne) {
  const NativeHudGeometry g(1280, 720, 1.0f);
  EXPECT_FALSE(g.portrait);
  EXPECT_FLOAT_EQ(g.unit, 1280.0f / 923.0f);
  EXPECT_FLOAT_EQ(g.scale, g.unit);
  EXPECT_NEAR(g.width, 923, EPS);
  EXPECT_NEAR(g.height, 519.1875, 0.001);
  expectBounds(g.hotbar, 305, 471.19f, 313, 39);
  expectBounds(g.attack, 799, 376.19f, 76, 76);
  expectBounds(g.target, 341.5f, 8, 240, 84);
  expectBounds(g.notice, 305, 445.19f, 313, 22);
  expectBounds(g.joystick, 34, 387.19f, 112, 112);
  // The expected y takes half the 31-unit side (15.5) off a centre line, 185 above the bottom for
  // index 0 and 69 for index 3.
  expectBounds(g.floatingHotkey(0), 923 - 223.5f, 519.1875f - 185 - 15.5f, 31, 31);
  expectBounds(g.floatingHotkey(3), 923 - 223.5f, 519.1875f - 69 - 15.5f, 31, 31);
}

// Same aspect ratio, so the same unit space; only the factors grow. Scale is unit over density:
// 2.0802 / 1.5 = 1.3868.
TEST(NativeHudGeometryTest, LargerScreensKeepTheUnitSpaceLayout) {
  const NativeHudGeometry g(1920, 1080, 1.5f);
  EXPECT_NEAR(g.width, 923, EPS);
  EXPECT_NEAR(g.height, 519.1875, 0.001);
  EXPECT_NEAR(g.unit, 2.0802, 0.0001);
  EXPECT_NEAR(g.scale, 1.3868, 0.0001);
}

// Portrait fixes the width at 470.5 units instead, giving a height of 1280 / (720 / 470.5) =
// 836.44. The target panel isn't centred here, which would put it at 115.25.
TEST(NativeHudGeometryTest, PortraitAtDensityTwo) {
  const NativeHudGeometry g(720, 1280, 2.0f);
  EXPECT_TRUE(g.portrait);
  EXPECT_FLOAT_EQ(g.unit, 720.0f / 470.5f);
  EXPECT_NEAR(g.width, 470.5, EPS);
  EXPECT_NEAR(g.height, 836.44, EPS);
  EXPECT_NEAR(g.scale, 0.7651, 0.0001);
  expectBounds(g.target, 15.25f, 90, 240, 84);
  EXPECT_NEAR(g.hotbar.y, 775.44, EPS);
  // The right-hand buttons stand on B = H - 82.
  expectBounds(g.attack, 470.5f - 124, 754.44f - 143, 76, 76);
  EXPECT_NEAR(g.joystick.y, 836.44 - 241, EPS);
}

TEST(NativeHudGeometryTest, ASquareViewportIsLandscape) {
  EXPECT_FALSE(NativeHudGeometry(800, 800, 1.0f).portrait);
}

TEST(NativeHudGeometryTest, InvalidViewportsThrow) {
  struct Case {
    int w, h;
    float density;
  };
  for (const Case& c : {Case{0, 720, 1}, Case{720, 0, 1}, Case{1280, 720, 0}, Case{1280, 720, -1},
                        Case{-5, 720, 1}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "@" << c.density);
    // Caught by hand because the message is checked as well as the type; ADD_FAILURE lets the
    // remaining cases run.
    try {
      NativeHudGeometry(c.w, c.h, c.density);
      ADD_FAILURE() << "no exception";
    } catch (const droid::IllegalArgumentException& e) {
      EXPECT_STREQ(e.what(), "Invalid HUD viewport");
    }
  }
}

TEST(NativeHudGeometryTest, MapToggleAndControls) {
  for (auto [w, h, d] : {std::tuple{1280, 720, 1.0f}, std::tuple{720, 1280, 2.0f}}) {
    const NativeHudGeometry g(w, h, d);
    expectBounds(g.mapToggleBounds(), g.width - 32, 9, 23, 23);
    // The entries point at the fields of g itself, so they are valid only while g lives.
    const auto controls = g.controls();
    // Fatal on a mismatch, since the fixed indexes below reach 28.
    ASSERT_EQ(controls.size(), 29u);
    ASSERT_EQ(controls.size(), NativeHudGeometry::CONTROL_NAMES.size());
    // A control listed twice would collapse in the set and leave fewer than 29.
    std::set<const NativeHudGeometry::Bounds*> distinct(controls.begin(), controls.end());
    EXPECT_EQ(distinct.size(), 29u);
    // Spot checks of the order against the names.
    EXPECT_EQ(controls[0], &g.profile);
    EXPECT_EQ(controls[9], &g.mail);
    EXPECT_STREQ(NativeHudGeometry::CONTROL_NAMES[9], "mail");
    EXPECT_EQ(controls[22], &g.target);
    EXPECT_EQ(controls[28], &g.shortcuts);
  }
}

TEST(NativeWindowGeometryTest, SizeRule) {
  struct Case {
    float w, h;
    float width, side, top, bottom;
  };
  // Landscape width is the viewport less 28, capped at 850 (700 gives 672, 923 gives 850);
  // portrait takes off 24. A landscape height below 500 lowers top from 47 to 39.
  const Case cases[] = {
      {923, 519.1875f, 850, 30, 47, 29},      // landscape reference
      {700, 480, 672, 30, 39, 29},            // low landscape
      {470.5f, 836.44f, 446.5f, 21, 46, 25},  // portrait reference
      {600, 600, 572, 30, 47, 29},            // square: landscape rule
      {900, 500, 850, 30, 47, 29},            // exactly 500 high
      {900, 499.9f, 850, 30, 39, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const NativeWindowGeometry g(c.w, c.h);
    EXPECT_FLOAT_EQ(g.width, c.width);
    EXPECT_FLOAT_EQ(g.side, c.side);
    EXPECT_FLOAT_EQ(g.top, c.top);
    EXPECT_FLOAT_EQ(g.bottom, c.bottom);
    EXPECT_FLOAT_EQ(g.inset, 15);
  }
}

TEST(CameraTest, StepsAndTileSizes) {
  EXPECT_FLOAT_EQ(Camera::shortSide(1), 9);
  EXPECT_FLOAT_EQ(Camera::shortSide(4), 15);
  // Step 2 spans 11 tiles along the shorter side, so swapping width and height leaves the tile
  // size unchanged.
  EXPECT_FLOAT_EQ(Camera::tileSize(1280, 720, 2), 720.0f / 11.0f);
  EXPECT_FLOAT_EQ(Camera::tileSize(720, 1280, 2), 720.0f / 11.0f);
  EXPECT_FLOAT_EQ(Camera::tileSize(1280, 720, 4), 48);
  // 0 and 5 sit just outside the accepted range of 1 to 4.
  for (int step : {0, 5, -1}) {
    SCOPED_TRACE(step);
    try {
      Camera::shortSide(step);
      ADD_FAILURE() << "no exception";
    } catch (const droid::IllegalArgumentException& e) {
      EXPECT_STREQ(e.what(), "Câmera de 1× a 4×.");
    }
    EXPECT_THROW(Camera::tileSize(1280, 720, step), droid::IllegalArgumentException);
  }
}

}  // namespace
}  // namespace orvek
