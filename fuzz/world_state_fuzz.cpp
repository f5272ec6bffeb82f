// Hands an arbitrary JSON object, shaped like the local world's states and
// replies, to the real activity in the world with its HUD up: the state
// hand-out, then one of the windows that read server data opened on it in
// turn (trade, chat, mail, party, battle list, friends, events, feature
// routing, the server-laid-out window, ranking, conversations, shops,
// depot, arena, loot), a UI frame, and the world view's actor and combat
// intake with a frame of its own. Whatever the object holds, nothing may
// crash, hang or trip a sanitizer; what a window refuses is its own failure.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "droid/content/looper.h"
#include "droid/data/json.h"
#include "droid/lang/system.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/features/NativeArena.h"
#include "game/features/NativeGenesis.h"
#include "game/features/Shops.h"
#include "game/inventory/NativeLoot.h"
#include "game/support/content_store.h"
#include "game/windows/NativeMail.h"
#include "game/windows/NativeVip.h"
#include "game/windows/PlunderWindow.h"
#include "game/world/Terrain.h"
#include "game/world/WorldView.h"
#include "game/world/world_view_probe.h"
#include "local_world_activity.h"
#include "render/backend.h"
#include "support/null_backend.h"

namespace {

using droid::JSONObject;

using testing_support::NullBackend;

struct World : fuzz_support::LocalWorldActivity {
  NullBackend backend;
  std::vector<float> quads;
  unsigned turn = 0;
  JSONObject first{nullptr};

  World() : LocalWorldActivity("/tests/server/world/generated/catalog.json") {
    // The game is built over the sign-in.
    activity->worldDocument = read("/tests/server/world/generated/world-document.json");
    orvek::Terrain::install(activity->updater);
    first = resolved(read("/fuzz/corpus/world_state_fuzz/state.json"));
    enter();
  }

  // The game as the world's entry builds it: the world view in the content
  // frame over the first state, the HUD on the next turn. Again after a
  // state the game refuses has ended it.
  void enter() {
    activity->snapshot = first;
    if (!orvek::MainActivityProbe::buildGame(*activity)) fail("the game was not built");
    activity->worldView()->accept(first);
    for (int i = 0; i < 4; ++i) {
      frame();
      drain();
    }
    if (!activity->hud()) fail("no HUD");
    if (!activity->worldView()->isAttachedToWindow()) fail("the world view is not shown");
    const unsigned long long drawn = orvek::WorldViewProbe::renderCount(*activity->worldView());
    activity->worldView()->frame(backend, quads, 1280, 720, droid::SystemClock::uptimeMillis());
    if (orvek::WorldViewProbe::renderCount(*activity->worldView()) == drawn)
      fail("the world view does not draw");
  }

  [[noreturn]] static void fail(const char* what) {
    std::fprintf(stderr, "world_state_fuzz: %s\n", what);
    std::abort();
  }

  // The state with its map's tiles and navigation, as the connection hands
  // it over.
  static JSONObject resolved(const JSONObject& state) {
    const JSONObject map = state.optJSONObject("map");
    if (!map) return state;
    JSONObject copy = orvek::Json::copy(state);
    JSONObject tiles = orvek::Json::copy(map);
    orvek::Terrain::resolve(tiles);
    copy.put("map", droid::Obj(tiles));
    return copy;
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
  guarded([&] { message = World::resolved(message); });
  guarded([&] { orvek::MainActivityProbe::handOut(a, message, message, 0, 0); });
  w.drain();

  // One window a turn, fed the same object.
  const std::vector<std::function<void()>> windows = {
      [&] { a.chat(); },
      [&] { orvek::NativeMail::receive(&a, message); },
      [&] { a.team(); },
      [&] { orvek::NativeVip::open(&a); },
      [&] { a.events(); },
      [&] { orvek::MainActivityProbe::feature(a, message); },
      [&] { orvek::PlunderWindow::open(&a, object(message, "layout")); },
      [&] {
        orvek::MainActivityProbe::feature(
            a, orvek::Json::obj("view", "ranking", "data", object(message, "data")));
      },
      [&] { orvek::MainActivityProbe::genesis(a)->genesisWindow(object(message, "genesis")); },
      [&] { orvek::MainActivityProbe::shops(a)->shop(object(message, "interaction")); },
      [&] {
        JSONObject bank = orvek::Json::copy(object(message, "interaction"));
        bank.put("role", "bank");
        a.state().depotChosen = true;
        orvek::MainActivityProbe::shops(a)->shop(bank);
      },
      [&] { orvek::NativeArena::render(&a, object(message, "interaction")); },
      [&] {
        // The first loot bag on the ground, as a tap on it opens it.
        for (const JSONObject& row : orvek::Json::list(orvek::Json::array(message, "entities"))) {
          if (row.optString("kind") != "loot") continue;
          orvek::NativeLoot::open(&a, row.optString("id"));
          break;
        }
      },
      [&] { a.updateHud(); },
  };
  const std::function<void()>& open = windows[w.turn++ % windows.size()];
  guarded(open);
  w.drain();
  guarded([&] { w.frame(); });
  guarded([&] { a.closeDialog(); });
  w.drain();

  // The world view's own intake and a frame of it.
  if (a.worldView()) {
    guarded([&] { a.worldView()->accept(message); });
    w.quads.clear();
    guarded([&] {
      a.worldView()->frame(w.backend, w.quads, 1280, 720, droid::SystemClock::uptimeMillis());
    });
  }
  droid::SystemClock::advanceUptimeForTesting(50);
  w.drain();
  // A state the game refused ended it (the player is back at the roster):
  // the next input finds the world again.
  if (!a.gameBuilt || !a.worldView()) w.enter();
  return 0;
}
