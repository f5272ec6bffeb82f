#pragma once
// The golden tests of the inventory and the windows beside it: three looper
// turns and frames so the fixture's windows are laid out and composed, then
// the host's composed layer compared with tests/game/inventory/golden/<name>.png.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "support/golden_image.h"

namespace orvek::test {

template <class Fixture>
class GoldenShots : public Fixture {
 protected:
  ::testing::AssertionResult matches(const std::string& name) {
    for (int i = 0; i < 3; ++i) {
      this->advance(0);
      this->frame();
    }
    const std::shared_ptr<droid::Bitmap> layer = this->host->layer();
    if (!layer) return ::testing::AssertionFailure() << "no layer";
    return testing_support::matchesGolden(
        *layer, ORVEK_SOURCE_DIR "/tests/game/inventory/golden/" + name + ".png", name);
  }
};

}  // namespace orvek::test
