// The world map's tile source (chunks rendered on the worker "mapa" and
// cached on the UI thread) and the window's map surface.
#include "game/world/WorldMapView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "droid/content/concurrent.h"
#include "droid/content/looper.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/paint.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/diag/FailureLog.h"
#include "game/net/Updater.h"
#include "game/session/GameContext.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/world/Terrain.h"
#include "game/world/TileRegion.h"

namespace orvek {
namespace {

// A full-size chunk of 256 x 256 pixels takes 262144 bytes, so 48 of them fill this budget.
constexpr int kCacheBytes = 12582912;  // 12 MiB of chunk pixels
// Chunks without a tile are cached at zero bytes, which the byte budget cannot bound; this count
// does.
constexpr int kCacheEntries = 1024;
constexpr int kBackground = static_cast<int>(0xFF0D170Fu);
constexpr int kMarker = static_cast<int>(0xFFEAD8A4u);
constexpr int kMarkerHalo = static_cast<int>(0x72EAD8A4u);
constexpr int kMarkerRim = static_cast<int>(0xFF000000u);
constexpr int kGrab = 1020;
constexpr int kGrabbing = 1021;

// A square of size x size tiles whose first tile is (x, y), drawn at px pixels per tile, so its
// bitmap is size * px pixels a side. draw() picks x and y as multiples of size.
struct Chunk {
  int x = 0;
  int y = 0;
  int size = 0;
  int px = 0;
  int floor = 0;
};

// The tilesets of the world document and every tile square looked up so
// far. Used only by render tasks, which run one at a time on the worker.
class MapArt {
 public:
  struct Tileset {
    long long firstgid = 0;
    long long tilecount = 0;
    std::string url;
    droid::JSONObject data{nullptr};
    droid::JSONObject runtime{nullptr};
    // Null until the first tile of the set is looked up; afterwards shared by every Tile cut from
    // it.
    std::shared_ptr<droid::Bitmap> sheet;
  };
  struct Tile {
    std::shared_ptr<droid::Bitmap> sheet;
    droid::Rect source;
  };

  // Reads JSON alone. Each entry of "tilesets" is joined by its slug with its record in
  // "tilesetData"; a tile count in the entry itself wins over the one in that record.
  MapArt(std::shared_ptr<Updater> updater, const droid::JSONObject& world)
      : updater(std::move(updater)) {
    const droid::JSONObject t = Json::object(world, "tilesets");
    const droid::JSONObject tilesetData = Json::object(t, "tilesetData");
    for (const droid::JSONObject& element : Json::list(Json::array(t, "tilesets"))) {
      Tileset set;
      const std::string slug = element.optString("slug");
      set.data = Json::object(tilesetData, slug);
      set.runtime = Json::object(element, "runtime");
      set.firstgid = element.optLong("firstgid", 0);
      set.tilecount = element.has("tilecount") ? element.optLong("tilecount", 0)
                                               : set.data.optLong("tilecount", 0);
      set.url = set.runtime.has("url") ? set.runtime.optString("url")
                                       : "/assets/tilesets/" + slug + ".webp";
      sets.push_back(std::move(set));
    }
  }

