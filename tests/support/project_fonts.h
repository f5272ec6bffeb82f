#pragma once
// The project's own fonts (assets/fonts) as the default typefaces, the way
// the UI host loads them at start, with a chosen system fallback list (none
// unless a test names some).

#include <string>
#include <utility>
#include <vector>

#include "droid/content/assets.h"
#include "droid/graphics/typeface.h"

namespace testing_support {

inline void useProjectFonts(std::vector<std::string> fallback = {}) {
  droid::detail::setFallbackFontsForTesting(std::move(fallback));
  droid::AssetManager assets(ORVEK_SOURCE_DIR "/assets");
  droid::Typeface::initialize(assets);
}

}  // namespace testing_support
