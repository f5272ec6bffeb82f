#pragma once
// The activity: a context with a window, the lifecycle steps the platform
// host drives, the routing of keys that no window consumed (the back key
// finishes it), a view manager for free-standing top-level views, and
// startActivity, which only opens web addresses in the system's browser.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/app/window.h"
#include "droid/content/context.h"
#include "droid/content/looper.h"
#include "droid/data/coord_uri.h"
#include "droid/data/json.h"

namespace droid {

class KeyEvent;
class View;
struct Configuration;
struct GameControllerState;
struct LayoutParams;

// Saved state of an activity: a JSON object.
class Bundle {
 public:
  void put(const std::string& key, const Obj& value) { values.put(key, value); }
  JSONObject values;
};

// An activity request. Only a view of an http or https address is served.
class Intent {
 public:
  static const std::string ACTION_VIEW;

  Intent() = default;
  Intent(std::string action, Uri data) : action(std::move(action)), data(std::move(data)) {}

  std::string action;
  // Part of the failure message of a refused request; empty in every use.
  std::string type;
  Uri data;
  JSONObject extras;
  int flags = 0;
};

// Top-level views added by the game on their own windows (layer 2).
class ViewManager {
 public:
  struct Entry {
    std::shared_ptr<View> view;
    UiHost::Window* window = nullptr;
  };

  // A null view: IllegalArgumentException "view must not be null"; a view of
  // this manager: IllegalStateException "View has already been added to the
  // window manager."; the UI host's own checks may throw too. A gravity of 0
  // becomes top left (51).
  void addView(const std::shared_ptr<View>& v, const WindowManager::LayoutParams& lp);
  // IllegalArgumentException "View not attached to window manager" for a view
  // of another manager.
  void updateViewLayout(View* v, const WindowManager::LayoutParams& lp);
  void removeViewImmediate(View* v);

  std::vector<Entry> entries;
};

// Told of the configuration and memory changes of the activity it is
// registered with. Registration does not own it.
class ComponentCallbacks {
 public:
  virtual ~ComponentCallbacks() = default;
  virtual void onConfigurationChanged(Configuration& configuration) = 0;
  virtual void onLowMemory() = 0;
  virtual void onTrimMemory(int level);
};

class Activity : public Context {
 public:
  Activity();
  ~Activity() override;
  Activity(const Activity&) = delete;
  Activity& operator=(const Activity&) = delete;

  virtual void onCreate(Bundle* savedInstanceState);
  virtual void onStart();
  virtual void onResume();
  virtual void onPause();
  virtual void onStop();
  virtual void onDestroy();
  virtual void onSaveInstanceState(Bundle& outState);
  virtual void onConfigurationChanged(Configuration& configuration);
  // The base sets the finishing flag.
  virtual void onBackPressed();
  virtual void onWindowFocusChanged(bool hasFocus);
  virtual void onLowMemory();
  virtual void onTrimMemory(int level);
  virtual bool onKeyDown(int keyCode, KeyEvent& event);
  virtual void onController(const GameControllerState& state);
  virtual bool onKeyUp(int keyCode, KeyEvent& event);

  // Lifecycle steps, driven by the platform host.
  void performCreate(Bundle* savedInstanceState);
  void performResume();
  void performPause();
  void performDestroy();

  // The base of onConfigurationChanged, onLowMemory and onTrimMemory tells
  // every registered callback, in registration order (one that unregisters
  // a callback meanwhile keeps it from being told). A callback registered
  // twice is told twice; unregistering removes every entry of it.
  void registerComponentCallbacks(ComponentCallbacks* callbacks);
  void unregisterComponentCallbacks(ComponentCallbacks* callbacks);

  void finish() { finishing = true; }
  bool isFinishing() const { return finishing; }
  bool isDestroyed() const { return destroyed; }
  bool isResumed() const { return resumed; }

  void setContentView(std::shared_ptr<View> v);
  void setContentView(std::shared_ptr<View> v, std::shared_ptr<LayoutParams> lp);
  View* findViewById(int id);
  Window* getWindow() { return &window; }

  // On the main looper's thread runs r at once; elsewhere posts it there.
  void runOnUiThread(const Runnable& r);
  // Opens a view of an http or https address in the system's browser;
  // anything else throws UnsupportedOperationException.
  void startActivity(const Intent& intent);

  Window window;
  ViewManager viewManager;
  std::vector<int> reserved;
  std::vector<ComponentCallbacks*> componentCallbacks;
  bool finishing = false;
  bool destroyed = false;
  bool resumed = false;
  bool windowFocus = true;

 private:
  void addActivityWindow();
  void removeActivityWindow();
};

namespace t2 {

// Routes a key that no window consumed to the activity: onKeyDown/onKeyUp,
// and a back press (down without repeat, then up) to onBackPressed.
bool activityKey(Activity* a, KeyEvent& e);

}  // namespace t2

namespace detail {

// Opens an http or https address with the desktop's handler (xdg-open, no
// shell). Any other scheme is refused: false. The launch itself is not
// checked.
bool openWebAddress(const std::string& url);
// Test seam: replaces the launcher (null restores xdg-open).
void setWebLauncherForTesting(std::function<void(const std::string&)> launcher);

}  // namespace detail

}  // namespace droid
