#pragma once
// The packaged sheet names of basic attacks and element impacts: the impact
// of a damage element, of an attack kind, and the pair of sheets of each
// training look a basic attack's skill id may name. Constant tables, built
// once at start-up and only read afterwards.
//
// Basic-attack ids split at ":" (empty pieces kept): four pieces starting
// "$basic" name no look; five name the training look in the fifth; six of the
// form "$basic::physical:physical:native:<slug>" name no look.

#include <string>
#include <unordered_map>
#include <utility>

namespace orvek {

class BasicVisuals {
 public:
  BasicVisuals() = delete;

  static inline const std::unordered_map<std::string, std::string> ELEMENT_IMPACT = {
      {"physical", "physical"},       {"fire", "fire-impact"}, {"ice", "ice-impact"},
      {"lightning", "energy-impact"}, {"holy", "holy-impact"}, {"shadow", "death-impact"},
      {"poison", "poison"},
  };
  static inline const std::unordered_map<std::string, std::string> KIND_IMPACT = {
      {"death", "death-impact"},
      {"holy", "holy-impact"},
      {"holy-slash", "paladin"},
      {"dagger", "poison"},
  };
  static inline const std::unordered_map<std::string, std::pair<std::string, std::string>>
      TRAINING = {
          {"stone", {"stone", "physical"}},
          {"holy-light", {"holy-light", "holy-impact"}},
          {"arcane-ray", {"arcane-ray", "arcane-impact"}},
  };

  static bool splash(const std::string& skillId);
  // IllegalArgumentException "Unknown element: <element>"; "" is "physical".
  static std::string elementImpact(const std::string& element);
  // The training look the id names, or "". IllegalArgumentException
  // "Not a basic attack: <id>" or "Unknown basic attack look: <id>".
  static std::string visual(const std::string& skillId);
  static std::string impact(const std::string& kind, const std::string& skillId,
                            const std::string& element);
  static std::string projectile(const std::string& kind, const std::string& skillId);
};

}  // namespace orvek
