// The host's window, loop and frame step on SDL.
#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "droid/app/looper.h"
#include "droid/app/preferences.h"
#include "droid/graphics/bitmap.h"
#include "droid/lang/system.h"
#include "platform/controller.h"
#include "platform/input.h"
#include "platform/platform.h"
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

struct Host {
  SDL_Window* window = nullptr;
  Uint32 wakeEvent = 0;
  std::atomic<bool> wakePending{false};
  std::unique_ptr<render::Backend> backend;
  render::Extended* extended = nullptr;
  unsigned barTexture = 0;
  std::unique_ptr<Client> client;
  bool started = false, paused = false, focused = false;
  std::atomic<bool> quitRequested{false};
  std::atomic<int> exitCode{0};
  int surfaceWidth = 0, surfaceHeight = 0;
  float density = 1;
  bool surfaceChanged = true;
  std::atomic<bool> frameRequested{true};
  FrameSource* frameSource = nullptr;
  int monitorRate = 60;
  std::int64_t nextFrameAt = 0, retryAt = 0;
  int fps = 0, fpsFrames = 0;
  std::int64_t fpsWindowStart = 0;
  std::vector<float> quads;
  std::shared_ptr<droid::Bitmap> layer;
  unsigned layerTexture = 0;
  int layerWidth = 0, layerHeight = 0;
  std::vector<droid::Rect> damage;
  Input input;
  Uint64 nextControllerPoll = 0;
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

void fatal(const std::string& text) {
  std::fprintf(stderr, "Orvek Devizu: %s\n", text.c_str());
  droid::Log::e("OrvekHost", text);
}

bool frameWanted() {
  Host& s = S();
  return s.started && !s.input.minimized &&
         (s.frameRequested.load() || s.surfaceChanged || !s.client || s.client->needsFrame() ||
          s.frameSource != nullptr);
}

void readSurface() {
  Host& s = S();
  int w = 0, h = 0;
  if (SDL_GetWindowFlags(s.window) & SDL_WINDOW_VULKAN)
    SDL_Vulkan_GetDrawableSize(s.window, &w, &h);
  else
    SDL_GL_GetDrawableSize(s.window, &w, &h);
  if (w != s.surfaceWidth || h != s.surfaceHeight) s.surfaceChanged = true;
  s.surfaceWidth = w;
  s.surfaceHeight = h;
  float ddpi = 0;
  const int display = SDL_GetWindowDisplayIndex(s.window);
  s.density = (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
                  ? ddpi / 96.0f
                  : 1.0f;
  SDL_DisplayMode mode{};
  s.monitorRate =
      (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
          ? mode.refresh_rate
          : 60;
}

void writeCapture(const std::vector<std::uint8_t>& pixels, int w, int h, bool qa) {
  Host& s = S();
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const int millis = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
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
    const std::string folder = detail::picturesDir() + "/Orvek Devizu";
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
  s.quads.clear();
  int worldCount = 0;
  droid::Rect area;
  const std::int64_t worldStart = nowUs();
  if (s.frameSource) {
    area = s.frameSource->area();
    s.frameSource->frame(*s.backend, s.quads, w, h, droid::SystemClock::uptimeMillis());
    worldCount = static_cast<int>(s.quads.size() / 12);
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
    } else if (lw > 0 && lh > 0) {
      const unsigned id = s.backend->texture(pixels, lw, lh, layer->stride());
      if (s.layerTexture) s.backend->release(s.layerTexture);
      s.layerTexture = id;
      s.layer = layer;
      s.layerWidth = lw;
      s.layerHeight = lh;
    }
    if (s.layerTexture)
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
  } catch (const std::runtime_error& e) {
    // A frame over the geometry budget (or a broken character pair) is
    // dropped with a log line; the next frame runs.
    droid::Log::w("OrvekHost", std::string("Quadro descartado: ") + e.what());
  }
  const std::int64_t drawEnd = nowUs();
  const std::int64_t interval = 1000000 / std::max(1, s.monitorRate);
  if (drawn) {
    s.surfaceChanged = false;
    s.frameRequested = false;
    s.nextFrameAt = std::max(start + interval, drawEnd - interval / 2);
    ++s.fpsFrames;
    if (start - s.fpsWindowStart > 999999) {
      s.fps = static_cast<int>(static_cast<std::int64_t>(s.fpsFrames) * 1000000 /
                               (start - s.fpsWindowStart));
      s.fpsWindowStart = start;
      s.fpsFrames = 0;
    }
  } else {
    s.retryAt = drawEnd + interval;
  }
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
    ++s.stats.frames;
    if (s.logWindowStart == 0) {
      s.logWindowStart = drawEnd;
    } else if (drawEnd - s.logWindowStart > 999999) {
      s.stats.window = drawEnd - s.logWindowStart;
      s.stats.monitor = s.monitorRate;
      std::fputs(frameLogLine(s.stats).c_str(), s.frameLog);
      std::fflush(s.frameLog);
      s.stats = FrameStats{};
      s.logWindowStart = drawEnd;
    }
  }
  s.lastFrameStart = start;
  if (s.captureWanted && s.extended) {
    std::vector<std::uint8_t> pixels;
    int cw = 0, ch = 0;
    if (s.extended->takeCapture(pixels, cw, ch)) {
      s.captureWanted = false;
      const bool user = static_cast<bool>(s.captureCallback);
      writeCapture(pixels, cw, ch, !user);
      if (user && !s.qaDir.empty()) writeCapture(pixels, cw, ch, true);
    }
  }
}

void pump() {
  Host& s = S();
  const std::int64_t now = nowUs();
  if (s.qaExitAt && now >= s.qaExitAt) {
    s.quitRequested = true;
    return;
  }
  if (s.qaShotInterval && now >= s.qaNextShot) {
    s.captureWanted = true;
    s.qaNextShot = now + s.qaShotInterval;
    s.frameRequested = true;
  }
  const std::int64_t looperStart = nowUs();
  try {
    droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
  } catch (const std::exception& e) {
    droid::Log::e("OrvekHost", std::string("Falha no passo do laço: ") + e.what());
  }
  if (s.frameLog) {
    const std::int64_t d = nowUs() - looperStart;
    s.stats.total[1] += d;
    s.stats.max[1] = std::max(s.stats.max[1], d);
  }
  if (s.client && s.client->finishing()) {
    s.quitRequested = true;
    return;
  }
  if (!s.backend || !frameWanted()) return;
  const std::int64_t start = nowUs();
  if (!s.surfaceChanged && start < std::max(s.nextFrameAt, s.retryAt)) return;
  try {
    produceFrame(start);
  } catch (const std::exception& e) {
    droid::Log::e("OrvekHost", std::string("Falha no quadro: ") + e.what());
    s.retryAt = nowUs() + 1000000 / std::max(1, s.monitorRate);
  }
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
  if (s.backend && frameWanted()) {
    const std::int64_t t = std::max(s.nextFrameAt, s.retryAt);
    at(s.surfaceChanged || now >= t ? 0 : (t - now) / 1000);
  }
  if (s.qaShotInterval) at(s.qaNextShot - now < 1000 ? 0 : (s.qaNextShot - now) / 1000);
  if (s.qaExitAt) at(s.qaExitAt - now < 1000 ? 0 : (s.qaExitAt - now) / 1000);
  // Controllers are read every 16 ms while the window is active.
  if (s.focused && s.started) at(16);
  return wait < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(wait, 2147483647));
}

