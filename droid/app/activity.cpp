// The activity: lifecycle steps, its window on the UI host, key routing with
// the back press, the view manager and the opening of web addresses.

#include "droid/app/activity.h"

#include <algorithm>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"

namespace droid {

// A dynamically initialised global: code that runs in another source file's static initialisers
// may see it before it is constructed.
const std::string Intent::ACTION_VIEW = "android.intent.action.VIEW";

namespace {

// A back key down was seen and not consumed; shared by all activities and
// touched on the UI thread only.
bool backTracking = false;

// Works on a copy, so the caller's parameters stay as they were. A gravity of 0 becomes 51, while
// 17, for example, passes through unchanged.
WindowManager::LayoutParams topLeftByDefault(const WindowManager::LayoutParams& lp) {
  WindowManager::LayoutParams copy = lp;
  if (copy.gravity == 0) copy.gravity = 51;
  return copy;
}

// The content frame is expected as the first child of the decor view. Null comes back when either
// cast fails, and the caller then leaves the content alone.
FrameLayout* contentFrame(Window& window) {
  auto* decor = dynamic_cast<ViewGroup*>(window.getDecorView());
  if (decor == nullptr) return nullptr;
  return dynamic_cast<FrameLayout*>(decor->getChildAt(0));
}

}  // namespace

// --- View manager.

void ViewManager::addView(const std::shared_ptr<View>& v, const WindowManager::LayoutParams& lp) {
  if (!v) throw IllegalArgumentException("view must not be null");
  for (const Entry& e : entries) {
    if (e.view == v) {
      throw IllegalStateException("View has already been added to the window manager.");
    }
  }
  // The host goes first: if it throws, no entry has been stored and the manager is unchanged.
  UiHost::Window* window = UiHost::get()->addWindow(v, topLeftByDefault(lp), 2);
  entries.push_back({v, window});
}

void ViewManager::updateViewLayout(View* v, const WindowManager::LayoutParams& lp) {
  for (const Entry& e : entries) {
    if (e.view.get() == v) {
      UiHost::get()->updateWindow(e.window, topLeftByDefault(lp));
      return;
    }
  }
  throw IllegalArgumentException("View not attached to window manager");
}

void ViewManager::removeViewImmediate(View* v) {
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->view.get() == v) {
      // Erasing the entry drops the manager's reference, so this one keeps the view alive until
      // the host has let go of its window. The window pointer is copied out first because erase
      // invalidates the iterator.
      const std::shared_ptr<View> keep = it->view;
      UiHost::Window* window = it->window;
      entries.erase(it);
      UiHost::get()->removeWindow(window);
      return;
    }
  }
  throw IllegalArgumentException("View not attached to window manager");
}

// --- Activity.

Activity::Activity() {
  WindowManager::LayoutParams& a = window.attributes;
  a.width = LayoutParams::MATCH_PARENT;
  a.height = LayoutParams::MATCH_PARENT;
  a.x = 0;
  a.y = 0;
  a.gravity = 0;
  a.flags = 0x400;
  a.softInputMode = 0;
  a.type = 2;
  a.format = 1;
  a.dimAmount = 0.6f;
  a.alpha = 1.0f;
  window.context = this;
  window.dialogDecor = 0;
  t2::initWindow(window, this, false);
}

Activity::~Activity() {
  // The window's key handler captures this object as a raw pointer, so the window has to go before
  // the activity does.
  removeActivityWindow();
  // Cleared only if this activity is still the registered one; another may have taken its place.
  if (t2::activity() == this) t2::registerActivity(nullptr);
}

void Activity::onCreate(Bundle*) {}
void Activity::onStart() {}
void Activity::onResume() {}
void Activity::onPause() {}
void Activity::onStop() {}
void Activity::onDestroy() {}
void Activity::onSaveInstanceState(Bundle&) {}
// Does nothing by default, so an implementer has to supply only the two pure virtual methods.
void ComponentCallbacks::onTrimMemory(int) {}

void Activity::registerComponentCallbacks(ComponentCallbacks* callbacks) {
  if (callbacks) componentCallbacks.push_back(callbacks);
}

void Activity::unregisterComponentCallbacks(ComponentCallbacks* callbacks) {
  std::erase(componentCallbacks, callbacks);
}

namespace {

// Tells each callback registered now and still registered when its turn comes.
template <class Call>
void tellCallbacks(const std::vector<ComponentCallbacks*>& registered, const Call& call) {
  // A callback may register or unregister others while it runs, which would invalidate iterators
  // into the live list. One added during the round is first told in the next.
  const std::vector<ComponentCallbacks*> snapshot = registered;
  for (ComponentCallbacks* callbacks : snapshot) {
    // Looks in the live list, not the copy, so a pointer unregistered earlier in this round,
    // perhaps already deleted, is not called.
    if (std::find(registered.begin(), registered.end(), callbacks) != registered.end()) {
      call(*callbacks);
    }
  }
}

}  // namespace

