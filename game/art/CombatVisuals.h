#pragma once
// Combat effects drawn into the world. For now the constant art path of the
// square drawn under an attacker.

namespace orvek {

class CombatVisuals {
 public:
  static constexpr const char* ATTACKER_SQUARE = "/game-assets/topdown-fx/attacker-square.webp";
};

}  // namespace orvek
