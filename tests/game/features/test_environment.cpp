// Every test process gets its own install folder holding the packaged assets
// and resources of the source tree (its data folder comes with every test
// binary), and the first font of the fixed fallback list, DejaVu Sans, which
// draws the windows' diamonds. The fallback list is loaded once per process,
// here, before any test's fonts.
#include <gtest/gtest.h>

#include "droid/graphics/typeface.h"
#include "support/install_folder.h"

namespace {

class Fallback : public ::testing::Environment {
 public:
  void SetUp() override {
    droid::detail::setFallbackFontsForTesting({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    ASSERT_EQ(droid::gfx::fallbackFaces().size(), 1u);
  }
};

::testing::Environment* const installation = ::testing::AddGlobalTestEnvironment(
    new testing_support::InstallFolder("orvek-features-install", testing_support::linkSource));
::testing::Environment* const fallback = ::testing::AddGlobalTestEnvironment(new Fallback);

}  // namespace