  // The chunk's bitmap; empty when the terrain reports no tile in it.
  std::shared_ptr<droid::Bitmap> render(const Terrain& terrain, const Chunk& chunk) {
    // Bitmap and canvas are made at the first tile the terrain reports, so a chunk without tiles
    // costs no pixel memory and comes back as null.
    std::shared_ptr<droid::Bitmap> bitmap;
    std::unique_ptr<droid::Canvas> canvas;
    droid::Paint paint(droid::Paint::FILTER_BITMAP_FLAG);
    paint.setColor(static_cast<int>(0xFF000000u));
    const droid::Rect area(chunk.x, chunk.y, chunk.x + chunk.size, chunk.y + chunk.size);
    terrain.mapTiles(chunk.floor, area, [&](int x, int y, long long value) {
      if (!canvas) {
        bitmap = droid::Bitmap::createBitmap(chunk.size * chunk.px, chunk.size * chunk.px,
                                             droid::Bitmap::ARGB_8888);
        canvas = std::make_unique<droid::Canvas>(bitmap);
      }
      // The low 28 bits name the tile and the bits above carry its orientation: 0x80000005 is tile
      // 5 mirrored left to right.
      const Tile& tile = lookup(static_cast<uint32_t>(value) & 0x0FFFFFFFu);
      const int left = (x - chunk.x) * chunk.px, top = (y - chunk.y) * chunk.px;
      const droid::Rect d(left, top, left + chunk.px, top + chunk.px);
      const bool h = (value & 0x80000000LL) != 0, v = (value & 0x40000000LL) != 0,
                 diagonal = (value & 0x20000000LL) != 0;
      if (!h && !v && !diagonal) {
        canvas->drawBitmap(*tile.sheet, &tile.source, d, &paint);
        return;
      }
      // The flips below change the canvas matrix; without the restore at the end they would carry
      // over to the tiles drawn after this one.
      const int saved = canvas->save();
      const float cx = left + chunk.px / 2.0f, cy = top + chunk.px / 2.0f;
      canvas->scale(h ? -1.0f : 1.0f, v ? -1.0f : 1.0f, cx, cy);
      // The call made last acts on the tile first. The diagonal case takes (x, y) about the middle
      // to (x, -y) and the quarter turn then gives (y, x), a swap of the axes; the h and v mirrors
      // come after that.
      if (diagonal) {
        canvas->rotate(90, cx, cy);
        canvas->scale(1, -1, cx, cy);
      }
      canvas->drawBitmap(*tile.sheet, &tile.source, d, &paint);
      canvas->restoreToCount(saved);
    });
    return bitmap;
  }

  std::vector<Tileset> sets;
  std::unordered_map<uint32_t, Tile> tiles;
  std::shared_ptr<Updater> updater;

 private:
  // Finds the tileset by number range once and remembers the result. References into an
  // unordered_map survive later insertions, so the caller may keep using the one returned. A tile
  // that no set covers throws, which ends the render and, through renderFailed(), the whole
  // source.
  const Tile& lookup(uint32_t gid) {
    const auto found = tiles.find(gid);
    if (found != tiles.end()) return found->second;
    Tileset* set = nullptr;
    for (Tileset& candidate : sets) {
      // The range is half open: firstgid 1 with 100 tiles covers 1 to 100, and 101 belongs to
      // another set. Where ranges overlap, the first set in document order wins.
      if (candidate.firstgid <= gid && gid < candidate.firstgid + candidate.tilecount) {
        set = &candidate;
        break;
      }
    }
    if (set == nullptr)
      throw droid::IllegalStateException("Tile sem definição: " + std::to_string(gid));
    // The sheet is decoded at the first tile that needs it. A failed decode throws before anything
    // is stored in tiles.
    if (!set->sheet) {
      set->sheet = droid::BitmapFactory::decodeFile(updater->file(set->url).getPath());
      if (!set->sheet) throw droid::IOException(set->url);
    }
    // The region is looked up by the tile's index within its set: gid 105 in a set that starts at
    // 101 is index 4.
    const TileRegion region = tileRegion(
        set->data, set->runtime, static_cast<int>(gid - set->firstgid), set->sheet->getWidth());
    return tiles
        .emplace(gid, Tile{set->sheet, droid::Rect(region.x, region.y, region.x + region.size,
                                                   region.y + region.size)})
        .first->second;
  }
};

droid::Executor& worker() {
  // One worker for every tile source, kept for the life of the process.
  static droid::Executor executor("mapa", 0);
  return executor;
}

// Everything but the render itself happens on the UI thread: draw() requests, and arrived() or
// renderFailed() come back through the main looper, so the cache and the flags need no lock.
// Instances must be owned by a shared_ptr, as create() makes them, or weak_from_this() in load()
// would be empty and the results would be dropped.
class ChunkLayer : public WorldMapTiles, public std::enable_shared_from_this<ChunkLayer> {
 public:
  using Key = std::tuple<int, int, int, int>;  // floor, px, x, y
  // A null bitmap is a valid entry: the chunk was rendered and holds no tile, and keeping it stops
  // draw() from requesting it again.
  struct Cached {
    std::shared_ptr<droid::Bitmap> bitmap;
    int bytes = 0;
    long long used = 0;
  };

