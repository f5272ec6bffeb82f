// The host's window, loop and frame step on SDL.
#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <stdexcept>

#include "droid/content/assets.h"
#include "droid/content/context.h"
#include "droid/content/looper.h"
#include "droid/content/preferences.h"
#include "droid/content/soundpool.h"
#include "droid/content/support.h"
#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/system.h"
#include "platform/alsa_log.h"
#include "platform/controller.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/qa_pad.h"
#include "platform/util.h"
#include "render/opengl.h"
#include "render/vulkan.h"

namespace platform {

namespace {

std::int64_t nowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The display modes of the window's monitor, read on the UI thread and
// answered from this copy on any thread.
class DisplayModes : public droid::DisplayModeProvider {
 public:
  void refresh(SDL_Window* window) {
    int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (display < 0) display = 0;
    Mode current;
    bool have = false;
    SDL_DisplayMode m{};
    if (SDL_GetCurrentDisplayMode(display, &m) == 0) {
      current = Mode{m.w, m.h, m.refresh_rate};
      have = true;
    }
    std::vector<Mode> all;
    const int n = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < n; ++i)
      if (SDL_GetDisplayMode(display, i, &m) == 0) all.push_back(Mode{m.w, m.h, m.refresh_rate});
    std::lock_guard<std::mutex> lock(mutex_);
    current_ = current;
    haveCurrent_ = have;
    modes_ = std::move(all);
  }
  bool currentMode(Mode& out) override {
    std::lock_guard<std::mutex> lock(mutex_);
    out = current_;
    return haveCurrent_;
  }
  std::vector<Mode> modes() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return modes_;
  }

 private:
  std::mutex mutex_;
  Mode current_;
  bool haveCurrent_ = false;
  std::vector<Mode> modes_;
};

// The system clipboard through SDL (UI thread, while the video subsystem runs).
class Clipboard : public droid::ClipboardProvider {
 public:
  std::string getText() override {
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return {};
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
  }
  int setText(const std::string& text) override {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return -1;
    return SDL_SetClipboardText(text.c_str()) == 0 ? 0 : -1;
  }
};

struct Host {
  SDL_Window* window = nullptr;
  std::string title = "Orvek Devizu";
  bool fullscreen = false;
  SDL_Rect saved{};  // the windowed placement while full screen
  bool savedMaximized = false;
  std::atomic<SDL_Window*> sharedWindow{nullptr};  // `window` for other threads
  std::atomic<Uint32> wakeEvent{0};
  std::atomic<bool> wakePending{false};
  std::unique_ptr<render::Backend> backend;
  render::Extended* extended = nullptr;
  unsigned barTexture = 0;
  std::unique_ptr<Client> client;
  bool started = false, paused = false, focused = false;
  std::atomic<bool> quitRequested{false};
  std::atomic<int> exitCode{0};
  bool inPump = false;
  int surfaceWidth = 0, surfaceHeight = 0;
  float density = 1;
  bool surfaceChanged = true;
  bool configurationPending = false;
  std::int64_t configurationDueAt = 0;  // µs: the size has been still since then
  std::atomic<bool> frameRequested{true};
  bool presented = false;
  FrameSource* frameSource = nullptr;
  int frameRateLimit = 0;
  int monitorRate = 60;
  std::int64_t nextFrameAt = 0, retryAt = 0;
  int fps = 0, fpsFrames = 0;
  std::int64_t fpsWindowStart = 0;
  std::vector<float> quads;
  bool overBudget = false;  // the last frame's world was cut (logged once)
  std::shared_ptr<droid::Bitmap> layer;
  unsigned layerTexture = 0;
  int layerWidth = 0, layerHeight = 0;
  std::vector<droid::Rect> damage;
  Input input;
  Uint64 nextControllerPoll = 0;
  int cursor = 1000;
  std::array<SDL_Cursor*, 5> cursors{};
  int shownCursor = -1;
  droid::Rect imeCaret;
  droid::Rect imePlaced;
  bool imeHasCaret = false;
  std::shared_ptr<DisplayModes> displayModes;
  std::string qaDir;
  bool captureWanted = false;
  std::function<void(const std::string&, const std::string&)> captureCallback;
  std::int64_t qaShotInterval = 0, qaNextShot = 0, qaExitAt = 0;
  std::FILE* frameLog = nullptr;
  FrameStats stats;
  std::int64_t lastFrameStart = 0, logWindowStart = 0;
};

