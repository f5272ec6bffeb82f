/*
 * Shows the map around the player with clock, coordinates, compass letters, sky picture and zoom
 * buttons. The constructor builds the views, place() gives them size and position for one HUD, and
 * update() feeds them from each snapshot. The map is painted into a bitmap that is reused until it
 * is marked stale: a new cell, floor, terrain, zoom or placement marks it through redraw() or
 * directly, and onDraw then repaints it. Tiles exist only once the snapshot's terrain is at hand.
 * A click on the map opens the world map from the same tiles.
 */
#include "game/hud/NativeMinimap.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "droid/content/assets.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/diag/FailureLog.h"
#include "game/hud/NativeHud.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/session/WindowShell.h"
#include "game/ui/HudSkin.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/world/Terrain.h"
#include "game/world/WorldMapView.h"

namespace orvek {

namespace {

// The order is shared by the compass views, their texts and tags, and the arrays centres and
// inward in place(); a change here must be made there too.
const std::string DIRECTIONS[4] = {"north", "south", "east", "west"};

// floor(v) in 32 bits with saturation; not a number gives 0.
int32_t cell(double v) {
  // Floor and not truncation: -0.5 belongs to cell -1, not to 0. The limits are tested before the
  // cast because converting a double outside the 32-bit range is undefined.
  const double f = std::floor(v);
  if (std::isnan(f)) return 0;
  if (f >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (f <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(f);
}

// A terrain key names a file: 32 lower-case hexadecimal digits and nothing else.
bool terrainKeyValid(const std::string& key) {
  return key.size() == 32 && std::all_of(key.begin(), key.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Each unknown value is logged once per process, cut to a line; past the
// first few values nothing more is kept or logged.
constexpr size_t kLoggedValues = 16;
// The set is kept without a lock, so calls must come from one thread.
void logOnce(const std::string& what, const std::string& value) {
  static std::set<std::string> seen;
  const std::string message = what + plaintext::cut(value, plaintext::kNameUnits);
  // The size is tested first, so a full set takes nothing more. Values that differ only past the
  // cut count as the same one.
  if (seen.size() >= kLoggedValues || !seen.insert(message).second) return;
  droid::Log::w("OrvekHud", message);
}

}  // namespace

// --- Map surface ------------------------------------------------------------------------

NativeMinimap::MapSurface::MapSurface(NativeMinimap* panel)
    : droid::View(panel->activity), owner(panel) {
  setFocusable(true);
  contentDescription = panel->i18n->tv("worldMap.open", {});
}

NativeMinimap::MapSurface::~MapSurface() = default;

// The frame is drawn on every pass, but the map comes from the kept bitmap. Moving or fading views
// above it therefore costs a copy and not a new painting of the tiles.
void NativeMinimap::MapSurface::onDraw(droid::Canvas& canvas) {
  const int w = getWidth(), h = getHeight();
  const float s = owner->unit, f = 4 * s;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  drawFrame(canvas, paint, droid::RectF(0, 0, fw, fh), s);
  // A bitmap cannot have a side of 0, so a view not yet laid out gets one of 1 by 1. A new bitmap
  // is blank and must be painted whatever stale said.
  if (!bitmap || bitmap->getWidth() != std::max(1, w) || bitmap->getHeight() != std::max(1, h)) {
    bitmap = droid::Bitmap::createBitmap(std::max(1, w), std::max(1, h), droid::Bitmap::ARGB_8888);
    stale = true;
  }
  if (stale) {
    ++renders;
    bitmap->eraseColor(static_cast<int>(0xFF0D170Fu));
    droid::Canvas map(bitmap);
    // Without tiles this stays true: the plain ground and the marker are painted once and kept
    // until redraw() is called.
    bool whole = true;
    if (owner->tiles) {
      const droid::JSONObject& world = owner->worldDocument;
      const droid::Rect cells(0, 0, world ? intOf(world, "width", 0) : 0,
                              world ? intOf(world, "height", 0) : 0);
      // Adding 0.5 aims at the middle of the player's cell. The last argument is the inner width
      // over 48 times the zoom: 240 px give 5 at zoom 1 and 10 at zoom 2.
      whole =
          owner->tiles->draw(map, *this, owner->floor, cells, static_cast<float>(owner->x) + 0.5f,
                             static_cast<float>(owner->y) + 0.5f, (fw - 2 * f) * owner->zoom / 48);
    }
    // The marker sits at the fixed centre because the map is drawn about the player. The lighter
    // disc over the dark one leaves a rim of one unit.
    paint.setColor(static_cast<int>(0xFF150F1Au));
    map.drawCircle(fw / 2, fh / 2, 3.5f * s, paint);
    paint.setColor(static_cast<int>(0xFFEAD8A4u));
    map.drawCircle(fw / 2, fh / 2, 2.5f * s, paint);
    // The tile source invalidates the surface as each missing chunk arrives;
    // until the last has, every draw paints again.
    stale = !whole;
  }
  clip.reset();
  clip.addRoundRect(droid::RectF(f, f, fw - f, fh - f), 7 * s, 7 * s, droid::Path::CW);
  // The clip to the rounded inner field applies to the copy only; restoring to this count gives
  // the canvas back as it was.
  const int saved = canvas.save();
  canvas.clipPath(clip);
  canvas.drawBitmap(*bitmap, 0, 0, nullptr);
  canvas.restoreToCount(saved);
}

// --- Panel --------------------------------------------------------------------------------

NativeMinimap::NativeMinimap(CommandContext* owner, droid::JSONObject world,
                             std::shared_ptr<I18n> translations)
    : HudFrame(owner, HudFrame::reachAt(1.0f)),
      activity(owner),
      i18n(std::move(translations)),
      worldDocument(std::move(world)) {
  // Added first, so that the strips, letters, sky picture and buttons lie over the map. The click
  // listeners keep a plain pointer to the panel, which owns these views.
  mapSurface = std::make_shared<MapSurface>(this);
  mapSurface->setOnClickListener([this](droid::View*) { openWorldMap(); });
  addView(mapSurface);

  auto typeface = droid::Typeface::createFromAsset(
      const_cast<droid::AssetManager&>(activity->getAssets()), "fonts/Roboto-variable.ttf");
  clockView =
      strip(activity, droid::Typeface::create(typeface, 700, false), static_cast<int>(0xFFF9ECCFu));
  // Switches off the ellipsis that strip() sets, so the clock is not shortened with dots.
  clockView->setEllipsize(0);
  coordinateView =
      strip(activity, droid::Typeface::create(typeface, 500, false), static_cast<int>(0xFFE7D7EFu));
  addView(clockView);
  addView(coordinateView);
  const auto bold = droid::Typeface::create(typeface, 700, false);
  for (int i = 0; i < 4; ++i) {
    compass[i] = strip(activity, bold, static_cast<int>(0xFFFFF4DEu));
    compass[i]->setTag(droid::Obj("minimap.direction." + DIRECTIONS[i]));
    addView(compass[i]);
  }
  skyView = std::make_shared<droid::ImageView>(activity);
  addView(skyView);
  zoomInButton = mapControl(activity, "map-plus", [this] { zoomIn(); });
  zoomOutButton = mapControl(activity, "map-minus", [this] { zoomOut(); });
}

NativeMinimap::~NativeMinimap() = default;

int NativeMinimap::px(float length) const {
  // Rounds halves up: 13 units at a scale of 1.5 are 19.5 and become 20 pixels.
  return static_cast<int>(std::floor(length * unit + 0.5f));
}

// cx and cy are the left and top edges, not a centre. A caller that has a centre subtracts half
// the size first, as place() does for the compass.
void NativeMinimap::layoutChild(droid::View* child, float cx, float cy, float width, float height) {
  auto params = std::make_shared<droid::FrameLayout::LayoutParams>(px(width), px(height), -1);
  params->leftMargin = px(cx);
  params->topMargin = px(cy);
  child->setLayoutParams(params);
}

std::shared_ptr<droid::TextView> NativeMinimap::strip(
    droid::Context* context, const std::shared_ptr<droid::Typeface>& typeface, int colour) {
  auto view = std::make_shared<droid::TextView>(context);
  view->setTypeface(typeface);
  view->setTextColor(colour);
  view->setGravity(droid::Gravity::CENTER);
  view->setIncludeFontPadding(false);
  view->setSingleLine(true);
  view->setEllipsize(3);
  // Digits of equal width keep the clock and coordinates from jittering as their numbers change.
  view->setFontFeatureSettings("tnum");
  return view;
}

std::shared_ptr<droid::GradientDrawable> NativeMinimap::stripBackground(int colour,
                                                                        float radius) const {
  auto drawable = std::make_shared<droid::GradientDrawable>();
  drawable->setColor(colour);
  drawable->setCornerRadius(radius * unit);
  // At least one pixel, so the outline does not vanish at small scales.
  drawable->setStroke(std::max(1, px(1)), static_cast<int>(0xFFB58B50u));
  return drawable;
}

// Only the name map-plus gives a plus; any other name gives the minus. The button is added to the
// panel here, but its position and background come from place().
std::shared_ptr<droid::Button> NativeMinimap::mapControl(CommandContext* owner,
                                                         const std::string& name,
                                                         std::function<void()> action) {
  auto button = std::make_shared<droid::Button>(owner);
  const std::string sign = name == "map-plus" ? "+" : "\u2212";
  button->setText(sign);
  button->setGravity(droid::Gravity::CENTER);
  button->setIncludeFontPadding(false);
  button->setPadding(0, 0, 0, 0);
  button->setTextColor(static_cast<int>(0xFFFFEDC8u));
  button->setTypeface(NativeGameplayWindows::font(owner, 700));
  button->setMinWidth(0);
  button->setMinHeight(0);
  button->setMinimumWidth(0);
  button->setMinimumHeight(0);
  button->contentDescription = sign;
  button->setOnClickListener([action = std::move(action)](droid::View*) { action(); });
  addView(button);
  return button;
}

void NativeMinimap::place(droid::FrameLayout* container, const NativeHudGeometry& geometry) {
  // Each HUD places the panel once: it records the clock's failures anew.
  clockFailures.clear();
  // Set before everything else, since px(), layoutChild() and stripBackground() all scale by it.
  unit = geometry.unit;
  reach = HudFrame::reachAt(unit);
  // The marker's size follows the unit.
  mapSurface->stale = true;
  const auto& m = geometry.minimap;
  bounds = {m.x, m.y, m.width, m.height};
  const auto& pvp = geometry.pvp;
  // The panel reaches down to the coordinate strip's end.
  clockRect = {0, pvp.y - m.y, pvp.x - m.x - 3, geometry.stripHeight};
  // The panel outlives a HUD and may still hang in the old one; a view that has a parent cannot be
  // added to another.
  if (auto* parent = dynamic_cast<droid::ViewGroup*>(getParent())) parent->removeView(this);
  // The larger of two needs: down to the follow button's lower edge, or down to the end of two
  // strips with a gap of 2 between them.
  const float panelHeight = std::max(geometry.follow.y + geometry.follow.height - m.y,
                                     clockRect.y + 2 * clockRect.height + 2);
  auto params =
      std::make_shared<droid::FrameLayout::LayoutParams>(px(m.width), px(panelHeight), -1);
  params->leftMargin = px(m.x);
  params->topMargin = px(m.y);
  // shared_from_this requires that the panel is already owned by a shared_ptr, so place() cannot
  // be called from the constructor.
  container->addView(shared_from_this(), params);
  setVisibility(droid::View::VISIBLE);

  const float w = m.width, h = m.height;
  layoutChild(mapSurface.get(), 0, 0, w, h);
  layoutChild(coordinateView.get(), clockRect.x, clockRect.y + clockRect.height + 2,
              clockRect.width, clockRect.height);
  coordinateView->setBackground(stripBackground(static_cast<int>(0xE925142Bu), 5));
  coordinateView->setTextSize(0, std::max(9 * unit, NativeHud::SMALLEST_TEXT));
  // Called after the strip's layout and text size are set, because it measures with both.
  centreCoordinateInk();
  const std::pair<float, float> centres[4] = {
      {w / 2, 13}, {w / 2, h - 13}, {w - 39, h / 2}, {13, h / 2}};
  // The letters' discs hold a wide letter at the smallest text too.
  const float disc = std::max(14.0f, 1.5f * NativeHud::SMALLEST_TEXT / unit);
  // East and west grow inward, clear of the zoom buttons and the panel's edge.
  const float inward[4] = {0, 0, -(disc - 14) / 2, (disc - 14) / 2};
  for (int i = 0; i < 4; ++i) {
    // A disc grown from 14 to 20 moves the east letter 3 units inward, so its right edge stays at
    // w - 32; the west letter's left edge stays at 6 in the same way.
    layoutChild(compass[i].get(), centres[i].first + inward[i] - disc / 2,
                centres[i].second - disc / 2, disc, disc);
    compass[i]->setBackground(stripBackground(static_cast<int>(0xC025142Bu), disc / 2));
    compass[i]->setTextSize(0, std::max(9 * unit, NativeHud::SMALLEST_TEXT));
  }
  defaultSkyArt =
      NativeHud::KIT + (geometry.portrait ? "hud-map-sun.webp" : "hud-map-sun-landscape.webp");
  // Forgetting the phase makes the next update load the sky picture again, even if the time of day
  // has not changed.
  shownPhase.clear();
  layoutChild(skyView.get(), 7, 7, 18, 18);
  layoutChild(zoomInButton.get(), w - 30, h - 56, 24, 24);
  layoutChild(zoomOutButton.get(), w - 30, h - 30, 24, 24);
  for (const auto& button : {zoomInButton, zoomOutButton}) {
    button->setBackground(stripBackground(static_cast<int>(0xE925142Bu), 12));
    button->setTextSize(0, 18 * unit);
  }
}

// Both steps are needed: invalidate() alone would only copy the old bitmap again.
void NativeMinimap::redraw() {
  ++redraws;
  mapSurface->stale = true;
  mapSurface->invalidate();
}

void NativeMinimap::update(const droid::JSONObject& snapshot) {
  if (!snapshot) return;
  const droid::JSONObject player = Json::object(snapshot, "player");
  const droid::JSONObject map = Json::object(snapshot, "map");
  // Reduced to whole cells, so a step from 12.3 to 12.9 counts as no movement and causes no
  // repaint.
  x = cell(player.optDouble("x", 0));
  y = cell(player.optDouble("y", 0));
  floor = intOf(player, "floor", 0);
  bool moved = x != shownX || y != shownY || floor != shownFloor;

  bool refresh = moved;
  // The letters get their text here and not in place(), so a change of language reaches them with
  // the next snapshot.
  if (i18n->code() != languageCode) {
    languageCode = i18n->code();
    for (int i = 0; i < 4; ++i) {
      compass[i]->setText(i18n->tv("minimap.direction." + DIRECTIONS[i], {}));
    }
    refresh = true;
  }

  // The clock fails on its own: the rest still follows the snapshot.
  const std::string before = clockText;
  try {
    updateClock(snapshot);
  } catch (const std::exception& e) {
    // Each kind of clock failure, told by its type and message, is recorded once per placement and
    // up to a limit; otherwise a lasting one would be recorded with every snapshot.
    if (clockFailures.size() < kClockFailures &&
        clockFailures.insert(std::string(typeid(e).name()) + ": " + e.what()).second) {
      FailureLog::record(activity, "game", e);
    }
  }

  if (refresh) {
    coordinateView->setText(i18n->tv("minimap.coordinates", {droid::Obj(x), droid::Obj(y)}));
    // The ink's width changes with the text, so the shift has to be measured again.
    centreCoordinateInk();
  }

  // A snapshot without a terrain key keeps the present map. So does a refused key below, since
  // terrainKey and tiles are left alone.
  const std::string terrain = map.has("terrain") ? map.optString("terrain") : terrainKey;
  if (terrain != terrainKey) {
    if (!terrainKeyValid(terrain)) {
      logOnce("Minimap terrain key refused: ", terrain);
    } else if (!Terrain::atHand(Json::obj("terrain", terrain))) {
      // Only terrain that the world entry already synced is read here; the
      // next snapshot tries again.
    } else {
      tiles = WorldMapTiles::create(activity, worldDocument, Terrain::of(terrain));
      // Noted only after the tiles were made. If that throws, the old key stays and the next
      // snapshot tries again.
      terrainKey = terrain;
      moved = true;
    }
  }

  // The spoken text contains the time as well, so it is also renewed when only the clock has
  // changed.
  if (refresh || clockText != before) {
    mapSurface->contentDescription =
        i18n->tv("minimap.accessibility",
                 {droid::Obj(clockText), droid::Obj(x), droid::Obj(y), droid::Obj(floor)}) +
        " \u00B7 " + i18n->tv("worldMap.open", {});
  }

  const std::string phase = Json::text(Json::object(snapshot, "daylight"), "phase");
  if (!phase.empty() && phase != shownPhase) {
    shownPhase = phase;
    const std::string key = "daylight.phase." + phase;
    // A phase without a translation is read out by its raw name.
    skyView->contentDescription = i18n->has(key) ? i18n->tv(key, {}) : phase;
    skyView->setImageDrawable(
        activity->windows().hudSkin->pictureImage(activity->updater, skyArt(phase)));
  }

  // Comes last so that the repaint already uses new tiles. The shown position is stored only here,
  // so an exception further up leaves the movement to be noticed again.
  if (moved) {
    shownX = x;
    shownY = y;
    shownFloor = floor;
    redraw();
  }
}

void NativeMinimap::openWorldMap() {
  // Before the first terrain has arrived there is nothing to open, and the click is ignored. After
  // this test tiles is set, because it is assigned together with the key.
  if (terrainKey.empty() || !Terrain::atHand(Json::obj("terrain", terrainKey))) return;
  try {
    const auto terrain = Terrain::of(terrainKey);
    const droid::Rect r =
        terrain->mapBounds(floor, worldDocument ? intOf(worldDocument, "width", 0) : 0,
                           worldDocument ? intOf(worldDocument, "height", 0) : 0);
    // A floor without any area gives an empty rectangle, and no window is opened for it.
    if (r.right > r.left && r.bottom > r.top) {
      auto view = worldMapView(activity, tiles, r, floor, x, y);
      activity->windows().show(i18n->tv("worldMap.title", {}), view, "worldMap");
    }
  } catch (const std::exception& e) {
    activity->failure(e);
  }
}

// Three filled shapes, each over the last, leave two rims. At a scale of 2 these are 2 px of dark
// and 3 px of gold. The radii shrink by the same amount as the insets, 11 to 10 to 8.5, so the
// corners stay parallel.
void NativeMinimap::drawFrame(droid::Canvas& canvas, droid::Paint& paint, const droid::RectF& r,
                              float s) {
  paint.setColor(static_cast<int>(0xE6150E1Du));
  canvas.drawRoundRect(r, 11 * s, 11 * s, paint);
  paint.setColor(static_cast<int>(0xFFECAA50u));
  canvas.drawRoundRect(droid::RectF(r.left + s, r.top + s, r.right - s, r.bottom - s), 10 * s,
                       10 * s, paint);
  const float i = 2.5f * s;
  paint.setColor(static_cast<int>(0xFF27182Cu));
  canvas.drawRoundRect(droid::RectF(r.left + i, r.top + i, r.right - i, r.bottom - i), 8.5f * s,
                       8.5f * s, paint);
}

// Centring by font metrics leaves room for accents and descenders that digits do not use. This
// shifts the view so that the visible ink is in the middle of the strip.
void NativeMinimap::centreCoordinateInk() {
  const std::string t = coordinateView->text.toString();
  if (t.empty()) return;
  const auto& params = coordinateView->getLayoutParams();
  if (!params) return;
  const droid::Paint& paint = coordinateView->paint;
  paint.getTextBounds(t, 0, droid::jstr::length(t), inkBounds);
  droid::Paint::FontMetricsInt fm;
  paint.getFontMetricsInt(&fm);
  const int m = static_cast<int>(paint.measureText(t));
  const int w = params->width, h = params->height;
  // Works out where the centred text starts. In a strip of 100 px a text 40 px wide starts at 30;
  // ink from 2 to 36 has its middle at 49, so the view moves 1 px to the right.
  const int left = w / 2 - m / 2;
  const int textHeight = fm.descent - fm.ascent;
  // For a height of 20, ascent -12 and descent 4, the baseline lies at 2 + 12 = 14. A text as tall
  // as the strip or taller starts at the top instead.
  const int baseline = textHeight < h ? (h - textHeight) / 2 - fm.ascent : -fm.ascent;
  coordinateView->setTranslationX(
      static_cast<float>(w) * 0.5f -
      (static_cast<float>(left) + static_cast<float>(inkBounds.left + inkBounds.right) * 0.5f));
  // The strip itself keeps its place: a text taller than the strip moves
  // at most half the gap between the strips, never over the clock.
  const float half = unit;
  coordinateView->setTranslationY(std::clamp(
      static_cast<float>(h) * 0.5f - (static_cast<float>(baseline) +
                                      static_cast<float>(inkBounds.top + inkBounds.bottom) * 0.5f),
      -half, half));
}

void NativeMinimap::zoomIn() {
  // Steps of one half more, held between 0.25 and 16: from 1 the seventh press would give about
  // 17.1 and is cut to 16.
  const float next = std::min(std::max(zoom * 1.5f, 0.25f), 16.0f);
  // At the limit the value no longer changes, and the repaint is saved.
  if (next == zoom) return;
  zoom = next;
  redraw();
}

void NativeMinimap::zoomOut() {
  // The factor is the inverse of the one in zoomIn, so one press each way returns to about the
  // same zoom. From 0.3 the step to 0.2 is held at 0.25.
  const float next = std::min(std::max(zoom * 0.6666667f, 0.25f), 16.0f);
  if (next == zoom) return;
  zoom = next;
  redraw();
}

}  // namespace orvek