  ChunkLayer(GameContext* activity, std::shared_ptr<Terrain> terrain, std::shared_ptr<MapArt> art)
      : activity(activity), terrain(std::move(terrain)), art(std::move(art)) {}

  // Picks a level of detail, walks the chunk grid over the visible part of the bounds, paints what
  // is cached and starts one render for the missing chunk nearest to the centre. The rest follow
  // one by one, as each arrival invalidates the view and leads back here.
  bool draw(droid::Canvas& canvas, droid::View& view, int floor, const droid::Rect& bounds,
            float centreX, float centreY, float scale) override {
    const float s = scale;
    // Written as a negation so that NaN is turned away along with zero and negative scales; the
    // divisions by s below depend on it.
    if (!(s > 0) || !std::isfinite(s)) return true;
    const int width = view.getWidth(), height = view.getHeight();
    const float W = static_cast<float>(width), H = static_cast<float>(height);

    // Level of detail: chunk bitmaps stay at or below 256 x 256 pixels.
    const float k = 1024.0f / static_cast<float>(std::max(width, height));
    // Views longer than 1024 pixels ask for less detail. With a 2048 pixel view and 20 pixels per
    // tile, k is 0.5 and 10 is wanted; px becomes 8, the largest power of two not above it, and
    // size 32.
    const double wanted = k < 1 ? static_cast<double>(s) * k : static_cast<double>(s);
    // The cap keeps the conversion to an integer defined for huge scales.
    const long long K = static_cast<long long>(std::min(wanted, 1e9));
    int px = 1, size = 32;
    if (K > 1) {
      px = 1;
      while (px * 2 <= K && px < 32) px *= 2;
      // Chunks cover fewer tiles as px grows: 32 tiles at 8 pixels, 16 at 16 and 8 at 32 all give
      // 256 pixels a side.
      size = px >= 32 ? 8 : std::min(256 / px, 32);
    }

    // Pixel position of map coordinate 0, so that tile t is drawn at t * s + ox. A view 800 wide
    // centred on 10 at 20 pixels per tile has ox = 200, and 10 lands on pixel 400. Doubles keep
    // large coordinates exact enough.
    const double ox = 0.5 * W - static_cast<double>(centreX) * s;
    const double oy = 0.5 * H - static_cast<double>(centreY) * s;
    // Rounds down to a multiple of size, also below zero: -5 with size 32 gives -32, where
    // truncation would give 0. The grid is fixed to the map, so panning asks for the same keys
    // again.
    const auto grid = [size](double tiles) {
      return static_cast<long long>(std::floor(tiles / size)) * size;
    };
    const long long x0 = grid(std::max(-ox / s, static_cast<double>(bounds.left)));
    const long long y0 = grid(std::max(-oy / s, static_cast<double>(bounds.top)));
    const double endX = std::min((W - ox) / s, static_cast<double>(bounds.right));
    const double endY = std::min((H - oy) / s, static_cast<double>(bounds.bottom));
    // All chunks touched by one draw share a stamp and count as equally recent for the eviction in
    // arrived().
    ++clock;

    bool waits = false;
    bool candidate = false;
    double best = 0;
    Chunk pick;
    for (long long y = y0; static_cast<double>(y) < endY; y += size) {
      for (long long x = x0; static_cast<double>(x) < endX; x += size) {
        // Keys and chunks hold ints, and x + size must not overflow either.
        if (x < INT_MIN || x > INT_MAX - size || y < INT_MIN || y > INT_MAX - size) continue;
        const Key key{floor, px, static_cast<int>(x), static_cast<int>(y)};
        const auto found = cache.find(key);
        if (found != cache.end()) {
          found->second.used = clock;
          if (found->second.bitmap) {
            // Both edges come from the same formula as the neighbour's, so adjoining chunks meet
            // without a gap at fractional scales.
            const droid::RectF dst(static_cast<float>(x * s + ox), static_cast<float>(y * s + oy),
                                   static_cast<float>((x + size) * s + ox),
                                   static_cast<float>((y + size) * s + oy));
            canvas.drawBitmap(*found->second.bitmap, nullptr, dst, nullptr);
          }
          continue;
        }
        // After a failure a missing chunk is no longer waited for, which is what lets draw()
        // return true with holes in the picture.
        if (failed) continue;
        waits = true;
        // While a render is under way the view just registers as waiting; the next chunk is chosen
        // when the result arrives, from where the view is centred by then.
        if (loading) continue;
        const double distance = std::hypot(static_cast<double>(x) + size / 2.0 - centreX,
                                           static_cast<double>(y) + size / 2.0 - centreY);
        if (!candidate || distance < best) {
          candidate = true;
          best = distance;
          pick = Chunk{static_cast<int>(x), static_cast<int>(y), size, px, floor};
        }
      }
    }
    // Keyed by address, so a view that draws repeatedly is entered once, and held weakly, so
    // waiting does not keep a closed window alive.
    if (waits) waiting[&view] = view.weak_from_this();
    if (candidate) {
      loading = true;
      load(pick);
    }
    return !waits;
  }

