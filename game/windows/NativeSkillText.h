#pragma once
// The words of one skill that the skills book shows beside its description:
// where it lands (area), what it costs (costs) and how much it hurts or heals
// at the player's rank (formula), with the number wording they share.
//
// Every operation reads its records defensively: a missing or mistyped field
// reads as its default, and a number that is not finite reads as 0 (logged
// once). Only numbers, "ATK", "MATK" and the separators " × ", "–", " + "
// and " | " are added to the translated pieces. UI thread only.

#include <string>

#include "droid/data/json.h"

namespace orvek {

class I18n;

class NativeSkillText {
 public:
  NativeSkillText() = delete;

  // "0" for a "god" player; else the mana cost (90 % for a "mago") worded
  // as "window.resource_cost".
  static std::string costs(I18n& i18n, const droid::JSONObject& player,
                           const droid::JSONObject& skill);
  // The damage parts, then the heal part, joined with " | "; "" for a skill
  // that has neither.
  static std::string formula(I18n& i18n, const droid::JSONObject& skill, int rank);
  // The target area line.
  static std::string area(I18n& i18n, const droid::JSONObject& skill);
  // The level, power and constant terms of a formula object, each scaled by
  // the factor; "" when all are 0.
  static std::string classic(I18n& i18n, const droid::JSONObject& formula, double factor);
  // significant(minimum × factor), and "–" significant(maximum × factor)
  // when the bounds differ.
  static std::string range(I18n& i18n, double minimum, double maximum, double factor);
  // At most 3 fraction digits, half to even, in the current language.
  static std::string precise(I18n& i18n, double value);
  // Rounded half up to 3 significant digits, at most 6 fraction digits.
  static std::string significant(I18n& i18n, double value);
  // 1 + steps × scaling, where steps is the rank less one, between 0 and 9.
  static double factor(int rank, double scaling);
};

}  // namespace orvek
