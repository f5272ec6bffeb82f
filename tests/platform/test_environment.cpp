// Every test process of the host gets an installation folder of its own (its
// data folder comes with every test binary).
#include "support/install_folder.h"
#include "test_install.h"

namespace {

::testing::Environment* const installation = ::testing::AddGlobalTestEnvironment(
    new testing_support::InstallFolder("orvek-host-install", [](testing_support::TempDir& dir) {
      testing_support::layOutTestInstall(dir.path());
    }));

}  // namespace
