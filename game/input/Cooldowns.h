#pragma once
// Seconds a skill, an item or a hotkey binding still waits, read from the
// "cooldowns" record of the player in the latest snapshot and aged by the
// time since that snapshot arrived. The server decides every cooldown; this
// only counts down between two snapshots. Pure functions, no state.
//
// Times are `droid::SystemClock::elapsedRealtime()` milliseconds: when the
// snapshot arrived and now. Results are never negative.

#include <cstdint>
#include <string>

#include "droid/data/json.h"

namespace orvek {

class Cooldowns {
 public:
  Cooldowns() = delete;

  // An item counts as a rune when its "kind" is "rune" or it names a skill.
  static bool rune(const droid::JSONObject& item);
  // The key a binding ("s:<skill>" or "i:<base id>") waits on, or "".
  static std::string key(const std::string& binding, const droid::JSONObject& item);
  // Seconds left on one key. A stored value that is not a finite number
  // throws IllegalArgumentException "Invalid cooldown snapshot: <key>".
  static double remaining(const droid::JSONObject& player, const std::string& key,
                          int64_t snapshotAt, int64_t now);
  // The longest of the key's own wait and those of the definition's groups.
  static double action(const droid::JSONObject& player, const std::string& key,
                       const droid::JSONObject& definition, int64_t snapshotAt, int64_t now);
  static double skill(const droid::JSONObject& player, const droid::JSONObject& skill,
                      int64_t snapshotAt, int64_t now);
  static double binding(const droid::JSONObject& player, const std::string& binding,
                        const droid::JSONObject& item, int64_t snapshotAt, int64_t now);
};

}  // namespace orvek
