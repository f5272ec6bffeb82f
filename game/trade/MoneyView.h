#pragma once
// One amount of money as a line of coin rows, most valuable coin first: each
// shown coin's picture and count. Zero coins are hidden but copper, which
// always shows. Every measure is a multiple of one pixel scale, and when the
// offered width is below the natural width the whole line shrinks by one
// factor; it never grows past its natural size.

#include <memory>
#include <string>

#include "droid/view/view_group.h"

namespace droid {
class Typeface;
}  // namespace droid

namespace orvek {

class CartoonBoard;
class GameContext;

class MoneyView : public droid::ViewGroup {
 public:
  // The offered width of an UNSPECIFIED measure: nothing shrinks.
  static constexpr int UNBOUNDED = 536870911;

  MoneyView(GameContext* activity, long long amount, int size, float unit, int colour,
            std::shared_ptr<droid::Typeface> typeface);

  // In the window style: the skin's unit, its body face at weight 800 and the
  // palette's ink.
  static std::shared_ptr<MoneyView> window(GameContext* activity, long long amount, int size);
  // On a fixed-design board: the board's scale as the unit, its ink, weight
  // 800, placed at the design rectangle and tagged.
  static std::shared_ptr<MoneyView> board(CartoonBoard& board, long long amount, int size, float x,
                                          float y, float w, float h, const std::string& tag);

  // Shows a new amount. IllegalArgumentException "Negative money" or
  // IllegalStateException "Currency art unavailable" leave the rows and the
  // accessible name as they were.
  void setAmount(long long amount);

  void onMeasure(int widthSpec, int heightSpec) override;
  void onLayout(bool changed, int left, int top, int right, int bottom) override;

  GameContext* activity;
  int size;
  int baseGap;
  float unit;
  int colour;
  std::shared_ptr<droid::Typeface> typeface;
  int cachedWidth = -1;
  int gap = 0;

 private:
  void fit(int available);
  void scaleRow(int index, float factor, bool natural);
};

}  // namespace orvek
