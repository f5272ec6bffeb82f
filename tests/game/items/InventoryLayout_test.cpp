// The inventory window's arithmetic: measures per screen and mode, the fit's
// next scale, grid columns, spacing and rows, tabs, and trace figures.
#include "game/items/InventoryLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orvek {
namespace {

// HUD units at a unit of `scale` pixels, as the activity rounds them.
std::function<int(float)> hud(float scale) {
  return [scale](float x) { return static_cast<int>(std::floor(scale * x + 0.5f)); };
}

TEST(InventoryLayout, MeasuresPerScreenAndMode) {
  struct Case {
    int width, height;
    bool beside;
    float unit;
    int band;
    int baseWidth, maxHeight, hotbarBand;
    bool portraitLayout;
  };
  const float landscape = 1280.0f / 923.0f;
  const float portrait = 720.0f / 470.5f;
  for (const Case& c : {
           Case{1280, 720, false, landscape, 0, 444, 698, 0, false},
           Case{1280, 720, true, landscape, 0, 444, 698, 0, false},
           Case{720, 1280, false, portrait, 93, 230, 1163, 93, true},
           Case{720, 1280, true, portrait, 93, 696, 742, 0, false},
           // A screen narrower than the fixed widths takes what it has.
           Case{300, 200, false, 1.0f, 0, 284, 184, 0, false},
       }) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                 (c.beside ? " beside" : ""));
    const auto frame = InventoryLayout::frame(c.width, c.height, c.beside, hud(c.unit), c.band);
    EXPECT_EQ(frame.baseWidth, c.baseWidth);
    EXPECT_EQ(frame.maxHeight, c.maxHeight);
    EXPECT_EQ(frame.hotbarBand, c.hotbarBand);
    EXPECT_EQ(frame.portraitLayout, c.portraitLayout);
  }
  // The hotbar's band of a 720 x 1280 HUD: 61 units at 1.5303 pixels.
  EXPECT_EQ(InventoryLayout::hotbarBand(836.44f, 775.44f, portrait), 93);
}

TEST(InventoryLayout, GridArithmetic) {
  EXPECT_FLOAT_EQ(InventoryLayout::shrink(1.0f, 770, 698), 697.0f / 770.0f);
  EXPECT_FLOAT_EQ(InventoryLayout::shrink(0.5f, 1000, 500), 0.5f * 499.0f / 1000.0f);
  // 1280 x 720: cells of 61, gaps of 6, an allowance of 39 in 444 pixels.
  EXPECT_EQ(InventoryLayout::columns(444, 61, 6, 39), 6);
  EXPECT_EQ(InventoryLayout::columns(20, 61, 6, 39), 1);
  EXPECT_EQ(InventoryLayout::spacing(444, 39, 61, 6), 7);
  EXPECT_EQ(InventoryLayout::spacing(444, 39, 61, 1), 0);
  struct Rows {
    int cells, columns;
    std::vector<int> rows;
  };
  for (const Rows& c :
       {Rows{10, 4, {4, 4, 2}}, Rows{20, 6, {6, 6, 6, 2}}, Rows{3, 3, {3}}, Rows{0, 4, {}}}) {
    EXPECT_EQ(InventoryLayout::rows(c.cells, c.columns), c.rows) << c.cells << "/" << c.columns;
  }
}

TEST(InventoryLayout, CategoryOfAnItem) {
  struct Case {
    const char* item;
    const char* tab;
  };
  for (const Case& c : {Case{R"({"slot": "weapon", "kind": "rune"})", "equipment"},
                        Case{R"({"kind": "upgrade"})", "rune"}, Case{R"({"kind": "rune"})", "rune"},
                        Case{R"({"kind": "consumable"})", "consumable"},
                        Case{R"({"kind": "material"})", "material"}, Case{"{}", ""}}) {
    EXPECT_EQ(InventoryLayout::category(droid::JSONObject(c.item)), c.tab) << c.item;
  }
}

TEST(InventoryLayout, TraceFigures) {
  EXPECT_FLOAT_EQ(InventoryLayout::budget(60), 1000.0f / 60.0f);
  EXPECT_FLOAT_EQ(InventoryLayout::budget(1), 1000.0f);
  EXPECT_FLOAT_EQ(InventoryLayout::budget(0.5f), 1000.0f);
  EXPECT_FLOAT_EQ(InventoryLayout::budget(std::nanf("")), 1000.0f);
  // Ten samples, out of order: p90 is the ninth smallest.
  const float samples[] = {40, 1, 2, 3, 4, 5, 6, 7, 17.2f, 34};
  const auto trace = InventoryLayout::trace(samples, 10, 60);
  EXPECT_EQ(trace.frames, 10);
  EXPECT_FLOAT_EQ(trace.p90, 34);
  EXPECT_FLOAT_EQ(trace.worst, 40);
  // Over 16.67 + 0.5: 17.2, 34, 40; over 33.33 + 0.5: 34, 40.
  EXPECT_EQ(trace.slow, 3);
  EXPECT_EQ(trace.janky, 2);
}

}  // namespace
}  // namespace orvek
