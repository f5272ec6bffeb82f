#pragma once
// The seam through which the widgets (popups, toasts, drop-down lists) add,
// update and remove their windows: the attributes of a window (LayoutParams
// with its FLAG_* and TYPE_* constants), the window record handed out as a
// handle, the liveness check of a handle, and the activity that receives the
// keys no window consumed. The UI host (droid/app) implements WindowManager
// and installs itself with t2::setWindowManager; until one is installed there
// are no windows (adding one throws IllegalStateException and every handle is
// stale).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "droid/view/view_group.h"
#include "droid/view/view_host.h"

namespace droid {

// The activity of an activity window (droid/app); only its pointer is kept here.
class Activity;
class View;

class WindowManager {
 public:
  // The attributes of one window. Every window keeps its own copy.
  struct LayoutParams : droid::LayoutParams {
    // Window flags the UI host reads.
    static constexpr int FLAG_DIM_BEHIND = 0x2;
    static constexpr int FLAG_NOT_FOCUSABLE = 0x8;
    static constexpr int FLAG_NOT_TOUCHABLE = 0x10;
    static constexpr int FLAG_NOT_TOUCH_MODAL = 0x20;
    static constexpr int FLAG_KEEP_SCREEN_ON = 0x80;
    static constexpr int FLAG_LAYOUT_IN_SCREEN = 0x100;
    static constexpr int FLAG_LAYOUT_NO_LIMITS = 0x200;
    static constexpr int FLAG_FULLSCREEN = 0x400;
    static constexpr int FLAG_WATCH_OUTSIDE_TOUCH = 0x40000;

    // Window types (copied, never read by the host: z order is the layer).
    static constexpr int TYPE_APPLICATION = 2;
    static constexpr int TYPE_APPLICATION_PANEL = 1000;
    static constexpr int TYPE_TOAST = 2005;

    LayoutParams() : droid::LayoutParams(MATCH_PARENT, MATCH_PARENT) {}
    LayoutParams(int w, int h) : droid::LayoutParams(w, h) {}
    LayoutParams(const LayoutParams&) = default;
    LayoutParams& operator=(const LayoutParams&) = default;
    ~LayoutParams() override = default;

    // Offsets handed to gravity placement (pixels).
    int32_t x = 0;
    int32_t y = 0;
    // Placement on the surface or in the parent window's frame.
    int32_t gravity = 0;
    int32_t flags = 0;
    // Copied, never read here.
    int32_t softInputMode = 0;
    int32_t type = TYPE_APPLICATION;
    // Copied, never read here (the activity window sets format to 1).
    int32_t format = 0;
    int32_t windowAnimations = 0;
    // Darkness of the veil behind a dimming window, 0..1.
    float dimAmount = 0.6f;
    // Opacity of the whole window, 0..1.
    float alpha = 1.0f;
    // Copied, never read here.
    float horizontalMargin = 0;
    float verticalMargin = 0;
    int32_t reserved = 0;
  };

  // Z bands of the stack, bottom to top.
  static constexpr int LAYER_ACTIVITY = 0;
  static constexpr int LAYER_DIALOG = 1;
  static constexpr int LAYER_VIEW_MANAGER = 2;
  static constexpr int LAYER_TOAST = 3;

  // One window of the stack, owned by the window manager. Other code holds plain
  // pointers to it as a handle; a removed window's record lives until the
  // start of the next render.
  struct Window : ViewHost::Window {
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The root view of the window (the view tree's `root`).
    std::shared_ptr<View>& decor = root;
    LayoutParams params;
    // Z band (LAYER_*); a sub-window takes its parent's.
    int layer = 0;
    // Creation number, one more than the previous window's.
    int64_t serial = 0;
    // The window this one is attached to; null for top-level windows.
    Window* parent = nullptr;
    // `frame` (valid once laidOut) and `focused` come from ViewHost::Window.
    bool attached = false;
    bool layoutPending = true;
    bool laidOut = false;
    // This is the focus window (the view tree's `hasInputFocus`).
    bool& windowFocused = hasInputFocus;
    bool removed = false;
    // Keys this window does not consume are not passed to the activity.
    bool keyModal = false;
    // When set, receive the window's pointer events / keys instead of the decor.
    std::function<bool(MotionEvent&)> touchHandler;
    std::function<bool(KeyEvent&)> keyHandler;
    // Called when the parent window is removed.
    std::function<void()> onParentRemoved;
    // Called when the window gains or loses window focus.
    std::function<void(bool)> onFocusChanged;
    // The activity of the activity window, else null.
    Activity* owner = nullptr;
  };

  virtual ~WindowManager() = default;

  // Adds a top-level window above every window of the same or a lower layer.
  // Throws IllegalArgumentException "decor null", IllegalStateException "The
  // specified child already has a parent." or "View has already been added
  // to the window manager.".
  virtual Window* addWindow(const std::shared_ptr<View>& decor, const LayoutParams& lp,
                            int layer) = 0;
  // Adds a window directly above its parent and the parent's existing
  // sub-windows, in the parent's layer; placed in the parent's frame. Throws
  // IllegalStateException "Unable to add window -- token is not valid; is your
  // activity running?" when the parent is not a live window of the stack.
  virtual Window* addSubWindow(ViewHost::Window* parent, const std::shared_ptr<View>& decor,
                               const LayoutParams& lp) = 0;
  // Removes a window and its sub-windows; unknown or removed windows are
  // ignored.
  virtual void removeWindow(Window* window) = 0;
  // Replaces the window's attributes.
  virtual void updateWindow(Window* window, const LayoutParams& lp) = 0;
  // The stack, bottom first (removed windows leave it at once).
  virtual const std::vector<std::unique_ptr<Window>>& windows() const = 0;
  // The activity that receives keys no window consumed (null unregisters).
  virtual void registerActivity(Activity* activity) = 0;
  virtual Activity* activity() const = 0;
};

namespace t2 {

// Installs the window manager (null: none). It outlives every window.
void setWindowManager(WindowManager* manager);
WindowManager* windowManager();

// WindowManager::addSubWindow of the installed manager; without one, the
// parent is not a live window (IllegalStateException).
WindowManager::Window* addSubWindow(ViewHost::Window* parent, const std::shared_ptr<View>& decor,
                                    const WindowManager::LayoutParams& lp);
// The window of the stack a view is attached to, or null.
WindowManager::Window* uiWindowOf(const View* view);
// The window in the stack, not removed, whose decor is the view, or null.
WindowManager::Window* findWindowOfRoot(const View* view);
// Whether the handle is a window of the stack, not removed, whose root is
// the view; a stale handle is never read.
bool liveWindowOf(const WindowManager::Window* window, const View* root);
// The activity that receives keys no window consumed (null unregisters; no
// activity without a window manager).
void registerActivity(Activity* activity);
Activity* activity();

}  // namespace t2

}  // namespace droid