Host& S() {
  static Host host;
  return host;
}

// A start that cannot go on: the player's text on the standard error, the
// log's own line (English, as every line of the log) in the log.
void fatal(const std::string& text, const std::string& logged) {
  std::fprintf(stderr, "Orvek Devizu: %s\n", text.c_str());
  droid::Log::e("OrvekHost", logged);
}

// A failure that reached one of the host's boundaries: logged and handed to
// the application's failure sink; the loop goes on.
void failed(const char* where) {
  droid::detail::logFailure("OrvekHost", where, std::current_exception());
}

bool frameWanted() {
  Host& s = S();
  if (!s.backend || !s.started || s.input.minimized) return false;
  if (s.surfaceWidth <= 0 || s.surfaceHeight <= 0) return false;
  if (s.frameSource) return true;
  if (s.frameRequested.load() || s.surfaceChanged || s.captureWanted) return true;
  return s.client && s.client->needsFrame();
}

void readMonitorRate() {
  Host& s = S();
  if (s.displayModes) s.displayModes->refresh(s.window);
  const float rate = droid::detail::windowManagerService().getRefreshRate();
  s.monitorRate = std::max(1, static_cast<int>(std::lround(rate)));
}

// A window whose edge is dragged changes size many times; the activity hears
// of the new configuration once the size has been still this long (µs).
constexpr std::int64_t kConfigurationQuiet = 150000;

// The display's DPI / 96; 1 when SDL does not know it.
float displayDensity(int display) {
  float ddpi = 0;
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
    return ddpi / 96.0f;
  return 1.0f;
}

// Reads the drawable size and the display's density; a change hands the new
// surface to the client (once started) and makes the configuration pending.
void readSurface() {
  Host& s = S();
  int w = 0, h = 0;
  if (SDL_GetWindowFlags(s.window) & SDL_WINDOW_VULKAN)
    SDL_Vulkan_GetDrawableSize(s.window, &w, &h);
  else
    SDL_GL_GetDrawableSize(s.window, &w, &h);
  const float density = displayDensity(SDL_GetWindowDisplayIndex(s.window));
  if (w == s.surfaceWidth && h == s.surfaceHeight && density == s.density) return;
  s.surfaceWidth = w;
  s.surfaceHeight = h;
  s.density = density;
  s.surfaceChanged = true;
  s.frameRequested = true;
  if (s.started && s.client) {
    s.client->setSurfaceSize(w, h, density);
    s.configurationPending = true;
    s.configurationDueAt = nowUs() + kConfigurationQuiet;
  }
}

void deliverConfiguration() {
  Host& s = S();
  if (!s.configurationPending || !s.started || !s.client) return;
  if (nowUs() < s.configurationDueAt) return;
  s.configurationPending = false;
  try {
    s.client->configurationChanged();
  } catch (...) {
    failed("Configuration change");
  }
}

// Shows the system cursor of the pointer icon wanted at (x, y).
void updateCursor(float x, float y) {
  Host& s = S();
  int type = s.cursor;
  if (s.started && s.client) {
    const int wanted = s.client->pointerIconAt(x, y);
    if (wanted != 1000) type = wanted;
  }
  const SystemCursor c = cursorFor(type);
  const int index = static_cast<int>(c);
  if (index == s.shownCursor) return;
  s.shownCursor = index;
  if (c == SystemCursor::kHidden) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  static constexpr SDL_SystemCursor kSystem[5] = {
      SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND,
      SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_IBEAM};
  if (!s.cursors[index]) s.cursors[index] = SDL_CreateSystemCursor(kSystem[index]);
  if (s.cursors[index]) SDL_SetCursor(s.cursors[index]);
  SDL_ShowCursor(SDL_ENABLE);
}

// The cursor again at the pointer's place, when the pointer is over the window.
void refreshCursor() {
  Host& s = S();
  if (!s.window || SDL_GetMouseFocus() != s.window) return;
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  updateCursor(static_cast<float>(x), static_cast<float>(y));
}

