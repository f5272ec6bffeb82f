// The world map: chunks of a terrain floor rendered on the worker and cached
// on the UI thread, and the window's map surface on the real UI host.
#include "game/world/WorldMapView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/core/activity_fixture.h"
#include "game/diag/FailureLog.h"
#include "game/support/content_store.h"
#include "game/world/Terrain.h"
#include "support/terrain_writer.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

using terrain_writer::Writer;
using Key = std::tuple<int, int, int, int>;

constexpr int kFloor = 7;
// Every colour has full alpha, so a pixel that reads 0 was never painted; the tests tell drawn
// from undrawn that way.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu,
                   kWhite = 0xFFFFFFFFu;
// Serves twice: as the key in the content store and, appended to kLocalWorld, as the path of the
// same sheet on disk.
const std::string kCampo = "/game-assets/world/tilesets/campo.webp";
const std::string kLocalWorld = std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated";

// A 4-px tile whose quadrants differ: red, green over blue, white.
std::vector<uint8_t> quadSheet() {
  auto sheet = droid::Bitmap::createBitmap(4, 4, droid::Bitmap::ARGB_8888);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // The value has its top bit set and does not fit an int, hence the cast here, and the cast
      // back to uint32_t wherever a test reads a pixel.
      const uint32_t c = y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite);
      sheet->setPixel(x, y, static_cast<int>(c));
    }
  }
  // PNG is lossless, so the quadrants come back from decoding with their exact colours and can be
  // compared for equality.
  std::vector<uint8_t> png;
  sheet->compressToBytes(droid::Bitmap::PNG, 100, png);
  return png;
}

droid::JSONObject localWorldDocument() {
  return droid::JSONObject(
      droid::Files::readString(droid::File(kLocalWorld + "/world-document.json")));
}

// Tilesets: gid 1 the quad tile, 2 to 17 the local world's field art, 50 a
// sheet that is no image; gids 18 to 49 and from 51 belong to none.
droid::JSONObject worldDocument() {
  // The art's own tileset data comes from the local world and is spliced into the document below
  // as text. Its first gid there is 2, so picture n of that sheet is gid n + 2.
  const droid::JSONObject campo = Json::object(
      Json::object(Json::object(localWorldDocument(), "tilesets"), "tilesetData"), "campo");
  return droid::JSONObject(R"({"tilesets": {"tilesets": [
      {"firstgid": 1, "slug": "quad", "tilecount": 1, "runtime": {"url": "/maps/quad.png"}},
      {"firstgid": 2, "slug": "campo", "runtime": {"url": ")" +
                           kCampo + R"("}},
      {"firstgid": 50, "slug": "broken", "tilecount": 1, "runtime": {"url": "/maps/broken.png"}}],
    "tilesetData": {"quad": {"tilewidth": 4}, "campo": )" +
                           campo.toString() + "}}}");
}

std::shared_ptr<Terrain> terrainOf(const Writer& w) {
  return std::make_shared<Terrain>("0123456789abcdef0123456789abcdef", w.bytes());
}