void handle(const SDL_Event& e) {
  Host& s = S();
  if (e.type == s.wakeEvent) {
    s.wakePending = false;
    return;
  }
  switch (e.type) {
    case SDL_QUIT:
      s.quitRequested = true;
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          readSurface();
          if (s.started && s.client && s.surfaceWidth > 0 && s.surfaceHeight > 0)
            s.client->setSurfaceSize(s.surfaceWidth, s.surfaceHeight, s.density);
          s.frameRequested = true;
          return;
        case SDL_WINDOWEVENT_MINIMIZED:
          s.input.minimized = true;
          if (s.started && s.client && !s.paused) {
            s.paused = true;
            s.client->pause();
          }
          return;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          s.input.minimized = false;
          if (s.started && s.client && s.paused) {
            s.paused = false;
            s.client->resume();
          }
          readSurface();
          s.frameRequested = true;
          return;
        case SDL_WINDOWEVENT_EXPOSED:
          s.frameRequested = true;
          return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
          const bool has = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          if (!has && s.started && s.client) {
            releaseKeys(s.input, *s.client);
            releaseControllers(
                [&](const droid::GameControllerState& st) { s.client->controller(st); });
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
    default:
      if (s.started && s.client) {
        if (dispatchInput(s.input, e, *s.client)) s.frameRequested = true;
      }
      return;
  }
}

void shutdown() {
  Host& s = S();
  if (s.client) {
    try {
      s.client->stop();
    } catch (const std::exception& e) {
      droid::Log::e("OrvekHost", e.what());
    }
    s.client.reset();
  }
  droid::detail::shutdownPreferences();
  closeControllers();
  s.frameSource = nullptr;
  s.layer.reset();
  s.layerTexture = 0;
  s.backend.reset();
  s.extended = nullptr;
  if (s.window) SDL_DestroyWindow(s.window);
  s.window = nullptr;
  if (s.frameLog) std::fclose(s.frameLog);
  s.frameLog = nullptr;
  s.started = false;
  SDL_Quit();
}

}  // namespace

