// The broadcast banner on the real game activity: one frame of the banner
// with a sender (its two cached layers, the message face twice under its
// moving shaders and the sparkles) at 1280 x 720, and at 1920 x 1080 with
// density 2, which must make no shader, path or bitmap; and `show` of a
// broadcast, with its band search over the HUD and the message laid out for
// each width it tries, for a repeated and for a new text. Allocations are
// counted by a replaced operator new. The chat popover's refresh after a
// state with 200 chat messages: unchanged (no view made), and with one new
// message (the list of its tab built again). The friends window's sync
// after a state whose 100 friends did not change (no view made). The battle
// list's update listing 50 of 500 entities: unchanged (no row redrawn, no
// sort) and with every listed distance changed.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bench/counting_new.h"
#include "bench/support/game_activity.h"
#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/lang/system.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"
#include "game/chat/NativeChatPopover.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/features/Portrait.h"
#include "game/hud/NativeBattleList.h"
#include "game/session/NativeHudGeometry.h"
#include "game/social/BroadcastBanner.h"
#include "game/social/NativePartyList.h"
#include "game/support/content_store.h"
#include "game/ui/ReferenceWindow.h"
#include "game/windows/NativeVip.h"

namespace {

using droid::MeasureSpec;

const char* const kBroadcast =
    "Sistema: O festival da colheita come\u00E7a em cinco minutos na pra\u00E7a do mercado!";

struct Game {
  Game() {
    bench_support::typefacesOnHost();
    activity = bench_support::startActivity(orvek::MainActivity::Setup());
    frame = std::make_shared<droid::FrameLayout>(activity.get());
  }

  bench_support::InstallFolder install{"orvek-social-bench"};
  std::shared_ptr<orvek::MainActivity> activity;
  std::shared_ptr<droid::FrameLayout> frame;
};

Game& game() {
  static Game* instance = new Game();
  return *instance;
}

// A banner shown over a viewport, laid out in its frame as the view tree
// would lay it out.
std::shared_ptr<orvek::BroadcastBanner> shown(Game& g, const orvek::NativeHudGeometry& geometry,
                                              int width, int height) {
  auto banner = std::make_shared<orvek::BroadcastBanner>(g.activity.get());
  banner->show(g.frame.get(), geometry, false, std::nullopt, kBroadcast);
  g.frame->measure(MeasureSpec::makeMeasureSpec(width, MeasureSpec::EXACTLY),
                   MeasureSpec::makeMeasureSpec(height, MeasureSpec::EXACTLY));
  g.frame->layout(0, 0, width, height);
  return banner;
}

void bannerFrame(benchmark::State& state, int width, int height, float density) {
  Game& g = game();
  const orvek::NativeHudGeometry geometry(width, height, density);
  const std::shared_ptr<orvek::BroadcastBanner> banner = shown(g, geometry, width, height);
  auto target = droid::Bitmap::createBitmap(banner->getWidth(), banner->getHeight(),
                                            droid::Bitmap::ARGB_8888);
  droid::Canvas canvas(target);
  banner->onDraw(canvas);  // draws the cached layers
  const auto* glow = banner->glowBitmap.get();
  const auto* flow = banner->flowShader.get();
  const auto* shine = banner->shineShader.get();
  int64_t t = banner->shownAt;
  const long long before = allocations.load();
  for (auto _ : state) {
    t += 16;
    droid::SystemClock::setUptimeForTesting(t);
    banner->onDraw(canvas);
  }
  countAllocations(state, before);
  if (banner->glowBitmap.get() != glow || banner->flowShader.get() != flow ||
      banner->shineShader.get() != shine)
    state.SkipWithError("a frame made a layer or a shader");
  state.counters["px"] = static_cast<double>(banner->getWidth()) * banner->getHeight();
  droid::SystemClock::resetUptimeForTesting();
  banner->release();
}

void BM_BannerFrame1280x720(benchmark::State& state) { bannerFrame(state, 1280, 720, 1.0f); }
BENCHMARK(BM_BannerFrame1280x720)->Unit(benchmark::kMicrosecond);

void BM_BannerFrame1920x1080Density2(benchmark::State& state) {
  bannerFrame(state, 1920, 1080, 2.0f);
}
BENCHMARK(BM_BannerFrame1920x1080Density2)->Unit(benchmark::kMicrosecond);

// A broadcast arriving: split, band search with the message laid out per
// candidate width, shaders and ornaments.
void BM_BannerShow(benchmark::State& state) {
  Game& g = game();
  const orvek::NativeHudGeometry geometry(1280, 720, 1.0f);
  auto banner = std::make_shared<orvek::BroadcastBanner>(g.activity.get());
  const long long before = allocations.load();
  for (auto _ : state) banner->show(g.frame.get(), geometry, true, std::nullopt, kBroadcast);
  countAllocations(state, before);
  banner->release();
}
BENCHMARK(BM_BannerShow)->Unit(benchmark::kMicrosecond);

// The same with a text never laid out before each time (no shaping to reuse).
void BM_BannerShowNewText(benchmark::State& state) {
  Game& g = game();
  const orvek::NativeHudGeometry geometry(1280, 720, 1.0f);
  auto banner = std::make_shared<orvek::BroadcastBanner>(g.activity.get());
  const std::string text = kBroadcast;
  long long n = 0;
  const long long before = allocations.load();
  for (auto _ : state)
    banner->show(g.frame.get(), geometry, true, std::nullopt, text + " " + std::to_string(++n));
  countAllocations(state, before);
  banner->release();
}
BENCHMARK(BM_BannerShowNewText)->Unit(benchmark::kMicrosecond);

// The chat popover open on the first tab over a HUD, with 200 messages.
struct Chat {
  Chat() {
    game();
    store.putWorldHudArt();
    orvek::MainActivity::Setup setup;
    setup.updater = store.install();
    owner = bench_support::startActivity(std::move(setup));
    activity = owner.get();
    frame = std::make_shared<droid::FrameLayout>(activity);
    activity->contentFrame = frame;
    activity->account = "orvek";
    activity->characterId = "c1";
    activity->gameBuilt = true;
    orvek::MainActivityProbe::buildHud(*activity, 1280, 720);
    social = droid::JSONObject(R"({"selfId": "c1/c1", "epoch": "7"})");
    messages = droid::JSONArray();
    for (int i = 0; i < 200; ++i) messages.put(message(i));
    social.put("messages", messages);
    activity->snapshot = droid::JSONObject(R"({"player": {"team": ""}})");
    activity->snapshot.put("social", social);
    activity->chat();
  }
  static droid::JSONObject message(long long n) {
    droid::JSONObject m;
    m.put("id", "m" + std::to_string(n));
    m.put("channel", n % 3 == 0 ? "global" : "local");
    m.put("senderId", "p-bruna/bruna");
    m.put("senderName", "Bruna");
    m.put("text", "Mensagem n\u00FAmero " + std::to_string(n) + " do canal");
    m.put("time", 1700000000.0 + static_cast<double>(n));
    return m;
  }