class WorldMapTest : public test::ActivityTest {
 protected:
  // The broken sheet is stored like the others, so a render that needs it gets bytes and fails on
  // their content, not on a missing entry.
  void configure(MainActivity::Setup& setup) override {
    store.put("/maps/quad.png", quadSheet());
    store.put("/maps/broken.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    store.put(kCampo, droid::Files::readAllBytes(droid::File(kLocalWorld + kCampo)));
    setup.updater = store.install();
  }
  // The dialog is closed while the fixture still holds the activity and the window's views; the
  // base teardown comes last.
  void TearDown() override {
    activity->closeDialog();
    advance(0);
    ActivityTest::TearDown();
  }

  // Each call makes a new source with an empty cache and no failure, so rows of a table test
  // cannot influence one another.
  std::shared_ptr<WorldMapTiles> source(const Writer& w) {
    return WorldMapTiles::create(activity.get(), worldDocument(), terrainOf(w));
  }
  // A view laid out at the size, and a canvas over a bitmap of that size.
  std::shared_ptr<droid::View> sized(int width, int height) {
    // This view is attached to no host. Only its size matters to a draw, and the caller keeps it
    // alive because draw() takes it by reference.
    auto view = std::make_shared<droid::View>(activity.get());
    view->layout(0, 0, width, height);
    return view;
  }
  // The canvas paints into the bitmap, which is kept beside it so that a test can read the pixels
  // back.
  struct Target {
    std::shared_ptr<droid::Bitmap> bitmap;
    std::unique_ptr<droid::Canvas> canvas;
  };
  static Target target(int width, int height) {
    // The canvas starts null and is made on the next line, since it needs the bitmap already in
    // place.
    Target t{droid::Bitmap::createBitmap(width, height, droid::Bitmap::ARGB_8888), nullptr};
    t.canvas = std::make_unique<droid::Canvas>(t.bitmap);
    return t;
  }
  // Runs the main looper until the source has no render pending.
  static bool settle(const WorldMapTiles& tiles) {
    // The limit runs on the real clock because the worker is a real thread. On a timeout the
    // result is false, so a stuck render fails the test and does not hang it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      // The worker's result is delivered by a message on this looper, so loading can only clear
      // while messages are run here. Sleeping alone would never end the wait.
      droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
      if (!probe(tiles).loading) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
  }
  // Draws and waits for the render that the draw asked for.
  void drawSettled(WorldMapTiles& tiles, droid::View& view, Target& t, const droid::Rect& bounds,
                   float cx, float cy, float scale) {
    // A draw paints what is cached at that moment and asks for one missing chunk. The chunk is
    // therefore in the cache on return but not yet on the target; a test that reads pixels draws
    // once more. A failed assertion ends only this helper, not the test that called it.
    tiles.draw(*t.canvas, view, kFloor, bounds, cx, cy, scale);
    ASSERT_TRUE(settle(tiles));
  }
  std::vector<droid::JSONObject> failures() {
    // The log file is read anew on each call, so a caller can poll it until an entry appears.
    return FailureLog::read(droid::File(activity->getFilesDir(), FailureLog::FILE));
  }

  test::ContentStore store;
};

// Scale is view pixels per tile, px is chunk pixels per tile and size is tiles along a chunk's
// side. The view's size counts as well as the scale: at scale 8 a view 1024 wide gets 8 px, one
// 2048 wide gets 4.
TEST_F(WorldMapTest, LevelOfDetailPicksChunkPixelsAndSize) {
  struct Row {
    int side;
    float scale;
    int px, size;
  };
  // In these rows px is a power of two, at least 1: scale 3.9 gives 2 and 31 gives 16. From 8 px
  // up, chunks keep 256 pixels a side: 32 x 8, 16 x 16, 8 x 32.
  const Row rows[] = {{1024, 0.5f, 1, 32}, {1024, 1, 1, 32},  {1024, 3.9f, 2, 32},
                      {2048, 8, 4, 32},    {1024, 8, 8, 32},  {1024, 16, 16, 16},
                      {1024, 31, 16, 16},  {1024, 32, 32, 8}, {512, 64, 32, 8}};
  Writer w;
  w.tile(kFloor, 40, 40, "chao", 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.side << " px at " << row.scale);
    auto tiles = source(w);
    auto view = sized(row.side, row.side / 2);
    Target t = target(row.side, row.side / 2);
    // At small scales all the chunks of these bounds are in view, yet one draw brings just one:
    // the chunk under the centre, which also holds the only tile.
    drawSettled(*tiles, *view, t, droid::Rect(0, 0, 64, 64), 40.5f, 40.5f, row.scale);
    const WorldMapProbe p = probe(*tiles);
    ASSERT_EQ(p.keys.size(), 1u);
    // Integer division rounds down to the chunk's corner: 40 / 32 * 32 = 32, 40 / 16 * 16 = 32, 40
    // / 8 * 8 = 40.
    const int corner = 40 / row.size * row.size;
    EXPECT_EQ(p.keys[0], Key(kFloor, row.px, corner, corner));
    // Four bytes per pixel: 32 tiles at 8 px are 256 x 256 pixels, 262,144 bytes.
    EXPECT_EQ(p.sizes[0], row.size * row.px * row.size * row.px * 4);
    EXPECT_EQ(p.bytes, p.sizes[0]);
    EXPECT_FALSE(p.failed);
  }
}