  // The task shares ownership of the art and the terrain but holds the layer weakly. If the source
  // is dropped during a render, the work finishes and its result is discarded on the UI thread.
  void load(const Chunk& chunk) {
    std::weak_ptr<ChunkLayer> layer = weak_from_this();
    std::shared_ptr<MapArt> artRef = art;
    std::shared_ptr<Terrain> terrainRef = terrain;
    worker().execute([layer, artRef, terrainRef, chunk] {
      droid::Handler handler(droid::Looper::getMainLooper());
      try {
        std::shared_ptr<droid::Bitmap> bitmap = artRef->render(*terrainRef, chunk);
        handler.post([layer, bitmap, chunk] {
          if (auto self = layer.lock()) self->arrived(chunk, bitmap);
        });
      } catch (const std::exception&) {
        // The exception is carried to the UI thread as a pointer, because the flags and the
        // failure log entry are handled there.
        std::exception_ptr failure = std::current_exception();
        handler.post([layer, failure] {
          if (auto self = layer.lock()) self->renderFailed(failure);
        });
      }
    });
  }

  void arrived(const Chunk& chunk, const std::shared_ptr<droid::Bitmap>& bitmap) {
    const int b = bitmap ? bitmap->getWidth() * bitmap->getHeight() * 4 : 0;
    ++clock;
    // The key was absent when the render was requested and a source runs one render at a time, so
    // no entry is replaced here and bytes stays the sum over the cache.
    cache[Key{chunk.floor, chunk.px, chunk.x, chunk.y}] = Cached{bitmap, b, clock};
    bytes += b;
    // Evicts the least recently drawn chunk until both limits hold. The new entry has the highest
    // stamp, so it is the last candidate.
    while (bytes > kCacheBytes || static_cast<int>(cache.size()) > kCacheEntries) {
      auto oldest = cache.begin();
      for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->second.used < oldest->second.used) oldest = it;
      }
      bytes -= oldest->second.bytes;
      cache.erase(oldest);
    }
    // Cleared before the views are woken, or their next draw would request nothing.
    loading = false;
    wakeWaiting();
  }

  void renderFailed(const std::exception_ptr& failure) {
    loading = false;
    failed = true;
    // The map goes dark for the rest of this terrain; the player stays in
    // the world.
    waiting.clear();
    FailureLog::record(activity, "worldMap", failure);
  }

  void wakeWaiting() {
    // The list is taken out first. A view that still misses chunks enters itself again in its next
    // draw, while detached views simply drop out.
    auto views = std::move(waiting);
    waiting.clear();
    for (auto& [address, weak] : views) {
      if (auto view = weak.lock(); view && view->isAttachedToWindow()) view->invalidate();
    }
  }

