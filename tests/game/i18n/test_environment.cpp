// Every test process gets its own install folder holding the packaged assets
// and resources of the source tree: the process's asset manager is made once,
// for the install folder of its first use.
#include "support/install_folder.h"

namespace {

::testing::Environment* const installation = ::testing::AddGlobalTestEnvironment(
    new testing_support::InstallFolder("orvek-i18n-install", testing_support::linkSource));

}  // namespace