TEST_F(WorldMapTest, AnEmptyChunkIsCachedAtNoCostAndNotAskedForAgain) {
  Writer w;
  // The floor has a tile, but far from the chunk drawn below. At 8 px per tile the 256-px view
  // covers exactly the 32 x 32 tiles of the bounds, so a single chunk is in question.
  w.tile(kFloor, 0, 0, "chao", 1);
  auto tiles = source(w);
  auto view = sized(256, 256);
  Target t = target(256, 256);
  const droid::Rect bounds(96, 96, 128, 128);
  EXPECT_FALSE(tiles->draw(*t.canvas, *view, kFloor, bounds, 112, 112, 8));  // still to come
  ASSERT_TRUE(settle(*tiles));
  WorldMapProbe p = probe(*tiles);
  ASSERT_EQ(p.keys.size(), 1u);
  EXPECT_EQ(p.keys[0], Key(kFloor, 8, 96, 96));
  // The key stays although its cost is 0. Without the entry each frame would ask for the empty
  // chunk again.
  EXPECT_EQ(p.sizes[0], 0);
  EXPECT_EQ(p.bytes, 0);
  // The next frame finds it and asks for nothing.
  EXPECT_TRUE(tiles->draw(*t.canvas, *view, kFloor, bounds, 112, 112, 8));
  p = probe(*tiles);
  EXPECT_FALSE(p.loading);
  EXPECT_EQ(p.waiting, 0);
  EXPECT_EQ(p.keys.size(), 1u);
  // The background shows: nothing was painted.
  EXPECT_EQ(t.bitmap->getPixel(128, 128), 0);
}

TEST_F(WorldMapTest, FlipBitsMirrorTransposeOrNothing) {
  // Tile x of row 0 carries the value of entry x.
  const int64_t values[] = {1,           0x80000001LL, 0x40000001LL, 0x20000001LL, 0x10000001LL,
                            0xE0000001LL};
  // The tile's top-left, top-right and bottom-left quadrants as drawn.
  const uint32_t expected[][3] = {{kRed, kGreen, kBlue}, {kGreen, kRed, kWhite},
                                  {kBlue, kWhite, kRed}, {kRed, kBlue, kGreen},
                                  {kRed, kGreen, kBlue}, {kWhite, kGreen, kBlue}};
  Writer w;
  // Reading the table: 0x80000000 swaps left and right, 0x40000000 top and bottom, 0x20000000
  // transposes, 0x10000000 changes nothing. With the first three together, the transposed tile is
  // red, blue over green, white; both mirrors then turn it to white, green over blue, red, the
  // last row expected. The values are 64-bit because those with the top bit do not fit a signed
  // 32-bit int.
  for (int x = 0; x < 6; ++x) w.tile(kFloor, x, 0, "chao", values[x]);
  auto tiles = source(w);
  auto view = sized(1024, 1024);
  Target t = target(1024, 1024);
  // 4 px per tile, chunk (0, 0) at the canvas's corner.
  const droid::Rect bounds(0, 0, 32, 32);
  // Half the view is 512 px and 128 tiles at 4 px are 512, so tile 0 starts at pixel 0. The centre
  // lies outside the bounds and is used as given.
  drawSettled(*tiles, *view, t, bounds, 128, 128, 4);
  // The first draw found no chunk to paint; this one does.
  tiles->draw(*t.canvas, *view, kFloor, bounds, 128, 128, 4);
  for (int x = 0; x < 6; ++x) {
    SCOPED_TRACE(testing::Message() << "value 0x" << std::hex << values[x]);
    // Tile x covers pixels 4x to 4x + 3, one per sheet pixel, so the three samples are its outer
    // corners and avoid the quadrant edges.
    EXPECT_EQ(static_cast<uint32_t>(t.bitmap->getPixel(4 * x, 0)), expected[x][0]);
    EXPECT_EQ(static_cast<uint32_t>(t.bitmap->getPixel(4 * x + 3, 0)), expected[x][1]);
    EXPECT_EQ(static_cast<uint32_t>(t.bitmap->getPixel(4 * x, 3)), expected[x][2]);
  }
}

