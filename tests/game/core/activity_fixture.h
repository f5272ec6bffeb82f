#pragma once
// The real game activity on the real UI host, headless: a frozen uptime
// clock, a data folder of the test's own (a fresh failure log, records and
// stores), empty preferences, an API base that is never reached, no window and no connection;
// the typefaces of the project's fonts.

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "droid/app/ui_host_test_util.h"
#include "droid/content/assets.h"
#include "droid/content/support.h"
#include "droid/graphics/typeface.h"
#include "droid/view/progress.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "support/data_home.h"
#include "support/project_fonts.h"

namespace orvek::test {

class ActivityTest : public droid::test::UiHostTest {
 protected:
  void SetUp() override {
    UiHostTest::SetUp();
    // The host loads the default typefaces before it makes the activity.
    testing_support::useProjectFonts();
    MainActivity::Setup setup;
    setup.apiBase = "https://127.0.0.1:9";
    configure(setup);
    activity = make(std::move(setup));
    activity->performCreate(nullptr);
    activity->performResume();
    // The start-up check answers on the activity's worker and then sets the
    // content (sign-in, or the failure and its retry): a test starts once it
    // has, so that the content does not change under it. Its progress shows
    // before it ends (the content found current, then stored), so a test
    // waits for the worker's end.
    if (settleStartUp()) {
      ASSERT_TRUE(startUpEnded());
      ASSERT_TRUE(checkAnswered());
    }
  }
  // False for a test that looks at the start-up road before it answers.
  virtual bool settleStartUp() const { return true; }
  // The update check has shown its result: the sign-in interface, or the
  // failure with its retry.
  bool checkAnswered() const {
    return !MainActivityProbe::updateProgress(*activity) ||
           !MainActivityProbe::updateProgress(*activity)->isIndeterminate();
  }
  // Runs the main looper until what the activity's worker was given so far
  // (the start-up check first) has ended and what it handed the looper has
  // run: the worker runs one task at a time and the looper runs in turn, so
  // once a task given now has handed its own, theirs have run. False after
  // `ms` (60 s).
  bool startUpEnded(int ms = 60000) {
    auto ended = std::make_shared<bool>(false);
    const std::weak_ptr<MainActivity> weak = activity;
    activity->loader.execute(droid::Runnable([weak, ended] {
      if (const std::shared_ptr<MainActivity> self = weak.lock())
        self->ui(droid::Runnable([ended] { *ended = true; }));
    }));
    return waitFor([ended] { return *ended; }, ms);
  }
  // Runs the main looper until the condition holds; false after `ms` (20 s).
  bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
      droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Runs the main looper until every reply of the web API asked for so far
  // has been taken in on the UI thread: the API's worker answers in turn and
  // the looper runs what it is handed in turn, so once a request asked now
  // has been answered, so have they. False after `ms` (60 s).
  bool repliesTakenIn(int ms = 60000) {
    // One call behind those of each of the web API's two workers.
    auto answered = std::make_shared<int>(0);
    activity->request("/api/test/replies-taken-in", droid::JSONObject(nullptr),
                      [answered](droid::JSONObject, std::exception_ptr) { ++*answered; });
    activity->windowRequest("/api/test/replies-taken-in", droid::JSONObject(nullptr),
                            [answered](droid::JSONObject, std::exception_ptr) { ++*answered; });
    return waitFor([answered] { return *answered == 2; }, ms);
  }
  void TearDown() override {
    // A test may have ended and released the activity itself.
    if (activity) release();
    droid::detail::setFailureSink(nullptr);
    UiHostTest::TearDown();
  }
  // Ends the activity and lets go of it.
  void release() {
    // The start-up check runs on the activity's worker; it answers at once
    // without a server. No test ends while it still runs.
    if (!activity->isDestroyed()) waitFor([this] { return checkAnswered(); });
    // A preference store is opened once per process and name, whatever the
    // data folder: every test starts from empty preferences, also when
    // several run in one process (a language one test chose must not reach
    // the next).
    if (activity->preferences) activity->preferences->edit().clear().commit();
    if (!activity->isDestroyed()) {
      activity->performPause();
      activity->performDestroy();
    }
    activity.reset();
  }
  // In the world as the game build leaves it: notices queue as feedback,
  // keys and windows of the world answer. With a state, that state is the
  // snapshot the activity holds.
  void enterWorld() { activity->gameBuilt = true; }
  void enterWorld(const droid::JSONObject& state) {
    enterWorld();
    activity->snapshot = state;
  }
  // In the local world of a session (tests/game/input/local_world_session.h):
  // its connection and its first state.
  template <class Session>
  void enterWorld(const Session& world) {
    activity->socket = world.socket;
    enterWorld(world.first);
  }
  // Out of the world again; the connection and the state stay.
  void leaveWorld() { activity->gameBuilt = false; }
  // A test's own catalogue, snapshot or updater.
  virtual void configure(MainActivity::Setup&) {}
  // The activity under test: the real one, or one that also records what
  // it is told.
  virtual std::shared_ptr<MainActivity> make(MainActivity::Setup setup) {
    return std::make_shared<MainActivity>(std::move(setup));
  }

  // Made before the activity and gone after it.
  testing_support::TestDataHome dataHome;
  std::shared_ptr<MainActivity> activity;
};

}  // namespace orvek::test
