#pragma once
// The UI host: the process-wide window manager of the one surface (the view
// layer's WindowManager, droid/view/window_manager.h). It keeps the stack of
// windows (the activity's window, dialogs, views added through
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
#include "droid/view/window_manager.h"

namespace droid {

class Activity;
class View;

class UiHost final : public ViewHost, public WindowManager {
 public:
  struct Impl;

  // Pointer shape codes.
  static constexpr int POINTER_ARROW = 1000;
  static constexpr int POINTER_TEXT = 1008;

  // One window of the stack, owned by the host (the view layer's record).
  using Window = WindowManager::Window;

  // The one host, created on first use and never destroyed. Creating it
  // installs it as the view tree's host and as the window manager.
  static UiHost* get();

  // --- Window stack.

  // Adds a top-level window above every window of the same or a lower layer.
  // Throws IllegalArgumentException "decor null", IllegalStateException "The
  // specified child already has a parent." or "View has already been added
  // to the window manager.".
  Window* addWindow(const std::shared_ptr<View>& decor, const WindowManager::LayoutParams& lp,
                    int layer) override;
  // A window above its parent and the parent's sub-windows (see WindowManager).
  Window* addSubWindow(ViewHost::Window* parent, const std::shared_ptr<View>& decor,
                       const WindowManager::LayoutParams& lp) override;
  // Removes a window and its sub-windows; unknown or removed windows are
  // ignored.
  void removeWindow(Window* window) override;
  // Replaces the window's attributes.
  void updateWindow(Window* window, const WindowManager::LayoutParams& lp) override;
  // The decor of a window in the stack that is not removed, else null.
  View* decorOf(Window* window) const;
  // The stack, bottom first (removed windows leave it at once).
  const std::vector<std::unique_ptr<Window>>& windows() const override;

  // The activity that receives keys no window consumed.
  void registerActivity(Activity* activity) override;
  Activity* activity() const override;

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
  // creation (surface 0 x 0, density 1, no activity), but for the budget of
  // a frame's drawing, which becomes kTestFrameDrawBudgetMs: a test's frame
  // is drawn whole however loaded the machine that runs it.
  void resetForTesting();
  static constexpr long long kTestFrameDrawBudgetMs = 600000;
  // Test seam: the budget of every later frame's drawing.
  void setFrameDrawBudgetForTesting(long long ms);

  UiHost(const UiHost&) = delete;
  UiHost& operator=(const UiHost&) = delete;
  ~UiHost() override;

 private:
  UiHost();
  std::shared_ptr<Impl> impl_;
};

namespace t2 {

// addSubWindow, uiWindowOf, findWindowOfRoot, liveWindowOf, registerActivity
// and activity are the view layer's (droid/view/window_manager.h).

// The host's window was shown or hidden.
void setWindowVisible(bool visible);

}  // namespace t2

}  // namespace droid
