// Money on the real game activity: the money text of an amount of all four
// coins, and a warm money view given a new amount, measured to a width that
// makes it shrink and laid out (the coin pictures come from the icon cache).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/game_activity.h"
#include "droid/app/ui_host.h"
#include "droid/data/io.h"
#include "droid/lang/system.h"
#include "droid/view/view.h"
#include "game/core/MainActivity.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/support/content_store.h"
#include "game/trade/MoneyView.h"
#include "game/trade/TradePresentation.h"
#include "support/data_home.h"

namespace {

// Starts the game activity once with the coin pictures in its content store, then times two steps
// of showing money: making the text of an amount, and putting a new amount through a view's
// setAmount, measure and layout. Both benchmarks fetch the one Scene from scene() before their
// timed loops, so its set-up stays out of the figures.
struct Scene {
  Scene() {
    droid::SystemClock::setUptimeForTesting(1000000);
    droid::UiHost::get()->resetForTesting();
    bench_support::typefacesOnHost();
    const std::string folder = std::string(ORVEK_SOURCE_DIR) +
                               "/tests/server/world/generated/game-assets/item-tooltip-v2/";
    for (const std::string& coin : orvek::TradePresentation::COINS) {
      const std::string name = "currency/" + coin + ".webp";
      store.put(orvek::NativeItemCard::KIT + name,
                droid::Files::readAllBytes(droid::File(folder + name)));
    }
    orvek::MainActivity::Setup setup;
    // Called after the puts, so the store already holds the pictures when the updater is made.
    setup.updater = store.install();
    activity = bench_support::startActivity(std::move(setup));
  }
  testing_support::PrivateDataHome home{"orvek-bench-data"};
  bench_support::InstallFolder install{"orvek-bench-install"};
  orvek::test::ContentStore store;
  std::shared_ptr<orvek::MainActivity> activity;
};

Scene& scene() {
  static Scene* made = new Scene();
  return *made;
}

void BM_CoinText(benchmark::State& state) {
  Scene& s = scene();
  long long amount = 123456789;
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvek::TradePresentation::coinText(amount, s.activity->i18n, true));
    // Flips the lowest bit, so the amount swaps between 123456789 and 123456788 and no two calls
    // in a row get the same one.
    amount ^= 1;
  }
}
BENCHMARK(BM_CoinText);

void BM_MoneyViewSetMeasureLayout(benchmark::State& state) {
  Scene& s = scene();
  auto view = orvek::MoneyView::window(s.activity.get(), 123456789, 15);
  const int width = droid::MeasureSpec::makeMeasureSpec(120, droid::MeasureSpec::AT_MOST);
  const int height = droid::MeasureSpec::makeMeasureSpec(0, droid::MeasureSpec::UNSPECIFIED);
  // Measured once before the loop, so the view's first measuring is not timed.
  view->measure(width, height);
  long long amount = 123456789;
  for (auto _ : state) {
    // The view was made with 123456789, so the flip comes first: the first setAmount already gets
    // 123456788, a real change.
    amount ^= 1;
    view->setAmount(amount);
    view->measure(width, height);
    view->layout(0, 0, view->getMeasuredWidth(), view->getMeasuredHeight());
  }
  benchmark::DoNotOptimize(view->getMeasuredWidth());
}
BENCHMARK(BM_MoneyViewSetMeasureLayout);

}  // namespace
