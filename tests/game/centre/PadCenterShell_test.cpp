// The control centre's shell on the real activity: opening through the
// bridge, the layout in both orientations, the tabs, closing with and
// without the unsaved-changes question, and saving.
#include "game/centre/PadCenterShell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "game/centre/PadCenter.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/input/GameController.h"
#include "game/input/PlayerCommands.h"
#include "game/input/command_fixture.h"
#include "game/pad/pad_support.h"
#include "game/support/content_store.h"
#include "game/windows/NativeSettingsWindow.h"

namespace orvek {
namespace {

using droid::JSONObject;

// Runs the control centre on a real activity with a world HUD, opening it through the bridge as
// the game does. Results are read from the bridge's centre and configuration, the activity's
// window key and dialog, the centre's parts, and the stored document. Closing finishes on the main
// looper, so a test calls settle() after requestClose() before it expects the centre to be gone.
// Edits are made in the centre's draft and reach the bridge only by saving.
class Centre : public test::CommandTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putWorldHudArt();
    setup.updater = store.install();
  }
  void SetUp() override {
    CommandTest::SetUp();
    // This account and character id are the "ana.42" in kDoc; with other values stored() would
    // look under the wrong key.
    activity->account = "ana";
    activity->characterId = "42";
    state(R"({"x": 10, "y": 10, "floor": 7, "level": 20, "name": "Ana"})");
    MainActivityProbe::hud(*activity) = std::make_shared<NativeHud>(activity.get(), 1280, 720);
  }
  void TearDown() override {
    // The dialog is closed and its pending work run while the activity and the HUD still exist.
    // The HUD was built on a raw activity pointer, so it is released before the base class tears
    // down.
    if (activity) {
      activity->closeDialog();
      settle();
      MainActivityProbe::hud(*activity).reset();
    }
    CommandTest::TearDown();
  }
  GameController& bridge() { return *activity->commands().controller; }
  // Null while no centre is open. The cast is unchecked and relies on the bridge's centre being a
  // PadCenter.
  PadCenter* openCentre() { return static_cast<PadCenter*>(bridge().center.get()); }
  // Loads the bridge and opens the centre through the activity.
  PadCenter& open() {
    // Loading comes first: openGamepad() opens nothing on a bridge that has not loaded.
    bridge().load();
    activity->openGamepad();
    EXPECT_TRUE(bridge().center);
    return *openCentre();
  }
  // Runs what is due on the main looper.
  void settle() { droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis()); }
  // Reads as an empty string until something is saved, which the tests use to tell that nothing
  // was stored.
  std::string stored() { return activity->preferences->getString(kDoc, ""); }
  // The overlay's buttons, in order.
  static std::vector<PadButton*> optionsOf(PadCenter& c) {
    std::vector<PadButton*> out;
    // No overlay gives an empty list, so a size check fails cleanly where an index would run off
    // the end. Views that are not buttons, such as the panel, are skipped.
    if (!c.overlay) return out;
    for (const auto& view : c.overlay->views) {
      if (auto* b = dynamic_cast<PadButton*>(view.get())) out.push_back(b);
    }
    return out;
  }
  static std::string text(const std::vector<PadModel::Token>& tokens) {
    std::string out;
    for (const auto& token : tokens) out += token.text;
    return out;
  }

  static constexpr const char* kDoc = "character.ana.42.pad.v2";
  test::ContentStore store;
};

