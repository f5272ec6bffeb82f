/*
 * Turns a health or mana potion effect into display lines, the rounded amount first and then a
 * fixed speech line; other effects give an empty list.
 */
#include "game/hud/PotionText.h"

#include <cmath>
#include <limits>

#include "game/common/Json.h"

namespace orvek {

std::vector<PotionText::Line> PotionText::of(const droid::JSONObject& effect) {
  const std::string type = Json::text(effect, "type");
  if (Json::text(effect, "fx") != "potion" || (type != "health" && type != "mana")) return {};
  std::vector<Line> lines;
  const double amount = effect ? effect.optDouble("amount", 0) : 0;
  if (!std::isnan(amount)) {
    // Halves go up; anything past the 64-bit range is held at its largest value.
    const double rounded = std::floor(amount + 0.5);
    constexpr double kTop = 9223372036854775808.0;  // 2^63
    // Casting a double of 2^63 or more to long long is undefined, so the range is tested before
    // the cast.
    const long long n = rounded >= kTop ? std::numeric_limits<long long>::max()
                        : rounded < 1   ? 0
                                        : static_cast<long long>(rounded);
    // 0.4 rounds to 0 and adds no line; 0.5 gives "+1".
    if (n >= 1) lines.push_back({"+" + std::to_string(n), type == "health" ? HEALTH : MANA, 0.0f});
  }
  // Added even when the amount is NaN or below one half.
  lines.push_back({SPEECH, 0xFE6500, 0.6f});
  return lines;
}

}  // namespace orvek
