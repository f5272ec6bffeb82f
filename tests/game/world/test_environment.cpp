// Every test process gets its own install folder: the project's translation
// bundles, fonts and resources, and a few packaged images of its own; and a
// QA camera log.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "droid/content/assets.h"
#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "support/install_folder.h"

namespace {

// A packaged PNG of one colour.
void writePng(const std::string& path, int width, int height, int colour) {
  auto bitmap = droid::Bitmap::createBitmap(width, height, droid::Bitmap::ARGB_8888);
  bitmap->eraseColor(colour);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(bitmap->compressToBytes(droid::Bitmap::PNG, 100, bytes));
  droid::Files::write(droid::File(path), bytes);
}

void layOut(testing_support::TempDir& dir) {
  // The window skin too: the activity shows its update screen at start.
  for (const char* name :
       {"assets/fonts", "assets/i18n", "assets/hud-cartoon", "assets/ui", "res"}) {
    testing_support::linkFromSource(dir, name);
  }
  const std::string assets = dir.file("assets");
  dir.mkdirs("assets/gvg");
  dir.mkdirs("assets/plunder");
  writePng(assets + "/gvg/x", 3, 2, static_cast<int>(0xFF2040C0u));
  writePng(assets + "/plunder/x", 5, 4, static_cast<int>(0xFF20C040u));
  // The collection-icon atlas and the war sprites as the client packages them.
  testing_support::linkFromSource(dir, "assets/survival-icons.png");
  testing_support::linkFromSource(dir, "assets/gvg/sprites.webp");
  // The combat visuals' packaged sheets and counterattack icon.
  testing_support::linkFromSource(dir, "assets/native-effects.json");
  testing_support::linkFromSource(dir, "assets/plunder/stat-counterattack.png");
}

::testing::Environment* const installation = ::testing::AddGlobalTestEnvironment(
    new testing_support::InstallFolder("orvek-world-install", layOut));

// The world view reads ORVEK_QA_CAMERA_LOG once per process, at the first
// frame that needs it: it is set before any test runs, in the process's data
// folder, and every world view writes the file from its own first frame on.
class CameraLog : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* home = getenv("XDG_DATA_HOME");
    setenv("ORVEK_QA_CAMERA_LOG", (std::string(home ? home : "/tmp") + "/camera.log").c_str(), 0);
  }
};

::testing::Environment* const cameraLog = ::testing::AddGlobalTestEnvironment(new CameraLog);

}  // namespace
