#pragma once
// The world map: one floor of the current terrain painted from its tile
// values with the art of the world's tilesets.
//
// WorldMapTiles is the tile source: it cuts the floor into square chunks,
// renders the missing chunk nearest to the centre of a view on the worker
// "mapa" (one render at a time per source) and keeps the chunk bitmaps in a
// bounded cache on the UI thread. One source exists per terrain; the
// minimap panel and the world map window share it, and with it the cache
// and the pending render.
//
// worldMapView builds the window's content: a map surface that pans by
// dragging and zooms with the wheel and two buttons, with a marker on the
// player's tile.
//
// A render that fails turns the source off for good: the failure goes to
// the failure log under "worldMap", the chunks already cached keep drawing
// and nothing more is requested.

#include <memory>
#include <tuple>
#include <vector>

#include "droid/data/json.h"
#include "droid/graphics/geometry.h"

namespace droid {
class Canvas;
class View;
}  // namespace droid

namespace orvek {

class GameContext;
class Terrain;

class WorldMapTiles {
 public:
  virtual ~WorldMapTiles() = default;

  // A source over the world document's "tilesets" and the terrain, with an
  // empty cache. Reads no file: sheets are decoded on the worker on first use.
  static std::shared_ptr<WorldMapTiles> create(GameContext* activity,
                                               const droid::JSONObject& worldDocument,
                                               const std::shared_ptr<Terrain>& terrain);

  // UI thread. Paints the cached chunks of the floor that fall inside the
  // view's area, with the map point (centreX, centreY) (tiles) at the
  // area's centre and `scale` pixels per tile. The canvas covers the view
  // with (0, 0) at its top-left; `bounds` (tiles) limits the chunks looked
  // at. A missing chunk is requested (at most one at a time) and the view is
  // invalidated when a result arrives. False while a chunk of the area is
  // still to come; true once everything there is painted or will never be
  // (a source turned off).
  virtual bool draw(droid::Canvas& canvas, droid::View& view, int floor, const droid::Rect& bounds,
                    float centreX, float centreY, float scale) = 0;
};

// The window content: the map surface with its zoom buttons, about
// 0.58 of the game screen high. `bounds` is the floor's non-empty terrain
// bounds; (x, y) the player's tile.
std::shared_ptr<droid::View> worldMapView(GameContext* activity,
                                          const std::shared_ptr<WorldMapTiles>& tiles,
                                          const droid::Rect& bounds, int floor, int x, int y);

// What a tile source holds, for tests and diagnostics.
struct WorldMapProbe {
  // Cached keys (floor, px, x, y) in key order, with their byte counts.
  std::vector<std::tuple<int, int, int, int>> keys;
  std::vector<int> sizes;
  int bytes = 0;
  int waiting = 0;
  bool loading = false;
  bool failed = false;
};
WorldMapProbe probe(const WorldMapTiles& tiles);

}  // namespace orvek
