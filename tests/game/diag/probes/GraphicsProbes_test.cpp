// The Vulkan and OpenGL probes on Mesa's drivers (run under Xvfb): lavapipe
// with the Khronos validation layer, and llvmpipe beside a running OpenGL
// presenter.
#include "game/diag/GraphicsProbes.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/diag/Diagnostics.h"
#include "render/opengl.h"
#include "render/vulkan.h"
#include "support/vulkan_validation.h"

namespace orvek {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object (unset: nullptr).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A machine without a display: the X11 driver finds no server.
struct NoDisplay {
  ScopedEnv driver{"SDL_VIDEODRIVER", "x11"};
  ScopedEnv display{"DISPLAY", nullptr};
  ScopedEnv wayland{"WAYLAND_DISPLAY", nullptr};
};

PFN_vkGetInstanceProcAddr realLoader() { return ::render::loader().getInstanceProcAddr; }

TEST(VulkanProbeTest, LavapipeGivesItsVersionOnceForTheProcess) {
  const std::string icd = testing_support::lavapipeIcd();
  ASSERT_FALSE(icd.empty()) << "lavapipe ICD not installed";
  const fs::path dir = fs::temp_directory_path() / ("orvek-probe-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The loader's settings go back to what they were when the test ends.
  const ScopedEnv settings("VK_LAYER_SETTINGS_PATH", std::getenv("VK_LAYER_SETTINGS_PATH"));
  const ScopedEnv layers("VK_INSTANCE_LAYERS", std::getenv("VK_INSTANCE_LAYERS"));
  const ScopedEnv drivers("VK_ICD_FILENAMES", std::getenv("VK_ICD_FILENAMES"));
  testing_support::validateInto(dir, icd);
  // Kept loaded, so that the layer's and driver's lasting state stays
  // reachable for the leak checker.
  ASSERT_NE(dlopen("libVkLayer_khronos_validation.so", RTLD_NOW | RTLD_NODELETE), nullptr);
  ASSERT_NE(dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE), nullptr);

  EXPECT_EQ(Diagnostics::vulkan(detail::probeVulkan(realLoader())), "1.3");
  const int first = Diagnostics::deviceVulkanVersion();
  EXPECT_EQ(Diagnostics::vulkan(first), "1.3");
  {
    // Without a driver a new probe finds nothing; the process keeps its answer.
    const fs::path empty = dir / "empty.json";
    std::ofstream(empty).flush();
    ScopedEnv noDriver("VK_ICD_FILENAMES", empty.c_str());
    EXPECT_EQ(detail::probeVulkan(realLoader()), -1);
    EXPECT_EQ(Diagnostics::deviceVulkanVersion(), first);
  }
  EXPECT_EQ(testing_support::validationMessages(dir), "") << "validation messages";
  fs::remove_all(dir);
}

TEST(OpenGLProbeTest, WithoutADisplayItGivesZeroAndLeavesSdlAsItWas) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  NoDisplay none;
  EXPECT_EQ(detail::probeOpenGL(), 0);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(OpenGLProbeTest, TheFirstAnswerIsKeptForTheProcess) {
  const int first = Diagnostics::deviceGlVersion();
  EXPECT_GE(first, 3 << 16 | 3);
  NoDisplay none;
  EXPECT_EQ(detail::probeOpenGL(), 0);
  EXPECT_EQ(Diagnostics::deviceGlVersion(), first);
}

// The OpenGL presenter drawing into a shown window, as the host runs it.
class PresenterProbeTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;

  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ::render::prepareOpenGLWindow();
    window_ = SDL_CreateWindow("Orvek Devizu", 0, 0, kWidth, kHeight,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    presenter_ = ::render::createOpenGL(window_);
    gl_ = dynamic_cast<::render::Extended*>(presenter_.get());
    ASSERT_NE(gl_, nullptr);
    // A red texture over the left half of the frame.
    std::vector<std::uint8_t> red(4 * 4 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4) {
      red[i + 2] = 255;
      red[i + 3] = 255;
    }
    const unsigned id = gl_->texture(red.data(), 4, 4, 16);
    quads_ = {static_cast<float>(id), 0, 0, kWidth / 2, kHeight, 0, 0, 4, 4, 1, 0, 0};
  }
  void TearDown() override {
    presenter_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  // The frame as the QA capture takes it.
  std::vector<std::uint8_t> frame() {
    gl_->requestCapture();
    EXPECT_TRUE(gl_->draw(quads_.data(), 1, kWidth, kHeight, false));
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(gl_->takeCapture(pixels, w, h));
    return pixels;
  }

  SDL_Window* window_ = nullptr;
  std::unique_ptr<::render::Backend> presenter_;
  ::render::Extended* gl_ = nullptr;
  std::vector<float> quads_;
};

TEST_F(PresenterProbeTest, ReadsThePresentersVersionAndLeavesItsContextAndFrame) {
  const std::vector<std::uint8_t> before = frame();
  ASSERT_EQ(before.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
  // Red on the left, the presenter's clear colour on the right.
  EXPECT_EQ(before[2], 255);
  EXPECT_EQ(before[1], 0);
  EXPECT_NE(before[(kWidth - 1) * 4 + 2], 255);

  // Context settings other than the probe's, as a later context would take them.
  const struct {
    SDL_GLattr attribute;
    int value;
  } settings[] = {{SDL_GL_CONTEXT_MAJOR_VERSION, 2},
                  {SDL_GL_CONTEXT_MINOR_VERSION, 1},
                  {SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY},
                  {SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG}};
  for (const auto& s : settings) SDL_GL_SetAttribute(s.attribute, s.value);
  SDL_Window* const window = SDL_GL_GetCurrentWindow();
  const SDL_GLContext context = SDL_GL_GetCurrentContext();
  ASSERT_EQ(window, window_);
  ASSERT_NE(context, nullptr);

  const int version = detail::probeOpenGL();

  // The major and minor that the presenter read from GL_VERSION.
  const std::string name = gl_->deviceName();
  const std::string dot = " \u00b7 ";
  const std::size_t separator = name.find(dot);
  ASSERT_NE(separator, std::string::npos) << name;
  EXPECT_EQ(version, detail::glVersion(name.c_str() + separator + dot.size())) << name;
  EXPECT_GE(version, 3 << 16 | 3) << name;

  EXPECT_EQ(SDL_GL_GetCurrentWindow(), window);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), context);
  for (const auto& s : settings) {
    int value = -1;
    SDL_GL_GetAttribute(s.attribute, &value);
    EXPECT_EQ(value, s.value) << "attribute " << s.attribute;
  }
  EXPECT_TRUE(frame() == before) << "the frame after the probe differs";
}

}  // namespace
}  // namespace orvek
