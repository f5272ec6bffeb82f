// The update screen of the start-up road, on the real activity.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "activity_fixture.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/progress.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/diag/FailureLog.h"
#include "game/login/LoginUI.h"
#include "game/net/Api.h"
#include "game/net/NetTestSupport.h"
#include "game/net/Updater.h"
#include "game/social/HudNotice.h"
#include "game/support/content_store.h"
#include "game/ui/CartoonSkin.h"

namespace orvek::test {
namespace {

// Drives the start-up update check on a real MainActivity and reads the outcome through
// MainActivityProbe: the status line, the bar, the retry button, the sign-in card and the failure
// log. The fixtures differ in what configure prepares: nothing, installed content, installed
// content beside a refused manifest, or a served manifest alone. With installed content the start
// goes on to sign-in although the check failed; without it the update screen stays and shows the
// failure. The check answers asynchronously, hence the waits on checkAnswered, and the log gets
// waits of its own because its record can arrive later still.
class UpdateScreen : public ActivityTest {
 protected:
  void SetUp() override {
    ActivityTest::SetUp();
    // There is no server: the check fails, and the screen stays.
    ASSERT_TRUE(waitFor([this] { return checkAnswered(); }));
    // The status view is gone once the sign-in card takes over, so a non-null one proves the start
    // stopped here. The tests below dereference it without asking again.
    ASSERT_TRUE(MainActivityProbe::updateStatus(*activity));
  }
};

TEST_F(UpdateScreen, ProgressRewritesTheStatusAndMovesTheBar) {
  // The bar counts in thousandths, rounded down: 1536 * 1000 / 3073 gives 499. A total of zero or
  // less has no ratio, so the label stands alone and the bar is full. An empty text here means
  // that the translated progress line is expected.
  const struct {
    long long done, total;
    std::string text;
    int bar;
  } cases[] = {
      {1536, 3073, "", 499},
      {0, 0, "pacote", 1000},
      {5, -1, "pacote", 1000},
      {3073, 3073, "", 1000},
  };
  for (const auto& c : cases) {
    // Put back for each case, so that the last check of the loop proves this very call ended the
    // indeterminate state and not an earlier one.
    MainActivityProbe::updateProgress(*activity)->setIndeterminate(true);
    MainActivityProbe::updateDownloadProgress(*activity, "pacote", c.done, c.total);
    advance(0);
    // Received kilobytes round down and the total rounds up, so a finished 3073 bytes reads as 3
    // of 4 while the bar is already at 1000.
    const std::string expected =
        c.text.empty()
            ? activity->t("main.update.progress", "pacote", activity->i18n->integer(c.done / 1024),
                          activity->i18n->integer((c.total + 1023) >> 10))
            : c.text;
    EXPECT_EQ(MainActivityProbe::updateStatus(*activity)->text.toString(), expected)
        << c.done << "/" << c.total;
    EXPECT_EQ(MainActivityProbe::updateProgress(*activity)->getProgress(), c.bar)
        << c.done << "/" << c.total;
    EXPECT_FALSE(MainActivityProbe::updateProgress(*activity)->isIndeterminate());
  }
  // The loop builds its expectation with the same arithmetic it tests for. This pins the first
  // case to literal numbers: 1536 / 1024 is 1, and 4096 >> 10 is 4.
  EXPECT_EQ(activity->t("main.update.progress", "pacote", activity->i18n->integer(1536 / 1024),
                        activity->i18n->integer((3073 + 1023) >> 10)),
            activity->t("main.update.progress", "pacote", "1", "4"));
}

TEST_F(UpdateScreen, AFailureShowsItsTextInBadWithTheRetryBelow) {
  // An exception of no special kind gets the general failure text; its own message, "x", does not
  // reach the player. Status 429 below has a text of its own.
  EXPECT_EQ(
      MainActivityProbe::updateError(*activity, std::make_exception_ptr(std::runtime_error("x"))),
      activity->t("transport.update_failed"));
  const std::exception_ptr busy = std::make_exception_ptr(Api::HttpFailure(429, "HTTP 429"));
  EXPECT_EQ(MainActivityProbe::updateError(*activity, busy), activity->t("transport.busy"));

  // The failed check of the set-up: its text, in "bad", and the retry.
  const int bad = activity->cartoon()->palette.bad;
  EXPECT_EQ(MainActivityProbe::updateStatus(*activity)->textColors->getColorForState({}, 0), bad);
  EXPECT_FALSE(MainActivityProbe::updateProgress(*activity)->isIndeterminate());
  auto* panel =
      dynamic_cast<droid::LinearLayout*>(MainActivityProbe::updateStatus(*activity)->getParent());
  ASSERT_NE(panel, nullptr);
  // The order of the children matters to the checks below: the bar is at index 2 and the retry
  // comes last, at index 3.
  ASSERT_EQ(panel->getChildCount(), 4);
  EXPECT_EQ(panel->getChildAt(2), MainActivityProbe::updateProgress(*activity).get());
  auto* retry = dynamic_cast<droid::Button*>(panel->getChildAt(3));
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->text.toString(), activity->t("main.retry"));
  // The retry builds a new screen and a new check.
  const auto before = MainActivityProbe::updateStatus(*activity);
  retry->performClick();
  // Compared by identity, because a changed text alone would not show that the screen was built
  // anew.
  EXPECT_NE(MainActivityProbe::updateStatus(*activity), before);
  EXPECT_EQ(MainActivityProbe::updateStatus(*activity)->text.toString(),
            activity->t("main.update.checking"));
  EXPECT_TRUE(MainActivityProbe::updateProgress(*activity)->isIndeterminate());
  // The retry started a second check; it is awaited here so that the test does not end with it
  // still running.
  EXPECT_TRUE(waitFor([this] { return checkAnswered(); }));
}

TEST_F(UpdateScreen, ANewStartSaysItsFailureInTheStoredLanguage) {
  // The texts are written out instead of being looked up with t(), since a lookup in the wrong
  // language would agree with a screen in that same wrong language.
  const struct {
    const char* code;
    const char* text;
  } cases[] = {{"en", "No connection to the server. Check your internet connection."},
               {"es", "Sin conexión con el servidor. Revisa tu conexión a internet."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Chosen in the last run, then the client starts again with no world.
    activity->i18n->setLanguage(c.code);
    // The old activity goes through pause and then destroy before its successor exists, so the
    // language can reach the new one only through what was stored.
    activity->performPause();
    activity->performDestroy();
    MainActivity::Setup setup;
    setup.apiBase = "https://127.0.0.1:9";
    // The new activity replaces the fixture's member, so the probe calls and the next round of the
    // loop work on it and not on the destroyed one.
    activity = std::make_shared<MainActivity>(std::move(setup));
    activity->performCreate(nullptr);
    activity->performResume();
    ASSERT_TRUE(waitFor([this] { return checkAnswered(); }));
    ASSERT_TRUE(MainActivityProbe::updateStatus(*activity));
    EXPECT_EQ(activity->i18n->code(), c.code);
    EXPECT_EQ(MainActivityProbe::updateStatus(*activity)->text.toString(), c.text);
  }
}

TEST_F(UpdateScreen, ANarrowWindowGivesThePanelTheWidthInsideTheInset) {
  const auto screen = activity->screenRoot;
  droid::View* panel = MainActivityProbe::updateStatus(*activity)->getParent();
  // The panel is 440 wide where there is room; otherwise it gets the window less 24, so 300 gives
  // 276. At 20 that would be -4, and the width is held at 1.
  const struct {
    int width;
    int expected;
  } cases[] = {{1280, 440}, {300, 276}, {20, 1}};
  for (const auto& c : cases) {
    // Measuring is enough, as only the measured width is read; no layout pass is needed between
    // the widths.
    screen->measure(droid::MeasureSpec::makeMeasureSpec(c.width, droid::MeasureSpec::EXACTLY),
                    droid::MeasureSpec::makeMeasureSpec(720, droid::MeasureSpec::EXACTLY));
    EXPECT_EQ(panel->getMeasuredWidth(), c.expected) << c.width;
  }
}

class InstalledContent : public ActivityTest {
 protected:
  // The test does its own waiting, so it can take hold of the bar while the update screen is still
  // up.
  bool settleStartUp() const override { return false; }
  void configure(MainActivity::Setup& setup) override {
    // The fixture has to be in the store before install() is called, because the set-up takes the
    // updater that install() returns.
    store.putFixture("/game-assets/branding/orvek-devizu.webp");
    setup.updater = store.install();
  }
  ContentStore store;
};

TEST_F(InstalledContent, StartsOnTheVerifiedContentWithoutLeavingTheIndeterminateBar) {
  // Held by a shared pointer, because the activity drops its own once the sign-in card replaces
  // the screen and the bar is still examined after that.
  const std::shared_ptr<droid::ProgressBar> bar = MainActivityProbe::updateProgress(*activity);
  ASSERT_TRUE(bar);
  ASSERT_TRUE(waitFor([this] { return checkAnswered(); }));
  // Both a progress report and a shown failure end the indeterminate state, so a bar still in it
  // saw neither.
  EXPECT_TRUE(bar->isIndeterminate());
  EXPECT_FALSE(MainActivityProbe::updateStatus(*activity));
  EXPECT_FALSE(MainActivityProbe::updateProgress(*activity));
  ASSERT_TRUE(MainActivityProbe::loginUi(*activity));
  EXPECT_EQ(activity->screenRoot, MainActivityProbe::loginUi(*activity)->root);
  EXPECT_EQ(MainActivityProbe::loginUi(*activity)->mode, "login");
  EXPECT_TRUE(activity->hudSkin);
  // The failed sync is still recorded.
  const droid::File log(droid::File(activity->getFilesDir()), FailureLog::FILE);
  // The record may come after the check has answered, so the file is polled, and it is not read
  // until it exists.
  ASSERT_TRUE(waitFor([&log] {
    if (!log.exists()) return false;
    for (const auto& entry : FailureLog::read(log)) {
      if (entry.optString("stage") == "update") return true;
    }
    return false;
  }));
}

// With verified content installed, a manifest the updater refuses (older
// than the installed set, or not signed with the update key) still starts
// the game on that content, and the sign-in card says so once.
class RefusedManifest : public ActivityTest {
 protected:
  bool settleStartUp() const override { return false; }
  // Subclasses choose who signs the payload and which sequence it offers; together these decide
  // the reason for the refusal.
  virtual std::vector<unsigned char> document(const std::string& payload) = 0;
  virtual long long offered() const = 0;
  void configure(MainActivity::Setup& setup) override {
    // The server comes first because the last install() needs its base address.
    server = std::make_unique<TestServer>(droid::JSONObject{});
    store.putFixture("/game-assets/branding/orvek-devizu.webp");
    store.install();
    store.install();
    setup.updater = store.install(nullptr, server->base());  // the third set
    const droid::JSONObject payload =
        Json::obj("schema", 1, "package", Updater::PACKAGE, "sequence", offered(), "files",
                  droid::JSONObject{});
    // Served as the latest manifest, with an empty file list: the refusal has to come from the
    // signature or the sequence, not from a file that fails to download.
    writeFile(server->www("/android/latest.json"), document(payload.toString()));
  }
  void expectRefusalOnTheSignInCard(const std::string& key) {
    ASSERT_TRUE(waitFor([this] { return checkAnswered(); }));
    ASSERT_TRUE(MainActivityProbe::loginUi(*activity));
    EXPECT_EQ(activity->screenRoot, MainActivityProbe::loginUi(*activity)->root);
    EXPECT_EQ(MainActivityProbe::loginUi(*activity)->mode, "login");
    // The installed content still answers.
    EXPECT_TRUE(activity->updater->file("/game-assets/branding/orvek-devizu.webp").exists());
    // The toast is posted, and shows once the screen is laid out.
    const auto shown = [this] {
      // There is no notice until the toast shows, so the text is empty until then and the wait
      // below simply goes on.
      return MainActivityProbe::notifier(*activity).notice
                 ? MainActivityProbe::notifier(*activity).notice->text->text.toString()
                 : "";
    };
    // Each poll runs a frame and the posted work, since waiting alone would not lay out the screen
    // that the toast needs.
    EXPECT_TRUE(waitFor(
        [&] {
          frame();
          advance(0);
          return shown().find(key) != std::string::npos;
        },
        5000))
        << shown();
  }
  ContentStore store;
  std::unique_ptr<TestServer> server;
};

class OlderManifest : public RefusedManifest {
 protected:
  std::vector<unsigned char> document(const std::string& payload) override {
    return ContentStore::sign(payload);
  }
  // The signature is the store's own, so it passes; 2 is below the installed third set, which
  // leaves age as the ground for refusal.
  long long offered() const override { return 2; }
};

TEST_F(OlderManifest, KeepsTheInstalledContentAndSaysTheUpdateWasRefused) {
  expectRefusalOnTheSignInCard("transport.update.old");
}

class ForeignManifest : public RefusedManifest {
 protected:
  std::vector<unsigned char> document(const std::string& payload) override {
    // A signer other than the store's, static so that repeated calls sign with the same key.
    static Signer other;
    return other.document(payload);
  }
  // Newer than the installed third set, so the manifest cannot be refused for its age and the
  // signature alone decides.
  long long offered() const override { return 9; }
};

TEST_F(ForeignManifest, KeepsTheInstalledContentAndSaysTheUpdateWasRefused) {
  expectRefusalOnTheSignInCard("transport.update.signature");
}

// The start-up check also reads the manifest's client release: one out of
// rule stops the start with the manifest's failure.
class ReleaseCheck : public ActivityTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    static Signer signer;
    // The manifest below is signed with the matching key, so it gets past the signature check and
    // its contents are what is judged.
    Updater::setUpdateKeyForTesting(signer.publicKeyBase64());
    server = std::make_unique<TestServer>(droid::JSONObject{});
    const std::string empty("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // The pack is a file of no bytes, stored under the same string the manifest gives as its
    // sha256 and with size 0, so the entry and the served file agree.
    writeFile(server->www("/android/packs/" + empty), {});
    const droid::JSONObject payload = Json::obj(
        "schema", 1, "package", Updater::PACKAGE, "sequence", 1, "files", droid::JSONObject{},
        "packs", Json::obj("full", Json::obj("sha256", empty, "size", 0)), "windows",
        Json::obj("code", 70, "version", "1.0.74", "size", 0, "sha256", empty));
    writeFile(server->www("/android/latest.json"), signer.document(payload.toString()));
    setup.apiBase = server->base();
  }
  void TearDown() override {
    // The activity is taken down first, while its key is still set. The key belongs to Updater as
    // a whole and would otherwise carry over into later tests.
    ActivityTest::TearDown();
    Updater::setUpdateKeyForTesting("");
  }
  std::unique_ptr<TestServer> server;
};

TEST_F(ReleaseCheck, AReleaseOutOfRuleStopsTheStartWithTheManifestFailure) {
  ASSERT_TRUE(MainActivityProbe::updateStatus(*activity));
  // The player sees the general text, while the log checked below keeps the precise reason.
  EXPECT_EQ(MainActivityProbe::updateStatus(*activity)->text.toString(),
            activity->t("transport.update_failed"));
  // No content is installed here, so unlike with the refused manifests above there is nothing to
  // start on and no sign-in card appears.
  EXPECT_FALSE(MainActivityProbe::loginUi(*activity));
  // The check's own failure is the one recorded.
  const droid::File log(droid::File(activity->getFilesDir()), FailureLog::FILE);
  std::string recorded;
  ASSERT_TRUE(waitFor([&] {
    if (!log.exists()) return false;
    for (const auto& entry : FailureLog::read(log)) {
      // The last "update" entry wins if there are several, and an empty message counts as not yet
      // recorded.
      if (entry.optString("stage") == "update") recorded = entry.optString("message");
    }
    return !recorded.empty();
  }));
  EXPECT_EQ(recorded, activity->t("transport.update.manifest"));
}

}  // namespace
}  // namespace orvek::test