// Places the input method's windows at the caret: the rectangle given by
// setImeCaret, else the focused text field's.
void positionIme(bool force) {
  Host& s = S();
  if (!s.window) return;
  droid::Rect caret = s.imeCaret;
  const bool given = !caret.isEmpty();
  bool has = given;
  if (!given && s.started && s.client) has = s.client->caretRect(caret);
  s.imeHasCaret = has;
  if (!has) return;
  if (!force && caret == s.imePlaced) return;
  s.imePlaced = caret;
  SDL_Rect r{caret.left, caret.top, caret.width(), caret.height()};
  SDL_SetTextInputRect(&r);
}

// The local time of one captured frame, shared by the files made from it.
struct CaptureTime {
  std::tm local{};
  int millis = 0;
};

CaptureTime captureTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  CaptureTime c;
  localtime_r(&t, &c.local);
  c.millis = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return c;
}

void writeCapture(const std::vector<std::uint8_t>& pixels, int w, int h, bool qa,
                  const CaptureTime& time) {
  Host& s = S();
  const std::tm& local = time.local;
  const int millis = time.millis;
  if (qa) {
    if (s.qaDir.empty()) return;
    try {
      detail::writePng(s.qaDir + "/" + qaCaptureName(local, millis, s.backend->api()),
                       pixels.data(), w, h);
    } catch (const std::exception& e) {
      droid::Log::e("OrvekQA", e.what());
    }
    return;
  }
  auto callback = std::move(s.captureCallback);
  s.captureCallback = nullptr;
  std::string path, error;
  try {
    // The Pictures folder itself is made when missing, as the system's
    // known-folder lookup does.
    const std::string pictures = detail::picturesDir();
    detail::makeFolder(pictures);
    const std::string folder = pictures + "/Orvek Devizu";
    detail::makeFolder(folder);
    path = folder + "/" + screenshotName(local);
    detail::writePng(path, pixels.data(), w, h);
  } catch (const std::exception& e) {
    path.clear();
    error = e.what();
  }
  if (callback) callback(path, error);
}

