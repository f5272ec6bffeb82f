// The Vulkan presenter on Mesa's lavapipe, with the Khronos validation layer:
// any validation message fails the test.
#include "render/vulkan.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "render/opengl.h"
#include "support/vulkan_validation.h"

namespace render {
namespace {

namespace fs = std::filesystem;

using testing_support::lavapipeIcd;

// Threads of this process: lavapipe runs llvmpipe's rasteriser threads for as
// long as an instance holds its physical device.
int threads() {
  int n = 0;
  // Linux lists one directory per thread here, so counting the entries counts the threads,
  // including those started by libraries.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A solid-colour premultiplied BGRA image.
std::vector<std::uint8_t> solid(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r,
                                std::uint8_t a = 255) {
  std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    // The colours are stored as given. With an alpha below 255 the caller has to pass them already
    // multiplied by it.
    px[i] = b, px[i + 1] = g, px[i + 2] = r, px[i + 3] = a;
  }
  return px;
}

// One record: texture, destination, source, alpha, flags, extra.
void quad(std::vector<float>& q, float id, float x, float y, float w, float h, float u, float v,
          float sw, float sh, float alpha = 1, float flags = 0, float extra = 0) {
  // Appends the twelve floats in the order draw reads them. Calls therefore set the record order,
  // on which the world count of setWorldClip depends.
  q.insert(q.end(), {id, x, y, w, h, u, v, sw, sh, alpha, flags, extra});
}

// The row width is a parameter because the tests here use windows of several sizes; it must be the
// width that takeCapture reported.
const std::uint8_t* pixel(const std::vector<std::uint8_t>& img, int width, int x, int y) {
  return img.data() + (std::size_t(y) * width + x) * 4;
}

// Runs each test on lavapipe with the validation layer reporting into a directory of its own. The
// messages are read in TearDown, after the presenter is gone, so mistakes made while destroying it
// count as well.
class VulkanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr)
        << "needs a display: run it through scripts/xvfb-test";
    const std::string icd = lavapipeIcd();
    ASSERT_FALSE(icd.empty()) << "lavapipe ICD not installed";
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("orvek-vk-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // Comes before SDL and the first Vulkan instance, because the loader picks its drivers and
    // layers when an instance is created.
    testing_support::validateInto(dir_, icd);
    // Kept loaded for the process, so that the layer's own lasting state stays
    // reachable for the leak checker after the loader lets go of it.
    layer_ = dlopen("libVkLayer_khronos_validation.so", RTLD_NOW | RTLD_NODELETE);
    ASSERT_NE(layer_, nullptr) << "validation layer not installed";
    // Loaded with the same flags as the layer, so the driver also stays mapped until the process
    // ends.
    driver_ = dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
    ASSERT_NE(driver_, nullptr) << "lavapipe not installed";
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }

  void TearDown() override {
    // An empty path means that SetUp stopped at the display or driver check, before SDL was
    // started, so there is nothing to undo.
    if (dir_.empty()) return;
    // The presenter has to go before the window it draws to, and the window before SDL. The
    // directory is removed last because the messages are read from it.
    presenter_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    EXPECT_EQ(testing_support::validationMessages(dir_), "") << "validation messages";
    fs::remove_all(dir_);
  }

  // Keeps the window in window_ for TearDown to destroy. Call it once per test, as a second call
  // would overwrite the first pointer.
  SDL_Window* makeWindow(int w = 800, int h = 600) {
    window_ = SDL_CreateWindow("vulkan test", 0, 0, w, h, SDL_WINDOW_VULKAN | SDL_WINDOW_SHOWN);
    EXPECT_NE(window_, nullptr) << SDL_GetError();
    return window_;
  }

  // The reference points into presenter_, so it is valid until that is reset or replaced.
  Extended& start(int w = 800, int h = 600) {
    presenter_ = createVulkan(makeWindow(w, h));
    auto* ext = dynamic_cast<Extended*>(presenter_.get());
    EXPECT_NE(ext, nullptr);
    return *ext;
  }