  orvek::test::ContentStore store;
  std::shared_ptr<orvek::MainActivity> owner;
  orvek::MainActivity* activity;
  std::shared_ptr<droid::FrameLayout> frame;
  droid::JSONObject social;
  droid::JSONArray messages;
};

Chat& chat() {
  static Chat* instance = new Chat();
  return *instance;
}

void BM_ChatRefreshUnchanged(benchmark::State& state) {
  Chat& c = chat();
  c.activity->refreshChat();
  const auto popover = orvek::NativeChatPopover::open(c.activity);
  if (!popover) {
    state.SkipWithError("the chat did not open");
    return;
  }
  const droid::View* first = popover->messageList->getChildAt(0);
  const long long before = allocations.load();
  for (auto _ : state) c.activity->refreshChat();
  countAllocations(state, before);
  if (popover->messageList->getChildAt(0) != first) state.SkipWithError("the list was rebuilt");
}
BENCHMARK(BM_ChatRefreshUnchanged)->Unit(benchmark::kMicrosecond);

void BM_ChatRefreshNewMessage(benchmark::State& state) {
  Chat& c = chat();
  long long n = 200;
  const long long before = allocations.load();
  for (auto _ : state) {
    c.activity->snapshot.getJSONObject("social")
        .getJSONArray("messages")
        .put(199, Chat::message(n++));
    c.activity->refreshChat();
  }
  countAllocations(state, before);
}
BENCHMARK(BM_ChatRefreshNewMessage)->Unit(benchmark::kMicrosecond);

// The friends window open over a HUD with 100 friends.
struct Friends {
  Friends() {
    game();
    store.putWorldHudArt();
    const std::filesystem::path kit(std::string(ORVEK_SOURCE_DIR) +
                                    "/tests/server/world/generated" + orvek::ReferenceWindow::KIT);
    for (const auto& entry : std::filesystem::directory_iterator(kit)) {
      store.put(orvek::ReferenceWindow::KIT + entry.path().filename().string(),
                droid::Files::readAllBytes(droid::File(entry.path().string())));
    }
    orvek::MainActivity::Setup setup;
    setup.updater = store.install();
    owner = bench_support::startActivity(std::move(setup));
    activity = owner.get();
    activity->account = "orvek";
    activity->characterId = "c1";
    activity->catalog = droid::JSONObject(R"({"classes": [{"id": "mago", "name": "Mago"}]})");
    droid::JSONArray vip;
    for (int i = 0; i < 100; ++i) {
      droid::JSONObject entry;
      entry.put("key", "p-f" + std::to_string(i) + "/f" + std::to_string(i));
      entry.put("name", "Amigo " + std::to_string(i));
      entry.put("devizu", i % 2 == 0);
      entry.put("classId", "mago");
      entry.put("level", i + 1);
      vip.put(entry);
    }
    droid::JSONObject social;
    social.put("vip", vip);
    activity->snapshot = droid::JSONObject(R"({"player": {}})");
    activity->snapshot.put("social", social);
    orvek::NativeVip::open(activity);
  }

