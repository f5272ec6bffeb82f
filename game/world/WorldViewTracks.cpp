// Actor tracks and the per-frame intake of the world view.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "droid/data/json_build.h"
#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/common/RowReads.h"
#include "game/common/Saturated.h"
#include "game/world/WorldView.h"
#include "game/world/WorldViewRecords.h"

namespace orvek {

WorldView::PointF WorldView::sampleTrack(const Track& track, long long t) {
  float p = static_cast<float>(t - track.start) / track.duration;
  if (!std::isnan(p)) p = std::clamp(p, 0.0f, 1.0f);
  return PointF{track.from.x + (track.to.x - track.from.x) * p,
                track.from.y + (track.to.y - track.from.y) * p};
}

WorldView::PointF WorldView::Track::sample(long long t) const { return sampleTrack(*this, t); }

void WorldView::Track::follow(float x, float y, int newFloor, bool newDead, long long now,
                              const std::function<double()>& stepDuration) {
  if (dead && !newDead) {
    from = to = PointF{x, y};
    start = walkSince = now;
    moving = false;
  } else if (!(x == to.x && y == to.y && newFloor == floor)) {
    const long long elapsed = now - start;
    const PointF at = sample(now);
    const bool sameFloor = newFloor == floor;
    const bool continued = sameFloor && static_cast<double>(duration) + 150 >= elapsed;
    from = at;
    to = PointF{x, y};
    if (!continued) walkSince = now;
    start = now;
    duration = static_cast<float>(stepDuration());
    moving = true;
  }
  floor = newFloor;
  dead = newDead;
}

float WorldView::actorMoveDuration(const droid::JSONObject& actor) {
  if (actor.optString("kind") != "monster") return 140;
  const std::string type = actor.optString("typeId");
  const auto it = definitions_.find("monsters/" + type);
  const double speed = it == definitions_.end() ? NAN : it->second.optDouble("speed");
  if (!std::isfinite(speed))
    throw droid::IllegalArgumentException("Monster movement definition is missing: " + type);
  if (speed >= 2000) return 2000;
  if (speed <= 250) return 300;
  return static_cast<float>(std::ceil(std::clamp(speed, 250.0, 2000.0) / 100.0) * 100.0);
}

std::shared_ptr<WorldView::Track> WorldView::receiveActor(const droid::JSONObject& actor,
                                                          long long time) {
  size_t seen = 0;
  return receiveActor(actor, time, seen);
}

std::shared_ptr<WorldView::Track> WorldView::receiveActor(const droid::JSONObject& actor,
                                                          long long time, size_t& seen) {
  const std::string id = actor.optString("id");
  const std::string state = actor.optString("state", "idle");
  const float x = static_cast<float>(actor.optDouble("x", 0));
  const float y = static_cast<float>(actor.optDouble("y", 0));
  const int floor = intOf(actor, "floor", 0);
  const bool dead = actor.optDouble("hp", 1) <= 0;
  std::shared_ptr<Track>& slot = records_->tracks[id];
  if (!slot) {
    slot = std::make_shared<Track>();
    slot->from = slot->to = PointF{x, y};
    slot->start = slot->stateSince = slot->walkSince = time;
    slot->floor = floor;
    slot->dead = dead;
  }
  Track& track = *slot;
  if (track.seenIn != stateSerial_) ++seen;
  track.seenIn = stateSerial_;
  track.follow(x, y, floor, dead, time,
               [this, actor]() { return static_cast<double>(actorMoveDuration(actor)); });
  if (state != track.state) {
    track.stateSince = time;
    track.state = state;
  }
  return slot;
}

namespace {

size_t rowHash(const droid::JSONObject::Impl* row) {
  auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(row));
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ULL;
  return static_cast<size_t>(h ^ (h >> 32));
}

}  // namespace

void WorldView::RowIndex::assign(const std::vector<SceneSpan>& spans) {
  size_t size = 16;
  while (size < spans.size() * 2) size *= 2;
  slots_.assign(size, {nullptr, 0});
  mask_ = size - 1;
  for (size_t place = 0; place < spans.size(); ++place) {
    const droid::JSONObject::Impl* row = spans[place].row;
    if (!row) continue;
    for (size_t i = rowHash(row) & mask_;; i = (i + 1) & mask_) {
      if (!slots_[i].first) {
        slots_[i] = {row, static_cast<std::uint32_t>(place)};
        break;
      }
      if (slots_[i].first == row) break;  // the first of a repeated row
    }
  }
}