void produceFrame(std::int64_t start) {
  Host& s = S();
  const int w = s.surfaceWidth, h = s.surfaceHeight;
  s.frameRequested = false;
  s.quads.clear();
  int worldCount = 0;
  droid::Rect area;
  const std::int64_t worldStart = nowUs();
  if (s.frameSource) {
    area = s.frameSource->area();
    s.frameSource->frame(*s.backend, s.quads, w, h, droid::SystemClock::uptimeMillis());
    worldCount = static_cast<int>(s.quads.size() / 12);
    s.quads.resize(static_cast<std::size_t>(worldCount) * 12);  // whole records only
    // A world over the budget loses its last quads, never the whole frame;
    // the log says so when it starts.
    const int kept = keptWorldRecords(s.quads.data(), worldCount, kWorldQuadBudget);
    const bool over = kept < worldCount;
    if (over) {
      if (!s.overBudget)
        droid::Log::w("OrvekHost", "Frame over the geometry budget: " +
                                       std::to_string(worldCount - kept) + " world quads dropped.");
      s.quads.resize(static_cast<std::size_t>(kept) * 12);
      worldCount = kept;
    }
    s.overBudget = over;
  }
  const std::int64_t worldEnd = nowUs();
  for (const Box& b : worldBars(s.frameSource ? area : droid::Rect(), w, h))
    appendQuad(s.quads, s.barTexture, b, 1, 1);
  s.damage.clear();
  const bool repainted = s.client && s.client->render(s.damage);
  const std::int64_t uiEnd = nowUs();
  std::shared_ptr<droid::Bitmap> layer = s.client ? s.client->layer() : nullptr;
  if (layer) {
    const int lw = layer->getWidth(), lh = layer->getHeight();
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(layer->pixelsBGRA());
    if (layer == s.layer && lw == s.layerWidth && lh == s.layerHeight && s.layerTexture) {
      if (repainted)
        for (const droid::Rect& d : s.damage) {
          const Box c = clipDamage(d, lw, lh);
          if (c.width > 0)
            s.backend->update(s.layerTexture, pixels, layer->stride(), c.x, c.y, c.width, c.height);
        }
    } else if (lw > 0 && lh > 0 && pixels) {
      if (s.layerTexture) s.backend->release(s.layerTexture);
      s.layerTexture = 0;
      s.layerTexture = s.backend->texture(pixels, lw, lh, layer->stride());
      s.layer = layer;
      s.layerWidth = lw;
      s.layerHeight = lh;
    }
    if (s.layerTexture && s.layer == layer)
      appendQuad(s.quads, s.layerTexture, {0, 0, s.layerWidth, s.layerHeight},
                 static_cast<float>(s.layerWidth), static_cast<float>(s.layerHeight));
  }
  if (s.extended) {
    s.extended->setWorldClip(worldCount, area.left, area.top, area.width(), area.height());
    if (s.captureWanted) s.extended->requestCapture();
  }
  const std::int64_t uploadEnd = nowUs();
  bool drawn = false;
  try {
    drawn = s.backend->draw(s.quads.data(), static_cast<int>(s.quads.size() / 12), w, h,
                            s.surfaceChanged);
  } catch (const std::runtime_error&) {
    // A frame the presenter refuses (a broken character pair, a failed GPU
    // call) is logged and recorded; it is tried again one interval later.
    failed("Frame draw");
  }
  const std::int64_t drawEnd = nowUs();
  if (s.frameLog) {
    const std::int64_t parts[6] = {s.lastFrameStart ? start - s.lastFrameStart : 0,
                                   0,
                                   worldEnd - worldStart,
                                   uiEnd - worldEnd,
                                   uploadEnd - uiEnd,
                                   drawEnd - uploadEnd};
    for (int i = 0; i < 6; ++i) {
      if (i == 1) continue;  // the looper's share is added by the pump step
      s.stats.total[i] += parts[i];
      s.stats.max[i] = std::max(s.stats.max[i], parts[i]);
    }
    if (s.lastFrameStart && start - s.lastFrameStart > 20000) ++s.stats.late;
    s.lastFrameStart = start;
    ++s.stats.frames;
    if (s.logWindowStart == 0) {
      s.logWindowStart = drawEnd;
    } else if (drawEnd - s.logWindowStart > 999999) {
      s.stats.window = drawEnd - s.logWindowStart;
      s.stats.limit = s.frameRateLimit;
      s.stats.monitor = s.monitorRate;
      std::fputs(frameLogLine(s.stats).c_str(), s.frameLog);
      std::fflush(s.frameLog);
      s.stats = FrameStats{};
      s.logWindowStart = drawEnd;
    }
  }
  s.surfaceChanged = false;
  if (s.captureWanted && s.extended) {
    s.captureWanted = false;
    std::vector<std::uint8_t> pixels;
    int cw = 0, ch = 0;
    if (s.extended->takeCapture(pixels, cw, ch)) {
      const bool user = static_cast<bool>(s.captureCallback);
      const CaptureTime time = captureTime();
      if (!s.qaDir.empty()) writeCapture(pixels, cw, ch, true, time);
      if (user) writeCapture(pixels, cw, ch, false, time);
    } else if (s.captureCallback) {
      s.captureWanted = true;  // the user's capture waits for the next frame
    }
  }
  // Xvfb and many drivers do not pace presentation, so frames keep to a
  // deadline at the monitor's rate (or the lower limit asked for).
  s.nextFrameAt = nextFrameAt(s.frameRateLimit, s.monitorRate, start, s.nextFrameAt);
  if (drawn) {
    s.presented = true;
    ++s.fpsFrames;
    if (start - s.fpsWindowStart > 999999) {
      s.fps = static_cast<int>(static_cast<std::int64_t>(s.fpsFrames) * 1000000 /
                               (start - s.fpsWindowStart));
      s.fpsWindowStart = start;
      s.fpsFrames = 0;
    }
  } else {
    s.retryAt = start + frameInterval(s.frameRateLimit, s.monitorRate);
    s.frameRequested = true;
  }
}

// The due messages of the main looper; their time counts in the frame log.
void runLooper() {
  Host& s = S();
  const std::int64_t looperStart = nowUs();
  // The looper logs (and hands on) a failing entry itself and runs the rest.
  droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
  if (s.frameLog) {
    const std::int64_t d = nowUs() - looperStart;
    s.stats.total[1] += d;
    s.stats.max[1] = std::max(s.stats.max[1], d);
  }
}

// Keys, characters, buttons and touches: what a view may answer by posting
// work (a click runs from the looper, as on the platform the views follow).
bool userInput(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
      return true;
    default:
      return false;
  }
}

