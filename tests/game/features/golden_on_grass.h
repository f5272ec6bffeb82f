#pragma once
// The golden tests of the feature windows: a fixture's activity over a plain
// grass-green backdrop, each image from an empty glyph cache, and the host's
// composed layer compared with tests/game/features/golden/<name>.png.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/glyph_cache.h"
#include "droid/view/view_group.h"
#include "support/window_golden.h"

namespace orvek::test {

template <class Fixture>
class GoldenOnGrass : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    testing_support::grassBackdrop(*this->activity);
  }
  ::testing::AssertionResult matches(const std::string& name) {
    this->settle();
    return testing_support::layerMatchesGolden(*this->host, "tests/game/features/golden", name);
  }
};

}  // namespace orvek::test
