#pragma once
// The source square of one tile image inside its tileset texture, and where a
// tileset puts a local tile id: its "runtime" "regions" (an array by local id
// or an object by the id in decimal), else a grid of "tilewidth" squares.

#include "droid/data/json.h"

namespace orvek {

struct TileRegion {
  int x = 0;
  int y = 0;
  int size = 0;
};

// A tile edge ("tileSize" or "tilewidth") of 0 or less throws
// droid::ArithmeticException "/ by zero".
TileRegion tileRegion(const droid::JSONObject& definition, const droid::JSONObject& runtime,
                      int localId, int textureWidth);

}  // namespace orvek
