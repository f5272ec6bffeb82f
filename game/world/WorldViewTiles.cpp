// The tile and light passes of the world view: the tilesets of the world
// document, the terrain's tile list in drawing order, one quad per visible
// tile (animation, flips, gates, the faded layer) and the day-cycle overlay.
#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/world/WorldView.h"
#include "game/world/WorldViewRecords.h"

namespace orvek {

namespace {

// The edge is used as a divisor, so zero or a negative number is refused here; a missing key
// counts as 16.
int edgeOf(const droid::JSONObject& object, const char* key) {
  const int edge = intOf(object, key, 16);
  if (edge <= 0) throw droid::ArithmeticException("/ by zero");
  return edge;
}

// Light kinds of a tileset's tiles, by local id.
void readLights(const std::unordered_map<int, droid::JSONObject>& tiles,
                std::unordered_map<int, int>& lights) {
  // A tile without a light gets no entry, which tileLight answers as -1.
  for (const auto& [id, tile] : tiles) {
    const std::optional<std::string> kind =
        Daylight::tileLightKind(tile.optJSONArray("properties"));
    if (kind) lights[id] = Daylight::kindIndex(*kind);
  }
}

}  // namespace

// An explicit region for the tile wins, from a list by position or from an object by the id as
// text. Otherwise the place follows from the grid: with tiles of 16 and 8 columns, local id 19 is
// column 3, row 2, so x 48 and y 32.
TileRegion tileRegion(const droid::JSONObject& definition, const droid::JSONObject& runtime,
                      int localId, int textureWidth) {
  droid::JSONArray entry(nullptr);
  const droid::Obj regions = runtime ? runtime.opt("regions") : droid::Obj();
  if (const auto* list = std::get_if<droid::JSONArray>(&regions)) {
    if (localId >= 0 && localId < list->length()) entry = list->optJSONArray(localId);
  } else if (const auto* named = std::get_if<droid::JSONObject>(&regions)) {
    entry = named->optJSONArray(std::to_string(localId));
  }
  if (entry) {
    const int size = edgeOf(runtime, "tileSize");
    return TileRegion{intOf(entry, 0, 0), intOf(entry, 1, 0), size};
  }
  const int size = edgeOf(definition, "tilewidth");
  int columns = intOf(definition, "columns", textureWidth / size);
  // A texture narrower than one tile gives 0 columns, which would divide by zero below.
  if (columns <= 0) columns = 1;
  return TileRegion{size * (localId % columns), size * (localId / columns), size};
}

// Borders and objects match by prefix, the ground only by its exact name. Any other layer gets
// 3000, the rank from which splitPoint counts a tile as drawn after the ground pass.
int WorldView::rank(const std::string& layer) {
  if (layer == "chao") return 0;
  if (layer.rfind("borda", 0) == 0) return 1000;
  if (layer.rfind("objetos", 0) == 0) return 2000;
  return 3000;
}

// Fills the sheets and answers how many of their tiles are animated. It has to be done before the
// first lookup, since sheetIndex_ and the tile arts keep pointers into sheets_, which growing or
// sorting would spoil.
unsigned long long WorldView::loadSheets() {
  const droid::JSONObject tilesets = Json::object(world_, "tilesets");
  const droid::JSONObject definitions = Json::object(tilesets, "tilesetData");
  for (const droid::JSONObject& entry : Json::list(Json::array(tilesets, "tilesets"))) {
    Sheet sheet;
    sheet.tileset = entry;
    sheet.firstgid = entry.optLong("firstgid", 0);
    const std::string slug = entry.optString("slug", "");
    sheet.data = definitions.optJSONObject(slug);
    if (!sheet.data) sheet.data = droid::JSONObject();
    sheet.tilecount = entry.optLong("tilecount", sheet.data.optLong("tilecount", 0));
    const droid::JSONObject runtime = Json::object(entry, "runtime");
    sheet.url = runtime.optString("url", "/assets/tilesets/" + slug + ".webp");
    for (const droid::JSONObject& tile : Json::list(Json::array(sheet.data, "tiles"))) {
      sheet.tiles[intOf(tile, "id", 0)] = tile;
    }
    readLights(sheet.tiles, sheet.lights);
    sheets_.push_back(std::move(sheet));
  }
  // Lookups take the first sheet whose range holds the id, so where ranges overlap the lowest
  // firstgid wins, and among equal ones the first in the document.
  std::stable_sort(sheets_.begin(), sheets_.end(),
                   [](const Sheet& a, const Sheet& b) { return a.firstgid < b.firstgid; });
  unsigned long long animated = 0;
  for (const Sheet& sheet : sheets_) {
    for (const auto& [id, tile] : sheet.tiles) {
      const droid::JSONArray frames = tile.optJSONArray("animation");
      if (frames && frames.length() > 0) ++animated;
    }
  }
  return animated;
}

// Expects an id without its flip bits. The range is half open: firstgid 1 with 64 tiles holds 1 to
// 64, and 65 belongs to the next sheet. An id in no sheet throws and is not remembered.
WorldView::Sheet* WorldView::sheetOf(long long gid) {
  if (const auto hit = sheetIndex_.find(gid); hit != sheetIndex_.end()) return hit->second;
  for (Sheet& sheet : sheets_) {
    if (sheet.firstgid <= gid && gid < sheet.firstgid + sheet.tilecount) {
      sheetIndex_.emplace(gid, &sheet);
      return &sheet;
    }
  }
  throw droid::IllegalStateException("Tile sem definição: " + std::to_string(gid));
}

// Takes the raw gid and masks it itself, unlike sheetOf. The answer is the kind's index, or -1 for
// a tile without a light.
int WorldView::tileLight(long long gid) const {
  const long long id = gid & kTileIdMask;
  for (const Sheet& sheet : sheets_) {
    if (sheet.firstgid <= id && id < sheet.firstgid + sheet.tilecount) {
      const auto light = sheet.lights.find(static_cast<int>(id - sheet.firstgid));
      return light == sheet.lights.end() ? -1 : light->second;
    }
  }
  throw droid::IllegalStateException("Tile sem definição: " + std::to_string(id));
}

const WorldView::TileArt* WorldView::tileArt(long long gid) {
  if (const auto hit = tileArts_.find(gid); hit != tileArts_.end()) return &hit->second;
  const Sheet* sheet = sheetOf(gid);
  // Waits for the image on the first use of a tile, because the region may depend on the texture's
  // width. Later calls answer from tileArts_ above.
  const std::shared_ptr<Texture> texture = textureNow(sheet->url);
  const droid::JSONObject runtime = Json::object(sheet->tileset, "runtime");
  const int local = static_cast<int>(gid - sheet->firstgid);
  TileArt art;
  art.sheet = sheet;
  art.region = tileRegion(sheet->data, runtime, local, texture->width);
  if (const auto tile = sheet->tiles.find(local); tile != sheet->tiles.end()) {
    for (const droid::JSONObject& frame : Json::list(Json::array(tile->second, "animation"))) {
      const int duration = intOf(frame, "duration", 100);
      art.durations.push_back(duration);
      art.frames.push_back(
          tileRegion(sheet->data, runtime, intOf(frame, "tileid", 0), texture->width));
      art.cycle += duration;
    }
  }
  return &tileArts_.emplace(gid, std::move(art)).first->second;
}

// Finds the frame by taking durations off the time within the cycle. With 100, 200 and 100, a time
// of 1350 leaves 150 of the 400; after the first frame 50 remain, so the second shows. If the
// durations are all zero, the loop runs out of frames and the still region is used.
const TileRegion& WorldView::frameAt(const TileArt& art, long long now) {
  if (art.durations.empty()) return art.region;
  long long t = now % std::max(art.cycle, 1);
  t -= art.durations[0];
  size_t i = 0;
  while (t >= 0) {
    ++i;
    if (i >= art.frames.size()) return art.region;
    t -= art.durations[i];
  }
  return art.frames[i];
}

// Builds the sorted rows and their draw records side by side, and replaces the view's lists only
// at the end, so a tile without a definition throws while the old terrain is still whole.
void WorldView::buildTileList(const droid::JSONObject& map) {
  std::vector<droid::JSONObject> list = Json::list(Json::array(map, "tiles"));
  std::vector<std::pair<long long, size_t>> order;
  order.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const droid::JSONObject& t = list[i];
    // 64 bits: no floor number can overflow the key.
    order.emplace_back(
        static_cast<long long>(rank(t.optString("layer", ""))) - 10000LL * intOf(t, "floor", 0), i);
  }
  // Tiles of the same floor and rank must keep the map's order, which decides what covers what.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<droid::JSONObject> sorted;
  std::vector<TileDraw> draws;
  sorted.reserve(list.size());
  draws.reserve(list.size());
  std::unordered_set<std::string> urls;
  for (const auto& [key, index] : order) {
    const droid::JSONObject& t = list[index];
    TileDraw d;
    d.x = intOf(t, "x", 0);
    d.y = intOf(t, "y", 0);
    d.floor = intOf(t, "floor", 0);
    d.layer = t.optString("layer", "");
    d.rank = rank(d.layer);
    d.gid = t.optLong("gid", 0);
    d.opacity = static_cast<float>(t.optDouble("opacity", 1));
    if (const droid::JSONObject gate = t.optJSONObject("gate")) {
      d.gate = true;
      d.open = gate.getBoolean("open");
      d.ground = intAt(gate, "ground");
      d.height = intAt(gate, "height");
    }
    urls.insert(sheetOf(d.gid & kTileIdMask)->url);
    sorted.push_back(t);
    draws.push_back(std::move(d));
  }
  // Each image is requested once, ahead of drawing, so that tileArt has less to wait for.
  for (const std::string& url : urls) prefetch(url);
  terrainTiles_ = std::move(sorted);
  tileDraws_ = std::move(draws);
  terrainKey_ = map.optString("terrainKey", "");
}

