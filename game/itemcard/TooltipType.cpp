#include "game/itemcard/TooltipType.h"

#include "game/itemcard/ItemCardPlacement.h"
#include "game/session/GameContext.h"

namespace orvek {

float TooltipType::hud(GameContext* activity) {
  return activity->getResources().getDisplayMetrics().density * activity->hudScale;
}

float TooltipType::cardUnit(GameContext* activity) {
  const double d = hud(activity);
  return static_cast<float>(
      ItemCardPlacement::unit(d, static_cast<double>(activity->contentSize().first)));
}

}  // namespace orvek
