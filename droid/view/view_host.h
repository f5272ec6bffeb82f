#pragma once
// What the view tree needs of the UI host: the window record a view is
// attached to, damage and layout scheduling, the animation-frame callbacks,
// window visibility and the display density. The UI host implements ViewHost
// and installs itself with t2::setViewHost; until one is installed the tree
// runs detached (no damage is reported, density 1, the window counts as
// visible, animation-frame posts are dropped).

#include <memory>

#include "droid/content/display_metrics.h"
#include "droid/content/looper.h"
#include "droid/graphics/geometry.h"

namespace droid {

class View;
class Context;
class Drawable;

class ViewHost {
 public:
  // The part of a host window that the view tree reads and writes. The
  // host's own window record derives from it.
  struct Window {
    virtual ~Window() = default;
    // The root view of the window (owned by the host).
    std::shared_ptr<View> root;
    // The window's focused view, null for none. Written through
    // t2::setFocused; a detached focused view is cleared directly.
    View* focused = nullptr;
    // Whether the window has input focus.
    bool hasInputFocus = false;
    // The window's rectangle on the surface; left and top are its position.
    Rect frame;
  };

  virtual ~ViewHost() = default;

  // A damaged rectangle in the coordinates of the window's root frame.
  virtual void damage(Window* window, const Rect& rect) = 0;
  // The window needs a layout pass before the next frame.
  virtual void scheduleLayout(Window* window) = 0;
  // Whether the host is laying out this window right now.
  virtual bool inLayout(const Window* window) const = 0;
  // A view of a window being laid out asked for layout; lay it out again in
  // the same pass. The host keeps the view weakly.
  virtual void layoutDuringLayout(View* view) = 0;
  // Appends an animation-frame callback tied (weakly) to the view, run once
  // at the start of the next frame unless the view is gone by then.
  virtual void postAnimation(View* view, const Runnable& runnable) = 0;
  // Removes every pending animation-frame entry of that runnable.
  virtual bool removeAnimation(const Runnable& runnable) = 0;
  // Whether the application's top-level window is visible.
  virtual bool windowVisible() const = 0;
  // Pixels per dp of the surface.
  virtual float density() const = 0;
  virtual int surfaceWidth() const = 0;
  virtual int surfaceHeight() const = 0;
  // The display metrics of a context's resources; null when there are none
  // (the views then use the host density).
  virtual const DisplayMetrics* metricsOf(const Context* context) const = 0;
  // The drawable of a resource id from a context's resources (throws for an
  // unknown id, as the resources do).
  virtual std::shared_ptr<Drawable> drawableResource(const Context* context, int id) const = 0;
};

namespace t2 {

// Installs the host (null: none). The host outlives every attached view.
void setViewHost(ViewHost* host);
ViewHost* viewHost();

float density();
int surfaceW();
int surfaceH();
ViewHost::Window* windowOf(const View* view);
void damage(ViewHost::Window* window, const Rect& rect);
void scheduleLayout(ViewHost::Window* window);
bool inLayout(const View* view);
void layoutDuringLayout(View* view);
void postAnimation(View* view, const Runnable& runnable);
bool removeAnimation(const Runnable& runnable);
bool windowVisible();
// The host's change of window visibility for the given window roots: sets
// the window visibility of every view of each tree, tells each view and
// refreshes its drawables' visibility.
void applyWindowVisibility(View* root, bool visible);

// Focus of a window (the host calls these; the view tree does too).
// Makes the view (or none) the window's focused view, telling the previous
// one it lost focus and then the new one it gained it.
void setFocused(ViewHost::Window* window, View* view);
// Carries a focus request recorded on a detached subtree over to its window
// or to the pending record of its new root.
void adoptPendingFocus(View* view);

}  // namespace t2

}  // namespace droid
