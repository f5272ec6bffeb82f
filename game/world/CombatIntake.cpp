// The combat visuals' intake: each authoritative state's walls, fields,
// warnings and entities, its combat events (each handled once), and the
// status pass that keeps one effect per visible status.
#include <cmath>

#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "game/art/BasicVisuals.h"
#include "game/art/DamageText.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/net/Translator.h"
#include "game/net/Updater.h"
#include "game/world/CombatMath.h"
#include "game/world/CombatVisuals.h"
#include "game/world/WorldView.h"

namespace orvek {

namespace {

constexpr const char* kTag = "OrvekCombat";
// In milliseconds, counted from the last state that listed the event id, not from the first.
constexpr long long kSeenLife = 35000;

// An element counts as known when it has an impact effect of its own in the table.
bool knownElement(const std::string& element) {
  return BasicVisuals::ELEMENT_IMPACT.count(element) != 0;
}

const Translator& translations(WorldView* view) {
  // Static, because the function returns a reference that must outlive the call when the view has
  // no updater or translator.
  static const PassThroughTranslator none;
  return view->updater() && view->updater()->translator() ? *view->updater()->translator() : none;
}

}  // namespace

// Starts the event memory afresh and marks the level-ups already listed as seen, so that ingesting
// the same state shows no banners for them. Other event types are not marked and are still
// handled. It has to run before ingest, since clearing the memory afterwards would let the events
// of that state play twice.
void CombatVisuals::welcome(const droid::JSONObject& state, long long now) {
  banners.clear();
  seen.clear();
  for (const droid::JSONObject& event : Json::list(Json::array(state, "combatEvents"))) {
    const std::string type = event.optString("type");
    if (type == "level_up" || type == "training_level") seen.emplace(event.optString("id"), now);
  }
}

// The state's time, entity rows and player row are stored before the events are handled, because
// event dates each one against stateTime and the status pass reads the rows.
void CombatVisuals::ingest(const droid::JSONObject& state, long long now) {
  fields = Json::list(Json::array(state, "nativeFields"));
  walls.clear();
  for (const droid::JSONObject& wall : Json::list(Json::array(state, "magicWalls"))) {
    walls.push_back(
        Json::objv({"kind", "magicWall", "x", intOf(wall, "x", 0), "y", intOf(wall, "y", 0),
                    "floor", intOf(wall, "floor", 0), "startsAt", wall.optDouble("startsAt")}));
  }
  respawnWarnings = Json::list(Json::array(state, "respawnWarnings"));
  stateAt = now;
  stateTime = state.optDouble("time");
  entityRows.assign(Json::array(state, "entities"), [](const droid::JSONObject& row) {
    // True for living entities with at least one status, the only ones the status pass has to look
    // at.
    return row.optDouble("hp") > 0 && Json::array(row, "statuses").length() > 0;
  });
  playerRow = Json::object(state, "player");
  playerRowId = playerRow.optString("id");
  const std::string& playerId = playerRowId;

  for (const droid::JSONObject& e : Json::list(Json::array(state, "combatEvents"))) {
    const std::string id = e.optString("id");
    // Without an id the event could not be recognised in the next state and would play again each
    // time.
    if (id.empty()) continue;
    const auto known = seen.find(id);
    if (known != seen.end()) {
      // Renewed while the server keeps listing the event; otherwise it would be forgotten after 35
      // s and play a second time.
      known->second = now;
      continue;
    }
    // Recorded before it is handled, so an event that throws is reported once and not retried with
    // every state.
    seen.emplace(id, now);
    // An event that cannot take effect is left out; the others still do.
    try {
      event(e, now, playerId);
    } catch (const std::exception& failure) {
      view->skipped("Combat event " + e.optString("type"), failure);
    }
  }
  // Runs after the loop, so ids renewed by this state survive. An entry 35000 ms old stays and one
  // of 35001 ms goes.
  std::erase_if(seen, [now](const auto& entry) { return now - entry.second > kSeenLife; });
  // Comes last, so that its final sweep also covers effects the events above have just spawned on
  // actors that are gone.
  statuses(state, now);
}

void CombatVisuals::event(const droid::JSONObject& e, long long now, const std::string& playerId) {
  // Moves the event onto the local clock by its age in server time. With stateTime 100, event time
  // 99.5 and now 50000, it happened at 49500 and its age is 500. An event dated after its state
  // counts as happening now, so the age is never negative.
  const long long local =
      now - std::max(0LL, serverMillis((stateTime - e.optDouble("time")) * 1000));
  const long long age = now - local;
  const std::string type = e.optString("type");
  const std::string execution = e.optString("execution");
  const droid::JSONObject skillDef = skill(e);
  const droid::JSONObject visual = Json::object(skillDef, "visual");
  const std::string skillId = e.optString("skillId");
  const bool basic = droid::jstr::startsWith(skillId, "$basic:");
  const std::string targetId = e.optString("targetId");

  // Remembers who last attacked the player and when; the player's own hits on themselves are left
  // out.
  if (attack(type) && targetId == playerId) {
    const std::string source = e.optString("sourceId");
    if (!source.empty() && source != playerId) attackers[source] = local;
  }
  // An effect at the event's place with no duration given, no key to end it by and no actor.
  const auto plain = [&](const std::string& name) {
    return spawn(name, e, local, 0, "", "", false, false);
  };

  if (type == "level_up") {
    const droid::JSONObject target = entity(targetId);
    const std::string effectId = e.optString("effectId");
    // The entity must still be the character that levelled up, and a banner more than 799 ms late
    // is not started.
    if (target && age <= 799 && !effectId.empty() && effectId == target.optString("characterId"))
      banners.add(targetId, local);
  } else if (type == "training_level") {
    if (entity(targetId) && age <= 799) banners.addSkill(targetId, local, e.optString("effectId"));
  } else if (type == "experience") {
    if (age <= 999 && intOf(e, "amount", 0) > 0) addExperience(e, local);
  } else if (type == "mana_drain") {
    // Only the number depends on age; the impact effect below is spawned for a late event too.
    if (age <= 949) {
      Number n;
      n.source = e;
      n.start = local;
      n.text = "-" + std::to_string(roundLong(e.optDouble("amount"))) + " MP";
      n.color = 0x64A9FF;
      n.offset = 1.0f;
      addNumber(std::move(n));
    }
    plain(visual.optString("impact"));
  } else if (type == "interrupt" || type == "fizzle") {
    // Takes away everything placed by the same execution. cast copies its event for the placement,
    // so both its own effect and waves that have not started yet carry that id.
    std::erase_if(effects, [&execution](const std::shared_ptr<Fx>& fx) {
      return fx->placement.optString("execution") == execution;
    });
  } else if (type == "death") {
    std::erase_if(effects,
                  [&targetId](const std::shared_ptr<Fx>& fx) { return fx->actor == targetId; });
  } else if (type == "projectile_end") {
    const std::string key = "p:" + e.optString("effectId");
    // A projectile that began within the last 100 ms is kept, so that a very short flight can
    // still be seen when its end arrives in the same state.
    std::erase_if(effects, [&key, now](const std::shared_ptr<Fx>& fx) {
      return fx->key == key && now - fx->start > 100;
    });
  } else if (type == "grenade_end") {
    // The whole key is compared, so this ends the fuse effect but not the throw, whose key starts
    // with "gt:".
    const std::string key = "g:" + execution;
    std::erase_if(effects, [&key](const std::shared_ptr<Fx>& fx) { return fx->key == key; });
  } else if (type == "cast") {
    cast(e, skillDef, visual, local);
  } else if (type == "projectile" || type == "basic_projectile") {
    const std::string name = type == "projectile" ? visual.optString("projectile")
                                                  : BasicVisuals::projectile(basicKind(e), skillId);
    // A flight lasts at least 140 ms: a duration of 0.05 s gives 50 and is raised to 140.
    const long long duration = std::max(140LL, serverMillis(e.optDouble("duration") * 1000));
    const std::shared_ptr<Fx> fx = spawn(name, e, local, duration, "p:" + e.optString("effectId"),
                                         "", true, type == "basic_projectile");
    if (fx && !targetId.empty()) fx->target = targetId;
  } else if (type == "area") {
    area(skillDef, e, local);
  } else if (type == "grenade") {
    grenade(e, visual, local);
  } else if (type == "dash") {
    plain(visual.optString("cast"));
  } else if (type == "teleport" || type == "impact") {
    plain(visual.optString("impact"));
  } else if (type == "miss") {
    spawn("dodge", e, local, 560, "", "", false, true);
  } else if (type == "collection_area") {
    plain("collection_area");
  } else if (type == "block") {
    const droid::JSONObject block = Json::object(catalogue, "combatFX").optJSONObject("block");
    // Spawned only while the animation would still be running, so a late event does not start one
    // that is already over.
    if (block && age < intOf(block, "durationMs", 0)) plain("block");
  } else if (type == "damage" || type == "heal" || type == "resurrection" || type == "cleanse" ||
             type == "immune") {
    hit(e, type, visual, basic, local, age, playerId);
  }
}

void CombatVisuals::cast(const droid::JSONObject& e, const droid::JSONObject& skillDef,
                         const droid::JSONObject& visual, long long local) {
  const bool speed = skillDef.optString("support") == "speed";
  // A copy, because only the cast effect sits at the origin; the wave effects below still need the
  // event's own x and y.
  droid::JSONObject placement = Json::copy(e);
  put(placement, "x", e.optDouble("fromX"));
  put(placement, "y", e.optDouble("fromY"));
  const droid::JSONObject castDef =
      Json::object(catalogue, "combatFX").optJSONObject(visual.optString("cast"));
  const long long eventMs = serverMillis(e.optDouble("duration") * 1000);
  long long duration = 0;
  // A speed skill passes 0. Others last as long as the cast, at least 200 ms, and at least the
  // whole sheet when it times its frames: a 0.5 s cast with an 800 ms sheet gives 800.
  if (!speed) {
    const long long minFrames =
        castDef && castDef.has("frameDurationsMs") ? intOf(castDef, "durationMs", 0) : 0;
    duration = std::max({200LL, eventMs, minFrames});
  }
  std::string actor;
  // An empty actor leaves the effect at the origin. Otherwise it belongs to the caster, or for a
  // resurrection to the one being raised.
  if (!visual.optBoolean("castAtOrigin", false))
    actor = skillDef.optString("behavior") == "resurrection" ? e.optString("targetId")
                                                             : e.optString("sourceId");
  const std::string execution = e.optString("execution");
  const std::shared_ptr<Fx> fx = spawn(visual.optString("cast"), placement, local, duration,
                                       "c:" + execution, actor, false, false);
  if (fx) fx->support = speed;

  const int waves = intOf(skillDef, "waves", 1);
  const std::string fall = visual.optString("fall");
  if (waves > 1 && !fall.empty() && Json::object(skillDef, "area").has("cells")) {
    const double interval = skillDef.optDouble("interval");
    for (int i = 0; i < waves; ++i) {
      // Each 620 ms fall is timed to end when its wave is due, i + 1 intervals after the cast.
      // With a 1000 ms cast and an interval of 0.5 s, the second wave (i = 1) starts at local +
      // 1380 and ends at local + 2000.
      const long long start = local + eventMs + serverMillis(interval * (i + 1) * 1000) - 620;
      spawn(fall, e, start, 620, "fall:" + execution + ":" + std::to_string(i), "", false, false);
    }
  }
}

// Splits the event's duration into a throw and a fuse that follow each other without a gap or
// overlap.
void CombatVisuals::grenade(const droid::JSONObject& e, const droid::JSONObject& visual,
                            long long local) {
  const droid::JSONObject throwDef =
      Json::object(catalogue, "combatFX").optJSONObject(visual.optString("throw"));
  const double distance =
      std::hypot(e.optDouble("x") - e.optDouble("fromX"), e.optDouble("y") - e.optDouble("fromY"));
  const std::string execution = e.optString("execution");
  long long flight = 0;
  if (throwDef && distance > 0)
    flight = serverMillis(std::min(45 * distance + 140, 450 * e.optDouble("duration")));
  if (flight > 0) {
    const std::shared_ptr<Fx> fx =
        spawn(visual.optString("throw"), e, local, flight, "gt:" + execution, "", true, false);
    if (fx)
      fx->lift = static_cast<float>(throwDef.optDouble("arc") * std::min(distance / 2.5, 1.0));
  }
  spawn(visual.optString("fuse"), e, local + flight,
        serverMillis(e.optDouble("duration") * 1000) - flight, "g:" + execution, "", false, false);
}

// Returns the event itself when its elements are all known, otherwise a copy with the unknown ones
// set to "physical". The original stays untouched because numbers and marks are made from it.
droid::JSONObject CombatVisuals::knownElements(const droid::JSONObject& e, bool damageText) {
  const auto unknown = [this, damageText](const std::string& element) {
    // A missing element counts as unknown for damage text only; impact effects get the empty name
    // as it is.
    if (element.empty()) return damageText;
    if (knownElement(element)) return false;
    // The insert succeeds once per name, so repeated hits and the second pass below do not log it
    // again.
    if (unknownElements_.insert(element).second)
      droid::Log::w(kTag, "Unknown damage element drawn as physical: " + element);
    return true;
  };
  // The first pass only tests, which spares the usual event a copy.
  bool change = unknown(e.optString("element"));
  const droid::JSONArray parts = damageText ? e.optJSONArray("damageParts") : nullptr;
  for (int i = 0; parts && i < parts.length(); ++i) {
    const droid::JSONObject part = parts.optJSONObject(i);
    if (part && unknown(part.optString("element"))) change = true;
  }
  if (!change) return e;
  droid::JSONObject copy = Json::copy(e);
  if (unknown(e.optString("element"))) copy.put("element", "physical");
  if (parts) {
    droid::JSONArray known;
    for (int i = 0; i < parts.length(); ++i) {
      droid::JSONObject part = parts.optJSONObject(i);
      if (part && unknown(part.optString("element"))) {
        part = Json::copy(part);
        part.put("element", "physical");
        known.put(part);
      } else {
        // Parts that need no change, including entries that are not objects, keep their place in
        // the list.
        known.put(parts.opt(i));
      }
    }
    copy.put("damageParts", known);
  }
  return copy;
}

void CombatVisuals::hit(const droid::JSONObject& e, const std::string& type,
                        const droid::JSONObject& visual, bool basic, long long local, long long age,
                        const std::string& playerId) {
  const bool critical = e.optBoolean("critical", false);
  if (critical) spawn("critical", e, local, 1100, "", "", false, true);
  const bool damage = type == "damage";
  const double amount = e.optDouble("amount");
  if (damage && amount > 0) addMark(Mark(e, local));

  // Past this age the number is skipped, while the effects below are still spawned.
  if (age <= 949) {
    if (damage) {
      const bool self = e.optString("targetId") == playerId;
      // One hit can produce several numbers, one for each line DamageText makes from it.
      for (const DamageText::Line& line : DamageText::of(knownElements(e, true))) {
        Number n;
        n.source = e;
        n.start = local;
        n.text =
            line.mana ? "-" + std::to_string(line.amount) + " MP" : std::to_string(line.amount);
        n.color = line.color;
        n.offset = line.offset;
        n.counter = line.counter;
        // Hits on the player use readouts two higher, so 1 becomes 3, which keeps them apart from
        // hits on others. A negative readout stays -1.
        n.readout = line.readout < 0 ? -1 : line.readout + (self ? 2 : 0);
        addNumber(std::move(n));
      }
    } else {
      Number n;
      n.source = e;
      n.start = local;
      if (type == "immune")
        n.text = translations(view).t("combat.immune");
      else if (type == "cleanse")
        n.text = translations(view).t("combat.cleansed");
      else if (type == "heal")
        n.text = "+" + std::to_string(roundLong(amount));
      else
        n.text = std::to_string(roundLong(amount));
      // Healing keeps its own colour even when it is critical.
      n.color = type == "heal" ? 0x82E59C : critical ? 0xFFB85A : 0xFFE5C4;
      addNumber(std::move(n));
    }
  }

  // Placed before the periodic and zero damage returns, so a hit fully absorbed by mana still
  // shows the shield.
  if (damage && e.optDouble("manaDamage") > 0)
    spawn("mana_shield_hit", e, local, 0, "", "", false, false);
  // Periodic ticks show their number but no impact.
  if (e.optBoolean("periodic", false)) return;
  // Written as a negation so that an amount that is not a number is turned away as well.
  if (damage && !(amount > 0)) return;
  const std::string skillId = e.optString("skillId");
  if (basic && damage) {
    const droid::JSONObject known = knownElements(e, false);
    spawn(BasicVisuals::impact(basicKind(e), skillId, known.optString("element")), e, local, 0, "",
          "", false, true);
    return;
  }
  if (damage && (BasicVisuals::splash(skillId) || visual.optBoolean("nativeImpact", false))) {
    spawn(BasicVisuals::elementImpact(knownElements(e, false).optString("element")), e, local, 0,
          "", "", false, true);
    return;
  }
  // A heal is tied to its target, so it is removed when that entity goes; other impacts have no
  // actor.
  const std::shared_ptr<Fx> fx = spawn(visual.optString("impact"), e, local, 0, "",
                                       type == "heal" ? e.optString("targetId") : "", false, false);
  if (fx) fx->support = type == "heal";
}

// Gives each visible status one effect. A lasting buff is extended with every state, a one-shot
// buff plays once per expiry time, and the final sweep removes what no longer has a status or an
// actor.
void CombatVisuals::statuses(const droid::JSONObject& state, long long now) {
  std::unordered_set<std::string> live;
  const droid::JSONObject sheets = Json::object(catalogue, "combatFX");
  const double serverTime = state.optDouble("time");
  // The rows that show statuses, each id once (its last row), then the
  // player.
  shownStatuses.clear();
  for (const auto& row : entityRows.entries()) {
    // The player is skipped here and added from playerRow below, or their statuses would be listed
    // twice.
    if (row.value.value && row.value.id != playerRowId && entityRows.last(&row))
      shownStatuses.push_back(row.row);
  }
  if (playerRow.optDouble("hp") > 0) shownStatuses.push_back(playerRow);
  for (const droid::JSONObject& entity : shownStatuses) {
    for (const droid::JSONObject& status : Json::list(Json::array(entity, "statuses"))) {
      const auto found = skills.find(status.optString("skillId"));
      const droid::JSONObject visual =
          found == skills.end() ? droid::JSONObject() : Json::object(found->second, "visual");
      std::string name = visual.optString("buff");
      // A "buff" that is present but empty means no effect at all; only a missing one falls back
      // to the status type.
      if (!visual.has("buff")) {
        const std::string type = status.optString("type");
        name = type == "Aura" ? visual.optString("area") : statusFx(type);
      }
      if (name.empty()) continue;
      // The instance id is part of the key, so two instances of one skill on the same entity each
      // have an effect.
      const std::string key = "s:" + entity.optString("id") + ":" + status.optString("instanceId");
      // Marked before the one-shot branch, whose early exits would otherwise let the sweep below
      // remove a running animation.
      live.insert(key);
      const std::string actor = entity.optString("id");
      if (!visual.optBoolean("buffOneShot", false)) {
        const long long remaining = serverMillis(status.optDouble("remaining") * 1000);
        const auto existing = std::find_if(effects.begin(), effects.end(),
                                           [&key](const auto& fx) { return fx->key == key; });
        if (existing != effects.end())
          (*existing)->end = now + remaining;
        else
          spawn(name, entity, now, remaining, key, actor, false, false);
        continue;
      }
      const double expiresAt = status.optDouble("expiresAt");
      const double duration = status.optDouble("duration");
      if (!std::isfinite(expiresAt) || !std::isfinite(duration) || !(duration > 0))
        throw droid::IllegalStateException("Invalid one-shot buff lifetime");
      const auto shot = oneShots.find(key);
      // The same expiry means the same application of the buff, which has already been handled. A
      // renewed status has a new expiry and plays again.
      if (shot != oneShots.end() && shot->second == expiresAt) continue;
      oneShots[key] = expiresAt;
      const long long length = intOf(Json::object(sheets, name), "durationMs", 0);
      if (length <= 0)
        throw droid::IllegalStateException("Missing one-shot buff animation duration");
      // The buff began at expiresAt - duration. With server time 50, expiry 55 and duration 8 it
      // began 3 s ago, so a 4000 ms animation joins at 3000 and a 1000 ms one is not spawned.
      const long long started =
          now - std::max(0LL, serverMillis((serverTime - expiresAt + duration) * 1000));
      if (now - started < length) spawn(name, entity, started, length, key, actor, false, false);
    }
  }
  // Forgets one-shots whose status is gone, so that the map does not grow with every status ever
  // shown.
  std::erase_if(oneShots, [&live](const auto& entry) { return !live.count(entry.first); });
  std::erase_if(effects, [this, &live](const std::shared_ptr<Fx>& fx) {
    if (droid::jstr::startsWith(fx->key, "s:") && !live.count(fx->key)) return true;
    // Applies to every effect tied to an actor, not just status ones; effects without an actor run
    // to their own end.
    return !fx->actor.empty() && !entity(fx->actor);
  });
}

}  // namespace orvek
