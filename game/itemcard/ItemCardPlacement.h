#pragma once
// Where the item card goes beside its anchor, and how large it may be: pure
// geometry in pixels of the activity's root view, no state and no view.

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

  // The tallest card for a root of w by h: 8u clear above and below, and at
  // most 70 % of a portrait root's height.
  static double maxHeight(double u, double w, double h);

  // The next card unit after content of that height did not fit the room:
  // the overflow's scale, shrunk by a further (2^attempt - 1) / 256. The unit
  // is unchanged when the content fits.
  static double fit(double size, double content, double room, int attempt);

  // The card's top-left corner and side code for the anchor cell (x, y, w, h)
  // in root pixels, a card of cardWidth by cardHeight, a root of rootWidth by
  // rootHeight and unit u: {x, y, side}.
  static std::vector<int> place(double x, double y, double w, double h, double cardWidth,
                                double cardHeight, double rootWidth, double rootHeight, double u);

  // v held to [low, high]; low wins when low > high.
  static double clamp(double v, double low, double high);
};

}  // namespace orvek
