// Every test process gets its own install folder holding the packaged assets
// and resources of the source tree (its data folder comes with every test
// binary).
#include "support/install_folder.h"

namespace {

::testing::Environment* const installation = ::testing::AddGlobalTestEnvironment(
    new testing_support::InstallFolder("orvek-screens-install", testing_support::linkSource));

}  // namespace
