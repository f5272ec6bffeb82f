// The guild-war scene's drawing: the war actors of the held record, their
// sprites, labels and range circle, the shots and the decorations.
#include "game/pvp/GuildScene.h"

#include <algorithm>
#include <string>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/paint.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"

namespace orvek {

namespace {

// A whole number of the record, saturated (a text holding a number counts).
int num(const droid::JSONObject& object, const std::string& key) {
  // A missing key reads as 0, so absent coordinates, counters and levels need no test of their
  // own.
  return saturated<int>(object.optDouble(key, 0));
}

// The animation step of a clock that never runs backwards in practice.
int frameOf(long long now, long long period, long long frames) {
  // Division comes first, then the remainder: at 1000 ms with a period of 140 and 6 frames, step 7
  // gives frame 1. A negative clock leaves a negative remainder, which the next line lifts back
  // into range (-150 ms gives -1, so frame 5).
  const long long step = now / period % frames;
  return static_cast<int>(step < 0 ? step + frames : step);
}

// These rows are the ones draw() computes as side * 15 plus 0 to 9, the two sides' cannons and
// arrow towers. The castle rows 10 to 14 and 25 to 29 are left out because they have no shooting
// frames.
bool towerRow(int row) { return (row >= 0 && row <= 9) || (row >= 15 && row <= 24); }

// The range circle of one side, 256 px square.
std::shared_ptr<droid::Bitmap> circle(bool own) {
  // With radius 127, the 1.5 px outline reaches 127.75 px from the centre and so stays inside the
  // bitmap.
  auto bitmap = droid::Bitmap::createBitmap(256, 256, droid::Bitmap::ARGB_8888);
  droid::Canvas canvas(bitmap);
  droid::Paint paint(droid::Paint::ANTI_ALIAS_FLAG | droid::Paint::FILTER_BITMAP_FLAG);
  paint.setColor(static_cast<int>(own ? 0x303399FFu : 0x30FF3130u));
  canvas.drawCircle(128, 128, 127, paint);
  paint.setStyle(droid::Paint::STROKE);
  paint.setStrokeWidth(1.5f);
  paint.setColor(static_cast<int>(own ? 0xFF85D8FFu : 0xFFFF7E67u));
  canvas.drawCircle(128, 128, 127, paint);
  return bitmap;
}

// Kinds as the record spells them. draw() picks the sprite row by them, and a kind it does not
// compare falls through to the arrow tower's rows.
const std::string kCastle = "castle", kCannon = "cannon", kArrow = "arrow", kDepot = "depot",
                  kRuin = "ruin", kFree = "free";

}  // namespace

// The far edges are exclusive: x 10 with width 5 covers columns 10 to 14, and a width of 0 covers
// none. The sums are taken in long long because two saturated ints can exceed int.
bool GuildScene::cameraCell(const droid::JSONObject& area, int column, int row, int floor) {
  if (floor != kFloor) return false;
  const long long x = num(area, "x"), y = num(area, "y");
  const long long width = num(area, "width"), height = num(area, "height");
  return x <= column && column < x + width && y <= row && row < y + height;
}

// The object's own row is the lowest that counts: y 10 with depth 2 accepts rows 9 and 10. An
// empty object is never hit, so callers can pass an optional figure straight in.
bool GuildScene::hit(const droid::JSONObject& object, int column, int row, int reach, int depth) {
  if (!object) return false;
  const long long x = num(object, "x"), y = num(object, "y");
  const long long dx = static_cast<long long>(column) - x;
  return (dx < 0 ? -dx : dx) <= reach && y - depth < row && row <= y;
}

// Structures are known by their keys, but the master and the portal by object identity. A copy
// with equal contents is therefore no prop, and the actors must come from the record held by
// prepare().
bool GuildScene::prop(const droid::JSONObject& actor) const {
  if (!state_) return false;
  if (actor.has("slot") && actor.has("side")) return true;
  const auto* self = actor.identity();
  const droid::JSONObject master = state_.optJSONObject("master");
  const droid::JSONObject portal = state_.optJSONObject("portal");
  return (master && master.identity() == self) || (portal && portal.identity() == self);
}

// Looks up without inserting, so drawing a structure past the kShots limit does not grow the map.
// Such a slot gets a shared blank Shot whose times are kNever.
const GuildScene::Shot& GuildScene::shotOf(int slot) const {
  static const Shot kNone;
  const auto found = shots_.find(slot);
  return found == shots_.end() ? kNone : found->second;
}

// A sheet cell is 96 px square and is drawn 6 tiles square. With a tile of 32 px and scale 1 the
// quad is 192 px wide and runs from y - 176 to y + 16, so the figure stands on its cell.
void GuildScene::sprite(Canvas& view, int row, int column, float x, float y, float scale) {
  const float s = view.geometry().tile * scale;
  static const std::string sheet = kSprites;
  view.quad(sheet, x - 3 * s, y - 5.5f * s, 6 * s, 6 * s, 96.0f * static_cast<float>(column),
            96.0f * static_cast<float>(row), 96, 96);
}

void GuildScene::prepare(Canvas& view, const droid::JSONObject& record,
                         std::vector<droid::JSONObject>& out, long long now, int floor) {
  // The actors are rebuilt only when another record object arrives; frames that bring the same
  // object go straight to the drawing below. This has to run before prop(), draw() and effects(),
  // which read state_, actors_ and shots_.
  if (record.identity() != state_.identity()) {
    // A new object with the same id is an update of the same war, so the selection and the shot
    // counters survive it. Without them the next comparison of counters would have nothing to
    // compare with.
    if (!record || !state_ || record.optString("id") != state_.optString("id")) {
      selectedSlot = -1;
      shots_.clear();
    }
    actors_.clear();
    state_ = record;
    if (!state_) return;
    // A figure that is not an object is no figure.
    if (const droid::JSONObject master = state_.optJSONObject("master")) actors_.push_back(master);
    if (const droid::JSONObject portal = state_.optJSONObject("portal")) actors_.push_back(portal);
    for (const droid::JSONObject& structure : Json::list(Json::array(state_, "structures"))) {
      actors_.push_back(structure);
      const int slot = num(structure, "slot");
      auto entry = shots_.find(slot);
      if (entry == shots_.end()) {
        // The structure is already in actors_ at this point, so it is still drawn. Slots that were
        // followed before the limit was reached keep being updated.
        if (shots_.size() >= kShots) continue;
        entry = shots_.emplace(slot, Shot{}).first;
      }
      Shot& shot = entry->second;
      const int count = num(structure, "shot");
      // A shot is noticed by the counter growing between two records. Going from 3 to 5 starts one
      // flight, not two, and a counter that falls is taken over below without a flight.
      if (shot.lastShot >= 0 && shot.lastShot < count) {
        shot.firedAt = now;
        // The flight starts two rows above the structure's cell, at the height effects() uses.
        // Subtracting 2.0 works in double, so a y at the lower int limit saturates instead of
        // overflowing.
        shot.flight = Json::obj("fromX", num(structure, "x"), "fromY",
                                saturated<int>(num(structure, "y") - 2.0), "x",
                                num(structure, "tx"), "y", num(structure, "ty"));
      }
      shot.lastShot = count;
      // Only the change from standing to ruin stamps ruinedAt. A structure first seen as a ruin
      // has standing false, so it shows no collapse.
      if (structure.optString("kind") == kRuin) {
        if (shot.standing) shot.ruinedAt = now;
        shot.standing = false;
      } else {
        shot.standing = true;
      }
    }
  }
  // Off the war map's floor (down a hatch, in a cave) nothing of it shows.
  if (!state_ || floor != kFloor) return;
  const Canvas::Geometry g = view.geometry();
  const int side = num(state_, "side");
  for (const droid::JSONObject& actor : actors_) {
    // Adding half a cell gives the cell's centre: x 4 with a tile of 32 and originX 10 lies at 154
    // px.
    const float sx = (static_cast<float>(num(actor, "x")) + 0.5f) * g.tile + g.originX;
    const float sy = (static_cast<float>(num(actor, "y")) + 0.5f) * g.tile + g.originY;
    if (actor.has("slot") && num(actor, "slot") == selectedSlot && num(actor, "range") > 0) {
      const float r = static_cast<float>(num(actor, "range")) * g.tile;
      const bool own = num(actor, "side") == side;
      static const std::string ownKey = kOwnCircle, otherKey = kOtherCircle;
      const std::string& key = own ? ownKey : otherKey;
      // The bitmap is made on demand and again whenever the cache no longer holds its key, as
      // after a change of presenter.
      if (!view.cached(key)) view.keep(key, circle(own));
      view.quad(key, sx - r, sy - r, 2 * r, 2 * r, 0, 0, 256, 256);
    }
    // The margins follow the sprite's size: it reaches 3 tiles to each side, 5.5 up and half a
    // tile down. A structure whose cell is below the screen can therefore still show its top.
    if (sx > -3 * g.tile && sy > -g.tile && sx < g.width + 3 * g.tile && sy < g.height + 6 * g.tile)
      out.push_back(actor);
  }
}

// Draws the figure first and returns its label for the caller to show. An empty PropLabel means
// there is nothing to write.
GuildScene::PropLabel GuildScene::draw(Canvas& view, const droid::JSONObject& actor,
                                       long long now) {
  const Canvas::Geometry g = view.geometry();
  const float t = g.tile;
  const float cx = (static_cast<float>(num(actor, "x")) + 0.5f) * t + g.originX;
  const float cy = (static_cast<float>(num(actor, "y")) + 0.5f) * t + g.originY;
  const int f = frameOf(now, 140, 6);
  // prop() lets actors without a slot through only as master or portal, so whatever is not the
  // master here is the portal.
  if (!actor.has("slot")) {
    if (actor.identity() == state_.optJSONObject("master").identity()) {
      sprite(view, 34, f, cx, cy, 1);
      return {"gvg-master", masterTitle, cx, cy - 2 * t, 0, 0};
    }
    sprite(view, 33, f, cx, cy, 1);
    return {};
  }
  const int side = num(actor, "side");
  // The side picks both the block of sprite rows and the entry in "teams", so other values must
  // stop here.
  if (side != 0 && side != 1) {
    view.unknown("Guild-war structure of side " + std::to_string(side));
    return {};
  }
  // Clamping keeps the row inside its block of five. The label further down shows the level as
  // sent, not the clamped one.
  const int level = std::clamp(num(actor, "level"), 1, 5);
  const int slot = num(actor, "slot");
  const std::string kind = actor.optString("kind");
  const int build = num(actor, "build");
  const Shot& shot = shotOf(slot);

  // Each side owns 15 rows: five arrow tower levels, five cannon levels, five castle levels. A
  // level 3 castle of side 1 is row 15 + 3 + 9 = 27.
  int row;
  if (kind == kCastle) {
    row = side * 15 + level + 9;
  } else if (kind == kCannon) {
    row = side * 15 + level + 4;
  } else if (kind == kDepot) {
    row = 36;
  } else if (kind == kRuin) {
    row = 31;
  } else if (kind == kFree) {
    row = 30;
  } else {
    row = side * 15 + level - 1;
  }
  // A running build replaces the picture whatever the kind, so this must follow the choice above.
  if (build > 0) row = 32;

  int frame = f;
  if (build <= 0 && towerRow(row)) {
    // kNever is the smallest long long, and subtracting it from the clock would overflow, hence
    // the test before the difference.
    const long long e = shot.firedAt == Shot::kNever ? -1 : now - shot.firedAt;
    // Frames 0 to 2 are the idle loop; frames 3 to 5 show the shot for 100 ms each, so 250 ms
    // after firing gives frame 5.
    frame = e < 0 || e > 299 ? frameOf(now, 220, 3) : static_cast<int>(e / 100 + 3);
  }
  sprite(view, row, frame, cx, cy, 1);
  if (row == 31 && shot.ruinedAt != Shot::kNever) {
    const long long since = now - shot.ruinedAt;
    // Six collapse frames of 100 ms lie over the ruin: 450 ms after the fall shows frame 4.
    if (since >= 0 && since <= 599) sprite(view, 35, static_cast<int>(since / 100), cx, cy, 1);
  }
  // Ruins, free places and depots end here without a label. Building sites are row 32 as well, so
  // build has to be tested too.
  if (build <= 0 && row >= 30) return {};

  PropLabel label;
  label.id = "gvg-" + std::to_string(slot);
  float k;
  if (build > 0) {
    const int duration = num(actor, "duration");
    label.name = std::to_string(build) + " s";
    // The bar fills as the remaining time runs down: 15 s left of 60 shows 45 of 60.
    label.hp = static_cast<float>(static_cast<double>(duration) - build);
    label.maxHp = static_cast<float>(duration);
    k = 2.2f;
  } else {
    const droid::JSONArray teams = state_.optJSONArray("teams");
    const droid::JSONObject team = teams ? teams.optJSONObject(side) : droid::JSONObject(nullptr);
    label.name = (team ? team.optString("name") : std::string()) + " \u00B7 " +
                 std::to_string(num(actor, "level"));
    const double hp = actor.optDouble("hp", 0), maxHp = actor.optDouble("maxHp", 0);
    label.hp = static_cast<float>(hp);
    label.maxHp = static_cast<float>(maxHp);
    const bool castle = kind == kCastle;
    if (!castle && maxHp > 0) {
      // The marks add up: at half health just the first is drawn, at a tenth all three. They share
      // the structure's frame, so they move in step with it.
      if (hp < 0.7 * maxHp) sprite(view, 40, frame, cx, cy, 1);
      if (hp < 0.4 * maxHp) sprite(view, 38, frame, cx, cy, 1);
      if (hp < 0.2 * maxHp) sprite(view, 39, frame, cx, cy, 1);
    }
    k = castle ? 5.1f : 3.8f;
  }
  label.x = cx;
  label.y = cy - k * t;
  return label;
}

void GuildScene::cosmetics(Canvas& view, const droid::JSONObject& style, long long now, float x,
                           float y, const std::string& direction, bool mountPass) const {
  const int f = frameOf(now, 140, 6);
  if (mountPass) {
    if (!style.optBoolean("mount", false)) return;
    // The frames run down the rows of a column, six to a direction: step 2 facing "L" is row 8 of
    // column 7. Directions not named here use rows 0 to 5 of column 6.
    if (direction == "N") {
      sprite(view, f, 7, x, y, 1);
    } else if (direction == "L" || direction == "NE" || direction == "SE") {
      sprite(view, f + 6, 7, x, y, 1);
    } else if (direction == "O" || direction == "SO" || direction == "NO") {
      sprite(view, f + 12, 7, x, y, 1);
    } else {
      sprite(view, f, 6, x, y, 1);
    }
    return;
  }
  // The position in this list selects the rows of column 6: "aura" at index 2 takes rows 18 to 23.
  // Several ornaments may show at once, later ones over earlier ones.
  static const std::string kinds[] = {"addon", "emote", "aura", "frame", "trophy"};
  for (int i = 0; i < 5; ++i) {
    if (style.optBoolean(kinds[i], false)) sprite(view, f + 6 * (i + 1), 6, x, y, 1);
  }
}

void GuildScene::effects(Canvas& view, const droid::JSONObject& player, long long now,
                         int floor) const {
  if (!state_) return;
  const Canvas::Geometry g = view.geometry();
  const float t = g.tile;
  // This stands before the floor test so that the marker also shows off the war map.
  if (num(state_, "respawn") > 0) {
    const auto [px, py] = view.position(player, now);
    sprite(view, 37, frameOf(now, 140, 6), (px + 0.5f) * t + g.originX, (py + 0.5f) * t + g.originY,
           0.8f);
  }
  if (floor != kFloor) return;
  static const std::string stone = "stone", arrow = "arrow", fire = "fire-impact",
                           physical = "physical";
  for (const droid::JSONObject& actor : actors_) {
    if (!actor.has("slot")) continue;
    const Shot& shot = shotOf(num(actor, "slot"));
    if (!shot.flight || shot.firedAt == Shot::kNever) continue;
    const long long d = now - shot.firedAt;
    // A shot lives 650 ms: 300 in flight, then 350 of impact.
    if (d < 0 || d > 649) continue;
    const bool cannon = actor.optString("kind") == kCannon;
    const float v = static_cast<float>(d) / 300;
    // w is the share of the way covered and a the share left. After landing they stay at 1 and 0,
    // which pins the impact to the target cell.
    const float w = std::min(v, 1.0f), a = v < 1 ? 1 - v : 0;
    const float k = cannon ? 1.4f : 0.35f;
    const float X =
        static_cast<float>(num(actor, "x")) * a + static_cast<float>(num(shot.flight, "x")) * w;
    // The last term lifts the path into an arc whose peak, halfway, is k cells: at 150 ms a cannon
    // ball is 4 * 0.5 * 0.5 * 1.4 = 1.4 cells above the straight line.
    const float Y = (static_cast<float>(num(actor, "y")) - 2) * a +
                    static_cast<float>(num(shot.flight, "y")) * w - 4 * w * a * k;
    if (v < 1) {
      view.sheet(cannon ? stone : arrow, shot.flight, X, Y, d);
    } else {
      // The impact sheet gets its own clock, starting at 0 on landing.
      view.sheet(cannon ? fire : physical, shot.flight, X, Y, d - 300);
      // At most 349 ms of impact remain, and 349 / 60 is 5, so the column stays within the six
      // frames.
      if (cannon)
        sprite(view, 35, static_cast<int>((d - 300) / 60), (X + 0.5f) * t + g.originX,
               (Y + 1.7f) * t + g.originY, 0.65f);
    }
  }
}

}  // namespace orvek
