/*
 * Turns accepted game states into movement and into lists of textured quads. accept() stores the
 * newest state, feeds speech, combat visuals and motion, and refreshes the cells that canWalk()
 * answers from. While the view is attached it is the platform's frame source; the frame() that
 * takes the caller's quad list checks the surface and calls render(), which sets the camera and
 * runs the passes in drawing order through quad(). The records gather in records_, and publish()
 * copies them, shifted to the view's place in the window. sceneLock_ covers state intake and walk
 * queries, and renderLock_ a whole render.
 */
#include "game/world/WorldView.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "droid/content/assets.h"
#include "droid/content/context.h"
#include "droid/content/resources.h"
#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/paint.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/view_misc.h"
#include "game/art/CharacterPack.h"
#include "game/common/Json.h"
#include "game/common/RowsById.h"
#include "game/common/Saturated.h"
#include "game/world/Camera.h"
#include "game/world/NativeNameRenderer.h"
#include "game/world/WorldViewRecords.h"
#include "render/backend.h"

namespace orvek {

// The view registered as the platform's frame source. A view withdraws the registration only while
// it is the current one, so an old view that goes late does not cut off its successor.
WorldView* WorldView::current_ = nullptr;

namespace {

constexpr const char* kRenderTag = "OrvekRender";
constexpr const char* kFullList = "Cena excedeu limite de desenho.";

long long nowMillis() { return droid::SystemClock::uptimeMillis(); }

// A float to an int with saturation; NaN gives 0.
int saturate(float v) {
  if (std::isnan(v)) return 0;
  // INT_MAX as a float rounds up to 2147483648, so >= catches the values that do not fit;
  // converting one of them would be undefined.
  if (v >= static_cast<float>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (v <= static_cast<float>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// The truncating remainder with the sign of a; a zero divisor throws.
int imod(int a, int b) {
  // Integer division by zero is undefined in C++. Thrown as an exception it reaches the handler in
  // frame(), which reports it and stops drawing.
  if (b == 0) throw droid::ArithmeticException("/ by zero");
  return a % b;
}

int idiv(int a, int b) {
  if (b == 0) throw droid::ArithmeticException("/ by zero");
  return a / b;
}

}  // namespace

// --- Construction ----------------------------------------------------------------

WorldView::WorldView(droid::Context* context, std::shared_ptr<Updater> updaterIn,
                     droid::JSONObject catalogIn, droid::JSONObject worldIn, Host* hostIn)
    : droid::View(context),
      updater_(std::move(updaterIn)),
      catalog_(std::move(catalogIn)),
      world_(std::move(worldIn)),
      host_(hostIn),
      characterArt_(updater_, catalog_.getJSONObject("characters")),
      decoder_(std::make_unique<droid::Executor>("texturas", 0)),
      motion_(
          [this](int x, int y, int floor) { return canWalk(x, y, floor); },
          [this](droid::JSONObject step) { return host_ ? host_->walkStep(std::move(step)) : 0; }),
      records_(std::make_unique<Records>()) {
  static_assert(kLookTextures * 4 <= render::kMaxLiveTextures,
                "the looks leave room for the other textures");
  // Room in the texture cache's index for a world's sheets, so that taking
  // in a texture seldom grows it.
  textures_.reserve(512);
  for (const char* section : {"npcs", "monsters"}) {
    for (const droid::JSONObject& entry : Json::list(Json::array(catalog_, section))) {
      const std::string id = entry.optString("id");
      if (id.empty())
        throw droid::IllegalStateException(std::string("Definição sem ID: ") + section);
      // The section is part of the key, so an NPC and a monster may share an ID. Within a section
      // a repeated ID keeps the later entry.
      definitions_[std::string(section) + "/" + id] = entry;
    }
  }
  definitionCount_ = loadSheets();
  // A first record is stored before any frame has run, because the counter getters dereference it
  // without a null test.
  counters_.store(
      std::make_shared<AnimationCounters>(AnimationCounters{definitionCount_, 0, 0, 0}));
  setDisplayCatalog(catalog_);
  try {
    // Must come before the name renderer is wired up, whose banners pointer leads into this
    // object.
    combatVisuals_ = std::make_shared<CombatVisuals>(this, catalog_);
  } catch (const std::exception&) {
    throw droid::IllegalStateException("Metadados dos efeitos indisponíveis.",
                                       std::current_exception());
  }
  nameRenderer_ = std::make_shared<NativeNameRenderer>(this);
  // The level-up and skill-up banners that the combat intake queues.
  nameRenderer_->banners = &combatVisuals_->banners;
  setFocusable(true);
}

WorldView::~WorldView() {
  // The platform holds a plain pointer to this view, so it is withdrawn before the members go;
  // then the decoder is stopped and the log closed.
  if (current_ == this) {
    current_ = nullptr;
    platform::setFrameSource(nullptr);
  }
  decoder_->shutdownNow();
  if (cameraLog_) std::fclose(cameraLog_);
}

// --- State intake -------------------------------------------------------------------

void WorldView::accept(const droid::JSONObject& state) {
  std::lock_guard<std::recursive_mutex> lock(sceneLock_);
  accept(state, false, nowMillis());
}

void WorldView::accept(const droid::JSONObject& state, bool welcome) {
  accept(state, welcome, nowMillis());
}

void WorldView::accept(const droid::JSONObject& state, bool welcome, long long time) {
  // The lock is recursive because motion_ is built with a callback to canWalk(), which takes it
  // again, and because the one-argument overload already holds it.
  std::lock_guard<std::recursive_mutex> lock(sceneLock_);
  // Has to be read before latestState_ is replaced; the spectator test below compares the two
  // players.
  const droid::JSONObject previousPlayer =
      latestState_ ? Json::object(latestState_, "player") : droid::JSONObject();
  latestState_ = state;
  acceptTime_ = time;
  speech_.accept(state, welcome, time);
  if (welcome) combatVisuals_->welcome(state, acceptTime_);

  const droid::JSONObject map = Json::object(state, "map");
  const droid::JSONObject player = Json::object(state, "player");

  if (map.has("tiles")) {
    const std::string key = map.optString("terrainKey");
    // Compared with the terrain still waiting to be built if there is one, otherwise with the one
    // in use. A state that repeats the same terrain therefore queues no second build, and a newer
    // terrain replaces a waiting one.
    const std::string& built = pendingMap_ ? pendingMap_.optString("terrainKey") : terrainKey_;
    if (key != built) pendingMap_ = map;
  }

  // Read again only when floor or terrain changes, and ahead of the motion step below, so that
  // walk queries made from there see the new cells.
  if (intOf(player, "floor", 0) != navigationFloor_ ||
      map.optString("terrainKey") != navigationKey_)
    readNavigation(map, player);

  // True when the player becomes a spectator, or when a spectator's "inCave" flips. Leaving
  // spectator mode does not count.
  const bool spectatorChange =
      GuildScene::spectator(player) &&
      (!GuildScene::spectator(previousPlayer) ||
       Json::object(player, "gvg").optBoolean("inCave", false) !=
           Json::object(previousPlayer, "gvg").optBoolean("inCave", false));
  // With no earlier position, or after a jump that is no walk, the motion is set to the state's
  // position instead of being carried on from the old one.
  if (welcome || !motion_.hasPosition() || spectatorChange) {
    motion_.reset(player, static_cast<double>(acceptTime_));
  } else {
    motion_.accept(player, static_cast<double>(nowMillis()), static_cast<double>(acceptTime_));
  }

  const std::string self = player.optString("id");
  // The same event can be carried by several states in a row. An ID resets the motion when it is
  // first seen and is then remembered in movementEvents_ for as long as states still carry it.
  std::unordered_set<std::string> carried;
  for (const droid::JSONObject& event : Json::list(Json::array(state, "combatEvents"))) {
    if (event.optString("sourceId") != self) continue;
    const std::string type = event.optString("type");
    if (type != "teleport" && type != "dash" && type != "resurrection") continue;
    const std::string id = event.optString("id");
    carried.insert(id);
    // insert() reports whether the ID was new, so an event present in three successive states
    // resets the motion in the first alone.
    if (movementEvents_.insert(id).second) motion_.reset(player, static_cast<double>(acceptTime_));
  }
  // IDs that the state no longer carries are forgotten, which keeps the set from growing over a
  // session.
  for (auto it = movementEvents_.begin(); it != movementEvents_.end();) {
    if (carried.count(*it))
      ++it;
    else
      it = movementEvents_.erase(it);
  }
}

// The navigation of the player's floor and terrain. The cells are read into
// new sets and taken only when every cell is valid, so that a rejected
// navigation is read again from the next state.
void WorldView::readNavigation(const droid::JSONObject& map, const droid::JSONObject& player) {
  const droid::JSONArray navigation = map.optJSONArray("navigation");
  if (!navigation) throw droid::IllegalArgumentException("Authoritative navigation is missing");
  std::unordered_set<long long> cells;
  std::unordered_set<long long> closed;
  cells.reserve(static_cast<size_t>(navigation.length()));
  for (int i = 0; i < navigation.length(); ++i) {
    const droid::JSONArray entry = navigation.optJSONArray(i);
    // An entry is [x, y, open], with the last a boolean, alternative 2 of the JSON variant. The
    // index test is what allows the std::get<2> below.
    if (!entry || entry.length() != 3 || entry.opt(2).index() != 2)
      throw droid::IllegalArgumentException("Invalid authoritative navigation cell");
    const long long key = cell(intOf(entry, 0, 0), intOf(entry, 1, 0));
    cells.insert(key);
    // A closed cell is in both sets: [12, 7, false] belongs to the navigation but cannot be
    // entered.
    if (!std::get<2>(entry.opt(2))) closed.insert(key);
  }
  // From here on nothing is rejected. The floor and key are stored along with the cells; had they
  // been set earlier, a rejected navigation would look as if it had been read.
  navigationCells_ = std::move(cells);
  closedCells_ = std::move(closed);
  navigationFloor_ = intOf(player, "floor", 0);
  navigationKey_ = map.optString("terrainKey");
}

void WorldView::setIntent(int dx, int dy) {
  std::lock_guard<std::recursive_mutex> lock(sceneLock_);
  motion_.setIntent(dx, dy, static_cast<double>(nowMillis()));
}

// Drops the local movement and returns to the position in the latest state; before the first state
// there is none to return to.
void WorldView::resetMotion() {
  std::lock_guard<std::recursive_mutex> lock(sceneLock_);
  if (!latestState_) return;
  motion_.reset(Json::object(latestState_, "player"), static_cast<double>(nowMillis()));
}

long long WorldView::cell(int x, int y) {
  // x fills the upper 32 bits and y the lower. y goes through uint32_t so that a negative value
  // does not spread its sign over x: cell(1, -1) is 0x1FFFFFFFF. Different cells therefore have
  // different keys.
  return static_cast<long long>((static_cast<unsigned long long>(static_cast<long long>(x)) << 32) |
                                static_cast<unsigned long long>(static_cast<uint32_t>(y)));
}

bool WorldView::canWalk(int x, int y, int floor) {
  std::lock_guard<std::recursive_mutex> lock(sceneLock_);
  if (latestState_) {
    const droid::JSONObject player = Json::object(latestState_, "player");
    // A spectator moves a camera instead of a character, so neither the navigation nor the
    // entities are asked.
    if (GuildScene::spectator(player))
      return GuildScene::cameraCell(Json::object(player, "gvg"), x, y, floor);
  }
  const long long key = cell(x, y);
  // The sets describe one floor only, so a query for another floor is refused outright.
  if (floor != navigationFloor_ || !navigationCells_.count(key) || closedCells_.count(key))
    return false;
  // What blocks a step: an NPC, or a living creature that is no player in a
  // protection zone. The rows are read once per row object, for every
  // receiver of the state; a player's zone only when it stands there.
  for (const auto& entry : entitiesById(latestState_).entries()) {
    const EntityRead& at = entry.value.value;
    // Cheap tests on the parsed row come first: a dead creature does not block, an NPC does
    // regardless of the alive flag, and the rest must stand on this very cell.
    if (!(at.kind == EntityRead::Kind::Npc || at.alive) || at.floor != navigationFloor_ ||
        cell(at.cellX, at.cellY) != key) {
      continue;
    }
    if (at.kind == EntityRead::Kind::Player && entry.row.optBoolean("protectionZone", false)) {
      continue;
    }
    return false;
  }
  return true;
}

// --- Frame road ---------------------------------------------------------------------

droid::Rect WorldView::area() const {
  // In window pixels, the origin that publish() adds to the view's own coordinates.
  int at[2] = {0, 0};
  getLocationInWindow(at);
  return droid::Rect{at[0], at[1], at[0] + getWidth(), at[1] + getHeight()};
}

// Draws only for the surface generation that surfaceCreated() set up. After a failure
// drawGeneration_ is -1, so further calls return at once until a surface is created again.
void WorldView::frame(render::Backend& presenter, std::vector<float>& hostQuads, int, int,
                      long long) {
  if (!surfaceReady_.load() ||
      drawGeneration_ != static_cast<long long>(surfaceGeneration_.load()) || getWidth() <= 0 ||
      getHeight() <= 0)
    return;
  // The caller's list is valid for this call only. The guard clears the pointer on every way out,
  // exceptions included, and the publishing overload returns false while it is null.
  frameQuads_ = &hostQuads;
  struct Reset {
    std::vector<float>*& target;
    ~Reset() { target = nullptr; }
  } reset{frameQuads_};
  try {
    const long long now = nowMillis();
    if (&presenter != backend_) {
      // The cached textures belong to the old backend, so they are dropped first. destroy() also
      // nulls backend_, which is why the new pointer is stored after it.
      if (backend_) destroy();
      backend_ = &presenter;
      deviceName = presenter.deviceName();
      apiName = presenter.api();
      rateStart_ = now;
      rateStartFrames_ = framesPublished.load();
    }
    if (paused.load()) {
      // A paused view publishes the records of its last render again, so the picture stays while
      // nothing advances.
      if (backend_ && frameQuads_)
        frame(backend_, records_->quads, records_->quadCount, 0, 0, false);
    } else {
      render(now);
    }
  } catch (const std::exception& e) {
    droid::Log::e(kRenderTag, "Native scene failure (" + apiName + "): " + e.what());
    // Tested before drawGeneration_ is overwritten: the host hears of a failure only while the
    // surface it happened on is still the current one.
    if (surfaceReady_.load() &&
        drawGeneration_ == static_cast<long long>(surfaceGeneration_.load()) && host_)
      host_->failure(e);
    drawGeneration_ = -1;
    destroy();
  }
}

void WorldView::render(long long now) {
  std::lock_guard<std::mutex> lock(renderLock_);
  // 1. Tracks.
  const droid::JSONObject state = updateTracks(now);
  // Without a state there is nothing to draw, and quadCount keeps the value of the last render.
  if (!state) return;

  // 2. Frame set-up and camera.
  ++renderCount_;
  frameState_ = state;
  framePlayerOf_ = state;
  framePlayer_ = state.optJSONObject("player");
  supportAnchors_.clear();
  const droid::JSONObject player = Json::object(state, "player");
  const PointF at = position(player, now);
  const int width = getWidth(), height = getHeight();
  // Read once into a local, so that one value serves the whole frame even if the setting changes
  // meanwhile.
  int step = cameraStep.load();
  if (step < 1 || step > 4) {
    droid::Log::w(kRenderTag, "Camera step " + std::to_string(step) + " reset to 2");
    int expected = step;
    // Corrects the setting only if it still holds the bad value; a valid step stored in the
    // meantime is kept.
    cameraStep.compare_exchange_strong(expected, 2);
    step = 2;
  }
  const float tile = Camera::tileSize(width, height, step);
  tileSize.store(tile);
  worldScale_ = CharacterPack::worldScale(tile);
  characterHeight_ = worldScale_ * 20 / tile;
  const auto origin = playerCamera(width, height, tile, at.x, at.y, world_, player);
  // The passes below read the origin from here, and onTouchEvent() uses it to turn a press back
  // into a cell.
  cameraX.store(origin.first);
  cameraY.store(origin.second);

  // 3. QA camera log.
  writeCameraLog(now, at);

  // 4. Counters.
  records_->quadCount = 0;
  // A frame that ended in an exception can leave a pair half finished; without this the first
  // record of the new frame would be taken for its partner.
  partner_ = Partner::None;
  visibleCount_ = 0;
  // Counts distinct clock values, so two renders within the same millisecond are one step.
  if (now != lastClock_) {
    ++clockSteps_;
    lastClock_ = now;
  }
  const int floor = intOf(player, "floor", 0);
  const std::string fadedLayer = Json::object(state, "map").optString("fadedLayer");

  // 5. Tiles under the actors.
  const size_t split = groundTiles(now, floor, fadedLayer);
  // 6. Combat floor pass.
  combatVisuals_->draw(true, now, floor);
  // 7. Actors and their labels.
  drawActors(player, floor, now);
  // 8. Tiles over the actors.
  upperTiles(split, now, fadedLayer);
  // 9. Day cycle.
  daylight(state, player, at, now);
  // 10. Effect sprites.
  drawEffects(now);
  // 11. War effects.
  guildScene.effects(war(), player, now, floor);
  // 12. Combat upper pass with the floating numbers.
  combatVisuals_->draw(false, now, floor);
  // 13. Reading markers.
  drawReadingMarkers(player);
  // 14. Names and bubbles.
  {
    const std::shared_ptr<const NativeNameRendererNames> table = displayNames();
    // The player's own label and the target's first, then the nearest.
    const std::string self = player.optString("id");
    // The target in the state has precedence; the host's own selection fills in while the state
    // names none.
    std::string target = player.optString("target");
    if (target.empty() && host_) target = host_->selectedTarget();
    // The labels are placed clear of the windows over the world, which then
    // also hold back what else the pass draws under them.
    covered_.clear();
    if (labelCover) {
      coverRects_.clear();
      labelCover(coverRects_);
      int at[2] = {0, 0};
      getLocationOnScreen(at);
      // The cover rectangles are treated as screen coordinates and moved into the view's, which
      // quad() compares against.
      for (droid::Rect& r : coverRects_) r.offset(-at[0], -at[1]);
      covered_.assign(coverRects_);
    }
    nameRenderer_->separate(labels_, *table, self, target);
    nameRenderer_->draw(labels_, *table, speech_, now, true);
    // quad() tests records against this region whenever it is not empty, so left filled it would
    // also hold back the next frame's tiles and actors.
    covered_.clear();
  }
  // 15. Publication.
  if (backend_ && frameQuads_ && frame(backend_, records_->quads, records_->quadCount, 0, 0, false))
    ++framesPublished;
  // 16, 17.
  publishCounters();
  // An average since the backend was taken over, not a momentary rate: 300 frames in 5000 ms give
  // 60. The minimum of 1 ms avoids a division by zero.
  measuredRate = static_cast<float>(framesPublished.load() - rateStartFrames_) * 1000.0f /
                 static_cast<float>(std::max(now - rateStart_, 1LL));
}

void WorldView::drawEffects(long long now) {
  const float tile = tileSize.load(), ox = cameraX.load(), oy = cameraY.load();
  // A sheet of the catalogue that cannot be drawn is a data error: it ends
  // the frame.
  for (const Fx& fx : effects_) drawEffect(fx, now, tile, ox, oy);
}

void WorldView::drawEffect(const Fx& fx, long long now, float tile, float ox, float oy) {
  const droid::JSONObject& sheet = fx.sheet;
  const std::shared_ptr<Texture> tex = texture(fx.url);
  const int frameWidth = intOf(sheet, "frameWidth", 32);
  const int frameHeight = intOf(sheet, "frameHeight", 32);
  const int columns = intOf(sheet, "columns", 1);
  const int frames = intOf(sheet, "frames", 1);
  // At least 1 ms, since the age is divided by it.
  const int ms = std::max(intOf(sheet, "ms", 100), 1);
  // The frame follows from the age: started at 1000 with 100 ms a frame, the effect shows frame 2
  // at 1250. Once the index reaches the frame count nothing is drawn.
  const long long index64 = (now - fx.start) / ms;
  if (index64 >= frames) return;
  const int index = static_cast<int>(index64);
  // Sheet pixels to view pixels at 32 to the tile: a tile of 64 gives 2, so a frame 32 pixels wide
  // covers one tile.
  const float s = tile * 0.0625f * 0.5f;
  const float cx = static_cast<float>((fx.effect.optDouble("x") + 0.5) * tile + ox);
  const float cy = static_cast<float>((fx.effect.optDouble("y") + 0.5) * tile + oy);
  int column = imod(index, columns);
  // An effect that starts after now has a negative index and so a negative remainder: -1 with 4
  // columns becomes column 3.
  if (column < 0) column += std::abs(columns);
  // Frames are laid out row by row: index 5 in 4 columns of 32 x 32 frames is column 1, row 1,
  // read from (32, 32).
  const float srcX = static_cast<float>(column * frameWidth);
  const float srcY = static_cast<float>(idiv(index, columns) * frameHeight);
  const droid::JSONArray anchor = sheet.optJSONArray("anchor");
  // The anchor is the pixel of the frame that is placed on the middle of the cell. Each missing
  // coordinate falls back to the frame's own middle.
  const double a0 = anchor ? anchor.optDouble(0, frameWidth * 0.5) : frameWidth * 0.5;
  const double a1 = anchor ? anchor.optDouble(1, frameHeight * 0.5) : frameHeight * 0.5;
  quad(tex, cx - static_cast<float>(a0) * s, cy - static_cast<float>(a1) * s,
       static_cast<float>(frameWidth) * s, static_cast<float>(frameHeight) * s, srcX, srcY,
       static_cast<float>(frameWidth), static_cast<float>(frameHeight), 1, 0);
}

void WorldView::drawReadingMarkers(const droid::JSONObject& player) {
  if (!genesisIndicators.load() || !player.has("genesisReadings")) return;
  const float tile = tileSize.load(), ox = cameraX.load(), oy = cameraY.load();
  // 24 dp, but no larger than a tile: at density 2 that is 48 pixels, cut to 40 on a 40 pixel
  // tile.
  const float size =
      std::min(24.0f * getContext()->getResources().getDisplayMetrics().density, tile);
  static const std::string marker = kReadingMarker;
  const std::shared_ptr<Texture> tex = texture(marker);
  // A list or a reading of another shape is left out, the others are drawn.
  const droid::JSONArray readings = player.optJSONArray("genesisReadings");
  if (!readings) {
    unknown("Genesis readings that are not a list");
    return;
  }
  for (int i = 0; i < readings.length(); ++i) {
    float x = 0, y = 0;
    try {
      const droid::JSONArray at = readings.getJSONArray(i);
      x = static_cast<float>(intAt(at, 0));
      y = static_cast<float>(intAt(at, 1));
    } catch (const droid::JSONException&) {
      unknown("Genesis reading that is not a cell");
      continue;
    }
    quad(tex, (x + 0.5f) * tile + ox - size / 2, (y + 0.5f) * tile + oy - size / 2, size, size, 0,
         0, 32, 32, 1, 0);
  }
}

// Unlike the overloads that deal with a backend, this one adds a single quad: a 64 x 64 image
// stretched over one tile at the actor's position for that time.
void WorldView::frame(const droid::JSONObject& actor, long long time, bool combat) {
  const PointF p = position(actor, time);
  const float tile = tileSize.load();
  quad(frameTexture(combat), p.x * tile + cameraX.load(), p.y * tile + cameraY.load(), tile, tile,
       0, 0, 64, 64, 1, 0);
}

void WorldView::publishCounters() {
  const AnimationCounters values{definitionCount_, visibleCount_, transitionCount_, clockSteps_};
  std::shared_ptr<const AnimationCounters> next;
  // A use count of 1 means that no reader still holds the spare record, so it can be rewritten.
  // Otherwise a new one is allocated and the reader's copy keeps its values.
  if (spareCounters_ && spareCounters_.use_count() == 1) {
    // Nobody reads the spare record any more (every record is made
    // mutable and only ever written here, before it is published again).
    *const_cast<AnimationCounters*>(spareCounters_.get()) = values;
    next = std::move(spareCounters_);
  } else {
    next = std::make_shared<AnimationCounters>(values);
  }
  // The exchange returns the record published until now, which becomes the next spare; with no
  // reader holding on, two records take turns.
  spareCounters_ = counters_.exchange(std::move(next));
}

void WorldView::overflow() {
  const long long generation = static_cast<long long>(surfaceGeneration_.load());
  // Logged once per surface generation, since a crowded scene would overflow again frame after
  // frame.
  if (overflowLogged_ == generation) return;
  overflowLogged_ = generation;
  droid::Log::e(kRenderTag, kFullList);
}

void WorldView::quad(const std::shared_ptr<Texture>& tex, float x, float y, float w, float h,
                     float srcX, float srcY, float srcW, float srcH, float alpha, int flags,
                     float extra) {
  // The record after a paired one is its partner: it shares the pair's
  // fate, whatever its own texture and rectangle (the pair reserved its room).
  const Partner partner = partner_;
  // Consumed at once, so that the decision covers exactly one following record. Due lets that
  // record in without any test, Dropped discards it, and None means this record is judged on its
  // own.
  partner_ = Partner::None;
  if (partner == Partner::Dropped) return;
  // A partner that carries the pair flag itself does not open another pair.
  const bool paired = partner == Partner::None && (flags & kPairFlag);
  if (partner == Partner::None) {
    const float vw = static_cast<float>(getWidth()), vh = static_cast<float>(getHeight());
    // Records wholly outside the view are left out here and take up no room in the list.
    if (!tex || x + w < 0 || y + h < 0 || x > vw || y > vh) {
      if (paired) partner_ = Partner::Dropped;
      return;
    }
    // A label's piece whose middle lies under a window is the window's.
    if (!covered_.empty() &&
        covered_.covers(static_cast<int>(x + w / 2), static_cast<int>(y + h / 2))) {
      if (paired) partner_ = Partner::Dropped;
      return;
    }
    // A paired record needs room for its partner too.
    if (records_->quadCount + (paired ? 2 : 1) > kQuadRecords) {
      if (paired) partner_ = Partner::Dropped;
      // With one free slot left a single record still goes in, while a pair is dropped whole.
      overflow();
      return;
    }
  }
  if (paired) partner_ = Partner::Due;
  // publish() depends on this layout: it shifts slots 1 and 2 and reads the pair flag from slot
  // 10.
  float* r = records_->quads.data() + static_cast<size_t>(records_->quadCount) * kFloats;
  // A partner is accepted without a texture and is then written with ID 0.
  r[0] = tex ? static_cast<float>(tex->id) : 0.0f;
  r[1] = x;
  r[2] = y;
  r[3] = w;
  r[4] = h;
  r[5] = srcX;
  r[6] = srcY;
  r[7] = srcW;
  r[8] = srcH;
  r[9] = alpha;
  r[10] = static_cast<float>(flags);
  r[11] = extra;
  ++records_->quadCount;
}

void WorldView::publish(const float* records, int count, float originX, float originY,
                        std::vector<float>& out) {
  if (count <= 0) return;
  // The pairs are checked before anything is copied.
  for (int i = 0; i < count; ++i) {
    const int flags = static_cast<int>(records[static_cast<size_t>(i) * kFloats + 10]);
    if (flags & kPairFlag) {
      // Thrown before out is touched, so a list that ends in half a pair leaves the caller's quads
      // as they were.
      if (i + 1 >= count) throw droid::IllegalStateException(kIncompleteGeometryMessage);
      ++i;
    }
  }
  // Appends behind whatever the list already holds; the loop below then touches the new records
  // alone.
  const size_t base = out.size();
  out.resize(base + static_cast<size_t>(count) * kFloats);
  std::memcpy(out.data() + base, records, static_cast<size_t>(count) * kFloats * sizeof(float));
  float* r = out.data() + base;
  for (int i = 0; i < count; ++i) {
    float* q = r + static_cast<size_t>(i) * kFloats;
    // From view to window coordinates: a record at (10, 20) in a view at (100, 50) is published at
    // (110, 70).
    q[1] += originX;
    q[2] += originY;
    if (static_cast<int>(q[10]) & kPairFlag) ++i;  // the partner stays as written
  }
}

bool WorldView::frame(render::Backend* presenter, const std::vector<float>& records, int count, int,
                      int, bool) {
  if (!presenter || !frameQuads_) return false;
  const droid::Rect a = area();
  // A count beyond the whole records in the vector is cut down, so the copy cannot read past its
  // end.
  const int n = std::clamp(count, 0, static_cast<int>(records.size() / kFloats));
  publish(records.data(), n, static_cast<float>(a.left), static_cast<float>(a.top), *frameQuads_);
  return true;
}

// --- Touch, attachment and surface ------------------------------------------------------

bool WorldView::onTouchEvent(droid::MotionEvent& event) {
  // A tap is taken when the finger lifts; the other touch events are consumed without effect.
  if (event.getActionMasked() == droid::MotionEvent::ACTION_UP && latestState_ && host_) {
    const float px = event.getX(), py = event.getY();
    const std::string speaker = nameRenderer_->speakerAt(px, py);
    const float tile = tileSize.load();
    // Inverts the camera mapping used for drawing. Rounding down before the conversion puts -0.3
    // in cell -1, where a plain cast would give 0.
    const int x = saturate(std::floor((px - cameraX.load()) / tile));
    const float rows = (py - cameraY.load()) / tile;
    int y = saturate(std::floor(rows));
    // A character stands on the middle of its cell and its body rises over
    // the lower half of the cell above, drawn in front of whoever stands
    // there: a press on that half is on the character below.
    if (rows - std::floor(rows) >= 0.5f && y < std::numeric_limits<int>::max() &&
        characterAt(x, y + 1))
      ++y;
    host_->tap(x, y, speaker);
  }
  return true;
}

bool WorldView::characterAt(int x, int y) {
  std::lock_guard<std::recursive_mutex> lock(sceneLock_);
  const droid::JSONObject player = Json::object(latestState_, "player");
  const int floor = intOf(player, "floor", 0);
  // Compares the positions of the latest state, not those the motion is drawing at the moment.
  const auto standing = [&](const droid::JSONObject& e) {
    if (intOf(e, "x", 0) != x || intOf(e, "y", 0) != y || intOf(e, "floor", 0) != floor)
      return false;
    const std::string kind = e.optString("kind");
    return kind == "npc" || kind == "monster" || kind == "player";
  };
  // The player's own record is tested apart from the entities and needs no floor or kind test,
  // since the floor searched is the player's own.
  if (player && intOf(player, "x", 0) == x && intOf(player, "y", 0) == y) return true;
  for (const droid::JSONObject& e : Json::list(Json::array(latestState_, "entities")))
    if (standing(e)) return true;
  return false;
}

void WorldView::onAttachedToWindow() {
  droid::View::onAttachedToWindow();
  // The surface is made ready before the view becomes the frame source, so that the first frame
  // called for is not turned away. Detaching goes the other way round.
  surfaceCreated();
  current_ = this;
  platform::setFrameSource(this);
}

void WorldView::onDetachedFromWindow() {
  if (current_ == this) {
    current_ = nullptr;
    platform::setFrameSource(nullptr);
  }
  surfaceDestroyed();
  droid::View::onDetachedFromWindow();
}

void WorldView::onSizeChanged(int w, int h, int oldW, int oldH) {
  droid::View::onSizeChanged(w, h, oldW, oldH);
}

void WorldView::surfaceCreated() {
  platform::setFrameRate(fps.load());
  surfaceReady_ = true;
  // Textures left from an earlier surface are let go before drawing is allowed again.
  if (backend_) destroy();
  // Equal generations are what open frame() for drawing. If creation makes both 5,
  // surfaceDestroyed() leaves 6 and -1, and the next creation makes both 7.
  drawGeneration_ = static_cast<long long>(++surfaceGeneration_);
}

void WorldView::surfaceDestroyed() {
  surfaceReady_ = false;
  ++surfaceGeneration_;
  drawGeneration_ = -1;
  destroy();
}

void WorldView::destroy() {
  // Textures are handed back only while the platform still uses this backend; for any other the
  // pointer is compared but not followed, and the caches are just emptied.
  if (backend_ && backend_ == platform::backend()) {
    for (const auto& [key, tex] : textures_)
      if (tex) backend_->release(tex->id);
    for (const auto& [key, kept] : looks_)
      if (kept.texture) backend_->release(kept.texture->id);
    // The name renderer's textures must be listed before its clear() at the end, which would lose
    // track of them.
    for (unsigned id : nameRenderer_->heldTextures()) backend_->release(id);
  }
  backend_ = nullptr;
  textures_.clear();
  looks_.clear();
  ++texturesEpoch_;
  ++looksEpoch_;
  nameRenderer_->clear();
}

std::vector<int> WorldView::rates(droid::Context* context) {
  float highest = 0;
  droid::WindowManagerService* service =
      context ? context->getSystemService<droid::WindowManagerService>()
              : &droid::detail::windowManagerService();
  for (float r : service->getSupportedRefreshRates()) highest = std::max(highest, r);
  // The thresholds sit just below the nominal rates because displays report values such as 119.88,
  // which should still offer 120.
  if (highest >= 119) return {30, 60, 90, 120};
  if (highest >= 89) return {30, 60, 90};
  return {30, 60};
}

void WorldView::frameRate(int value) {
  // Kept as well as applied, because surfaceCreated() sets the rate again from this field.
  fps = value;
  platform::setFrameRate(value);
}

std::string WorldView::info(render::Backend* presenter) {
  return presenter ? presenter->deviceName() : std::string();
}

std::string WorldView::api(render::Backend* presenter) {
  return presenter ? std::string(presenter->api()) : std::string();
}

// 60 gives 16666666 ns. Values below 30, zero included, count as 30 and give 33333333 ns.
long long WorldView::frameNanos(int value) { return 1000000000LL / std::max(value, 30); }

// The same average as measuredRate: 120 frames over 2000 ms give 60, and an empty time span counts
// as 1 ms.
float WorldView::sessionFps(long long frames, long long startFrames, long long now,
                            long long start) {
  return static_cast<float>(frames - startFrames) * 1000.0f /
         static_cast<float>(std::max(now - start, 1LL));
}

// Each getter loads the record current at that moment, so values from two calls may belong to
// different frames.
unsigned long long WorldView::animationDefinitions() const { return counters_.load()->definitions; }
unsigned long long WorldView::visibleAnimatedTiles() const { return counters_.load()->visible; }
unsigned long long WorldView::animatedUvTransitions() const {
  return counters_.load()->transitions;
}
unsigned long long WorldView::animationClockSteps() const { return counters_.load()->clockSteps; }

// --- Camera ---------------------------------------------------------------------------------

std::pair<float, float> WorldView::cameraOrigin(int width, int height, float tile, float x, float y,
                                                int mapWidth, int mapHeight) {
  // Per axis: the cell centred in the view, kept inside a map larger than
  // the view; a smaller map is centred. A map of no size does not clamp.
  const auto axis = [tile](int view, float cell, int cells) {
    const float size = static_cast<float>(view);
    // View 800, tile 40, cell 50: 400 - 50.5 * 40 = -1620, which a map of 100 cells allows, since
    // its limits are -3200 and 0. Cell 2 would give 300 and is held at 0.
    const float origin = size / 2 - (cell + 0.5f) * tile;
    const float extent = static_cast<float>(cells) * tile;
    if (extent <= 0) return origin;
    // Ten cells of 40 pixels in a view of 800 leave 200 on either side.
    if (size >= extent) return (size - extent) / 2;
    return std::min(std::max(origin, size - extent), 0.0f);
  };
  return {axis(width, x, mapWidth), axis(height, y, mapHeight)};
}

std::pair<float, float> WorldView::playerCamera(int width, int height, float tile, float x, float y,
                                                const droid::JSONObject& worldDoc,
                                                const droid::JSONObject& player) {
  const droid::JSONObject gvg = player ? player.optJSONObject("gvg") : droid::JSONObject(nullptr);
  // With such a record the camera is confined to its rectangle instead of the whole world. The
  // origin is worked out relative to the rectangle's corner and then shifted back: for gx 100 and
  // tile 40 a local origin of 0 becomes -4000, which puts world cell 100 at the view's edge.
  if (gvg && gvg.has("id")) {
    const int gx = intOf(gvg, "x", 0), gy = intOf(gvg, "y", 0);
    auto o =
        cameraOrigin(width, height, tile, x - static_cast<float>(gx), y - static_cast<float>(gy),
                     intOf(gvg, "width", 0), intOf(gvg, "height", 0));
    return {o.first - static_cast<float>(gx) * tile, o.second - static_cast<float>(gy) * tile};
  }
  // A missing world document gives a size of 0, for which cameraOrigin() does not clamp.
  return cameraOrigin(width, height, tile, x, y, worldDoc ? intOf(worldDoc, "width", 0) : 0,
                      worldDoc ? intOf(worldDoc, "height", 0) : 0);
}

void WorldView::writeCameraLog(long long now, PointF at) {
  // The variable is read at the first call and then fixed for the process; without it no log is
  // written.
  static const std::string path = [] {
    const char* value = std::getenv("ORVEK_QA_CAMERA_LOG");
    return std::string(value ? value : "");
  }();
  if (path.empty()) return;
  if (!cameraLog_) {
    // A new or emptied file with the rights of every file the client makes;
    // a failed open is tried again by the next frame.
    const int fd = droid::detail::openPath(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) return;
    // On success the stream owns the descriptor and fclose() in the destructor closes both; on
    // failure the descriptor is still ours to close.
    cameraLog_ = ::fdopen(fd, "w");
    if (!cameraLog_) {
      ::close(fd);
      return;
    }
    // The log is read while the client runs (a QA driver taps the cells it
    // tells): a line held back in a buffer would show a camera seconds old
    // on a slow machine.
    std::setvbuf(cameraLog_, nullptr, _IOLBF, 0);
  }
  char line[160];
  // One line per render: the time, the player's position in tiles and the camera origin in pixels.
  std::snprintf(line, sizeof line, "%lld %.4f %.4f %.2f %.2f\n", now, static_cast<double>(at.x),
                static_cast<double>(at.y), static_cast<double>(cameraX.load()),
                static_cast<double>(cameraY.load()));
  std::fputs(line, cameraLog_);
}

}  // namespace orvek
