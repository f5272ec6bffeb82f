// The tile and light passes of the world view. Until the terrain, its
// tilesets and the day cycle exist these passes draw nothing: there are no
// sheets, the tile list stays empty and the scene is unlit.
#include "game/world/WorldView.h"

namespace orvek {

unsigned long long WorldView::loadSheets() { return 0; }

void WorldView::buildTileList(const droid::JSONObject& map) {
  terrainTiles.clear();
  terrainKey = map.optString("terrainKey");
}

size_t WorldView::groundTiles(long long, int, const std::string&) { return 0; }

void WorldView::upperTiles(size_t, long long, const std::string&) {}

void WorldView::daylight(const droid::JSONObject&, const droid::JSONObject&, PointF, long long) {}

}  // namespace orvek
