#pragma once
// A test process's own installation folder: a fresh temporary folder laid
// out by the binary's own function, set as the install folder while its
// tests run and removed afterwards. Register one per test binary:
//
//   ::testing::Environment* const installation = ::testing::AddGlobalTestEnvironment(
//       new testing_support::InstallFolder("orvek-ui-install", testing_support::linkSource));

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "droid/content/assets.h"
#include "support/temp_dir.h"

namespace testing_support {

class InstallFolder : public ::testing::Environment {
 public:
  using LayOut = std::function<void(TempDir&)>;

  InstallFolder(std::string prefix, LayOut layOut)
      : prefix_(std::move(prefix)), layOut_(std::move(layOut)) {}

  void SetUp() override {
    dir_ = std::make_unique<TempDir>(prefix_);
    layOut_(*dir_);
    droid::detail::setInstallDirForTesting(dir_->path());
  }
  void TearDown() override { dir_.reset(); }

 private:
  std::string prefix_;
  LayOut layOut_;
  std::unique_ptr<TempDir> dir_;
};

// Links an entry of the source tree ("assets/fonts", "res" …) into the folder.
inline void linkFromSource(TempDir& dir, const std::string& name) {
  const std::filesystem::path target = std::filesystem::path(dir.path()) / name;
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::create_symlink(std::filesystem::path(ORVEK_SOURCE_DIR) / name, target);
}

// The packaged assets and resources of the source tree as they are.
inline void linkSource(TempDir& dir) {
  linkFromSource(dir, "assets");
  linkFromSource(dir, "res");
}

}  // namespace testing_support
