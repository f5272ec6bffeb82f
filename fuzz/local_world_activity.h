#pragma once
// The real game activity over the local world's content, for the fuzz
// targets that hand it what a server sends, set up as its tests set it up:
// the source tree as the installation, the project's fonts on a 1280 x 720
// UI host, a data folder of its own, the local world's art in a content
// store and the given catalogue, and an API base that is never reached.
// Made, it has answered its start-up check and shows the sign-in.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/content/assets.h"
#include "droid/content/looper.h"
#include "droid/data/io.h"
#include "droid/data/json.h"
#include "droid/lang/system.h"
#include "droid/view/progress.h"
#include "droid/view/view_host.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/support/content_store.h"
#include "support/data_home.h"
#include "support/project_fonts.h"

namespace fuzz_support {

struct LocalWorldActivity {
  testing_support::TestDataHome home;
  orvek::test::ContentStore store;
  droid::UiHost* host = nullptr;
  std::shared_ptr<orvek::MainActivity> activity;
  // The catalogue it was made with.
  droid::JSONObject catalog{nullptr};

  explicit LocalWorldActivity(const char* catalogPath) {
    droid::detail::setInstallDirForTesting(ORVEK_SOURCE_DIR);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    droid::SystemClock::setUptimeForTesting(1000000);
    host = droid::UiHost::get();
    host->resetForTesting();
    droid::t2::setViewHost(host);
    host->setSurfaceSize(1280, 720, 1.0f);
    testing_support::useProjectFonts();
    // The local world's art: HUD art, terrain, tile sheets, creatures,
    // effects, portraits and items.
    const std::string art = ORVEK_SOURCE_DIR "/tests/server/world/generated";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(art + "/game-assets")) {
      if (!entry.is_regular_file()) continue;
      store.put(entry.path().string().substr(art.size()),
                droid::Files::readAllBytes(droid::File(entry.path().string())));
    }
    orvek::MainActivity::Setup setup;
    setup.apiBase = "https://127.0.0.1:9";
    setup.updater = store.install();
    catalog = read(catalogPath);
    setup.catalog = catalog;
    activity = std::make_shared<orvek::MainActivity>(std::move(setup));
    activity->performCreate(nullptr);
    activity->performResume();
    // The start-up check answers on the activity's worker (at once, with no
    // server) and shows the sign-in.
    for (int i = 0; i < 2000 && orvek::MainActivityProbe::updateProgress(*activity) &&
                    orvek::MainActivityProbe::updateProgress(*activity)->isIndeterminate();
         ++i) {
      drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // A JSON file of the source tree, by its path from the tree's root.
  static droid::JSONObject read(const char* path) {
    return droid::JSONObject(
        droid::Files::readString(droid::File(std::string(ORVEK_SOURCE_DIR) + path)));
  }

  void drain() { droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis()); }
  // Lays out and draws what changed.
  void frame() {
    std::vector<droid::Rect> damage;
    host->render(damage);
  }
};

}  // namespace fuzz_support
