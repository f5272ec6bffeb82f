// Opening the skills book of 20 class skills on the real game activity at
// 1280 x 720 (the training and spells pages built, the window opened through
// the shell, laid out and composed), against the peer: the same shell opening
// a window of 20 plain raised cards with one label each, in the same run; and
// the training page's refresh at the HUD update's pace, with the snapshot
// unchanged and with one that changes every skill. The settings window on
// each of its tabs, opened the same way, against the same shell opening as
// many plain raised cards as the tab has controls.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/game_activity.h"
#include "droid/app/dialog.h"
#include "droid/app/ui_host.h"
#include "droid/content/assets.h"
#include "droid/content/support.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/system.h"
#include "droid/view/grid_layout.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
#include "game/screens/NativeTrainingSkills.h"
#include "game/support/content_store.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/windows/NativeSettingsWindow.h"
#include "support/temp_dir.h"

namespace {

// The game activity over a private data folder and an install folder that
// links the source tree's assets, as the client starts it (no network).
struct Scene {
  Scene() {
    droid::SystemClock::setUptimeForTesting(1000000);
    droid::UiHost::get()->resetForTesting();
    host = bench_support::typefacesOnHost();
    // The training page's portrait and skill icons.
    store.putFixture("/game-assets/characters/bodies.webp");
    store.putItemStatArt();
    orvek::MainActivity::Setup setup;
    setup.updater = store.install();
    activity = bench_support::startActivity(std::move(setup));
    activity->i18n->setLanguage("en");

    std::string abilities = "[";
    for (int i = 0; i < 20; ++i) {
      if (i) abilities += ",";
      const std::string n = std::to_string(i);
      abilities += R"({"id": "s)" + n + R"(", "name": "Skill )" + n +
                   R"(", "description": "A skill of the bench.", "iconIndex": )" +
                   std::to_string(i % 8) + R"(, "requiredLevel": )" + std::to_string(1 + i * 3) +
                   R"(, "cooldown": 4, "costs": {"mana": 12}, "targetType": "enemy",
                   "components": [{"type": "magical", "multiplier": 1.2,
                   "coefficients": {"wisdom": 0.5}, "flat": 4}]})";
    }
    abilities += "]";
    activity->catalog = droid::JSONObject(R"({"classes": [{"id": "mago", "abilities": )" +
                                          abilities + R"(}], "skills": []})");
    activity->catalog.put("characters", orvek::Json::object(orvek::test::catalog(), "characters"));
    player(0);
    activity->setContentView(std::make_shared<droid::FrameLayout>(activity.get()));
    // The turns the start posted run before any window opens.
    settle();
  }
  // Lays out and composes what changed, then runs the queued turns (the
  // previous window's release among them).
  void settle() {
    std::vector<droid::Rect> out;
    for (int i = 0; i < 4 && host->needsFrame(); ++i) host->render(out);
    droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
  }
  // The player, its trained skills' progress moved by `step`.
  void player(int step) {
    std::string trained = "{";
    for (const std::string& id : orvek::NativeTrainingSkills::IDS) {
      if (trained.size() > 1) trained += ",";
      trained += "\"" + id + R"(": {"level": 12, "itemBonus": 1, "percent": )" +
                 std::to_string(10 + step % 80) + R"(, "statBonus": 1.5, "experience": )" +
                 std::to_string(100 + step) + R"(, "required": 1000})";
    }
    trained += "}";
    activity->snapshot = droid::JSONObject(
        R"({"player": {"name": "Lia", "classId": "mago", "level": 30, "skillPoints": 3,
            "exp": )" +
        std::to_string(50 + step) + R"(, "nextLevelExp": 1000,
            "wardrobe": {"character": 1, "hue": 0, "saturation": 100, "brightness": 100},
            "primary": {"FOR": 12, "INT": 40}, "classBonuses": {"wisdom": 0.05},
            "skillRanks": {"s0": 4, "s1": 10}, "trainedSkills": )" +
        trained + "}}");
  }
  orvek::test::ContentStore store;
  testing_support::PrivateDataHome home{"orvek-bench-data"};
  bench_support::InstallFolder install{"orvek-bench-install"};
  droid::UiHost* host = nullptr;
  std::shared_ptr<orvek::MainActivity> activity;
};

Scene& scene() {
  static Scene* made = new Scene();
  return *made;
}

void BM_OpenSkillsBook(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    s.activity->selectedSkill = "s0";
    s.activity->skills();
    s.settle();
  }
  s.activity->closeDialog();
  s.settle();
}
BENCHMARK(BM_OpenSkillsBook)->Unit(benchmark::kMillisecond);

