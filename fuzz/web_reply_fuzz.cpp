// Hands an arbitrary text to the real activity as a web API reply, read as
// the web API reads every reply, and lays out each window that shows what
// such a reply holds: the lobby's roster page (the roster reply), the
// inventory over the reply taken as the catalogue (its bags' sizes, its
// items' names), and the community window (the polls and events reply);
// each is drawn in a UI frame. Whatever the reply holds, nothing may crash,
// hang or trip a sanitizer, and no window may lay out more than it shows:
// the roster at most an account's characters.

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
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/features/Community.h"
#include "game/login/LoginUI.h"
#include "game/net/Api.h"
#include "game/support/content_store.h"
#include "local_world_activity.h"

namespace {

using droid::JSONObject;

struct Lobby : fuzz_support::LocalWorldActivity {
  std::shared_ptr<droid::FrameLayout> content;

  Lobby() : LocalWorldActivity("/tests/server/world/generated/catalog.json") {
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
