/*
 * Turns one skill's JSON record into the translated lines for its cost, target area and damage or
 * healing. Formula numbers pass through finite, are scaled by the rank factor where the rank
 * applies, and are worded by precise or significant, which share one cache of formatters. A skill
 * with a "formula" object is worded as minimum to maximum ranges; any other skill is worded from
 * its "components". The state kept between calls is that cache and two sets of names already
 * logged; they are static and have no lock, so calls must stay on one thread.
 */
#include "game/windows/NativeSkillText.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/lang/text.h"
#include "game/common/Json.h"
#include "game/i18n/I18n.h"

namespace orvek {

namespace {

const char* const TIMES = " \xC3\x97 ";   // " × "
const char* const DASH = "\xE2\x80\x93";  // "–"

// A catalogue number; a value that is not finite reads as 0, told once per
// field name.
double finite(const droid::JSONObject& record, const std::string& key, double fallback) {
  // A null record gives the fallback without a lookup. The fallback then passes the same finite
  // check.
  const double value = record ? record.optDouble(key, fallback) : fallback;
  if (std::isfinite(value)) return value;
  static std::unordered_set<std::string> told;
  if (told.insert(key).second) {
    droid::Log::w("OrvekSkills", "Skill number \"" + key + "\" is not finite; shown as 0");
  }
  return 0;
}

// The label of an attribute; an attribute the bundles do not know shows its
// own name (told once), so that a new catalogue attribute never keeps the
// skills book shut.
std::string attribute(I18n& i18n, const std::string& name) {
  const std::string key = "window.attribute." + name;
  if (i18n.has(key)) return i18n.t(key);
  static std::unordered_set<std::string> told;
  if (told.insert(name).second) droid::Log::w("OrvekSkills", "No label for attribute " + name);
  return name;
}

// One formatter per language and fraction limit, made on first use.
const droid::NumberFormat& formatter(I18n& i18n, int fractions) {
  // With a language code "en" and a limit of 3 the key is "en/3". Entries are never erased, and an
  // unordered_map keeps references to its elements through a rehash, so the returned reference
  // stays good.
  static std::unordered_map<std::string, droid::NumberFormat> made;
  const std::string code = i18n.code();
  const std::string key = code + '/' + std::to_string(fractions);
  auto found = made.find(key);
  if (found == made.end()) {
    droid::NumberFormat format = droid::NumberFormat::getNumberInstance(droid::Locale(code));
    format.setGroupingUsed(true);
    // No minimum means trailing zeros are dropped: one and a half has one fraction digit, not
    // three.
    format.setMinimumFractionDigits(0);
    format.setMaximumFractionDigits(fractions);
    found = made.emplace(key, std::move(format)).first;
  }
  return found->second;
}

}  // namespace

double NativeSkillText::factor(int rank, double scaling) {
  // Rank 1 is the unscaled base. With a scaling of 0.08, rank 5 gives 1.32 and rank 10 gives 1.72;
  // rank 15 also gives 1.72, and rank 0 gives 1.
  const int steps = std::clamp(rank - 1, 0, 9);
  return 1.0 + steps * scaling;
}

std::string NativeSkillText::precise(I18n& i18n, double value) {
  return formatter(i18n, 3).format(std::isfinite(value) ? value : 0.0);
}

std::string NativeSkillText::significant(I18n& i18n, double value) {
  // The formatter limits fraction digits only, so significant digits must be cut first: 1234.5
  // becomes 1230 and 0.012345 becomes 0.0123.
  const double rounded =
      std::isfinite(value) ? droid::jmath::roundSignificantHalfUp(value, 3) : 0.0;
  return formatter(i18n, 6).format(rounded);
}

std::string NativeSkillText::range(I18n& i18n, double minimum, double maximum, double factor) {
  // The bounds are compared before scaling and rounding, so 100.1 and 100.2 at factor 1 still
  // print as two numbers, both 100.
  if (minimum == maximum) return significant(i18n, minimum * factor);
  return significant(i18n, minimum * factor) + DASH + significant(i18n, maximum * factor);
}

std::string NativeSkillText::classic(I18n& i18n, const droid::JSONObject& formula, double factor) {
  const droid::JSONObject minimum = Json::object(formula, "minimum");
  const droid::JSONObject maximum = Json::object(formula, "maximum");
  const bool magic = formula && formula.optString("power") == "magic";
  std::vector<std::string> terms;
  // A term is dropped only when both bounds are 0. If just the minimum is missing it reads as 0
  // and the range starts there, as in 0–5.
  const auto term = [&](const std::string& name, const std::string& label) {
    const double low = finite(minimum, name, 0);
    const double high = finite(maximum, name, 0);
    if (low == 0 && high == 0) return;
    terms.push_back(label + range(i18n, low, high, factor));
  };
  term("level", i18n.t("window.formula.level") + TIMES);
  // The label ends in a times sign and the range follows it: bounds 1 and 1.5 at factor 1.08 print
  // as 1.08–1.62. The constant term has no label but is scaled too.
  term("power", magic ? i18n.t("window.formula.magic_level") + TIMES + "MATK" + TIMES
                      : i18n.t("window.formula.skill") + TIMES + "ATK" + TIMES);
  term("constant", "");
  return droid::jstr::join(" + ", terms);
}

std::string NativeSkillText::formula(I18n& i18n, const droid::JSONObject& skill, int rank) {
  const double scale = factor(rank, finite(skill, "rankScaling", 0.08));
  std::vector<std::string> parts;

  // A "formula" field takes precedence: "components" are not read when it is present.
  if (skill && skill.has("formula")) {
    parts.push_back(classic(i18n, Json::object(skill, "formula"), scale));
  } else {
    for (const droid::JSONObject& component : Json::list(Json::array(skill, "components"))) {
      std::vector<std::string> terms;
      const std::string stat = component.optString("type") == "magical" ? "MATK" : "ATK";
      // Rank scales the multiplier alone; coefficients and the flat amount are printed as stored.
      // A multiplier of 1.5 at rank 3 with scaling 0.08 shows 1.5 × 1.16 = 1.74.
      terms.push_back(stat + TIMES + precise(i18n, finite(component, "multiplier", 0) * scale));
      const droid::JSONObject coefficients = Json::object(component, "coefficients");
      for (const std::string& name : coefficients.keys()) {
        const double value = finite(coefficients, name, 0);
        if (value == 0) continue;
        terms.push_back(attribute(i18n, name) + TIMES + precise(i18n, value));
      }
      const double flat = finite(component, "flat", 0);
      if (flat != 0) terms.push_back(precise(i18n, flat));
      parts.push_back(droid::jstr::join(" + ", terms));
    }
  }

  std::vector<std::string> heal;
  // Healing follows the same rule, with only healMultiplier scaled. Any one nonzero heal field is
  // enough to add the heal part.
  const double multiplier = finite(skill, "healMultiplier", 0);
  if (multiplier != 0)
    heal.push_back(std::string("MATK") + TIMES + precise(i18n, multiplier * scale));
  const double wisdom = finite(skill, "healWisdom", 0);
  if (wisdom != 0) heal.push_back(attribute(i18n, "wisdom") + TIMES + precise(i18n, wisdom));
  const double flat = finite(skill, "healFlat", 0);
  if (flat != 0) heal.push_back(precise(i18n, flat));
  if (!heal.empty()) parts.push_back(droid::jstr::join(" + ", heal));

  return droid::jstr::join(" | ", parts);
}

std::string NativeSkillText::costs(I18n& i18n, const droid::JSONObject& player,
                                   const droid::JSONObject& skill) {
  if (player && player.optBoolean("god", false)) return "0";
  double amount = finite(Json::object(skill, "costs"), "mana", 0);
  // A cost of 50 becomes 45. Without a player record the full cost is shown.
  if (player && player.optString("classId") == "mago") amount *= 0.9;
  return i18n.t("window.resource_cost", i18n.number(amount), i18n.t("main.resource.mana"));
}

std::string NativeSkillText::area(I18n& i18n, const droid::JSONObject& skill) {
  // "targetType" wins over "target" whenever it is present. A null skill gets an empty kind, which
  // matches none of the cases below and ends at the last line.
  const std::string kind = !skill                    ? std::string()
                           : skill.has("targetType") ? skill.optString("targetType")
                                                     : skill.optString("target");
  const int cells = Json::array(Json::object(skill, "area"), "cells").length();
  const long long radius = skill ? skill.optLong("radius", 0) : 0;
  // Waves are tested first because they may list cells too, and would otherwise get the square's
  // wording. The cell count also chooses the plural form.
  if (kind == "wave") {
    return i18n.tp("window.area_wave", cells, i18n.integer(skill.optLong("range", 0)),
                   i18n.integer(cells));
  }
  if (cells > 0) {
    // The side of the square is the radius on both sides plus the centre: radius 2 gives 5. The
    // self and ally cases below are reached only when no cells are listed.
    return i18n.tp("window.area_cells", cells,
                   i18n.t(kind == "enemy" ? "window.area_target" : "window.area_player"),
                   i18n.integer(2 * radius + 1), i18n.integer(cells));
  }
  if (kind == "self") {
    return i18n.t(skill.optString("behavior") == "teleport" ? "window.area_direction"
                                                            : "window.area_self");
  }
  if (kind == "ally") return i18n.t("window.area_ally");
  if (kind == "deadAlly") return i18n.t("window.area_dead_ally");
  return i18n.t("window.area_selected");
}

}  // namespace orvek
