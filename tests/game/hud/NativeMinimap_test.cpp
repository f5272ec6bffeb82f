// The minimap panel and its day clock through the real activity: placement,
// when the map redraws, zoom, the frame, the clock texts and modes, the
// folded shortcut row, and the take-over of the panel by a rebuilt HUD.

#include "game/hud/NativeMinimap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/text_view.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/diag/FailureLog.h"
#include "game/hud/hud_fixture.h"
#include "game/hud/native_hud_probe.h"
#include "game/i18n/I18n.h"
#include "game/world/Terrain.h"
#include "game/world/WorldMapView.h"

namespace orvek {
namespace {

class MinimapTest : public test::HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    activity->worldDocument = droid::JSONObject(R"({"width": 24, "height": 24})");
  }
  void show(NativeMinimap& map, const std::string& state) {
    activity->snapshot = droid::JSONObject(state);
    map.update(activity->snapshot);
  }
  static droid::FrameLayout::LayoutParams box(const std::shared_ptr<droid::View>& view) {
    return params(*view);
  }
  std::string clock(const char* time, const char* phase) {
    return std::string(time) + " \u00B7 " + activity->t(std::string("daylight.phase.") + phase);
  }
};

TEST_F(MinimapTest, PlacesThePanelAndItsStrips) {
  auto hud = build("{}");
  auto& map = *NativeHudProbe::minimap(*hud);
  const auto panel = box(NativeHudProbe::minimap(*hud));
  EXPECT_EQ(panel.width, hud->px(136));
  EXPECT_EQ(panel.height, hud->px(127));
  EXPECT_EQ(panel.leftMargin, hud->px(hud->geometry.width - 142));
  EXPECT_FLOAT_EQ(map.clockRect.x, 0);
  EXPECT_FLOAT_EQ(map.clockRect.y, 101);
  EXPECT_FLOAT_EQ(map.clockRect.width, 56);
  EXPECT_FLOAT_EQ(map.clockRect.height, 12);
  const auto coordinates = box(map.coordinateView);
  EXPECT_EQ(coordinates.topMargin, hud->px(115));
  EXPECT_EQ(coordinates.width, hud->px(56));
  EXPECT_EQ(coordinates.height, hud->px(12));
  const auto clock = box(map.clockView);
  EXPECT_EQ(clock.topMargin, hud->px(101));
  EXPECT_EQ(box(map.compass[2]).leftMargin, hud->px(136 - 39 - 7));
  EXPECT_EQ(map.defaultSkyArt, NativeHud::KIT + "hud-map-sun-landscape.webp");
  EXPECT_EQ(map.zoomOutButton->text.toString(), "\u2212");
}

TEST_F(MinimapTest, CellsAndRedraws) {
  auto hud = build("{}");
  auto& map = *NativeHudProbe::minimap(*hud);
  // The HUD's own first refresh: (0, 0) on floor 0 still redraws.
  EXPECT_EQ(map.redraws, 1);
  EXPECT_EQ(map.shownX, 0);
  EXPECT_EQ(map.shownFloor, 0);
  struct Case {
    const char* player;
    int x, y, floor;
    bool redraw;
  } cases[] = {
      {R"({"x": 12.9, "y": 3, "floor": 7})", 12, 3, 7, true},
      {R"({"x": 12.1, "y": 3.5, "floor": 7})", 12, 3, 7, false},
      {R"({"x": 12, "y": 3, "floor": 8})", 12, 3, 8, true},
      {R"({"x": -0.5, "y": 3, "floor": 8})", -1, 3, 8, true},
      {R"({"y": 3, "floor": 8})", 0, 3, 8, true},
      {R"({"x": 1e300, "y": -1e300, "floor": 8})", 2147483647, -2147483647 - 1, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player);
    const int before = map.redraws;
    show(map, std::string(R"({"player": )") + c.player + "}");
    EXPECT_EQ(map.x, c.x);
    EXPECT_EQ(map.y, c.y);
    EXPECT_EQ(map.floor, c.floor);
    EXPECT_EQ(map.redraws - before, c.redraw ? 1 : 0);
    EXPECT_EQ(map.coordinateView->text.toString(),
              activity->i18n->tv("minimap.coordinates", {droid::Obj(c.x), droid::Obj(c.y)}));
  }
  // A terrain key that is no file name keeps the tiles and redraws nothing.
  const int before = map.redraws;
  show(map, R"({"player": {"x": 1e300, "y": -1e300, "floor": 8},
                 "map": {"terrain": "../../etc/passwd"}})");
  EXPECT_EQ(map.terrainKey, "");
  EXPECT_EQ(map.tiles, nullptr);
  EXPECT_EQ(map.redraws, before);
}

