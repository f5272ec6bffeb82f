// The game activity's lifecycle, tick, posting, feedback display and
// services, on the real UI host.
#include "game/core/MainActivity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "activity_fixture.h"
#include "droid/app/dialog.h"
#include "droid/content/resources.h"
#include "droid/lang/exceptions.h"
#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "game/core/main_activity_probe.h"
#include "game/diag/Diagnostics.h"
#include "game/diag/FailureLog.h"
#include "game/i18n/I18n.h"
#include "game/net/Api.h"
#include "game/ui/CartoonSkin.h"
#include "game/world/WorldView.h"

namespace orvek::test {
namespace {

// Exercises a real activity by calling its lifecycle methods and then advancing the looper by
// exact milliseconds, reading the results from its public fields or through MainActivityProbe.
// Posted work and the quarter-second tick wait for an advance, so the order of posting, advancing
// and checking matters, and advance(0) runs what is already due. This fixture leaves the start-up
// unsettled, so a test that needs a known tick phase takes the first beat itself. Derived fixtures
// add a world for the feedback queue, or a catalogue and snapshot for the language tests.
class MainActivityTest : public ActivityTest {
 protected:
  // The tick is counted from the activity's first looper turn.
  bool settleStartUp() const override { return false; }
  // The diagnostics object is the one Diagnostics::instance() returns, not one owned by a test, so
  // callers compare this count with an earlier reading instead of expecting an absolute number.
  int64_t beats() const { return activity->diagnostics->beatCount; }
};

TEST_F(MainActivityTest, CreateBuildsTheServicesAndKeepsTheScreenOn) {
  ASSERT_TRUE(activity->diagnostics);
  EXPECT_EQ(activity->diagnostics, Diagnostics::instance());
  ASSERT_TRUE(activity->i18n);
  EXPECT_EQ(activity->i18n->code(), "pt-BR");
  ASSERT_TRUE(activity->api);
  EXPECT_EQ(activity->api->baseUrl, "https://127.0.0.1:9");
  EXPECT_TRUE(activity->updater);
  ASSERT_TRUE(activity->preferences);
  // Bit 128 is the platform's keep-screen-on window flag; masking it leaves the other window flags
  // free to change.
  EXPECT_TRUE(activity->getWindow()->getAttributes().flags & 128);
  EXPECT_TRUE(activity->window.frameListener);
  EXPECT_FALSE(activity->gameBuilt);
  EXPECT_FALSE(activity->socket);
  EXPECT_EQ(activity->commands().slots.size(), 11u);
  EXPECT_EQ(activity->inventoryTab, "all");
  EXPECT_EQ(activity->cameraStep, 2);
  EXPECT_EQ(activity->commands().bindingSlot, -1);
}

TEST_F(MainActivityTest, TheTickBeatsEveryQuarterSecondFromTheFirstLooperTurn) {
  const int64_t before = beats();
  advance(0);
  ASSERT_EQ(beats(), before + 1);
  // The count has already been raised for the newest beat, so that beat lies at count - 1, wrapped
  // to the ring of BEATS entries.
  const size_t slot = static_cast<size_t>((beats() - 1) % Diagnostics::BEATS);
  EXPECT_EQ(activity->diagnostics->beatState[slot], 0);
  EXPECT_EQ(activity->diagnostics->beatPresented[slot], 0);
  EXPECT_EQ(activity->diagnostics->beatTime[slot], droid::SystemClock::uptimeMillis());
  // 249 ms stops one short of the period and the next single millisecond completes it, which pins
  // the interval at exactly 250 ms.
  advance(249);
  EXPECT_EQ(beats(), before + 1);
  advance(1);
  EXPECT_EQ(beats(), before + 2);
}

TEST_F(MainActivityTest, TheTickBeatsWithTheWorldViewsFramesAndWhatTheScreenShows) {
  const droid::JSONObject catalog(
      R"({"characters":{"count":4,"sheet":"/game-assets/characters/sheet.webp","perRow":11,)"
      R"("columns":3,"frameWidth":16,"frameHeight":20}})");
  // One world view serves all the cases. A case without a world only takes it out of the activity,
  // so the frame count below stays the same throughout.
  auto world = std::make_shared<WorldView>(activity.get(), activity->updater, catalog,
                                           droid::JSONObject(), activity.get());
  world->framesPublished = 90;
  // The presented count follows the world view alone: 90 is reported even outside the game or
  // while paused, and 0 when there is no view. The state is 0 unless the game is built and
  // running, then 1 under a window and 2 when uncovered. The paused case is also covered, which
  // shows that pausing takes precedence over the window.
  const struct {
    const char* name;
    bool world, built, paused, covered;
    long long presented;
    int state;
  } cases[] = {
      {"no world view", false, true, false, true, 0, 0},
      {"outside the game", true, false, false, false, 90, 0},
      {"paused", true, true, true, true, 90, 0},
      {"under a window", true, true, false, true, 90, 1},
      {"uncovered", true, true, false, false, 90, 2},
  };
  // Takes the first beat now, so that each 250 ms step in the loop contains exactly one more.
  advance(0);
  for (const auto& c : cases) {
    MainActivityProbe::worldView(*activity) = c.world ? world : nullptr;
    c.built ? enterWorld() : leaveWorld();
    world->paused = c.paused;
    // The dialog is not shown: holding one in openDialog is enough for the beat to count the
    // screen as covered.
    activity->openDialog = c.covered ? std::make_shared<droid::Dialog>(activity.get(), 0) : nullptr;
    const int64_t before = beats();
    advance(250);
    ASSERT_EQ(beats(), before + 1) << c.name;
    // Here the count from before the beat is the index of the new one, the same slot as count - 1
    // afterwards.
    const size_t slot = static_cast<size_t>(before % Diagnostics::BEATS);
    EXPECT_EQ(activity->diagnostics->beatPresented[slot], c.presented) << c.name;
    EXPECT_EQ(activity->diagnostics->beatState[slot], c.state) << c.name;
  }
  // Takes the test's window and world view out of the activity again, so that neither is left in
  // it when the fixture tears down.
  activity->openDialog = nullptr;
  leaveWorld();
  MainActivityProbe::worldView(*activity) = nullptr;
}

TEST_F(MainActivityTest, FramesReachTheDiagnostics) {
  const int64_t before = activity->diagnostics->frameCount;
  // The listener is called directly with a frame time in milliseconds, so the test depends on no
  // real drawing. The value must land unchanged in the 512-entry ring, at the index the count had
  // before the call.
  activity->window.frameListener(&activity->window, 18.5f, 0);
  ASSERT_EQ(activity->diagnostics->frameCount, before + 1);
  EXPECT_FLOAT_EQ(activity->diagnostics->frameMs[static_cast<size_t>(before % 512)], 18.5f);
}

TEST_F(MainActivityTest, DestroyingBeforeAnyWorldEntryClosesTheApiAndStopsTheLoader) {
  // Pausing comes before destroying, as in the platform's own lifecycle order.
  activity->performPause();
  activity->performDestroy();
  EXPECT_TRUE(activity->destroyed);
  EXPECT_TRUE(activity->loader.isShutdown());
  // A shut-down loader throws on new work instead of dropping it silently, so code that may run
  // after destruction must not hand it tasks unguarded.
  EXPECT_THROW(activity->loader.execute(droid::Runnable([] {})), droid::RuntimeException);
  // The web API client's worker is shut down: a request is refused.
  EXPECT_THROW(activity->api->request("/api/game/catalog", droid::JSONObject(nullptr),
                                      [](droid::JSONObject, std::exception_ptr) {}),
               droid::RuntimeException);
  // With no world entered there is no socket, snapshot or built game, so the teardown has to cope
  // with all three being absent.
  EXPECT_FALSE(activity->socket);
  EXPECT_FALSE(activity->snapshot);
  EXPECT_FALSE(activity->gameBuilt);
}

TEST_F(MainActivityTest, AfterDestroyNothingRunsAgain) {
  advance(0);
  bool ran = false;
  // Posted but not yet run: no advance follows before the destroy, so this checks that work
  // already in the queue is discarded.
  activity->ui(droid::Runnable([&ran] { ran = true; }));
  activity->performPause();
  activity->performDestroy();
  const int64_t stopped = beats();
  // 1000 ms would hold four more ticks if the tick were still scheduled.
  advance(1000);
  EXPECT_EQ(beats(), stopped);
  EXPECT_FALSE(ran);
  // A post made after the destroy must be dropped too. This is a separate case from the queued one
  // above, since clearing the queue once would not stop later posts.
  activity->ui(droid::Runnable([&ran] { ran = true; }));
  advance(10);
  EXPECT_FALSE(ran);
}

TEST_F(MainActivityTest, UiPostsFromAnyThreadRunOnTheLooper) {
  bool ran = false;
  // The join guarantees that the post has been made before the flag is read. The flag can then be
  // false only because the looper has not turned, and the two threads do not touch it at the same
  // time.
  std::thread([this, &ran] { activity->ui(droid::Runnable([&ran] { ran = true; })); }).join();
  EXPECT_FALSE(ran);
  advance(0);
  EXPECT_TRUE(ran);
  // An empty runnable is accepted and runs nothing.
  activity->ui(droid::Runnable());
  advance(0);
}

TEST_F(MainActivityTest, AFailureEscapingALooperEntryIsRecordedAndTheLoopGoesOn) {
  // The failure log's own writer keeps the entry; its stage follows the phase.
  activity->ui(droid::Runnable([] { throw droid::IllegalStateException("boom"); }));
  // Queued behind the throwing runnable in the same looper turn, so it runs only if the exception
  // is caught per entry and does not end the loop.
  bool after = false;
  activity->ui(droid::Runnable([&after] { after = true; }));
  advance(0);
  EXPECT_TRUE(after);
  enterWorld();
  activity->ui(droid::Runnable([] { throw droid::IllegalStateException("world boom"); }));
  // The turn must happen between entering and leaving the world, so that the failure is raised
  // while the game phase is in force and gets the stage "game".
  advance(0);
  leaveWorld();
  // Written by the failure log's writer thread: wait for both entries.
  const droid::File log(droid::File(activity->getFilesDir()), FailureLog::FILE);
  // (The start-up check, which finds no server here, records its own.)
  std::vector<droid::JSONObject> entries;
  // The writer thread works in real time, which advancing the looper does not wait for; hence a
  // polling loop with a 30 second limit in place of an advance.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (entries.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A read that throws is treated as not ready yet and tried again. The list is emptied at the
    // start of each pass, so entries found by an earlier pass are not counted twice.
    try {
      entries.clear();
      for (const droid::JSONObject& entry : FailureLog::read(log)) {
        const std::string message = entry.optString("message");
        if (message == "boom" || message == "world boom") entries.push_back(entry);
      }
    } catch (const std::exception&) {
    }
  }
  // Stops here if the deadline passed, because the checks below index both entries. They also rely
  // on the log returning the older failure first.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].optString("stage"), "account");
  EXPECT_EQ(entries[1].optString("stage"), "game");
  EXPECT_EQ(entries[1].optString("message"), "world boom");
}

TEST_F(MainActivityTest, OnPauseReleasesHeldMovement) {
  // A diagonal direction with two held keys, so that the pause has to clear the whole set and not
  // just one key. A key released while the game is in the background may not be reported to it,
  // and movement left on would then continue after the resume.
  activity->commands().moving = true;
  activity->commands().heldDirection = {1, -1};
  activity->commands().heldDirectionKeys = {19, 22};
  activity->performPause();
  EXPECT_FALSE(MainActivityProbe::resumed(*activity));
  EXPECT_FALSE(activity->commands().moving);
  EXPECT_EQ(activity->commands().heldDirection, std::make_pair(0, 0));
  EXPECT_TRUE(activity->commands().heldDirectionKeys.empty());
  activity->performResume();
  EXPECT_TRUE(MainActivityProbe::resumed(*activity));
}

// --- Feedback display -----------------------------------------------------------

class FeedbackDisplayTest : public MainActivityTest {
 protected:
  // Entering the world matters because a toast there goes through the feedback queue. The first
  // tick is taken beforehand so that the times below count from a settled looper.
  void SetUp() override {
    MainActivityTest::SetUp();
    advance(0);  // the first tick
    enterWorld();
  }
  // The marker text keeps "nothing displayed" distinct from a displayed message that is empty.
  std::string shown() const {
    return MainActivityProbe::shownFeedback(*activity)
               ? MainActivityProbe::shownFeedback(*activity)->text
               : std::string("<none>");
  }
};

TEST_F(FeedbackDisplayTest, InformationOffersTogetherCostOneDisplayAfter120Ms) {
  // Offers at 0 and 50 ms share one display: 50 + 69 = 119 ms shows nothing and 120 ms shows "a".
  // The second offer does not push the display back.
  activity->queueFeedback("a", false);
  advance(50);
  activity->queueFeedback("b", false);
  advance(69);
  EXPECT_EQ(shown(), "<none>");
  advance(1);  // 120 ms after the first offer
  EXPECT_EQ(shown(), "a");
  EXPECT_FALSE(MainActivityProbe::feedbackPosted(*activity));
  EXPECT_EQ(MainActivityProbe::feedbackUntil(*activity),
            MainActivityProbe::feedback(*activity)->shownUntil);
  // "a" has its 2400 ms from its offer; then "b" takes its place.
  advance(2400 - 121);
  EXPECT_EQ(shown(), "a");
  advance(1);
  EXPECT_EQ(shown(), "b");
  // When nothing is current the display returns to idle.
  advance(2400);
  EXPECT_EQ(shown(), "<none>");
  EXPECT_EQ(MainActivityProbe::feedbackUntil(*activity), 0);
}

TEST_F(FeedbackDisplayTest, AnErrorMovesTheDisplayToNow) {
  activity->queueFeedback("a", false);
  advance(50);
  // The error comes at 50 ms and shows in that same turn, ahead of the waiting "a" and without the
  // 120 ms delay. Its 4200 ms count from now.
  activity->queueFeedback("e", true);
  advance(0);
  EXPECT_EQ(shown(), "e");
  EXPECT_EQ(MainActivityProbe::feedbackUntil(*activity), droid::SystemClock::uptimeMillis() + 4200);
  // Goes on to 150 ms, past the 120 ms mark at which "a" was due, to show that the earlier
  // schedule does not replace the error.
  advance(100);
  EXPECT_EQ(shown(), "e");
}

TEST_F(FeedbackDisplayTest, ToastInTheWorldTakesItsTurnInTheQueue) {
  activity->toast("x", true);
  EXPECT_EQ(shown(), "<none>");
  advance(0);  // the posted toast, which queues the display
  advance(0);  // the display
  EXPECT_EQ(shown(), "x");
  advance(2999);
  activity->toast("x", true);
  advance(0);
  // Refused as a repeat: nothing waits and nothing is scheduled.
  EXPECT_TRUE(MainActivityProbe::feedback(*activity)->waiting.empty());
  EXPECT_FALSE(MainActivityProbe::feedbackPosted(*activity));
  advance(1);
  activity->toast("x", true);  // still on screen: refused
  // 2999 + 1 + 1200 = 4200 ms after the first offer, the first moment at which the error's display
  // time is over and the same text can be accepted.
  advance(1200);
  activity->toast("x", true);  // gone from screen, 4200 ms later: accepted
  advance(0);
  advance(0);
  EXPECT_EQ(shown(), "x");
  EXPECT_EQ(MainActivityProbe::feedbackUntil(*activity), droid::SystemClock::uptimeMillis() + 4200);
}

TEST_F(FeedbackDisplayTest, ClearForgetsEverythingAndCancelsTheDisplay) {
  activity->queueFeedback("a", false);
  activity->clearFeedback();
  // 200 ms is well past the 120 ms display delay, so a display that had not been cancelled would
  // have run by now.
  advance(200);
  EXPECT_EQ(shown(), "<none>");
  EXPECT_FALSE(MainActivityProbe::feedbackPosted(*activity));
  EXPECT_FALSE(MainActivityProbe::feedback(*activity)->current(droid::SystemClock::uptimeMillis()));
  // The same text is accepted straight away, so clearing also forgets what the repeat check
  // compares with. The 120 ms delay starts afresh.
  activity->queueFeedback("a", false);
  advance(120);
  EXPECT_EQ(shown(), "a");
}

// --- Services -----------------------------------------------------------------------

TEST_F(MainActivityTest, ServiceLookups) {
  for (const char* key : {"shop", "bank", "depot", "travel", "blessings", "arena"})
    EXPECT_TRUE(MainActivity::npcWindow(key)) << key;
  // "vip" is a window key elsewhere in these tests but not an NPC window, and "Bank" shows that
  // the match is case-sensitive.
  for (const char* key : {"vip", "", "Bank"}) EXPECT_FALSE(MainActivity::npcWindow(key)) << key;
  EXPECT_EQ(MainActivity::baseOf(droid::JSONObject(R"({"id":"a"})")), "a");
  // baseId wins over id when both are present; id is the fallback.
  EXPECT_EQ(MainActivity::baseOf(droid::JSONObject(R"({"id":"a","baseId":"b"})")), "b");
  // No snapshot yet: an empty player, never an empty handle.
  ASSERT_TRUE(activity->player());
  EXPECT_EQ(activity->player().length(), 0);
  activity->snapshot = droid::JSONObject(R"({"player":{"id":"p1"}})");
  EXPECT_EQ(activity->player().optString("id"), "p1");
  EXPECT_EQ(activity->t("test.hello", std::string("Ana")), "Olá, Ana");
  EXPECT_EQ(activity->t("test.plain"), "Janela");
  // A missing key fails loudly and does not return the key or an empty text.
  EXPECT_THROW(activity->t("test.missing"), droid::IllegalStateException);
}

TEST_F(MainActivityTest, UnitsFollowTheDensityAndTheHudScale) {
  struct Case {
    float density, hudScale, x;
    int dp, hu;
  };
  // Both units include the density, and hu multiplies by the HUD scale before rounding. In the
  // last case 3 x 1.5 = 4.5 gives 5 dp, while 4.5 x 0.7651 = 3.44 gives 3 hu; scaling the rounded
  // 5 would give 3.83 and so 4.
  const Case cases[] = {{1.0f, 1.0f, 10, 10, 10},
                        {1.5f, 1.0f, 10, 15, 15},
                        {2.0f, 1.3868f, 10, 20, 28},
                        {1.5f, 0.7651f, 3, 5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.density << " " << c.hudScale);
    droid::detail::resources().setSurface(1280, 720, c.density);
    activity->hudScale = c.hudScale;
    EXPECT_EQ(activity->dp(c.x), c.dp);
    EXPECT_EQ(activity->hu(c.x), c.hu);
  }
  // The resources are shared beyond this activity, so the density goes back to 1 for whatever runs
  // next.
  droid::detail::resources().setSurface(1280, 720, 1.0f);
}

TEST_F(MainActivityTest, CloseDialogWithoutAWindowStillEmptiesTheKey) {
  activity->windowKey = "vip";
  activity->closeDialog();
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_FALSE(activity->covered());
}

TEST_F(MainActivityTest, CloseDialogAndBackDismissTheOpenWindow) {
  for (bool back : {false, true}) {
    SCOPED_TRACE(back);
    // A new dialog for each pass, also held locally so that isShowing() can still be asked after
    // the activity has let go of it.
    auto dialog = std::make_shared<droid::Dialog>(activity.get(), 0);
    dialog->show();
    activity->openDialog = dialog;
    activity->windowKey = "settings";
    EXPECT_TRUE(activity->covered());
    if (back) {
      activity->onBackPressed();
    } else {
      activity->closeDialog();
    }
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_FALSE(activity->openDialog);
    EXPECT_EQ(activity->windowKey, "");
  }
  // With nothing open the back key does not finish the game.
  activity->onBackPressed();
  EXPECT_FALSE(activity->isFinishing());
}

TEST_F(MainActivityTest, ChangeLanguage) {
  activity->windowKey = "vip";
  // Choosing the language already in use changes nothing: no preference is written and the window
  // key stays.
  activity->changeLanguage("pt-BR");
  EXPECT_FALSE(activity->preferences->contains("language"));
  EXPECT_EQ(activity->windowKey, "vip");
  activity->changeLanguage("en");
  EXPECT_EQ(activity->i18n->code(), "en");
  EXPECT_EQ(activity->preferences->getString("language", ""), "en");
  EXPECT_EQ(activity->t("test.plain"), "Window");
  // An unknown code is refused before the current language is touched, so the game stays in
  // English.
  EXPECT_THROW(activity->changeLanguage("fr"), droid::IllegalArgumentException);
  EXPECT_EQ(activity->i18n->code(), "en");
}

class CatalogueActivityTest : public MainActivityTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    setup.catalog = droid::JSONObject(R"({"items":[{"id":"sword","name":"Espada"}]})");
    setup.snapshot = droid::JSONObject(R"({"player":{"id":"p1","level":3}})");
  }
  // Reads through the activity each time, since a language change may put another catalogue object
  // in place.
  std::string swordName() const {
    return activity->catalog.getJSONArray("items").getJSONObject(0).getString("name");
  }
};

