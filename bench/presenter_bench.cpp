// Frame time of the two presenters drawing the same frame: 2000 sprites from
// one atlas, a tinted and rotated few, and a full-window UI layer on top.
// Needs a display: xvfb-run -a -s "-screen 0 1920x1080x24" ./presenter_bench
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "render/opengl.h"
#include "render/vulkan.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// Uploads both textures to `b` and returns the quads as one flat array, 12 floats a quad. The
// first float is the texture number `b` gave, so another backend needs an array of its own.
std::vector<float> buildFrame(render::Backend& b) {
  std::vector<std::uint8_t> atlas(256 * 256 * 4);
  for (std::size_t i = 0; i < atlas.size(); i += 4) {
    atlas[i] = std::uint8_t(i * 7), atlas[i + 1] = std::uint8_t(i >> 5),
    atlas[i + 2] = std::uint8_t(i >> 9), atlas[i + 3] = 255;
  }
  const unsigned sprites = b.texture(atlas.data(), 256, 256, 1024);
  std::vector<std::uint8_t> layer(std::size_t(kWidth) * kHeight * 4, 0);
  // An eighth of the layer's bytes, the top 90 of its 720 rows, becomes half-transparent; the rest
  // keeps alpha 0.
  for (std::size_t i = 0; i < layer.size() / 8; i += 4) layer[i + 3] = 128, layer[i] = 128;
  const unsigned ui = b.texture(layer.data(), kWidth, kHeight, kWidth * 4);
  std::vector<float> q;
  for (int i = 0; i < 2000; ++i) {
    // The remainders keep a 32-pixel sprite inside the window: i = 100 gives x = 3700 % 1248 =
    // 1204 and y = 5300 % 688 = 484.
    const float x = float((i * 37) % (kWidth - 32)), y = float((i * 53) % (kHeight - 32));
    const float flags = i % 10 == 0 ? orvek::kQuadTint : (i % 10 == 1 ? orvek::kQuadRotate : 0);
    const float extra = i % 10 == 0 ? float(0x336699) : 0.3f;
    // Goes through 64 atlas cells in turn: i = 77 takes column 5 of row 1, at (160, 32).
    q.insert(q.end(), {float(sprites), x, y, 32, 32, float((i % 8) * 32), float((i / 8 % 8) * 32),
                       32, 32, 1, flags, extra});
  }
  q.insert(q.end(), {float(ui), 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, 1, 0, 0});
  return q;
}

template <typename Make>
void frame(benchmark::State& state, Make make, Uint32 flag) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* w = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, flag | SDL_WINDOW_SHOWN);
  if (!w) {
    state.SkipWithError(SDL_GetError());
    SDL_Quit();
    return;
  }
  {
    // The enclosing block ends before SDL_DestroyWindow, so the backend is gone before the window
    // it was made on.
    std::unique_ptr<render::Backend> b;
    try {
      b = make(w);
    } catch (const std::exception& e) {
      // SkipWithError does not leave the function: `b` stays null and control falls through to the
      // window's cleanup.
      state.SkipWithError(e.what());
    }
    if (b) {
      try {
        b->setVsync(false);
      } catch (const std::exception&) {
        // Some servers cannot switch vsync; the frames are then paced by it.
      }
      state.SetLabel(std::string(b->api()) + " · " + b->deviceName());
      const std::vector<float> q = buildFrame(*b);
      // 2000 sprites and the layer make 24012 floats, so 2001 quads.
      const int count = int(q.size() / 12);
      for (auto _ : state)
        benchmark::DoNotOptimize(b->draw(q.data(), count, kWidth, kHeight, false));
      state.SetItemsProcessed(state.iterations() * count);
    }
  }
  SDL_DestroyWindow(w);
  SDL_Quit();
}

void BM_OpenGLFrame(benchmark::State& state) {
  render::prepareOpenGLWindow();
  frame(
      state, [](SDL_Window* w) { return render::createOpenGL(w); }, SDL_WINDOW_OPENGL);
}
// Wall-clock time is the measure, as a frame may spend part of its time waiting, which CPU time
// would miss.
BENCHMARK(BM_OpenGLFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VulkanFrame(benchmark::State& state) {
  frame(
      state, [](SDL_Window* w) { return render::createVulkan(w); }, SDL_WINDOW_VULKAN);
}
BENCHMARK(BM_VulkanFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
