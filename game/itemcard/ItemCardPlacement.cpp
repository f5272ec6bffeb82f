/*
 * Pure arithmetic that scales the item card and finds its spot beside an anchor. The scale and
 * height limit come from the screen size, an overflow shrinks the scale step by step, and the
 * placement turns a card size into a corner and a side code. Nothing is kept between calls.
 */
#include "game/itemcard/ItemCardPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/common/Saturated.h"

namespace orvek {

const std::vector<std::string> ItemCardPlacement::SIDES{"right", "left", "above", "below", "over"};

double ItemCardPlacement::unit(double d, double w) { return std::min((w - 16 * d) / 403, d / 2); }

double ItemCardPlacement::maxHeight(double u, double w, double h) {
  return std::min(h - 16 * u, h > w ? 0.7 * h : h);
}

double ItemCardPlacement::fit(double size, double content, double room, int attempt) {
  // The negated test also returns the size unchanged when either height is NaN.
  if (!(content > room)) return size;
  // 2^attempt - 1 as a 32-bit integer, the shift count taken modulo 32.
  const auto bite =
      static_cast<int32_t>((UINT32_C(1) << (static_cast<uint32_t>(attempt) & 31u)) - UINT32_C(1));
  // For size 2, content 500 and room 400, attempt 0 gives exactly 1.6; attempt 1 has a bite of 1
  // and gives 1.59375.
  return (1 - bite / 256.0) * (room * size) / content;
}

double ItemCardPlacement::clamp(double v, double low, double high) {
  return std::max(std::min(v, high), low);
}

std::vector<int> ItemCardPlacement::place(double x, double y, double w, double h, double cardWidth,
                                          double cardHeight, double rootWidth, double rootHeight,
                                          double u) {
  const double m = 8 * u, g = 4 * u;
  const double rightX = x + w + g;
  const double leftX = x - g - cardWidth;
  // The outer max lets the top margin win when the card is taller than the root.
  const double sideY = std::max(std::min(y, rootHeight - m - cardHeight), m);
  const double centredX =
      std::max(std::min(x + w / 2 - cardWidth / 2, rootWidth - m - cardWidth), m);
  const bool rightFits = rootWidth - m >= rightX + cardWidth;
  const bool leftFits = leftX >= m;
  const bool prefersRight = x <= rootWidth - x - w;

  double cx = 0, cy = 0;
  int side = 0;
  if (rightFits) {
    // With both sides free, the wider one wins and a tie goes right. For u 1, root width 1000, x
    // 700, w 50 and card width 200, both fit, but 700 exceeds 250, so the card goes left.
    const bool left = leftFits && !prefersRight;
    cx = left ? leftX : rightX;
    cy = sideY;
    side = left ? 1 : 0;
  } else if (leftFits) {
    cx = leftX;
    cy = sideY;
    side = 1;
  } else if (y - g - cardHeight >= m) {
    cx = centredX;
    cy = y - g - cardHeight;
    side = 2;
  } else if (y + h + g + cardHeight <= rootHeight - m) {
    cx = centredX;
    cy = y + h + g;
    side = 3;
  } else {
    cx = std::max(std::min(prefersRight ? rightX : leftX, rootWidth - m - cardWidth), m);
    cy = sideY;
    side = 4;
  }
  // Rounded half up; a size that is no number places at 0 rather than
  // reaching an undefined conversion.
  return {saturated<int>(std::floor(cx + 0.5)), saturated<int>(std::floor(cy + 0.5)), side};
}

}  // namespace orvek
