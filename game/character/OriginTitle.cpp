#include "game/character/OriginTitle.h"

#include "game/character/StaffTitle.h"

namespace orvek {

float OriginTitle::shift(long long now, bool animated) {
  return StaffTitle::shift(now, animated, 2200);
}

int OriginTitle::color(float position) {
  return StaffTitle::flow(FLOW, StaffTitle::PERIOD, position);
}

}  // namespace orvek
