// What a hostile server's windows cost the UI thread on the real game
// activity at 1280 x 720: the server-laid-out window of 400,000 by 300,000
// layout pixels holding 20 cells of 2^31 - 1 by 1e9, each a 2,000-character
// text at size 1e6, opened and drawn; the events log of 2,000 events of which five carry
// 200,000 characters, opened and drawn; the party window and the HUD's
// party list with 5,000 members, opened or updated and drawn. Each
// iteration builds the window anew and draws one whole frame of the UI host.
//
// Beside each of the newer cases, the same window with the local world's
// own input, in the same run: the monk's blessings and the hunts window
// with megabyte texts (as the game connection decodes them, and handed to
// the window as sent), a minute of chat states whose new lines carry
// megabyte channel and sender names (the process's resident memory after
// the first and the last state), and the world view taking in and drawing
// states of 20,000 rows resent each time, of a kind it draws or of one it
// has no drawing for. And what arrives over the web API, read as every
// reply is read: the lobby's roster page over a roster of thirteen
// megabyte names and a catalogue of megabyte class names, and over a
// roster of 100,001 characters; the catalogue
// taken with megabyte texts the bundles do not know and descriptions that
// are objects, and the skills window on it; the inventory whose bag the
// catalogue says holds 2^63 - 1 cells; the community window over the
// local world's offer and over the same with 100,000 more rows.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/game_activity.h"
#include "droid/app/ui_host.h"
#include "droid/content/looper.h"
#include "droid/data/io.h"
#include "droid/lang/system.h"
#include "droid/view/progress.h"
#include "droid/view/view_group.h"
#include "game/chat/NativeChatPopover.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/features/Community.h"
#include "game/features/Shops.h"
#include "game/login/LoginUI.h"
#include "game/net/Api.h"
#include "game/net/Wire.h"
#include "game/session/NativeHudGeometry.h"
#include "game/social/NativePartyList.h"
#include "game/support/content_store.h"
#include "game/windows/PlunderWindow.h"
#include "game/world/WorldView.h"
#include "game/world/world_view_probe.h"
#include "render/backend.h"
#include "support/null_backend.h"

namespace {

struct Game {
  Game() {
    host = bench_support::typefacesOnHost();
    // The local world's catalogue and art, for the windows that look their
    // rows up and draw their portraits.
    const std::string world = ORVEK_SOURCE_DIR "/tests/server/world/generated";
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(world + "/game-assets")) {
      if (!entry.is_regular_file()) continue;
      store.put(entry.path().string().substr(world.size()),
                droid::Files::readAllBytes(droid::File(entry.path().string())));
    }
    orvek::MainActivity::Setup setup;
    setup.updater = store.install();
    setup.catalog =
        droid::JSONObject(droid::Files::readString(droid::File(world + "/catalog.json")));
    activity = bench_support::startActivity(std::move(setup));
    // The start-up check answers on the activity's worker (at once, with no
    // server) and shows the sign-in; the game is laid over it.
    for (int i = 0; i < 2000 && orvek::MainActivityProbe::updateProgress(*activity) &&
                    orvek::MainActivityProbe::updateProgress(*activity)->isIndeterminate();
         ++i) {
      settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    content = std::make_shared<droid::FrameLayout>(activity.get());
    activity->contentFrame = content;
    activity->setContentView(content);
    activity->gameBuilt = true;
    settle();
  }

  void settle() { droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis()); }
  // Lays out and draws what changed: the whole new window.
  void frame() {
    std::vector<droid::Rect> damage;
    host->render(damage);
  }

  bench_support::InstallFolder install{"orvek-hostile-bench"};
  orvek::test::ContentStore store;
  droid::UiHost* host = nullptr;
  std::shared_ptr<orvek::MainActivity> activity;
  std::shared_ptr<droid::FrameLayout> content;
};

Game& game() {
  static Game* instance = new Game();
  return *instance;
}

droid::JSONObject hostileLayout() {
  const std::string words(2000, 'W');
  std::string nodes;
  for (int i = 0; i < 20; ++i) {
    nodes += std::string(i ? "," : "") + R"({"x": 0, "y": 0, "w": 2147483647, "h": 1e9,
        "art": "cell", "size": 1e6, "text": ")" +
             words + R"("})";
  }
  return droid::JSONObject(R"({"width": 400000, "height": 300000, "nodes": [)" + nodes + "]}");
}

