/*
 * Holds one process-wide pointer to the installed window manager and routes the widgets' calls
 * through it. Without a manager, lookups give null or false and registering an activity does
 * nothing; only adding a sub-window throws.
 */
#include "droid/view/window_manager.h"

#include "droid/lang/exceptions.h"

namespace droid::t2 {

namespace {
// Borrowed, never deleted here: whoever installs a manager must clear this before destroying it.
WindowManager* gManager = nullptr;
}  // namespace

void setWindowManager(WindowManager* manager) { gManager = manager; }

WindowManager* windowManager() { return gManager; }

WindowManager::Window* addSubWindow(ViewHost::Window* parent, const std::shared_ptr<View>& decor,
                                    const WindowManager::LayoutParams& lp) {
  if (!gManager)
    throw IllegalStateException(
        "Unable to add window -- token is not valid; is your activity running?");
  return gManager->addSubWindow(parent, decor, lp);
}

WindowManager::Window* uiWindowOf(const View* view) {
  // The cast also gives null when the view's window is a ViewHost::Window of another kind.
  return dynamic_cast<WindowManager::Window*>(windowOf(view));
}

WindowManager::Window* findWindowOfRoot(const View* view) {
  if (!view || !gManager) return nullptr;
  for (const auto& w : gManager->windows())
    if (!w->removed && w->decor.get() == view) return w.get();
  return nullptr;
}

bool liveWindowOf(const WindowManager::Window* window, const View* root) {
  if (!window || !root || !gManager) return false;
  // Compared by address first: a stale handle is never read.
  for (const auto& w : gManager->windows())
    if (w.get() == window) return !w->removed && w->decor.get() == root;
  return false;
}

void registerActivity(Activity* activity) {
  if (gManager) gManager->registerActivity(activity);
}

Activity* activity() { return gManager ? gManager->activity() : nullptr; }

}  // namespace droid::t2
