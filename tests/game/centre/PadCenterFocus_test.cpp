// The control centre's focus on the real activity: keys through the dialog
// and controller presses through the bridge.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/view/view_misc.h"
#include "game/centre/PadCenter.h"
#include "game/centre/PadCenterShell.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/input/GameController.h"
#include "game/input/PlayerCommands.h"
#include "game/input/command_fixture.h"
#include "game/pad/pad_support.h"
#include "game/support/content_store.h"

namespace orvek {
namespace {

// Both input paths meet in one focus: key() sends events through the dialog, press() sends whole
// controller snapshots through the activity, and the tests read the result from
// centre->style.focused. SetUp builds a logged-in player with a HUD, opens the centre and sizes
// its stage by hand, so the parts have places before a direction is chosen. Closing may be left to
// the main looper, so tests call settle() before judging whether the centre is still open.
class Focus : public test::CommandTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putWorldHudArt();
    setup.updater = store.install();
  }
  void SetUp() override {
    CommandTest::SetUp();
    activity->account = "ana";
    activity->characterId = "42";
    state(R"({"x": 10, "y": 10, "floor": 7, "level": 20})");
    MainActivityProbe::hud(*activity) = std::make_shared<NativeHud>(activity.get(), 1280, 720);
    bridge().load();
    activity->openGamepad();
    // A fatal failure in SetUp skips the test body, so no test runs with a null centre.
    ASSERT_TRUE(bridge().center);
    centre = openCentre();
    centre->stage->onSizeChanged(1520, 890, 0, 0);
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when there may be no activity. The HUD was built
    // with a raw pointer to the activity, so it is dropped while the activity still exists.
    if (activity) {
      activity->closeDialog();
      settle();
      MainActivityProbe::hud(*activity).reset();
    }
    CommandTest::TearDown();
  }
  GameController& bridge() { return *activity->commands().controller; }
  // An unchecked downcast; once the bridge has let go of its centre this gives null.
  PadCenter* openCentre() { return static_cast<PadCenter*>(bridge().center.get()); }
  // Runs only work that is due by now; anything posted for a later time stays queued.
  void settle() { droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis()); }
  // A key through the dialog; true when it was taken.
  bool key(int code, bool down = true, bool shift = false) {
    droid::KeyEvent event(down ? droid::KeyEvent::ACTION_DOWN : droid::KeyEvent::ACTION_UP, code);
    if (shift) event.metaState = droid::KeyEvent::META_SHIFT_ON;
    return centre->dialog->dispatchKeyEvent(event);
  }
  // A press and release of a named button of the pad "dev1".
  void press(const std::string& button) {
    // Each snapshot carries the state of the whole pad, so a press is one with the button set and
    // the release is a second one without it.
    droid::GameControllerState down = pad_test::pad("dev1");
    down.buttons[static_cast<size_t>(pad_test::buttonIndex(button))] = true;
    activity->onController(down);
    activity->onController(pad_test::pad("dev1"));
  }
  PadPart* focused() const { return centre->style.focused; }
  // After a close the bridge holds no centre, and null differs from the pointer kept in SetUp. The
  // pointer is only compared here, not followed.
  bool open() { return openCentre() == centre && activity->windowKey == "gamepad"; }

  test::ContentStore store;
  // Borrowed from bridge().center, so it must not be followed once the centre has closed.
  PadCenter* centre = nullptr;
};

TEST_F(Focus, TheFirstMoveOnlyShowsWhereTheFocusIs) {
  const struct {
    const char* name;
    int code;
    bool shift;
    bool last;
  } cases[] = {{"right", 22, false, false}, {"down", 20, false, false},
               {"enter", 66, false, false}, {"space", 62, false, false},
               {"tab", 61, false, false},   {"shift+tab", 61, true, true}};
  for (const auto& c : cases) {
    // Each case must start with nothing focused, because the one before left the focus on a
    // button.
    centre->focus(nullptr, false);
    EXPECT_TRUE(key(c.code, true, c.shift)) << c.name;
    settle();
    // Every key enters at the first stop, the close button, except shift+tab, which enters at the
    // last. The casts give both buttons one pointer type for the conditional.
    EXPECT_EQ(focused(), c.last ? static_cast<PadPart*>(centre->parts->saveButton.get())
                                : static_cast<PadPart*>(centre->parts->close.get()))
        << c.name;
    EXPECT_TRUE(centre->style.focusShown) << c.name;
    // Enter and space land on the close button here, so acting on the same press would shut the
    // centre.
    EXPECT_TRUE(open()) << c.name << ": nothing was activated";
  }
  // Introduces the controller with nothing held before the press under test.
  activity->onController(pad_test::pad("dev1"));
  centre->focus(nullptr, false);
  press("south");
  settle();
  EXPECT_EQ(focused(), centre->parts->close.get());
  EXPECT_TRUE(open());
}

