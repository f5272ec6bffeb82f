// Every test process gets its own install folder holding the packaged assets
// and resources of the source tree (its data folder comes with every test
// binary), and DejaVu Sans as its one fallback font, which draws the marks
// the project's fonts lack. The fallback list is loaded once per process, so
// it is loaded here, before any test asks for it.
#include "droid/graphics/typeface.h"
#include "support/install_folder.h"

namespace {

class FallbackFont : public ::testing::Environment {
 public:
  void SetUp() override {
    droid::detail::setFallbackFontsForTesting({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    droid::gfx::fallbackFaces();
  }
};

::testing::Environment* const installation = ::testing::AddGlobalTestEnvironment(
    new testing_support::InstallFolder("orvek-chat-install", testing_support::linkSource));
::testing::Environment* const fallback = ::testing::AddGlobalTestEnvironment(new FallbackFont);

}  // namespace