  fs::path dir_;
  // Neither this handle nor the next is closed by the fixture; they serve to load the libraries
  // and to show that they are installed.
  void* layer_ = nullptr;
  void* driver_ = nullptr;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Backend> presenter_;
};

// Returns the text of a std::runtime_error, or a fixed text that matches no expected message, so a
// call that wrongly succeeds fails the comparison. A presenter created inside the callable and not
// stored is destroyed at once.
template <typename F>
std::string failure(F&& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no exception";
}

TEST_F(VulkanTest, ProbeAnswersTrueAndLeavesNoInstanceBehind) {
  SDL_Window* w = makeWindow();
  // Counted after the window exists, so threads started along with it are already included and
  // cannot be blamed on the probe.
  const int before = threads();
  EXPECT_TRUE(vulkanPresentable(w));
  EXPECT_EQ(threads(), before);
  EXPECT_TRUE(vulkanPresentable());
  EXPECT_EQ(threads(), before);
  // The measure itself: a live presenter's instance keeps the threads.
  presenter_ = createVulkan(w);
  // If a live instance added no threads, the equal counts above would prove nothing about the
  // probe cleaning up.
  EXPECT_GT(threads(), before);
}

TEST_F(VulkanTest, ProbeAnswersFalseWithoutADriver) {
  SDL_Window* w = makeWindow();  // SDL itself refuses a Vulkan window without a driver
  const fs::path empty = dir_ / "empty.json";
  // Creates a file without content, which is no valid driver manifest, so the loader finds no
  // driver through it.
  std::ofstream(empty).flush();
  // Replaces the driver list for instances created from here on. The window must exist by then.
  setenv("VK_ICD_FILENAMES", empty.c_str(), 1);
  EXPECT_FALSE(vulkanPresentable(w));
  EXPECT_FALSE(vulkanPresentable());
  EXPECT_EQ(failure([&] { createVulkan(w); }), "Falha ao iniciar Vulkan 1.1.");
}

// The presenter refuses what it cannot start on with its start-up error: no
// window, a window that SDL made without Vulkan, no loader library. It never
// reaches into SDL's Vulkan calls for a window that has none.
TEST_F(VulkanTest, RefusesWhatItCannotStartOn) {
  EXPECT_EQ(failure([] { createVulkan(nullptr); }), "Falha ao iniciar Vulkan 1.1.");
  // Not stored in window_, so the test destroys it itself.
  SDL_Window* plain = SDL_CreateWindow("plain", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  ASSERT_NE(plain, nullptr) << SDL_GetError();
  EXPECT_EQ(failure([&] { createVulkan(plain); }), "Falha ao iniciar Vulkan 1.1.");
  // The probe answers false where createVulkan throws, so a caller can ask it without handling
  // exceptions.
  EXPECT_FALSE(vulkanPresentable(plain));
  SDL_DestroyWindow(plain);
}

}  // namespace

namespace detail {
// Declared outside the unnamed namespace so that it names the variable the presenter itself uses;
// inside, it would be a separate one. Setting it makes the loader look for another library.
extern const char* loaderLibrary;
}  // namespace detail