void pumpStep() {
  Host& s = S();
  const std::int64_t now = nowUs();
  if (s.qaShotInterval && now >= s.qaNextShot) {
    s.captureWanted = true;
    s.qaNextShot = now + s.qaShotInterval;
  }
  if (s.qaExitAt && now >= s.qaExitAt) s.quitRequested = true;
  runLooper();
  if (s.client && s.client->finishing()) s.quitRequested = true;
  if (s.quitRequested) return;
  if (frameWanted()) {
    const std::int64_t start = nowUs();
    if (s.surfaceChanged || start >= std::max(s.nextFrameAt, s.retryAt)) {
      try {
        produceFrame(start);
      } catch (...) {
        // The next frame is tried one interval later (never at once, which
        // would spin on a failure that repeats).
        s.surfaceChanged = false;
        s.frameRequested = true;
        s.retryAt = nowUs() + frameInterval(s.frameRateLimit, s.monitorRate);
        failed("Frame");
      }
      refreshCursor();
    }
  }
  positionIme(false);
}

void pump() {
  Host& s = S();
  if (s.inPump || s.quitRequested) return;
  s.inPump = true;
  try {
    pumpStep();
  } catch (...) {
    failed("Pump step");
  }
  s.inPump = false;
}

bool pollingControllers() {
  Host& s = S();
  return s.focused && s.started && !s.paused && s.client;
}

// Milliseconds until the next deadline; -1 when there is none.
int waitMillis() {
  Host& s = S();
  const std::int64_t now = nowUs();
  std::int64_t wait = -1;
  auto at = [&](std::int64_t ms) {
    ms = std::max<std::int64_t>(0, ms);
    wait = wait < 0 ? ms : std::min(wait, ms);
  };
  const long long due = droid::Looper::getMainLooper()->nextDue();
  if (due != INT64_MAX) at(due - droid::SystemClock::uptimeMillis());
  if (frameWanted()) {
    const std::int64_t t = std::max(s.nextFrameAt, s.retryAt);
    at(s.surfaceChanged || now >= t ? 0 : (t - now) / 1000);
  }
  if (s.qaShotInterval) at(s.qaNextShot - now < 1000 ? 0 : (s.qaNextShot - now) / 1000);
  if (s.qaExitAt) at(s.qaExitAt - now < 1000 ? 0 : (s.qaExitAt - now) / 1000);
  if (s.configurationPending)
    at(s.configurationDueAt - now < 1000 ? 0 : (s.configurationDueAt - now) / 1000);
  // Controllers are read every 16 ms while the window is active.
  if (pollingControllers())
    at(static_cast<std::int64_t>(s.nextControllerPoll) -
       static_cast<std::int64_t>(SDL_GetTicks64()));
  return wait < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(wait, 2147483647));
}

void forwardController(const droid::GameControllerState& state) {
  Host& s = S();
  if (s.client) s.client->controller(state);
}

void pauseClient() {
  Host& s = S();
  if (!s.started || !s.client || s.paused) return;
  s.paused = true;
  s.client->pause();
}

void handleWindow(const SDL_WindowEvent& e) {
  Host& s = S();
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      readSurface();
      s.frameRequested = true;
      return;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      // Another monitor: its rate and DPI.
      readMonitorRate();
      readSurface();
      s.frameRequested = true;
      return;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (s.input.minimized) return;
      s.input.minimized = true;
      if (s.started && s.client) cancelPointer(s.input, *s.client);
      pauseClient();
      return;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN: {
      const bool wasMinimized = s.input.minimized;
      s.input.minimized = false;
      readSurface();
      if (wasMinimized && s.started && s.client && s.paused) {
        s.paused = false;
        s.client->resume();
      }
      s.frameRequested = true;
      return;
    }
    case SDL_WINDOWEVENT_EXPOSED:
      s.frameRequested = true;
      return;
    case SDL_WINDOWEVENT_LEAVE:
      if (s.started && s.client) hoverExit(s.input, *s.client);
      return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
      const bool has = e.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      if (!has && s.started && s.client) {
        releaseKeys(s.input, *s.client);
        releaseControllers(forwardController);
      }
      if (has != s.focused) {
        s.focused = has;
        if (s.started && s.client) s.client->focus(has);
      }
      return;
    }
    default:
      return;
  }
}

