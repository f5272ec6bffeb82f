#pragma once
// The minimap panel in the HUD's top-right corner: a rounded window onto the
// world map of the player's floor around the player, at an adjustable zoom,
// with the player's marker, four compass letters, the coordinate strip, the
// day clock strip and the day-phase sky badge, and "+" / "−" zoom buttons.
// A tap on the map opens the world map window. Folded, the panel shows the
// clock alone.
//
// One panel lives per world document: a HUD rebuilt for a new screen size
// on the same world takes the previous HUD's panel over, with its zoom,
// tiles and texts. UI thread only.

#include <memory>
#include <set>
#include <string>

#include "droid/data/json.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "droid/view/view_group.h"
#include "game/hud/HudFrame.h"
#include "game/session/NativeHudGeometry.h"

namespace droid {
class Bitmap;
class Button;
class Canvas;
class Context;
class GradientDrawable;
class ImageView;
class TextView;
class Typeface;
}  // namespace droid

namespace orvek {

class I18n;
class CommandContext;
class WorldMapTiles;

class NativeMinimap : public HudFrame {
 public:
  // Draws the frame and the map bitmap with the tiles around the player. The
  // map is painted into the bitmap only when what it shows changed (the
  // panel marks it stale on a move, a floor, terrain or zoom change and on a
  // new size) and while tiles of its area are still to come; any other draw
  // reuses the bitmap.
  class MapSurface : public droid::View {
   public:
    explicit MapSurface(NativeMinimap* owner);
    ~MapSurface() override;
    void onDraw(droid::Canvas& canvas) override;

    NativeMinimap* owner;
    droid::Paint paint{3};
    droid::Path clip;
    std::shared_ptr<droid::Bitmap> bitmap;
    // The bitmap does not hold the current map.
    bool stale = true;
    // How many times the map was painted into the bitmap.
    int renders = 0;
  };

  NativeMinimap(CommandContext* activity, droid::JSONObject worldDocument,
                std::shared_ptr<I18n> i18n);
  ~NativeMinimap() override;

  // Lays the panel and its children out for the geometry in the container.
  void place(droid::FrameLayout* container, const NativeHudGeometry& geometry);
  // Follows the snapshot: position, texts, clock, terrain and sky badge.
  void update(const droid::JSONObject& snapshot);
  // Opens the world map window on the player's floor.
  void openWorldMap();
  // The panel frame in the rectangle: a dark rim, a gold ring and a dark
  // field; paints nothing inside the rectangle inset by 4 × scale with
  // corner radius 7 × scale. Only the paint's colour changes (left at
  // 0xFF27182C).
  static void drawFrame(droid::Canvas& canvas, droid::Paint& paint, const droid::RectF& rect,
                        float scale);

  // Day clock: full or clock-only mode, the clock text, its fitting, and the
  // sky picture of a phase.
  void setClockOnly(bool clockOnly);
  void updateClock(const droid::JSONObject& snapshot);
  void fitClock();
  std::string skyArt(const std::string& phase) const;

  int px(float length) const;
  void layoutChild(droid::View* child, float x, float y, float width, float height);
  std::shared_ptr<droid::TextView> strip(droid::Context* context,
                                         const std::shared_ptr<droid::Typeface>& typeface,
                                         int colour);
  std::shared_ptr<droid::GradientDrawable> stripBackground(int colour, float radius) const;
  std::shared_ptr<droid::Button> mapControl(CommandContext* activity, const std::string& name,
                                            std::function<void()> action);
  void centreCoordinateInk();
  // Zoom by one step; the map redraws only when the zoom changed.
  void zoomIn();
  void zoomOut();

  struct Box {
    float x = 0, y = 0, width = 0, height = 0;
  };

  CommandContext* activity;
  std::shared_ptr<I18n> i18n;
  droid::JSONObject worldDocument;
  std::shared_ptr<droid::TextView> clockView;
  std::shared_ptr<droid::TextView> coordinateView;
  std::shared_ptr<MapSurface> mapSurface;
  std::shared_ptr<WorldMapTiles> tiles;
  float unit = 1.0f;
  int32_t floor = 0, x = 0, y = 0;
  int32_t shownX = INT32_MIN, shownY = INT32_MIN, shownFloor = INT32_MIN;
  std::string terrainKey;
  std::string clockText;
  // The clock's time alone, shown where the whole text has no room at the
  // HUD's smallest text size (the sky badge still shows the phase).
  std::string clockTime;
  float clockTextSize = 0;
  Box bounds;
  Box clockRect;
  float zoom = 1.0f;
  std::string shownPhase;
  std::string defaultSkyArt;
  std::string languageCode;
  std::shared_ptr<droid::ImageView> skyView;
  std::shared_ptr<droid::TextView> compass[4];
  std::shared_ptr<droid::Button> zoomInButton, zoomOutButton;
  droid::Rect inkBounds;
  // How many times the map surface was invalidated (each one redraws it).
  int redraws = 0;
  // The clock's failures recorded since the panel was last placed, at most
  // kClockFailures of them.
  static constexpr size_t kClockFailures = 16;
  std::set<std::string> clockFailures;

 private:
  void redraw();
};

}  // namespace orvek
