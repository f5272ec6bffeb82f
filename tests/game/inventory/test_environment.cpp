// Every test process gets its own install folder holding the packaged assets
// and resources of the source tree (its data folder comes with every test
// binary), and DejaVu Sans with Noto Sans Symbols 2 behind it as fallback
// fonts: the upgrade mode's sign ⌖ is in the second only.
#include <gtest/gtest.h>

#include "droid/graphics/typeface.h"
#include "support/install_folder.h"

namespace {

class Fallbacks : public ::testing::Environment {
 public:
  void SetUp() override {
    droid::detail::setFallbackFontsForTesting(
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf"});
    ASSERT_EQ(droid::gfx::fallbackFaces().size(), 2u);
  }
};

::testing::Environment* const installation = ::testing::AddGlobalTestEnvironment(
    new testing_support::InstallFolder("orvek-inventory-install", testing_support::linkSource));
::testing::Environment* const fallback = ::testing::AddGlobalTestEnvironment(new Fallbacks);

}  // namespace