void handle(const SDL_Event& e) {
  Host& s = S();
  if (e.type == s.wakeEvent.load()) {
    s.wakePending = false;
    return;
  }
  switch (e.type) {
    case SDL_QUIT:
      s.quitRequested = true;
      return;
    case SDL_WINDOWEVENT:
      handleWindow(e.window);
      return;
    case SDL_DISPLAYEVENT:
      readMonitorRate();
      return;
    case SDL_TEXTEDITING:
      if (s.started) positionIme(true);
      return;
    case SDL_KEYDOWN:
      if (e.key.keysym.scancode == SDL_SCANCODE_F4 && (e.key.keysym.mod & KMOD_ALT)) {
        // Alt+F4 closes the window where no window manager does it first.
        s.quitRequested = true;
        return;
      }
      if (e.key.keysym.scancode == SDL_SCANCODE_F12 && !s.qaDir.empty()) {
        // A QA capture of the next frame; the key is not delivered.
        s.captureWanted = true;
        return;
      }
      break;
    case SDL_KEYUP:
      if (e.key.keysym.scancode == SDL_SCANCODE_F12 && !s.qaDir.empty()) return;
      break;
    default:
      break;
  }
  if (!s.started || !s.client) return;
  // Input asks for no frame itself: what it changes, the UI host reports.
  dispatchInput(s.input, e, *s.client);
  if (e.type == SDL_MOUSEMOTION)
    updateCursor(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
}

void handleGuarded(const SDL_Event& e) {
  try {
    handle(e);
  } catch (...) {
    failed("Input");
  }
}

void shutdown() {
  Host& s = S();
  if (s.client) {
    try {
      pauseClient();
    } catch (...) {
      failed("Pause");
    }
    try {
      s.client->stop();
    } catch (...) {
      failed("Stop");
    }
    s.client.reset();
  }
  droid::detail::shutdownPreferences();
  droid::detail::shutdownAudio();
  closeQaPad();
  closeControllers();
  s.frameSource = nullptr;
  s.layer.reset();
  s.layerTexture = 0;
  s.backend.reset();
  s.extended = nullptr;
  for (SDL_Cursor*& c : s.cursors) {
    if (c) SDL_FreeCursor(c);
    c = nullptr;
  }
  s.shownCursor = -1;
  droid::detail::setClipboardProvider(nullptr);
  droid::detail::setDisplayModeProvider(nullptr);
  s.displayModes.reset();
  s.sharedWindow = nullptr;
  if (s.window) SDL_DestroyWindow(s.window);
  s.window = nullptr;
  if (s.frameLog) std::fclose(s.frameLog);
  s.frameLog = nullptr;
  s.wakeEvent = 0;
  s.started = false;
  s.paused = false;
  s.focused = false;
  s.input = Input{};  // a later run starts with no key or button held
  SDL_Quit();
}

}  // namespace

std::string installDir() { return droid::detail::installDir(); }

std::string dataDir() { return droid::detail::dataDir(); }

std::string missingInstallFile() { return missingInstallFile(installDir()); }

