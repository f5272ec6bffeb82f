// Opening the skills book of 20 class skills on the real game activity at
// 1280 x 720 (the spells page built, the window opened through the shell,
// laid out and composed), against the peer: the same shell opening a window
// of 20 plain raised cards with one label each, in the same run.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/app/ui_host.h"
#include "droid/content/assets.h"
#include "droid/content/support.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/system.h"
#include "droid/view/grid_layout.h"
#include "droid/view/linear_layout.h"
#include "game/core/MainActivity.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"
#include "support/temp_dir.h"

namespace {

// The game activity over a private data folder and an install folder that
// links the source tree's assets, as the client starts it (no network).
struct Scene {
  Scene() {
    std::filesystem::create_symlink(ORVEK_SOURCE_DIR "/assets", install.file("assets"));
    std::filesystem::create_symlink(ORVEK_SOURCE_DIR "/res", install.file("res"));
    droid::detail::setInstallDirForTesting(install.path());
    droid::SystemClock::setUptimeForTesting(1000000);
    host = droid::UiHost::get();
    host->resetForTesting();
    host->setSurfaceSize(1280, 720, 1.0f);
    droid::detail::setFallbackFontsForTesting({});
    droid::AssetManager assets(ORVEK_SOURCE_DIR "/assets");
    droid::Typeface::initialize(assets);
    orvek::MainActivity::Setup setup;
    setup.apiBase = "https://127.0.0.1:9";
    activity = std::make_shared<orvek::MainActivity>(std::move(setup));
    activity->performCreate(nullptr);
    activity->performResume();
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
    activity->snapshot = droid::JSONObject(
        R"({"player": {"classId": "mago", "level": 30, "skillPoints": 3,
            "skillRanks": {"s0": 4, "s1": 10}}})");
    activity->setContentView(std::make_shared<droid::FrameLayout>(activity.get()));
  }
  // Lays out and composes what changed, then runs the queued turns (the
  // previous window's release among them).
  void settle() {
    std::vector<droid::Rect> out;
    for (int i = 0; i < 4 && host->needsFrame(); ++i) host->render(out);
    droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
  }
  testing_support::PrivateDataHome home{"orvek-bench-data"};
  testing_support::TempDir install{"orvek-bench-install"};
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

// The peer: a window of 20 raised cards with a label each, through the same
// shell under the same key.
void BM_OpenTwentyCards(benchmark::State& state) {
  Scene& s = scene();
  orvek::MainActivity* activity = s.activity.get();
  for (auto _ : state) {
    const std::shared_ptr<orvek::CartoonSkin> skin = activity->cartoon();
    auto grid = std::make_shared<droid::GridLayout>(activity);
    grid->setColumnCount(4);
    for (int i = 0; i < 20; ++i) {
      auto card = std::make_shared<droid::FrameLayout>(activity);
      card->setBackground(skin->card());
      card->addView(skin->label("Skill " + std::to_string(i), 10, skin->palette.ink, 800));
      grid->addView(card, std::make_shared<droid::GridLayout::LayoutParams>(60, 60));
    }
    auto column = activity->col();
    column->addView(grid);
    orvek::NativeGameplayWindows::open(activity, "Spells", column, "skills");
    s.settle();
  }
  activity->closeDialog();
  s.settle();
}
BENCHMARK(BM_OpenTwentyCards)->Unit(benchmark::kMillisecond);

}  // namespace
