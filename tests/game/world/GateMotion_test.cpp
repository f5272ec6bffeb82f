#include "game/world/GateMotion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvek {
namespace {

TEST(GateMotion, ProgressOfAMotionAndItsSettling) {
  GateMotion gates;
  // First sight: settled in whatever state it is asked about.
  EXPECT_EQ(gates.progress(3, 4, "objetos", false, 10000), 1.0f);
  // The change starts a motion: 0, 0.5, 1 at +0, +350, +700 and after.
  EXPECT_EQ(gates.progress(3, 4, "objetos", true, 10100), 0.0f);
  EXPECT_FLOAT_EQ(gates.progress(3, 4, "objetos", true, 10450), 0.5f);
  EXPECT_EQ(gates.progress(3, 4, "objetos", true, 10800), 1.0f);
  EXPECT_EQ(gates.progress(3, 4, "objetos", true, 11200), 1.0f);
  // Asked again after exactly 1000 ms it goes on; after 1001 it is settled.
  GateMotion other;
  other.progress(0, 0, "a", false, 0);
  EXPECT_EQ(other.progress(0, 0, "a", true, 100), 0.0f);
  EXPECT_FLOAT_EQ(other.progress(0, 0, "a", true, 1100), 1.0f);
  EXPECT_EQ(other.progress(0, 0, "a", false, 1200), 0.0f);
  EXPECT_FLOAT_EQ(other.progress(0, 0, "a", false, 1550), 0.5f);
  EXPECT_EQ(other.progress(0, 0, "a", false, 2551), 1.0f);
  // A change during a motion restarts from 0.
  EXPECT_EQ(other.progress(0, 0, "a", true, 2600), 0.0f);
  EXPECT_EQ(other.progress(0, 0, "a", false, 2700), 0.0f);
  // Two layers of one cell move independently.
  other.progress(0, 0, "b", true, 2700);
  EXPECT_FLOAT_EQ(other.progress(0, 0, "a", false, 3050), 0.5f);
  EXPECT_EQ(other.progress(0, 0, "b", true, 3050), 1.0f);
}

TEST(GateMotion, RaisedAndShake) {
  EXPECT_FLOAT_EQ(GateMotion::raised(true, 0.5f), 0.875f);
  EXPECT_FLOAT_EQ(GateMotion::raised(false, 0.5f), 0.875f);
  EXPECT_EQ(GateMotion::raised(true, 0), 1.0f);
  EXPECT_EQ(GateMotion::raised(true, 1), 0.0f);
  EXPECT_EQ(GateMotion::raised(false, 0), 0.0f);
  EXPECT_EQ(GateMotion::raised(false, 1), 1.0f);
  EXPECT_EQ(GateMotion::shake(0, 32), 0.0f);
  EXPECT_EQ(GateMotion::shake(1, 32), 0.0f);
  const float early = std::fabs(GateMotion::shake(1.0f / 28, 32));
  const float late = std::fabs(GateMotion::shake(1 - 1.0f / 28, 32));
  EXPECT_NEAR(early, (1 - 1.0f / 28) * 0.04f * 32, 1e-4);
  EXPECT_GT(early, late);
}

TEST(GateMotion, CutKeepsTheTopAndClipsAtTheGroundRow) {
  // A one-tile gate whose ground row is its own: gone once sunk a whole tile.
  const float tile = 32, originY = 10, y = 3 * tile + originY;
  const GateMotion::Cut sunk = GateMotion::cut(true, 1, 3, 1, 0, y, originY, tile, 0, 0, 16, 0);
  EXPECT_EQ(sunk.height, 0.0f);
  // Half way (raised 0.875): an eighth of the tile is below the ground line.
  const GateMotion::Cut half =
      GateMotion::cut(true, 0.5f, 3, 1, 64, y, originY, tile, 16, 32, 16, 0);
  EXPECT_FLOAT_EQ(half.y, y + 4);
  EXPECT_FLOAT_EQ(half.height, 28);
  EXPECT_FLOAT_EQ(half.x, 64 + GateMotion::shake(0.5f, tile));
  EXPECT_FLOAT_EQ(half.sourceHeight, 14);
  EXPECT_EQ(half.sourceWidth, 16);
  EXPECT_EQ(half.sourceY, 32);
  // Mirrored vertically, the cut takes the other end of the source.
  const GateMotion::Cut flipped =
      GateMotion::cut(true, 0.5f, 3, 1, 0, y, originY, tile, 16, 32, 16, 2);
  EXPECT_FLOAT_EQ(flipped.sourceY, 34);
  // Transposed: the cut runs along x; with a mirror in x it takes the right side.
  const GateMotion::Cut transposed =
      GateMotion::cut(true, 0.5f, 3, 1, 0, y, originY, tile, 16, 32, 16, 4 | 1);
  EXPECT_FLOAT_EQ(transposed.sourceWidth, 14);
  EXPECT_EQ(transposed.sourceHeight, 16);
  EXPECT_FLOAT_EQ(transposed.sourceX, 18);
  // A tall gate standing: the whole tile shows.
  const GateMotion::Cut standing =
      GateMotion::cut(false, 1, 5, 3, 0, y, originY, tile, 0, 0, 16, 0);
  EXPECT_EQ(standing.height, tile);
  EXPECT_EQ(standing.y, y);
}

}  // namespace
}  // namespace orvek
