#pragma once
// Golden images of windows on the UI host: a plain grass-green backdrop (the
// activity's content, a frame's only child, or the background of a view that
// keeps what it shows) drawn from an empty glyph cache, frames drawn until
// the windows are laid out and composed, and the host's composed layer
// compared with <source>/<folder>/<name>.png (see golden_image.h).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "droid/app/activity.h"
#include "droid/app/ui_host.h"
#include "droid/content/looper.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/glyph_cache.h"
#include "droid/lang/system.h"
#include "droid/view/view_group.h"
#include "support/golden_image.h"

namespace testing_support {

// The grass green of the backdrops.
inline constexpr uint32_t kGrass = 0xFF3C6E47u;

// The view's background grass green, under whatever it shows.
inline void paintGrass(droid::View& view) { view.setBackgroundColor(static_cast<int>(kGrass)); }

// The activity's content a plain grass-green backdrop. A glyph drawn for
// the first time is filled from its outline and later from its mask: the
// cache is emptied so that each image starts from the same one, whatever ran
// before it in the process.
inline void grassBackdrop(droid::Activity& activity) {
  droid::gfx::clearGlyphCache();
  auto backdrop = std::make_shared<droid::FrameLayout>(&activity);
  paintGrass(*backdrop);
  activity.setContentView(backdrop);
}

// The frame's views (a HUD, say) replaced with a plain grass-green backdrop
// over all of it, whatever they draw; the glyph cache emptied as above.
inline void grassInPlace(droid::Activity& activity, droid::FrameLayout& frame) {
  droid::gfx::clearGlyphCache();
  frame.removeAllViews();
  auto plain = std::make_shared<droid::FrameLayout>(&activity);
  paintGrass(*plain);
  frame.addView(plain,
                std::make_shared<droid::FrameLayout::LayoutParams>(
                    droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT, -1));
}

// Draws frames while the host has one to draw, `most` at the most.
inline void settleFrames(droid::UiHost& host, int most = 6) {
  for (int i = 0; i < most && host.needsFrame(); ++i) {
    std::vector<droid::Rect> drawn;
    host.render(drawn);
  }
}

// Runs what the main looper has due and draws a frame, `turns` times: for
// windows whose parts are made or placed on a later turn of the looper.
inline void settleTurns(droid::UiHost& host, int turns = 3) {
  for (int i = 0; i < turns; ++i) {
    droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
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