TEST_F(Centre, OpensOnlyLoadedAndInTheGame) {
  activity->openGamepad();
  EXPECT_FALSE(bridge().center) << "not loaded yet";
  bridge().load();
  leaveWorld();
  activity->openGamepad();
  EXPECT_FALSE(bridge().center) << "outside the game";
  enterWorld();

  // Another window is open and the character is walking. Opening the centre has to take over the
  // dialog and the window key and stop the movement.
  activity->openDialog = std::make_shared<droid::Dialog>(activity.get(), 0);
  activity->windowKey = "settings";
  activity->commands().moving = true;
  activity->openGamepad();
  ASSERT_TRUE(bridge().center);
  EXPECT_EQ(activity->windowKey, "gamepad");
  EXPECT_EQ(activity->openDialog, openCentre()->shownDialog());
  EXPECT_FALSE(activity->commands().moving);
  EXPECT_TRUE(openCentre()->shownDialog()->isShowing());

  // A weak reference does not keep the centre alive, so its expiry at the end proves that no owner
  // is left.
  std::weak_ptr<ControlCentre> gone = bridge().center;
  openCentre()->requestClose();
  settle();
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_FALSE(activity->openDialog);
  EXPECT_FALSE(bridge().center);
  // An empty bridge pointer only shows that the bridge let go, so the looper runs once more before
  // the object itself is checked.
  settle();
  EXPECT_TRUE(gone.expired());
}

TEST_F(Centre, OpeningAgainReplacesTheOlderCentre) {
  open();
  std::weak_ptr<ControlCentre> older = bridge().center;
  // Opened with no close in between, so the older centre's dismissal is still pending when the
  // newer one takes its place.
  activity->openGamepad();
  ASSERT_TRUE(bridge().center);
  // Compared by owner: the weak reference keeps the older centre's record, so
  // the newer one cannot have been given its place.
  EXPECT_TRUE(older.owner_before(bridge().center) || bridge().center.owner_before(older));
  PadCenter* newer = openCentre();
  // The older dialog's dismissal arrives later and leaves the newer centre.
  settle();
  settle();
  // Centre, window key and dialog are checked together, since a late dismissal that took itself
  // for the current one could clear any of them.
  EXPECT_EQ(openCentre(), newer);
  EXPECT_EQ(activity->windowKey, "gamepad");
  EXPECT_EQ(activity->openDialog, newer->dialog);
  EXPECT_TRUE(older.expired());
}

TEST_F(Centre, TheSettingsRowOpensIt) {
  bridge().load();
  NativeSettingsWindow::settings(activity.get(), "controls");
  ASSERT_EQ(activity->windowKey, "settings");
  // The row is found by its tag and clicked, so the test passes through the listener the settings
  // window really installed.
  droid::View* row = activity->openDialog->getWindow()->getDecorView()->findViewWithTag(
      droid::Obj(std::string("settings.gamepad")));
  ASSERT_TRUE(row);
  row->performClick();
  EXPECT_EQ(activity->windowKey, "gamepad");
  ASSERT_TRUE(bridge().center);
  EXPECT_EQ(activity->openDialog, openCentre()->shownDialog());
}

TEST_F(Centre, AnUnchangedOrRevertedDraftClosesAtOnce) {
  // The second case moves the trigger to 80 and back to the bridge's value. It must close without
  // a question, so what counts is whether the draft differs, not whether it was ever touched.
  const struct {
    const char* name;
    bool change;
    bool revert;
  } cases[] = {{"unchanged", false, false}, {"changed back", true, true}};
  for (const auto& c : cases) {
    PadCenter& centre = open();
    if (c.change) centre.editing().trigger = 80;
    if (c.revert) centre.editing().trigger = bridge().config.profiles[0].trigger;
    centre.requestClose();
    EXPECT_FALSE(centre.overlay) << c.name;
    settle();
    EXPECT_FALSE(bridge().center) << c.name;
    EXPECT_EQ(activity->windowKey, "") << c.name;
    // Lets the closed centre finish before the next case opens another.
    settle();
  }
}

