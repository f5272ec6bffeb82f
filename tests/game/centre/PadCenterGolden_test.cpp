// The control centre as the host draws it, landscape and portrait: the
// mapping tab with a controller connected, and the unsaved-changes question.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/app/dialog.h"
#include "droid/app/ui_host.h"
#include "game/centre/PadCenterShell.h"
#include "game/hud/NativeHud.h"
#include "game/input/GameController.h"
#include "game/input/PlayerCommands.h"
#include "game/input/command_fixture.h"
#include "game/pad/pad_support.h"
#include "game/support/content_store.h"
#include "support/golden_image.h"

namespace orvek {
namespace {

class CentreGolden : public test::CommandTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putWorldHudArt();
    setup.updater = store.install();
  }
  void SetUp() override {
    CommandTest::SetUp();
    activity->account = "ana";
    activity->characterId = "42";
    state(R"({"x": 10, "y": 10, "floor": 7, "level": 20, "name": "Ana"})");
    activity->hud = std::make_shared<NativeHud>(activity.get(), 1280, 720);
    bridge().load();
    activity->onController(pad_test::pad("dev1"));
  }
  void TearDown() override {
    if (activity) {
      activity->closeDialog();
      settle();
      activity->hud.reset();
    }
    CommandTest::TearDown();
  }
  GameController& bridge() { return *activity->commands().controller; }
  void settle() { droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis()); }
  void draw() {
    for (int i = 0; i < 6 && host->needsFrame(); ++i) {
      settle();
      frame();
    }
  }
  void check(const std::string& name) {
    draw();
    EXPECT_TRUE(testing_support::matchesGolden(
        *host->layer(), ORVEK_SOURCE_DIR "/tests/game/centre/golden/" + name + ".png", name));
  }
  void shows(bool portrait) {
    if (portrait) host->setSurfaceSize(720, 1280, 1.0f);
    activity->openGamepad();
    ASSERT_TRUE(bridge().center);
    draw();
    ASSERT_EQ(bridge().center->portrait, portrait);
  }

  test::ContentStore store;
};

TEST_F(CentreGolden, TheMappingTabLandscape) {
  shows(false);
  check("pad_center_mapping_landscape");
  bridge().center->editing().trigger = 80;
  bridge().center->requestClose();
  check("pad_center_unsaved_landscape");
}

TEST_F(CentreGolden, TheMappingTabPortrait) {
  shows(true);
  check("pad_center_mapping_portrait");
  bridge().center->editing().trigger = 80;
  bridge().center->requestClose();
  check("pad_center_unsaved_portrait");
}

}  // namespace
}  // namespace orvek
