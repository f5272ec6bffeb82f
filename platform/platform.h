// The host: command line, window, frame assembly and the QA outputs.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "droid/graphics/geometry.h"

namespace platform {

// What the command line asks of the host.
struct Options {
  int renderer = 0;  // 0 automatic, 1 Vulkan, 2 OpenGL
  int width = 1280;
  int height = 720;
  bool maximized = true;
  std::string qaScreenshotDir;
};

// Reads "--vulkan", "--opengl", "--qa-screenshot=<folder>" and
// "--window=<w>x<h>" (both above 0); a later argument overrides an earlier
// one, anything else is ignored. `args` excludes the program name.
Options parseOptions(const std::vector<std::string>& args);

// The QA options, in microseconds (0 = off) and the frame log path (empty = none).
struct QaOptions {
  std::int64_t shotInterval = 0;
  std::int64_t exitAfter = 0;
  std::string frameLog;
};
QaOptions parseQaOptions(const std::vector<std::string>& args);

// The options the client knows, one a line, for "--help".
std::string usage();
// Checks the command line before anything starts. -1: every argument is an
// option the client knows, go on. 0: "--help" or "-h" asked for the options,
// which `output` then holds. 2: `output` names the first unknown argument and
// how to see the options. `args` excludes the program name.
int checkCommandLine(const std::vector<std::string>& args, std::string& output);

// The presenter to make: 1 Vulkan, 2 OpenGL. The command line decides first,
// then the "renderer" preference ("vulkan" or "opengl", any case); anything
// else asks the probe.
int chooseRenderer(int optionRenderer, const std::string& preference,
                   const std::function<bool()>& vulkanPresentable);

// A host quad's rectangle, in window pixels.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

// The background bars that cover the window outside the world area (or the
// whole window when the area is empty).
std::vector<Box> worldBars(const droid::Rect& area, int width, int height);

// A damage rectangle clipped to a width x height layer; empty when nothing is left.
Box clipDamage(const droid::Rect& damage, int width, int height);

// Appends one host quad (alpha 1, no flags) to the frame's records.
void appendQuad(std::vector<float>& quads, unsigned texture, const Box& box, float sourceWidth,
                float sourceHeight);

// "orvek-YYYYMMDD-hhmmss.png" and "orvek-YYYYMMDD-hhmmss-mmm-<api>.png" from a local time.
std::string screenshotName(const std::tm& local);
std::string qaCaptureName(const std::tm& local, int millis, const char* api);

// One frame-log line (with its line feed) from one window of frames.
struct FrameStats {
  int frames = 0, late = 0, limit = 0, monitor = 0;
  std::int64_t window = 0;  // µs
  // Totals and maxima in µs of gap, looper, world, ui, upload, draw.
  std::int64_t total[6] = {}, max[6] = {};
};
std::string frameLogLine(const FrameStats& stats);

}  // namespace platform

#include <functional>
#include <memory>

#include "droid/content/game_controller.h"

namespace droid {
class Bitmap;
}
namespace render {
class Backend;
}
struct SDL_Window;

namespace platform {

// The world's frame producer, called once per frame on the UI thread.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Appends the world's quad records to `quads` (emptied by the host).
  virtual void frame(render::Backend& backend, std::vector<float>& quads, int width, int height,
                     long long uptime) = 0;
  // The world's rectangle in window pixels.
  virtual droid::Rect area() const = 0;
};

// One key transition as the host reports it: Android key code, the virtual-key
// code the views take as scan code, how often a held key has repeated, and the
// key's character (the layout's unshifted character, a letter in the case that
// Shift and Caps Lock give; 0 for a key without one).
struct KeyInput {
  bool down = false;
  int keyCode = 0;
  int scanCode = 0;
  int repeat = 0;
  int meta = 0;  // Android meta state of Shift (1), Alt (2), Ctrl (0x1000)
  int character = 0;
  long long eventTime = 0;  // uptime ms
};

// A mouse transition: action 0 down, 1 up, 2 move, 3 cancel, 7 hover move,
// 10 hover exit (the framework's MotionEvent actions); button 1 left, 2 right,
// set on down and move only.
struct PointerInput {
  int action = 0;
  float x = 0, y = 0;
  int button = 0;
  int meta = 0;
  long long downTime = 0;
  long long eventTime = 0;
};

