// Actors of the world scene: definitions and sprites, facing rows, animation
// states and frames, the drawing order, the target frame and body anchors.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/pvp/GuildScene.h"
#include "game/world/NativeStepMotion.h"
#include "game/world/WorldView.h"

namespace orvek {

namespace {

// Portuguese compass abbreviations by direction number: "L" is east, "O" west.
constexpr std::array<const char*, 8> kDirectionNames = {"N", "NE", "L", "SE", "S", "SO", "O", "NO"};

// A total order of foot coordinates: -0 before +0, NaN after every number.
int compareFoot(float a, float b) {
  // std::sort needs a strict weak order, and plain `<` breaks it once a NaN foot is among the
  // keys. Two NaNs therefore compare equal and fall through to the next key instead of leaving the
  // order undefined.
  const bool nanA = std::isnan(a), nanB = std::isnan(b);
  if (nanA || nanB) return nanA == nanB ? 0 : (nanA ? 1 : -1);
  if (a < b) return -1;
  if (a > b) return 1;
  // Reached only when neither number is below the other. The sign bit then tells -0 from +0, which
  // `<` cannot do.
  const bool negA = std::signbit(a), negB = std::signbit(b);
  return negA == negB ? 0 : (negA ? -1 : 1);
}

// t / d truncated towards zero into 32 bits; NaN gives 0, the rest saturates.
int frameIndex(double t, double d) {
  const double i = std::trunc(t / d);
  if (std::isnan(i)) return 0;
  // Converting a double outside the range of int is undefined in C++, so both limits are tested
  // before the cast. An infinite quotient ends here too.
  if (i >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (i <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(i);
}

// 1 / "art" in sheet pixels per art pixel; 0 or less counts as 2.
double artScale(const droid::JSONObject& sprite) {
  // A sheet with "art" 2 has two pixels for each art pixel, so the result is 0.5; with "art" 4 it
  // is 0.25. The negated form of the test also sends NaN to 0.5.
  const double art = sprite.optDouble("art", 2);
  return art > 0 ? 1 / art : 0.5;
}

}  // namespace

// Reads once what the frames would otherwise look up in the row by key each time. The result
// describes the row as it was at this call, so a changed row needs a new read.
WorldView::ActorRead WorldView::ActorRead::of(const droid::JSONObject& row) {
  ActorRead read;
  read.kindName = row.optString("kind");
  static constexpr std::pair<const char*, Kind> kKinds[] = {
      {"player", Kind::Player}, {"monster", Kind::Monster},     {"npc", Kind::Npc},
      {"pet", Kind::Pet},       {"magicWall", Kind::MagicWall}, {"teleport", Kind::Teleport},
      {"item", Kind::Item},     {"loot", Kind::Loot},
  };
  for (const auto& [name, kind] : kKinds) {
    // A kind outside the table leaves `kind` at its default, while `kindName` still holds the text
    // as sent.
    if (read.kindName == name) read.kind = kind;
  }
  read.id = row.optString("id");
  read.direction = row.optString("direction", "S");
  // A row without "hp" counts as alive. This must stay the same test as in restState, since
  // animationState trusts `dead` and `restState` to agree.
  read.dead = row.optDouble("hp", 1) <= 0;
  read.restState = WorldView::restState(row);
  read.corpse = WorldView::corpse(row);
  read.gvgKind = row.has("gvgKind");
  read.hasName = row.has("name");
  // A missing "warSide" reads as -1 and so as no side; side 0 is a real one.
  read.othersWarLabel = read.kind == Kind::Player && intOf(row, "warSide", -1) >= 0;
  return read;
}

bool WorldView::self(const droid::JSONObject& actor) const {
  // Compares the identity of the row object, not its "id", so another row carrying the same id is
  // not taken for the player. The frame state is tested first because the player's row is asked
  // for only while there is one.
  return actor && frameState_ && actor.identity() == framePlayerRow();
}

// Only monsters and npcs have definitions here. Every other kind throws, so callers must branch on
// the kind before asking, as supportEffectPosition does for players.
droid::JSONObject WorldView::actorDefinition(const droid::JSONObject& actor) const {
  const std::string kind = actor.optString("kind");
  std::string section;
  if (kind == "monster")
    section = "monsters";
  else if (kind == "npc")
    section = "npcs";
  else
    throw droid::IllegalStateException("Tipo de entidade sem renderização de ator: " + kind);
  const std::string typeId = actor.optString("typeId");
  if (typeId.empty()) throw droid::IllegalStateException("Ator " + kind + " sem typeId");
  // The key, such as "monsters/rat", is built in a member so that its storage is reused from call
  // to call. This const method therefore still writes to the view and must not run on two threads
  // at once.
  definitionKey_ = section;
  definitionKey_ += '/';
  definitionKey_ += typeId;
  const auto found = definitions_.find(definitionKey_);
  if (found == definitions_.end())
    throw droid::IllegalStateException("Ator " + kind + " sem definição em " + section + ": " +
                                       typeId);
  return found->second;
}

// Falls back from the named sprite to "idle", and then to an empty object, so that callers can
// read their defaults from the result without testing it first.
droid::JSONObject WorldView::sprite(const droid::JSONObject& definition, const std::string& name) {
  const droid::JSONObject sprites = Json::object(definition, "sprites");
  droid::JSONObject chosen = sprites.optJSONObject(name);
  if (!chosen) chosen = sprites.optJSONObject("idle");
  return chosen ? chosen : droid::JSONObject();
}

int WorldView::direction(const droid::JSONArray& directions, std::string d) {
  long long number = 0;
  const char* begin = d.data();
  const char* end = begin + d.size();
  const auto [rest, error] = std::from_chars(begin, end, number);
  // A text that is a whole number is a compass index, wrapped to 0..7 by its low three bits: "9"
  // becomes 1, "NE", and "-1" becomes 7, "NO". Text with anything after the digits, or a number
  // too large to parse, is matched as it stands.
  if (!d.empty() && error == std::errc() && rest == end)
    d = kDirectionNames[static_cast<size_t>(number & 7)];
  const int count = directions ? directions.length() : 0;
  for (int i = 0; i < count; ++i) {
    if (directions.optString(i) == d) return i;
  }
  // With no matching row, a sheet of four directions uses its third row and any other sheet its
  // first.
  return count == 4 ? 2 : 0;
}

bool WorldView::corpse(const droid::JSONObject& actor) {
  // Either sign is enough: a monster whose state is already "death" is a corpse even while its hp
  // is above zero.
  return actor.optString("kind") == "monster" &&
         (actor.optDouble("hp", 1) <= 0 || actor.optString("state") == "death");
}

int WorldView::actorPlane(const droid::JSONObject& actor) {
  // Tested before the kind, so that a dead monster moves down to plane 0 with the things on the
  // ground and living actors are drawn over it.
  if (corpse(actor)) return 0;
  const std::string kind = actor.optString("kind");
  return kind == "loot" || kind == "item" || kind == "teleport" ? 0 : 1;
}

std::string WorldView::restState(const droid::JSONObject& actor) {
  if (actor.optDouble("hp", 1) <= 0) return "death";
  std::string state = actor.optString("state", "idle");
  // Walking is not taken from the row's state: animationState decides it from the track. A row
  // still marked as moving after its track has ended must therefore rest as idle.
  if (state == "moving" || state == "walk") return "idle";
  if (state == "attacking") return "attack";
  if (state == "casting") return "cast";
  return state;
}

std::string WorldView::animationState(const droid::JSONObject& actor, const Track* track,
                                      long long now) const {
  // The hp test comes first, so an actor that dies halfway through a step shows its death and not
  // the rest of the walk.
  if (actor.optDouble("hp", 1) > 0 && moving(actor, track, now)) return "walk";
  return restState(actor);
}

bool WorldView::moving(const droid::JSONObject& actor, const Track* track, long long now) const {
  // The player moves by the step sample of the frame, not by a track, so `playerFrame_` must be
  // filled before the player's own row is asked about.
  if (self(actor)) return playerFrame_.value().moving;
  // The end is exclusive: a track started at 1000 with a duration of 200 still moves at 1199 and
  // rests at 1200.
  return track && track->moving && track->duration > static_cast<float>(now - track->start);
}

// Gives the same answer as the overload above without building a string. The reference points
// either to the static text or into `read`, so `read` must outlive it.
const std::string& WorldView::animationState(const droid::JSONObject& actor, const ActorRead& read,
                                             const Track* track, long long now) const {
  static const std::string kWalk = "walk";
  if (read.dead) return read.restState;
  return moving(actor, track, now) ? kWalk : read.restState;
}

int WorldView::actorFrame(const droid::JSONObject& sprite, const std::string& state,
                          const Track* track, bool isSelf, long long now) const {
  // The frame count falls back to the number of columns, then to 1. An explicit 0 throws here,
  // because the remainder below would be undefined.
  const int frames = intOf(sprite, "frames", intOf(sprite, "columns", 1));
  if (frames == 0) throw droid::ArithmeticException("/ by zero");
  const double ms = sprite.optDouble("ms", 110);
  // Keeps the division below from meeting zero or a negative time; the walk clock is still given
  // `ms` as the sheet states it.
  const double d = ms > 0 ? ms : 1;
  double t;
  if (state == "walk") {
    if (isSelf) {
      const NativeStepMotion::Sample& sample = playerFrame_.value();
      t = NativeStepMotion::walkAnimationTime(sample.walkTime, sample.stepDuration, frames, ms);
    } else if (track) {
      t = NativeStepMotion::walkAnimationTime(static_cast<double>(now - track->walkSince),
                                              track->duration, frames, ms);
    } else {
      return 0;
    }
  } else if (state == "idle") {
    // Idle runs on the common clock and needs no track, whereas the other resting states count
    // from `stateSince`, so that an attack opens on its first frame.
    t = static_cast<double>(now);
  } else if (track) {
    t = static_cast<double>(now - track->stateSince);
  } else {
    return 0;
  }
  const int i = frameIndex(t, d);
  if (sprite.optBoolean("loop", true)) {
    // With 4 frames of 110 ms, a time of 1000 gives index 9 and frame 1; without looping it stays
    // on the last frame, 3. The remainder takes the sign of the index, so -1 is brought up to 3.
    const int m = i % frames;
    return m < 0 ? m + std::abs(frames) : m;
  }
  return std::min(i, frames - 1);
}

// Lower planes come first, then feet further up, then further left. On the very same foot the
// player comes last and so is drawn over the others. The index settles what is left, so no two
// keys are equal.
bool WorldView::OrderKey::before(const OrderKey& a, const OrderKey& b) {
  if (a.plane != b.plane) return a.plane < b.plane;
  if (const int c = compareFoot(a.y, b.y)) return c < 0;
  if (const int c = compareFoot(a.x, b.x)) return c < 0;
  if (a.self != b.self) return b.self;
  return a.index < b.index;
}

void WorldView::orderKeysSorted(std::vector<OrderKey>& keys, std::vector<std::uint32_t>& places,
                                std::vector<OrderKey>& spare, unsigned long long previous,
                                size_t previousCount) {
  // Last call's order first: the keys of the rows it placed go to their
  // places, the rest after them in list order; then only the keys out of
  // order are sorted. With fewer than half of the rows placed the keys are
  // sorted whole.
  places.assign(previousCount, 0);
  // The stamp `orderedIn` tells whether a row was placed by the last call, and `places` holds its
  // position in the list plus one, 0 meaning free. A second key with the same scene actor finds
  // its place taken and joins the rest.
  size_t placed = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    const SceneActor* scene = keys[i].scene;
    if (scene == nullptr || scene->orderedIn != previous || scene->orderPlace >= previousCount ||
        places[scene->orderPlace] != 0)
      continue;
    places[scene->orderPlace] = static_cast<std::uint32_t>(i + 1);
    ++placed;
  }
  if (placed * 2 < keys.size()) {
    std::sort(keys.begin(), keys.end(), OrderKey::before);
    return;
  }
  spare.clear();
  for (const std::uint32_t at : places) {
    if (at != 0) spare.push_back(keys[at - 1]);
  }
  // Adds the keys that got no place. Comparing with `key.index + 1`, and not just with 0, is what
  // tells two keys of one scene actor apart; it relies on each key's index being its position on
  // entry.
  for (OrderKey& key : keys) {
    const SceneActor* scene = key.scene;
    if (scene != nullptr && scene->orderedIn == previous && scene->orderPlace < previousCount &&
        places[scene->orderPlace] == key.index + 1)
      continue;
    spare.push_back(key);
  }
  // The keys standing in order stay where they are; a key that comes before
  // the one kept last takes that one out with it (one of the two moved).
  // The keys taken out are sorted and merged back, from the end: a crowd
  // where a few rows moved costs a pass and the sort of those few.
  size_t kept = 0;
  keys.clear();
  for (size_t i = 0; i < spare.size(); ++i) {
    const OrderKey key = spare[i];
    // Example with feet 1, 2, 9, 3, 4: 3 comes before 9, so both are taken out, and 1, 2, 4 stay.
    // The taken keys are sorted to 3, 9 and merged back to 1, 2, 3, 4, 9.
    if (kept > 0 && OrderKey::before(key, spare[kept - 1])) {
      keys.push_back(spare[--kept]);
      keys.push_back(key);
    } else {
      spare[kept++] = key;
    }
  }
  std::sort(keys.begin(), keys.end(), OrderKey::before);
  size_t from = kept, taken = keys.size();
  // Writing from the back is safe in place, because `at` equals `from + taken` throughout and
  // never falls below a kept key not yet moved. Once no taken key is left, the remaining kept ones
  // already stand where they belong.
  for (size_t at = spare.size(); taken > 0;) {
    if (from > 0 && OrderKey::before(keys[taken - 1], spare[from - 1]))
      spare[--at] = spare[--from];
    else
      spare[--at] = keys[--taken];
  }
  keys.swap(spare);
}

void WorldView::actorOrder(std::vector<droid::JSONObject>& actors, long long now,
                           const std::string& playerId) {
  actorOrder(actors, now, playerId, {});
}

void WorldView::actorOrder(std::vector<droid::JSONObject>& actors, long long now,
                           const std::string& playerId,
                           const std::vector<const SceneActor*>& scenes) {
  // The keys and the sorted copy live in members, so that a steady frame
  // sorts without allocating; the list index as the last key keeps the sort
  // stable.
  orderKeys_.clear();
  orderKeys_.reserve(actors.size());
  for (size_t i = 0; i < actors.size(); ++i) {
    // As the actor pass does: the scene actors ahead, then their tracks.
    if (i + 8 < scenes.size()) fetchAhead(scenes[i + 8]);
    if (i + 4 < scenes.size()) fetchHeld(scenes[i + 4]);
    const droid::JSONObject& actor = actors[i];
    // A row of the scene has its plane and id read once.
    const SceneActor* scene = i < scenes.size() ? scenes[i] : sceneOf(actor.identity());
    const PointF foot = footOf(actor, scene, now);
    // The player is matched by id here, not by row identity as in self().
    const bool own = scene ? scene->reads().id == playerId : actor.optString("id") == playerId;
    orderKeys_.push_back({scene ? scene->plane : actorPlane(actor), foot.y, foot.x, own, i, scene});
  }
  // `previous` is the stamp the last call wrote; the rows placed below get the new one.
  // `orderedCount_` must still hold the last call's count while the keys are sorted, so it is
  // updated only afterwards.
  const unsigned long long previous = orderSerial_++;
  orderKeysSorted(orderKeys_, orderPlaces_, spareKeys_, previous, orderedCount_);
  orderedCount_ = orderKeys_.size();
  orderedActors_.clear();
  orderedActors_.reserve(actors.size());
  orderedScenes_.clear();
  for (size_t place = 0; place < orderKeys_.size(); ++place) {
    const OrderKey& key = orderKeys_[place];
    // The rows are moved out of `actors` by their old index, so nothing may read that list again
    // until the swap. `orderedScenes_` is filled in step with it and has a null entry where a row
    // has no scene actor.
    orderedActors_.push_back(std::move(actors[key.index]));
    orderedScenes_.push_back(key.scene);
    if (key.scene) {
      key.scene->orderPlace = static_cast<std::uint32_t>(place);
      key.scene->orderedIn = orderSerial_;
    }
  }
  actors.swap(orderedActors_);
  orderedActors_.clear();
}

WorldView::TargetFrames WorldView::targetFrames(const droid::JSONObject& player,
                                                const std::vector<droid::JSONObject>& actors) {
  return targetFrames(player, actors, nullptr);
}

WorldView::TargetFrames WorldView::targetFrames(const droid::JSONObject& player,
                                                const std::vector<droid::JSONObject>& actors,
                                                const std::vector<const SceneActor*>* scenes) {
  TargetFrames frames;
  if (GuildScene::spectator(player)) return frames;
  const std::string serverTarget = player ? player.optString("target") : std::string();
  std::string target = serverTarget;
  // The selection made on this device counts only while the server names no target.
  if (target.empty() && host_) target = host_->selectedTarget();
  if (target.empty()) return frames;
  for (size_t i = 0; i < actors.size(); ++i) {
    const droid::JSONObject& actor = actors[i];
    if (player && actor.identity() == player.identity()) continue;
    // A row of the scene has its id read once.
    const SceneActor* scene = scenes ? (*scenes)[i] : nullptr;
    if (scene && scene->reads().id != target) continue;
    // A missing "hp" counts as 0 here, so such a row gets no frame, although elsewhere it passes
    // for alive.
    if (actor.optString("id") != target || !(actor.optDouble("hp", 0) > 0) || corpse(actor))
      continue;
    const std::string kind = actor.optString("kind");
    // A monster's entry is true however it was chosen; a player's is true only when the server
    // itself named that target. The loop stops at the first match, so the result holds one entry
    // at most.
    frames[actor.identity()] =
        kind == "monster" || (kind == "player" && serverTarget == actor.optString("id"));
    break;
  }
  return frames;
}

WorldView::PointF WorldView::supportEffectPosition(const droid::JSONObject& actor, long long now) {
  // An anchor once found is returned unchanged for that row whatever `now` is, so the effect does
  // not follow the actor while the entry stays.
  const auto cached = supportAnchors_.find(actor.identity());
  if (cached != supportAnchors_.end()) return cached->second;
  PointF at = actorFoot(actor, now);
  if (self(actor) || actor.optString("kind") == "player") {
    at.y -= 0.5f * characterHeight_;
  } else {
    const droid::JSONObject definition = actorDefinition(actor);
    const droid::JSONObject idle = sprite(definition, "idle");
    // NaN as the default makes a missing body height fail the check below, just as a zero or
    // negative one does.
    const double body = idle.optDouble("bodyHeight", std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(body) || body <= 0)
      throw droid::IllegalStateException("Actor effect requires body height");
    // Half the body in tiles, at 16 art pixels per tile: a body of 64 sheet pixels with "art" 2
    // and world scale 1 gives 0.5 * 64 * 0.5 / 16 = 1 tile up from the foot.
    at.y -= static_cast<float>(0.5 * body * definition.optDouble("worldScale", 1) * artScale(idle) /
                               16);
  }
  const PointF result{at.x - 0.5f, at.y - 0.5f};
  supportAnchors_.emplace(actor.identity(), result);
  return result;
}

void WorldView::drawSpriteFrame(const std::string& path, const droid::JSONObject& sprite, int frame,
                                int row, float x, float y, float scale) {
  const int fw = intOf(sprite, "frameWidth", 32);
  const int fh = intOf(sprite, "frameHeight", 32);
  const int columns = intOf(sprite, "columns", 1);
  if (columns == 0) throw droid::ArithmeticException("/ by zero");
  const std::shared_ptr<Texture> sheet = texture(path);
  if (!sheet) return;
  quad(sheet, x, y, static_cast<float>(fw) * scale, static_cast<float>(fh) * scale,
       static_cast<float>(fw * (frame % columns)), static_cast<float>(fh * (row + frame / columns)),
       static_cast<float>(fw), static_cast<float>(fh), 1, 0);
}

void WorldView::drawActorSprite(const std::string& path, const droid::JSONObject& sprite, int frame,
                                int row, float x, float y, float scale) {
  const float tile = tileSize.load();
  // Screen pixels per sheet pixel: a tile of 64 with "art" 2 and both scales at 1 gives 64 / 16 *
  // 0.5 = 2.
  const float k =
      static_cast<float>(tile / 16 * artScale(sprite) * sprite.optDouble("renderScale", 1) * scale);
  const double fw = intOf(sprite, "frameWidth", 32);
  const double fh = intOf(sprite, "frameHeight", 32);
  const droid::JSONArray anchor = sprite.optJSONArray("anchor");
  // The anchor is the sheet pixel that lands on (x, y). Without one it is the middle of the frame,
  // 3 pixels above its bottom edge: (16, 29) in a 32 by 32 frame, which at 2 screen pixels each
  // puts the corner at x - 32, y - 58.
  const double ax = anchor ? anchor.optDouble(0, fw * 0.5) : fw * 0.5;
  const double ay = anchor ? anchor.optDouble(1, fh - 3) : fh - 3;
  drawSpriteFrame(path, sprite, frame, row, x - k * static_cast<float>(ax),
                  y - k * static_cast<float>(ay), k);
}

}  // namespace orvek
