// Every test process of the host gets an installation folder of its own (its
// data folder comes with every test binary).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "droid/content/assets.h"
#include "support/temp_dir.h"
#include "test_install.h"

namespace {

class TestInstallation : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::make_unique<testing_support::TempDir>("orvek-host-install");
    testing_support::layOutTestInstall(dir_->path());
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