TEST_F(WorldMapTest, TheCacheEvictsTheLeastRecentlyDrawnAboveItsBytes) {
  // One tile in each of 7 x 7 chunks of 32 tiles; at 8 px per tile each
  // chunk holds 256 x 256 pixels, so 48 fill the 12 MiB budget.
  Writer w;
  for (int cy = 0; cy < 7; ++cy) {
    for (int cx = 0; cx < 7; ++cx) w.tile(kFloor, cx * 32 + 5, cy * 32 + 5, "chao", 1);
  }
  auto tiles = source(w);
  auto view = sized(1024, 1024);
  Target t = target(1024, 1024);
  const droid::Rect bounds(0, 0, 224, 224);
  for (int cy = 0; cy < 7; ++cy) {
    for (int cx = 0; cx < 7; ++cx) {
      // The view spans 128 tiles, 64 to each side of the centre, so neighbours in view are drawn
      // too and count as recently used. Chunk (0, 0) is last in view at cx = cy = 2, centre (80,
      // 80), earlier than any other chunk.
      drawSettled(*tiles, *view, t, bounds, cx * 32 + 16.0f, cy * 32 + 16.0f, 8);
    }
  }
  const WorldMapProbe p = probe(*tiles);
  EXPECT_EQ(p.keys.size(), 48u);
  EXPECT_EQ(p.bytes, 48 * 256 * 256 * 4);
  // The first chunk left the view before any other did.
  EXPECT_EQ(p.keys.front(), Key(kFloor, 8, 0, 32));
  // The chunk that came last, and pushed the total over the budget, is itself kept.
  EXPECT_EQ(std::count(p.keys.begin(), p.keys.end(), Key(kFloor, 8, 192, 192)), 1);
}

TEST_F(WorldMapTest, TheCacheKeepsAtMost1024Chunks) {
  // 33 x 32 empty chunks of 32 tiles in view at 1 px per tile.
  auto tiles = source(Writer());
  // Centred on (528, 512), the view spans tiles 16 to 1040 across and 0 to 1024 down. That touches
  // all 33 columns and 32 rows, 1056 chunks, more than the 1025 draws bring.
  auto view = sized(1024, 1024);
  Target t = target(1024, 1024);
  const droid::Rect bounds(0, 0, 1056, 1024);
  Key first;
  for (int i = 0; i < 1025; ++i) {
    // By now 1024 draws have filled the cache. The first key is noted before the draw whose chunk
    // goes past the limit.
    if (i == 1024) first = probe(*tiles).keys.front();
    drawSettled(*tiles, *view, t, bounds, 528, 512, 1);
  }
  const WorldMapProbe p = probe(*tiles);
  EXPECT_EQ(p.keys.size(), 1024u);
  EXPECT_EQ(p.bytes, 0);
  // Every chunk was drawn by the last frame: the first in key order goes.
  EXPECT_EQ(std::count(p.keys.begin(), p.keys.end(), first), 0);
}

TEST_F(WorldMapTest, AFailedRenderTurnsTheSourceOffAndIsLogged) {
  struct Row {
    int64_t gid;
    const char* error;
    const char* message;
  };
  const Row rows[] = {{99, "java.lang.IllegalStateException", "Tile sem definição: 99"},
                      {50, "java.io.IOException", "/maps/broken.png"}};
  // The failures of the map among whatever else the activity logged.
  const auto mapFailures = [&] {
    std::vector<droid::JSONObject> out;
    for (const droid::JSONObject& entry : failures())
      if (entry.optString("stage") == "worldMap") out.push_back(entry);
    return out;
  };
  // The log outlives each row's source, so entries already seen are counted and the wait below
  // looks for one more.
  size_t logged = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    Writer w;
    w.tile(kFloor, 1, 1, "chao", 1);
    // Tile 41 falls in the second chunk, which starts at 32; the first chunk holds only a good
    // tile.
    w.tile(kFloor, 41, 1, "chao", row.gid);
    auto tiles = source(w);
    auto view = sized(256, 256);
    Target t = target(256, 256);
    const droid::Rect bounds(0, 0, 64, 32);
    // A good chunk first, then the bad one.
    drawSettled(*tiles, *view, t, bounds, 16, 16, 8);
    // The view is 32 tiles wide. Centred on 16 it covers the first chunk alone, centred on 48 the
    // second alone, which fixes which render fails.
    drawSettled(*tiles, *view, t, bounds, 48, 16, 8);
    WorldMapProbe p = probe(*tiles);
    EXPECT_TRUE(p.failed);
    EXPECT_EQ(p.keys.size(), 1u);
    // The entry may reach the file later than the source reports its failure, and back() on an
    // empty list is undefined, so the wait has to come first.
    ASSERT_TRUE(waitFor([&] { return mapFailures().size() > logged; }));
    const droid::JSONObject entry = mapFailures().back();
    ++logged;
    EXPECT_EQ(entry.optString("error"), row.error);
    EXPECT_EQ(entry.optString("message"), row.message);
    // Nothing more is asked for and no view waits; the cached chunk draws.
    t.bitmap->eraseColor(0);
    EXPECT_TRUE(tiles->draw(*t.canvas, *view, kFloor, bounds, 16, 16, 8));
    p = probe(*tiles);
    EXPECT_FALSE(p.loading);
    EXPECT_EQ(p.waiting, 0);
    // Tile (1, 1) is 15 tiles before the centre at 16: 128 - 120 = 8 is its first pixel. Two
    // pixels further, at 10, is inside its red quadrant of 8 to 11.
    EXPECT_EQ(static_cast<uint32_t>(t.bitmap->getPixel(128 - 15 * 8 + 2, 128 - 15 * 8 + 2)), kRed);
  }
  // The player stays where they were: no window, no error board.
  EXPECT_EQ(activity->openDialog, nullptr);
}