namespace {

// Without the loader library the loader's own step refuses, in a process of
// its own (the loader, once found, stays for the process).
TEST_F(VulkanTest, RefusesToStartWithoutTheLoaderLibrary) {
  // In this style the child starts the test program afresh and runs this test up to the exit
  // statement, SetUp included. A plain fork would carry over just the calling thread, which is
  // risky with the driver's threads around.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SDL_Window* w = makeWindow(64, 64);
  ASSERT_NE(w, nullptr);
  // The changed library name stays in the child, so later tests still find the real loader. The
  // exit code is 0 when both the error text and the probe's answer are right; the line on stderr
  // shows the actual values otherwise.
  EXPECT_EXIT(
      {
        detail::loaderLibrary = "libvulkan-not-installed.so.1";
        const std::string text = failure([&] { createVulkan(w); });
        const bool probe = vulkanPresentable(w);
        std::fprintf(stderr, "[%s] probe=%d\n", text.c_str(), probe ? 1 : 0);
        std::exit(text == "Carregador Vulkan (libvulkan.so.1) ausente no Windows." && !probe ? 0
                                                                                             : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// On a video driver without Vulkan (SDL's offscreen one, where a test that
// misses its X server used to land) the presenter refuses, in a process of
// its own (SDL's video is started again there).
TEST_F(VulkanTest, RefusesOnAVideoDriverWithoutVulkan) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // SDL reads the driver variable in SDL_Init, so the child has to quit and start video again
  // after setting it. Exit code 2 means that the offscreen driver did not start, 1 that the
  // presenter gave a wrong answer.
  EXPECT_EXIT(
      {
        SDL_Quit();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) std::exit(2);
        const std::string text = failure([] { createVulkan(nullptr); });
        const bool probe = vulkanPresentable();
        std::fprintf(stderr, "[%s] probe=%d\n", text.c_str(), probe ? 1 : 0);
        std::exit(text == "Falha ao iniciar Vulkan 1.1." && !probe ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(VulkanTest, StartsOnLavapipe) {
  Extended& r = start();
  EXPECT_STREQ(r.api(), "Vulkan");
  // Shows that the software rasteriser was picked and not a graphics card of the machine.
  EXPECT_NE(r.deviceName().find("llvmpipe"), std::string::npos) << r.deviceName();
  // Creating the presenter already builds the swap chain once, so the counts in the other tests
  // start from 1.
  EXPECT_EQ(vulkanRebuilds(r), 1);
}

TEST_F(VulkanTest, RebuildsOnFirstDrawResizeAndVsyncChange) {
  Extended& r = start();
  // No records and a null pointer make a valid frame: it is cleared and presented.
  EXPECT_TRUE(r.draw(nullptr, 0, 800, 600, false));
  EXPECT_EQ(vulkanRebuilds(r), 2) << "the recorded size starts at 0";
  EXPECT_TRUE(r.draw(nullptr, 0, 800, 600, false));
  EXPECT_EQ(vulkanRebuilds(r), 2);
  EXPECT_TRUE(r.draw(nullptr, 0, 800, 600, true));
  EXPECT_EQ(vulkanRebuilds(r), 3);
  r.setVsync(true);
  EXPECT_TRUE(r.draw(nullptr, 0, 800, 600, false));
  // No rebuild although this draw passed false: the setting and the draw argument count together,
  // and either of them turns vsync on. Just when both are false, after setVsync(false), does the
  // mode change and the count go to 4.
  EXPECT_EQ(vulkanRebuilds(r), 3);
  r.setVsync(false);
  EXPECT_TRUE(r.draw(nullptr, 0, 800, 600, false));
  EXPECT_EQ(vulkanRebuilds(r), 4);
  EXPECT_TRUE(r.draw(nullptr, 0, 800, 600, false));
  EXPECT_EQ(vulkanRebuilds(r), 4);
  // The window is still 800 x 600. What counts is the size passed to draw, compared with the one
  // recorded by the last build.
  EXPECT_TRUE(r.draw(nullptr, 0, 640, 480, false)) << "another size rebuilds";
  EXPECT_EQ(vulkanRebuilds(r), 5);
}

TEST_F(VulkanTest, ZeroWidthDeclinesAndKeepsTheCaptureRequest) {
  Extended& r = start();
  std::vector<std::uint8_t> pixels;
  int w = 0, h = 0;
  r.requestCapture();
  EXPECT_FALSE(r.draw(nullptr, 0, 0, 600, false));
  EXPECT_FALSE(r.draw(nullptr, -1, 800, 600, false));
  // Still 1, although a first draw normally rebuilds: declined frames return before the swap chain
  // is touched.
  EXPECT_EQ(vulkanRebuilds(r), 1);
  EXPECT_FALSE(r.takeCapture(pixels, w, h));
  ASSERT_TRUE(r.draw(nullptr, 0, 800, 600, false));
  ASSERT_TRUE(r.takeCapture(pixels, w, h));
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  ASSERT_EQ(pixels.size(), 1920000u);
  // The clear colour (0.055, 0.075, 0.085) as blue, green, red, alpha.
  const std::uint8_t* p = pixel(pixels, w, 400, 300);
  EXPECT_NEAR(p[0], 22, 1);
  EXPECT_NEAR(p[1], 19, 1);
  EXPECT_NEAR(p[2], 14, 1);
  for (std::size_t i = 3; i < pixels.size(); i += 4) ASSERT_EQ(pixels[i], 255);
  EXPECT_FALSE(r.takeCapture(pixels, w, h)) << "a capture is delivered once";
  // A frame without a request must not leave a capture behind either.
  EXPECT_TRUE(r.draw(nullptr, 0, 800, 600, false));
  EXPECT_FALSE(r.takeCapture(pixels, w, h));
}

TEST_F(VulkanTest, TextureTableLimitsAndIds) {
  Extended& r = start(64, 64);
  const auto px = solid(2, 2, 1, 2, 3);
  EXPECT_EQ(failure([&] { r.texture(px.data(), 0, 10, 8); }), "Limite de textura excedido.");
  // A height of 1048576 with a buffer of 2 x 2 pixels: the limit has to be checked before the
  // pixels are read.
  EXPECT_EQ(failure([&] { r.texture(px.data(), 1, 1 << 20, 4); }), "Limite de textura excedido.");
  std::vector<unsigned> ids;
  for (int i = 0; i < 1000; ++i) ids.push_back(r.texture(px.data(), 2, 2, 8));
  EXPECT_EQ(ids.front(), 1u);
  EXPECT_EQ(ids.back(), 1000u);
  EXPECT_EQ(failure([&] { r.texture(px.data(), 2, 2, 8); }), "Limite de textura excedido.");
  r.release(5);
  r.release(2);
  // The lowest free id comes first, although 5 was released before 2.
  EXPECT_EQ(r.texture(px.data(), 2, 2, 8), 2u);
  EXPECT_EQ(r.texture(px.data(), 2, 2, 8), 5u);
  EXPECT_EQ(failure([&] { r.release(0); }), "Textura inexistente: 0");
  EXPECT_EQ(failure([&] { r.release(1001); }), "Textura inexistente: 1001");
  r.release(7);
  EXPECT_EQ(failure([&] { r.release(7); }), "Textura inexistente: 7");
  EXPECT_EQ(failure([&] { r.update(7, px.data(), 8, 0, 0, 1, 1); }), "Textura inexistente: 7");
  r.update(0, px.data(), 8, 0, 0, 0, 1);  // an empty rectangle is not looked at
  // Draws after the table was filled and partly released, so that the validation layer sees a
  // frame built on that state.
  EXPECT_TRUE(r.draw(nullptr, 0, 64, 64, false));
}

TEST_F(VulkanTest, UpdatesReachTheNextFrameLaterPixelsLast) {
  Extended& r = start(64, 64);
  const auto blue = solid(64, 64, 255, 0, 0);
  const unsigned id = r.texture(blue.data(), 64, 64, 256);
  EXPECT_EQ(failure([&] { r.update(id, blue.data(), 256, 60, 0, 10, 10); }),
            "Atualização fora da textura.");
  EXPECT_EQ(failure([&] { r.update(id, blue.data(), 256, -1, 0, 2, 2); }),
            "Atualização fora da textura.");
  const auto red = solid(64, 64, 0, 0, 255);
  const auto green = solid(64, 64, 0, 255, 0);
  r.update(id, red.data(), 256, 0, 0, 32, 32);
  // Red covers 0 to 31 and green 16 to 47 in both directions. In the shared square the later call
  // has to win, which fails if both go into one copy without an order.
  r.update(id, green.data(), 256, 16, 16, 32, 32);  // overlaps the red square
  // Reads 8 x 8 pixels out of the 64-wide image; the pitch of 256 steps over the rest of each row.
  const unsigned other = r.texture(blue.data(), 8, 8, 256);
  r.update(other, red.data(), 256, 0, 0, 8, 8);
  // If the queued update survived the release, the next draw would copy into an image that no
  // longer exists.
  r.release(other);  // its pending upload goes with it
  std::vector<float> q;
  quad(q, float(id), 0, 0, 64, 64, 0, 0, 64, 64);
  r.requestCapture();
  ASSERT_TRUE(r.draw(q.data(), 1, 64, 64, false));
  std::vector<std::uint8_t> img;
  int w = 0, h = 0;
  ASSERT_TRUE(r.takeCapture(img, w, h));
  ASSERT_EQ(w, 64);
  auto bgr = [&](int x, int y) {
    const std::uint8_t* p = pixel(img, w, x, y);
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // The four points are red alone, the overlap, green alone, and the untouched blue.
  EXPECT_EQ(bgr(4, 4), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(bgr(20, 20), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(bgr(40, 40), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(bgr(60, 4), (std::vector<int>{255, 0, 0}));
}

TEST_F(VulkanTest, WorldClipAndRefusedFramesLeaveNoImageAcquired) {
  Extended& r = start(100, 100);
  const auto white = solid(1, 1, 255, 255, 255);
  const unsigned id = r.texture(white.data(), 1, 1, 4);
  std::vector<float> q;
  quad(q, float(id), 0, 0, 100, 100, 0, 0, 1, 1);  // world
  quad(q, float(id), 90, 90, 10, 10, 0, 0, 1, 1);  // overlay
  // The clip runs from -10 to 40, and the part left of the frame is cut off. So column 39 is the
  // last white one and 40 shows the clear colour. Carrying the width of 50 over from 0 would
  // wrongly reach 49.
  r.setWorldClip(1, -10, -10, 50, 50);
  r.requestCapture();
  ASSERT_TRUE(r.draw(q.data(), 2, 100, 100, false));
  std::vector<std::uint8_t> img;
  int w = 0, h = 0;
  ASSERT_TRUE(r.takeCapture(img, w, h));
  EXPECT_EQ(pixel(img, w, 39, 39)[0], 255);
  // Comparing blue alone is enough here: it is 255 in the white quads and 22 in the clear colour.
  EXPECT_EQ(pixel(img, w, 40, 39)[0], 22);
  EXPECT_EQ(pixel(img, w, 95, 95)[0], 255);
  EXPECT_EQ(pixel(img, w, 60, 60)[0], 22);

  // A frame whose records are refused throws before any image is acquired:
  // the next frames draw normally, without validation messages.
  std::vector<float> bad;
  // A skew record with no second record to complete it, which the batching refuses.
  quad(bad, float(id), 0, 0, 10, 10, 0, 0, 1, 1, 1, orvek::kQuadSkew);
  // Repeated so that images acquired by refused frames and not given back would add up and hold up
  // the frames that follow.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(failure([&] { r.draw(bad.data(), 1, 100, 100, false); }),
              "Geometria incompleta do personagem.");
  }
  // Starts at 200 in a frame 100 wide, so nothing of the clip is left. The world record must be
  // dropped without handing Vulkan a scissor outside the frame, and the overlay still has to
  // appear.
  r.setWorldClip(1, 200, 0, 50, 50);  // right of the extent: no world run
  r.requestCapture();
  ASSERT_TRUE(r.draw(q.data(), 2, 100, 100, false));
  ASSERT_TRUE(r.takeCapture(img, w, h));
  EXPECT_EQ(pixel(img, w, 10, 10)[0], 22);
  EXPECT_EQ(pixel(img, w, 95, 95)[0], 255);
}

// The frame both presenters draw for the comparison.
std::vector<float> comparisonFrame(Backend& b) {
  std::vector<std::uint8_t> img(64 * 64 * 4);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* p = img.data() + (y * 64 + x) * 4;
      // Alpha runs from 128 to 254 across the image, and each colour is scaled by it as
      // premultiplied pixels require. At x = 63 blue is 252 * 254 / 255 = 251, below its alpha.
      const int a = 128 + x * 2;
      p[0] = std::uint8_t(x * 4 * a / 255), p[1] = std::uint8_t(y * 4 * a / 255),
      p[2] = std::uint8_t((x + y) * 2 * a / 255), p[3] = std::uint8_t(a);
    }
  }
  // Both textures are created on the presenter passed in and the records use the ids it returned,
  // so the frame has to be built once for each presenter.
  const unsigned id = b.texture(img.data(), 64, 64, 256);
  const auto white = solid(1, 1, 255, 255, 255);
  const unsigned fill = b.texture(white.data(), 1, 1, 4);
  std::vector<float> q;
  // Twice the texture's size, so the comparison also covers how each presenter filters an enlarged
  // image.
  quad(q, float(id), 10, 20, 128, 128, 0, 0, 64, 64);
  quad(q, float(id), 150, 20, 64, 64, 0, 0, 64, 64, 0.5f, orvek::kQuadMirrorX);
  quad(q, float(id), 230, 20, 64, 64, 0, 0, 64, 64, 1, orvek::kQuadTranspose | 2);
  quad(q, float(id), 10, 160, 64, 64, 0, 0, 64, 64, 1, orvek::kQuadTint, float(0x336699));
  // A quarter turn in radians on a target of 100 x 50; with unequal sides, turning about a wrong
  // point or in a stretched space would show.
  quad(q, float(id), 100, 160, 100, 50, 0, 0, 64, 64, 1, orvek::kQuadRotate, 3.14159265f / 2);
  quad(q, float(fill), 220, 160, 80, 60, 0.2f, 0.8f, 1.0f, 0.4f, 0.75f, orvek::kQuadFill);
  return q;
}

TEST_F(VulkanTest, CaptureMatchesTheOpenGLPresenter) {
  const int W = 320, H = 240;
  std::vector<std::uint8_t> gl, vk;
  int w = 0, h = 0;
  {
    prepareOpenGLWindow();
    SDL_Window* glWindow = SDL_CreateWindow("gl", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(glWindow, nullptr) << SDL_GetError();
    {
      // The inner block ends the OpenGL presenter before its window is destroyed below. This
      // window is not in window_, so TearDown does not know of it.
      std::unique_ptr<Backend> glr;
      const std::string glFailure = failure([&] { glr = createOpenGL(glWindow); });
      // The ASSERT that follows leaves the test when there is no presenter, so the window has to
      // be destroyed before it.
      if (!glr) SDL_DestroyWindow(glWindow);
      ASSERT_NE(glr, nullptr) << "OpenGL presenter did not start: " << glFailure;
      auto& ext = dynamic_cast<Extended&>(*glr);
      const auto q = comparisonFrame(ext);
      // The first two records are world. The second spans columns 150 to 213 and is cut at 200, so
      // both presenters must agree on the clip edge too; the third starts at 230 and is drawn in
      // full.
      ext.setWorldClip(2, 0, 0, 200, 200);
      ext.requestCapture();
      ASSERT_TRUE(ext.draw(q.data(), int(q.size() / 12), W, H, false));
      ASSERT_TRUE(ext.takeCapture(gl, w, h));
    }
    SDL_DestroyWindow(glWindow);
  }
  Extended& r = start(W, H);
  const auto q = comparisonFrame(r);
  r.setWorldClip(2, 0, 0, 200, 200);
  r.requestCapture();
  ASSERT_TRUE(r.draw(q.data(), int(q.size() / 12), W, H, false));
  int vw = 0, vh = 0;
  ASSERT_TRUE(r.takeCapture(vk, vw, vh));
  ASSERT_EQ(vw, w);
  ASSERT_EQ(vh, h);
  ASSERT_EQ(vk.size(), gl.size());
  int worst = 0, where = -1;
  // Compares every byte, alpha included, and keeps the largest difference with its place. Byte
  // 5124 is pixel 1281, which in a frame 320 wide is column 1 of row 4.
  for (std::size_t i = 0; i < vk.size(); ++i) {
    const int d = std::abs(int(vk[i]) - int(gl[i]));
    if (d > worst) worst = d, where = int(i);
  }
  EXPECT_LE(worst, 1) << "at pixel " << (where / 4) % w << "," << (where / 4) / w;
}

}  // namespace
}  // namespace render
