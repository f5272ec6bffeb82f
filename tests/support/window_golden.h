#pragma once
// Golden images of windows on the UI host: the activity's content a plain
// grass-green backdrop drawn from an empty glyph cache, frames drawn until the
// windows are laid out and composed, and the host's composed layer compared
// with <source>/<folder>/<name>.png (see golden_image.h).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/app/activity.h"
#include "droid/app/ui_host.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/glyph_cache.h"
#include "droid/view/view_group.h"
#include "support/golden_image.h"

namespace testing_support {

// The activity's content a plain grass-green backdrop. A glyph drawn for
// the first time is filled from its outline and later from its mask: the
// cache is emptied so that each image starts from the same one, whatever ran
// before it in the process.
inline void grassBackdrop(droid::Activity& activity) {
  droid::gfx::clearGlyphCache();
  auto backdrop = std::make_shared<droid::FrameLayout>(&activity);
  backdrop->setBackgroundColor(static_cast<int>(0xFF3C6E47u));
  activity.setContentView(backdrop);
}

// Draws frames while the host has one to draw, `most` at the most.
inline void settleFrames(droid::UiHost& host, int most = 6) {
  for (int i = 0; i < most && host.needsFrame(); ++i) {
    std::vector<droid::Rect> drawn;
    host.render(drawn);
  }
}

// The host's composed layer as it stands, compared with
// <source>/<folder>/<name>.png.
inline ::testing::AssertionResult layerMatchesGolden(droid::UiHost& host, const std::string& folder,
                                                     const std::string& name) {
  const std::shared_ptr<droid::Bitmap> layer = host.layer();
  if (!layer) return ::testing::AssertionFailure() << "no layer";
  return matchesGolden(*layer, std::string(ORVEK_SOURCE_DIR) + "/" + folder + "/" + name + ".png",
                       name);
}

// The windows settled (six frames at the most), then the layer compared.
inline ::testing::AssertionResult windowMatchesGolden(droid::UiHost& host,
                                                      const std::string& folder,
                                                      const std::string& name) {
  settleFrames(host);
  return layerMatchesGolden(host, folder, name);
}

}  // namespace testing_support
