// The support report's block on the settings window's "controls" page and
// its send, through the real activity against the local world: the idle
// block, sending, the receipt with its pulse, the failure texts, the switch
// of the timed upload, what leaves the machine, and an activity destroyed
// mid-send.
#include "game/windows/SupportReport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "droid/lang/jregex.h"
#include "droid/view/buttons.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/diag/Diagnostics.h"
#include "game/diag/FailureLog.h"
#include "game/net/Api.h"
#include "game/net/local_world.h"
#include "game/support/content_store.h"
#include "game/ui/CartoonSkin.h"
#include "game/windows/skills_fixture.h"
#include "game/world/WorldView.h"

namespace orvek {
namespace {

// Presses the report's button on a real activity whose client is signed in to a LocalWorld of its
// own, and checks three sides of a send: the state kept by SupportReport, the views of the page,
// and the requests the world logged. The state's phase ties them together: 1 while sending, 2
// after a receipt, 3 after a failure. A test can write the world's answers to the script file,
// then opens the page, presses, and waits with ended() before it looks at the outcome. The two
// file helpers write scripts and crash records and read back what the world stored.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The local time zone for the test's life.
class Zone {
 public:
  explicit Zone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
    setenv("TZ", zone, 1);
  }
  ~Zone() {
    if (had_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
  }

 private:
  std::string saved_;
  bool had_ = false;
};

class Report : public test::SkillsTest {
 protected:
  void SetUp() override {
    SkillsTest::SetUp();
    world = std::make_unique<test::LocalWorld>(
        test::LocalWorld::UpdateKey::LEAVE,
        std::vector<std::string>{"--diagnostics", script, "--record-secrets"});
    // The activity's own client, signed in to the local world.
    activity->api = std::make_shared<Api>(world->base(), activity->i18n);
    const droid::JSONObject reply =
        activity->api->call("/api/login", Json::obj("username", "orvek", "password", "orvek123"));
    activity->api->csrfToken = reply.getString("csrf");
    MainActivityProbe::worldView(*activity) = std::make_shared<WorldView>(
        activity.get(), activity->updater,
        Json::obj("characters", Json::object(test::catalog(), "characters")), droid::JSONObject(),
        nullptr);
    // No scripted answers: a report is then taken with status 200. Tests overwrite this file while
    // the world is running.
    put(script, "{}");
  }
  void TearDown() override {
    // A test may have destroyed the activity or let go of it; the null check has to come first.
    // The teardown of SkillsTest is then passed over for that of ActivityTest.
    if (!activity || activity->isDestroyed()) {
      test::ActivityTest::TearDown();
    } else {
      // The view was made with a plain pointer to the activity, so it goes before the activity
      // does.
      MainActivityProbe::worldView(*activity).reset();
      SkillsTest::TearDown();
    }
    world.reset();
  }

  void open() {
    NativeSettingsWindow::settings(activity.get(), "controls");
    settle();
  }
  std::shared_ptr<SupportReport::State> state() { return SupportReport::state(activity.get()); }
  // The state holds its views weakly: this gives null once they are gone, and the plain pointer
  // keeps nothing alive.
  droid::TextView* plaque() { return state()->plaque.lock().get(); }
  droid::TextView* message() { return state()->message.lock().get(); }
  void press() {
    ASSERT_NE(button("settings.diagnostic"), nullptr);
    ASSERT_TRUE(button("settings.diagnostic")->performClick());
  }
  bool ended() {
    return waitFor([this] { return state()->phase == 2 || state()->phase == 3; });
  }
  // The kinds of the records the world took, with their status.
  std::vector<std::string> received() const {
    std::vector<std::string> out;
    for (const droid::JSONObject& line : world->log()) {
      if (line.optString("path") != "/api/game/diagnostics") continue;
      out.push_back(line.optString("record") + " " + std::to_string(line.optInt("status", 0)));
    }
    return out;
  }
  const CartoonPalette& palette() { return activity->cartoon()->palette; }

