#pragma once
// The effect names of basic attacks: the impact effect of a damage element,
// of an attack kind, and the pair of effects of each training attack.
// Constant tables, built once at start-up and only read afterwards.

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
};

}  // namespace orvek
