#pragma once
// The real game activity for a benchmark process, as the client starts it but
// without network: an install folder that links the source tree's assets and
// resources, the project's typefaces on a 1280 x 720 UI host, and an API
// base that is never reached.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "droid/app/ui_host.h"
#include "droid/content/assets.h"
#include "droid/content/looper.h"
#include "droid/content/support.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/system.h"
#include "droid/view/progress.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/support/content_store.h"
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

// The activity over a signed content store, with a data home and an install
// folder of its own ("orvek-<name>-bench"), the clock at a fixed uptime and
// the host of typefacesOnHost. A benchmark puts its content into `store`,
// then starts the activity.
struct StoredGame {
  explicit StoredGame(const std::string& name)
      : home("orvek-" + name + "-bench-data"), install("orvek-" + name + "-bench") {
    droid::SystemClock::setUptimeForTesting(1000000);
    host = typefacesOnHost();
  }

  // The activity on the store's content, resumed, in the language.
  void start(const std::string& language) {
    orvek::MainActivity::Setup setup;
    setup.updater = store.install();
    activity = startActivity(std::move(setup));
    activity->i18n->setLanguage(language);
  }

  // The start-up check sets the content once it answers (at once without a
  // server): a window opened after it is not closed by it.
  void awaitContent() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (orvek::MainActivityProbe::updateProgress(*activity) &&
           orvek::MainActivityProbe::updateProgress(*activity)->isIndeterminate() &&
           std::chrono::steady_clock::now() < deadline) {
      droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  testing_support::PrivateDataHome home;
  InstallFolder install;
  orvek::test::ContentStore store;
  droid::UiHost* host = nullptr;
  std::shared_ptr<orvek::MainActivity> activity;
};

}  // namespace bench_support
