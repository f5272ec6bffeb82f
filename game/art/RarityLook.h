#pragma once
// The frame of an item's rarity: its border colour and pulse period (0 for
// a frame that does not pulse); the common rarity and unknown names get no
// frame.

#include <cstdint>
#include <string>

namespace orvek {

struct RarityLook {
  uint32_t colour = 0;
  int32_t pulsePeriod = 0;  // ms
  bool framed = false;

  static RarityLook of(const std::string& rarity);
  // One eighth of the way to white, opaque.
  uint32_t pulseColor() const;
};

}  // namespace orvek