void Activity::onConfigurationChanged(Configuration& configuration) {
  tellCallbacks(componentCallbacks,
                [&](ComponentCallbacks& c) { c.onConfigurationChanged(configuration); });
}
void Activity::onBackPressed() { finish(); }
void Activity::onWindowFocusChanged(bool) {}
void Activity::onLowMemory() {
  tellCallbacks(componentCallbacks, [](ComponentCallbacks& c) { c.onLowMemory(); });
}
void Activity::onTrimMemory(int level) {
  tellCallbacks(componentCallbacks, [level](ComponentCallbacks& c) { c.onTrimMemory(level); });
}
bool Activity::onKeyDown(int, KeyEvent&) { return false; }
void Activity::onController(const GameControllerState&) {}
bool Activity::onKeyUp(int, KeyEvent&) { return false; }

void Activity::performCreate(Bundle* savedInstanceState) {
  // Content set here is only stored, because resumed is still false; the window follows in
  // performResume.
  onCreate(savedInstanceState);
  onStart();
}

void Activity::performResume() {
  // Set before onResume so that a setContentView made there adds the window at once. The
  // addActivityWindow below then finds hostWindow set and does nothing.
  resumed = true;
  onResume();
  addActivityWindow();
}

void Activity::performPause() {
  // Only the flag changes; the host window stays, so the next performResume does not add a second
  // one.
  resumed = false;
  onPause();
}

void Activity::performDestroy() {
  // Set before onDestroy, since addActivityWindow refuses a destroyed activity and no new window
  // can appear from there. The existing window is removed only after onDestroy has run.
  destroyed = true;
  onDestroy();
  removeActivityWindow();
  if (t2::activity() == this) t2::registerActivity(nullptr);
}

void Activity::addActivityWindow() {
  if (window.hostWindow != nullptr || destroyed) return;
  // The result is dropped; the call makes sure window.decor is set before the next line reads it.
  window.getDecorView();
  UiHost::Window* record = UiHost::get()->addWindow(window.decor, window.attributes, 0);
  window.hostWindow = record;
  record->keyModal = true;
  record->owner = this;
  record->keyHandler = [this](KeyEvent& e) {
    // An own reference, so the view tree survives a key handler that replaces it. The views get
    // the key first and the activity only what they leave.
    const std::shared_ptr<View> decor = window.decor;
    if (decor && decor->dispatchKeyEvent(e)) return true;
    return t2::activityKey(this, e);
  };
  t2::registerActivity(this);
}

void Activity::removeActivityWindow() {
  UiHost::Window* record = window.hostWindow;
  if (record == nullptr) return;
  // Cleared before the host call, so a nested call returns early instead of removing the same
  // record twice.
  window.hostWindow = nullptr;
  UiHost::get()->removeWindow(record);
}

void Activity::setContentView(std::shared_ptr<View> v) {
  window.setContentView(std::move(v));
  if (resumed) addActivityWindow();
}

void Activity::setContentView(std::shared_ptr<View> v, std::shared_ptr<LayoutParams> lp) {
  if (FrameLayout* frame = contentFrame(window)) {
    frame->removeAllViews();
    // A null view leaves the frame empty.
    if (v) frame->addView(v, lp);
  }
  if (resumed) addActivityWindow();
}

View* Activity::findViewById(int id) {
  return window.decor ? window.decor->findViewById(id) : nullptr;
}

void Activity::runOnUiThread(const Runnable& r) {
  Looper* looper = Looper::getMainLooper();
  if (looper->isCurrentThread()) {
    r.run();
  } else {
    looper->enqueue(r, SystemClock::uptimeMillis(), nullptr);
  }
}

void Activity::startActivity(const Intent& intent) {
  if (intent.action == Intent::ACTION_VIEW) {
    const std::string scheme = intent.data.getScheme();
    // A view request with any other scheme falls through to the exception below, like an unknown
    // action.
    if (scheme == "http" || scheme == "https") {
      detail::openWebAddress(intent.data.toString());
      return;
    }
  }
  throw UnsupportedOperationException("startActivity: " + intent.action + " " + intent.type);
}

// --- Key routing.

bool t2::activityKey(Activity* a, KeyEvent& e) {
  const int code = e.getKeyCode();
  switch (e.getAction()) {
    case KeyEvent::ACTION_DOWN:
      if (a->onKeyDown(code, e)) {
        // The activity took this press itself, so the matching up must not count as a back press.
        if (code == KeyEvent::KEYCODE_BACK) backTracking = false;
        return true;
      }
      if (code != KeyEvent::KEYCODE_BACK) return false;
      // A first down starts the press and a repeat clears it again, so a back key held until it
      // repeats does not go back on release.
      backTracking = e.getRepeatCount() == 0;
      return true;
    case KeyEvent::ACTION_UP:
      if (a->onKeyUp(code, e)) return true;
      if (code != KeyEvent::KEYCODE_BACK) return false;
      if (backTracking) {
        // Cleared before the call, so one down leads to at most one onBackPressed. An up without a
        // tracked down is still consumed but has no effect.
        backTracking = false;
        a->onBackPressed();
      }
      return true;
    default:
      return false;
  }
}

}  // namespace droid
