// What a hostile server's windows cost the UI thread on the real game
// activity at 1280 x 720: the server-laid-out window of 400,000 by 300,000
// layout pixels holding 20 cells of 2^31 - 1 by 1e9, each a 2,000-character
// text at size 1e6, opened and drawn; the events log of 2,000 events of which five carry
// 200,000 characters, opened and drawn; the party window and the HUD's
// party list with 5,000 members, opened or updated and drawn. Each
// iteration builds the window anew and draws one whole frame of the UI host.

#include <benchmark/benchmark.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/game_activity.h"
#include "droid/app/ui_host.h"
#include "droid/content/looper.h"
#include "droid/lang/system.h"
#include "droid/view/view_group.h"
#include "game/core/MainActivity.h"
#include "game/session/NativeHudGeometry.h"
#include "game/social/NativePartyList.h"
#include "game/windows/PlunderWindow.h"

namespace {

struct Game {
  Game() {
    host = bench_support::typefacesOnHost();
    activity = bench_support::startActivity(orvek::MainActivity::Setup());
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

void BM_HostilePlunderFrame(benchmark::State& state) {
  Game& g = game();
  const droid::JSONObject layout = hostileLayout();
  for (auto _ : state) {
    try {
      orvek::PlunderWindow::open(g.activity.get(), layout);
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
  Game& g = game();
  g.activity->snapshot = eventsState();
  for (auto _ : state) {
    g.activity->events();
    g.settle();
    g.frame();
    state.PauseTiming();
    g.activity->closeDialog();
    g.settle();
    state.ResumeTiming();
  }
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
  Game& g = game();
  g.activity->snapshot = partyState(5000);
  for (auto _ : state) {
    g.activity->team();
    g.settle();
    g.frame();
    state.PauseTiming();
    g.activity->closeDialog();
    g.settle();
    state.ResumeTiming();
  }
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

}  // namespace
