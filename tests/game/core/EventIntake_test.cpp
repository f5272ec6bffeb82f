// The event intake through the real activity: each event id takes effect
// once, the first state and a welcome only take note, a bounded memory of
// ids, and one malformed row that spoils none of the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/common/PlainText.h"
#include "game/core/FeedbackQueue.h"
#include "game/core/intake_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/social/BroadcastBanner.h"
#include "game/ui/NativeGameplayWindows.h"
#include "support/golden_image.h"
#include "support/view_tree.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

// Feeds rows to a real activity through MainActivityProbe, whose last acceptEvents argument is
// true for a welcome. An effect is seen from outside as a key in the feedback queue's recent list,
// so rows that should count separately need different texts.
class EventIntakeTest : public test::InWorldTest {
 protected:
  droid::JSONObject withEvents(const droid::JSONArray& events) {
    droid::JSONObject s = state();
    s.put("events", droid::Obj(events));
    return s;
  }
  static droid::JSONObject info(const std::string& id, const std::string& text) {
    droid::JSONObject row;
    if (!id.empty()) row.put("id", id);
    row.put("type", "info");
    row.put("text", text);
    // Empty but present: this is enough for a row to give a notice, which is what the tests count.
    row.put("feedback", droid::Obj(droid::JSONObject()));
    return row;
  }
  // The notices accepted so far.
  size_t notices() { return MainActivityProbe::feedback(*activity)->recent.size(); }
};

TEST_F(EventIntakeTest, EachEventTakesEffectOnceAfterTheFirstState) {
  droid::JSONArray ten;
  for (int i = 0; i < 10; ++i)
    ten.put(droid::Obj(info("e" + std::to_string(i), "t" + std::to_string(i))));
  // The first state: ten ids are noted and none gives a notice.
  MainActivityProbe::acceptEvents(*activity, withEvents(ten), false);
  EXPECT_EQ(notices(), 0u);
  ten.put(droid::Obj(info("e10", "nova")));
  // The same ten rows come again with e10 behind them; only e10 is new, so the count is 1 and not
  // 11.
  MainActivityProbe::acceptEvents(*activity, withEvents(ten), false);
  ASSERT_EQ(notices(), 1u);
  EXPECT_EQ(MainActivityProbe::feedback(*activity)->recent.back().key, "info:nova");

  // A welcome only takes note again; two rows without an id are one event.
  droid::JSONArray welcome;
  welcome.put(droid::Obj(info("w1", "boas-vindas")));
  MainActivityProbe::acceptEvents(*activity, withEvents(welcome), true);
  droid::JSONArray nameless;
  nameless.put(droid::Obj(info("", "primeira")));
  nameless.put(droid::Obj(info("", "segunda")));
  MainActivityProbe::acceptEvents(*activity, withEvents(nameless), false);
  // One notice from e10 and one from the first nameless row. The welcome row added none, and
  // segunda is dropped as a repeat of primeira because both lack an id.
  ASSERT_EQ(notices(), 2u);
  EXPECT_EQ(MainActivityProbe::feedback(*activity)->recent.back().key, "info:primeira");
}

TEST_F(EventIntakeTest, TheOldestOfMoreThanAThousandIdsIsForgotten) {
  // An empty first state uses up the pass that only takes note, so that the rows sent next take
  // effect.
  MainActivityProbe::acceptEvents(*activity, withEvents(droid::JSONArray()), false);
  droid::JSONArray rows;
  for (int i = 0; i < 1001; ++i) {
    droid::JSONObject row;
    // The id goes in as a number, yet the memory holds it as text: the checks below look for "0"
    // and "1".
    row.put("id", i);
    rows.put(droid::Obj(row));
  }
  MainActivityProbe::acceptEvents(*activity, withEvents(rows), false);
  EXPECT_EQ(MainActivityProbe::takenEvents(*activity).size(), 1000u);
  // The set answers whether an id was taken and the order list tells which is oldest. They must
  // shrink together: with ids 0 to 1000 the bound of 1000 pushes 0 out of both, and 1 becomes the
  // front.
  EXPECT_EQ(MainActivityProbe::takenOrder(*activity).size(), 1000u);
  EXPECT_EQ(MainActivityProbe::takenEvents(*activity).count("0"), 0u);
  EXPECT_EQ(MainActivityProbe::takenEvents(*activity).count("1"), 1u);
  EXPECT_EQ(MainActivityProbe::takenOrder(*activity).front(), "1");
  // Listed again, the forgotten event takes effect again.
  droid::JSONArray again;
  again.put(droid::Obj(info("0", "de novo")));
  MainActivityProbe::acceptEvents(*activity, withEvents(again), false);
  EXPECT_EQ(notices(), 1u);
}