long WorldView::RowIndex::find(const droid::JSONObject::Impl* row) const {
  if (!row || slots_.empty()) return -1;
  for (size_t i = rowHash(row) & mask_;; i = (i + 1) & mask_) {
    if (slots_[i].first == row) return static_cast<long>(slots_[i].second);
    if (!slots_[i].first) return -1;
  }
}

WorldView::SceneActor* WorldView::sceneOf(const droid::JSONObject::Impl* row) {
  if (!sceneIndexed_) {
    sceneIndex_.assign(sceneSpans_);
    sceneIndexed_ = true;
  }
  const long at = sceneIndex_.find(row);
  return at >= 0 ? sceneActors_[static_cast<size_t>(at)].get() : nullptr;
}

std::unique_ptr<WorldView::SceneActor>* WorldView::PreviousRows::find(
    const droid::JSONObject::Impl* row) {
  if (row == nullptr) return nullptr;
  std::vector<std::unique_ptr<SceneActor>>& list = *actors;
  if (!indexed) {
    // A row not found near is taken for a new one in the place of the one
    // there, until misses run long.
    const std::vector<SceneSpan>& rows = *spans;
    const long at =
        findNearCursor(list.size(), cursor, misses, [&](size_t k) { return rows[k].row == row; });
    if (at >= 0) return &list[static_cast<size_t>(at)];
    if (misses < kMissesBeforeIndex) return nullptr;
    index->assign(rows);
    indexed = true;
  }
  const long found = index->find(row);
  if (found < 0) return nullptr;
  cursor = static_cast<size_t>(found) + 1;
  return &list[static_cast<size_t>(found)];
}

void WorldView::spanScene() {
  sceneSpans_.resize(sceneActors_.size());
  for (size_t k = 0; k < sceneActors_.size(); ++k) span(*sceneActors_[k], sceneSpans_[k]);
}

bool WorldView::drawless(const droid::JSONObject& actor, const std::string& kind,
                         const droid::JSONObject& player) {
  static const char* const kDrawn[] = {"player",    "monster",  "npc",  "pet",
                                       "magicWall", "teleport", "item", "loot"};
  for (const char* drawn : kDrawn) {
    if (kind == drawn) return false;
  }
  // The player's own row, and a structure of the guild war, are drawn
  // whatever their kind.
  if (actor.identity() == player.identity() || (actor.has("slot") && actor.has("side"))) {
    return false;
  }
  if (drawlessKinds_.count(kind) == 0 && drawlessKinds_.size() < kLoggedKinds) {
    drawlessKinds_.insert(kind);
    unknown("Actor kind without a drawing: " + kind);
  }
  return true;
}

void WorldView::span(const SceneActor& scene, SceneSpan& span) {
  span.row = scene.actor.identity();
  span.floor = scene.floor;
  span.kept = scene.kept;
  span.lit = scene.lit;
  span.refused = scene.refused;
  span.pet = static_cast<bool>(scene.pet);
  span.track = scene.track.get();
  span.tracked = span.track != nullptr;
  if (span.tracked) spanTrack(*span.track, span);
}

void WorldView::spanTrack(const Track& track, SceneSpan& span) {
  const PointF& a = track.from;
  const PointF& b = track.to;
  span.highX = std::max(a.x, b.x);
  span.lowX = std::min(a.x, b.x);
  span.highY = std::max(a.y, b.y);
  span.lowY = std::min(a.y, b.y);
  span.toX = b.x;
  span.toY = b.y;
}

std::vector<droid::JSONObject> WorldView::actorsWithPets(const droid::JSONObject& state) {
  std::vector<droid::JSONObject> actors;
  actorsWithPets(state, actors);
  return actors;
}

void WorldView::actorsWithPets(const droid::JSONObject& state,
                               std::vector<droid::JSONObject>& actors) {
  actors.clear();
  const droid::JSONArray entities = Json::array(state, "entities");
  actors.reserve(static_cast<size_t>(entities.length()) + 1);
  for (int i = 0; i < entities.length(); ++i) {
    droid::JSONObject entity = entities.optJSONObject(i);
    if (entity) actors.push_back(std::move(entity));
  }
  const droid::JSONObject player = Json::object(state, "player");
  if (!GuildScene::spectator(player)) actors.push_back(player);
  const size_t owners = actors.size();
  for (size_t i = 0; i < owners; ++i) {
    droid::JSONObject pet = actors[i].optJSONObject("pet");
    if (pet) actors.push_back(std::move(pet));
  }
}

