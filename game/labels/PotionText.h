#pragma once
// The lines of floating text that rise above a potion's drinker: the amount
// restored (green for health, blue for mana) and a fixed exclamation. A pure
// function over one "effects" entry; the combat visuals place and draw them.

#include <cstdint>
#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class PotionText {
 public:
  struct Line {
    std::string text;
    int32_t color;  // 0xRRGGBB, no alpha byte
    float lift;     // tiles above the effect's tile centre
  };

  static constexpr int32_t HEALTH = 0x82E59C;
  static constexpr int32_t MANA = 0x5999FF;
  static constexpr const char* SPEECH = "Aaaah...";

  PotionText() = delete;

  // Nothing for an effect that is not a health or mana potion; otherwise the
  // amount line (when at least 1) and then the exclamation.
  static std::vector<Line> of(const droid::JSONObject& effect);
};

}  // namespace orvek
