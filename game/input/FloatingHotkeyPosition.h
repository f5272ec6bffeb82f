#pragma once
// The touch handler and position keeper of one floating hotkey button: a
// release within 399 ms clicks the button, one from 400 to 2999 ms
// long-clicks it, and a finger held for three seconds drags the button's
// container, kept wholly inside its parent. A drag's release stores the
// place as fractions of the free space under key + ".x" and ".y"; restore
// puts the container back there when the HUD is built again. A cancel, a
// second finger, a new press or the button's detachment snaps a drag back
// and stores nothing. UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "droid/content/looper.h"
#include "droid/content/preferences.h"
#include "droid/view/view.h"

namespace droid {
class MotionEvent;
}  // namespace droid

namespace orvek {

class FloatingHotkeyPosition : public droid::View::OnAttachStateChangeListener,
                               public std::enable_shared_from_this<FloatingHotkeyPosition> {
 public:
  // Becomes the button's touch listener and one of its attach-state
  // listeners; those keep the keeper alive.
  static std::shared_ptr<FloatingHotkeyPosition> create(droid::View* container, droid::View* button,
                                                        droid::SharedPreferences preferences,
                                                        std::string key);

  FloatingHotkeyPosition(droid::View* container, droid::View* button,
                         droid::SharedPreferences preferences, std::string key);
  ~FloatingHotkeyPosition() override;

  void onViewAttachedToWindow(droid::View* view) override;
  void onViewDetachedFromWindow(droid::View* view) override;

  // Places the container from the stored fractions, else from the default
  // ones, on a screen of width x height with a container of `size` pixels.
  // A stored value of another type is recorded and removed, and the
  // default is used.
  void restore(float defaultX, float defaultY, int width, int height, int size);
  // The gesture; every event is consumed.
  bool onTouch(droid::View* view, droid::MotionEvent& event);
  // Ends the gesture; `snapBack` returns a drag to where it started.
  void end(bool snapBack);
  // Marks the three-second hold passed while a gesture runs.
  void unlock();
  // The smaller of the two, or 0 when that is not above 0.
  static float clamp(float value, float max);

  droid::View* container;
  droid::View* button;
  droid::SharedPreferences preferences;
  std::string key;
  int touchSlop;
  float downX = 0, downY = 0;
  float startX = 0, startY = 0;
  int64_t downTime = 0;
  bool unlocked = false;
  int activePointer = -1;
  droid::Runnable unlockAction;

 private:
  void drag(float dx, float dy);
  void save();
};

}  // namespace orvek
