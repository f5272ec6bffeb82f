// The world view's effect sprites and reading markers on screen, through
// both presenters, against one golden image (1 per channel). With
// ORVEK_UPDATE_GOLDEN set the OpenGL run writes the image anew.
#include <dlfcn.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/world/world_view_probe.h"
#include "support/vulkan_validation.h"
#include "world_fixture.h"

namespace orvek::test {
namespace {

namespace fs = std::filesystem;

const std::string kGolden = std::string(ORVEK_SOURCE_DIR) + "/tests/game/world/golden/effects.png";

class WorldGolden : public WorldTest {
 protected:
  // Draws the fixture's state 250 ms into its effects and captures the frame
  // (without the day-cycle overlay, which the terrain's golden image shows).
  std::vector<std::uint8_t> capture() {
    world->accept(unlit(state()), true, now());
    draw();
    settle(kSpark);
    settle(WorldViewProbe::kReadingMarker);
    settleActors();
    at(now() + 250);
    draw();
    EXPECT_EQ(records(), kActors + 4 + kLabelQuads);
    auto* presenter = dynamic_cast<render::Extended*>(backend.get());
    EXPECT_NE(presenter, nullptr);
    if (!presenter) return {};
    presenter->requestCapture();
    EXPECT_TRUE(presenter->draw(hostQuads.data(), records(), 1280, 720, false));
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(presenter->takeCapture(pixels, w, h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    return pixels;
  }

  static void compare(const std::vector<std::uint8_t>& pixels) {
    ASSERT_EQ(pixels.size(), 1280u * 720 * 4);
    std::ifstream in(kGolden, std::ios::binary);
    ASSERT_TRUE(in) << kGolden;
    std::vector<unsigned char> png((std::istreambuf_iterator<char>(in)), {});
    int w = 0, h = 0, n = 0;
    unsigned char* want =
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
    ASSERT_NE(want, nullptr);
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 720);
    int bad = 0;
    for (size_t i = 0; i < pixels.size() && bad < 10; i += 4) {
      const int bgr[3] = {want[i + 2], want[i + 1], want[i]};
      for (int c = 0; c < 3; ++c) {
        if (std::abs(pixels[i + c] - bgr[c]) > 1) {
          ++bad;
          ADD_FAILURE() << "pixel " << (i / 4) % 1280 << "," << (i / 4) / 1280;
          break;
        }
      }
    }
    stbi_image_free(want);
  }
};

TEST_F(WorldGolden, OpenGL) {
  const auto pixels = capture();
  if (std::getenv("ORVEK_UPDATE_GOLDEN")) {
    std::vector<std::uint8_t> rgba(pixels);
    for (size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    std::ofstream out(kGolden, std::ios::binary);
    auto put = [](void* to, void* data, int size) {
      static_cast<std::ofstream*>(to)->write(static_cast<const char*>(data), size);
    };
    ASSERT_NE(stbi_write_png_to_func(put, &out, 1280, 720, 4, rgba.data(), 1280 * 4), 0);
  }
  compare(pixels);
}

// Lavapipe with the Khronos validation layer: any message fails the test.
class WorldGoldenVulkan : public WorldGolden {
 protected:
  bool vulkan() const override { return true; }
  void SetUp() override {
    const std::string icd = testing_support::lavapipeIcd();
    ASSERT_FALSE(icd.empty()) << "lavapipe ICD not installed";
    dir_ = fs::temp_directory_path() / ("orvek-world-vk-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    testing_support::validateInto(dir_, icd);
    // Kept loaded, so that the layer's and driver's lasting state stays
    // reachable for the leak checker.
    ASSERT_NE(dlopen("libVkLayer_khronos_validation.so", RTLD_NOW | RTLD_NODELETE), nullptr);
    ASSERT_NE(dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE), nullptr);
    WorldGolden::SetUp();
  }
  void TearDown() override {
    WorldGolden::TearDown();
    EXPECT_EQ(testing_support::validationMessages(dir_), "") << "validation messages";
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(WorldGoldenVulkan, SamePicture) { compare(capture()); }

}  // namespace
}  // namespace orvek::test