// The peers: a window of raised cards with a label each, in a grid of four
// columns, through the same shell under the window's key.
void openCards(Scene& s, int count, const std::string& title, const std::string& key) {
  orvek::MainActivity* activity = s.activity.get();
  const std::shared_ptr<orvek::CartoonSkin> skin = activity->cartoon();
  auto grid = std::make_shared<droid::GridLayout>(activity);
  grid->setColumnCount(4);
  for (int i = 0; i < count; ++i) {
    auto card = std::make_shared<droid::FrameLayout>(activity);
    card->setBackground(skin->card());
    card->addView(skin->label("Skill " + std::to_string(i), 10, skin->palette.ink, 800));
    grid->addView(card, std::make_shared<droid::GridLayout::LayoutParams>(60, 60));
  }
  auto column = activity->col();
  column->addView(grid);
  orvek::NativeGameplayWindows::open(activity, title, column, key);
  s.settle();
}

void BM_OpenTwentyCards(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) openCards(s, 20, "Spells", "skills");
  s.activity->closeDialog();
  s.settle();
}
BENCHMARK(BM_OpenTwentyCards)->Unit(benchmark::kMillisecond);

// The training page's refresh as the HUD update calls it, ten times a
// second while the window is open: an unchanged snapshot sets no text (the
// counter "texts" says how many labels were given a new one per call), a
// changed one sets the texts of every skill.
void refreshAtPace(benchmark::State& state, bool changing) {
  Scene& s = scene();
  s.player(0);
  s.activity->skills();
  s.settle();
  const std::shared_ptr<orvek::NativeTrainingSkills> page = s.activity->trainingSkills;
  std::vector<droid::TextView*> labels;
  for (const auto& [id, three] : page->skillLabels) {
    for (const auto& label : three) labels.push_back(label.get());
  }
  long long changed = 0;
  int step = 0;
  for (auto _ : state) {
    if (changing) s.player(++step);
    std::vector<std::string> before;
    for (droid::TextView* label : labels) before.push_back(label->text.toString());
    page->refresh();
    for (std::size_t i = 0; i < labels.size(); ++i) {
      changed += labels[i]->text.toString() != before[i] ? 1 : 0;
    }
  }
  state.counters["texts"] =
      benchmark::Counter(static_cast<double>(changed), benchmark::Counter::kAvgIterations);
  s.activity->closeDialog();
  s.settle();
}
void BM_TrainingRefreshUnchanged(benchmark::State& state) { refreshAtPace(state, false); }
void BM_TrainingRefreshChanged(benchmark::State& state) { refreshAtPace(state, true); }
BENCHMARK(BM_TrainingRefreshUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrainingRefreshChanged)->Unit(benchmark::kMicrosecond);

const char* const SETTINGS_TABS[] = {"audio", "video", "controls"};

// The controls the open window shows: the views tagged "settings." in it
// (-1 with no window open).
int controls(droid::View* view) {
  int count = view->getTag().toString().rfind("settings.", 0) == 0 ? 1 : 0;
  if (auto* group = dynamic_cast<droid::ViewGroup*>(view)) {
    for (int i = 0; i < group->getChildCount(); ++i) count += controls(group->getChildAt(i));
  }
  return count;
}
int controls(Scene& s) {
  return s.activity->openDialog ? controls(s.activity->openDialog->getWindow()->getDecorView())
                                : -1;
}

// The settings window on a tab (0 audio, 1 video, 2 controls), opened again
// on it; the counter "controls" says how many the tab shows.
void BM_OpenSettings(benchmark::State& state) {
  Scene& s = scene();
  const std::string tab = SETTINGS_TABS[state.range(0)];
  for (auto _ : state) {
    orvek::NativeSettingsWindow::settings(s.activity.get(), tab);
    s.settle();
  }
  state.counters["controls"] = controls(s);
  s.activity->closeDialog();
  s.settle();
}
BENCHMARK(BM_OpenSettings)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The peer: as many plain cards as the tab has controls, under the same key.
void BM_OpenSettingsCards(benchmark::State& state) {
  Scene& s = scene();
  orvek::NativeSettingsWindow::settings(s.activity.get(), SETTINGS_TABS[state.range(0)]);
  s.settle();
  const int count = controls(s);
  if (count <= 0) {
    state.SkipWithError("the settings window did not open");
    return;
  }
  const std::string title = s.activity->t("main.settings.title");
  for (auto _ : state) openCards(s, count, title, "settings");
  state.counters["controls"] = count;
  s.activity->closeDialog();
  s.settle();
}
BENCHMARK(BM_OpenSettingsCards)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
