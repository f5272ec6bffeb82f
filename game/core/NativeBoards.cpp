// The loading and start-error boards.
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/core/MainActivity.h"
#include "game/core/NativeLoading.h"
#include "game/core/NativeStartError.h"
#include "game/ui/CartoonBoard.h"

namespace orvek {

namespace {

// The labels' gravities are horizontal only: they centre their text
// vertically themselves.
using droid::Gravity;

// 94 % of a side, rounded half up.
int space(int side) { return static_cast<int>(std::floor(0.94 * side + 0.5)); }

// The design sizes pick the layout, the last two bound the board in pixels. Both are cut to 94 %,
// so a 1080 × 2400 frame leaves the board 1015 × 2256.
std::shared_ptr<CartoonBoard> sized(MainActivity* activity, int portraitWidth, int portraitHeight,
                                    int landscapeWidth, int landscapeHeight, int width,
                                    int height) {
  return std::make_shared<CartoonBoard>(activity, portraitWidth, portraitHeight, landscapeWidth,
                                        landscapeHeight, space(width), space(height));
}

void tag(const std::shared_ptr<droid::View>& view, const char* name) {
  view->setTag(droid::Obj(std::string(name)));
}

}  // namespace

void NativeLoading::show(MainActivity* activity) {
  // The builder runs with whatever frame size it is handed, so nothing here depends on a fixed
  // size. It holds the activity as a bare pointer, which must stay valid as long as the builder
  // can run.
  CartoonBoard::screen(
      activity, [activity](int width, int height) { return board(activity, width, height); });
}

std::shared_ptr<CartoonBoard> NativeLoading::board(MainActivity* activity, int width, int height) {
  std::shared_ptr<CartoonBoard> board = sized(activity, 1024, 300, 1672, 300, width, height);
  board->title("Orvek Devizu");
  // The text starts 60 in from the left and is 120 narrower than the design, which keeps equal
  // margins: a design width of 1024 gives 904, one of 1672 gives 1552.
  std::shared_ptr<droid::TextView> text =
      board->centered(activity->t("main.loading.world"), 44, board->palette.ink, true, 60, 130,
                      static_cast<float>(board->designWidth - 120), 110);
  tag(text, "loading.text");
  return board;
}

void NativeStartError::show(MainActivity* activity, const std::string& failure,
                            droid::Runnable retry) {
  // The builder owns its copy of the failure text and the moved-in retry, because it can run after
  // this call has returned. It passes both on by const reference, so a further run finds them
  // unchanged.
  CartoonBoard::screen(activity,
                       [activity, failure, retry = std::move(retry)](int width, int height) {
                         return board(activity, width, height, failure, retry);
                       });
}

std::shared_ptr<CartoonBoard> NativeStartError::board(MainActivity* activity, int width, int height,
                                                      const std::string& failure,
                                                      const droid::Runnable& retry) {
  std::shared_ptr<CartoonBoard> board = sized(activity, 1024, 820, 1672, 640, width, height);
  const droid::Runnable back([activity] { activity->characters(); });
  board->title(activity->t("main.error.start"));
  const int ink = board->palette.ink;
  // Both layouts use the same texts, actions and tags. Portrait stacks the buttons with retry on
  // top; landscape sets them side by side with retry on the right.
  if (board->portrait) {
    board->label(activity->t("royal.error.subtitle"), 40, ink, Gravity::CENTER_HORIZONTAL, true, 2,
                 90, 128, 844, 110);
    board->field(90, 262, 844, 190);
    // The failure is shown as passed in, without a lookup through t(). Its box sits inside the
    // field by 28 at the sides and 14 above and below: 844 - 56 = 788 and 190 - 28 = 162. Change
    // the two together.
    tag(board->label(failure, 32, ink, Gravity::START, false, 4, 118, 276, 788, 162),
        "startError.diagnostic");
    board->button(activity->t("royal.error.retry"), CartoonSkin::Kind::Gold, retry, 130, 492, 764,
                  104, "startError.retry");
    board->button(activity->t("main.characters.back"), CartoonSkin::Kind::Base, back, 130, 624, 764,
                  104, "startError.back");
  } else {
    board->label(activity->t("royal.error.subtitle"), 40, ink, Gravity::CENTER_HORIZONTAL, true, 1,
                 120, 124, 1432, 64);
    board->field(160, 214, 1352, 160);
    tag(board->label(failure, 32, ink, Gravity::START, false, 3, 190, 228, 1292, 132),
        "startError.diagnostic");
    // The two buttons and their gap of 60 are centred in the 1672 design: 183 + 623 + 60 + 623 +
    // 183.
    board->button(activity->t("main.characters.back"), CartoonSkin::Kind::Base, back, 183, 420, 623,
                  104, "startError.back");
    board->button(activity->t("royal.error.retry"), CartoonSkin::Kind::Gold, retry, 866, 420, 623,
                  104, "startError.retry");
  }
  return board;
}

}  // namespace orvek