TEST_F(EventIntakeTest, AMalformedRowStaysTakenAndTheNextRowsRun) {
  MainActivityProbe::acceptEvents(*activity, withEvents(droid::JSONArray()), false);
  droid::JSONArray rows;
  // messageArgs is a string where a list is needed, so this row fails while its text is being
  // formatted. It stands first so that the good row shows the loop going on after a failure.
  rows.put(droid::Obj(droid::JSONObject(
      R"({"id": "bad", "messageKey": "main.money.x", "messageArgs": "x", "feedback": {}})")));
  rows.put(droid::Obj(info("good", "depois")));
  MainActivityProbe::acceptEvents(*activity, withEvents(rows), false);
  ASSERT_EQ(notices(), 1u);
  EXPECT_EQ(MainActivityProbe::feedback(*activity)->recent.back().key, "info:depois");
  // The failed row's id is remembered like that of a row that worked.
  EXPECT_EQ(MainActivityProbe::takenEvents(*activity).count("bad"), 1u);
  EXPECT_EQ(failuresWith("game", "event format arguments"), 1);
  // Taken: the next state does not try it again.
  MainActivityProbe::acceptEvents(*activity, withEvents(rows), false);
  advance(200);
  EXPECT_EQ(recorded("game", "event format arguments"), 1);
}

TEST_F(EventIntakeTest, ABroadcastWithFeedbackGivesANoticeAndTheBanner) {
  // The banner stands over a HUD.
  frame();
  MainActivityProbe::buildHud(*activity, 1280, 720);
  MainActivityProbe::acceptEvents(*activity, withEvents(droid::JSONArray()), false);
  droid::JSONArray rows;
  rows.put(droid::Obj(droid::JSONObject(
      R"({"id": "b", "type": "broadcast", "text": "Sistema: olá", "feedback": {}})")));
  MainActivityProbe::acceptEvents(*activity, withEvents(rows), false);
  advance(0);
  EXPECT_EQ(notices(), 1u);
  ASSERT_NE(MainActivityProbe::notifier(*activity).banner, nullptr);
  // The banner shows the text without its leading "Sistema: ".
  EXPECT_EQ(MainActivityProbe::notifier(*activity).banner->message, "olá");
}