TEST_F(Centre, AChangedDraftAsksSaveDiscardOrBack) {
  PadCenter& centre = open();
  centre.editing().trigger = 80;
  centre.requestClose();
  std::vector<PadButton*> options = optionsOf(centre);
  // The order is save, discard, back; the indexes used below depend on it.
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0]->text, activity->t("pad.unsaved.save"));
  EXPECT_EQ(options[1]->text, activity->t("pad.unsaved.discard"));
  EXPECT_EQ(options[2]->text, activity->t("pad.unsaved.back"));
  EXPECT_EQ(options[0]->look.fill, PadCenter::SAVE.fill);
  EXPECT_EQ(options[1]->look.fill, PadCenter::RESTORE.fill);
  // Focus starts on save, so confirming straight away keeps the changes.
  EXPECT_EQ(centre.style.focused, options[0]);

  // Back keeps the centre and its draft.
  options[2]->activate();
  EXPECT_FALSE(centre.overlay);
  EXPECT_EQ(centre.editing().trigger, 80);
  EXPECT_EQ(activity->windowKey, "gamepad");

  // A second close asks again; the key Back closes only the question.
  centre.requestClose();
  ASSERT_EQ(optionsOf(centre).size(), 3u);
  // requestClose() works from the top layer down: with a question open it closes that and stops,
  // leaving the centre in place.
  centre.requestClose();
  EXPECT_FALSE(centre.overlay);
  EXPECT_TRUE(bridge().center);

  // Discard stores nothing.
  centre.requestClose();
  optionsOf(centre)[1]->activate();
  settle();
  EXPECT_FALSE(bridge().center);
  EXPECT_EQ(activity->windowKey, "");
  // Nothing has been saved in this test yet, so the document must still be missing altogether, not
  // merely hold the old trigger.
  EXPECT_EQ(stored(), "");
  EXPECT_NE(bridge().config.profiles[0].trigger, 80);
  settle();

  // Save stores the draft and closes.
  PadCenter& again = open();
  again.editing().trigger = 80;
  again.requestClose();
  optionsOf(again)[0]->activate();
  settle();
  EXPECT_FALSE(bridge().center);
  EXPECT_EQ(bridge().config.profiles[0].trigger, 80);
  // The empty string is ruled out first, so that the next line parses a document that was really
  // written.
  ASSERT_NE(stored(), "");
  EXPECT_EQ(PadModel::fromJson(stored()).profiles[0].trigger, 80);
}

TEST_F(Centre, SaveStaysOpenAndTheNextCloseAsksNothing) {
  PadCenter& centre = open();
  centre.editing().left.dead = 30;
  centre.parts->saveButton->activate();
  EXPECT_TRUE(bridge().center);
  // Saving updates the bridge's configuration in memory as well as the stored document. The draft
  // then equals the bridge's copy, which is why the close below asks nothing.
  EXPECT_EQ(bridge().config.profiles[0].left.dead, 30);
  EXPECT_EQ(text(centre.parts->bar->hint), activity->t("pad.hint.saved"));
  EXPECT_EQ(PadModel::fromJson(stored()).profiles[0].left.dead, 30);
  centre.requestClose();
  EXPECT_FALSE(centre.overlay);
  settle();
  EXPECT_FALSE(bridge().center);
}

TEST_F(Centre, TurningThePortraitWayReLaysEveryPart) {
  PadCenter& centre = open();
  centre.stage->onSizeChanged(1520, 890, 0, 0);
  ASSERT_FALSE(centre.portrait);
  const droid::RectF landscape = centre.parts->saveButton->frame();
  EXPECT_FLOAT_EQ(landscape.left, 553);
  EXPECT_FLOAT_EQ(landscape.top, 403);

  centre.editing().trigger = 80;
  centre.requestClose();
  ASSERT_TRUE(centre.overlay);
  // The last two arguments are the previous size. The question is open at this point so that the
  // turn has an overlay to close.
  centre.stage->onSizeChanged(890, 1580, 1520, 890);
  EXPECT_TRUE(centre.portrait);
  EXPECT_FALSE(centre.overlay) << "a turn closes the overlay";
  // 890 by 1580 pixels at two pixels to a design unit make 445 by 790. The frames below are in
  // design units, with a margin of 22 on each side: 445 - 22 = 423.
  EXPECT_FLOAT_EQ(centre.stage->designWidth, 445);
  EXPECT_FLOAT_EQ(centre.stage->designHeight, 790);
  // Tab 3 shows how the row is divided: 22 to 423 is 401 wide, three gaps of 4 leave 389, and a
  // quarter of that is 97.25. The fourth tab therefore starts at 22 + 3 × 101.25 = 325.75.
  const struct {
    const char* name;
    droid::RectF frame;
    droid::RectF want;
  } cases[] = {
      {"save", centre.parts->saveButton->frame(), {22, 740, 423, 773}},
      {"detail panel", centre.parts->detailPanel->frame(), {22, 366, 423, 656}},
      {"tab 3", centre.parts->tabs[3]->frame(), {325.75f, 67, 423, 98}},
      {"bar", centre.parts->bar->frame(), {22, 666, 423, 693}},
      {"cancel", centre.parts->cancelButton->frame(), {337, 669, 419, 690}},
      {"reading 9", centre.parts->readings[9]->frame(), {33, 612, 412, 636}},
      {"right meter", centre.parts->meters[1]->frame(), {227.5f, 142, 411, 346}},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(c.frame.left, c.want.left) << c.name;
    EXPECT_FLOAT_EQ(c.frame.top, c.want.top) << c.name;
    EXPECT_FLOAT_EQ(c.frame.right, c.want.right) << c.name;
    EXPECT_FLOAT_EQ(c.frame.bottom, c.want.bottom) << c.name;
  }

  // The same orientation at another size re-lays nothing: the open question
  // stays.
  centre.requestClose();
  ASSERT_TRUE(centre.overlay);
  centre.stage->onSizeChanged(800, 1500, 890, 1580);
  EXPECT_TRUE(centre.overlay);
}