TEST_F(MinimapTest, TilesComeOnlyFromTheSyncedTerrain) {
  const std::string content = ORVEK_SOURCE_DIR "/tests/server/world/generated";
  const std::string key = "142388e60c0fdfdb277ae33792f1c81b";
  const std::string state =
      R"({"player": {"x": 3, "y": 4, "floor": 7}, "map": {"terrain": ")" + key + R"("}})";
  Terrain::release();
  auto hud = build("{}");
  auto& map = *NativeHudProbe::minimap(*hud);
  show(map, state);
  EXPECT_EQ(map.tiles, nullptr);  // not synced yet: nothing is read
  EXPECT_EQ(map.terrainKey, "");
  Terrain::files = [content](const std::string& path) { return droid::File(content + path); };
  Terrain::of(key);
  const int before = map.redraws;
  show(map, state);
  EXPECT_NE(map.tiles, nullptr);
  EXPECT_EQ(map.terrainKey, key);
  EXPECT_EQ(map.redraws, before + 1);  // a new terrain redraws without a move
  // A state without a terrain keeps the tiles.
  const auto tiles = map.tiles;
  show(map, R"({"player": {"x": 3, "y": 4, "floor": 7}})");
  EXPECT_EQ(map.tiles, tiles);
  Terrain::files = nullptr;
  Terrain::release();
}

// Refused terrain keys are told in the log a few at a time, each cut to a
// line, however many and however long the keys a server sends.
TEST_F(MinimapTest, RefusedTerrainKeysCostTheLogAFewShortLines) {
  auto hud = build("{}");
  auto& map = *NativeHudProbe::minimap(*hud);
  const std::string logPath = droid::core::dataFolder() + "/logs/orvek-devizu.log";
  const auto logSize = [&] {
    std::error_code error;
    const auto size = std::filesystem::file_size(logPath, error);
    return error ? 0 : static_cast<long long>(size);
  };
  const long long before = logSize();
  for (int i = 0; i < 200; ++i) {
    droid::JSONObject state(R"({"player": {"x": 5, "y": 6, "floor": 7}, "map": {}})");
    state.getJSONObject("map").put("terrain", std::to_string(i) + std::string(2000, 'z'));
    activity->snapshot = state;
    map.update(activity->snapshot);
  }
  EXPECT_LE(logSize() - before, 16 * 1024);
  EXPECT_EQ(map.terrainKey, "");
  EXPECT_EQ(map.coordinateView->text.toString(),
            activity->i18n->tv("minimap.coordinates", {droid::Obj(5), droid::Obj(6)}));
}

