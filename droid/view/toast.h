#pragma once
// Short messages in a window of their own near the bottom of the surface,
// shown one at a time from one process-wide queue, each for a fixed time,
// without taking focus or touches.

#include <memory>

#include "droid/graphics/text.h"

namespace droid {

class Context;
class View;

class Toast {
 public:
  static constexpr int LENGTH_SHORT = 0;
  static constexpr int LENGTH_LONG = 1;
  // How long a toast of a duration value stays on screen.
  static constexpr long long SHORT_MILLIS = 2000;
  static constexpr long long LONG_MILLIS = 3500;
  static constexpr long long millisOf(int duration) {
    return duration == LENGTH_LONG ? LONG_MILLIS : SHORT_MILLIS;
  }

  static std::shared_ptr<Toast> makeText(Context* context, const CharSequence& text, int duration);
  // The text of a string resource, without spans.
  static std::shared_ptr<Toast> makeText(Context* context, int resId, int duration);

  Toast(Context* context, CharSequence text, int duration);

  // Queues the toast; it shows when every toast queued before it is gone.
  void show();
  // Withdraws this toast's waiting entries and ends it when it is on screen.
  void cancel();

  void setGravity(int value, int x, int y) {
    gravity = value;
    xOffset = x;
    yOffset = y;
  }
  void setView(std::shared_ptr<View> value) { view = std::move(value); }
  const std::shared_ptr<View>& getView() const { return view; }
  void setDuration(int value) { duration = value; }
  int getDuration() const { return duration; }
  void setText(const CharSequence& value) { text = value; }

  Context* context;
  CharSequence text;
  int duration;
  int gravity = 0x51;
  int xOffset = 0;
  int yOffset;
  std::shared_ptr<View> view;

 private:
  // Identifies this toast's queue entries (an address could be reused).
  unsigned long long serial_;
};

namespace t2 {

// The number of toasts waiting behind the one on screen and whether one is
// on screen (for tests and diagnostics).
int toastsWaiting();
bool toastShowing();
// The root view of the toast on screen, or null.
View* currentToastView();

}  // namespace t2

}  // namespace droid