int run(const std::vector<std::string>& args,
        const std::function<std::unique_ptr<Client>()>& factory) {
  Host& s = S();
  // A run starts unlimited whatever an earlier run of the process asked for.
  s.frameRateLimit = 0;
  const Options options = parseOptions(args);
  const std::string missing = missingInstallFile();
  if (!missing.empty()) {
    fatal(missingInstallMessage(missing), "Incomplete install: missing " + missing);
    return 1;
  }
  droid::Looper::getMainLooper()->setWakeHook([] { detail::wake(); });
  // The screen may blank as usual; only an activity that keeps the screen on
  // holds the screen saver off (ActivityClient).
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Before SDL loads libasound for the first sound.
  routeAlsaMessages();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) !=
      0) {
    const std::string why = SDL_GetError();
    fatal("Não foi possível iniciar o SDL: " + why, "SDL could not start: " + why);
    return 1;
  }
  s.wakeEvent = SDL_RegisterEvents(1);
  s.qaDir = options.qaScreenshotDir;
  if (!s.qaDir.empty()) {
    try {
      detail::makeFolder(s.qaDir);
    } catch (const std::exception&) {
    }
  }
  const QaOptions qa = parseQaOptions(args);
  const std::int64_t now = nowUs();
  if (qa.shotInterval) {
    s.qaShotInterval = qa.shotInterval;
    s.qaNextShot = now + qa.shotInterval;
  }
  if (qa.exitAfter) s.qaExitAt = now + qa.exitAfter;
  if (!qa.frameLog.empty()) {
    // A new or emptied text file with the rights of every file the client
    // makes; a failed open leaves no log.
    const int fd = droid::detail::openPath(qa.frameLog, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd >= 0) {
      s.frameLog = ::fdopen(fd, "w");
      if (!s.frameLog) ::close(fd);
    }
  }

  std::string preference = "auto";
  if (options.renderer == 0) {
    try {
      preference = droid::detail::preferences("preferences").getString("renderer", "auto");
    } catch (const std::exception& e) {
      droid::Log::w("OrvekHost", e.what());
    }
  }
  const int renderer =
      chooseRenderer(options.renderer, preference, [] { return render::vulkanPresentable(); });
  const bool vulkan = renderer == 1;
  droid::Log::i("OrvekHost", vulkan ? "Renderer: Vulkan" : "Renderer: OpenGL 3.3");
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (vulkan) {
    flags |= SDL_WINDOW_VULKAN;
  } else {
    render::prepareOpenGLWindow();
    flags |= SDL_WINDOW_OPENGL;
  }
  if (options.maximized) flags |= SDL_WINDOW_MAXIMIZED;
  // The asked size at the display's density, at most the usable area, centred in it.
  const float systemDensity = displayDensity(0);
  int width = static_cast<int>(std::lround(options.width * static_cast<double>(systemDensity)));
  int height = static_cast<int>(std::lround(options.height * static_cast<double>(systemDensity)));
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    width = std::min(width, usable.w);
    height = std::min(height, usable.h);
    x = usable.x + (usable.w - width) / 2;
    y = usable.y + (usable.h - height) / 2;
  }
  s.window = SDL_CreateWindow(s.title.c_str(), x, y, width, height, flags);
  if (!s.window) {
    const std::string why = SDL_GetError();
    fatal("SDL_CreateWindow falhou (" + why + ")", "SDL_CreateWindow failed (" + why + ")");
    shutdown();
    return 1;
  }
  s.sharedWindow = s.window;
  s.displayModes = std::make_shared<DisplayModes>();
  droid::detail::setDisplayModeProvider(s.displayModes);
  droid::detail::setClipboardProvider(std::make_shared<Clipboard>());
  try {
    s.backend = vulkan ? render::createVulkan(s.window) : render::createOpenGL(s.window);
  } catch (const std::exception& e) {
    fatal(std::string("Não foi possível iniciar o renderizador ") +
              (vulkan ? "Vulkan" : "OpenGL 3.3") + ".\n\n" + e.what() +
              "\n\nPara escolher outro, inicie o Orvek Devizu com --opengl ou --vulkan.",
          std::string("The ") + (vulkan ? "Vulkan" : "OpenGL 3.3") +
              " renderer could not start: " + e.what());
    shutdown();
    return 1;
  }
  s.extended = dynamic_cast<render::Extended*>(s.backend.get());
  const std::uint8_t bar[4] = {0x20, 0x0E, 0x16, 0xFF};
  s.barTexture = s.backend->texture(bar, 1, 1, 4);
  s.fpsWindowStart = nowUs();
  readMonitorRate();
  SDL_PumpEvents();
  readSurface();
  try {
    droid::AssetManager assets(droid::detail::assets().root());
    droid::Typeface::initialize(assets);
    s.client = factory();
    if (!s.client) throw std::runtime_error("sem cliente");
    s.client->setSurfaceSize(s.surfaceWidth, s.surfaceHeight, s.density);
    s.started = true;
    s.client->start();
  } catch (const std::exception& e) {
    fatal(std::string("O Orvek Devizu não conseguiu iniciar.\n\n") + e.what(),
          std::string("The client could not start: ") + e.what());
    if (s.client) {
      // A half-started activity is still taken down in order.
      try {
        s.client->stop();
      } catch (...) {
      }
    }
    s.client.reset();
    shutdown();
    return 1;
  }
  // Typed characters always arrive; the input method's windows follow the caret.
  SDL_StartTextInput();
  // The activity hears whether the window starts out active (when that
  // differs from what it assumes).
  s.focused = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  try {
    s.client->focus(s.focused);
  } catch (...) {
    failed("Focus");
  }

  while (!s.quitRequested) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      handleGuarded(e);
      if (s.quitRequested) break;
      // What one input posted (a click) runs before the next input is seen,
      // also when a busy turn let several queue up: a click on a button and
      // the Enter typed after it keep their order.
      if (userInput(e) && s.started && !s.inPump) runLooper();
    }
    if (s.quitRequested) break;
    deliverConfiguration();
    pump();
    if (pollingControllers() && SDL_GetTicks64() >= s.nextControllerPoll) {
      s.nextControllerPoll = SDL_GetTicks64() + 16;
      try {
        stepQaPad();
        pollControllers(forwardController);
      } catch (...) {
        failed("Controllers");
      }
    }
    if (s.quitRequested) break;
    const int wait = waitMillis();
    if (wait == 0) continue;
    if (SDL_WaitEventTimeout(&e, wait < 0 ? -1 : wait) == 1) handleGuarded(e);
  }
  shutdown();
  // The code in force once everything is down (the activity's last steps
  // may still give one).
  const int code = s.exitCode;
  s.quitRequested = false;
  s.exitCode = 0;
  return code;
}

