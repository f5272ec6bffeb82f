// The program's client of the host: the framework's UI host and one activity.
// Input from the window becomes the framework's key and motion events for the
// UI host's dispatch; the surface, the frames and the activity's lifecycle
// follow the host.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace droid {
class Activity;
class KeyEvent;
class MotionEvent;
}  // namespace droid

namespace platform {

class ActivityClient : public Client {
 public:
  using Factory = std::function<std::shared_ptr<droid::Activity>()>;

  // The factory runs in start(), once the surface is ready.
  explicit ActivityClient(Factory factory);
  ~ActivityClient() override;

  // Creates the activity (an empty factory or a null activity fails), then
  // its create and resume steps. While the activity's window holds the
  // keep-screen-on flag (128) the screen saver stays off.
  void start() override;
  // The activity's onStop and destroy steps; the activity is released and
  // the screen saver allowed again.
  void stop() override;
  // The activity's pause step, then the pending preferences are written.
  void pause() override;
  void resume() override;
  bool finishing() const override;
  // The resources' display metrics and configuration, then the UI host's surface.
  void setSurfaceSize(int width, int height, float density) override;
  // The activity's onConfigurationChanged with the process configuration.
  void configurationChanged() override;
  bool needsFrame() const override;
  bool render(std::vector<droid::Rect>& damage) override;
  std::shared_ptr<droid::Bitmap> layer() const override;
  // The Escape key, which the key table gives as Back, is offered as Escape
  // first: to a dialog or popup over the activity alone, else through the
  // UI host to the activity. A press nothing takes as Escape goes on as Back
  // (it closes what is open, goes back a screen); its repeats and release
  // follow its press.
  void key(const KeyInput& key) override;
  void character(char32_t codePoint) override;
  void pointer(const PointerInput& pointer) override;
  void wheel(float x, float y, float steps) override;
  // onWindowFocusChanged, only when it differs from the activity's flag.
  void focus(bool hasFocus) override;
  void controller(const droid::GameControllerState& state) override;
  int pointerIconAt(float x, float y) const override;
  bool caretRect(droid::Rect& out) const override;

  droid::Activity* activity() const { return activity_.get(); }

 private:
  // Follows the activity window's keep-screen-on flag.
  void keepScreen();
  // Hands an Escape event to the window that has the keys; true when taken.
  static bool offerEscape(droid::KeyEvent& event);

  // How the Escape press that is down went: not at all, as Escape, as Back.
  enum class EscapePress { None, Escape, Back };
  EscapePress escape_ = EscapePress::None;

  Factory factory_;
  std::shared_ptr<droid::Activity> activity_;
  bool screenKept_ = false;
};

// The framework's events for the host's input.
droid::KeyEvent keyEventFor(const KeyInput& key);
droid::MotionEvent motionEventFor(const PointerInput& pointer);

// run() with the program's client over the activity that the factory makes.
int run(const std::vector<std::string>& args, const ActivityClient::Factory& factory);

}  // namespace platform