TEST_F(EventIntakeTest, TheEventsLogShowsTheListedEventsInTheirWords) {
  // The golden picture contains translated words, so the language has to be fixed before the
  // window is built.
  activity->i18n->setLanguage("en");
  droid::JSONArray rows;
  rows.put(droid::Obj(droid::JSONObject(R"({"id": "a", "type": "info",
      "text": "Bem-vindo a Orvek Devizu. Explore as caçadas fora da zona protegida."})")));
  rows.put(droid::Obj(droid::JSONObject(R"({"id": "b", "type": "loot",
      "text": "Rato derrotado: +5 EXP.", "feedback": {"error": false}})")));
  // A malformed row reads as the server sent it.
  rows.put(droid::Obj(droid::JSONObject(
      R"({"id": "c", "text": "Sem formato", "messageKey": "feedback.x", "messageArgs": 1})")));
  // The log reads its rows from the snapshot, so they are placed there directly and do not pass
  // through acceptEvents.
  activity->snapshot = withEvents(rows);
  activity->events();
  ASSERT_EQ(activity->windowKey, "events");
  // The layer is compared pixel by pixel with a stored picture, so the frames must settle before
  // it is taken.
  testing_support::settleFrames(*host);
  const std::shared_ptr<droid::Bitmap> layer = host->layer();
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(testing_support::matchesGolden(
      *layer, ORVEK_SOURCE_DIR "/tests/game/core/golden/events_log.png", "events_log"));
  // A picture of the moment: a later state does not change it.
  droid::View* before = activity->openDialog->getWindow()->getDecorView();
  MainActivityProbe::acceptEvents(*activity, withEvents(droid::JSONArray()), false);
  EXPECT_EQ(activity->openDialog->getWindow()->getDecorView(), before);
  activity->closeDialog();
  advance(0);
}

TEST_F(EventIntakeTest, ManyDistinctMalformedRowsAreRecordedOnceForAll) {
  droid::JSONArray rows;
  for (int i = 0; i < 300; ++i) {
    // Ids and texts differ from row to row, so the single record expected below cannot come from
    // the rows being equal. Each is malformed in the same way: messageArgs is the number 1, not a
    // list.
    rows.put(droid::Obj(droid::JSONObject(R"({"id": "m)" + std::to_string(i) +
                                          R"(", "text": "Sem formato )" + std::to_string(i) +
                                          R"(", "messageKey": "feedback.x", "messageArgs": 1})")));
  }
  activity->snapshot = withEvents(rows);
  activity->events();
  ASSERT_EQ(activity->windowKey, "events");
  EXPECT_EQ(failuresWith("game", "event format arguments"), 1);
  advance(200);
  EXPECT_EQ(recorded("game", "event format arguments"), 1);
  activity->closeDialog();
  advance(0);
}

// The window's fit: its content's scale, 1 when it shows at full size.
float windowScale(droid::View* view) {
  const auto* fit = testing_support::ViewTree::firstOf<NativeGameplayWindows::WindowFit>(view);
  // -1 stands for a window without a fit, a value that fails the comparison with 1 where a null
  // pointer would crash.
  return fit ? fit->scale : -1;
}

TEST_F(EventIntakeTest, TheEventsLogPagesWhatFitsAndCutsWhatItLaysOut) {
  droid::JSONArray rows;
  for (int i = 0; i < 10000; ++i) {
    // Rows 1, 201, 401 and so on carry 200,000 letters, the others a short label. Row 1 falls on
    // the first page, so the cut is put to work at once.
    const std::string text = i % 200 == 1 ? std::string(200000, 'x') : "E" + std::to_string(i);
    rows.put(droid::Obj(info("e" + std::to_string(i), text)));
  }
  activity->snapshot = withEvents(rows);
  activity->events();
  ASSERT_EQ(activity->windowKey, "events");
  const auto shown = [&] {
    return testing_support::ViewTree::texts(activity->openDialog->getWindow()->getDecorView());
  };
  // The rows of the page, in order from `from`; how many.
  const auto rowsFrom = [&](int from) {
    const std::vector<std::string> page = shown();
    int n = 0;
    // The loop has no bound of its own: it stops at the first row whose text is not on the page.
    // If E0, the cut row 1 and E2 to E6 are shown, rowsFrom(0) gives 7.
    for (int i = from;; ++i) {
      const std::string text =
          i % 200 == 1 ? plaintext::cut(std::string(200000, 'x'), 400) : "E" + std::to_string(i);
      if (std::find(page.begin(), page.end(), text) == page.end()) break;
      ++n;
    }
    // Checked for each text in the window, not just the rows: 400 is the length handed to cut, and
    // 404 leaves four bytes over it.
    for (const std::string& text : page) EXPECT_LE(text.size(), 404u);
    return n;
  };
  const auto frame = [&] {
    std::vector<droid::Rect> damage;
    host->render(damage);
    return windowScale(activity->openDialog->getWindow()->getDecorView());
  };
  // A page holds what the window shows at full size: a readable page,
  // never a shrunken one of fifty rows.
  const int first = rowsFrom(0);
  // Row 1 is among these, so even a page with a cut long text has to hold five rows without being
  // scaled down.
  EXPECT_GE(first, 5);
  EXPECT_EQ(frame(), 1.0f);
  // The next page is of the rows the window opened with, from where the
  // first ended.
  activity->snapshot = withEvents(droid::JSONArray());
  droid::View* next =
      activity->openDialog->getWindow()->getDecorView()->findViewWithTag(droid::Obj("events.next"));
  ASSERT_NE(next, nullptr);
  next->performClick();
  advance(0);
  ASSERT_EQ(activity->windowKey, "events");
  // Counting starts at the first row the opening page did not hold, so a skipped row at the join
  // would give 0 here.
  EXPECT_GE(rowsFrom(first), 5);
  EXPECT_EQ(frame(), 1.0f);
  activity->closeDialog();
  advance(0);
}

}  // namespace
}  // namespace orvek
