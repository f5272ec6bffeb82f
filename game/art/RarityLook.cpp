/*
 * Turns a rarity name, by its accent number, into the frame's colour and pulse period, and derives
 * the lighter pulse colour.
 */
#include "game/art/RarityLook.h"

#include "game/items/ItemPresentation.h"

namespace orvek {

RarityLook RarityLook::of(const std::string& rarity) {
  switch (ItemPresentation::accent(rarity)) {
    case 2:
      return {0xFF42CE33u, 0, true};
    case 4:
      return {0xFF198FFFu, 0, true};
    case 6:
      return {0xFFB94BFFu, 3000, true};
    case 8:
      return {0xFFFFCF16u, 1500, true};
    case 10:
      return {0xFFFF354Cu, 1500, true};
    case 11:
      return {0xFFACC1FFu, 1500, true};
    default:
      return {};
  }
}

uint32_t RarityLook::pulseColor() const {
  // For example 185 gives (1295 + 255) / 8 = 193 in whole numbers, while 255 stays 255.
  auto toward = [](uint32_t channel) { return (7 * channel + 255) / 8; };
  return 0xFF000000u | toward(colour >> 16 & 0xFF) << 16 | toward(colour >> 8 & 0xFF) << 8 |
         toward(colour & 0xFF);
}

}  // namespace orvek