// The rows and their pets (as actorsWithPets lists them), as the
// handles where they are held (the state's, the player's, a pet's in
// its owner's scene actor of the state before or one read now), so
// that a row kept is not touched: a row the state before had keeps the
// pet read then.
size_t WorldView::gatherRows(const droid::JSONObject& state, const droid::JSONObject& player,
                             PreviousRows& petsBefore) {
  stateActors_.clear();
  const droid::JSONArray entities = Json::array(state, "entities");
  const size_t listedRows = static_cast<size_t>(std::max(entities.length(), 0));
  stateActors_.reserve(listedRows * 2 + 2);
  for (size_t i = 0; i < listedRows; ++i) {
    const droid::JSONObject* entity = droid::detail::JsonBuild::objectAt(entities, i);
    if (entity && *entity) stateActors_.push_back(entity);
  }
  if (!GuildScene::spectator(player)) stateActors_.push_back(&player);
  const size_t owners = stateActors_.size();
  statePets_.clear();
  freshPets_.clear();
  // Never moved while the pointers to its handles are in use.
  freshPets_.reserve(owners);
  for (size_t i = 0; i < owners; ++i) {
    const std::unique_ptr<SceneActor>* had = petsBefore.find(stateActors_[i]->identity());
    const droid::JSONObject* pet = nullptr;
    bool petted = false;
    if (had && *had) {
      // Where the pet's handle is, without a look at the scene actor.
      pet = &(*had)->pet;
      petted = previousSpans_[static_cast<size_t>(had - previousActors_.data())].pet;
    } else {
      pet = &freshPets_.emplace_back(stateActors_[i]->optJSONObject("pet"));
      petted = static_cast<bool>(*pet);
    }
    statePets_.push_back(pet);
    if (petted) stateActors_.push_back(pet);
  }
  return owners;
}

// The scene actor and span of every row: a row the state before had keeps
// them, another is read anew. Answers how many tracks the state saw.
size_t WorldView::readRows(
    PreviousRows& before,
    std::unordered_map<const droid::JSONObject::Impl*, droid::JSONObject>& refused,
    const droid::JSONObject& player, const std::string& self, bool sameSelf,
    unsigned long long serial, size_t owners, bool& spanAgain) {
  size_t seen = 0;
  sceneSpans_.reserve(stateActors_.size());
  constexpr size_t kAhead = 8;
  for (size_t listed = 0; listed < stateActors_.size(); ++listed) {
    // The rows come in the order of the state before, whose tracks a kept
    // row stamps: those of the rows a few places on, and the handles of
    // the pets a few places on, are fetched ahead.
    if (listed + kAhead < stateActors_.size()) __builtin_prefetch(stateActors_[listed + kAhead]);
    if (before.cursor + kAhead < previousSpans_.size())
      if (Track* ahead = previousSpans_[before.cursor + kAhead].track)
        __builtin_prefetch(&ahead->seenIn, 1);  // all a kept row touches of it
    const droid::JSONObject& actor = *stateActors_[listed];
    std::unique_ptr<SceneActor>* had = sameSelf ? before.find(actor.identity()) : nullptr;
    SceneSpan* was =
        had && *had ? &previousSpans_[static_cast<size_t>(had - previousActors_.data())] : nullptr;
    if (was && was->tracked && actor.identity() != player.identity()) {
      // The scene actor of the state before is not needed again: a row
      // listed twice finds it taken and is read anew. Its span stands
      // as the state before left it, unless a row before it in this
      // state followed its track; the scene actor itself is not looked
      // at unless a refusal is to be said.
      SceneSpan& kept = sceneSpans_.emplace_back(*was);
      was->row = nullptr;
      SceneActor& scene = *sceneActors_.emplace_back(std::move(*had));
      Track& track = *kept.track;
      if (track.seenIn != serial)
        ++seen;
      else
        spanTrack(track, kept);
      track.seenIn = serial;
      if (kept.refused || !refusedRows_.empty()) {
        scene.refused = false;
        if (!refusedRows_.empty()) {
          const auto refusal = refusedRows_.find(actor.identity());
          if (refusal != refusedRows_.end()) {
            scene.refused = true;
            refused.insert(refusedRows_.extract(refusal));
          }
        }
        kept.refused = scene.refused;
      }
      continue;
    }
    SceneActor& scene = *sceneActors_.emplace_back(std::make_unique<SceneActor>());
    if (listed < owners) scene.pet = *statePets_[listed];
    scene.floor = intOf(actor, "floor", 0);
    // Only a creature, a character or an item stands where its track says.
    const std::string kind = actor.optString("kind");
    // A row of a kind with no drawing is told once per kind and passed over
    // by every frame at the price of this lookup: no track follows it.
    if (drawless(actor, kind, player)) {
      scene.refused = true;
      scene.kept = true;
      scene.actor = actor;
      span(scene, sceneSpans_.emplace_back());
      continue;
    }
    scene.wall = kind == "magicWall";
    scene.plane = actorPlane(actor);
    scene.lit = kind == "player" && actor.identity() != player.identity() &&
                (self.empty() || actor.optString("id") != self);
    scene.kept = actor.identity() == player.identity() ||
                 !(kind == "monster" || kind == "npc" || kind == "player" || kind == "pet" ||
                   kind == "item" || kind == "loot");
    // A row whose track cannot follow it is left out like one that cannot
    // be drawn; the other tracks still follow theirs.
    try {
      const size_t seenBefore = seen;
      scene.track = receiveActor(actor, acceptTime_, seen);
      if (seen == seenBefore) spanAgain = true;
    } catch (const std::exception& e) {
      scene.kept = true;
      skipped("Actor " + actor.optString("kind"), e);
    }
    if (!refusedRows_.empty()) {
      const auto kept = refusedRows_.find(actor.identity());
      if (kept != refusedRows_.end()) {
        scene.refused = true;
        refused.insert(refusedRows_.extract(kept));
      }
    }
    scene.actor = actor;
    span(scene, sceneSpans_.emplace_back());
  }
  return seen;
}

