/*
 * Computes window measures, grid figures and frame-time statistics from its arguments alone, with
 * no shared state. A caller can take columns first and pass the result to spacing and rows.
 */
#include "game/items/InventoryLayout.h"

#include <algorithm>
#include <cmath>

namespace orvek {

int InventoryLayout::hotbarBand(float screenUnits, float hotbarTop, float unit) {
  return static_cast<int>(std::floor((screenUnits - hotbarTop) * unit + 0.5f));
}

InventoryLayout::Frame InventoryLayout::frame(int width, int height, bool beside,
                                              const std::function<int(float)>& hu, int band) {
  Frame out;
  out.portrait = width < height;
  out.beside = beside;
  out.portraitLayout = out.portrait && !beside;
  const int margin = hu(16);
  if (out.portraitLayout) {
    out.baseWidth = std::min(width - margin, hu(150));
    out.hotbarBand = band;
    out.maxHeight = height - margin - out.hotbarBand;
  } else if (out.portrait) {
    out.baseWidth = width - margin;
    // Beside another window in portrait, the height is capped at 58%: a height of 2000 gives 1160,
    // unless the margin leaves less.
    out.maxHeight = std::min(
        height - margin, static_cast<int>(std::floor(0.58 * static_cast<double>(height) + 0.5)));
  } else {
    out.baseWidth = std::min(width - margin, hu(320));
    out.maxHeight = height - margin;
  }
  return out;
}

float InventoryLayout::shrink(float scale, int height, int maxHeight) {
  // Aims one pixel under the limit to leave room for rounding: scale 2 at height 1200 with a limit
  // of 1001 gives about 1.67.
  return static_cast<float>(maxHeight - 1) / static_cast<float>(height) * scale;
}

int InventoryLayout::columns(int width, int cell, int gap, int allowance) {
  const int step = cell + gap;
  if (step <= 0) return 1;
  // The last cell needs no gap after it, so one gap is added to the width: 320 with cells of 100
  // and gaps of 10 holds 3.
  return std::max(1, (width - allowance + gap) / step);
}

int InventoryLayout::spacing(int width, int allowance, int cell, int columns) {
  return columns > 1 ? (width - allowance - cell * columns) / (columns - 1) : 0;
}

std::vector<int> InventoryLayout::rows(int cells, int columns) {
  std::vector<int> out;
  // A step below 1 would never bring the loop to its end. Ten cells in 4 columns give 4, 4 and 2.
  if (columns < 1) return out;
  for (int start = 0; start < cells; start += columns) {
    out.push_back(std::min(columns, cells - start));
  }
  return out;
}

std::string InventoryLayout::category(const droid::JSONObject& item) {
  if (!item) return std::string();
  if (item.has("slot")) return "equipment";
  const std::string kind = item.optString("kind");
  return kind == "upgrade" ? std::string("rune") : kind;
}

float InventoryLayout::budget(float refreshHz) {
  return refreshHz > 1 ? 1000.0f / refreshHz : 1000.0f;
}

InventoryLayout::Trace InventoryLayout::trace(const float* samples, int count, float refreshHz) {
  Trace out;
  if (count < 1) return out;
  std::vector<float> sorted(samples, samples + count);
  std::sort(sorted.begin(), sorted.end());
  out.frames = count;
  out.budget = budget(refreshHz);
  for (const float sample : sorted) {
    // At 60 Hz the budget is about 16.67 ms: above 17.17 is slow, above 33.83 also janky, so janky
    // frames count in both.
    if (sample > out.budget + 0.5f) ++out.slow;
    if (sample > 2 * out.budget + 0.5f) ++out.janky;
  }
  // For 10 samples the index is floor(8.1) = 8, the ninth smallest.
  out.p90 = sorted[static_cast<size_t>(std::floor((count - 1) * 0.9))];
  out.worst = sorted.back();
  return out;
}

}  // namespace orvek
