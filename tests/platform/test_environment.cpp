// Every test process of the host gets its own data folder and an
// installation folder of its own: the packaged fonts and the resources of the
// source tree, with stand-ins for the other files the installation check
// looks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "droid/app/assets.h"
#include "support/temp_dir.h"

namespace {

const testing_support::PrivateDataHome dataHome("orvek-host-data");

class TestInstallation : public ::testing::Environment {
 public:
  void SetUp() override {
    namespace fs = std::filesystem;
    dir_ = std::make_unique<testing_support::TempDir>("orvek-host-install");
    const fs::path root = dir_->path();
    const fs::path source = ORVEK_SOURCE_DIR;
    fs::create_directories(root / "assets" / "i18n");
    fs::create_directories(root / "assets" / "ui");
    fs::create_directory_symlink(source / "assets" / "fonts", root / "assets" / "fonts");
    fs::create_directory_symlink(source / "res", root / "res");
    std::ofstream(root / "assets" / "i18n" / "main.json") << "{}";
    std::ofstream(root / "assets" / "ui" / "window.webp") << "RIFF";
    droid::detail::setInstallDirForTesting(dir_->path());
  }
  void TearDown() override { dir_.reset(); }

 private:
  std::unique_ptr<testing_support::TempDir> dir_;
};

// gtest owns the environment and sets it up once tests start.
::testing::Environment* const installation =
    ::testing::AddGlobalTestEnvironment(new TestInstallation);

}  // namespace
