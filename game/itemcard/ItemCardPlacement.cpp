#include "game/itemcard/ItemCardPlacement.h"

#include <algorithm>

namespace orvek {

const std::vector<std::string> ItemCardPlacement::SIDES{"right", "left", "above", "below", "over"};

double ItemCardPlacement::unit(double d, double w) { return std::min((w - 16 * d) / 403, d / 2); }

}  // namespace orvek
