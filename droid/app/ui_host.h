#pragma once
// The UI host: the process-wide window manager of the one surface. It keeps
// the stack of windows (the activity's window, dialogs, views added through
// the view manager, popups, toasts and the hover tooltip), lays them out,
// composes their damaged areas bottom up into the layer bitmap, dispatches
// pointer, key, character and wheel input to them, keeps window focus and
// shows hover tooltips. Everything here runs on the UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "droid/content/looper.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/geometry.h"
#include "droid/view/view_group.h"
#include "droid/view/view_host.h"
#include "droid/view/view_misc.h"

namespace droid {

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
};

class UiHost final : public ViewHost {
 public:
  struct Impl;

  // Z bands of the stack, bottom to top.
  static constexpr int LAYER_ACTIVITY = 0;
  static constexpr int LAYER_DIALOG = 1;
  static constexpr int LAYER_VIEW_MANAGER = 2;
  static constexpr int LAYER_TOAST = 3;

  // Pointer shape codes.
  static constexpr int POINTER_ARROW = 1000;
  static constexpr int POINTER_TEXT = 1008;

  // One window of the stack, owned by the host. Other code holds plain
  // pointers to it as a handle; a removed window's record lives until the
  // start of the next render.
  struct Window : ViewHost::Window {
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The root view of the window (the view tree's `root`).
    std::shared_ptr<View>& decor = root;
    WindowManager::LayoutParams params;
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

  // The one host, created on first use and never destroyed. Creating it
  // installs it as the view tree's host.
  static UiHost* get();

  // --- Window stack.

  // Adds a top-level window above every window of the same or a lower layer.
  // Throws IllegalArgumentException "decor null", IllegalStateException "The
  // specified child already has a parent." or "View has already been added
  // to the window manager.".
  Window* addWindow(const std::shared_ptr<View>& decor, const WindowManager::LayoutParams& lp,
                    int layer);
  // Removes a window and its sub-windows; unknown or removed windows are
  // ignored.
  void removeWindow(Window* window);
  // Replaces the window's attributes.
  void updateWindow(Window* window, const WindowManager::LayoutParams& lp);
  // The decor of a window in the stack that is not removed, else null.
  View* decorOf(Window* window) const;
  // The stack, bottom first (removed windows leave it at once).
  const std::vector<std::unique_ptr<Window>>& windows() const;

  // A new surface size and density (pixels per dp). Keeps the resources'
  // display metrics and configuration current.
  void setSurfaceSize(int width, int height, float density);
  int surfaceWidth() const override;
  int surfaceHeight() const override;
  float density() const override;
  // The layer bitmap the windows are composed into (empty before the first
  // non-empty surface).
  std::shared_ptr<Bitmap> layer() const;

  // --- Frames.

  // One frame step: runs frame callbacks, attaches new windows, lays out,
  // settles window focus and redraws the dirty rectangles. True when
  // something was drawn; `out` then holds exactly the rectangles redrawn.
  bool render(std::vector<Rect>& out);
  // Whether render has anything to do.
  bool needsFrame() const;
  // The rectangles waiting to be redrawn (surface pixels).
  std::vector<Rect> dirtyRects() const;
  // Marks a surface rectangle dirty.
  void addDirty(const Rect& rect);

  // --- Input.

  bool dispatchMotion(MotionEvent& event);
  bool dispatchKey(KeyEvent& event);
  bool dispatchChar(char32_t codePoint);
  bool dispatchWheel(float x, float y, float amount);

  // --- Focus, pointer shape, caret, tooltip.

  // The pointer shape code at a surface position.
  int pointerIconAt(float x, float y) const;
  // The surface rectangle of the focused text field's caret.
  bool caretRect(Rect& out) const;
  // The window that receives keys and characters, or null.
  Window* keyWindow() const;
  // The window of the shown hover tooltip, or null.
  Window* tooltipWindow() const;

  // --- The view tree's seam.

  void damage(ViewHost::Window* window, const Rect& rect) override;
  void scheduleLayout(ViewHost::Window* window) override;
  bool inLayout(const ViewHost::Window* window) const override;
  void layoutDuringLayout(View* view) override;
  void postAnimation(View* view, const Runnable& runnable) override;
  bool removeAnimation(const Runnable& runnable) override;
  bool windowVisible() const override;
  const DisplayMetrics* metricsOf(const Context* context) const override;
  std::shared_ptr<Drawable> drawableResource(const Context* context, int id) const override;

  // The host's internals, for the host's own files.
  Impl& impl() const { return *impl_; }

  // Test seam: removes every window and returns the host to its state at
  // creation (surface 0 x 0, density 1, no activity).
  void resetForTesting();

  UiHost(const UiHost&) = delete;
  UiHost& operator=(const UiHost&) = delete;
  ~UiHost() override;

 private:
  UiHost();
  std::shared_ptr<Impl> impl_;
};

namespace t2 {

// Adds a window directly above its parent and the parent's existing
// sub-windows, in the parent's layer; placed in the parent's frame. Throws
// IllegalStateException "Unable to add window -- token is not valid; is your
// activity running?" when the parent is not a live window of the host.
UiHost::Window* addSubWindow(ViewHost::Window* parent, const std::shared_ptr<View>& decor,
                             const WindowManager::LayoutParams& lp);
// The host window a view is attached to, or null.
UiHost::Window* uiWindowOf(const View* view);
// The window in the stack, not removed, whose decor is the view, or null.
UiHost::Window* findWindowOfRoot(const View* view);
// The host's window was shown or hidden.
void setWindowVisible(bool visible);
// The activity that receives keys no window consumed (null unregisters).
void registerActivity(Activity* activity);
Activity* activity();

}  // namespace t2

}  // namespace droid
