// The control centre as the host draws it, landscape and portrait: the
// mapping tab with a controller connected, the unsaved-changes question, a
// capture running, the question about a displaced binding, the picker, the
// sensitivity tab, the profiles tab under the rename layer, and the test tab
// with a combination held.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>

#include "droid/app/dialog.h"
#include "droid/app/ui_host.h"
#include "droid/lang/system.h"
#include "game/centre/PadCenter.h"
#include "game/centre/PadCenterShell.h"
#include "game/centre/centre_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/input/GameController.h"
#include "game/input/PlayerCommands.h"
#include "game/input/command_fixture.h"
#include "game/pad/pad_support.h"
#include "game/support/content_store.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

class CentreGolden : public test::CommandTest {
 public:
  void configure(MainActivity::Setup& setup) override {
    store.putWorldHudArt();
    setup.updater = store.install();
    setup.catalog = droid::JSONObject(test::kClassCatalog);
  }
  void SetUp() override {
    CommandTest::SetUp();
    activity->account = "ana";
    activity->characterId = "42";
    state(R"({"x": 10, "y": 10, "floor": 7, "level": 20, "name": "Ana", "classId": "mago"})");
    MainActivityProbe::hud(*activity) = std::make_shared<NativeHud>(activity.get(), 1280, 720);
    bridge().load();
    activity->onController(pad_test::pad("dev1"));
  }
  void TearDown() override {
    droid::SystemClock::resetUptimeForTesting();
    if (activity) {
      activity->closeDialog();
      settle();
      MainActivityProbe::hud(*activity).reset();
    }
    CommandTest::TearDown();
  }
  GameController& bridge() { return *activity->commands().controller; }
  PadCenter* openCentre() { return static_cast<PadCenter*>(bridge().center.get()); }
  void settle() { droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis()); }
  void draw() {
    for (int i = 0; i < 6 && host->needsFrame(); ++i) {
      settle();
      frame();
    }
  }
  void check(const std::string& name) {
    draw();
    EXPECT_TRUE(testing_support::layerMatchesGolden(*host, "tests/game/centre/golden", name));
  }
  void shows(bool portrait) {
    if (portrait) host->setSurfaceSize(720, 1280, 1.0f);
    activity->openGamepad();
    ASSERT_TRUE(bridge().center);
    draw();
    ASSERT_EQ(openCentre()->portrait, portrait);
  }

  test::ContentStore store;
};

TEST_F(CentreGolden, TheMappingTabLandscape) {
  shows(false);
  check("pad_center_mapping_landscape");
  openCentre()->editing().trigger = 80;
  openCentre()->requestClose();
  check("pad_center_unsaved_landscape");
}

TEST_F(CentreGolden, TheMappingTabPortrait) {
  shows(true);
  check("pad_center_mapping_portrait");
  openCentre()->editing().trigger = 80;
  openCentre()->requestClose();
  check("pad_center_unsaved_portrait");
}

// The list shows an unbound action, one of three controls and a
// combination; "attack" is selected with its remove button, then captured
// half a second in; the d-pad over "move" is asked about; the picker of
// "south" offers its combinations and actions.
void bindingScenes(CentreGolden& t, PadCenter& c, const std::string& orientation) {
  // The capture's pulse follows the clock: it stands still here.
  droid::SystemClock::setUptimeForTesting(droid::SystemClock::uptimeMillis());
  c.editing().bindings = {{"south", "attack"},
                          {"rt", "attack"},
                          {"lb+west", "attack"},
                          {"dpad", "move"},
                          {"lb+east", "heal"}};
  c.parts->actions->select(c.parts->actionRows->rowOf("attack"));
  c.startCapture("heal");
  droid::SystemClock::advanceUptimeForTesting(500);
  t.check("pad_center_capture_" + orientation);
  c.cancelCapture();
  c.parts->actions->select(c.parts->actionRows->rowOf("attack"));
  c.assign("dpad.up", "attack");
  t.check("pad_center_conflict_" + orientation);
  c.closeOverlay();
  c.componentPicked("south");
  t.check("pad_center_picker_" + orientation);
  droid::SystemClock::resetUptimeForTesting();
}

TEST_F(CentreGolden, BindingLandscape) {
  shows(false);
  bindingScenes(*this, *openCentre(), "landscape");
}

TEST_F(CentreGolden, BindingPortrait) {
  shows(true);
  bindingScenes(*this, *openCentre(), "portrait");
}

// A snapshot of dev1 holding the buttons with the sticks and triggers at
// these values, 100 ms after the last.
droid::GameControllerState held(std::initializer_list<const char*> buttons,
                                std::array<float, 6> axes) {
  droid::GameControllerState s = pad_test::pad("dev1");
  for (const char* name : buttons)
    s.buttons[static_cast<size_t>(pad_test::buttonIndex(name))] = true;
  s.axes = axes;
  droid::SystemClock::advanceUptimeForTesting(100);
  return s;
}

// The sensitivity tab with tuned sticks, the left one pushed; the profiles
// tab with a named, a linked and the active profile, renaming the second;
// the test tab holding lb and south.
void tabScenes(CentreGolden& t, PadCenter& c, MainActivity& activity,
               const std::string& orientation) {
  droid::SystemClock::setUptimeForTesting(droid::SystemClock::uptimeMillis());
  c.showTab(PadCenter::Sensitivity);
  c.editing().left.dead = 22;
  c.editing().right.sens = 140;
  c.editing().right.invertY = true;
  c.editing().trigger = 35;
  c.draftChanged();
  c.refreshAll();
  activity.onController(held({}, {0.6f, -0.3f, 0, 0, 0, 0}));
  t.check("pad_center_sensitivity_" + orientation);

  c.showTab(PadCenter::Profiles);
  c.draft.profiles[0].name = "Caçada noturna";
  c.draft.profiles[1].device = "dev1";
  c.draft.profiles[2].family = "playstation";
  c.selectProfile(c.draft.profiles[1].id);
  c.renameField();
  t.check("pad_center_rename_" + orientation);
  c.closeOverlay();

  c.editing().bindings = {{"lb+south", "attack"}, {"south", "heal"}};
  c.draftChanged();
  c.showTab(PadCenter::Test);
  activity.onController(held({"lb"}, {0, 0, 0, 0, 0, 0}));
  activity.onController(held({"lb", "south"}, {0.2f, 0.5f, 0, 0, 0.2f, 0}));
  t.check("pad_center_test_" + orientation);
  droid::SystemClock::resetUptimeForTesting();
}

TEST_F(CentreGolden, TabsLandscape) {
  shows(false);
  tabScenes(*this, *openCentre(), *activity, "landscape");
}

TEST_F(CentreGolden, TabsPortrait) {
  shows(true);
  tabScenes(*this, *openCentre(), *activity, "portrait");
}

}  // namespace
}  // namespace orvek