TEST_F(Centre, TabsShowTheirPartsAndDropAHiddenFocus) {
  PadCenter& centre = open();
  PadCenter::Parts& p = *centre.parts;
  const auto visible = [](const std::shared_ptr<droid::View>& v) {
    return v->getVisibility() == droid::View::VISIBLE;
  };
  // One row for each tab. The meters column also stands for the calibrate button and the trigger
  // slider, and the profiles column for the reset button. The mapping row expects the
  // missing-controller hint because no controller has been fed in.
  const struct {
    PadCenter::Tab tab;
    bool pad, actions, meters, profiles, readings;
    const char* caption;
    const char* hint;
  } cases[] = {
      {PadCenter::Mapping, true, true, false, false, false, "pad.visual", "pad.hint.noController"},
      {PadCenter::Sensitivity, false, false, true, false, false, "pad.sens.sticks",
       "pad.hint.sensitivity"},
      {PadCenter::Profiles, false, false, false, true, false, "pad.profiles.title",
       "pad.hint.profiles"},
      {PadCenter::Test, true, false, false, false, true, "pad.test.live", "pad.hint.test"},
  };
  for (const auto& c : cases) {
    // Focus is put on the trigger slider before every switch. Only the sensitivity tab shows that
    // slider, so every other tab must drop the focus, or keys would go on to a hidden part.
    centre.style.focused = p.trigger.get();
    centre.showTab(c.tab);
    const std::string name = std::to_string(c.tab);
    EXPECT_EQ(visible(p.pad), c.pad) << name;
    EXPECT_EQ(visible(p.actions), c.actions) << name;
    EXPECT_EQ(visible(p.meters[1]), c.meters) << name;
    EXPECT_EQ(visible(p.calibrateButton), c.meters) << name;
    EXPECT_EQ(visible(p.profiles), c.profiles) << name;
    EXPECT_EQ(visible(p.resetButton), c.profiles) << name;
    EXPECT_EQ(visible(p.readings[0]), c.readings) << name;
    EXPECT_TRUE(visible(p.saveButton)) << name;
    // The pad is drawn on both the mapping and the test tab, but it takes input only on the first.
    EXPECT_EQ(p.pad->interactive, c.tab == PadCenter::Mapping) << name;
    EXPECT_EQ(text(p.visualCaption->tokens), activity->t(c.caption)) << name;
    EXPECT_EQ(text(p.bar->hint), activity->t(c.hint)) << name;
    for (int i = 0; i < 4; ++i) {
      // Checks all four tabs each time, so a tab left lit from the previous case is caught too.
      EXPECT_EQ(p.tabs[static_cast<size_t>(i)]->look.fill,
                (i == c.tab ? PadCenter::TAB_ON : PadCenter::TAB_OFF).fill)
          << name << " tab " << i;
    }
    EXPECT_EQ(centre.style.focused, c.meters ? p.trigger.get() : nullptr) << name;
  }
}