// Counts the animated tiles drawn and the changes of frame. The last place is kept per gid, so
// many tiles of one gid count one change between them. Going through uint32_t keeps a negative y
// from spilling into the half that holds x.
void WorldView::recordAnimatedUv(long long gid, int x, int y) {
  ++visibleCount_;
  const long long packed = static_cast<long long>(
      static_cast<unsigned long long>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(y));
  // Looked up first: an emplace would allocate its node on every call.
  const auto at = lastUv_.find(gid);
  if (at == lastUv_.end()) {
    lastUv_.emplace(gid, packed);
  } else if (at->second != packed) {
    ++transitionCount_;
    at->second = packed;
  }
}

void WorldView::tile(const TileDraw& draw, long long now, const std::string& fadedLayer) {
  const float size = tileSize.load(), ox = cameraX.load(), oy = cameraY.load();
  const float px = static_cast<float>(draw.x) * size + ox;
  const float py = static_cast<float>(draw.y) * size + oy;
  float progress = 1;
  if (draw.gate) {
    // Asked before the culling, so gates outside the view are followed too. A gate that has
    // finished opening is not drawn.
    progress = gateMotion_.progress(draw.x, draw.y, draw.layer, draw.open, now);
    if (draw.open && progress >= 1) return;
  }
  if (px + size < 0 || py + size < 0 || px > static_cast<float>(getWidth()) ||
      py > static_cast<float>(getHeight())) {
    return;
  }
  const long long id = draw.gid & kTileIdMask;
  // Only after the culling, because the first use of a tile can block on its image.
  const TileArt* art = tileArt(id);
  const TileRegion& s = frameAt(*art, now);
  const std::shared_ptr<Texture> sheet = texture(art->sheet->url);
  const float alpha = draw.opacity * (draw.layer == fadedLayer ? 0.7f : 1.0f);
  const uint32_t bits = static_cast<uint32_t>(draw.gid);
  // The top three bits of the gid become flags 1, 2 and 4: 0xA0000005 has bits 31 and 29 set,
  // giving 1 + 4 = 5.
  const int flags = (bits >> 31 & 1) | (bits >> 30 & 1) << 1 | (bits >> 29 & 1) << 2;
  const float u = static_cast<float>(s.x), v = static_cast<float>(s.y);
  const float edge = static_cast<float>(s.size);
  if (draw.gate && progress < 1) {
    const GateMotion::Cut cut = GateMotion::cut(draw.open, progress, draw.ground, draw.height, px,
                                                py, oy, size, u, v, edge, flags);
    // Nothing of the gate is left to show, so it is not counted as an animated tile either.
    if (cut.height <= 0) return;
    quad(sheet, cut.x, cut.y, size, cut.height, cut.sourceX, cut.sourceY, cut.sourceWidth,
         cut.sourceHeight, alpha, flags);
  } else {
    quad(sheet, px, py, size, size, u, v, edge, edge, alpha, flags);
  }
  if (!art->durations.empty()) recordAnimatedUv(id, s.x, s.y);
}