  GameContext* activity;
  std::shared_ptr<Terrain> terrain;
  std::shared_ptr<MapArt> art;
  std::map<Key, Cached> cache;
  std::map<droid::View*, std::weak_ptr<droid::View>> waiting;
  // A counter of draws and arrivals that orders the cache entries by use; it is not a time.
  long long clock = 0;
  int bytes = 0;
  bool loading = false;
  bool failed = false;
};

// The map surface of the window: drag to pan, wheel and buttons to zoom.
class Surface : public droid::View {
 public:
  // Members are initialised in declaration order, so markerX and markerY must stay declared above
  // centreX and centreY, which start from them. Tile 7 gives 7.5, the middle of the tile.
  Surface(GameContext* activity, std::shared_ptr<WorldMapTiles> tiles, const droid::Rect& bounds,
          int floor, int x, int y)
      : droid::View(activity),
        activity(activity),
        tiles(std::move(tiles)),
        bounds(bounds),
        floor(floor),
        markerX(static_cast<float>(x) + 0.5f),
        markerY(static_cast<float>(y) + 0.5f),
        paint(droid::Paint::ANTI_ALIAS_FLAG | droid::Paint::FILTER_BITMAP_FLAG),
        centreX(markerX),
        centreY(markerY) {
    paint.setColor(kMarkerRim);
    pointerIcon = std::make_shared<int>(kGrab);
  }

  void onSizeChanged(int w, int h, int oldW, int oldH) override {
    droid::View::onSizeChanged(w, h, oldW, oldH);
    if (w <= 0 || h <= 0) return;
    const float bW = static_cast<float>(bounds.right - bounds.left);
    const float bH = static_cast<float>(bounds.bottom - bounds.top);
    // Pixels per tile at zoom 1: the whole map fits, unless that would put more than 128 tiles
    // along the longer side. A 1280 x 640 view over 2048 x 2048 tiles gets 10, not 0.3125, and
    // over 32 x 32 tiles it gets 20.
    base = std::max(static_cast<float>(std::max(w, h)) / 128.0f,
                    std::min(static_cast<float>(h) / bH, static_cast<float>(w) / bW));
    // Zooming in stops at 32 pixels per tile: base 10 allows 3.2. A base above 32 leaves 1 as the
    // sole zoom.
    maxZoom = std::max(32.0f / base, 1.0f);
    zoom = std::min(std::max(zoom, 1.0f), maxZoom);
    clampCentre();
    controls();
  }

  // Keeps the visible part inside the bounds. With bounds 0 to 100 and 40 tiles in view the centre
  // stays within 20 to 80; with 160 in view halfW is 50 and the centre is forced to 50. base must
  // be positive here.
  void clampCentre() {
    const float s = base * zoom;
    const float bW = static_cast<float>(bounds.right - bounds.left);
    const float bH = static_cast<float>(bounds.bottom - bounds.top);
    const float halfW = std::min(static_cast<float>(getWidth()) / s, bW) / 2;
    const float halfH = std::min(static_cast<float>(getHeight()) / s, bH) / 2;
    centreX = std::min(static_cast<float>(bounds.right) - halfW,
                       std::max(static_cast<float>(bounds.left) + halfW, centreX));
    centreY = std::min(static_cast<float>(bounds.bottom) - halfH,
                       std::max(static_cast<float>(bounds.top) + halfH, centreY));
  }

  void controls() {
    if (auto in = zoomIn.lock()) in->setEnabled(maxZoom > zoom);
    if (auto out = zoomOut.lock()) out->setEnabled(zoom > 1);
  }

  // Zooms to z' keeping the map point under (qx, qy) (view pixels) in place.
  void zoomAbout(float next, float qx, float qy) {
    const float s = base * zoom, s2 = base * next;
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    // The map point under qx is centreX + (qx - W / 2) / scale, and the centre moves by the
    // difference between the two scales. In a view 800 wide, going from 10 to 20 pixels per tile
    // at qx = 600 moves it 10 tiles. The clamp may still shift the point near an edge.
    centreX += (qx - W / 2) / s - (qx - W / 2) / s2;
    centreY += (qy - H / 2) / s - (qy - H / 2) / s2;
    zoom = next;
    clampCentre();
    controls();
    invalidate();
  }

