#pragma once
// The floating lines of one damage event: the damage split by element in
// element colours, the two parts of a critical hit, reflected damage and the
// mana loss. Static functions, no state; an inconsistent event throws
// IllegalArgumentException and yields nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class DamageText {
 public:
  struct Line {
    int32_t amount;
    int32_t color;         // 0xRRGGBB
    int32_t readout = -1;  // -1 plain; 0 the base part of a critical hit, 1 its bonus
    float offset = 0;      // tiles above the tile centre
    bool mana = false;
    bool counter = false;  // first line of reflected damage
  };

  static constexpr int32_t CRITICAL = 0xffffff;
  static constexpr int32_t REFLECTED = 0xb3a6cc;
  static constexpr int32_t MANA = 0x4d94ff;

  DamageText() = delete;

  static std::vector<Line> of(const droid::JSONObject& event);
  // IllegalArgumentException "Unknown damage element: <element>".
  static int32_t color(const std::string& element);
  // Appends the mana loss line, if the event has one.
  static void mana(std::vector<Line>& lines, const droid::JSONObject& event);
};

}  // namespace orvek