// The tracks and shown items of ids that the state no longer lists go
// (none when the state saw every track).
void WorldView::dropUnseen(unsigned long long serial, size_t seen) {
  for (auto it = records_->tracks.begin();
       seen != records_->tracks.size() && it != records_->tracks.end();) {
    if (it->second && it->second->seenIn == serial)
      ++it;
    else
      it = records_->tracks.erase(it);
  }
  for (auto it = records_->itemShown.begin(); it != records_->itemShown.end();) {
    if (records_->tracks.count(it->first))
      ++it;
    else
      it = records_->itemShown.erase(it);
  }
}

// The effects the state lists that have not started yet start.
void WorldView::startEffects(const droid::JSONObject& state, long long now) {
  const droid::JSONArray skills = Json::array(catalog_, "skills");
  const droid::JSONObject sheets = Json::object(catalog_, "combatFX");
  const droid::JSONArray listed = Json::array(state, "effects");
  const auto keyOf = [](const droid::JSONObject& entry) {
    return entry.has("id") ? entry.optString("id") : entry.optString("effectId");
  };
  for (const droid::JSONObject& entry : Json::list(listed)) {
    const std::string key = keyOf(entry);
    if (key.empty() || !records_->seenEffects.insert(key).second) continue;
    const droid::JSONObject skill = Json::find(skills, entry.optString("skillId"));
    const droid::JSONObject visual = Json::object(skill, "visual");
    const std::string type = entry.optString("type");
    std::string sprite;
    if (entry.has("fx"))
      sprite = entry.optString("fx");
    else if (type == "cast")
      sprite = visual.optString("cast");
    else if (type == "projectile")
      sprite = visual.optString("projectile");
    else
      sprite = visual.optString("impact");
    const droid::JSONObject sheet = Json::object(sheets, sprite);
    if (sheet.has("url") && effects_.size() < kEffects)
      effects_.push_back(Fx{sheet, entry, now, sheet.optString("url")});
    if (sprite == "potion") combatVisuals_->potion(entry, now);
  }
  // Past its bound the set forgets the keys that this state no longer
  // lists: an effect that is still listed never starts again.
  if (records_->seenEffects.size() > kSeenEffects) {
    std::unordered_set<std::string> current;
    for (const droid::JSONObject& entry : Json::list(listed)) current.insert(keyOf(entry));
    for (auto it = records_->seenEffects.begin(); it != records_->seenEffects.end();) {
      if (current.count(*it))
        ++it;
      else
        it = records_->seenEffects.erase(it);
    }
  }
}

