/*
 * Works out waits in three steps: skill() and binding() find the key to look up, action() takes
 * the longest of that key's wait and its groups' waits, and remaining() ages one stored number. An
 * empty key or a missing entry means no wait, while a malformed entry throws through all of them.
 */
#include "game/input/Cooldowns.h"

#include <cmath>
#include <variant>

#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "game/common/Json.h"

namespace orvek {

namespace {

std::string textOf(const droid::JSONObject& record, const std::string& key) {
  return Json::text(record, key);
}

}  // namespace

bool Cooldowns::rune(const droid::JSONObject& item) {
  if (textOf(item, "kind") == "rune") return true;
  return !textOf(item, "skillId").empty();
}

// "i:potion" with a "consumable" item gives "potion", but "s:fire" gives the "id" of the record
// passed in, not "fire". An item that is neither rune nor consumable has no key. Below three
// characters nothing follows the prefix.
std::string Cooldowns::key(const std::string& binding, const droid::JSONObject& item) {
  if (droid::jstr::length(binding) < 3) return std::string();
  if (droid::jstr::startsWith(binding, "s:")) return textOf(item, "id");
  if (droid::jstr::startsWith(binding, "i:")) {
    if (rune(item) || textOf(item, "kind") == "consumable") return binding.substr(2);
    return std::string();
  }
  return std::string();
}

double Cooldowns::remaining(const droid::JSONObject& player, const std::string& key,
                            int64_t snapshotAt, int64_t now) {
  if (key.empty()) return 0;
  const droid::JSONObject record = Json::object(player, "cooldowns");
  const droid::Obj value = record.opt(key);
  double seconds = 0;
  if (std::holds_alternative<std::monostate>(value) ||
      std::holds_alternative<droid::JsonNull>(value)) {
    return 0;
  } else if (const long long* whole = std::get_if<long long>(&value)) {
    seconds = static_cast<double>(*whole);
  } else if (const double* real = std::get_if<double>(&value); real && std::isfinite(*real)) {
    seconds = *real;
  } else {
    throw droid::IllegalArgumentException("Invalid cooldown snapshot: " + key);
  }
  // A snapshot stamped later than now counts as just arrived, so a wait never grows. With 5 stored
  // and 2500 ms passed, 2.5 seconds are left; after 6000 ms the result is 0.
  const int64_t elapsed = now > snapshotAt ? now - snapshotAt : 0;
  const double left = seconds - static_cast<double>(elapsed) / 1000.0;
  return left > 0 ? left : 0;
}

double Cooldowns::action(const droid::JSONObject& player, const std::string& key,
                         const droid::JSONObject& definition, int64_t snapshotAt, int64_t now) {
  double best = remaining(player, key, snapshotAt, now);
  const droid::JSONObject groups =
      definition ? definition.optJSONObject("cooldownGroups") : droid::JSONObject(nullptr);
  if (!groups) return best;
  for (const std::string& group : groups.keys()) {
    // Only the group's name matters here, not its value. An own wait of 1.5 and a group wait of 4
    // give 4.
    const double r = remaining(player, "@group:" + group, snapshotAt, now);
    if (r > best) best = r;
  }
  return best;
}

double Cooldowns::skill(const droid::JSONObject& player, const droid::JSONObject& skill,
                        int64_t snapshotAt, int64_t now) {
  return action(player, textOf(skill, "id"), skill, snapshotAt, now);
}

double Cooldowns::binding(const droid::JSONObject& player, const std::string& binding,
                          const droid::JSONObject& item, int64_t snapshotAt, int64_t now) {
  const std::string k = key(binding, item);
  // Without a key the item's groups are not consulted either.
  if (k.empty()) return 0;
  return action(player, k, item, snapshotAt, now);
}

}  // namespace orvek
