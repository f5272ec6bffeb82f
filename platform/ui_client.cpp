/*
 * Passes the host's calls on to the UI host, the activity or both. Its own state is small: the
 * activity, whether the screen saver is held off, and how the current Escape press went. Before
 * start and after stop the calls meant for the activity do nothing, while input and frames still
 * go to the UI host. Key and pointer input is first turned into framework events; Escape takes a
 * longer path, since it arrives as Back and one press may be sent twice.
 */
#include "platform/ui_client.h"

#include <functional>
#include <memory>
#include <stdexcept>

#include "droid/app/activity.h"
#include "droid/app/ui_host.h"
#include "droid/content/preferences.h"
#include "droid/content/resources.h"
#include "droid/graphics/bitmap.h"
#include "droid/view/view_misc.h"
#include "platform/util.h"

namespace platform {

droid::KeyEvent keyEventFor(const KeyInput& k) {
  droid::KeyEvent e;
  e.action = k.down ? droid::KeyEvent::ACTION_DOWN : droid::KeyEvent::ACTION_UP;
  e.keyCode = k.keyCode;
  // A release carries a repeat count of 0, whatever the input holds.
  e.repeatCount = k.down ? k.repeat : 0;
  e.metaState = k.meta;
  e.character = k.character;
  e.scanCode = k.scanCode;
  e.eventTime = k.eventTime;
  return e;
}

droid::MotionEvent motionEventFor(const PointerInput& p) {
  droid::MotionEvent e;
  e.action = p.action;
  // The held button shows on down and move only.
  e.buttonState =
      (p.action == droid::MotionEvent::ACTION_DOWN || p.action == droid::MotionEvent::ACTION_MOVE)
          ? p.button
          : 0;
  e.metaState = p.meta;
  e.pointers.push_back({0, p.x, p.y, droid::MotionEvent::TOOL_TYPE_MOUSE});
  e.eventTime = p.eventTime;
  e.downTime = p.downTime;
  return e;
}

ActivityClient::ActivityClient(Factory factory) : factory_(std::move(factory)) {}

ActivityClient::~ActivityClient() = default;

void ActivityClient::start() {
  activity_ = factory_();  // an empty factory throws std::bad_function_call
  if (!activity_) throw std::runtime_error("A fábrica não criou a atividade.");
  activity_->performCreate(nullptr);
  activity_->performResume();
  keepScreen();
}

void ActivityClient::keepScreen() {
  constexpr int FLAG_KEEP_SCREEN_ON = 128;
  const bool wanted =
      activity_ && (activity_->getWindow()->getAttributes().flags & FLAG_KEEP_SCREEN_ON) != 0;
  // The screen saver is touched only when the wanted state changes. Without an activity the wanted
  // state is false.
  if (wanted == screenKept_) return;
  screenKept_ = wanted;
  detail::keepScreenOn(wanted);
}

void ActivityClient::stop() {
  if (!activity_) return;
  // The move empties activity_ before the callbacks run, so a call that comes back into this
  // client meanwhile finds no activity, and a second stop returns at once. The local pointer keeps
  // the activity alive until its destroy step is done.
  std::shared_ptr<droid::Activity> activity = std::move(activity_);
  activity->onStop();
  activity->performDestroy();
  if (screenKept_) {
    screenKept_ = false;
    detail::keepScreenOn(false);
  }
}

void ActivityClient::pause() {
  if (activity_) activity_->performPause();
  // Comes after the pause step, so that preferences the activity changes there are written too; it
  // runs even without an activity.
  droid::detail::flushPreferences();
}

void ActivityClient::resume() {
  if (activity_) activity_->performResume();
  keepScreen();
}

bool ActivityClient::finishing() const { return activity_ && activity_->finishing; }

void ActivityClient::setSurfaceSize(int width, int height, float density) {
  droid::detail::resources().setSurface(width, height, density);
  droid::UiHost::get()->setSurfaceSize(width, height, density);
}

void ActivityClient::configurationChanged() {
  if (!activity_) return;
  droid::Configuration configuration = droid::detail::resources().getConfiguration();
  activity_->onConfigurationChanged(configuration);
}

bool ActivityClient::needsFrame() const { return droid::UiHost::get()->needsFrame(); }

bool ActivityClient::render(std::vector<droid::Rect>& damage) {
  return droid::UiHost::get()->render(damage);
}

std::shared_ptr<droid::Bitmap> ActivityClient::layer() const {
  return droid::UiHost::get()->layer();
}

void ActivityClient::key(const KeyInput& k) {
  constexpr int kEscapeVirtualKey = 27;
  droid::KeyEvent e = keyEventFor(k);
  droid::UiHost* host = droid::UiHost::get();
  // Only scan code 27 that arrives as Back goes the longer way. Back from another key, or 27 with
  // another key code, goes straight to the host.
  if (k.scanCode != kEscapeVirtualKey || k.keyCode != droid::KeyEvent::KEYCODE_BACK) {
    host->dispatchKey(e);
    return;
  }
  // The press decides for its repeats and release. If a dialog leaves Escape alone, offerEscape
  // gives false, escape_ becomes Back and the event is sent again as Back; the repeats and the
  // release then go out as Back only. A repeat that finds escape_ at None, as when its press was
  // never seen here, decides like a press.
  if (k.down && (k.repeat == 0 || escape_ == EscapePress::None)) {
    e.keyCode = droid::KeyEvent::KEYCODE_ESCAPE;
    escape_ = offerEscape(e) ? EscapePress::Escape : EscapePress::Back;
    if (escape_ == EscapePress::Back) {
      e.keyCode = droid::KeyEvent::KEYCODE_BACK;
      host->dispatchKey(e);
    }
    return;
  }
  if (escape_ == EscapePress::Escape) {
    e.keyCode = droid::KeyEvent::KEYCODE_ESCAPE;
    offerEscape(e);
  } else {
    // As Back, also a release whose press came before the activity.
    host->dispatchKey(e);
  }
  // Cleared only after the release is sent, because the release still needs the result of its
  // press.
  if (!k.down) escape_ = EscapePress::None;
}

bool ActivityClient::offerEscape(droid::KeyEvent& e) {
  droid::UiHost* host = droid::UiHost::get();
  droid::UiHost::Window* window = host->keyWindow();
  // A window over the activity's own takes Escape alone: what it leaves of
  // it closes it as Back, before the game's keys see it.
  if (window && window->attached && window->owner == nullptr) {
    if (window->keyHandler) {
      // The handler is copied because it may close its window, and with it the stored function,
      // while it is still running. The decor below is held by its own pointer for the same reason.
      const std::function<bool(droid::KeyEvent&)> handler = window->keyHandler;
      return handler(e);
    }
    const std::shared_ptr<droid::View> decor = window->decor;
    return decor && decor->dispatchKeyEvent(e);
  }
  return host->dispatchKey(e);
}

void ActivityClient::character(char32_t codePoint) {
  droid::UiHost::get()->dispatchChar(codePoint);
}

void ActivityClient::pointer(const PointerInput& p) {
  droid::MotionEvent e = motionEventFor(p);
  droid::UiHost::get()->dispatchMotion(e);
}

void ActivityClient::wheel(float x, float y, float steps) {
  droid::UiHost::get()->dispatchWheel(x, y, steps);
}

void ActivityClient::focus(bool hasFocus) {
  if (!activity_ || activity_->windowFocus == hasFocus) return;
  activity_->windowFocus = hasFocus;
  activity_->onWindowFocusChanged(hasFocus);
}

void ActivityClient::controller(const droid::GameControllerState& state) {
  if (activity_) activity_->onController(state);
}

int ActivityClient::pointerIconAt(float x, float y) const {
  return droid::UiHost::get()->pointerIconAt(x, y);
}

bool ActivityClient::caretRect(droid::Rect& out) const {
  return droid::UiHost::get()->caretRect(out);
}

bool openUrl(const std::string& url) { return droid::detail::openWebAddress(url); }

int run(const std::vector<std::string>& args, const ActivityClient::Factory& factory) {
  return run(args, std::function<std::unique_ptr<Client>()>(
                       [&factory] { return std::make_unique<ActivityClient>(factory); }));
}

}  // namespace platform
