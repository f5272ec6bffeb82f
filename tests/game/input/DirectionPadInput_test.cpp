// The direction pad's dead zone, axis hysteresis and pointer tracking.
#include "game/input/DirectionPadInput.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace orvek {
namespace {

using Reports = std::vector<std::pair<int, int>>;

TEST(DirectionPadInput, DeadZoneHysteresisAndTracking) {
  Reports reports;
  DirectionPadInput pad([&reports](int dx, int dy) { reports.emplace_back(dx, dy); });
  pad.press(1, 55, 50, 100, 100);  // nx = 0.1: inside the dead zone
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(pad.trackedPointer(), 1);
  pad.press(2, 90, 60, 100, 100);  // a second finger is ignored
  EXPECT_TRUE(reports.empty());
  pad.move(1, 90, 60, 100, 100);
  pad.move(1, 75, 75, 100, 100);  // the diagonal keeps the axis
  pad.move(1, 70, 80, 100, 100);  // the other axis leads by more than 15 %
  pad.move(1, 50, 52, 100, 100);  // back at the centre: kept
  pad.move(2, 10, 50, 100, 100);  // not the tracked pointer
  pad.release(2);
  EXPECT_EQ(reports, (Reports{{1, 0}, {0, 1}}));
  pad.release(1);
  EXPECT_EQ(reports, (Reports{{1, 0}, {0, 1}, {0, 0}}));
  EXPECT_EQ(pad.trackedPointer(), -1);
  pad.cancel();
  EXPECT_EQ(reports.size(), 3u) << "cancel when idle reports nothing";
}

TEST(DirectionPadInput, DirectionsAndDegenerateInput) {
  struct Case {
    float x, y;
    std::pair<int, int> direction;
  } cases[] = {
      {10, 50, {-1, 0}}, {50, 10, {0, -1}}, {50, 95, {0, 1}}, {80, 80, {1, 0}}, {20, 80, {-1, 0}},
  };
  for (const Case& c : cases) {
    Reports reports;
    DirectionPadInput pad([&reports](int dx, int dy) { reports.emplace_back(dx, dy); });
    pad.press(0, c.x, c.y, 100, 100);
    EXPECT_EQ(reports, (Reports{c.direction})) << c.x << "," << c.y;
  }
  Reports reports;
  DirectionPadInput pad([&reports](int dx, int dy) { reports.emplace_back(dx, dy); });
  pad.press(3, 90, 50, 0, 100);  // no size: tracked, nothing chosen
  pad.move(3, 90, 50, 100, 0);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(pad.trackedPointer(), 3);
  pad.cancel();
  pad.update(0, -1);
  pad.update(0, -1);
  pad.cancel();
  EXPECT_EQ(reports, (Reports{{0, -1}, {0, 0}}));
}

}  // namespace
}  // namespace orvek
