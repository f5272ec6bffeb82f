// Every test process gets its own install folder holding the packaged assets
// and resources of the source tree (its data folder comes with every test
// binary), and DejaVu Sans as its one fallback font.
#include <gtest/gtest.h>

#include "support/fallback_font.h"
#include "support/install_folder.h"

namespace {

::testing::Environment* const installation = ::testing::AddGlobalTestEnvironment(
    new testing_support::InstallFolder("orvek-inventory-install", testing_support::linkSource));
::testing::Environment* const fallback =
    ::testing::AddGlobalTestEnvironment(new testing_support::DejaVuFallback);

}  // namespace
