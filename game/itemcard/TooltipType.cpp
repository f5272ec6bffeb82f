#include "game/itemcard/TooltipType.h"

#include <algorithm>

#include "game/itemcard/ItemCardPlacement.h"
#include "game/session/GameContext.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

float TooltipType::hud(GameContext* activity) {
  return activity->getResources().getDisplayMetrics().density * activity->hudScale;
}

float TooltipType::cardUnit(GameContext* activity) {
  const double d = hud(activity);
  const double w = static_cast<double>(activity->contentSize().first);
  // The card's smallest text is 19 units: on a small screen the card keeps
  // the unit at which that text rounds to the smallest size, as wide as the
  // screen allows.
  const double legible = (NativeGameplayWindows::SMALLEST - 0.5) / 19;
  const double u = ItemCardPlacement::unit(d, w);
  return static_cast<float>(std::max(u, std::min(legible, (w - 16 * d) / 403)));
}

}  // namespace orvek
