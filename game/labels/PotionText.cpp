#include "game/labels/PotionText.h"

#include <cmath>

#include "game/common/Json.h"
#include "game/labels/WholeNumber.h"

namespace orvek {

std::vector<PotionText::Line> PotionText::of(const droid::JSONObject& effect) {
  const std::string type = Json::text(effect, "type");
  if (Json::text(effect, "fx") != "potion" || (type != "health" && type != "mana")) return {};
  std::vector<Line> lines;
  const double amount = effect ? effect.optDouble("amount", 0) : 0;
  if (!std::isnan(amount)) {
    // Halves go up; anything past the 64-bit range is held at its largest value.
    const long long n = saturate64(std::floor(amount + 0.5));
    if (n >= 1) lines.push_back({"+" + std::to_string(n), type == "health" ? HEALTH : MANA, 0.0f});
  }
  lines.push_back({SPEECH, 0xFE6500, 0.6f});
  return lines;
}

}  // namespace orvek