void requestFrame() {
  S().frameRequested = true;
  detail::wake();
}

void quit(int exitCode) {
  S().exitCode = exitCode;
  S().quitRequested = true;
  detail::wake();
}

void setFrameSource(FrameSource* source) {
  S().frameSource = source;
  S().nextFrameAt = 0;
  requestFrame();
}

void setFrameRate(int fps) {
  S().frameRateLimit = std::max(0, fps);
  requestFrame();
}

int measuredFps() { return S().fps; }

void toggleFullscreen() {
  Host& s = S();
  if (!s.window) return;
  if (!s.fullscreen) {
    // The placement to come back to: not every window manager (or none at
    // all) restores it by itself.
    SDL_GetWindowPosition(s.window, &s.saved.x, &s.saved.y);
    SDL_GetWindowSize(s.window, &s.saved.w, &s.saved.h);
    s.savedMaximized = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_MAXIMIZED) != 0;
  }
  const Uint32 mode = s.fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (SDL_SetWindowFullscreen(s.window, mode) != 0) {
    droid::Log::w("OrvekHost", std::string("Fullscreen: ") + SDL_GetError());
    return;
  }
  s.fullscreen = !s.fullscreen;
  if (!s.fullscreen) {
    if (s.savedMaximized) {
      SDL_MaximizeWindow(s.window);
    } else {
      SDL_SetWindowSize(s.window, s.saved.w, s.saved.h);
      SDL_SetWindowPosition(s.window, s.saved.x, s.saved.y);
    }
  }
  requestFrame();
}

void captureScreen(std::function<void(const std::string&, const std::string&)> callback) {
  Host& s = S();
  if (s.captureCallback) return;  // the waiting request stays
  s.captureCallback = std::move(callback);
  s.captureWanted = true;
  requestFrame();
}

void setImeCaret(const droid::Rect& caret) {
  S().imeCaret = caret;
  positionIme(true);
}

void setCursor(int type) {
  S().cursor = type;
  refreshCursor();
}

void setWindowTitle(const std::string& title) {
  Host& s = S();
  s.title = title;
  if (s.window) SDL_SetWindowTitle(s.window, title.c_str());
}

render::Backend* backend() { return S().backend.get(); }

std::string rendererApi() {
  Host& s = S();
  return s.backend ? s.backend->api() : "";
}

std::string rendererDevice() {
  Host& s = S();
  return s.backend ? s.backend->deviceName() : "";
}

namespace detail {
void wake() {
  Host& s = S();
  const Uint32 type = s.wakeEvent.load();
  if (!type || type == static_cast<Uint32>(-1)) return;
  if (s.wakePending.exchange(true)) return;
  SDL_Event e{};
  e.type = type;
  if (SDL_PushEvent(&e) != 1) s.wakePending = false;
}

SDL_Window* window() { return S().sharedWindow.load(); }
}  // namespace detail

}  // namespace platform
