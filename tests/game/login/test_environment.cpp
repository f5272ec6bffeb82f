// Every test process gets its own install folder holding the project's
// assets and resources. (Its data folder comes with every test binary.)
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "droid/content/assets.h"
#include "support/temp_dir.h"

namespace {

class InstallFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::make_unique<testing_support::TempDir>("orvek-login-install");
    const std::string source = ORVEK_SOURCE_DIR;
    std::filesystem::create_symlink(source + "/assets", dir_->file("assets"));
    std::filesystem::create_symlink(source + "/res", dir_->file("res"));
    droid::detail::setInstallDirForTesting(dir_->path());
  }
  void TearDown() override { dir_.reset(); }

 private:
  std::unique_ptr<testing_support::TempDir> dir_;
};

::testing::Environment* const installation = ::testing::AddGlobalTestEnvironment(new InstallFolder);

}  // namespace