  orvek::test::ContentStore store;
  std::shared_ptr<orvek::MainActivity> owner;
  orvek::MainActivity* activity;
};

void BM_VipSyncUnchanged(benchmark::State& state) {
  static Friends* friends = new Friends();
  if (friends->activity->windowKey != "vip" || orvek::NativeVip::lastSignature.empty()) {
    state.SkipWithError("the friends window did not open");
    return;
  }
  const std::string shown = orvek::NativeVip::lastSignature;
  const long long before = allocations.load();
  for (auto _ : state) orvek::NativeVip::sync(friends->activity);
  countAllocations(state, before);
  if (orvek::NativeVip::lastSignature != shown) state.SkipWithError("the window was rebuilt");
}
BENCHMARK(BM_VipSyncUnchanged)->Unit(benchmark::kMicrosecond);

// The party list's refresh from a state whose party of five is unchanged
// (the other entities moved): the party read, its members in sight and its
// header made, then the key compared; nothing laid out, translated or drawn.
void BM_PartyListUpdateUnchanged(benchmark::State& state) {
  Game& g = game();
  const orvek::NativeHudGeometry geometry(1280, 720, 1.0f);
  auto overlay = std::make_shared<orvek::NativePartyList::Overlay>(
      g.activity.get(), g.activity->i18n, geometry, nullptr, nullptr, [](const std::string&) {});
  droid::JSONObject snapshot(R"({"partyStatus": {"members": [],
      "shared": {"active": true, "bonusPercent": 10, "minLevel": 18, "maxLevel": 28}},
      "entities": []})");
  droid::JSONArray members = snapshot.getJSONObject("partyStatus").getJSONArray("members");
  droid::JSONArray entities = snapshot.getJSONArray("entities");
  for (int i = 0; i < 5; ++i) {
    const std::string id = "p-" + std::to_string(i);
    droid::JSONObject m(R"({"leader": false, "eligible": true, "hp": 45.5, "maxHp": 90,
                            "mp": 70, "maxMp": 70})");
    m.put("id", id).put("name", "Membro " + std::to_string(i)).put("leader", i == 0);
    members.put(m);
    droid::JSONObject e(R"({"kind": "player", "x": 11, "y": 12, "floor": 7})");
    entities.put(e.put("id", id));
  }
  for (int i = 0; i < 40; ++i) {
    droid::JSONObject e(R"({"kind": "monster", "x": 3, "y": 4, "floor": 7, "hp": 20})");
    entities.put(e.put("id", "m" + std::to_string(i)));
  }
  overlay->update(snapshot);
  const auto params = overlay->getLayoutParams();
  const std::string key = overlay->key;
  long long step = 0;
  const long long before = allocations.load();
  for (auto _ : state) {
    entities.getJSONObject(5).put("x", static_cast<int>(++step % 20));
    overlay->update(snapshot);
  }
  countAllocations(state, before);
  if (overlay->key != key || overlay->getLayoutParams() != params) {
    state.SkipWithError("an unchanged party was laid out again");
  }
}
BENCHMARK(BM_PartyListUpdateUnchanged)->Unit(benchmark::kMicrosecond);