TEST_F(CatalogueActivityTest, TheSeamsCatalogueAndSnapshotFollowTheLanguage) {
  ASSERT_TRUE(activity->localizedCatalog);
  EXPECT_EQ(swordName(), "Espada");
  EXPECT_EQ(activity->player().optInt("level", 0), 3);
  // Only the raw interaction is set; the language change has to derive the displayed one from it.
  activity->rawInteraction = droid::JSONObject(R"({"greeting":"Espada","entityId":"n1"})");
  activity->changeLanguage("en");
  EXPECT_EQ(swordName(), "Sword");
  ASSERT_TRUE(activity->interaction);
  EXPECT_EQ(activity->interaction.optString("greeting"), "Sword");
  // The interaction as the server sent it stays.
  EXPECT_EQ(activity->rawInteraction.optString("greeting"), "Espada");
  // Going back must restore the first name, so a translation must not lose the original text.
  activity->changeLanguage("pt-BR");
  EXPECT_EQ(swordName(), "Espada");
}

// --- View helpers -----------------------------------------------------------------

TEST_F(MainActivityTest, ViewHelpers) {
  // A scale other than 1 makes a missed conversion visible: 10 units become 20 and the margin of 3
  // becomes 6.
  activity->hudScale = 2.0f;
  auto row = activity->row();
  EXPECT_EQ(row->orientation, droid::LinearLayout::HORIZONTAL);
  EXPECT_EQ(row->gravity & 0x70, 16);  // centred vertically
  EXPECT_EQ(activity->col()->orientation, droid::LinearLayout::VERTICAL);

  auto child = std::make_shared<droid::View>(activity.get());
  activity->space(row.get(), child, -1, 10);
  auto params =
      std::dynamic_pointer_cast<droid::LinearLayout::LayoutParams>(child->getLayoutParams());
  ASSERT_TRUE(params);
  EXPECT_EQ(params->width, -1);
  EXPECT_EQ(params->height, activity->hu(10));
  EXPECT_EQ(params->height, 20);
  EXPECT_EQ(params->leftMargin, activity->hu(3));
  EXPECT_EQ(params->topMargin, 6);
  EXPECT_EQ(params->rightMargin, 6);
  EXPECT_EQ(params->bottomMargin, 6);
  EXPECT_FLOAT_EQ(params->weight, 0);
  EXPECT_EQ(params->gravity, -1);
  auto wrapped = std::make_shared<droid::View>(activity.get());
  // Positive sizes are scaled, 40 to 80, but -1 and -2 are the match-parent and wrap-content
  // markers and must pass through as they are.
  activity->space(row.get(), wrapped, 40, -2);
  auto second =
      std::dynamic_pointer_cast<droid::LinearLayout::LayoutParams>(wrapped->getLayoutParams());
  EXPECT_EQ(second->width, 80);
  EXPECT_EQ(second->height, -2);

  auto inner = activity->col();
  auto scroll = activity->scroll(inner);
  EXPECT_FALSE(scroll->fillViewport);
  ASSERT_EQ(scroll->getChildCount(), 1);
  EXPECT_EQ(scroll->getChildAt(0), inner.get());
}

