#pragma once
// Press-and-hold on a button: a short press with the primary button is a
// click, holding it for a second is a long click, and while it is held a bar
// grows along the bottom of the button. The press is the button's foreground;
// it advances on animation frames, one per frame while held.

#include <cstdint>
#include <memory>

#include "droid/content/looper.h"
#include "droid/graphics/drawable.h"

namespace droid {
class MotionEvent;
class View;
}  // namespace droid

namespace orvek {

class UpgradePress : public droid::Drawable {
 public:
  // How long a hold lasts before it is a long click.
  static constexpr long long HOLD_MS = 1000;
  static constexpr uint32_t BAR = 0xFFFFBE56u;
  static constexpr uint32_t HIGHLIGHT = 0xFFFFE195u;

  // Replaces the view's foreground, touch listener and long-click listener;
  // the click listener stays the caller's. onLongClick runs on a long click.
  static void bind(droid::View* view, const droid::Runnable& onLongClick);

  // Posts one frame callback for the current press.
  void schedule(droid::View* view);
  void draw(droid::Canvas& canvas) override;

  int32_t activePointer = -1;
  int32_t generation = 0;
  long long pressedAt = 0;
  float progress = 0;

 private:
  bool touch(droid::View* view, droid::MotionEvent& event);
  void frame(droid::View* view, int32_t posted);
  void end();
};

}  // namespace orvek
