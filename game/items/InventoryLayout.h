#pragma once
// The inventory window's arithmetic, free of views: the window's measures for
// a screen, the next scale of a fitting pass, the grid's columns, spacing and
// rows, the category tab an item belongs to, and the figures of a frame-time
// trace. Static operations only.

#include <functional>
#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class InventoryLayout {
 public:
  InventoryLayout() = delete;

  // The measures of one inventory on a W x H content root: `hu` turns HUD
  // units into pixels, and `band` is the hotbar's band in pixels (see
  // hotbarBand), kept free in the portrait layout only.
  struct Frame {
    bool portrait = false;
    bool beside = false;
    bool portraitLayout = false;
    int baseWidth = 0;
    int maxHeight = 0;
    int hotbarBand = 0;
  };
  static Frame frame(int width, int height, bool beside, const std::function<int(float)>& hu,
                     int band);
  // The pixels from the hotbar's top edge to the screen's bottom edge:
  // floor((screen height − hotbar top) × unit + 0.5), both in HUD units and
  // `unit` the HUD unit in pixels.
  static int hotbarBand(float screenUnits, float hotbarTop, float unit);

  // The scale of the next build after one of `height` pixels that did not
  // fit under `maxHeight` (which is at least 1).
  static float shrink(float scale, int height, int maxHeight);

  // Grid columns for a content width: (width − allowance + gap) / (cell +
  // gap), at least 1.
  static int columns(int width, int cell, int gap, int allowance);
  // The right margin between cells: (width − allowance − cell × columns) /
  // (columns − 1), 0 for a single column.
  static int spacing(int width, int allowance, int cell, int columns);
  // The cell counts of the rows of `cells` cells in `columns` columns.
  static std::vector<int> rows(int cells, int columns);

  // The tab an item is listed on: "equipment" with a "slot", "rune" for
  // kind "upgrade", else its "kind".
  static std::string category(const droid::JSONObject& item);

  // What a closed window reports of its sampled frame times.
  struct Trace {
    int frames = 0;
    int slow = 0;
    int janky = 0;
    float worst = 0;
    float p90 = 0;
    float budget = 0;
  };
  // The frame budget in milliseconds: 1000 / refresh, or 1000 for a rate of
  // 1 Hz or less (or one that is not a number).
  static float budget(float refreshHz);
  // The figures of the first `count` samples (at least 1).
  static Trace trace(const float* samples, int count, float refreshHz);
};

}  // namespace orvek
