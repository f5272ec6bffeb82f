/*
 * Reads a title out of player and actor records, compares two title states and computes the
 * gradient's movement and colour. The functions about the player's own title go through state(),
 * which checks the whole object on each call, so no order of calls is needed. The animation passes
 * its own colours and cycle length to StaffTitle, which does the arithmetic.
 */
#include "game/character/OriginTitle.h"

#include <variant>

#include "droid/lang/exceptions.h"
#include "game/character/StaffTitle.h"
#include "game/common/Json.h"

namespace orvek {

namespace {

droid::IllegalStateException invalid(const droid::Obj& value) {
  return droid::IllegalStateException("Título Orvek Origin inválido: " + value.toString());
}

bool isBoolean(const droid::Obj& value) { return std::holds_alternative<bool>(value); }

bool isNumber(const droid::Obj& value) {
  return std::holds_alternative<long long>(value) || std::holds_alternative<double>(value);
}

// The number of a validated bonus as a double.
double number(const droid::Obj& value) {
  if (const long long* whole = std::get_if<long long>(&value)) return static_cast<double>(*whole);
  return std::get<double>(value);
}

}  // namespace

droid::JSONObject OriginTitle::state(const droid::JSONObject& player) {
  const droid::Obj value = player.opt("originTitle");
  const droid::JSONObject* title = std::get_if<droid::JSONObject>(&value);
  // A missing title ends here too, since only an object passes.
  if (!title) throw invalid(value);
  const droid::Obj owned = title->opt("owned");
  const droid::Obj active = title->opt("active");
  const droid::Obj bonus = title->opt("bonus");
  const droid::JSONObject* bonuses = std::get_if<droid::JSONObject>(&bonus);
  bool valid = isBoolean(owned) && isBoolean(active) && bonuses;
  // Both values are known to be booleans once valid is true, so std::get cannot throw here.
  if (valid && std::get<bool>(active) && !std::get<bool>(owned)) valid = false;
  // The count and the loop together demand exactly the listed keys: "attack", "drop" and a stray
  // third key pass the count but fail on "experience".
  if (valid && bonuses->length() != static_cast<int>(BONUSES.size())) valid = false;
  if (valid) {
    for (const std::string& key : BONUSES) {
      if (!isNumber(bonuses->opt(key))) valid = false;
    }
  }
  if (!valid) throw invalid(value);
  return *title;
}

bool OriginTitle::owned(const droid::JSONObject& player) {
  // The default is never used, because state() has already thrown if the boolean is missing.
  return state(player).optBoolean("owned", false);
}

bool OriginTitle::active(const droid::JSONObject& player) {
  return state(player).optBoolean("active", false);
}

double OriginTitle::bonus(const droid::JSONObject& player, const std::string& key) {
  return state(player).optJSONObject("bonus").optDouble(key);
}

bool OriginTitle::same(const droid::JSONObject& before, const droid::JSONObject& after) {
  const droid::JSONObject a = state(before);
  const droid::JSONObject b = state(after);
  if (a.optBoolean("owned", false) != b.optBoolean("owned", false)) return false;
  if (a.optBoolean("active", false) != b.optBoolean("active", false)) return false;
  const droid::JSONObject x = a.optJSONObject("bonus");
  const droid::JSONObject y = b.optJSONObject("bonus");
  for (const std::string& key : BONUSES) {
    // A NaN compares unequal to everything, itself included.
    if (!(number(x.opt(key)) == number(y.opt(key)))) return false;
  }
  return true;
}

bool OriginTitle::worn(const droid::JSONObject& actor, bool self) {
  // The player's own record holds the title as an object, other actors hold a plain boolean, so a
  // wrong self flag throws on a present title.
  if (self) return active(actor);
  const droid::Obj value = actor.opt("originTitle");
  if (std::holds_alternative<std::monostate>(value)) return false;
  if (const bool* shown = std::get_if<bool>(&value)) return *shown;
  throw invalid(value);
}

droid::JSONObject OriginTitle::toggle(const droid::JSONObject& player) {
  return Json::obj("active", !active(player));
}

float OriginTitle::shift(long long now, bool animated) {
  // At 1100 ms the offset is half a period, about 67.22.
  return StaffTitle::shift(now, animated, 2200);
}

int OriginTitle::color(float position) {
  // Position 67.22 falls on the middle colour, 0xFFE58A. FLOW starts and ends on the same colour,
  // so the repeat shows no seam.
  return StaffTitle::flow(FLOW, StaffTitle::PERIOD, position);
}

}  // namespace orvek