// The map is painted into its bitmap once per thing it shows: frames that
// draw the surface again for anything else (its own invalidation, a new
// clock text beside it) reuse the bitmap, and each change of the floor, the
// centre, the zoom or the tiles paints it again, until it holds still.
TEST_F(MinimapTest, TheMapIsPaintedOnceForWhatItShows) {
  const std::string content = ORVEK_SOURCE_DIR "/tests/server/world/generated";
  activity->worldDocument =
      droid::JSONObject(droid::Files::readString(droid::File(content + "/world-document.json")));
  auto hud = build("{}");
  auto frame = std::make_shared<droid::FrameLayout>(activity.get());
  activity->setContentView(frame);
  frame->addView(hud, droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT);
  auto& map = *NativeHudProbe::minimap(*hud);
  auto& surface = *map.mapSurface;
  droid::JSONObject state(R"({"player": {"x": 3, "y": 4, "floor": 7}, "map": {},
                               "daylight": {"dayTime": 0.5, "phase": "afternoon"}})");
  int minute = 0;
  auto refresh = [&] {
    state.getJSONObject("daylight").put("dayTime", 0.5 + minute++ / 1440.0);
    activity->snapshot = state;
    map.update(state);
  };
  // Draws until the tiles have nothing more to bring.
  auto settle = [&] {
    ASSERT_TRUE(waitFor([&] {
      this->frame();
      if (!map.tiles) return true;
      const WorldMapProbe now = probe(*map.tiles);
      return now.failed || (!now.loading && now.waiting == 0);
    }));
  };
  auto still = [&](const char* what) {
    SCOPED_TRACE(what);
    settle();
    const int painted = surface.renders;
    for (int i = 0; i < 12; ++i) {
      refresh();
      surface.invalidate();
      this->frame();
    }
    EXPECT_EQ(surface.renders, painted);
  };
  refresh();
  still("first state");
  EXPECT_GE(surface.renders, 1);
  ASSERT_GT(surface.getWidth(), 0);

  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"floor", [&] { state.getJSONObject("player").put("floor", 8); }},
      {"centre", [&] { state.getJSONObject("player").put("x", 5); }},
      {"zoom", [&] { map.zoomIn(); }},
      {"tiles",
       [&] {
         Terrain::files = [content](const std::string& path) {
           return droid::File(content + path);
         };
         const std::string key = "142388e60c0fdfdb277ae33792f1c81b";
         Terrain::of(key);
         state.getJSONObject("map").put("terrain", key);
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const int before = surface.renders;
    change.apply();
    refresh();
    this->frame();
    EXPECT_GT(surface.renders, before);
    still(change.what);
  }
  EXPECT_NE(map.tiles, nullptr);
  frame->removeView(hud.get());
  Terrain::files = nullptr;
  Terrain::release();
}

TEST_F(MinimapTest, ZoomSteps) {
  auto hud = build("{}");
  auto& map = *NativeHudProbe::minimap(*hud);
  const std::vector<float> in = {1.5f, 2.25f, 3.375f, 5.0625f, 7.59375f, 11.390625f, 16};
  for (float expected : in) {
    const int before = map.redraws;
    map.zoomInButton->performClick();
    EXPECT_FLOAT_EQ(map.zoom, expected);
    EXPECT_EQ(map.redraws, before + 1);
  }
  const int atTop = map.redraws;
  map.zoomIn();
  EXPECT_FLOAT_EQ(map.zoom, 16);
  EXPECT_EQ(map.redraws, atTop);

  map.zoom = 1;
  for (float expected : {0.6666667f, 0.44444448f, 0.29629633f, 0.25f}) {
    map.zoomOutButton->performClick();
    EXPECT_EQ(map.zoom, expected);
  }
  const int atBottom = map.redraws;
  map.zoomOut();
  EXPECT_EQ(map.zoom, 0.25f);
  EXPECT_EQ(map.redraws, atBottom);
}

TEST_F(MinimapTest, FrameAndEmptySurface) {
  auto target = droid::Bitmap::createBitmap(40, 40, droid::Bitmap::ARGB_8888);
  droid::Canvas canvas(target);
  droid::Paint paint(droid::Paint::ANTI_ALIAS_FLAG);
  paint.setStyle(droid::Paint::STROKE);
  paint.setStrokeWidth(3);
  NativeMinimap::drawFrame(canvas, paint, droid::RectF(0, 0, 40, 40), 1);
  EXPECT_EQ(paint.getColor(), static_cast<int>(0xFF27182Cu));
  EXPECT_EQ(paint.getStyle(), droid::Paint::STROKE);
  EXPECT_FLOAT_EQ(paint.getStrokeWidth(), 3);
  EXPECT_EQ(paint.getFlags(), droid::Paint::ANTI_ALIAS_FLAG);

  // A surface not laid out yet draws into a 1 x 1 bitmap.
  auto hud = build("{}");
  auto& surface = *NativeHudProbe::minimap(*hud)->mapSurface;
  ASSERT_EQ(surface.getWidth(), 0);
  surface.onDraw(canvas);
  ASSERT_NE(surface.bitmap, nullptr);
  EXPECT_EQ(surface.bitmap->getWidth(), 1);
  EXPECT_EQ(surface.bitmap->getHeight(), 1);
}

