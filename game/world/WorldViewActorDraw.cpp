// Drawing the actors of the world scene: the actor pass of a frame, each kind
// of actor, the players' recoloured bodies and the items lying on the ground.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "droid/content/context.h"
#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "game/art/CharacterPack.h"
#include "game/art/IconFrame.h"
#include "game/art/ItemAnimation.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/diag/FailureLog.h"
#include "game/diag/KindLog.h"
#include "game/net/Updater.h"
#include "game/pvp/GuildScene.h"
#include "game/world/WorldView.h"
#include "game/world/WorldViewRecords.h"
#include "render/backend.h"

namespace orvek {

namespace {

constexpr const char* kTag = "OrvekRender";
constexpr const char* kPetFolder = "/game-assets/plunder/pets/";
// Texture paths as texts, so that a frame's lookups make none.
const std::string kTeleportRing = "/game-assets/topdown-fx/teleport-ring.webp";
const std::string kLootPouch = "/game-assets/progression/loot-pouch.webp";
const std::string kWarSprites = "gvg/sprites.webp";
// A pet's periods, read each frame (a row's own values).
const std::string kRunMs = "runMs";
const std::string kIdleMs = "idleMs";
constexpr const char* kIconAtlas = "survival-icons.png";

// Guild-war kinds in the order of their icons in the war sprites.
constexpr std::array<const char*, 8> kWarKinds = {"wolf",    "goblin", "orc",  "stone",
                                                  "crystal", "dragon", "boss", "mini"};

// A mounted rider sits this many tiles above the foot point.
constexpr float kMountRise = 0.48f;

// Integer division by zero is undefined in C++, so divisors that come from a sheet's size or a
// row's period pass through here. The exception reaches the catch in drawActors, which leaves out
// that one actor.
long long divisor(long long value) {
  if (value == 0) throw droid::ArithmeticException("/ by zero");
  return value;
}

// 1 / "art" in sheet pixels per art pixel; 0 or less counts as 2.
double artScale(const droid::JSONObject& sprite) {
  const double art = sprite.optDouble("art", 2);
  // An art of 4 gives 0.25. The comparison is also false for a value that is not a number, which
  // then gets 0.5 like an absent one.
  return art > 0 ? 1 / art : 0.5;
}

// Whether a record's label is a war label (which shows only the side).
bool warLabel(const droid::JSONObject& actor, bool own) {
  // The player's own record counts through the id in its "gvg" object, another player's through a
  // warSide of 0 or more; an absent warSide reads as -1.
  if (own) {
    const droid::JSONObject gvg = actor.optJSONObject("gvg");
    return gvg && gvg.has("id");
  }
  return actor.optString("kind") == "player" && intOf(actor, "warSide", -1) >= 0;
}

}  // namespace

namespace {

// Whether `key` is new to `logged` and fits its bound; past the bound one
// line says so, once.
bool firstOfKind(std::unordered_set<std::string>& logged, bool& capped, const std::string& key,
                 size_t bound) {
  // A key already logged leaves before the bound is tested, so a repeated key never sets off the
  // line about further kinds.
  if (logged.count(key)) return false;
  if (logged.size() >= bound) {
    if (!capped) droid::Log::w(kTag, "Further unknown kinds are not logged.");
    capped = true;
    return false;
  }
  logged.insert(key);
  return true;
}

}  // namespace

// Safe to call on each frame in terms of log volume: `key` decides whether the line is new, and
// `what` is just the text that gets cut and written.
void WorldView::unknown(const std::string& key, const std::string& what) {
  if (firstOfKind(unknownLogged_, unknownCapped_, key, kLoggedKinds)) {
    droid::Log::w(kTag, plaintext::cut(what, KindLog::kQuoted));
  }
}

// Shares its set and bound with unknown(). The cut line is its own key, so two failures that
// differ only beyond the cut count as one and are recorded once.
void WorldView::skipped(const std::string& what, const std::exception& failure) {
  // The values a failure quotes are cut, in the line and in its key.
  const std::string line = plaintext::cut(what + " skipped: " + failure.what(), KindLog::kQuoted);
  if (!firstOfKind(unknownLogged_, unknownCapped_, line, kLoggedKinds)) return;
  droid::Log::w(kTag, line);
  FailureLog::record(getContext(), "world", failure);
}

// Tests the box around both ends of the step, so an actor walking into or out of view is kept for
// the whole step. With left at 10, a step from 9 to 10 is held, since its larger x reaches the
// edge.
bool WorldView::CellBounds::holds(const Track& track) const {
  const PointF& a = track.from;
  const PointF& b = track.to;
  // Also false for a place that is not a number.
  return std::max(a.x, b.x) >= left && std::min(a.x, b.x) <= right && std::max(a.y, b.y) >= top &&
         std::min(a.y, b.y) <= bottom;
}

// The same overlap test on a span whose low and high sides are already worked out; touching an
// edge counts as inside.
bool WorldView::CellBounds::holds(const SceneSpan& span) const {
  return span.highX >= left && span.lowX <= right && span.highY >= top && span.lowY <= bottom;
}

namespace {

// The actors fetched ahead of the one drawn.
constexpr size_t kAhead = 8;

// Asks for the block in strides of 64 bytes. It covers the object itself, not what its pointers
// lead to, and as a mere hint it changes no result.
template <class T>
void fetch(const T* block) {
  const char* bytes = reinterpret_cast<const char*>(block);
  for (size_t at = 0; at < sizeof(T); at += 64) __builtin_prefetch(bytes + at);
}

}  // namespace

void WorldView::fetchAhead(const SceneActor* scene) {
  if (scene != nullptr) fetch(scene);
}

// Reads the scene actor to find its track and label, so it pays off once fetchAhead has already
// brought in that block.
void WorldView::fetchHeld(const SceneActor* scene) {
  if (scene == nullptr) return;
  if (scene->track) fetch(scene->track.get());
  if (scene->label) fetch(scene->label.get());
}

void WorldView::drawActors(const droid::JSONObject& player, int floor, long long now) {
  spareTheLabels();
  // The actors of the floor in view or near it: the rest are passed over
  // before any per-actor work, whatever their number.
  const float tile = tileSize.load(), ox = cameraX.load(), oy = cameraY.load();
  // Turns the screen's edges into cells by undoing screen = cell * tile + camera. With a tile of
  // 32, a camera x of -320 and a width of 640, the view runs from cell 10 to cell 30 before the
  // margin is added.
  frameCells_ = CellBounds{-ox / tile - kCullMargin, (getWidth() - ox) / tile + kCullMargin,
                           -oy / tile - kCullMargin, (getHeight() - oy) / tile + kCullMargin};
  frameActors_.clear();
  nearness_.clear();
  const PointF at = position(player, now);
  // Runs only after drawnDefinition has refused a row. The flag goes to both the scene actor and
  // its span, which share one index, and a scene actor once marked is not looked up again.
  if (refusalsToMark_) {
    for (size_t listed = 0; listed < sceneActors_.size(); ++listed) {
      SceneActor& scene = *sceneActors_[listed];
      if (!scene.refused) scene.refused = refusedRows_.count(scene.actor.identity()) != 0;
      sceneSpans_[listed].refused = scene.refused;
    }
    refusalsToMark_ = false;
  }
  // The scene actors themselves are read only for the actors kept, found
  // nearest first through the grid of the state's tracks.
  cullCrowd(floor, at);
  // frameScenes_ and frameActors_ are filled in step, so that an index means the same actor in
  // both.
  frameScenes_.clear();
  for (const Nearness& n : nearness_) {
    const SceneActor* scene = sceneActors_[n.index].get();
    frameActors_.push_back(scene->actor);
    frameScenes_.push_back(scene);
  }
  // The combat visuals' walls stand among the actors.
  for (const droid::JSONObject& wall : combatVisuals_->walls) {
    // Walls join frameActors_ alone, having no scene actor. They come after the scene's rows, so
    // the indexes shared with frameScenes_ still match.
    if (intOf(wall, "floor", 0) == floor) frameActors_.push_back(wall);
  }
  guildScene.prepare(war(), player.optJSONObject("gvg"), frameActors_, now, floor);
  // The loop below pairs frameActors_[i] with orderedScenes_[i], so nothing may reorder or extend
  // either list after this call.
  actorOrder(frameActors_, now, player.optString("id"), frameScenes_);
  const TargetFrames frames = targetFrames(player, frameActors_, &orderedScenes_);
  for (size_t i = 0; i < frameActors_.size(); ++i) {
    // The scene actors a few places on, and then their tracks and kept
    // labels, are fetched ahead: each is a block of its own.
    if (i + kAhead < orderedScenes_.size()) fetchAhead(orderedScenes_[i + kAhead]);
    // While actor 10 is drawn, the block of actor 18 is fetched and the track and label of actor
    // 14, whose own block was asked for four rounds earlier.
    if (i + kAhead / 2 < orderedScenes_.size()) fetchHeld(orderedScenes_[i + kAhead / 2]);
    const droid::JSONObject& each = frameActors_[i];
    // One actor that cannot be drawn is left out whole, the others are not.
    const int records = records_->quadCount;
    const size_t labelled = labels_.size();
    try {
      // The target frame is recorded ahead of the actor and inside the same try, so a failing
      // actor loses its frame as well.
      if (!frames.empty()) {
        const auto found = frames.find(each.identity());
        if (found != frames.end()) frame(each, now, found->second);
      }
      actor(each, orderedScenes_[i], now, labels_);
    } catch (const std::exception& e) {
      records_->quadCount = records;
      partner_ = Partner::None;
      labels_.erase(labels_.begin() + static_cast<std::ptrdiff_t>(labelled), labels_.end());
      skipped("Actor " + each.optString("kind"), e);
    }
  }
}

// Needs at least kDrawnActors entries in nearness_, as `last` would otherwise lie past the end.
// `inView` serves the log line alone.
void WorldView::keepNearest(size_t inView) {
  const long long generation = static_cast<long long>(surfaceGeneration_.load());
  // The line is written once per surface generation, not on each crowded frame.
  if (crowdLogged_ != generation) {
    crowdLogged_ = generation;
    droid::Log::w(kTag, "Cena com " + std::to_string(inView) + " atores em vista: desenhados os " +
                            std::to_string(kDrawnActors) + " mais próximos do jogador.");
  }
  // Nearest first, the earlier of equals; the caller puts them in order.
  const auto last = nearness_.begin() + static_cast<std::ptrdiff_t>(kDrawnActors);
  // A partial selection is enough here: it puts the nearest kDrawnActors in front without sorting
  // them, which costs less than a full sort.
  std::nth_element(nearness_.begin(), last, nearness_.end(), nearer);
  nearness_.erase(last, nearness_.end());
}

// For callers that hold just the row: the scene actor is looked up by the row's identity, and the
// other overload does the drawing.
void WorldView::actor(const droid::JSONObject& actor, long long now, std::vector<Label>& out) {
  WorldView::actor(actor, sceneOf(actor.identity()), now, out);
}

void WorldView::actor(const droid::JSONObject& actor, const SceneActor* scene, long long now,
                      std::vector<Label>& out) {
  const float tile = tileSize.load(), ox = cameraX.load(), oy = cameraY.load();

  // Guild props are drawn by guildScene and leave at once, before any row is read or track looked
  // up. A prop with an empty name gets no label.
  if (guildScene.prop(actor)) {
    GuildScene::PropLabel prop = guildScene.draw(war(), actor, now);
    if (!prop.name.empty()) {
      out.emplace_back(std::move(prop.id), std::move(prop.name), prop.x, prop.y, prop.hp,
                       prop.maxHp, false)
          .kind = prop.maxHp > 0 ? "gvg" : "pet";
    }
    return;
  }

  // A row of the scene is read once; another each time it is drawn.
  std::optional<ActorRead> unlisted;
  // What is read into `unlisted` is gone when this call ends, whereas a scene actor's reads stay
  // with it. The lazy fields below therefore spare work from one frame to the next for scene rows
  // only.
  if (scene == nullptr) unlisted = ActorRead::of(actor);
  ActorRead& read = scene ? scene->reads() : *unlisted;
  using Kind = ActorRead::Kind;
  const std::string& kind = read.kindName;
  const bool own = self(actor);
  // A row of the scene has the track of its id.
  const Track* track = nullptr;
  if (scene && scene->track) {
    track = scene->track.get();
  } else {
    // The lookup by id may find nothing. A null track is an error for a pet, while drawPlayer has
    // a default for it.
    const auto found = records_->tracks.find(read.id);
    track = found != records_->tracks.end() ? found->second.get() : nullptr;
  }

  if (read.kind == Kind::Pet) {
    if (track == nullptr) throw droid::IllegalStateException("Mascote sem trilha: " + read.id);
    // The step must also still be within its duration: one begun at 1000 and lasting 200 runs at
    // 1150 but not at 1200, even if `moving` is still set.
    const bool running = track->moving && track->duration > static_cast<float>(now - track->start);
    if (read.card.empty()) {
      std::string path = kPetFolder;
      path += actor.getString("card");
      path += ".webp";
      read.card = std::move(path);
    }
    // The epoch is stored only when a texture came back, so a card that is not there yet is asked
    // for again at the next draw.
    if (read.cardEpoch != texturesEpoch_) {
      read.cardTexture = texture(read.card);
      if (read.cardTexture) read.cardEpoch = texturesEpoch_;
    }
    const std::shared_ptr<Texture>& card = read.cardTexture;
    if (!card) return;
    // The sheet has two rows of square frames, idle above running. A sheet of 256 by 128 gives a
    // side of 64 and 4 frames; a height below 2 gives a side of 0 and throws.
    const long long side = card->height / 2;
    const long long frames = card->width / divisor(side);
    // With 4 frames, a period of 400 and a clock of 1150, the remainder is 350 and the index 4 *
    // 350 / 400 = 3. Multiplying before dividing keeps the integer result from falling to 0.
    const long long period = intAt(actor, running ? kRunMs : kIdleMs);
    // A period of 0 or less has no frames to step through.
    const long long index = frames * (now % divisor(std::max(period, 0LL))) / period;
    const PointF foot = footOf(actor, scene, now);
    const float fx = foot.x * tile + ox, fy = foot.y * tile + oy;
    const float size = 0.76f * tile;
    const float q = static_cast<float>(side);
    if (!read.rightRead) {
      read.right = actor.optBoolean("right", false);
      read.rightRead = true;
    }
    quad(card, fx - size / 2, fy - size, size, size, q * static_cast<float>(index), running ? q : 0,
         q, q, 1, read.right ? 0 : 1);
    if (read.hasName) {
      if (!read.heightRead) {
        read.labelHeight = actor.getDouble("labelHeight");
        read.heightRead = true;
      }
      // labelHeight is a share of the drawn size, not of a tile. With a tile of 50 the size is 38,
      // so a value of 1 puts the label 40 pixels above the foot.
      const float y = fy - size * static_cast<float>(read.labelHeight) - 2;
      // label() may add nothing. Without this count, out.back() could be the label of another
      // actor, or the list could be empty.
      const size_t made = out.size();
      label(actor, scene, read, std::round(fx), std::round(y), false, out);
      if (out.size() > made) out.back().body = {fx - size / 2, fy - size, fx + size / 2, fy};
    }
    return;
  }

  if (read.kind == Kind::MagicWall) {
    combatVisuals_->drawWall(actor, now);
    return;
  }

  if (read.kind == Kind::Teleport) {
    const std::shared_ptr<Texture> ring = texture(kTeleportRing);
    // Steps through frames 2 to 6, each for 90 ms. At 270 the index is 3 % 5 + 2 = 5, which reads
    // the sheet from x = 160.
    const long long index = (now / 90) % 5 + 2;
    quad(ring, static_cast<float>(actor.optDouble("x", 0)) * tile + ox,
         static_cast<float>(actor.optDouble("y", 0)) * tile + oy,
         static_cast<float>(actor.optDouble("triggerWidth", 1)) * tile,
         static_cast<float>(actor.optDouble("triggerHeight", 1)) * tile,
         32 * static_cast<float>(index), 0, 32, 32, 1, 0);
    return;
  }

  if (read.kind == Kind::Item) {
    groundItem(actor, now);
    return;
  }

  if (read.kind == Kind::Loot) {
    const std::shared_ptr<Texture> pouch = texture(kLootPouch);
    if (!pouch) return;
    const long long side = pouch->height;
    // The pouch is a single row of square frames, 100 ms each: a sheet of 128 by 32 has 4. One
    // narrower than it is high has none, and the next divisor throws.
    const long long frames = pouch->width / divisor(side);
    const long long index = (now / 100) % divisor(frames);
    const float size = 0.75f * tile, margin = (tile - size) / 2;
    const float q = static_cast<float>(side);
    quad(pouch, static_cast<float>(actor.optDouble("x", 0)) * tile + ox + margin,
         static_cast<float>(actor.optDouble("y", 0)) * tile + oy + margin, size, size,
         q * static_cast<float>(index), 0, q, q, 1, 0);
    return;
  }

  // The player's own row takes the player path whatever its kind says.
  const bool playerKind = own || read.kind == Kind::Player;
  if (!playerKind && read.kind != Kind::Monster && read.kind != Kind::Npc) {
    unknown("Actor kind without a drawing: " + kind);
    return;
  }

  const std::string& id = read.id;
  const std::string& state = animationState(actor, read, track, now);
  // The own player's facing comes from this frame's motion sample, the same one drawPlayer takes
  // its walk timing from, so that facing and stride agree.
  const std::string& direction = own ? playerFrame_.value().direction : read.direction;
  const PointF foot = footOf(actor, scene, now);
  const float fx = foot.x * tile + ox;
  float fy = foot.y * tile + oy;
  if (read.kind != Kind::Npc) {
    const PointF at = positionOf(actor, scene, now);
    combatVisuals_->attackerSquare(id, at.x, at.y, now);
  }

  // Height of the drawn body in tiles, measured up from the foot; it places the label and its box
  // further down.
  float body = 0;
  if (playerKind) {
    // While the own player waits to respawn, neither body, cosmetics nor label is drawn.
    if (own && Json::object(actor, "gvg").optDouble("respawn", 0) > 0) return;
    if (!read.styled) {
      read.warStyle = actor.optJSONObject("warStyle");
      read.styled = true;
    }
    const droid::JSONObject& style = read.warStyle;
    if (style) {
      // Cosmetics are drawn in two passes around the body. This one uses the foot point itself;
      // the later one, like the body and the label, uses the height raised by the mount, 24 pixels
      // for a tile of 50.
      guildScene.cosmetics(war(), style, now, fx, fy, direction, true);
      if (style.optBoolean("mount", false)) fy -= kMountRise * tile;
    }
    drawPlayer(actor, read, state, direction, track, own, now, fx, fy);
    if (style) guildScene.cosmetics(war(), style, now, fx, fy, direction, false);
    body = characterHeight_;
  } else {
    if (!read.definition) read.definition = drawnDefinition(actor);
    const droid::JSONObject& definition = read.definition;
    const droid::JSONObject sprite = WorldView::sprite(definition, state);
    auto known = spriteUrls_.find(sprite.identity());
    // The url is read once per sprite object and kept under its identity. The sprite is stored
    // beside it, so the object behind the key stays held as long as the entry does.
    if (known == spriteUrls_.end())
      known =
          spriteUrls_.emplace(sprite.identity(), std::pair(sprite, sprite.optString("url"))).first;
    const std::string& url = known->second.second;
    if (url.empty()) return;
    const int row = WorldView::direction(sprite.optJSONArray("directions"), direction);
    const int index = actorFrame(sprite, state, track, own, now);
    const double scale = definition.optDouble("worldScale", 1);
    drawActorSprite(url, sprite, index, row, fx, fy, static_cast<float>(scale));
    // Converts sheet pixels to tiles, at 16 art pixels per tile: a bodyHeight of 32 with an art of
    // 2 and a scale of 1 gives 32 * 0.5 / 16 = 1 tile.
    body = static_cast<float>(scale * sprite.optDouble("bodyHeight", 32) * artScale(sprite) / 16);
  }

  // A corpse shows its body but neither a label nor a guild-war icon.
  if (read.corpse) return;
  const size_t made = out.size();
  label(actor, scene, read, std::round(fx), std::round(fy - (body + 0.12f) * tile), own, out);
  if (out.size() > made) {
    // As wide as the cell (a larger sprite as much wider), as tall as drawn.
    const float half = 0.4f * tile * std::max(body / std::max(characterHeight_, 0.5f), 1.0f);
    out.back().body = {fx - half, fy - body * tile, fx + half, fy};
  }
  if (read.gvgKind && !(own ? warLabel(actor, own) : read.othersWarLabel)) {
    const std::string warKind = actor.optString("gvgKind");
    size_t i = 0;
    while (i < kWarKinds.size() && warKind != kWarKinds[i]) ++i;
    if (i == kWarKinds.size()) unknown("Unknown guild-war kind: " + warKind);
    // Icons lie 96 pixels apart, three cells of 32, in the order of kWarKinds. "orc" has index 2,
    // so its icon starts at (3 * 2 + 54) * 32 = 1920.
    quad(texture(kWarSprites), fx + 0.38f * tile, fy - 0.68f * tile, 0.8f * tile, 0.8f * tile, 672,
         static_cast<float>((3 * static_cast<int>(i) + 54) * 32), 96, 96, 1, 0);
  }
}

// A refused row is remembered and then thrown on, so this frame skips it through the catch in
// drawActors and the next frame marks its scene actor and span. Other exception types pass through
// without marking the row.
droid::JSONObject WorldView::drawnDefinition(const droid::JSONObject& actor) {
  try {
    return actorDefinition(actor);
  } catch (const droid::IllegalStateException&) {
    refusedRows_.emplace(actor.identity(), actor);
    ++rowsRefused_;
    refusalsToMark_ = true;
    throw;
  }
}

// Uses a throwaway ActorRead, so the look and its key are worked out anew on each call.
void WorldView::drawPlayer(const droid::JSONObject& actor, const std::string& state,
                           const std::string& direction, const Track* track, bool isSelf,
                           long long now, float x, float y) {
  ActorRead read;
  drawPlayer(actor, read, state, direction, track, isSelf, now, x, y);
}

void WorldView::drawPlayer(const droid::JSONObject& actor, ActorRead& read,
                           const std::string& state, const std::string& direction,
                           const Track* track, bool isSelf, long long now, float x, float y) {
  // The look and its key are built once per ActorRead. A character of 1 with 20, 30 and 40 gives
  // "#character/1/20/30/40".
  if (!read.looked) {
    read.look = characterArt_.look(actor.optJSONObject("wardrobe"));
    // The key of CharacterArt::key.
    read.lookKey = "#character/";
    const int parts[] = {read.look.character, read.look.hue, read.look.saturation,
                         read.look.brightness};
    for (size_t i = 0; i < std::size(parts); ++i) {
      if (i > 0) read.lookKey += '/';
      // Room for the longest 32-bit int, 11 characters with its sign. to_chars writes no
      // terminator, hence the append by range.
      char digits[12];
      const auto end = std::to_chars(digits, digits + sizeof digits, parts[i]).ptr;
      read.lookKey.append(digits, end);
    }
    read.looked = true;
  }
  const std::shared_ptr<Texture>& block = lookTexture(read);
  if (!block) return;
  // Column 1 is the standing pose, kept for each state other than "walk".
  int column = 1;
  if (state == "walk") {
    if (isSelf) {
      const NativeStepMotion::Sample& sample = playerFrame_.value();
      column = CharacterPack::walkColumn(sample.walkTime, sample.stepDuration);
    } else if (track) {
      // Another player's stride is timed from walkSince rather than from the start of the current
      // step, so it carries on across tiles.
      column =
          CharacterPack::walkColumn(static_cast<double>(now - track->walkSince), track->duration);
    } else {
      column = CharacterPack::walkColumn(0, 140);
    }
  }
  int row = 0;
  // Caught here so that an unknown facing costs only the right row: the player is still drawn,
  // with row 0.
  try {
    row = CharacterPack::row(direction);
  } catch (const std::invalid_argument&) {
    unknown("Unknown player facing: " + direction);
  }
  const float s = worldScale_;
  const float w = 16 * s, h = 20 * s;
  // Edges are rounded to whole pixels, the left one rather than the centre. With x at 100.3 and a
  // scale of 3 the width is 48 and the left edge is floor(76.8) = 76.
  const float left = std::floor(x - w / 2 + 0.5f), bottom = std::floor(y + 0.5f);
  quad(block, left, bottom - h, w, h, static_cast<float>(16 * column), static_cast<float>(20 * row),
       16, 20, 1, 0);
}

// Keeps a pointer straight into looks_, which saves a lookup by text per player. Erasing an entry
// raises looksEpoch_, and every pointer taken under an older epoch is then looked up again instead
// of followed.
const std::shared_ptr<WorldView::Texture>& WorldView::lookTexture(ActorRead& read) {
  // Static, because the method returns a reference that must outlive the call.
  static const std::shared_ptr<Texture> none;
  if (read.lookEntry == nullptr || read.lookEpoch != looksEpoch_) {
    read.lookEntry = nullptr;
    if (!lookTexture(read.look, read.lookKey)) return none;
    read.lookEntry = &looks_.find(read.lookKey)->second;
    // Read after the lookup, since that call may itself evict a look and raise the epoch.
    read.lookEpoch = looksEpoch_;
    return read.lookEntry->texture;
  }
  // The direct path must stamp the entry too, or a look in constant use would seem the oldest and
  // be evicted.
  read.lookEntry->drawn = renderCount_;
  return read.lookEntry->texture;
}

std::shared_ptr<WorldView::Texture> WorldView::lookTexture(const CharacterLook& look,
                                                           const std::string& lookKey) {
  auto cached = looks_.find(lookKey);
  if (cached != looks_.end() && cached->second.texture) {
    cached->second.drawn = renderCount_;
    return cached->second.texture;
  }
  // Room is made only for a key that is new; an entry without a texture is refilled in place and
  // needs none.
  if (cached == looks_.end() && looks_.size() >= kLookTextures) {
    auto oldest = looks_.end();
    for (auto it = looks_.begin(); it != looks_.end(); ++it)
      if (oldest == looks_.end() || it->second.drawn < oldest->second.drawn) oldest = it;
    // If even the oldest look was drawn in this render, all of them were, and evicting one would
    // release a texture this frame already uses. The new look goes undrawn instead.
    if (oldest->second.drawn == renderCount_) {
      unknown("More character looks in one frame than are kept");
      return nullptr;
    }
    // The texture's id is held by the entry, so it is released before the entry is erased.
    if (oldest->second.texture && backend_) backend_->release(oldest->second.texture->id);
    looks_.erase(oldest);
    ++looksEpoch_;
  }
  const std::shared_ptr<droid::Bitmap> bitmap = characterArt_.block(look);
  auto made = std::make_shared<Texture>(
      Texture{upload(backend_, bitmap), bitmap->getWidth(), bitmap->getHeight()});
  looks_.insert_or_assign(lookKey, LookTexture{made, renderCount_});
  return made;
}

void WorldView::groundItem(const droid::JSONObject& actor, long long now) {
  const droid::JSONObject item = Json::object(actor, "item");
  const droid::JSONObject sprite = item.optJSONObject("iconSprite");
  const bool atlas = item.has("iconIndex");
  // The sheet and its pixel ratio are read once per row.
  RowReading& reading = rowReadings_[actor.identity()];
  if (!reading.item) {
    std::string path;
    if (atlas) {
      path = kIconAtlas;
    } else {
      // The first non-empty text wins: the icon sprite's url, then "icon", then "url". An item
      // with an iconIndex uses the shared atlas and ignores all three.
      path = sprite ? sprite.optString("url") : std::string();
      if (path.empty()) path = item.optString("icon");
      if (path.empty()) path = item.optString("url");
    }
    if (path.empty())
      throw droid::IllegalStateException("Item no chão sem arte: " + item.optString("baseId"));
    reading.path = std::move(path);
    reading.item = true;
  }
  const std::shared_ptr<Texture> art = texture(reading.path);
  if (!art) return;

  // Read only once the texture is there. A failure in the manifest leaves ratioRead unset, so the
  // next draw tries again; atlas icons keep a ratio of 1.
  if (!reading.ratioRead) {
    int pixelRatio = 1;
    if (!atlas) {
      const droid::JSONObject manifest =
          updater_ ? updater_->installedManifest() : droid::JSONObject();
      if (!manifest) throw droid::NullPointerException("manifest");
      pixelRatio =
          intOf(manifest.getJSONObject("files").getJSONObject(Updater::resourcePath(reading.path)),
                "pixelRatio", 1);
    }
    reading.ratio = pixelRatio;
    reading.ratioRead = true;
  }
  const int ratio = reading.ratio;

  int index = 0;
  const droid::JSONObject animation = item.optJSONObject("animation");
  const droid::JSONArray frames = animation ? animation.optJSONArray("frames") : droid::JSONArray();
  // Only an item with a plain icon of its own is animated, and only with two or more frames; the
  // others stay at index 0.
  if (!atlas && !sprite && frames && frames.length() >= 2) {
    const droid::JSONArray times = animation.optJSONArray("durationsMs");
    const auto invalid = [&] {
      return droid::IllegalStateException("Animação de item inválida: " + item.optString("baseId"));
    };
    if (!times || times.length() != frames.length()) throw invalid();
    std::vector<int64_t> durations;
    durations.reserve(static_cast<size_t>(times.length()));
    int64_t total = 0;
    for (int i = 0; i < times.length(); ++i) {
      const double d = times.optDouble(i, 0);
      // Written as a negation so that a value that is not a number is refused too. The upper limit
      // keeps the cast exact and the total far from overflow, which would take over nine million
      // frames.
      if (!(d >= 1) || d != std::floor(d) || d > 1e12) throw invalid();
      durations.push_back(static_cast<int64_t>(d));
      total += durations.back();
    }
    // A loop runs on the uptime clock, in step with every other; a one-shot
    // from the frame that first showed it.
    const bool loop = animation.optBoolean("loop", true);
    long long time = now;
    // try_emplace keeps the time of the first showing: an item first drawn at 5000 is 300 ms in at
    // 5300. The key is the actor's id, so a new row for the same item does not restart it.
    if (!loop) time -= records_->itemShown.try_emplace(actor.optString("id"), now).first->second;
    index = static_cast<int>(ItemAnimation::frameAt(durations, total, loop, time).first);
  }

  const IconFrame icon(item, ratio, art->width, art->height, index);
  const float tile = tileSize.load();
  const float lw = static_cast<float>(icon.frameWidth), lh = static_cast<float>(icon.frameHeight);
  const float m = std::max(lw, lh);
  // Also refuses a size that is not a number, and guards the division by m below.
  if (!(m > 0)) return;
  // The longer side, in art pixels, is drawn at 16 to half a tile and capped at 24. For a tile of
  // 48 and a ratio of 1, a 16-pixel frame becomes 24 pixels wide, and a 32-pixel one stops at 36,
  // three quarters of a tile.
  const float k = std::min(m / static_cast<float>(ratio), 24.0f) * tile * 0.5f / 16 / m;
  // Centring uses the frame's size, while the drawn size is that of the icon's source rectangle,
  // both at the same factor k.
  quad(art,
       (tile - lw * k) / 2 + static_cast<float>(actor.optDouble("x", 0)) * tile + cameraX.load(),
       (tile - lh * k) / 2 + static_cast<float>(actor.optDouble("y", 0)) * tile + cameraY.load(),
       static_cast<float>(icon.width) * k, static_cast<float>(icon.height) * k,
       static_cast<float>(icon.x), static_cast<float>(icon.y), static_cast<float>(icon.width),
       static_cast<float>(icon.height), 1, 0);
}

}  // namespace orvek
