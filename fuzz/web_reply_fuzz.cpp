// Hands an arbitrary text to the real activity as a web API reply, read as
// the web API reads every reply, and lays out each window that shows what
// such a reply holds: the lobby's roster page (the roster reply), the
// inventory over the reply taken as the catalogue (its bags' sizes, its
// items' names), and the community window (the polls and events reply);
// each is drawn in a UI frame. Whatever the reply holds, nothing may crash,
// hang or trip a sanitizer, and no window may lay out more than it shows:
// the roster at most an account's characters.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/content/assets.h"
#include "droid/content/looper.h"
#include "droid/data/io.h"
#include "droid/data/json.h"
#include "droid/lang/system.h"
#include "droid/view/progress.h"
#include "droid/view/view_group.h"
#include "droid/view/view_host.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/features/Community.h"
#include "game/login/LoginUI.h"
#include "game/net/Api.h"
#include "game/support/content_store.h"
#include "support/data_home.h"
#include "support/project_fonts.h"

namespace {

using droid::JSONObject;

struct Lobby {
  testing_support::TestDataHome home;
  orvek::test::ContentStore store;
  droid::UiHost* host = nullptr;
  std::shared_ptr<orvek::MainActivity> activity;
  std::shared_ptr<droid::FrameLayout> content;
  JSONObject catalog{nullptr};

  Lobby() {
    // The source tree is the installation: its packaged assets and resources.
    droid::detail::setInstallDirForTesting(ORVEK_SOURCE_DIR);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    droid::SystemClock::setUptimeForTesting(1000000);
    host = droid::UiHost::get();
    host->resetForTesting();
    droid::t2::setViewHost(host);
    host->setSurfaceSize(1280, 720, 1.0f);
    testing_support::useProjectFonts();
    // The local world's art, for the portraits and the item icons.
    const std::string art = ORVEK_SOURCE_DIR "/tests/server/world/generated";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(art + "/game-assets")) {
      if (!entry.is_regular_file()) continue;
      store.put(entry.path().string().substr(art.size()),
                droid::Files::readAllBytes(droid::File(entry.path().string())));
    }
    orvek::MainActivity::Setup setup;
    setup.apiBase = "https://127.0.0.1:9";
    setup.updater = store.install();
    catalog = read("/tests/server/world/generated/catalog.json");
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
    // The windows of the game over a plain frame, with the local world's
    // player in its bag.
    content = std::make_shared<droid::FrameLayout>(activity.get());
    activity->contentFrame = content;
    activity->setContentView(content);
    activity->gameBuilt = true;
    activity->characterId = "c1";
    activity->snapshot = read("/fuzz/corpus/world_state_fuzz/state.json");
    drain();
  }

  static JSONObject read(const char* path) {
    return JSONObject(droid::Files::readString(droid::File(std::string(ORVEK_SOURCE_DIR) + path)));
  }

  void drain() { droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis()); }
  void frame() {
    std::vector<droid::Rect> damage;
    host->render(damage);
  }
};

Lobby& lobby() {
  static Lobby* l = new Lobby();
  return *l;
}

// Runs one step; a window's refusal of what it was given is not a fault.
void guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  JSONObject reply(nullptr);
  try {
    reply = orvek::Api::readReply(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception&) {
    return 0;
  }
  Lobby& l = lobby();
  orvek::MainActivity& a = *l.activity;

  // The roster page over the reply.
  const std::shared_ptr<orvek::LoginUI> ui = orvek::MainActivityProbe::accountUI(a);
  guarded([&] {
    ui->takeRoster(reply);
    ui->selectedCharacter = ui->characterList.length() > 0
                                ? ui->characterList.optJSONObject(0).optString("id")
                                : std::string();
    ui->mode = "characters";
    ui->busy = false;
    ui->render();
  });
  l.drain();
  guarded([&] { l.frame(); });
  if (ui->characterCards.size() > static_cast<size_t>(orvek::LoginUI::kMostCharacters)) {
    std::fprintf(stderr, "web_reply_fuzz: %zu roster cards\n", ui->characterCards.size());
    std::abort();
  }
  a.setContentView(l.content);
  l.drain();

  // The inventory over the reply as the catalogue, then the world's own again.
  guarded([&] {
    a.setCatalog(reply);
    a.inventory();
  });
  l.drain();
  guarded([&] { l.frame(); });
  guarded([&] { a.closeDialog(); });
  guarded([&] { a.setCatalog(l.catalog); });
  l.drain();

  // The community window over the reply.
  guarded([&] { orvek::MainActivityProbe::community(a)->show(reply, true); });
  l.drain();
  guarded([&] { l.frame(); });
  guarded([&] { a.closeDialog(); });
  droid::SystemClock::advanceUptimeForTesting(50);
  l.drain();
  return 0;
}
