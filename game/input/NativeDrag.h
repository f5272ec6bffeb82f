#pragma once
// Dragging items: the press-hold-move gesture that lifts an item out of its
// cell into a floating icon that follows the pointer and drops it at a screen
// point; the hit tests a drop point is resolved with (a view, the world tile,
// the HUD's controls and its hotkey slots); and the small dialog that asks how
// much of a stack to move.
//
// A touch lifts only at the first move beyond the touch slop that comes
// 250 ms or more after the press (an earlier one leaves the press to the view,
// for example to scroll); a mouse lifts at the first move beyond 3 pixels.
// Until the lift every event is left to the view, so a tap still clicks it.
//
// Every point here is in screen pixels. UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "droid/content/looper.h"
#include "droid/data/json.h"
#include "droid/view/view.h"

namespace droid {
class MotionEvent;
class PopupWindow;
}  // namespace droid

namespace orvek {

class CommandContext;

class NativeDrag {
 public:
  NativeDrag() = delete;

  // Asked whether a drag may begin now.
  using CanStart = std::function<bool()>;
  // Told the point under the icon's centre when the item is released.
  using Drop = std::function<void(float x, float y)>;
  // A screen position shared by a popup and its placement.
  using Origin = std::shared_ptr<std::pair<int32_t, int32_t>>;

  // The gesture of one source view. The activity's ground touch builds one
  // directly and forwards its touch events to onTouch; item cells get one
  // through `source`.
  class Gesture : public std::enable_shared_from_this<Gesture> {
   public:
    enum class State { Idle, Armed, Cancelled, Lifted };

    Gesture(CommandContext* activity, droid::View* view, droid::JSONObject item, CanStart canStart,
            Drop drop);
    ~Gesture();
    Gesture(const Gesture&) = delete;
    Gesture& operator=(const Gesture&) = delete;

    // One event of the source's touch stream; true when the gesture
    // consumed it (from the lift until the release).
    bool onTouch(droid::View* delivering, droid::MotionEvent& event);
    // Takes the press from the view and floats the icon. Throws
    // IllegalStateException before changing anything when the item has no
    // art.
    void lift(droid::View* delivering, droid::MotionEvent& event);
    // Ends the floating icon without a drop.
    void finish();
    // The popup's left and top for a pointer at screen x or y.
    int left(float x) const;
    int top(float y) const;
    // How far above the pointer the icon's centre floats, in icon sizes:
    // 0.75 for a finger, 0 for a mouse.
    float lift() const;
    State state() const;

    CommandContext* activity;
    droid::View* view;
    droid::JSONObject item;
    CanStart canStart;
    Drop drop;
    int touchSlop = 0;
    int iconSize = 0;
    float downX = 0, downY = 0;
    float lastX = 0, lastY = 0;
    int64_t downTime = 0;
    bool pressed = false;
    bool cancelled = false;
    bool lifted = false;
    bool mouse = false;
    std::shared_ptr<droid::PopupWindow> popup;
    Origin origin = std::make_shared<std::pair<int32_t, int32_t>>(0, 0);
    droid::Runnable longPress;
    std::shared_ptr<droid::View::OnAttachStateChangeListener> detachListener;

   private:
    void cancel(droid::View* delivering);
  };

  // Makes the view a drag source of the item: a gesture held by the view's
  // touch listener (replacing any earlier one), which is a failure boundary
  // of its own.
  static std::shared_ptr<Gesture> source(CommandContext* activity, droid::View* view,
                                         droid::JSONObject item, CanStart canStart, Drop drop);

  // After the popup's first layout: origin = the screen position of the
  // popup's own root minus `shown`, then `completion`. Runs once; nothing
  // when the popup is gone or no longer showing by then.
  static void settle(const std::shared_ptr<droid::PopupWindow>& popup, droid::View* view,
                     std::pair<int32_t, int32_t> shown, Origin origin, droid::Runnable completion);

  // --- Drop targets --------------------------------------------------------------

  // The view is shown and holds the point (left and top edges included,
  // right and bottom excluded).
  static bool inside(const droid::View* view, float x, float y);
  // The world tile under the point; none without a shown world view that
  // holds the point or before its tile size is known.
  static std::optional<std::pair<int32_t, int32_t>> tile(CommandContext* activity, float x,
                                                         float y);
  // The point lies on one of the shown HUD's control rectangles.
  static bool hudControl(CommandContext* activity, float x, float y);
  // The binding index (0 to 10) of the first shown hotkey slot under the
  // point, hotbar before floating hotkeys; -1 for none.
  static int hotbarSlot(CommandContext* activity, float x, float y);

  // --- Amount dialog -------------------------------------------------------------

  // Asks how many of the item's stack to use, in a dialog just above (x, y)
  // with the whole stack prefilled; `action` is the confirm button's
  // caption. A single item answers 1 at once. The callback runs at most once,
  // after the dialog is dismissed; closing it calls nothing.
  static void amount(CommandContext* activity, droid::View* anchor, float x, float y,
                     const droid::JSONObject& item, const std::string& action,
                     std::function<void(int64_t)> callback);
};

}  // namespace orvek