  void zoomBy(float factor) {
    if (base <= 0) return;
    zoomAbout(std::min(maxZoom, std::max(1.0f, zoom * factor)), static_cast<float>(getWidth()) / 2,
              static_cast<float>(getHeight()) / 2);
  }

  bool onGenericMotionEvent(droid::MotionEvent& event) override {
    if (event.getActionMasked() != droid::MotionEvent::ACTION_SCROLL) return false;
    const float amount = event.getAxisValue(droid::MotionEvent::AXIS_VSCROLL);
    if (amount == 0) return false;
    if (base <= 0) return true;
    // Only the sign of the scroll counts, and the two factors are inverses, so a step in and a
    // step out cancel unless a limit cuts one short.
    const float factor = amount > 0 ? 1.5f : 2.0f / 3.0f;
    zoomAbout(std::min(maxZoom, std::max(1.0f, zoom * factor)), event.getX(), event.getY());
    return true;
  }

  bool onTouchEvent(droid::MotionEvent& event) override {
    const int action = event.getActionMasked();
    if (action == droid::MotionEvent::ACTION_DOWN) {
      // Keeps a scrolling container around the map from taking over the drag.
      if (auto* parent = getParent()) parent->requestDisallowInterceptTouchEvent(true);
      dragging = true;
      lastX = event.getX();
      lastY = event.getY();
      pointerIcon = std::make_shared<int>(kGrabbing);
      invalidate();
      return true;
    }
    if (action == droid::MotionEvent::ACTION_UP || action == droid::MotionEvent::ACTION_CANCEL) {
      if (auto* parent = getParent()) parent->requestDisallowInterceptTouchEvent(false);
      dragging = false;
      pointerIcon = std::make_shared<int>(kGrab);
      invalidate();
      return true;
    }
    if (action == droid::MotionEvent::ACTION_MOVE) {
      if (!dragging) return false;
      const float x = event.getX(), y = event.getY();
      if (base <= 0) {
        lastX = x;
        lastY = y;
        return true;
      }
      // The old finger position is converted with the old scale and the new one with the clamped
      // scale. With the zoom unchanged, a drag of 30 pixels to the right at 10 pixels per tile
      // moves the centre 3 tiles left.
      const float before = zoom;
      zoom = std::min(std::max(zoom, 1.0f), maxZoom);
      const float sOld = base * before, s = base * zoom;
      const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
      centreX += (lastX - W / 2) / sOld - (x - W / 2) / s;
      centreY += (lastY - H / 2) / sOld - (y - H / 2) / s;
      clampCentre();
      controls();
      invalidate();
      // The last position advances even when the centre was held at an edge, so reversing the drag
      // moves the map at once.
      lastX = x;
      lastY = y;
      return true;
    }
    return droid::View::onTouchEvent(event);
  }

  void onDraw(droid::Canvas& canvas) override {
    canvas.drawColor(kBackground);
    if (base <= 0) return;
    const float s = base * zoom;
    // The result can be ignored, since the source invalidates this view itself when a missing
    // chunk arrives.
    tiles->draw(canvas, *this, floor, bounds, centreX, centreY, s);
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const float mx = 0.5f * W - centreX * s + markerX * s;
    const float my = 0.5f * H - centreY * s + markerY * s;
    const float r = static_cast<float>(activity->dp(5));
    // The circles are painted from the largest to the smallest, 11, 7 and 5 dp, so that each
    // leaves a ring of the one beneath.
    if (dragging) {
      paint.setColor(kMarkerHalo);
      canvas.drawCircle(mx, my, r + static_cast<float>(activity->dp(6)), paint);
    }
    paint.setColor(kMarkerRim);
    canvas.drawCircle(mx, my, r + static_cast<float>(activity->dp(2)), paint);
    paint.setColor(kMarker);
    canvas.drawCircle(mx, my, r, paint);
  }