// Opens the window of `open` anew each iteration and draws one frame.
void windowFrames(benchmark::State& state, const std::function<void(Game&)>& open) {
  Game& g = game();
  for (auto _ : state) {
    try {
      open(g);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
    g.settle();
    g.frame();
    state.PauseTiming();
    g.activity->closeDialog();
    g.settle();
    state.ResumeTiming();
  }
}

void BM_HostilePlunderFrame(benchmark::State& state) {
  const droid::JSONObject layout = hostileLayout();
  windowFrames(state, [&layout](Game& g) { orvek::PlunderWindow::open(g.activity.get(), layout); });
}
BENCHMARK(BM_HostilePlunderFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

droid::JSONObject eventsState() {
  droid::JSONArray events;
  for (int i = 0; i < 2000; ++i) {
    droid::JSONObject row;
    row.put("id", "e" + std::to_string(i));
    row.put("type", "info");
    row.put("text", i % 400 == 0 ? std::string(200000, 'x') : "Evento " + std::to_string(i));
    events.put(row);
  }
  droid::JSONObject s;
  s.put("player", droid::JSONObject(R"({"id": "c1"})"));
  s.put("events", events);
  return s;
}

void BM_HostileEventsLogFrame(benchmark::State& state) {
  game().activity->snapshot = eventsState();
  windowFrames(state, [](Game& g) { g.activity->events(); });
}
BENCHMARK(BM_HostileEventsLogFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

droid::JSONObject partyState(int count) {
  droid::JSONArray members;
  for (int i = 0; i < count; ++i) {
    droid::JSONObject m(R"({"hp": 45, "maxHp": 90, "mp": 70, "maxMp": 70})");
    m.put("id", "p-" + std::to_string(i)).put("name", "Membro " + std::to_string(i));
    members.put(m);
  }
  droid::JSONObject s;
  s.put("player", droid::JSONObject(R"({"id": "c1", "team": "t1"})"));
  s.put("party", droid::JSONObject().put("members", members));
  s.put("partyStatus", droid::JSONObject().put("members", members));
  s.put("entities", droid::JSONArray());
  return s;
}

void BM_HostilePartyWindowFrame(benchmark::State& state) {
  game().activity->snapshot = partyState(5000);
  windowFrames(state, [](Game& g) { g.activity->team(); });
}
BENCHMARK(BM_HostilePartyWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HostilePartyListFrame(benchmark::State& state) {
  Game& g = game();
  const orvek::NativeHudGeometry geometry(1280, 720, 1.0f);
  auto overlay = std::make_shared<orvek::NativePartyList::Overlay>(
      g.activity.get(), g.activity->i18n, geometry, nullptr, nullptr, [](const std::string&) {});
  g.content->addView(overlay);
  const droid::JSONObject few = partyState(1);
  const droid::JSONObject many = partyState(5000);
  for (auto _ : state) {
    overlay->update(many);
    g.frame();
    state.PauseTiming();
    overlay->update(few);
    state.ResumeTiming();
  }
  g.content->removeView(overlay.get());
}
BENCHMARK(BM_HostilePartyListFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- Megabyte texts in the service windows and the hunts -----------------------------

droid::JSONObject seed(const std::string& name) {
  return droid::JSONObject(droid::Files::readString(
      droid::File(std::string(ORVEK_SOURCE_DIR) + "/fuzz/corpus/world_state_fuzz/" + name)));
}

const std::string& megabyte() {
  static const std::string* text = new std::string(1000000, 'W');
  return *text;
}

// The object as the game connection hands it over: encoded and decoded.
droid::JSONObject decoded(const droid::JSONObject& message) {
  const std::vector<uint8_t> frame = orvek::Wire::frame(16, message);
  return orvek::Wire::unpack(std::vector<uint8_t>(frame.begin() + 6, frame.end()));
}

// The local world's monk, or the same monk with its name, its greeting and
// its three blessings' names a megabyte long.
droid::JSONObject monk(bool hostile) {
  droid::JSONObject interaction = seed("interact-npc-monge-0.json").getJSONObject("interaction");
  if (!hostile) return interaction;
  interaction.put("name", megabyte());
  interaction.put("text", megabyte());
  for (const droid::JSONObject& blessing :
       orvek::Json::list(interaction.getJSONArray("blessings"))) {
    droid::JSONObject(blessing).put("name", megabyte());
  }
  return interaction;
}

void BM_PlainBlessingsFrame(benchmark::State& state) {
  const droid::JSONObject interaction = monk(false);
  windowFrames(state,
               [&](Game& g) { orvek::MainActivityProbe::shops(*g.activity)->shop(interaction); });
}
BENCHMARK(BM_PlainBlessingsFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_HostileBlessingsFrameSent(benchmark::State& state) {
  const droid::JSONObject interaction = decoded(monk(true));
  windowFrames(state,
               [&](Game& g) { orvek::MainActivityProbe::shops(*g.activity)->shop(interaction); });
}
BENCHMARK(BM_HostileBlessingsFrameSent)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_HostileBlessingsFrameGiven(benchmark::State& state) {
  const droid::JSONObject interaction = monk(true);
  windowFrames(state,
               [&](Game& g) { orvek::MainActivityProbe::shops(*g.activity)->shop(interaction); });
}
BENCHMARK(BM_HostileBlessingsFrameGiven)->Unit(benchmark::kMillisecond)->Iterations(5);

// The local world's hunts window, or the same with the rank, the first
// species' region, its offers' reward titles and their reward items a
// megabyte long.
droid::JSONObject hunts(bool hostile) {
  droid::JSONObject feature = seed("social-hunts-0.json").getJSONObject("feature");
  if (!hostile) return feature;
  droid::JSONObject data = feature.getJSONObject("data");
  data.put("rank", megabyte());
  const droid::JSONObject species = data.getJSONObject("species");
  for (const std::string& id : species.keys()) {
    droid::JSONObject one = species.getJSONObject(id);
    droid::JSONArray regions;
    regions.put(droid::Obj(megabyte()));
    one.put("regions", regions);
    for (const droid::JSONObject& offer : orvek::Json::list(one.optJSONArray("offers"))) {
      droid::JSONArray titles;
      titles.put(orvek::Json::obj("pt-BR", megabyte(), "en", megabyte(), "es", megabyte()));
      droid::JSONObject(offer).put("titles", titles);
      droid::JSONArray items;
      items.put(orvek::Json::obj("id", megabyte(), "quantity", 1));
      droid::JSONObject(offer).put("items", items);
    }
  }
  return feature;
}

void huntsFrames(benchmark::State& state, const droid::JSONObject& feature) {
  windowFrames(state, [&](Game& g) {
    orvek::MainActivityProbe::feature(*g.activity, feature);
    if (g.activity->windowKey != "hunts") throw std::runtime_error("no hunts window");
  });
}
void BM_PlainHuntsFrame(benchmark::State& state) { huntsFrames(state, hunts(false)); }
BENCHMARK(BM_PlainHuntsFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
void BM_HostileHuntsFrameSent(benchmark::State& state) { huntsFrames(state, decoded(hunts(true))); }
BENCHMARK(BM_HostileHuntsFrameSent)->Unit(benchmark::kMillisecond)->Iterations(20);
void BM_HostileHuntsFrameGiven(benchmark::State& state) { huntsFrames(state, hunts(true)); }
BENCHMARK(BM_HostileHuntsFrameGiven)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- A minute of hostile chat ---------------------------------------------------------

// The process's resident memory in megabytes.
double residentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * 4096.0 / 1e6;
}

// The state of turn `n` of the chat: the 200 newest lines, of which the
// three new ones carry a megabyte channel, sender name and text; as the
// game connection hands it over (decoded), or as given.
droid::JSONObject chatState(int n, bool hostile, bool sent) {
  droid::JSONArray messages;
  for (int i = std::max(0, n * 3 - 197); i < n * 3 + 3; ++i) {
    const bool fresh = hostile && i >= n * 3;
    const std::string text = fresh ? megabyte() : "linha " + std::to_string(i);
    droid::JSONObject m = orvek::Json::obj(
        "id", "m" + std::to_string(i), "channel", fresh ? megabyte() : std::string("global"),
        "senderId", "p-b/b", "senderName", fresh ? megabyte() : "Bruna", "text", text);
    m.put("time", 1000.0 + i);
    messages.put(droid::Obj(m));
  }
  droid::JSONObject s =
      orvek::Json::obj("player", orvek::Json::obj("id", "c1", "team", ""), "social",
                       orvek::Json::obj("selfId", "c1/c1", "epoch", "7", "messages", messages),
                       "entities", droid::JSONArray());
  return sent ? decoded(s) : s;
}

// 600 states, a minute at ten a second, each taken in by the open chat and
// drawn.
void chatMinute(benchmark::State& state, bool hostile, bool sent) {
  Game& g = game();
  g.activity->snapshot = chatState(0, false, true);
  g.activity->state().gameBuilt = true;
  orvek::MainActivityProbe::buildHud(*g.activity, 1280, 720);
  g.settle();
  if (!g.activity->hud()) {
    state.SkipWithError("no HUD");
    return;
  }
  if (!orvek::NativeChatPopover::isOpen(g.activity.get())) g.activity->chat();
  g.settle();
  g.frame();
  if (!orvek::NativeChatPopover::isOpen(g.activity.get())) {
    state.SkipWithError("the chat did not open");
    return;
  }
  int n = 0;
  double first = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g.activity->snapshot = chatState(++n, hostile, sent);
    state.ResumeTiming();
    g.activity->refreshChat();
    g.settle();
    g.frame();
    if (n == 1) first = residentMegabytes();
  }
  state.counters["rss_first_MB"] = first;
  state.counters["rss_last_MB"] = residentMegabytes();
  orvek::NativeChatPopover::closePanel(g.activity.get());
  g.settle();
}
void BM_PlainChatMinute(benchmark::State& state) { chatMinute(state, false, true); }
BENCHMARK(BM_PlainChatMinute)->Unit(benchmark::kMillisecond)->Iterations(600);
void BM_HostileChatMinuteSent(benchmark::State& state) { chatMinute(state, true, true); }
BENCHMARK(BM_HostileChatMinuteSent)->Unit(benchmark::kMillisecond)->Iterations(600);
void BM_HostileChatMinuteGiven(benchmark::State& state) { chatMinute(state, true, false); }
BENCHMARK(BM_HostileChatMinuteGiven)->Unit(benchmark::kMillisecond)->Iterations(600);

// --- Rows of a kind without a drawing ---------------------------------------------------

using testing_support::NullBackend;

struct NoHost : orvek::WorldView::Host {
  void tap(int, int, const std::string&) override {}
  void failure(const std::exception&) override {}
  int walkStep(droid::JSONObject) override { return 0; }
  std::string selectedTarget() override { return {}; }
};

droid::JSONObject worldFixture(const std::string& name) {
  return droid::JSONObject(droid::Files::readString(
      droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/game/world/fixture/" + name)));
}

// The fixture's state with 20,000 rows of the kind on a field of 200 by
// 100 cells around the player, each row a new object, their ids led by
// `ids`.
droid::JSONObject rowsOfKind(const char* kind, const std::string& ids = "r") {
  droid::JSONObject s = worldFixture("state.json");
  droid::JSONArray entities;
  for (int i = 0; i < 20000; ++i) {
    entities.put(orvek::Json::obj("id", ids + std::to_string(i), "kind", kind, "typeId", "rat", "x",
                                  i % 200, "y", i / 200, "floor", 7, "hp", 10, "maxHp", 10,
                                  "direction", "S", "name", "Linha"));
  }
  s.put("entities", entities);
  return s;
}

// Each iteration takes in the next of two states of the same rows (each
// state's rows new objects, as a server that resends them makes them; with
// `newIds`, each state's ids other than the state before's) and draws a
// frame.
void kindFrames(benchmark::State& state, const char* kind, bool newIds = false) {
  // The process's install folder, with the packaged effects and fonts.
  game();
  droid::Context context;
  NoHost host;
  orvek::test::ContentStore store;
  for (const char* path : {"/game-assets/characters/bodies.webp", "/game-assets/monsters/rat.webp",
                           "/game-assets/npcs/guard.webp", "/game-assets/topdown-fx/spark.webp",
                           orvek::WorldViewProbe::kReadingMarker}) {
    store.putFixture(path);
  }
  auto world = std::make_shared<orvek::WorldView>(
      &context, store.install(), worldFixture("catalog.json"), worldFixture("world.json"), &host);
  world->layout(0, 0, 1280, 720);
  orvek::WorldViewProbe::surfaceCreated(*world);
  NullBackend backend;
  std::vector<float> quads;
  quads.reserve(static_cast<size_t>(orvek::WorldViewProbe::kQuadRecords) * 12);
  const droid::JSONObject states[2] = {rowsOfKind(kind), rowsOfKind(kind, newIds ? "n" : "r")};
  long long t = 1000000;
  droid::SystemClock::setUptimeForTesting(t);
  world->accept(states[0], true, t);
  world->frame(backend, quads, 1280, 720, 0);
  int i = 0;
  for (auto _ : state) {
    t += 100;
    droid::SystemClock::setUptimeForTesting(t);
    world->accept(states[++i & 1], false, t);
    quads.clear();
    world->frame(backend, quads, 1280, 720, 0);
    benchmark::DoNotOptimize(quads.data());
  }
  state.counters["tracks"] = static_cast<double>(orvek::WorldViewProbe::tracks(*world).size());
  droid::SystemClock::setUptimeForTesting(1000000);
}
void BM_WorldRowsOfAKnownKindResent(benchmark::State& state) { kindFrames(state, "monster"); }
BENCHMARK(BM_WorldRowsOfAKnownKindResent)->Unit(benchmark::kMillisecond);
void BM_WorldRowsOfAKindWithoutADrawingResent(benchmark::State& state) {
  kindFrames(state, "totem");
}
BENCHMARK(BM_WorldRowsOfAKindWithoutADrawingResent)->Unit(benchmark::kMillisecond);
void BM_WorldRowsOfAKnownKindNewIds(benchmark::State& state) { kindFrames(state, "monster", true); }
BENCHMARK(BM_WorldRowsOfAKnownKindNewIds)->Unit(benchmark::kMillisecond);
void BM_WorldRowsOfAKindWithoutADrawingNewIds(benchmark::State& state) {
  kindFrames(state, "totem", true);
}
BENCHMARK(BM_WorldRowsOfAKindWithoutADrawingNewIds)->Unit(benchmark::kMillisecond);

// --- Web replies: the lobby, the catalogue and a bag ----------------------------------

// The local world's catalogue reply; hostile, with every class, skill,
// item, NPC and monster name and description a megabyte long (texts the
// bundles do not translate), and every other description an object.
std::string catalogReply(bool hostile) {
  const std::string text = droid::Files::readString(
      droid::File(ORVEK_SOURCE_DIR "/tests/server/world/generated/catalog.json"));
  if (!hostile) return text;
  droid::JSONObject catalog(text);
  int n = 0;
  for (const char* section : {"classes", "skills", "items", "npcs", "monsters"}) {
    for (droid::JSONObject record : orvek::Json::list(catalog.optJSONArray(section))) {
      if (++n % 2 == 0) {
        record.put("description", orvek::Json::obj("x", 1));
        continue;
      }
      record.put("name", record.optString("name") + megabyte());
      record.put("description", record.optString("description") + megabyte());
    }
  }
  return catalog.toString();
}

// The roster reply: the local world's first characters, or thirteen with
// megabyte names, or 100,001 of 200-character names (20 MB).
enum class Roster { Plain, LongNames, Long };
std::string rosterReply(Roster kind) {
  droid::JSONArray list;
  const int count = kind == Roster::Plain ? 2 : kind == Roster::LongNames ? 13 : 100001;
  const std::string name = kind == Roster::Long ? std::string(200, 'W') : megabyte();
  for (int i = 0; i < count; ++i) {
    list.put(orvek::Json::obj("id", "c" + std::to_string(i), "name",
                              kind != Roster::Plain ? name : std::string(i ? "Sombra" : "Lia"),
                              "level", 1 + i, "classId", "mago", "sex", "female"));
  }
  return orvek::Json::obj("characters", list, "vipUntil", 0).toString();
}

// Each iteration reads the catalogue and roster replies as the web API
// reads every reply, takes the catalogue and the roster as the lobby takes
// them, lays out the roster page and draws it.
void lobbyFrames(benchmark::State& state, bool hostile, Roster kind) {
  Game& g = game();
  const std::string catalog = catalogReply(hostile);
  const std::string roster = rosterReply(kind);
  const std::shared_ptr<orvek::LoginUI> ui = orvek::MainActivityProbe::accountUI(*g.activity);
  for (auto _ : state) {
    g.activity->setCatalog(orvek::Api::readReply(catalog));
    ui->takeRoster(orvek::Api::readReply(roster));
    ui->selectedCharacter = "c0";
    ui->mode = "characters";
    ui->busy = false;
    ui->render();
    g.settle();
    g.frame();
  }
  state.counters["cards"] = static_cast<double>(ui->characterCards.size());
  // The game's own content again, for the rows that follow.
  g.activity->setCatalog(orvek::Api::readReply(catalogReply(false)));
  g.activity->setContentView(g.content);
  g.settle();
}
void BM_PlainLobbyRosterFrame(benchmark::State& state) { lobbyFrames(state, false, Roster::Plain); }
BENCHMARK(BM_PlainLobbyRosterFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_HostileLobbyRosterFrame(benchmark::State& state) {
  lobbyFrames(state, true, Roster::LongNames);
}
BENCHMARK(BM_HostileLobbyRosterFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_HostileLongLobbyRosterFrame(benchmark::State& state) {
  lobbyFrames(state, false, Roster::Long);
}
BENCHMARK(BM_HostileLongLobbyRosterFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The local world's catalogue taken as sign-in takes it, then the skills
// window opened on it and drawn.
void catalogFrames(benchmark::State& state, bool hostile) {
  Game& g = game();
  const std::string catalog = catalogReply(hostile);
  g.activity->snapshot = seed("state.json");
  windowFrames(state, [&](Game& g) {
    g.activity->setCatalog(orvek::Api::readReply(catalog));
    g.activity->skills();
  });
  g.activity->setCatalog(orvek::Api::readReply(catalogReply(false)));
}
void BM_PlainCatalogSkillsFrame(benchmark::State& state) { catalogFrames(state, false); }
BENCHMARK(BM_PlainCatalogSkillsFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_HostileCatalogSkillsFrame(benchmark::State& state) { catalogFrames(state, true); }
BENCHMARK(BM_HostileCatalogSkillsFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The player's bag of the local world's state, its catalogue size the
// local world's (20) or 2^63 - 1, the inventory opened and drawn.
void bagFrames(benchmark::State& state, bool hostile) {
  Game& g = game();
  droid::JSONObject catalog = orvek::Api::readReply(catalogReply(false));
  if (hostile) {
    for (droid::JSONObject item : orvek::Json::list(catalog.getJSONArray("items"))) {
      if (item.has("containerSize")) item.put("containerSize", 9223372036854775807LL);
    }
  }
  g.activity->setCatalog(catalog);
  g.activity->snapshot = seed("state.json");
  windowFrames(state, [](Game& g) { g.activity->inventory(); });
  g.activity->setCatalog(orvek::Api::readReply(catalogReply(false)));
}
void BM_PlainBagFrame(benchmark::State& state) { bagFrames(state, false); }
BENCHMARK(BM_PlainBagFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_HostileBagFrame(benchmark::State& state) { bagFrames(state, true); }
BENCHMARK(BM_HostileBagFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- The community window ---------------------------------------------------------------

// The community reply: one poll of two options and one event, as the local
// world offers them; hostile, the poll with 50,000 more options and 50,000
// more events, each of 100-character texts (100,000 rows, 13 MB).
std::string communityReply(bool hostile) {
  droid::JSONArray options;
  options.put(orvek::Json::obj("label", "Colheita", "choice", 1));
  options.put(orvek::Json::obj("label", "Lanternas", "choice", 2));
  droid::JSONArray events;
  events.put(orvek::Json::obj("id", "e1", "name", "Torneio", "description", "No prado."));
  const std::string text(100, 'T');
  for (int i = 0; hostile && i < 50000; ++i) {
    options.put(orvek::Json::obj("label", text, "choice", 3 + i));
    events.put(orvek::Json::obj("id", "f" + std::to_string(i), "name", text, "description", text));
  }
  droid::JSONArray polls;
  polls.put(orvek::Json::obj("id", "p1", "question", "Qual festa?", "options", options));
  return orvek::Json::obj("polls", polls, "events", events).toString();
}

// Each iteration reads the reply as the web API reads every reply and shows
// it in the open community window, drawn. A first window and the reader's
// own peak are taken once before: "held_MB" is the resident memory the window keeps past it
// while it stays open, as the next reply is read beside what it holds.
void communityFrames(benchmark::State& state, bool hostile) {
  Game& g = game();
  g.activity->characterId = "c1";
  // The window once over the plain reply, for what any window costs first.
  orvek::MainActivityProbe::community(*g.activity)
      ->show(orvek::Api::readReply(communityReply(false)), true);
  g.settle();
  g.frame();
  const std::string text = communityReply(hostile);
  { const droid::JSONObject peak = orvek::Api::readReply(text); }
  g.settle();
  const double before = residentMegabytes();
  for (auto _ : state) {
    orvek::MainActivityProbe::community(*g.activity)->show(orvek::Api::readReply(text), true);
    g.settle();
    g.frame();
  }
  state.counters["held_MB"] = residentMegabytes() - before;
  if (g.activity->windowKey != "community-cards") state.SkipWithError("no community window");
  g.activity->closeDialog();
  g.settle();
}
void BM_PlainCommunityFrame(benchmark::State& state) { communityFrames(state, false); }
BENCHMARK(BM_PlainCommunityFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_HostileCommunityFrame(benchmark::State& state) { communityFrames(state, true); }
BENCHMARK(BM_HostileCommunityFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