TEST_F(Centre, TheProfileButtonsFollowTheDraft) {
  PadCenter& centre = open();
  PadCenter::Parts& p = *centre.parts;
  // The test indexes profile 1 below, so a configuration with a single profile has to stop it
  // here.
  ASSERT_GT(centre.draft.profiles.size(), 1u);
  EXPECT_TRUE(p.deleteButton->isEnabled());
  EXPECT_FALSE(p.useButton->isEnabled()) << "the selected profile is the active one";
  EXPECT_EQ(p.linkButton->text, activity->t("pad.profile.link"));
  EXPECT_FALSE(p.linkButton->isEnabled()) << "no controller to link";

  const std::string other = centre.draft.profiles[1].id;
  ASSERT_NE(other, centre.draft.active);
  // The selection and the family are written directly, past the methods that would refresh the
  // buttons, so refreshAll() has to follow.
  centre.selectedId = other;
  centre.draft.profiles[1].family = "xbox";
  centre.refreshAll();
  EXPECT_TRUE(p.useButton->isEnabled());
  EXPECT_EQ(p.linkButton->text, activity->t("pad.profile.unlink"));
  // Unlinking needs no controller, only a link to remove. Linking does need one, which is why the
  // same button was disabled above.
  EXPECT_TRUE(p.linkButton->isEnabled());

  // A configuration of one profile cannot lose it.
  centre.selectedId = centre.draftId;
  std::erase_if(centre.draft.profiles,
                [&](const PadModel::Profile& profile) { return profile.id != centre.draftId; });
  centre.refreshAll();
  EXPECT_FALSE(p.deleteButton->isEnabled());
}

TEST_F(Centre, TheTestTabStartsFromTheCurrentDraft) {
  PadCenter& centre = open();
  // Leftovers of an earlier run are planted by hand; entering the tab must clear all three, or its
  // readings would show actions nobody had just triggered.
  centre.testOutput.lastRun = "attack";
  centre.testOutput.lastSteer = "up";
  centre.lastCombo = "lb+south";
  centre.parts->testButton->activate();
  EXPECT_EQ(centre.tab, PadCenter::Test);
  EXPECT_EQ(centre.testOutput.lastRun, "");
  EXPECT_EQ(centre.testOutput.lastSteer, "");
  EXPECT_EQ(centre.lastCombo, "");
}

TEST_F(Centre, TheBridgeHandsTheControllerToTheOpenCentre) {
  PadCenter& centre = open();
  // The reference is taken once and read again after the controller arrives, so it also relies on
  // the status part being updated in place.
  PadCenterParts::Status& status = *centre.parts->status;
  EXPECT_FALSE(status.connected);
  EXPECT_EQ(status.text, activity->t("pad.disconnected"));
  activity->onController(pad_test::pad("dev1"));
  EXPECT_TRUE(status.connected);
  EXPECT_EQ(status.text, activity->t("pad.connected"));
  EXPECT_EQ(text(centre.parts->bar->hint), activity->t("pad.hint.mapping"));

  // A press reaches the centre, not the game: the d-pad walks in the game.
  activity->commands().heldDirection = {5, 5};
  droid::GameControllerState down = pad_test::pad("dev1");
  down.buttons[static_cast<size_t>(pad_test::buttonIndex("dpad.up"))] = true;
  activity->onController(down);
  activity->onController(pad_test::pad("dev1"));
  EXPECT_EQ(activity->commands().heldDirection, std::make_pair(5, 5));

  // The controller's east asks to close.
  droid::GameControllerState east = pad_test::pad("dev1");
  east.buttons[static_cast<size_t>(pad_test::buttonIndex("east"))] = true;
  activity->onController(east);
  settle();
  EXPECT_FALSE(bridge().center);
}

}  // namespace
}  // namespace orvek
