// The attribute board and the state hand-out: which states render an open
// board anew, and a malformed origin title that must not stop the intake.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/lang/exceptions.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/core/intake_fixture.h"
#include "game/i18n/I18n.h"

namespace orvek {
namespace {

using droid::JSONObject;

class BoardIntakeTest : public test::InWorldTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putFixture("/game-assets/characters/bodies.webp");
    store.putItemStatArt();
    InWorldTest::configure(setup);
    setup.catalog = Json::obj("characters", test::catalog().getJSONObject("characters"));
  }
  void SetUp() override {
    InWorldTest::SetUp();
    activity->i18n->setLanguage("en");
    activity->snapshot = with(false, 640);
  }
  void TearDown() override {
    activity->closeDialog();
    advance(0);
    InWorldTest::TearDown();
  }
  // The base state, its player owning the title (on or off) at that
  // experience.
  static JSONObject with(bool active, int exp, const std::string& title = "") {
    JSONObject s = state();
    Json::merge(s.getJSONObject("player"),
                JSONObject(R"({"wardrobe": {"character": 1, "hue": 0, "saturation": 100,
                                "brightness": 100}, "exp": )" +
                           std::to_string(exp) + R"(, "originTitle": )" +
                           (title.empty() ? std::string(R"({"owned": true, "active": )") +
                                                (active ? "true" : "false") +
                                                R"(, "bonus": {"attack": 10, "drop": 5,
                                                   "experience": 12.5}})"
                                          : title) +
                           "}"));
    return s;
  }
  droid::View* board() {
    if (!activity->openDialog) return nullptr;
    return activity->openDialog->getWindow()->getDecorView()->findViewWithTag(
        droid::Obj("character.board"));
  }
  std::string stateText() {
    auto* line = dynamic_cast<droid::TextView*>(
        activity->openDialog->getWindow()->getDecorView()->findViewWithTag(
            droid::Obj("character.originState")));
    return line ? line->text.toString() : "";
  }
};

TEST_F(BoardIntakeTest, OnlyATitleChangeRendersTheOpenBoardAnew) {
  activity->attributes();
  advance(0);
  droid::View* first = board();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(stateText(), "Inactive");

  deliver(with(false, 700), JSONObject());
  EXPECT_EQ(board(), first) << "experience alone renders nothing";
  EXPECT_EQ(activity->player().optInt("exp", 0), 700);

  deliver(with(true, 700), JSONObject());
  ASSERT_NE(board(), nullptr);
  EXPECT_NE(board(), first);
  EXPECT_EQ(activity->windowKey, "attributes");
  EXPECT_EQ(stateText(), "Active");

  // Reflowing the window renders it again.
  droid::View* shown = board();
  activity->reflowWindow("attributes");
  EXPECT_NE(board(), shown);
  EXPECT_NE(board(), nullptr);

  // With another window open the same change opens no board.
  activity->closeDialog();
  activity->openDialog = std::make_shared<droid::Dialog>(activity.get(), 0);
  activity->openDialog->show();
  activity->windowKey = "skills";
  deliver(with(false, 700), JSONObject());
  EXPECT_EQ(activity->windowKey, "skills");
  EXPECT_EQ(board(), nullptr);
}

TEST_F(BoardIntakeTest, AMalformedTitleIsRecordedOnceAndTheStatesAreStored) {
  const std::string bad = R"({"owned": false, "active": true, "bonus": {}})";
  for (int exp : {1, 2, 3}) {
    deliver(with(false, exp, bad), JSONObject());
    EXPECT_EQ(activity->player().optInt("exp", 0), exp);
  }
  // The log is written in order: once the marker is there, so is every
  // earlier entry.
  FailureLog::record(activity.get(), "game",
                     droid::IllegalStateException("marker of the board test"));
  ASSERT_EQ(failuresWith("game", "marker of the board test"), 1);
  EXPECT_EQ(recorded("game", "Orvek Origin"), 1);
}

}  // namespace
}  // namespace orvek