droid::JSONObject WorldView::updateTracks(long long now) {
  std::lock_guard<std::recursive_mutex> lock(sceneLock_);
  const droid::JSONObject state = latestState_;
  if (!state) return droid::JSONObject(nullptr);

  if (pendingMap_) {
    buildTileList(pendingMap_);
    pendingMap_ = droid::JSONObject(nullptr);
  }

  if (state.identity() != lastState_.identity()) {
    combatVisuals_->ingest(state, now);
    // The rows of the state before, by identity: a row the new state brings
    // unchanged keeps what was read of it and its track, which it would
    // follow to where it already is.
    const unsigned long long serial = ++stateSerial_;
    previousActors_.swap(sceneActors_);
    previousSpans_.swap(sceneSpans_);
    sceneActors_.clear();
    sceneSpans_.clear();
    PreviousRows before{&previousActors_, &previousSpans_, &rowIndex_};
    PreviousRows petsBefore{&previousActors_, &previousSpans_, &rowIndex_};
    std::unordered_map<const droid::JSONObject::Impl*, droid::JSONObject> refused;
    const droid::JSONObject player = Json::object(state, "player");
    const std::string self = player.optString("id", "");
    const bool sameSelf = self == previousSelf_;
    if (!sameSelf) previousSelf_ = self;
    const size_t owners = gatherRows(state, player, petsBefore);
    // The index the pets' lookups made, if any, serves the rows' too.
    before.indexed = petsBefore.indexed;
    // Whether a track was followed after a row before it in the list had
    // been spanned with it (two rows of one id).
    bool spanAgain = false;
    const size_t seen =
        readRows(before, refused, player, self, sameSelf, serial, owners, spanAgain);
    stateActors_.clear();
    statePets_.clear();
    freshPets_.clear();
    previousActors_.clear();
    previousSpans_.clear();
    if (spanAgain) spanScene();
    sceneIndexed_ = false;
    refusedRows_.swap(refused);
    refusalsToMark_ = false;
    dropUnseen(serial, seen);

    startEffects(state, now);
    rowReadings_.clear();
    lastState_ = state;
  }

  playerFrame_ = motion_.sample(static_cast<double>(now));
  combatVisuals_->expire(now);

  effects_.erase(std::remove_if(effects_.begin(), effects_.end(),
                                [now](const Fx& fx) {
                                  const long long frames = intOf(fx.sheet, "frames", 1);
                                  const long long ms = intOf(fx.sheet, "ms", 100);
                                  const long long life =
                                      std::max(fx.sheet.optLong("durationMs", frames * ms), 100LL);
                                  return now - fx.start > life;
                                }),
                 effects_.end());
  return state;
}

const droid::JSONObject::Impl* WorldView::framePlayerRow() const {
  if (!frameState_) return nullptr;
  if (framePlayerOf_.identity() == frameState_.identity()) return framePlayer_.identity();
  return frameState_.optJSONObject("player").identity();
}

WorldView::PointF WorldView::positionOf(const droid::JSONObject& actor, const SceneActor* scene,
                                        long long t) {
  const droid::JSONObject::Impl* row = actor.identity();
  if (row && row == framePlayerRow()) {
    if (!playerFrame_) throw droid::IllegalStateException("Player motion frame is missing");
    return PointF{static_cast<float>(playerFrame_->x), static_cast<float>(playerFrame_->y)};
  }
  // A row of the scene has the track of its id.
  if (scene && scene->track) return scene->track->sample(t);
  const auto it = records_->tracks.find(actor.optString("id"));
  if (it != records_->tracks.end() && it->second) return it->second->sample(t);
  return PointF{static_cast<float>(actor.optDouble("x", 0)),
                static_cast<float>(actor.optDouble("y", 0))};
}

WorldView::PointF WorldView::position(const droid::JSONObject& actor, long long t) {
  const droid::JSONObject::Impl* row = actor.identity();
  // The player's own row stands where its motion says.
  return positionOf(actor, row && row == framePlayerRow() ? nullptr : sceneOf(row), t);
}

WorldView::PointF WorldView::actorFoot(const droid::JSONObject& actor, long long t) {
  return footOf(actor, sceneOf(actor.identity()), t);
}

WorldView::PointF WorldView::footOf(const droid::JSONObject& actor, const SceneActor* scene,
                                    long long t) {
  if (scene ? scene->wall : actor.optString("kind") == "magicWall")
    return PointF{static_cast<float>(intOf(actor, "x", 0)) + 0.5f,
                  static_cast<float>(intOf(actor, "y", 0)) + 1.0f};
  const PointF p = positionOf(actor, scene, t);
  return PointF{p.x + 0.5f, p.y + 0.5f};
}

}  // namespace orvek