TEST_F(WorldMapTest, TwoViewsShareOneSourceAndOnePendingRender) {
  Writer w;
  w.tile(kFloor, 3, 3, "chao", 1);
  auto tiles = source(w);
  auto content = std::make_shared<droid::FrameLayout>(activity.get());
  auto panel = std::make_shared<droid::View>(activity.get());
  auto window = std::make_shared<droid::View>(activity.get());
  content->addView(panel, std::make_shared<droid::FrameLayout::LayoutParams>(128, 128));
  content->addView(window, std::make_shared<droid::FrameLayout::LayoutParams>(128, 128));
  activity->setContentView(content);
  // The host at rest first: the render's result reaches the UI thread only
  // through the looper, which nothing runs until it is settled below, so
  // however soon the worker is done, only that result asks for a frame.
  frame();
  // Layout and first drawing can ask for further frames. The loop is bounded so that a host that
  // never rests fails the assertion after it.
  for (int i = 0; i < 50 && host->needsFrame(); ++i) {
    advance(16);
    frame();
  }
  ASSERT_FALSE(host->needsFrame());
  // The views have to be attached, or a request to redraw them would not reach the host checked
  // below.
  ASSERT_TRUE(panel->isAttachedToWindow());
  Target t = target(128, 128);
  const droid::Rect bounds(0, 0, 32, 32);
  tiles->draw(*t.canvas, *panel, kFloor, bounds, 16, 16, 4);
  tiles->draw(*t.canvas, *window, kFloor, bounds, 16, 16, 4);
  // Both views are registered as waiting although they asked for the same chunk, which is rendered
  // once.
  EXPECT_EQ(probe(*tiles).waiting, 2);
  // Drawing by itself asks for no frame, so the request seen after settling can only come from the
  // result.
  ASSERT_FALSE(host->needsFrame());
  ASSERT_TRUE(settle(*tiles));
  // The one result wakes both.
  EXPECT_TRUE(host->needsFrame());
  WorldMapProbe p = probe(*tiles);
  EXPECT_EQ(p.keys.size(), 1u);
  EXPECT_EQ(p.waiting, 0);
  t.bitmap->eraseColor(0);
  tiles->draw(*t.canvas, *window, kFloor, bounds, 16, 16, 4);
  EXPECT_FALSE(probe(*tiles).loading);
  // Tile (3, 3) is 13 tiles before the centre: 64 - 52 = 12, its top-left pixel.
  EXPECT_EQ(static_cast<uint32_t>(t.bitmap->getPixel(64 - 13 * 4, 64 - 13 * 4)), kRed);
}

// --- The window ------------------------------------------------------------------

