#pragma once
// The world's tilesets, drawn pixel by pixel from the tiles' own recipes:
//   fixture  16-px tiles, 8 columns, 16 tiles: the world tests' tileset
//   campo    32-px tiles, 4 columns, 16 tiles: the local world's tileset
// Local ids are listed with each set; the world documents that use them
// (the world tests' fixture, tools/make-world) name the same ids.

#include <memory>

#include "droid/graphics/bitmap.h"

namespace tilesets {

// 0 grass, 1 grass with flowers, 2 border (a path edge), 3 rock, 4 bush,
// 5 roof ("topo"), 6 and 7 the two water frames, 8 gate bars, 9 torch,
// 10 brazier, 11 wall, 12 path, 13 stone floor, 14 wall top, 15 empty.
std::shared_ptr<droid::Bitmap> fixture();

// 0 grass, 1 flowers, 2 path, 3 wall, 4 door, 5 open door, 6 roof, 7 stair
// down, 8 stair up, 9 stone floor, 10 trunk, 11 tree top, 12 wall top,
// 13 cellar wall, 14 torch, 15 flowers (the second frame of 1).
std::shared_ptr<droid::Bitmap> campo();

}  // namespace tilesets
