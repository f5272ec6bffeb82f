#pragma once
// The real game activity for a benchmark process, as the client starts it but
// without network: an install folder that links the source tree's assets and
// resources, the project's typefaces on a 1280 x 720 UI host, and an API
// base that is never reached.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "droid/app/ui_host.h"
#include "droid/content/assets.h"
#include "droid/content/support.h"
#include "droid/graphics/typeface.h"
#include "game/core/MainActivity.h"
#include "support/temp_dir.h"

namespace bench_support {

// A fresh folder linking the source tree's "assets" and "res", made the
// process's install folder. A benchmark keeps one for its whole run: the
// process-wide assets are bound to the first install folder.
class InstallFolder {
 public:
  explicit InstallFolder(const std::string& prefix) : dir_(prefix) {
    std::filesystem::create_symlink(ORVEK_SOURCE_DIR "/assets", dir_.file("assets"));
    std::filesystem::create_symlink(ORVEK_SOURCE_DIR "/res", dir_.file("res"));
    droid::detail::setInstallDirForTesting(dir_.path());
  }

 private:
  testing_support::TempDir dir_;
};

// The project's typefaces (no system fallback) and the UI host's surface of
// 1280 x 720 at density 1; the host.
inline droid::UiHost* typefacesOnHost() {
  droid::detail::setFallbackFontsForTesting({});
  droid::AssetManager assets(ORVEK_SOURCE_DIR "/assets");
  droid::Typeface::initialize(assets);
  droid::UiHost* host = droid::UiHost::get();
  host->setSurfaceSize(1280, 720, 1.0f);
  return host;
}

// The activity on the setup, created and, unless told otherwise, resumed.
inline std::shared_ptr<orvek::MainActivity> startActivity(orvek::MainActivity::Setup setup,
                                                          bool resume = true) {
  setup.apiBase = "https://127.0.0.1:9";
  auto activity = std::make_shared<orvek::MainActivity>(std::move(setup));
  activity->performCreate(nullptr);
  if (resume) activity->performResume();
  return activity;
}

}  // namespace bench_support