TEST_F(MinimapTest, DayClock) {
  auto hud = build("{}");
  auto& map = *NativeHudProbe::minimap(*hud);
  struct Case {
    double dayTime;
    const char* phase;
    const char* time;
    int colour;
  } cases[] = {
      {0, "dawn", "00:00", static_cast<int>(0xFFF9ECCFu)},
      {0.5, "afternoon", "12:00", static_cast<int>(0xFFF9ECCFu)},
      {0.75, "dusk", "18:00", static_cast<int>(0xFFF9ECCFu)},
      {0.999, "night", "23:58", static_cast<int>(0xFFC9D8FFu)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    auto state = droid::JSONObject(R"({"player": {}})");
    state.put("daylight", droid::JSONObject().put("dayTime", c.dayTime).put("phase", c.phase));
    activity->snapshot = state;
    map.update(state);
    EXPECT_EQ(map.clockText, clock(c.time, c.phase));
    // The whole text where it has room at the smallest text, else the time
    // alone with the whole text on the pointer.
    if (map.clockView->text.toString() != map.clockText) {
      EXPECT_EQ(map.clockView->text.toString(), c.time);
      EXPECT_EQ(map.clockView->tooltipText, map.clockText);
    }
    EXPECT_GE(map.clockView->effectiveTextSize(), NativeHud::SMALLEST_TEXT);
    EXPECT_EQ(map.clockView->getCurrentTextColor(), c.colour);
    EXPECT_EQ(map.shownPhase, c.phase);
    EXPECT_EQ(map.skyView->contentDescription,
              activity->t(std::string("daylight.phase.") + c.phase));
    EXPECT_EQ(map.mapSurface->contentDescription,
              activity->i18n->tv("minimap.accessibility", {droid::Obj(map.clockText), droid::Obj(0),
                                                           droid::Obj(0), droid::Obj(0)}) +
                  " \u00B7 " + activity->t("worldMap.open"));
  }
  EXPECT_EQ(map.skyArt("night"), "/game-assets/hud-sky/moon-night.webp");
  EXPECT_EQ(map.skyArt("afternoon"), "/game-assets/hud-sky/sun-afternoon.webp");
  EXPECT_EQ(map.skyArt("morning"), map.defaultSkyArt);
  EXPECT_EQ(map.skyArt("eclipse"), map.defaultSkyArt);

  // The same text again leaves the colour alone.
  map.clockView->setTextColor(static_cast<int>(0xFF123456u));
  map.update(activity->snapshot);
  EXPECT_EQ(map.clockView->getCurrentTextColor(), static_cast<int>(0xFF123456u));

  // A phase without a time: the clock stays, the sky follows.
  show(map, R"({"player": {}, "daylight": {"phase": "morning"}})");
  EXPECT_EQ(map.clockText, clock("23:58", "night"));
  EXPECT_EQ(map.shownPhase, "morning");

  // A phase without text is shown as sent.
  show(map, R"({"player": {}, "daylight": {"dayTime": 0.25, "phase": "eclipse"}})");
  EXPECT_EQ(map.clockText, "06:00 \u00B7 eclipse");
  EXPECT_EQ(map.skyView->contentDescription, "eclipse");

  // A time outside the cycle keeps the clock; the rest follows the state.
  show(map, R"({"player": {"x": 5, "y": 6}, "daylight": {"dayTime": 1.0, "phase": "night"}})");
  EXPECT_EQ(map.clockText, "06:00 \u00B7 eclipse");
  EXPECT_EQ(map.x, 5);
  EXPECT_EQ(map.shownX, 5);
  EXPECT_EQ(map.shownPhase, "night");
  EXPECT_EQ(map.coordinateView->text.toString(),
            activity->i18n->tv("minimap.coordinates", {droid::Obj(5), droid::Obj(6)}));
}

TEST_F(MinimapTest, FoldingKeepsTheClockAndMovesTheRow) {
  auto hud = build("{}");
  auto& map = *NativeHudProbe::minimap(*hud);
  // Show the shortcut row first.
  NativeHudProbe::shortcutsToggle(*hud)->performClick();
  ASSERT_EQ(NativeHudProbe::mailButton(*hud)->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(NativeHudProbe::guildButton(*hud)->getVisibility(), droid::View::VISIBLE);
  NativeHudProbe::mapToggle(*hud)->performClick();
  ASSERT_TRUE(NativeHudProbe::minimapHidden(*hud));
  for (const auto& view : std::vector<std::shared_ptr<droid::View>>{
           map.mapSurface, map.coordinateView, map.skyView, map.zoomInButton, map.zoomOutButton,
           map.compass[0], map.compass[3]}) {
    EXPECT_EQ(view->getVisibility(), droid::View::GONE);
  }
  EXPECT_EQ(map.clockView->getVisibility(), droid::View::VISIBLE);
  const auto clock = box(map.clockView);
  EXPECT_EQ(clock.leftMargin, 0);
  EXPECT_EQ(clock.topMargin, hud->px(2));
  EXPECT_EQ(clock.width, hud->px(104));
  EXPECT_EQ(clock.height, hud->px(24));
  EXPECT_FLOAT_EQ(map.clockTextSize, 13 * hud->unit);
  EXPECT_EQ(params(*NativeHudProbe::followToggle(*hud)).topMargin, hud->px(39));
  EXPECT_EQ(params(*NativeHudProbe::pvpToggle(*hud)).topMargin, hud->px(39));
  EXPECT_EQ(params(*NativeHudProbe::mailButton(*hud)).topMargin, hud->px(115));
  EXPECT_EQ(params(*NativeHudProbe::menuButton(*hud)).topMargin, hud->px(115));

  NativeHudProbe::mapToggle(*hud)->performClick();
  EXPECT_EQ(map.mapSurface->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(box(map.clockView).topMargin, hud->px(101));
  EXPECT_FLOAT_EQ(map.clockTextSize, 9 * hud->unit);
  EXPECT_EQ(params(*NativeHudProbe::followToggle(*hud)).topMargin, hud->px(107));
  EXPECT_EQ(params(*NativeHudProbe::mailButton(*hud)).topMargin, hud->px(138));

  // While something else hides the panel, the guild button stays gone and
  // the row keeps its place.
  map.setVisibility(droid::View::GONE);
  NativeHudProbe::refreshMinimapShortcuts(*hud);
  EXPECT_EQ(NativeHudProbe::guildButton(*hud)->getVisibility(), droid::View::GONE);
  NativeHudProbe::mapToggle(*hud)->performClick();
  EXPECT_EQ(params(*NativeHudProbe::mailButton(*hud)).topMargin, hud->px(138));
}

// The clock fills its strip at the largest size it fits, but never under the
// smallest text: then it shows the time alone. Clock-only mode has room for
// the whole text.
TEST_F(MinimapTest, ClockFitsItsStrip) {
  struct Case {
    int width, height;
    bool clockOnly;
    const char* language;
    const char* phase;
    bool whole;
  } cases[] = {{1280, 720, false, "en", "morning", false},
               {1920, 1080, false, "en", "morning", true},
               {1280, 720, true, "en", "morning", true},
               {800, 600, false, "es", "afternoon", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                 (c.clockOnly ? " clock only " : " ") + c.language);
    activity->i18n->setLanguage(c.language);
    auto hud = build("{}", c.width, c.height);
    auto& map = *NativeHudProbe::minimap(*hud);
    map.setClockOnly(c.clockOnly);
    show(map,
         std::string(R"({"player": {"x": 10, "y": 10}, "daylight": {"dayTime": 0.5, "phase": ")") +
             c.phase + "\"}}");
    const auto& params = map.clockView->getLayoutParams();
    const float available = static_cast<float>(params->width - map.clockView->getPaddingLeft() -
                                               map.clockView->getPaddingRight());
    droid::Paint measure(map.clockView->paint);
    measure.setTextSize(map.clockTextSize);
    const std::string shown = map.clockView->text.toString();
    EXPECT_EQ(shown, c.whole ? map.clockText : std::string("12:00"));
    const float measured = measure.measureText(shown);
    EXPECT_FLOAT_EQ(map.clockView->effectiveTextSize(),
                    std::max(NativeHud::SMALLEST_TEXT,
                             measured > available ? map.clockTextSize * available / measured
                                                  : map.clockTextSize));
    // The coordinate strip, moved to centre its figures, stays below the
    // clock's.
    if (!c.clockOnly) {
      const auto* clock =
          dynamic_cast<const droid::MarginLayoutParams*>(map.clockView->getLayoutParams().get());
      const auto* coordinates = dynamic_cast<const droid::MarginLayoutParams*>(
          map.coordinateView->getLayoutParams().get());
      ASSERT_TRUE(clock && coordinates);
      const float clockEnd = static_cast<float>(clock->topMargin + clock->height);
      EXPECT_GE(static_cast<float>(coordinates->topMargin) + map.coordinateView->getTranslationY(),
                clockEnd);
      // So with figures taller than the strip, as a larger font draws them.
      map.coordinateView->setTextSize(0, 2 * map.coordinateView->effectiveTextSize());
      map.centreCoordinateInk();
      EXPECT_GE(static_cast<float>(coordinates->topMargin) + map.coordinateView->getTranslationY(),
                clockEnd);
    }
  }
}

// The narrow strip shrinks the clock to fit, but no phase name in any
// language so long that it reads far smaller than the strip's size.
TEST_F(MinimapTest, EveryPhaseNameKeepsTheClockLegible) {
  auto hud = build("{}");
  auto& map = *NativeHudProbe::minimap(*hud);
  for (const char* code : I18n::CODES) {
    activity->i18n->setLanguage(code);
    for (const char* phase : {"dawn", "morning", "afternoon", "dusk", "night"}) {
      auto state = droid::JSONObject(R"({"player": {}})");
      state.put("daylight", droid::JSONObject().put("dayTime", 0.5).put("phase", phase));
      map.update(state);
      EXPECT_GE(map.clockView->effectiveTextSize(), 0.7f * map.clockTextSize)
          << code << " " << map.clockText;
    }
  }
}

TEST_F(MinimapTest, RebuiltHudTakesThePanelOver) {
  auto first = build("{}");
  NativeHudProbe::minimap(*first)->zoomIn();
  MainActivityProbe::hud(*activity) = first;
  host->setSurfaceSize(720, 1280, 1.0f);
  auto second = record(std::make_shared<NativeHud>(activity.get(), 720, 1280));
  EXPECT_EQ(NativeHudProbe::minimap(*second), NativeHudProbe::minimap(*first));
  EXPECT_FLOAT_EQ(NativeHudProbe::minimap(*second)->zoom, 1.5f);
  EXPECT_EQ(NativeHudProbe::minimap(*second)->getParent(), second->content.get());
  EXPECT_EQ(NativeHudProbe::minimap(*second)->defaultSkyArt, NativeHud::KIT + "hud-map-sun.webp");

  // An equal but new world document starts a new panel.
  MainActivityProbe::hud(*activity) = second;
  activity->worldDocument = droid::JSONObject(R"({"width": 24, "height": 24})");
  auto third = record(std::make_shared<NativeHud>(activity.get(), 720, 1280));
  EXPECT_NE(NativeHudProbe::minimap(*third), NativeHudProbe::minimap(*second));
  EXPECT_FLOAT_EQ(NativeHudProbe::minimap(*third)->zoom, 1);
  MainActivityProbe::hud(*activity).reset();
}

TEST_F(MinimapTest, EachHudRecordsAClockFailureOnce) {
  // How often a failure of this message reached the log; each call first
  // waits for a marker of its own, written after everything recorded before.
  int marks = 0;
  auto recorded = [&](const std::string& message) {
    const std::string marker = "minimap clock marker " + std::to_string(++marks);
    FailureLog::record(activity.get(), "game", droid::IllegalStateException(marker));
    const droid::File file(activity->getFilesDir(), FailureLog::FILE);
    int count = 0;
    bool seen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!seen && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      count = 0;
      for (const auto& entry : FailureLog::read(file)) {
        if (entry.optString("message", "") == marker) seen = true;
        if (entry.optString("message", "") == message) count += entry.optInt("count", 1);
      }
    }
    EXPECT_TRUE(seen) << marker;
    return count;
  };
  const std::string message = "Hora do dia fora do ciclo: 7.25";
  const int before = recorded(message);
  activity->snapshot =
      droid::JSONObject(R"({"player": {}, "daylight": {"dayTime": 7.25, "phase": "night"}})");
  auto first = record(std::make_shared<NativeHud>(activity.get(), 1280, 720));
  first->update(activity->snapshot);
  EXPECT_EQ(recorded(message) - before, 1);
  // A HUD rebuilt for a new size takes the panel over and records it again.
  MainActivityProbe::hud(*activity) = first;
  auto second = record(std::make_shared<NativeHud>(activity.get(), 720, 1280));
  ASSERT_EQ(NativeHudProbe::minimap(*second), NativeHudProbe::minimap(*first));
  second->update(activity->snapshot);
  EXPECT_EQ(recorded(message) - before, 2);
  MainActivityProbe::hud(*activity).reset();
}

}  // namespace
}  // namespace orvek
