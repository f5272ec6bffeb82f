#pragma once
// The training skills' page of the skills book. For now, the colours of the
// four trained skills' bars, in the order of CharacterSheet::SKILLS (melee,
// magic, distance, shield), which the attribute board shares.

#include <vector>

namespace orvek {

class NativeTrainingSkills {
 public:
  NativeTrainingSkills() = delete;

  static inline const std::vector<int> COLORS = {
      static_cast<int>(0xFFE07A34u), static_cast<int>(0xFF6F63E6u), static_cast<int>(0xFF3A9E57u),
      static_cast<int>(0xFFE2A432u)};
};

}  // namespace orvek
