/*
 * Decides which cues a state, a command or a feedback message should sound. `accept` walks the
 * combat events, effects and private messages of a state and uses `first` to let each id through
 * once, because states can repeat what earlier ones held. A welcome state records its keys in the
 * same way but yields no cues. `command` and `feedback` are plain lookups that touch no memory. An
 * empty string means no sound throughout.
 */
#include "game/audio/NativeSoundPolicy.h"

#include "droid/lang/jstr.h"
#include "game/common/Json.h"

namespace orvek {

namespace {

using droid::jstr::startsWith;

std::string entryOf(const droid::JSONObject& table, const std::string& key) {
  return Json::text(table, key);
}

std::string elementCue(const std::string& element) {
  if (element == "fire") return "fire";
  if (element == "ice") return "frost";
  if (element == "lightning" || element == "energy") return "energy";
  if (element == "holy") return "divine";
  if (element == "shadow") return "mort";
  if (element == "poison") return "poison_rune";
  if (element == "earth") return "earth";
  // Also the cue for a missing or unknown element.
  return "simple_attack";
}

}  // namespace

NativeSoundPolicy::NativeSoundPolicy(const droid::JSONObject& metadata)
    : casts(metadata ? metadata.optJSONObject("casts") : droid::JSONObject(nullptr)),
      runes(metadata ? metadata.optJSONObject("runes") : droid::JSONObject(nullptr)) {}

bool NativeSoundPolicy::first(const std::string& key) {
  // The prefixes "combat:", "effect:", "pm:" and "strike:" keep equal ids of different kinds
  // apart. They all share this one memory and its limit.
  if (!seenIndex.insert(key).second) return false;
  seenKeys.push_back(key);
  // One key was added, so dropping one is enough. The index is erased first because the key is
  // read from the queue's front.
  if (seenKeys.size() > kRemembered) {
    seenIndex.erase(seenKeys.front());
    seenKeys.pop_front();
  }
  return true;
}

std::vector<std::string> NativeSoundPolicy::accept(const droid::JSONObject& state, bool welcome) {
  std::vector<std::string> cues;
  const droid::JSONObject player = Json::object(state, "player");
  for (const droid::JSONObject& event : Json::list(Json::array(state, "combatEvents"))) {
    if (!first("combat:" + Json::text(event, "id"))) continue;
    // Runs on a welcome state too, so that its strike keys are recorded.
    std::string cue = combat(event, player);
    if (!cue.empty() && !welcome) cues.push_back(std::move(cue));
  }
  for (const droid::JSONObject& effect : Json::list(Json::array(state, "effects"))) {
    // `first` stands before the welcome test so that the effects of a welcome state are recorded
    // and stay quiet in the next one.
    if (!first("effect:" + Json::text(effect, "id")) || welcome) continue;
    const std::string type = Json::text(effect, "type");
    if (type == "health") cues.emplace_back("health_potion");
    if (type == "mana") cues.emplace_back("mana_potion");
    if (type == "food") cues.emplace_back("eating");
  }
  const droid::JSONObject social = Json::object(state, "social");
  const std::string self = Json::text(social, "selfId");
  for (const droid::JSONObject& message : Json::list(Json::array(social, "messages"))) {
    if (Json::text(message, "channel") != "private") continue;
    // The order matters here too: the player's own messages and those of a welcome state are
    // recorded before they are passed over.
    if (first("pm:" + Json::text(message, "id")) && !welcome &&
        Json::text(message, "senderId") != self) {
      cues.emplace_back("Private_Message");
    }
  }
  return cues;
}

std::string NativeSoundPolicy::combat(const droid::JSONObject& event,
                                      const droid::JSONObject& player) {
  const std::string type = Json::text(event, "type");
  const std::string skill = Json::text(event, "skillId");
  const std::string playerId = Json::text(player, "id");
  if (type == "cast") {
    // The rune's name is what follows the last colon: "$rune:a:b" looks up "b".
    if (startsWith(skill, "$rune:")) return entryOf(runes, skill.substr(skill.rfind(':') + 1));
    return entryOf(casts, skill);
  }
  if (type == "miss") return "no_hit";
  // Other deaths make no sound; only the player's own does.
  if (type == "death") return Json::text(event, "targetId") == playerId ? "death" : "";
  if (type == "block" || type == "immune") return "block";
  if (type == "level_up" || type == "training_level") {
    return Json::text(event, "sourceId") == playerId ? "level_up" : "";
  }
  if (type == "grenade_end") return skill == "archer.divine_grenade" ? "explosion_rune" : "";
  if (type != "damage") return "";

  // Damage that repeats over time is silent, and so is damage from skills other than monster and
  // basic attacks, whose sound comes from the "cast" event.
  if (event.optBoolean("periodic", false)) return "";
  const bool monster = startsWith(skill, "$monster:");
  if (!monster && !startsWith(skill, "$basic:")) return "";
  const long long execution = event.optLong("execution", 0);
  // One strike can bring several damage events. Three from source "7" with execution 42 share the
  // key "strike:7:42", so the first sounds and the other two do not. Without a positive execution
  // there is nothing to group by, and each event sounds.
  if (execution > 0 &&
      !first("strike:" + Json::text(event, "sourceId") + ":" + std::to_string(execution))) {
    return "";
  }
  if (monster) return elementCue(Json::text(event, "element"));
  // An empty part after "$basic:" is tested before the cases below, which would otherwise take it
  // for a weapon or fist attack.
  if (startsWith(skill, "$basic::")) return "simple_attack";
  // Only the player's own equipment is at hand, so another attacker without a weapon is not given
  // the fist cue.
  if (Json::text(event, "sourceId") == playerId &&
      Json::text(Json::object(player, "equipment"), "weapon").empty()) {
    return "fist_attack";
  }
  // Tested before the distance case, so a skill such as "$basic:arqueiro:magic" sounds as a wand.
  if (droid::jstr::contains(skill, ":magic")) return "wand_attack";
  if (startsWith(skill, "$basic:arqueiro:")) return "distance_attack";
  return "weapon_attack";
}

std::string NativeSoundPolicy::command(const std::string& type) {
  if (type == "buy") return "purchase";
  if (type == "sell") return "coin";
  if (type == "travel" || type == "respawn") return "teleport";
  if (type == "huntAccept") return "expedition";
  if (type == "huntClaim") return "expedition_complete";
  if (type == "claimPass") return "prize";
  if (type == "upgradeSkill") return "level_up";
  return "";
}

std::string NativeSoundPolicy::feedback(const droid::JSONObject& event,
                                        const droid::JSONObject& feedback) {
  // The error flag wins over any key, so a feedback marked as an error gives "fail" even with
  // "feedback.upgrade_ok".
  if (feedback && feedback.optBoolean("error", false)) return "fail";
  const std::string key = Json::text(feedback, "key");
  // The event counts only when the feedback has no key; with one, even an unknown key, its type is
  // not looked at.
  if (key.empty()) return Json::text(event, "type") == "loot" ? "loot_enhanced" : "";
  if (key == "feedback.prismatic") return "inlay_star";
  if (key == "feedback.upgrade_ok") return "success";
  if (key == "feedback.depot_store" || key == "feedback.depot_withdraw") return "depot";
  if (key == "feedback.bank_deposit" || key == "feedback.bank_withdraw") return "coin";
  if (key == "feedback.upgrade_failed") return "fail";
  if (key == "feedback.blessing_bought") return "blessing";
  if (key == "feedback.trade_completed") return "purchase";
  return "";
}

}  // namespace orvek