class WorldMapWindowTest : public WorldMapTest {
 protected:
  // Opens the window over the terrain and lets every chunk in view arrive.
  void open(const Writer& w, const droid::Rect& bounds, int x, int y) {
    tiles = source(w);
    content = worldMapView(activity.get(), tiles, bounds, kFloor, x, y);
    activity->show(activity->t("worldMap.title"), content, "worldMap");
    settleFrames();
    // The view tree is walked by position: the first child of the root holds the surface and,
    // after it, the row with zoom in and zoom out. A change to that order in the view has to be
    // followed here.
    auto* root = static_cast<droid::ViewGroup*>(content.get());
    auto* frameLayout = static_cast<droid::ViewGroup*>(root->getChildAt(0));
    surface = frameLayout->getChildAt(0);
    auto* row = static_cast<droid::ViewGroup*>(frameLayout->getChildAt(1));
    zoomIn = row->getChildAt(0);
    zoomOut = row->getChildAt(1);
  }
  void settleFrames() {
    // A frame asks for a chunk, settling brings it, and its arrival asks for the next frame. The
    // loop ends when the host wants no more, or after 200 passes.
    for (int i = 0; i < 200; ++i) {
      frame();
      if (tiles) {
        ASSERT_TRUE(settle(*tiles));
      }
      if (!host->needsFrame()) return;
    }
  }
  std::vector<int> layerPixels() {
    const auto layer = host->layer();
    std::vector<int> pixels(static_cast<size_t>(layer->getWidth()) * layer->getHeight());
    layer->getPixels(pixels.data(), 0, layer->getWidth(), 0, 0, layer->getWidth(),
                     layer->getHeight());
    return pixels;
  }
  // Events go straight to the surface, in its own coordinates. Nothing is drawn here; callers
  // settle the frames before they compare pictures.
  void drag(float fromX, float fromY, float toX, float toY) {
    auto down = droid::MotionEvent::obtain(0, 0, droid::MotionEvent::ACTION_DOWN, fromX, fromY, 0);
    surface->onTouchEvent(*down);
    auto move = droid::MotionEvent::obtain(0, 0, droid::MotionEvent::ACTION_MOVE, toX, toY, 0);
    surface->onTouchEvent(*move);
    auto up = droid::MotionEvent::obtain(0, 0, droid::MotionEvent::ACTION_UP, toX, toY, 0);
    surface->onTouchEvent(*up);
  }
  static std::shared_ptr<droid::MotionEvent> wheel(float amount) {
    auto e = droid::MotionEvent::obtain(0, 0, droid::MotionEvent::ACTION_SCROLL, 10, 10, 0);
    // The amount is set on the event afterwards because obtain() is not given one. In these tests
    // a positive amount zooms in and a negative one out.
    e->axisVScroll = amount;
    return e;
  }
  // A field of the local world's art with every flip of a few pictures.
  static Writer field(int width, int height) {
    // The ground alternates gids 3 and 2 by a fixed formula, so each run gives the same picture:
    // (1, 1) gives 10 % 5 = 0 and gid 3, (1, 0) gives 7 % 5 = 2 and gid 2.
    Writer w;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        w.tile(kFloor, x, y, "chao", (x * 7 + y * 3) % 5 == 0 ? 3 : 2);
    }
    for (int x = 0; x < width; ++x) w.tile(kFloor, x, 4, "chao", 4);
    const int64_t flips[] = {0, 0x80000000LL, 0x40000000LL, 0x20000000LL, 0x10000000LL};
    const int pictures[] = {8 + 2, 9 + 2, 14 + 2};  // stairs down and up, torch
    for (int p = 0; p < 3; ++p) {
      for (int f = 0; f < 5; ++f) {
        // The flip is or-ed in above the small gid: 0x80000000 | 10 is the mirrored first picture.
        // These tiles start at y = 8, so they lie outside the bounds of an 8 x 8 field.
        w.tile(kFloor, 4 + f * 2, 8 + p * 2, "objetos", flips[f] | pictures[p]);
      }
    }
    return w;
  }

  std::shared_ptr<WorldMapTiles> tiles;
  std::shared_ptr<droid::View> content;
  // The three raw pointers belong to the tree held by content and are valid only as long as it is.
  droid::View* surface = nullptr;
  droid::View* zoomIn = nullptr;
  droid::View* zoomOut = nullptr;
};

