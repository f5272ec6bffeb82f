// Redrawing a 1280 x 720 art window of the reference kit on the real UI
// host: 40 art views (stretched textures) and 8 three-sliced tabs with their
// captions, against the peer: the same views drawn with the framework's own
// BitmapDrawable (stretched whole, no slicing) in the same run.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/game_activity.h"
#include "droid/app/dialog.h"
#include "droid/app/ui_host.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/system.h"
#include "game/core/MainActivity.h"
#include "game/support/content_store.h"
#include "game/ui/ReferenceWindow.h"
#include "support/temp_dir.h"

namespace {

const std::vector<std::string> kArt = {"coin-ruby", "coin-gold", "coin-silver", "coin-copper",
                                       "checkbox-on"};

// The game activity over a private data folder and an install folder that
// links the source tree's assets, as the client starts it (no network).
struct Scene {
  Scene() {
    droid::SystemClock::setUptimeForTesting(1000000);
    droid::UiHost::get()->resetForTesting();
    host = bench_support::typefacesOnHost();
    const std::string kit = std::string(ORVEK_SOURCE_DIR) +
                            "/tests/server/world/generated/game-assets/reference-ui-cartoon/";
    for (const std::string name :
         {"layout.json", "plate.webp", "plate-tall.webp", "window-plate.webp",
          "window-plate-tall.webp", "tab-gold.webp", "tab-purple.webp", "checkbox-on.webp",
          "checkbox-off.webp", "coin-ruby.webp", "coin-gold.webp", "coin-silver.webp",
          "coin-copper.webp"}) {
      store.put(orvek::ReferenceWindow::KIT + name,
                droid::Files::readAllBytes(droid::File(kit + name)));
    }
    orvek::MainActivity::Setup setup;
    setup.updater = store.install();
    activity = bench_support::startActivity(std::move(setup));
  }
  void render() {
    std::vector<droid::Rect> out;
    host->render(out);
  }
  testing_support::PrivateDataHome home{"orvek-bench-data"};
  bench_support::InstallFolder install{"orvek-bench-install"};
  orvek::test::ContentStore store;
  droid::UiHost* host = nullptr;
  std::shared_ptr<orvek::MainActivity> activity;
};

// One activity for the process: the process-wide assets are bound to the
// first install folder.
Scene& scene() {
  static Scene* made = new Scene();
  return *made;
}

// 40 art views in a grid and 8 tabs.
std::shared_ptr<orvek::ReferenceWindow> kitWindow(Scene& scene) {
  auto window = std::make_shared<orvek::ReferenceWindow>(scene.activity.get(), "window");
  for (int i = 0; i < 40; ++i) {
    window->art(kArt[static_cast<size_t>(i) % kArt.size()], 60.0f + 44.0f * (i % 20),
                200.0f + 60.0f * static_cast<float>(i / 20), 40, 40);
  }
  for (int i = 0; i < 8; ++i) {
    window->button("Tab " + std::to_string(i), i % 2 ? "tab-gold" : "tab-purple",
                   60.0f + 110.0f * static_cast<float>(i), 100, 104, 60, 22, droid::Runnable());
  }
  window->show("trade", "Trade");
  return window;
}

void BM_RedrawReferenceWindow(benchmark::State& state) {
  auto window = kitWindow(scene());
  scene().render();
  for (auto _ : state) {
    window->root->invalidate();
    scene().render();
  }
}
BENCHMARK(BM_RedrawReferenceWindow)->Unit(benchmark::kMillisecond);

// The peer: the same plate, art and tabs as framework bitmap drawables.
void BM_RedrawPlainBitmaps(benchmark::State& state) {
  auto window = kitWindow(scene());
  auto swap = [&](droid::View* view, const std::string& fallback) {
    auto* texture = view->getBackground().get();
    if (texture == nullptr) return;
    std::shared_ptr<droid::Bitmap> bitmap;
    if (auto* slice = dynamic_cast<orvek::ReferenceWindow::HSlice*>(texture)) {
      bitmap = slice->bitmap;
    } else {
      bitmap = window->bitmap(fallback);
    }
    view->setBackground(std::make_shared<droid::BitmapDrawable>(bitmap));
  };
  swap(window->root.get(), "plate");
  for (int i = 0; i < window->root->getChildCount(); ++i) {
    swap(window->root->getChildAt(i), kArt[static_cast<size_t>(i) % kArt.size()]);
  }
  scene().render();
  for (auto _ : state) {
    window->root->invalidate();
    scene().render();
  }
}
BENCHMARK(BM_RedrawPlainBitmaps)->Unit(benchmark::kMillisecond);

}  // namespace
