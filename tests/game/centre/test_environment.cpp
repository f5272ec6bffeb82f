// Every test process gets its own install folder: the project's packaged
// assets, resources and translation bundles as they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/install_folder.h"

namespace {

void layOut(testing_support::TempDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(ORVEK_SOURCE_DIR "/assets")) {
    testing_support::linkFromSource(dir, "assets/" + entry.path().filename().string());
  }
  testing_support::linkFromSource(dir, "res");
}

::testing::Environment* const installation = ::testing::AddGlobalTestEnvironment(
    new testing_support::InstallFolder("orvek-centre-install", layOut));

}  // namespace
