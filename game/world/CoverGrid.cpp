/*
 * Sorts the squares of a grid into open, whole and edge when the windows change, so that a point
 * query is mostly one array read. `assign` measures the box of the non-empty windows, picks a
 * square size and marks the squares window by window; `covers` must use the same origin and shift
 * to find its square. Windows that fill a square only together leave it an edge, which the list
 * search still answers correctly.
 */
#include "game/world/CoverGrid.h"

#include <algorithm>

namespace orvek {

void CoverGrid::clear() {
  rects_.clear();
  cells_.clear();
  left_ = top_ = right_ = bottom_ = 0;
  columns_ = 0;
}

void CoverGrid::assign(const std::vector<droid::Rect>& rects) {
  clear();
  // Empty windows stay in the list, so `empty()` can be false while the grid has no columns and
  // `covers` answers false everywhere.
  rects_.assign(rects.begin(), rects.end());
  bool any = false;
  for (const droid::Rect& r : rects_) {
    if (r.isEmpty()) continue;
    if (!any) {
      left_ = r.left, top_ = r.top, right_ = r.right, bottom_ = r.bottom;
      any = true;
      continue;
    }
    left_ = std::min<long long>(left_, r.left);
    top_ = std::min<long long>(top_, r.top);
    right_ = std::max<long long>(right_, r.right);
    bottom_ = std::max<long long>(bottom_, r.bottom);
  }
  if (!any) return;
  shift_ = kShift;
  // Rounds up: 100 pixels at shift 4 give (99 >> 4) + 1 = 7 squares. A 4096 by 2048 box would need
  // 256 * 128 = 32768, over kCells, so shift 5 is taken with 128 * 64 = 8192.
  const auto squares = [&](long long extent) { return ((extent - 1) >> shift_) + 1; };
  while (squares(right_ - left_) * squares(bottom_ - top_) > kCells) ++shift_;
  columns_ = squares(right_ - left_);
  const long long rows = squares(bottom_ - top_);
  cells_.assign(static_cast<size_t>(columns_ * rows), kOpen);
  const long long side = 1LL << shift_;
  for (const droid::Rect& r : rects_) {
    if (r.isEmpty()) continue;
    // The squares the window touches, and of them those it holds whole.
    const long long c0 = (r.left - left_) >> shift_, c1 = (r.right - 1 - left_) >> shift_;
    const long long r0 = (r.top - top_) >> shift_, r1 = (r.bottom - 1 - top_) >> shift_;
    for (long long row = r0; row <= r1; ++row) {
      const long long y0 = top_ + row * side;
      const bool rowWhole = r.top <= y0 && y0 + side <= r.bottom;
      for (long long column = c0; column <= c1; ++column) {
        const long long x0 = left_ + column * side;
        std::uint8_t& cell = cells_[static_cast<size_t>(row * columns_ + column)];
        // Whole overrides any mark and is never lowered, so the order of the windows does not
        // matter.
        if (rowWhole && r.left <= x0 && x0 + side <= r.right) {
          cell = kWhole;
        } else if (cell == kOpen) {
          cell = kEdge;
        }
      }
    }
  }
}

bool CoverGrid::anyHolds(int x, int y) const {
  for (const droid::Rect& r : rects_)
    if (r.contains(x, y)) return true;
  return false;
}

bool CoverGrid::covers(int x, int y) const {
  // Inside the box both offsets are non-negative and the index stays within `cells_`.
  if (columns_ == 0 || x < left_ || x >= right_ || y < top_ || y >= bottom_) return false;
  const long long column = (x - left_) >> shift_, row = (y - top_) >> shift_;
  switch (cells_[static_cast<size_t>(row * columns_ + column)]) {
    case kOpen:
      return false;
    case kWhole:
      return true;
    default:
      return anyHolds(x, y);
  }
}

}  // namespace orvek