// The battle list unfolded over a 1280 x 720 view of 32-pixel tiles and a
// state of 500 entities on the player's floor, 50 of them (25 monsters and
// 25 NPCs) inside the view, the player far to the left so that its column
// decides every distance; one update first lists and sorts them.
struct BattleList {
  // `type`: the creatures' typeId; `drawn`: whether their portrait is drawn
  // (a kind without a drawing fails its portrait as the activity's does,
  // from a definition without an idle sprite).
  explicit BattleList(const char* type = "rato", bool drawn = true) {
    Game& g = game();
    const orvek::NativeHudGeometry geometry(1280, 720, 1.0f);
    panel = std::make_shared<orvek::NativeBattleList>(g.activity.get(), geometry);
    panel->camera = [] {
      return std::optional<orvek::NativeBattleList::Camera>({0, 0, 32, 1280, 720});
    };
    if (!drawn) {
      orvek::MainActivity* activity = g.activity.get();
      auto face = droid::Bitmap::createBitmap(16, 16, droid::Bitmap::ARGB_8888);
      panel->portraitOf = [activity, face](const droid::JSONObject& entity) {
        if (entity.optString("kind") == "npc") return face;
        orvek::Portrait::draw(activity, droid::JSONObject());
        return face;
      };
    }
    panel->collapsed = false;
    panel->styles();
    g.frame->addView(panel, std::make_shared<droid::FrameLayout::LayoutParams>(0, 0, -1));
    snapshot = droid::JSONObject(R"({"player": {"id": "c1", "x": -100, "y": 11, "floor": 7},
        "entities": []})");
    droid::JSONArray entities = snapshot.getJSONArray("entities");
    // Players' portraits need the catalogue's character sheets, which this
    // activity has none of: monsters and NPCs only.
    const char* kinds[] = {"monster", "npc"};
    for (int i = 0; i < 500; ++i) {
      droid::JSONObject e(R"({"hp": 30, "maxHp": 40, "level": 12, "floor": 7})");
      e.put("id", "e" + std::to_string(i)).put("kind", kinds[i % 20 == 0 ? 1 : 0]);
      e.put("name", "Criatura " + std::to_string(i)).put("typeId", type);
      // One in ten inside the view, the others past its right edge.
      e.put("x", i % 10 == 0 ? (i / 10) % 40 : 60 + i).put("y", 2 + i % 18);
      entities.put(e);
    }
    panel->update(snapshot, nullptr);
    // Sorts are spaced 180 ms apart from the clock's origin, the process's
    // first reading: in a young process the first one waits for its task,
    // which no looper runs here.
    if (panel->resortNeeded) panel->sortRows();
  }
  ~BattleList() { game().frame->removeView(panel.get()); }

  std::shared_ptr<orvek::NativeBattleList> panel;
  droid::JSONObject snapshot{nullptr};
};

void BM_BattleListUpdateUnchanged(benchmark::State& state) {
  BattleList list;
  if (list.panel->rows.size() != 50) state.SkipWithError("not 50 rows listed");
  const int64_t sorted = list.panel->lastSortAt;
  const long long before = allocations.load();
  for (auto _ : state) list.panel->update(list.snapshot, nullptr);
  countAllocations(state, before);
  if (list.panel->resortNeeded || list.panel->lastSortAt != sorted) {
    state.SkipWithError("an unchanged state changed a row or sorted");
  }
}
BENCHMARK(BM_BattleListUpdateUnchanged)->Unit(benchmark::kMicrosecond);

void BM_BattleListUpdateEveryDistance(benchmark::State& state) {
  BattleList list;
  droid::JSONObject player = list.snapshot.getJSONObject("player");
  int x = -100;
  const long long before = allocations.load();
  for (auto _ : state) {
    // One column further or back: every listed distance changes.
    x = x == -100 ? -101 : -100;
    player.put("x", x);
    list.panel->update(list.snapshot, nullptr);
  }
  countAllocations(state, before);
  if (list.panel->rows.size() != 50) state.SkipWithError("not 50 rows listed");
}
BENCHMARK(BM_BattleListUpdateEveryDistance)->Unit(benchmark::kMicrosecond);

// The same list resent state after state (every row a new object), of
// creatures whose portrait is drawn or of a kind without a drawing.
void resentFrames(benchmark::State& state, bool drawn) {
  BattleList list(drawn ? "rato" : "fantasma", drawn);
  const std::string text = list.snapshot.toString();
  const droid::JSONObject states[2] = {droid::JSONObject(text), droid::JSONObject(text)};
  int i = 0;
  for (auto _ : state) list.panel->update(states[++i & 1], nullptr);
  if (list.panel->rows.size() != 50) state.SkipWithError("not 50 rows listed");
}
void BM_BattleListResentDrawnKind(benchmark::State& state) { resentFrames(state, true); }
BENCHMARK(BM_BattleListResentDrawnKind)->Unit(benchmark::kMicrosecond);
void BM_BattleListResentKindWithoutADrawing(benchmark::State& state) { resentFrames(state, false); }
BENCHMARK(BM_BattleListResentKindWithoutADrawing)->Unit(benchmark::kMicrosecond);

}  // namespace
