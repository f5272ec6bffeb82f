#pragma once
// The "Orvek Origin" title: its text, its colours and the pace of its flow;
// the signed-in player's title state (the "originTitle" object of the
// snapshot's "player": owned, active and three bonus numbers) with its
// validation; whether an actor shows the title; and the body of the action
// that switches it on or off.
//
// Every function works on its arguments and the constant tables alone. Each
// one that reads the player's title validates it first and throws
// IllegalStateException "Título Orvek Origin inválido: " + the value's text
// on inconsistent data; there is no default title state.

#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class OriginTitle {
 public:
  OriginTitle() = delete;

  static inline const std::string TEXT = "Orvek Origin";
  static inline const std::vector<int> FLOW = {0xFFC93C, 0xE09B1A, 0xFFE58A, 0xFFFFFF, 0xFFC93C};
  // The bonus keys, in the order the attribute board lists them.
  static inline const std::vector<std::string> BONUSES = {"attack", "drop", "experience"};

  // The player's validated "originTitle" object (sharing its contents):
  // "owned" and "active" booleans, "active" only when owned, and a "bonus"
  // object holding exactly the numbers of BONUSES.
  static droid::JSONObject state(const droid::JSONObject& player);
  static bool owned(const droid::JSONObject& player);
  static bool active(const droid::JSONObject& player);
  // The bonus number under one key of BONUSES.
  static double bonus(const droid::JSONObject& player, const std::string& key);
  // Both players hold the same title state (bonuses compared as doubles).
  static bool same(const droid::JSONObject& before, const droid::JSONObject& after);
  // Whether an actor shows the title: for the player's own record (self)
  // whether it is active; for another actor its boolean "originTitle",
  // false when missing. Allocates nothing for valid data.
  static bool worn(const droid::JSONObject& actor, bool self);
  // The body of the action "originTitle": {"active": not active(player)}.
  static droid::JSONObject toggle(const droid::JSONObject& player);

  // The flow offset at a time: one period every 2200 ms; 0 when still.
  static float shift(long long now, bool animated);
  static int color(float position);
};

}  // namespace orvek