int run(const std::vector<std::string>& args,
        const std::function<std::unique_ptr<Client>()>& factory) {
  Host& s = S();
  const Options options = parseOptions(args);
  droid::Looper::getMainLooper()->setWakeHook([] { detail::wake(); });
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) !=
      0) {
    fatal(std::string("Não foi possível iniciar o SDL: ") + SDL_GetError());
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
  if (!qa.frameLog.empty()) s.frameLog = std::fopen(qa.frameLog.c_str(), "w");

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
  droid::Log::i("OrvekHost", vulkan ? "Renderizador: Vulkan" : "Renderizador: OpenGL 3.3");
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (vulkan) {
    flags |= SDL_WINDOW_VULKAN;
  } else {
    render::prepareOpenGLWindow();
    flags |= SDL_WINDOW_OPENGL;
  }
  if (options.maximized) flags |= SDL_WINDOW_MAXIMIZED;
  s.window = SDL_CreateWindow("Orvek Devizu", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              options.width, options.height, flags);
  if (!s.window) {
    fatal(std::string("Não foi possível criar a janela: ") + SDL_GetError());
    shutdown();
    return 1;
  }
  try {
    s.backend = vulkan ? render::createVulkan(s.window) : render::createOpenGL(s.window);
  } catch (const std::exception& e) {
    fatal(std::string("Não foi possível iniciar o renderizador ") +
          (vulkan ? "Vulkan" : "OpenGL 3.3") + ".\n\n" + e.what() +
          "\n\nPara escolher outro, inicie o Orvek Devizu com --opengl ou --vulkan.");
    shutdown();
    return 1;
  }
  s.extended = dynamic_cast<render::Extended*>(s.backend.get());
  const std::uint8_t bar[4] = {0x20, 0x0E, 0x16, 0xFF};
  s.barTexture = s.backend->texture(bar, 1, 1, 4);
  s.fpsWindowStart = nowUs();
  SDL_PumpEvents();
  readSurface();
  try {
    s.client = factory();
    if (!s.client) throw std::runtime_error("sem cliente");
    s.client->setSurfaceSize(s.surfaceWidth, s.surfaceHeight, s.density);
    s.started = true;
    s.client->start();
  } catch (const std::exception& e) {
    fatal(std::string("O Orvek Devizu não conseguiu iniciar.\n\n") + e.what());
    s.client.reset();
    shutdown();
    return 1;
  }
  SDL_StartTextInput();
  s.focused = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  if (s.focused) s.client->focus(true);

  while (!s.quitRequested) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      handle(e);
      if (s.quitRequested) break;
    }
    if (s.quitRequested) break;
    pump();
    if (s.focused && SDL_GetTicks64() >= s.nextControllerPoll) {
      s.nextControllerPoll = SDL_GetTicks64() + 16;
      pollControllers([&](const droid::GameControllerState& st) { s.client->controller(st); });
    }
    if (s.quitRequested) break;
    const int wait = waitMillis();
    if (wait == 0) continue;
    if (SDL_WaitEventTimeout(&e, wait < 0 ? -1 : wait) == 1) handle(e);
  }
  const int code = s.exitCode;
  shutdown();
  s.quitRequested = false;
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
  requestFrame();
}

int measuredFps() { return S().fps; }

void captureScreen(std::function<void(const std::string&, const std::string&)> callback) {
  Host& s = S();
  if (s.captureCallback) {
    if (callback) callback("", "Captura em andamento.");
    return;
  }
  s.captureCallback = std::move(callback);
  s.captureWanted = true;
  requestFrame();
}

namespace detail {
void wake() {
  Host& s = S();
  if (!s.wakeEvent || s.wakeEvent == static_cast<Uint32>(-1)) return;
  if (s.wakePending.exchange(true)) return;
  SDL_Event e{};
  e.type = s.wakeEvent;
  if (SDL_PushEvent(&e) != 1) s.wakePending = false;
}
}  // namespace detail

}  // namespace platform
