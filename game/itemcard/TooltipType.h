#pragma once
// The item card's two size units.

namespace orvek {

class GameContext;

class TooltipType {
 public:
  TooltipType() = delete;

  // The HUD unit d: display density x the activity's HUD scale.
  static float hud(GameContext* activity);
  // The card unit u: ItemCardPlacement::unit of d and the width of the
  // activity's content.
  static float cardUnit(GameContext* activity);
};

}  // namespace orvek
