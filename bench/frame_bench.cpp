// One 1280x720 frame: 5,000 world quads from an atlas, the background bars and
// the UI layer with one damaged rectangle uploaded, drawn by the OpenGL
// presenter (run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24").
// BM_Frame uploads a fixed rectangle of a fixed layer; BM_FrameWithUiHost
// lets the framework's UI host repaint one changed view into its layer first,
// as the host's frame step does.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"
#include "platform/platform.h"
#include "render/opengl.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

std::vector<float> worldQuads(unsigned atlasId) {
  std::mt19937 random(11);
  std::vector<float> world;
  std::uniform_real_distribution<float> x(0, kWidth - 48), y(0, kHeight - 48), cell(0, 10);
  for (int i = 0; i < 5000; ++i) {
    const float q[12] = {static_cast<float>(atlasId),
                         x(random),
                         y(random),
                         48,
                         48,
                         static_cast<float>(static_cast<int>(cell(random)) * 48),
                         static_cast<float>(static_cast<int>(cell(random)) * 48),
                         48,
                         48,
                         1,
                         static_cast<float>(i % 4),
                         0};
    world.insert(world.end(), q, q + 12);
  }
  return world;
}

// The window and the OpenGL presenter of one benchmark run, vsync off, with
// a random atlas and the bar texture; `backend` is null (and the run
// skipped) when there is no display or presenter.
struct GlFrame {
  SDL_Window* window = nullptr;
  std::unique_ptr<render::Backend> backend;
  render::Extended* gl = nullptr;
  unsigned atlas = 0, bar = 0;

  explicit GlFrame(benchmark::State& state) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      state.SkipWithError(SDL_GetError());
      return;
    }
    render::prepareOpenGLWindow();
    window = SDL_CreateWindow("Orvek Devizu", 0, 0, kWidth, kHeight,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) {
      state.SkipWithError(SDL_GetError());
      return;
    }
    backend = render::createOpenGL(window);
    gl = dynamic_cast<render::Extended*>(backend.get());
    try {
      backend->setVsync(false);
    } catch (const std::runtime_error&) {
      // Xvfb has no swap control: frames are not paced anyway.
    }
    std::vector<std::uint8_t> pixels(512 * 512 * 4);
    std::mt19937 random(7);
    for (auto& b : pixels) b = static_cast<std::uint8_t>(random());
    atlas = backend->texture(pixels.data(), 512, 512, 512 * 4);
    const std::uint8_t barPixel[4] = {0x20, 0x0E, 0x16, 0xFF};
    bar = backend->texture(barPixel, 1, 1, 4);
  }
  ~GlFrame() {
    backend.reset();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // Draws the world with its bars and the full-surface layer on top.
  void draw(std::vector<float>& quads, const std::vector<float>& world, const droid::Rect& area,
            unsigned layerId) {
    quads.assign(world.begin(), world.end());
    const int worldCount = static_cast<int>(quads.size() / 12);
    for (const platform::Box& b : platform::worldBars(area, kWidth, kHeight))
      platform::appendQuad(quads, bar, b, 1, 1);
    platform::appendQuad(quads, layerId, {0, 0, kWidth, kHeight}, kWidth, kHeight);
    gl->setWorldClip(worldCount, area.left, area.top, area.width(), area.height());
    backend->draw(quads.data(), static_cast<int>(quads.size() / 12), kWidth, kHeight, false);
  }
};

void report(benchmark::State& state, std::int64_t uploaded) {
  state.counters["upload_bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(uploaded) / static_cast<double>(state.iterations()));
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Frame(benchmark::State& state) {
  GlFrame frame(state);
  if (!frame.backend) return;
  const std::vector<float> world = worldQuads(frame.atlas);
  std::vector<std::uint8_t> layer(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
  const unsigned layerId = frame.backend->texture(layer.data(), kWidth, kHeight, kWidth * 4);
  const droid::Rect area(0, 40, kWidth, kHeight - 40);
  const droid::Rect damage(100, 100, 420, 180);
  std::vector<float> quads;
  std::int64_t uploaded = 0;
  for (auto _ : state) {
    const platform::Box d = platform::clipDamage(damage, kWidth, kHeight);
    frame.backend->update(layerId, layer.data(), kWidth * 4, d.x, d.y, d.width, d.height);
    uploaded += static_cast<std::int64_t>(d.width) * d.height * 4;
    frame.draw(quads, world, area, layerId);
  }
  report(state, uploaded);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameWithUiHost(benchmark::State& state) {
  GlFrame frame(state);
  if (!frame.backend) return;
  const std::vector<float> world = worldQuads(frame.atlas);

  // A HUD-like layer: a transparent root with one 320x80 panel that
  // changes colour every frame.
  droid::UiHost* host = droid::UiHost::get();
  host->setSurfaceSize(kWidth, kHeight, 1.0f);
  auto root = std::make_shared<droid::FrameLayout>(nullptr);
  auto panel = std::make_shared<droid::View>(nullptr);
  panel->setLayoutParams(std::make_shared<droid::FrameLayout::LayoutParams>(320, 80));
  root->addView(panel);
  droid::WindowManager::LayoutParams lp;
  droid::UiHost::Window* w = host->addWindow(root, lp, droid::UiHost::LAYER_ACTIVITY);
  std::vector<droid::Rect> damage;
  host->render(damage);
  std::shared_ptr<droid::Bitmap> layer = host->layer();
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(layer->pixelsBGRA());
  const unsigned layerId = frame.backend->texture(pixels, kWidth, kHeight, layer->stride());

  const droid::Rect area(0, 40, kWidth, kHeight - 40);
  std::vector<float> quads;
  std::int64_t uploaded = 0;
  int count = 0;
  for (auto _ : state) {
    panel->setBackgroundColor(static_cast<int>(0xc0000000u | ((++count * 2654435761u) & 0xffffff)));
    damage.clear();
    if (host->render(damage))
      for (const droid::Rect& r : damage) {
        const platform::Box d = platform::clipDamage(r, kWidth, kHeight);
        if (d.width <= 0) continue;
        frame.backend->update(layerId, pixels, layer->stride(), d.x, d.y, d.width, d.height);
        uploaded += static_cast<std::int64_t>(d.width) * d.height * 4;
      }
    frame.draw(quads, world, area, layerId);
  }
  host->removeWindow(w);
  damage.clear();
  host->render(damage);
  report(state, uploaded);
}
BENCHMARK(BM_FrameWithUiHost)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
