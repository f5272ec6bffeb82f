// Every test process gets its own install folder: the project's translation
// bundles, fonts and resources, and a few packaged images of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "droid/content/assets.h"
#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "support/temp_dir.h"

namespace {

// A packaged PNG of one colour.
void writePng(const std::string& path, int width, int height, int colour) {
  auto bitmap = droid::Bitmap::createBitmap(width, height, droid::Bitmap::ARGB_8888);
  bitmap->eraseColor(colour);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(bitmap->compressToBytes(droid::Bitmap::PNG, 100, bytes));
  droid::Files::write(droid::File(path), bytes);
}

class InstallFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::make_unique<testing_support::TempDir>("orvek-world-install");
    const std::string assets = dir_->mkdirs("assets");
    const std::string source = ORVEK_SOURCE_DIR;
    std::filesystem::create_symlink(source + "/assets/fonts", assets + "/fonts");
    std::filesystem::create_symlink(source + "/assets/i18n", assets + "/i18n");
    // The window skin: the activity shows its update screen at start.
    std::filesystem::create_symlink(source + "/assets/hud-cartoon", assets + "/hud-cartoon");
    std::filesystem::create_symlink(source + "/assets/ui", assets + "/ui");
    std::filesystem::create_symlink(source + "/res", dir_->file("res"));
    dir_->mkdirs("assets/gvg");
    dir_->mkdirs("assets/plunder");
    writePng(assets + "/gvg/x", 3, 2, static_cast<int>(0xFF2040C0u));
    writePng(assets + "/plunder/x", 5, 4, static_cast<int>(0xFF20C040u));
    writePng(assets + "/survival-icons.png", 7, 6, static_cast<int>(0xFFC04020u));
    droid::detail::setInstallDirForTesting(dir_->path());
  }
  void TearDown() override { dir_.reset(); }

 private:
  std::unique_ptr<testing_support::TempDir> dir_;
};

::testing::Environment* const installation = ::testing::AddGlobalTestEnvironment(new InstallFolder);

}  // namespace
