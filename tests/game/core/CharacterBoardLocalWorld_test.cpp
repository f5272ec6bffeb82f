// The attribute board on the real road: the activity connected to the local
// world (tests/server/local_world.py), whose warrior has his own sheet and
// whose next state renders the open board anew after the origin title
// switch.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/core/intake_fixture.h"
#include "game/i18n/I18n.h"
#include "game/net/GameSocket.h"
#include "game/net/local_world.h"

namespace orvek {
namespace {

#ifdef ORVEK_LOCAL_WORLD_BUILD

// Drives the attribute board against a running local world, built only where
// ORVEK_LOCAL_WORLD_BUILD is defined. Set-up starts the world, connects the activity's socket to
// it and waits for a first state, so the tests read server data instead of the fixture's snapshot.
// A click on the title button then travels to the world, and the state that comes back replaces
// the board's content, which the helpers read by tag. The world's own log shows what was really
// sent.
class BoardLocalWorldTest : public test::InWorldTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putFixture("/game-assets/characters/bodies.webp");
    store.putItemStatArt();
    InWorldTest::configure(setup);
    // Set after the base's configure, so this catalogue of characters alone stands whatever the
    // base put there.
    setup.catalog = Json::obj("characters", test::catalog().getJSONObject("characters"));
  }
  void SetUp() override {
    InWorldTest::SetUp();
    activity->i18n->setLanguage("en");
    // If the world fails to start, the fatal assertion ends SetUp and GoogleTest skips the test
    // body but still runs TearDown.
    ASSERT_NO_THROW(server =
                        std::make_unique<test::LocalWorld>(test::LocalWorld::UpdateKey::LEAVE));
    const droid::JSONObject before = activity->snapshot;
    activity->socket = std::make_shared<GameSocket>(server->enter(), activity.get());
    activity->socket->start();
    // The wait compares the snapshot's identity with the one held from before the connection, so a
    // new state counts as arrived whatever its content.
    ASSERT_TRUE(waitFor([&] { return activity->snapshot.identity() != before.identity(); }, 20000));
  }
  void TearDown() override {
    activity->closeDialog();
    // The socket is null when SetUp stopped before making it. It is closed here while the world
    // still runs, as the server member is destroyed only with the fixture, after TearDown.
    if (activity->socket) activity->socket->close();
    activity->socket.reset();
    advance(0);
    InWorldTest::TearDown();
  }
  droid::View* view(const std::string& tag) {
    if (!activity->openDialog) return nullptr;
    return activity->openDialog->getWindow()->getDecorView()->findViewWithTag(droid::Obj(tag));
  }
  std::string text(const std::string& tag) {
    // Gives an empty text when no dialog is open or the tag is missing, so the waits below can
    // call it at any moment without a null check.
    auto* label = dynamic_cast<droid::TextView*>(view(tag));
    return label ? label->text.toString() : "";
  }
  // The world's log of the "originTitle" actions: body and result.
  std::vector<std::string> switches() {
    std::vector<std::string> out;
    for (const droid::JSONObject& entry : server->log()) {
      if (entry.optString("kind") != "action" || entry.optString("type") != "originTitle") continue;
      const droid::JSONObject action = entry.optJSONObject("action");
      // An accepted switch-on reads "true/ok"; an entry without an action object gives "?" before
      // the slash, which makes the comparison fail visibly instead of dropping the entry.
      out.push_back((action ? action.opt("active").toString() : "?") + "/" +
                    entry.optString("result"));
    }
    return out;
  }

  std::unique_ptr<test::LocalWorld> server;
};

TEST_F(BoardLocalWorldTest, TheSwitchSendsOnceAndTheNextStateRendersTheBoard) {
  activity->attributes();
  advance(0);
  ASSERT_EQ(text("character.originState"), "Inactive");
  ASSERT_EQ(text("character.originTitle"), "ACTIVATE");

  droid::View* button = view("character.originTitle");
  ASSERT_TRUE(button->performClick());
  // The button is disabled by the click itself, before any answer has come from the world.
  EXPECT_FALSE(button->isEnabled());
  // Under way: a second click sends nothing.
  button->performClick();
  // The text is fetched by tag on each try, since the awaited state renders the board anew; the
  // button pointer above is not used past this point for the same reason.
  ASSERT_TRUE(waitFor([&] { return text("character.originState") == "Active"; }, 10000));
  EXPECT_EQ(text("character.originTitle"), "Deactivate");
  EXPECT_TRUE(view("character.originTitle")->isEnabled());
  // Two clicks were made, yet the log must hold exactly one entry.
  EXPECT_EQ(switches(), std::vector<std::string>{"true/ok"});

  // And back.
  ASSERT_TRUE(view("character.originTitle")->performClick());
  ASSERT_TRUE(waitFor([&] { return text("character.originState") == "Inactive"; }, 10000));
  EXPECT_EQ(switches(), (std::vector<std::string>{"true/ok", "false/ok"}));
}

// The demo warrior's board is his own: his class's bonus, his trained
// skills where a warrior starts, and no equipment effects with nothing worn.
TEST_F(BoardLocalWorldTest, AWarriorsBoardIsHisOwn) {
  activity->attributes();
  advance(0);
  ASSERT_TRUE(activity->openDialog);
  std::vector<std::string> texts;
  // Collects texts depth first. It is a std::function captured by reference because the lambda
  // calls itself; the two casts are independent, so a text view that is also a group would have
  // its children visited too.
  std::function<void(droid::View*)> walk = [&](droid::View* v) {
    if (auto* t = dynamic_cast<droid::TextView*>(v)) texts.push_back(t->text.toString());
    if (auto* group = dynamic_cast<droid::ViewGroup*>(v)) {
      for (int i = 0; i < group->getChildCount(); ++i) walk(group->getChildAt(i));
    }
  };
  walk(activity->openDialog->getWindow()->getDecorView());
  // Counts whole-text matches, so "+5%" is not found inside a longer line, and expecting 1 also
  // rules out a duplicate.
  const auto shows = [&](const std::string& text) {
    return std::count(texts.begin(), texts.end(), text);
  };
  const auto& i18n = *activity->i18n;
  EXPECT_EQ(shows("+" + i18n.number(5) + "%"), 1) << "one class bonus";
  EXPECT_EQ(shows(activity->t("main.attribute.training", activity->t("item.stat.melee"),
                              i18n.integer(12), i18n.integer(0) + "%")),
            1);
  EXPECT_EQ(shows(activity->t("main.attribute.training", activity->t("item.stat.magic"),
                              i18n.integer(0), i18n.integer(0) + "%")),
            1);
  // Searches inside each text, unlike the exact count above: an effect line would carry the label
  // together with an amount.
  for (const std::string& text : texts) {
    EXPECT_EQ(text.find(activity->t("item.stat.magicDamage")), std::string::npos) << text;
  }
}

#endif

}  // namespace
}  // namespace orvek
