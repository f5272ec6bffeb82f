#include "game/world/CoverGrid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace orvek {
namespace {

using droid::Rect;

bool anyContains(const std::vector<Rect>& rects, int x, int y) {
  for (const Rect& r : rects)
    if (r.contains(x, y)) return true;
  return false;
}

// The grid answers as the windows one by one do, at every pixel of the box
// around them and a margin past it, and after a second assign over the first.
TEST(CoverGrid, AnswersAsTheWindowsOneByOne) {
  struct Case {
    std::string name;
    std::vector<Rect> rects;
  };
  std::vector<Case> cases = {
      {"none", {}},
      {"only empty windows", {Rect(10, 10, 10, 40), Rect(30, 20, 5, 60)}},
      {"one window off the squares' lines", {Rect(3, 5, 45, 37)}},
      {"one window inside one square", {Rect(17, 18, 20, 21)}},
      {"one pixel", {Rect(31, 31, 32, 32)}},
      {"overlapping, nested and touching",
       {Rect(0, 0, 64, 64), Rect(10, 10, 20, 20), Rect(64, 0, 80, 16), Rect(60, 60, 100, 70)}},
      {"negative places", {Rect(-50, -33, -1, 7), Rect(-7, -7, 9, 9)}},
      {"an empty window among others", {Rect(5, 5, 30, 30), Rect(40, 40, 40, 90)}},
  };
  std::mt19937 random(121);
  for (int k = 0; k < 6; ++k) {
    std::vector<Rect> rects;
    for (int i = 0; i < 12; ++i) {
      const int x = static_cast<int>(random() % 300) - 40, y = static_cast<int>(random() % 200);
      rects.emplace_back(x, y, x + static_cast<int>(random() % 90),
                         y + static_cast<int>(random() % 60));
    }
    cases.push_back({"random " + std::to_string(k), rects});
  }
  CoverGrid grid;
  // Each case follows the one before in the same grid.
  for (const Case& c : cases) {
    grid.assign(c.rects);
    EXPECT_EQ(grid.rects(), c.rects) << c.name;
    for (int y = -80; y < 300; ++y) {
      for (int x = -80; x < 400; ++x) {
        ASSERT_EQ(grid.covers(x, y), anyContains(c.rects, x, y))
            << c.name << " at " << x << "," << y;
      }
    }
  }
  grid.clear();
  EXPECT_TRUE(grid.empty());
  EXPECT_FALSE(grid.covers(10, 10));
}

// A box too wide for squares of the first size takes larger ones, and still
// answers as the windows do at their edges and far from them.
TEST(CoverGrid, AWideBoxTakesLargerSquares) {
  const std::vector<Rect> rects = {Rect(-2000000000, 5, -1999999000, 50),
                                   Rect(100, 100, 2000000000, 101), Rect(7, -3, 13, 1000)};
  CoverGrid grid;
  grid.assign(rects);
  std::vector<std::pair<int, int>> points;
  for (const Rect& r : rects) {
    for (const int x : {r.left - 1, r.left, r.left + 1, r.right - 1, r.right, r.right + 1}) {
      for (const int y : {r.top - 1, r.top, r.top + 1, r.bottom - 1, r.bottom, r.bottom + 1})
        points.emplace_back(x, y);
    }
  }
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i)
    points.emplace_back(static_cast<int>(random()), static_cast<int>(random() % 2000) - 500);
  for (const auto& [x, y] : points)
    ASSERT_EQ(grid.covers(x, y), anyContains(rects, x, y)) << x << "," << y;
}

}  // namespace
}  // namespace orvek