TEST_F(WorldMapWindowTest, TheWindowShowsTheFloorAroundThePlayer) {
  open(field(40, 24), droid::Rect(0, 0, 40, 24), 12, 10);
  ASSERT_TRUE(activity->openDialog && activity->openDialog->isShowing());
  EXPECT_EQ(activity->windowKey, "worldMap");
  auto* root = static_cast<droid::ViewGroup*>(content.get());
  EXPECT_EQ(root->getChildAt(0)->getLayoutParams()->height,
            std::lroundf(0.58f * static_cast<float>(activity->contentSize().second)));
  EXPECT_EQ(surface->contentDescription, activity->t("minimap.accessibility", "", 12, 10, kFloor));
  EXPECT_EQ(zoomIn->contentDescription, activity->t("worldMap.zoomIn"));
  EXPECT_EQ(zoomOut->contentDescription, activity->t("worldMap.zoomOut"));
  EXPECT_FALSE(probe(*tiles).failed);
  // The comparison needs the finished picture; open() has already drawn frames until no chunk was
  // pending.
  EXPECT_TRUE(testing_support::layerMatchesGolden(*host, "tests/game/world/golden", "world_map"));
}

TEST_F(WorldMapWindowTest, ZoomButtonsStopAtTheirEnds) {
  open(Writer(), droid::Rect(0, 0, 400, 400), 200, 200);
  // Between the ends at first (zoom 1.5).
  EXPECT_TRUE(zoomIn->isEnabled());
  EXPECT_TRUE(zoomOut->isEnabled());
  zoomOut->performClick();
  EXPECT_TRUE(zoomIn->isEnabled());
  EXPECT_FALSE(zoomOut->isEnabled());
  // The bound on clicks makes a button that never switches off fail the test instead of looping
  // forever.
  for (int i = 0; i < 12 && zoomIn->isEnabled(); ++i) zoomIn->performClick();
  EXPECT_FALSE(zoomIn->isEnabled());
  EXPECT_TRUE(zoomOut->isEnabled());
  // The wheel zooms too; an amount of 0 is left to others.
  EXPECT_FALSE(surface->onGenericMotionEvent(*wheel(0)));
  EXPECT_TRUE(surface->onGenericMotionEvent(*wheel(-1)));
  EXPECT_TRUE(zoomIn->isEnabled());
  for (int i = 0; i < 12 && zoomIn->isEnabled(); ++i) surface->onGenericMotionEvent(*wheel(1));
  EXPECT_FALSE(zoomIn->isEnabled());
  // At the end the wheel is still taken, and changes nothing.
  EXPECT_TRUE(surface->onGenericMotionEvent(*wheel(1)));
  EXPECT_FALSE(zoomIn->isEnabled());
  EXPECT_TRUE(zoomOut->isEnabled());
}

TEST_F(WorldMapWindowTest, ATerrainThatFitsCannotZoomOrMove) {
  open(field(8, 8), droid::Rect(0, 0, 8, 8), 2, 2);
  EXPECT_FALSE(zoomIn->isEnabled());
  EXPECT_FALSE(zoomOut->isEnabled());
  const std::vector<int> before = layerPixels();
  // The picture is compared as pixels, since a drag that moved nothing visible is exactly what is
  // expected.
  drag(300, 200, 100, 50);
  settleFrames();
  EXPECT_EQ(layerPixels(), before);
}

TEST_F(WorldMapWindowTest, DraggingMovesTheMapAndShowsTheGrabCursor) {
  open(field(120, 120), droid::Rect(0, 0, 120, 120), 60, 60);
  EXPECT_EQ(*surface->pointerIcon, 1020);
  const std::vector<int> before = layerPixels();
  auto down = droid::MotionEvent::obtain(0, 0, droid::MotionEvent::ACTION_DOWN, 300, 200, 0);
  EXPECT_TRUE(surface->onTouchEvent(*down));
  EXPECT_EQ(*surface->pointerIcon, 1021);
  // The pointer moves by (-100, -50) from where it was pressed, far enough on a 120 x 120 terrain
  // to change the picture.
  auto move = droid::MotionEvent::obtain(0, 0, droid::MotionEvent::ACTION_MOVE, 200, 150, 0);
  EXPECT_TRUE(surface->onTouchEvent(*move));
  auto up = droid::MotionEvent::obtain(0, 0, droid::MotionEvent::ACTION_UP, 200, 150, 0);
  EXPECT_TRUE(surface->onTouchEvent(*up));
  EXPECT_EQ(*surface->pointerIcon, 1020);
  settleFrames();
  EXPECT_NE(layerPixels(), before);
  // A move without a press is not ours.
  EXPECT_FALSE(surface->onTouchEvent(*move));
}