  GameContext* activity;
  std::shared_ptr<WorldMapTiles> tiles;
  droid::Rect bounds;
  int floor;
  float markerX, markerY;
  // Weak, because the buttons' click handlers own the surface and strong references back would
  // form a cycle.
  std::weak_ptr<droid::View> zoomIn, zoomOut;
  droid::Paint paint;
  float centreX, centreY;
  // Zero until the first layout with a real size; drawing, zooming and dragging test it before
  // they divide by the scale.
  float base = 0;
  float zoom = 1.5f;
  float maxZoom = 1;
  float lastX = 0, lastY = 0;
  bool dragging = false;
};

}  // namespace

std::shared_ptr<WorldMapTiles> WorldMapTiles::create(GameContext* activity,
                                                     const droid::JSONObject& worldDocument,
                                                     const std::shared_ptr<Terrain>& terrain) {
  auto art = std::make_shared<MapArt>(activity->updater, worldDocument);
  return std::make_shared<ChunkLayer>(activity, terrain, std::move(art));
}

std::shared_ptr<droid::View> worldMapView(GameContext* activity,
                                          const std::shared_ptr<WorldMapTiles>& tiles,
                                          const droid::Rect& bounds, int floor, int x, int y) {
  using droid::LayoutParams;
  auto root = activity->col();
  auto frame = std::make_shared<droid::FrameLayout>(activity);

  auto surface = std::make_shared<Surface>(activity, tiles, bounds, floor, x, y);
  surface->contentDescription = activity->t("minimap.accessibility", std::string(), x, y, floor);
  frame->addView(surface, std::make_shared<droid::FrameLayout::LayoutParams>(
                              LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT));

  auto row = activity->row();
  auto in =
      NativeGameplayWindows::button(activity, "+", false, [surface] { surface->zoomBy(1.5f); });
  auto out = NativeGameplayWindows::button(activity, "\u2212", false,
                                           [surface] { surface->zoomBy(2.0f / 3.0f); });
  in->contentDescription = activity->t("worldMap.zoomIn");
  out->contentDescription = activity->t("worldMap.zoomOut");
  in->setPadding(0, 0, 0, activity->dp(4));
  out->setPadding(0, 0, 0, activity->dp(4));
  row->addView(
      in, std::make_shared<droid::LinearLayout::LayoutParams>(activity->dp(44), activity->dp(44)));
  auto outParams =
      std::make_shared<droid::LinearLayout::LayoutParams>(activity->dp(44), activity->dp(44));
  outParams->leftMargin = activity->dp(6);
  row->addView(out, outParams);

  surface->zoomIn = in;
  surface->zoomOut = out;
  // Gives the buttons a state before the first layout; onSizeChanged() sets it again once the real
  // zoom limit is known.
  surface->controls();

  auto rowParams = std::make_shared<droid::FrameLayout::LayoutParams>(
      LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT,
      droid::Gravity::TOP | droid::Gravity::RIGHT);
  rowParams->topMargin = activity->dp(8);
  rowParams->rightMargin = activity->dp(8);
  frame->addView(row, rowParams);

  const float rootHeight = static_cast<float>(activity->contentSize().second);
  root->addView(
      frame, std::make_shared<droid::LinearLayout::LayoutParams>(
                 LayoutParams::MATCH_PARENT, static_cast<int>(std::lroundf(0.58f * rootHeight))));
  return root;
}

// Another implementation of the interface yields the default, empty probe. The fields are read
// without a lock, so this belongs on the UI thread. The map's order makes the keys come out
// sorted, with sizes in step.
WorldMapProbe probe(const WorldMapTiles& tiles) {
  WorldMapProbe out;
  const auto* layer = dynamic_cast<const ChunkLayer*>(&tiles);
  if (layer == nullptr) return out;
  for (const auto& [key, entry] : layer->cache) {
    out.keys.push_back(key);
    out.sizes.push_back(entry.bytes);
  }
  out.bytes = layer->bytes;
  out.waiting = static_cast<int>(layer->waiting.size());
  out.loading = layer->loading;
  out.failed = layer->failed;
  return out;
}

}  // namespace orvek