TEST_F(Focus, TabWrapsAndEnterOnCloseCloses) {
  // Starting from the last stop, tab wraps to the first and shift+tab wraps back; one more step
  // back reaches the test button.
  centre->focus(centre->parts->saveButton.get(), true);
  key(61);
  EXPECT_EQ(focused(), centre->parts->close.get());
  key(61, true, true);
  EXPECT_EQ(focused(), centre->parts->saveButton.get());
  key(61, true, true);
  EXPECT_EQ(focused(), centre->parts->testButton.get()) << "the hidden cancel button is no stop";
  // Key-ups are swallowed, Back's too.
  EXPECT_TRUE(key(4, false));
  EXPECT_TRUE(key(99, false));
  settle();
  EXPECT_TRUE(open());
  // Code 99 is taken as a key-up above but refused as a key-down, so the swallowing depends on the
  // event's action and not on its code.
  EXPECT_FALSE(key(99)) << "an unknown key-down goes on";
  centre->focus(centre->parts->close.get(), true);
  key(66);
  settle();
  EXPECT_FALSE(bridge().center);
}

// Codes 19 to 22 are up, down, left and right. With no stop further that way the focus stays, as
// for tab 0 left. A large sideways offset does not rule a stop out, but it counts for more than
// distance along the way: up from the test button goes to tab 2, not to a stop that is nearer but
// further across.
TEST_F(Focus, DirectionsPickTheNearestStopFurtherThatWay) {
  PadCenter::Parts& p = *centre->parts;
  const struct {
    const char* name;
    PadPart* from;
    int code;
    PadPart* want;
  } cases[] = {
      {"close down", p.close.get(), 20, p.tabs[3].get()},
      {"tab 0 right", p.tabs[0].get(), 22, p.tabs[1].get()},
      {"tab 0 left: none further", p.tabs[0].get(), 21, p.tabs[0].get()},
      {"tab 0 up: far across but the only one", p.tabs[0].get(), 19, p.close.get()},
      {"save left", p.saveButton.get(), 21, p.testButton.get()},
      {"test up: little across beats a shorter way", p.testButton.get(), 19, p.tabs[2].get()},
      {"tab 3 down", p.tabs[3].get(), 20, p.actions.get()},
  };
  for (const auto& c : cases) {
    centre->focus(c.from, true);
    key(c.code);
    EXPECT_EQ(focused(), c.want) << c.name;
  }
}

TEST_F(Focus, ASliderTakesLeftAndRightAndADisabledButtonIsSkipped) {
  PadCenter::Parts& p = *centre->parts;
  centre->showTab(PadCenter::Sensitivity);
  centre->focus(p.dead[0].get(), true);
  const int before = p.dead[0]->value;
  key(22);
  EXPECT_EQ(focused(), p.dead[0].get());
  EXPECT_EQ(p.dead[0]->value, before + 1);
  // 50 is the slider's end, where right can no longer raise the value; the key must still not move
  // the focus off the slider.
  p.dead[0]->setValue(50);
  key(22);
  EXPECT_EQ(focused(), p.dead[0].get()) << "at the end too";
  key(20);
  EXPECT_EQ(focused(), p.sensitivity[0].get());

  // No other profile has been chosen, so the use button is disabled and must be left out of the
  // stops while the create button stays in.
  centre->showTab(PadCenter::Profiles);
  ASSERT_FALSE(p.useButton->isEnabled());
  const std::vector<PadPart*> stops = centre->stops();
  EXPECT_EQ(std::find(stops.begin(), stops.end(), p.useButton.get()), stops.end());
  EXPECT_NE(std::find(stops.begin(), stops.end(), p.createButton.get()), stops.end());
}

// On this tab presses are there to be tried out, so dpad.left must not move the focus and east
// must not close anything. Only the controller is held back: tab still goes from the test button
// to the save button.
TEST_F(Focus, TheTestTabKeepsTheControllerFromNavigating) {
  centre->showTab(PadCenter::Test);
  centre->focus(centre->parts->testButton.get(), true);
  activity->onController(pad_test::pad("dev1"));
  press("dpad.left");
  press("east");
  settle();
  EXPECT_EQ(focused(), centre->parts->testButton.get());
  EXPECT_TRUE(open());
  key(61);
  EXPECT_EQ(focused(), centre->parts->saveButton.get()) << "the keyboard still moves it";
}

TEST_F(Focus, EscapeAndEastCloseOnlyTheQuestion) {
  // An unsaved change makes Escape (111) raise the question instead of closing the centre.
  centre->editing().trigger = 80;
  key(111);
  ASSERT_TRUE(centre->overlay);
  EXPECT_EQ(focused(), centre->stops().front());
  // While the question is up the parts beneath it are no stops, so the focus cannot leave it.
  EXPECT_EQ(centre->stops().size(), 3u) << "only the question's buttons";
  key(111);
  EXPECT_FALSE(centre->overlay);
  EXPECT_EQ(focused(), nullptr);
  // Raises the question again, so that the controller's east can be tried on it as Escape was.
  key(111);
  ASSERT_TRUE(centre->overlay);
  activity->onController(pad_test::pad("dev1"));
  press("east");
  EXPECT_FALSE(centre->overlay);
  // Lets any pending close run first; otherwise the centre could look open only because the work
  // was still queued.
  settle();
  EXPECT_TRUE(open());
}

}  // namespace
}  // namespace orvek