TEST_F(WorldMapWindowTest, InputBeforeTheFirstSizeIsTakenWithoutEffect) {
  Writer w = field(120, 120);
  const droid::Rect bounds(0, 0, 120, 120);
  auto shared = source(w);
  auto touched = worldMapView(activity.get(), shared, bounds, kFloor, 60, 60);
  // The second view gets no input and serves as the reference. Both share one source, so the
  // chunks are the same and only the views' own state could make the pictures differ.
  auto plain = worldMapView(activity.get(), shared, bounds, kFloor, 60, 60);
  auto surfaceOf = [](const std::shared_ptr<droid::View>& root) {
    auto* frameLayout =
        static_cast<droid::ViewGroup*>(static_cast<droid::ViewGroup*>(root.get())->getChildAt(0));
    return frameLayout->getChildAt(0);
  };
  droid::View* early = surfaceOf(touched);
  auto down = droid::MotionEvent::obtain(0, 0, droid::MotionEvent::ACTION_DOWN, 300, 200, 0);
  auto move = droid::MotionEvent::obtain(0, 0, droid::MotionEvent::ACTION_MOVE, 100, 50, 0);
  auto up = droid::MotionEvent::obtain(0, 0, droid::MotionEvent::ACTION_UP, 100, 50, 0);
  // Neither view has been laid out yet, so the surface has no size to turn pixels into tiles. The
  // events are still consumed.
  EXPECT_TRUE(early->onTouchEvent(*down));
  EXPECT_TRUE(early->onTouchEvent(*move));
  EXPECT_TRUE(early->onTouchEvent(*up));
  EXPECT_TRUE(early->onGenericMotionEvent(*wheel(1)));
  // Both pictures are the same once the surfaces have a size.
  std::vector<std::vector<int>> pictures;
  for (droid::View* view : {early, surfaceOf(plain)}) {
    view->layout(0, 0, 640, 400);
    for (int i = 0; i < 100; ++i) {
      // A new target for each try, so nothing from an incomplete earlier draw remains in the
      // picture compared.
      Target t = target(640, 400);
      view->draw(*t.canvas);
      const WorldMapProbe p = probe(*shared);
      // Checked right after the draw: nothing loading and no view waiting means that this draw
      // found all its chunks.
      if (!p.loading && p.waiting == 0) {
        std::vector<int> pixels(640 * 400);
        t.bitmap->getPixels(pixels.data(), 0, 640, 0, 0, 640, 400);
        pictures.push_back(std::move(pixels));
        break;
      }
      ASSERT_TRUE(settle(*shared));
    }
  }
  // A view that never completes in its 100 tries adds no picture, so the count is asserted before
  // indexing.
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0], pictures[1]);
}

TEST_F(WorldMapWindowTest, TheLocalWorldsTerrainRendersWhole) {
  const std::string key = "142388e60c0fdfdb277ae33792f1c81b";
  // This hook is static and shared by all tests in the process. It points at the generated world
  // for one load and is cleared at once; the terrain loaded lives on through the pointer held
  // here.
  Terrain::files = [](const std::string& path) { return droid::File(kLocalWorld + path); };
  const std::shared_ptr<Terrain> terrain = Terrain::of(key);
  Terrain::files = nullptr;
  Terrain::release();
  ASSERT_NE(terrain, nullptr);
  const droid::JSONObject document = localWorldDocument();
  int drawn = 0;
  for (int floor = 0; floor < 16; ++floor) {
    const droid::Rect bounds =
        terrain->mapBounds(floor, document.optInt("width", 0), document.optInt("height", 0));
    // Floors without a map are passed over, which is why the count of drawn floors is checked at
    // the end: otherwise a terrain with none would pass.
    if (bounds.isEmpty()) continue;
    // A new source per floor, so the bytes and the failure flag read below belong to this floor
    // alone.
    tiles = WorldMapTiles::create(activity.get(), document, terrain);
    content =
        worldMapView(activity.get(), tiles, bounds, floor, bounds.centerX(), bounds.centerY());
    activity->show(activity->t("worldMap.title"), content, "worldMap");
    settleFrames();
    const WorldMapProbe p = probe(*tiles);
    EXPECT_FALSE(p.failed) << "floor " << floor;
    EXPECT_GT(p.bytes, 0) << "floor " << floor;
    ++drawn;
  }
  EXPECT_GT(drawn, 0);
}

}  // namespace
}  // namespace orvek
