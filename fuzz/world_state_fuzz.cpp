// Hands an arbitrary JSON object, shaped like the local world's states and
// replies, to the real activity in the world with its HUD up: the state
// hand-out, then one of the windows that read server data opened on it in
// turn (trade, chat, mail, party, battle list, friends, events, feature
// routing, the server-laid-out window, ranking, conversations, shops,
// depot, loot, arena), a UI frame, and the world view's actor and combat
// intake with a frame of its own. Whatever the object holds, nothing may
// crash, hang or trip a sanitizer; what a window refuses is its own failure.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/content/looper.h"
#include "droid/data/io.h"
#include "droid/data/json.h"
#include "droid/lang/system.h"
#include "droid/view/view_group.h"
#include "droid/view/view_host.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
#include "game/features/NativeArena.h"
#include "game/features/NativeGenesis.h"
#include "game/features/Shops.h"
#include "game/support/content_store.h"
#include "game/windows/NativeMail.h"
#include "game/windows/NativeVip.h"
#include "game/windows/PlunderWindow.h"
#include "game/world/WorldView.h"
#include "render/backend.h"
#include "support/data_home.h"
#include "support/project_fonts.h"

namespace {

using droid::JSONObject;

// A presenter that takes every upload and draw and keeps nothing.
class NullBackend : public render::Backend {
 public:
  unsigned texture(const std::uint8_t*, int, int, int) override { return ++last_; }
  void update(unsigned, const std::uint8_t*, int, int, int, int, int) override {}
  void release(unsigned) override {}
  bool draw(const float*, int, int, int, bool) override { return true; }
  void setVsync(bool) override {}
  const char* api() const override { return "null"; }
  std::string deviceName() const override { return "null"; }

 private:
  unsigned last_ = 0;
};

struct World {
  testing_support::TestDataHome home;
  orvek::test::ContentStore store;
  droid::UiHost* host = nullptr;
  std::shared_ptr<orvek::MainActivity> activity;
  std::shared_ptr<droid::FrameLayout> content;
  NullBackend backend;
  std::vector<float> quads;
  unsigned turn = 0;

  World() {
    droid::SystemClock::setUptimeForTesting(1000000);
    host = droid::UiHost::get();
    host->resetForTesting();
    droid::t2::setViewHost(host);
    host->setSurfaceSize(1280, 720, 1.0f);
    testing_support::useProjectFonts();
    store.putWorldHudArt();
    orvek::MainActivity::Setup setup;
    setup.apiBase = "https://127.0.0.1:9";
    setup.updater = store.install();
    activity = std::make_shared<orvek::MainActivity>(std::move(setup));
    activity->performCreate(nullptr);
    activity->performResume();
    content = std::make_shared<droid::FrameLayout>(activity.get());
    activity->contentFrame = content;
    activity->setContentView(content);
    activity->gameBuilt = true;
    activity->snapshot = JSONObject(R"({"player": {"id": "c1", "x": 10, "y": 10, "floor": 7}})");
    activity->buildHud(1280, 720);
    // The world view as the world's entry makes it, over the local world's
    // catalogue.
    const JSONObject catalog(
        droid::Files::readString(droid::File(ORVEK_SOURCE_DIR "/tests/server/world/catalog.json")));
    activity->worldView = std::make_shared<orvek::WorldView>(activity.get(), activity->updater,
                                                             catalog, JSONObject(), nullptr);
    activity->worldView->layout(0, 0, 1280, 720);
    activity->worldView->tileSize.store(32);
    frame();
  }

  void drain() { droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis()); }
  void frame() {
    std::vector<droid::Rect> damage;
    host->render(damage);
  }
};

World& world() {
  static World* w = new World();
  return *w;
}

// Runs one step; a window's refusal of what it was given is not a fault.
void guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

JSONObject object(const JSONObject& parent, const char* key) {
  const JSONObject child = parent.optJSONObject(key);
  return child ? child : parent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  JSONObject message(nullptr);
  try {
    message = JSONObject(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception&) {
    return 0;
  }
  World& w = world();
  orvek::MainActivity& a = *w.activity;
  // The state as the connection hands it over: the message is its own
  // snapshot, as a full state is.
  guarded([&] { a.handOut(message, message, 0, 0); });
  w.drain();

  // One window a turn, fed the same object.
  const std::vector<std::function<void()>> windows = {
      [&] { a.chat(); },
      [&] { orvek::NativeMail::receive(&a, message); },
      [&] { a.team(); },
      [&] { orvek::NativeVip::open(&a); },
      [&] { a.events(); },
      [&] { a.feature(message); },
      [&] { orvek::PlunderWindow::open(&a, object(message, "layout")); },
      [&] { a.feature(orvek::Json::obj("view", "ranking", "data", object(message, "data"))); },
      [&] { a.genesis->genesisWindow(object(message, "genesis")); },
      [&] { a.shops->shop(object(message, "interaction")); },
      [&] {
        JSONObject bank = orvek::Json::copy(object(message, "interaction"));
        bank.put("role", "bank");
        a.state().depotChosen = true;
        a.shops->shop(bank);
      },
      [&] { orvek::NativeArena::render(&a, object(message, "interaction")); },
      [&] { a.updateHud(); },
  };
  const std::function<void()>& open = windows[w.turn++ % windows.size()];
  guarded(open);
  w.drain();
  guarded([&] { w.frame(); });
  guarded([&] { a.closeDialog(); });
  w.drain();

  // The world view's own intake and a frame of it.
  if (a.worldView) {
    guarded([&] { a.worldView->accept(message); });
    w.quads.clear();
    guarded([&] {
      a.worldView->frame(w.backend, w.quads, 1280, 720, droid::SystemClock::uptimeMillis());
    });
  }
  droid::SystemClock::advanceUptimeForTesting(50);
  w.drain();
  return 0;
}
