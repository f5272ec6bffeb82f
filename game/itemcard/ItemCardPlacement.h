#pragma once
// Where the item card goes beside its anchor.

#include <string>
#include <vector>

namespace orvek {

class ItemCardPlacement {
 public:
  ItemCardPlacement() = delete;

  // The names of the side codes, in code order: 0 "right", 1 "left",
  // 2 "above", 3 "below", 4 "over" (held inside the screen).
  static const std::vector<std::string> SIDES;

  // The card unit for HUD unit d and screen width w: min((w - 16d) / 403, d / 2).
  static double unit(double d, double w);
};

}  // namespace orvek