// Relies on the order of buildTileList: before the split lie the higher floor numbers and this
// floor's ground, borders and objects; from it on, this floor's other layers and the lower floor
// numbers. Without such a layer the split is the end of the list.
size_t WorldView::splitPoint(const std::vector<TileDraw>& draws, int floor) {
  for (size_t i = 0; i < draws.size(); ++i) {
    if (draws[i].floor == floor && draws[i].rank >= 3000) return i;
  }
  return draws.size();
}

// The answer must go to upperTiles before the list is rebuilt; together the two passes then draw
// each entry once.
size_t WorldView::groundTiles(long long now, int floor, const std::string& fadedLayer) {
  const size_t split = splitPoint(tileDraws_, floor);
  for (size_t i = 0; i < split; ++i) tile(tileDraws_[i], now, fadedLayer);
  return split;
}

void WorldView::upperTiles(size_t split, long long now, const std::string& fadedLayer) {
  for (size_t i = split; i < tileDraws_.size(); ++i) tile(tileDraws_[i], now, fadedLayer);
}

void WorldView::daylight(const droid::JSONObject& state, const droid::JSONObject& player, PointF at,
                         long long now) {
  const int floor = intOf(player, "floor", 0);
  // The terrain's lights are read again only when the map or the floor has changed, not on every
  // frame.
  if (!dayCycle_.holdsTerrain(terrainKey_, floor)) {
    dayCycle_.terrain(terrainKey_, terrainTiles_, floor,
                      [this](long long gid) { return tileLight(gid); });
  }
  dayCycle_.beginLights();
  if (!GuildScene::spectator(player)) dayCycle_.addPlayer(at.x, at.y);
  // The other players of the floor whose light can reach the view, culled
  // by the cells the actor pass culled by, one light for each place where
  // some of them stand.
  crowdLightsOf(floor, now);
  combatVisuals_->lights(dayCycle_, now, floor);
  const std::shared_ptr<Texture> white = whiteTexture();
  // The overlay goes after the quads already written, so this has to follow the passes it should
  // cover; the new count replaces the old one.
  records_->quadCount =
      dayCycle_.draw(Json::object(state, "daylight"), records_->quads, records_->quadCount,
                     static_cast<int>(white->id), cameraX.load(), cameraY.load(), tileSize.load(),
                     getWidth(), getHeight());
}

}  // namespace orvek
