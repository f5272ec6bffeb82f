// The fallback fonts of every test in this process. The list is loaded once
// per process, at its first need, so it is set before any test asks for it:
// the text tests draw emoji from Symbola, and the files that are no font are
// passed over.
#include <gtest/gtest.h>

#include "droid/graphics/typeface.h"

namespace {

class Fallbacks : public ::testing::Environment {
 public:
  void SetUp() override {
    droid::detail::setFallbackFontsForTesting(
        {"/nonexistent/font.ttf", "/etc/passwd",
         "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"});
    ASSERT_EQ(droid::gfx::fallbackFaces().size(), 1u);
  }
};

::testing::Environment* const fallback = ::testing::AddGlobalTestEnvironment(new Fallbacks);

}  // namespace
