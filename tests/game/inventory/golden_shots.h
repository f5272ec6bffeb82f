#pragma once
// The golden tests of the inventory and the windows beside it: three looper
// turns and frames so the fixture's windows are laid out and composed, then
// the host's composed layer compared with tests/game/inventory/golden/<name>.png.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "support/window_golden.h"

namespace orvek::test {

template <class Fixture>
class GoldenShots : public Fixture {
 protected:
  ::testing::AssertionResult matches(const std::string& name) {
    testing_support::settleTurns(*this->host);
    return testing_support::layerMatchesGolden(*this->host, "tests/game/inventory/golden", name);
  }
};

}  // namespace orvek::test