TEST_F(MainActivityTest, WordsAndInputsAreTheWindowSkinsOwn) {
  droid::detail::resources().setSurface(1280, 720, 2.0f);
  const std::shared_ptr<CartoonSkin> skin = activity->cartoon();
  // The reference label is made with weight 700, which words() does not ask for, so the typeface
  // check below fixes that weight as its default.
  const auto label = skin->label("1.234 moedas", 15, static_cast<int>(0xFF224466), 700);
  const auto words = activity->words("1.234 moedas", 15, static_cast<int>(0xFF224466));
  EXPECT_EQ(words->text.toString(), "1.234 moedas");
  EXPECT_EQ(words->getCurrentTextColor(), static_cast<int>(0xFF224466));
  EXPECT_FLOAT_EQ(words->effectiveTextSize(), label->effectiveTextSize());
  EXPECT_EQ(words->paint.getTypeface(), label->paint.getTypeface());
  EXPECT_FLOAT_EQ(words->spacingMult, 1.2f);
  EXPECT_FLOAT_EQ(words->spacingAdd, 0);
  EXPECT_EQ(words->getPaddingLeft(), 8);
  EXPECT_EQ(words->getPaddingTop(), 6);
  EXPECT_EQ(words->getPaddingRight(), 8);
  EXPECT_EQ(words->getPaddingBottom(), 6);
  // "tnum" selects figures of equal width, so a changing number does not shift the text around it.
  EXPECT_EQ(words->paint.getFontFeatureSettings(), "tnum");

  struct Case {
    bool password;
    int inputType;
  };
  // 129 is 1 | 128: the platform's plain text class with the password variation added.
  for (const Case c : {Case{false, 1}, Case{true, 129}}) {
    const auto field = activity->input("Senha", c.password);
    EXPECT_EQ(field->hint.toString(), "Senha") << c.password;
    EXPECT_EQ(field->inputType, c.inputType) << c.password;
    EXPECT_EQ(field->getPaddingLeft(), skin->u(12)) << "the skin's field";
  }
  droid::detail::resources().setSurface(1280, 720, 1.0f);
}

TEST_F(MainActivityTest, RememberTextHearsEveryChangeAndAnEmptyFunctionIsSkipped) {
  auto field = std::make_shared<droid::EditText>(activity.get());
  std::vector<std::string> heard;
  activity->rememberText(field.get(), [&heard](const std::string& text) { heard.push_back(text); });
  // Calling an empty std::function throws, so it has to be skipped when the text changes. The
  // count of two below also shows that registering reports nothing by itself.
  activity->rememberText(field.get(), nullptr);
  field->setText("ab");
  field->setText("abc");
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], "ab");
  EXPECT_EQ(heard[1], "abc");
}

TEST(MainActivityFactoryTest, CreatesTheGameActivity) {
  std::shared_ptr<droid::Activity> made = createMainActivity();
  EXPECT_TRUE(std::dynamic_pointer_cast<MainActivity>(made));
  // The cast's temporary handle is gone by this line, so a count of 1 means the factory kept no
  // handle of its own.
  EXPECT_EQ(made.use_count(), 1);
}

}  // namespace
}  // namespace orvek::test
