// The windows that cover the world's labels, as a set of pixels the names
// pass asks of every piece it draws: a coarse grid over the windows' box
// answers most points at once (no window on the square, or one window over
// the whole square), and only a point on a square that a window's edge
// crosses is put to the windows one by one.
#pragma once

#include <cstdint>
#include <vector>

#include "droid/graphics/geometry.h"

namespace orvek {

class CoverGrid {
 public:
  // The windows from now on, in view pixels; storage is kept from call to
  // call.
  void assign(const std::vector<droid::Rect>& rects);
  void clear();
  bool empty() const { return rects_.empty(); }
  const std::vector<droid::Rect>& rects() const { return rects_; }
  // Whether one of the windows holds the pixel (droid::Rect::contains).
  bool covers(int x, int y) const;

  // Squares of 2^kShift pixels a side at first; a wider box takes larger
  // squares, at most kCells of them.
  static constexpr int kShift = 4;
  static constexpr long long kCells = 1 << 14;

 private:
  enum : std::uint8_t { kOpen = 0, kWhole = 1, kEdge = 2 };
  bool anyHolds(int x, int y) const;

  std::vector<droid::Rect> rects_;
  std::vector<std::uint8_t> cells_;
  // The box of the non-empty windows (right and bottom past their last
  // pixel), the square's side as a shift, and the grid's columns.
  long long left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  int shift_ = kShift;
  long long columns_ = 0;
};

}  // namespace orvek