  // Members go in reverse order: the world before the folder with its script, and the time zone
  // last. The zone is also set before SetUp runs.
  Zone zone{"UTC"};
  testing_support::TempDir scratch;
  const std::string script = scratch / "answers.json";
  std::unique_ptr<test::LocalWorld> world;
};

TEST_F(Report, AFirstOpeningShowsTheBlockIdle) {
  open();
  EXPECT_TRUE(hasText(root(), activity->t("diagnostic.help")));
  auto* upload = dynamic_cast<droid::CompoundButton*>(view("settings.diagnosticUpload"));
  ASSERT_NE(upload, nullptr);
  EXPECT_FALSE(upload->checked);
  ASSERT_NE(button("settings.diagnostic"), nullptr);
  EXPECT_TRUE(button("settings.diagnostic")->isEnabled());
  EXPECT_EQ(button("settings.diagnostic")->text.toString(), activity->t("diagnostic.send"));
  ASSERT_NE(plaque(), nullptr);
  // 8 is Android's View.GONE and 0 is View.VISIBLE.
  EXPECT_EQ(plaque()->getVisibility(), 8);
  EXPECT_EQ(message()->getVisibility(), 8);
  // The row of the two takes no height.
  EXPECT_EQ(message()->getParent()->getHeight(), 0);
}

TEST_F(Report, ASuccessfulSendShowsTheReceiptAndPulsesItOnce) {
  open();
  press();
  // performClick is called directly, not through a touch, so the disabled button alone need not
  // stop it. The single "report 200" below shows that one send was made.
  press();  // a second press while sending does nothing
  EXPECT_EQ(state()->phase, 1);
  EXPECT_FALSE(button("settings.diagnostic")->isEnabled());
  EXPECT_EQ(message()->text.toString(), activity->t("diagnostic.sending"));
  EXPECT_EQ(message()->getCurrentTextColor(), palette().ink);
  EXPECT_EQ(plaque()->getVisibility(), 8);

  ASSERT_TRUE(ended());
  settle();
  ASSERT_EQ(state()->phase, 2);
  EXPECT_EQ(received(), (std::vector<std::string>{"report 200"}));
  const std::string reference = state()->reference;
  EXPECT_TRUE(droid::jstr::matches(reference, Diagnostics::REFERENCE)) << reference;
  EXPECT_TRUE(button("settings.diagnostic")->isEnabled());
  EXPECT_EQ(plaque()->getVisibility(), 0);
  EXPECT_EQ(plaque()->text.toString(), reference);
  EXPECT_EQ(plaque()->contentDescription, activity->t("diagnostic.code", reference));
  EXPECT_FLOAT_EQ(plaque()->getScaleX(), 1.12f);
  EXPECT_EQ(message()->text.toString(),
            activity->t("diagnostic.sent", SupportReport::clock(state()->receivedAt)));
  EXPECT_EQ(message()->getCurrentTextColor(), palette().good);

  // Opened again: the same outcome, without a pulse.
  activity->closeDialog();
  settle();
  open();
  EXPECT_EQ(plaque()->text.toString(), reference);
  EXPECT_EQ(plaque()->getVisibility(), 0);
  EXPECT_FLOAT_EQ(plaque()->getScaleX(), 1.0f);
}

TEST_F(Report, ASuccessWhileClosedPulsesAtTheNextOpening) {
  open();
  press();
  // The page goes while the send is under way. The state belongs to the activity, not to the page,
  // so it still takes the outcome, and fresh stays set until an opening has shown the pulse.
  activity->closeDialog();
  settle();
  ASSERT_TRUE(ended());
  EXPECT_EQ(state()->phase, 2);
  EXPECT_TRUE(state()->fresh);
  open();
  EXPECT_FLOAT_EQ(plaque()->getScaleX(), 1.12f);
  EXPECT_FALSE(state()->fresh);
}

TEST_F(Report, FailuresShowTheirTextInTheBadColour) {
  const struct {
    const char* answers;
    bool world;
    const char* digest;  // the failure's own text, when it has one
  } cases[] = {
      {R"({"report": 500})", true, nullptr},
      {R"({"report": "bad"})", true, "Diagnostic receipt"},
      {"{}", false, "Diagnostic report without the world view"},
  };
  for (const auto& c : cases) {
    put(script, c.answers);
    // Once dropped, the world view stays away for the rest of the loop, so this case has to be the
    // last.
    if (!c.world) MainActivityProbe::worldView(*activity).reset();
    const size_t before = received().size();
    open();
    press();
    ASSERT_TRUE(ended()) << c.answers;
    settle();
    EXPECT_EQ(state()->phase, 3);
    EXPECT_EQ(plaque()->getVisibility(), 8);
    EXPECT_EQ(message()->getCurrentTextColor(), palette().bad);
    const std::string reason = c.digest ? activity->t(Api::errorKey(c.digest))
                                        : activity->api->localizedError(state()->error);
    EXPECT_EQ(message()->text.toString(), activity->t("diagnostic.failed", reason)) << c.answers;
    // Without the world view nothing is asked.
    EXPECT_EQ(received().size(), before + (c.world ? 1 : 0)) << c.answers;
    activity->closeDialog();
    settle();
  }
}

TEST_F(Report, ReceiptTimesShowAsTheLocalTimeOfDay) {
  // 1718000000 is 22400 seconds past midnight UTC, which is 06:13:20. The second value is
  // 06:13:59.9996 and shows 06:14, so the time is rounded before the seconds are cut off. Values
  // no calendar can hold give dashes.
  const struct {
    double seconds;
    const char* shown;
  } cases[] = {{1718000000.5, "06:13"}, {1718000039.9996, "06:14"}, {0, "00:00"},
               {1e300, "--:--"},        {-1e300, "--:--"},          {std::nan(""), "--:--"}};
  for (const auto& c : cases) EXPECT_EQ(SupportReport::clock(c.seconds), c.shown) << c.seconds;
  // A receipt far outside the calendar still opens the page.
  state()->phase = 2;
  state()->receivedAt = 1e300;
  open();
  EXPECT_EQ(message()->text.toString(), activity->t("diagnostic.sent", "--:--"));
}

TEST_F(Report, OnlyNumbersAndSafeNamesLeaveTheMachine) {
  FailureLog::record(activity.get(), "game", droid::IOException("private note of the player"));
  // Stands for a crash of an earlier run. It is sent ahead of the report, which makes two records
  // from one press.
  put(activity->diagnostics->filesFolder().getPath() + "/diagnostic-crash.json",
      R"({"schema":1,"package":"devizu.orvek.client","code":70,"kind":"crash",)"
      R"("exceptions":[{"class":"Boom","frames":[]}],"thread":"main","legacy":false})");
  open();
  press();
  ASSERT_TRUE(ended());
  ASSERT_EQ(state()->phase, 2) << activity->api->localizedError(state()->error);
  EXPECT_EQ(received(), (std::vector<std::string>{"crash 200", "report 200"}));
  const droid::JSONObject issued(slurp(world->dir.file("issued.json")));
  std::vector<std::string> secrets = {"orvek123", "private note of the player"};
  for (const char* kind : {"cookies", "csrf", "tickets"}) {
    const droid::JSONArray values = issued.getJSONArray(kind);
    for (int i = 0; i < values.length(); ++i) secrets.push_back(values.getString(i));
  }
  int bodies = 0;
  for (const auto& file : std::filesystem::directory_iterator(world->dir.file("diagnostics"))) {
    const std::string body = slurp(file.path().string());
    ++bodies;
    for (const std::string& secret : secrets) {
      EXPECT_EQ(body.find(secret), std::string::npos) << file.path() << " holds " << secret;
    }
  }
  // With an empty folder the loop above would check nothing; likewise the list must hold more than
  // its two fixed entries.
  EXPECT_EQ(bodies, 2);
  EXPECT_GE(secrets.size(), 4u);
}

TEST_F(Report, TheTimedUploadRunsOnlyWhileTheSwitchIsOn) {
  put(activity->diagnostics->filesFolder().getPath() + "/diagnostic-crash.json",
      R"({"schema":1,"kind":"crash","exceptions":[],"thread":"main","legacy":false})");
  activity->diagnostics->setLastUploadTickForTesting(0);
  open();
  // Two seconds in steps of 250 ms with the switch off. With it on, a single such step starts the
  // upload below.
  for (int i = 0; i < 8; ++i) advance(250);
  EXPECT_FALSE(activity->diagnostics->uploading());
  EXPECT_TRUE(received().empty());

  auto* upload = dynamic_cast<droid::CompoundButton*>(view("settings.diagnosticUpload"));
  ASSERT_NE(upload, nullptr);
  upload->performClick();
  EXPECT_TRUE(upload->checked);
  EXPECT_TRUE(activity->preferences->getBoolean(SupportReport::UPLOAD_SETTING, false));
  advance(250);
  // The world can log the record before the client has dealt with the reply, so the end of the
  // upload is awaited too; else the count of pending failures could still be 1.
  ASSERT_TRUE(
      waitFor([this] { return !received().empty() && !activity->diagnostics->uploading(); }));
  EXPECT_EQ(received(), (std::vector<std::string>{"crash 200"}));
  EXPECT_EQ(activity->diagnostics->pendingFailures(), 0);
}

TEST_F(Report, DestroyingTheActivityMidSendIsClean) {
  // The scripted delay of 5 is longer than the 4 seconds allowed at the end, so a destroy that
  // waited for the reply would fail.
  put(script, R"({"report": {"delay": 5}})");
  open();
  press();
  // The stored body shows that the request has arrived, so the activity is destroyed in the middle
  // of the exchange and not before it.
  ASSERT_TRUE(
      waitFor([this] { return std::filesystem::exists(world->dir.file("diagnostics/001.json")); }));
  // Keeps the state alive after STATES has dropped it, to see that no late outcome is written to
  // it.
  const std::shared_ptr<SupportReport::State> held = state();
  const auto start = std::chrono::steady_clock::now();
  activity->closeDialog();
  activity->performPause();
  activity->performDestroy();
  // Closing the client ends the transfer; the outcome is dropped.
  EXPECT_EQ(SupportReport::STATES.count(activity.get()), 0u);
  activity.reset();
  // Gives a late outcome the time to be posted, then runs what is due on the main looper, so that
  // it would show in the phase.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
  EXPECT_EQ(held->phase, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

}  // namespace
}  // namespace orvek
