#pragma once
// DejaVu Sans as a test process's one fallback font, which draws the marks
// the project's fonts lack (✓, ×, ◆, ●). The fallback list is loaded once per
// process, so it is set as a global environment, before any test asks for it.

#include <gtest/gtest.h>

#include "droid/graphics/typeface.h"

namespace testing_support {

class DejaVuFallback : public ::testing::Environment {
 public:
  void SetUp() override {
    droid::detail::setFallbackFontsForTesting({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    ASSERT_EQ(droid::gfx::fallbackFaces().size(), 1u);
  }
};

}  // namespace testing_support