// What the host drives on the UI thread: the UI host (surface, compositing,
// input dispatch) together with the current activity. The host itself knows
// nothing of windows and views; ActivityClient (platform/ui_client.h) is the
// program's client.
class Client {
 public:
  virtual ~Client() = default;
  // Creates and resumes the activity (may throw: start-up then fails).
  virtual void start() = 0;
  // Stops and destroys the activity; the host has paused it first.
  virtual void stop() = 0;
  // Pauses the activity and writes the pending preferences.
  virtual void pause() = 0;
  virtual void resume() = 0;
  // The activity asked to finish: the loop ends.
  virtual bool finishing() const = 0;
  // The surface was made or changed size or density.
  virtual void setSurfaceSize(int width, int height, float density) = 0;
  // The activity hears of the configuration the last setSurfaceSize made.
  virtual void configurationChanged() {}
  virtual bool needsFrame() const = 0;
  // Repaints the dirty areas into the layer; appends them to `damage`.
  virtual bool render(std::vector<droid::Rect>& damage) = 0;
  // The surface bitmap (premultiplied BGRA), or null.
  virtual std::shared_ptr<droid::Bitmap> layer() const = 0;
  virtual void key(const KeyInput& key) = 0;
  virtual void character(char32_t codePoint) = 0;
  virtual void pointer(const PointerInput& pointer) = 0;
  virtual void wheel(float x, float y, float steps) = 0;
  // The window gained or lost activation.
  virtual void focus(bool hasFocus) = 0;
  virtual void controller(const droid::GameControllerState& state) = 0;
  // The pointer icon type wanted at a surface position; 1000 when the UI has
  // no preference.
  virtual int pointerIconAt(float, float) const { return 1000; }
  // The surface rectangle of the focused text field's caret, when one shows.
  virtual bool caretRect(droid::Rect&) const { return false; }
};

// Starts the host: installation check, window, presenter, typefaces, the
// client from the factory, then the loop until the window is closed, quit() is
// called, the client finishes or the QA exit time comes. Returns the exit code
// (1 when start-up fails, with the reason on standard error). `args` excludes
// the program name.
int run(const std::vector<std::string>& args,
        const std::function<std::unique_ptr<Client>()>& factory);

// The required installation files, relative to the installation folder.
inline constexpr const char* kInstallFiles[4] = {
    "assets/i18n/main.json", "assets/fonts/Roboto-400.ttf", "assets/ui/window.webp",
    "res/drawable/panel.9.png"};
// The first required file missing from the folder, as listed; empty when all
// are there.
std::string missingInstallFile(const std::string& folder);
std::string missingInstallFile();
// The start-up message for a missing installation file.
std::string missingInstallMessage(const std::string& file);
// The folder of the executable (where "assets" and "res" lie). Any thread.
std::string installDir();
// The data folder, created when missing; std::runtime_error when it cannot be
// had (the next call tries again). Any thread.
std::string dataDir();

// Any thread.
void requestFrame();
void quit(int exitCode);
// UI thread.
void setFrameSource(FrameSource* source);
// Frames per second asked for; 0 (or less) means the monitor's rate.
void setFrameRate(int fps);
int measuredFps();
// Switches between borderless full screen on the window's display and the
// earlier placement.
void toggleFullscreen();
// Asks for a screenshot of the next drawn frame into the Pictures folder;
// the callback gets (path, error).
void captureScreen(std::function<void(const std::string&, const std::string&)> callback);
// Where the input method's windows go (an empty rectangle: at the caret the UI
// reports).
void setImeCaret(const droid::Rect& caret);
// The pointer icon type shown wherever the UI has no preference of its own.
void setCursor(int type);
void setWindowTitle(const std::string& title);
// The presenter (null before it exists and after shut-down), its API and
// device names (empty without one).
render::Backend* backend();
std::string rendererApi();
std::string rendererDevice();
// Opens an http or https address with the desktop's handler (the
// framework's launcher, xdg-open without a shell); anything else is refused
// with false.
bool openUrl(const std::string& url);

// Pure pieces of the host, kept apart for their tests.

// The most world quads a frame keeps: the presenters' vertex budget less the
// host's own quads (at most four bars and the UI layer).
inline constexpr int kWorldQuadBudget = 30000 - 5;
// How many of the world's leading records a frame keeps within `budget`
// quads: all of them when they fit, else the most that end on a whole quad
// (a skewed quad and its second record stay together).
int keptWorldRecords(const float* quads, int count, int budget);

// The system cursor of a pointer icon type.
enum class SystemCursor { kHidden, kArrow, kHand, kCrosshair, kText };
SystemCursor cursorFor(int pointerIcon);

// The next frame's earliest start: the rate is the limit when it is 1 or more
// and below the monitor's rate, else the monitor's rate; frames keep a steady
// cadence, and a frame that starts more than one interval late restarts it.
std::int64_t nextFrameAt(int limit, int monitorRate, std::int64_t frameStart,
                         std::int64_t previous);
// 1,000,000 / the pacing rate above, in µs.
std::int64_t frameInterval(int limit, int monitorRate);

// The character of a key: an SDL key symbol (the layout's unshifted
// character, SDLK_a..SDLK_z for letters) with Shift and Caps Lock; 0 for keys
// without a character (Delete included).
int keyCharacter(int sym, bool shift, bool capsLock);

namespace detail {
// Wakes the loop from any thread (coalesced into one SDL event).
void wake();
// The main window, null before it exists and after shut-down.
SDL_Window* window();
}  // namespace detail

}  // namespace platform
