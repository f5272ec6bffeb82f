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
#include "support/golden_image.h"

namespace orvek::test {

template <class Fixture>
class GoldenOnGrass : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    droid::gfx::clearGlyphCache();
    auto backdrop = std::make_shared<droid::FrameLayout>(this->activity.get());
    backdrop->setBackgroundColor(static_cast<int>(0xFF3C6E47u));
    this->activity->setContentView(backdrop);
  }
  ::testing::AssertionResult matches(const std::string& name) {
    this->settle();
    const std::shared_ptr<droid::Bitmap> layer = this->host->layer();
    if (!layer) return ::testing::AssertionFailure() << "no layer";
    return testing_support::matchesGolden(
        *layer, ORVEK_SOURCE_DIR "/tests/game/features/golden/" + name + ".png", name);
  }
};

}  // namespace orvek::test
