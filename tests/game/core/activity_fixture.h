#pragma once
// The real game activity on the real UI host, headless: a frozen uptime
// clock, the process's own data folder, an API base that is never reached,
// no window and no connection; the typefaces of the project's fonts.

#include <memory>
#include <utility>

#include "droid/app/ui_host_test_util.h"
#include "droid/content/assets.h"
#include "droid/content/support.h"
#include "droid/graphics/typeface.h"
#include "game/core/MainActivity.h"

namespace orvek::test {

class ActivityTest : public droid::test::UiHostTest {
 protected:
  void SetUp() override {
    UiHostTest::SetUp();
    // The host loads the default typefaces before it makes the activity.
    droid::detail::setFallbackFontsForTesting({});
    droid::AssetManager assets(ORVEK_SOURCE_DIR "/assets");
    droid::Typeface::initialize(assets);
    MainActivity::Setup setup;
    setup.apiBase = "https://127.0.0.1:9";
    configure(setup);
    activity = make(std::move(setup));
    activity->performCreate(nullptr);
    activity->performResume();
  }
  void TearDown() override {
    // Every test starts from empty preferences, also when several run in one
    // process: a language one test chose must not reach the next.
    if (activity->preferences) activity->preferences->edit().clear().commit();
    if (!activity->isDestroyed()) {
      activity->performPause();
      activity->performDestroy();
    }
    activity.reset();
    droid::detail::setFailureSink(nullptr);
    UiHostTest::TearDown();
  }
  // A test's own catalogue, snapshot or updater.
  virtual void configure(MainActivity::Setup&) {}
  // The activity under test: the real one, or one that also records what
  // it is told.
  virtual std::shared_ptr<MainActivity> make(MainActivity::Setup setup) {
    return std::make_shared<MainActivity>(std::move(setup));
  }

  std::shared_ptr<MainActivity> activity;
};

}  // namespace orvek::test
