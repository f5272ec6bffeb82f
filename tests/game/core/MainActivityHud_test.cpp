// The HUD's builds in the world on the real UI host: one build per size that
// stays, none for a layout that keeps the size, and the window rendered
// again after a requested rebuild only while it is still the open one.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/lang/exceptions.h"
#include "game/core/intake_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeMinimap.h"
#include "game/hud/native_hud_probe.h"
#include "game/world/WorldView.h"

namespace orvek {
namespace {

// The real activity, recording the HUD builds that made a HUD and the
// windows it was asked to render again. While `failingBuilds` is above 0,
// each HUD build fails as the new HUD looks for the one before it.
class RecordingActivity : public MainActivity {
 public:
  using MainActivity::MainActivity;
  void buildHud(int width, int height) override {
    // Held weakly: once the old HUD goes, `before` holds nothing, so a new
    // HUD at its old address still counts as a build.
    const std::weak_ptr<NativeHud> before = hud();
    building = true;
    MainActivity::buildHud(width, height);
    building = false;
    if (const auto& built = hud(); built && built != before.lock())
      builds.emplace_back(width, height);
  }
  HudControls* hudControls() override {
    if (building && failingBuilds > 0) {
      --failingBuilds;
      throw droid::IllegalStateException("no HUD this time");
    }
    return MainActivity::hudControls();
  }
  void stopMoving() override {
    if (building && failingStops > 0) {
      --failingStops;
      throw droid::IllegalStateException("the walk would not stop");
    }
    MainActivity::stopMoving();
  }
  void reflowWindow(const std::string& key) override {
    reflows.push_back(key);
    MainActivity::reflowWindow(key);
  }

  std::vector<std::pair<int, int>> builds;
  std::vector<std::string> reflows;
  int failingBuilds = 0;
  int failingStops = 0;
  bool building = false;
};

class HudBuildTest : public test::InWorldTest {
 protected:
  std::shared_ptr<MainActivity> make(MainActivity::Setup setup) override {
    return std::make_shared<RecordingActivity>(std::move(setup));
  }
  RecordingActivity& recording() { return static_cast<RecordingActivity&>(*activity); }
  // A layout pass of the window, then what it posted.
  void layOut() {
    frame();
    advance(0);
  }
};

TEST_F(HudBuildTest, ABurstOfResizesBuildsOnceForTheFinalSize) {
  MainActivityProbe::watchHud(*activity, content);
  layOut();
  layOut();
  using Size = std::pair<int, int>;
  ASSERT_EQ(recording().builds, std::vector<Size>{Size(1280, 720)});
  EXPECT_EQ(MainActivityProbe::hudView(*activity)->getParent(), content.get());

  // Three sizes laid out within one loop turn.
  for (const Size& size : {Size(1000, 600), Size(900, 500), Size(800, 450)}) {
    host->setSurfaceSize(size.first, size.second, 1.0f);
    frame();
  }
  advance(0);
  EXPECT_EQ(recording().builds, (std::vector<Size>{{1280, 720}, {800, 450}}));
  EXPECT_EQ(activity->hudWidth, 800);
  EXPECT_EQ(activity->hudHeight, 450);
  EXPECT_EQ(content->getChildCount(), 1);  // the old HUD went

  // A layout that keeps the size builds nothing.
  content->requestLayout();
  layOut();
  EXPECT_EQ(recording().builds.size(), 2u);
}

// A new size's HUD takes the minimap over, as the player left it: a zoom
// survives a resize or a full screen.
TEST_F(HudBuildTest, ANewSizesHudKeepsTheMinimapAndItsZoom) {
  activity->worldDocument = droid::JSONObject(R"({"width": 24, "height": 24})");
  MainActivityProbe::watchHud(*activity, content);
  layOut();
  const std::shared_ptr<NativeHud> first = activity->hud();
  ASSERT_NE(first, nullptr);
  const auto map = NativeHudProbe::minimap(*first);
  ASSERT_NE(map, nullptr);
  map->zoomIn();
  const float zoom = map->zoom;
  ASSERT_NE(zoom, 1.0f);

  host->setSurfaceSize(1600, 900, 1.0f);
  layOut();
  const std::shared_ptr<NativeHud> second = activity->hud();
  ASSERT_NE(second, first);
  EXPECT_EQ(NativeHudProbe::minimap(*second), map);
  EXPECT_FLOAT_EQ(map->zoom, zoom);
  EXPECT_EQ(map->getParent(), second->content.get());
}

// A build that fails (the first full screen under a window manager once
// left the world without a HUD until the next resize) keeps the HUD there
// and is tried again at the next layout pass, at the same size.
TEST_F(HudBuildTest, ASizeWhoseBuildFailedIsBuiltAtTheNextLayout) {
  MainActivityProbe::watchHud(*activity, content);
  layOut();
  using Size = std::pair<int, int>;
  ASSERT_EQ(recording().builds, std::vector<Size>{Size(1280, 720)});
  const std::shared_ptr<NativeHud> first = activity->hud();
  const float scale = activity->hudScale;

  recording().failingBuilds = 1;
  host->setSurfaceSize(1600, 900, 1.0f);
  layOut();
  EXPECT_EQ(recording().failingBuilds, 0);
  EXPECT_EQ(activity->hud(), first);
  EXPECT_EQ(MainActivityProbe::hudView(*activity)->getParent(), content.get());
  EXPECT_EQ(activity->hudScale, scale);
  EXPECT_EQ(recording().builds.size(), 1u);

  // The next pass at that size builds it.
  content->requestLayout();
  layOut();
  EXPECT_EQ(recording().builds, (std::vector<Size>{{1280, 720}, {1600, 900}}));
  EXPECT_EQ(activity->hudWidth, 1600);
  EXPECT_EQ(activity->hudHeight, 900);
  EXPECT_EQ(content->getChildCount(), 1);
  EXPECT_EQ(MainActivityProbe::hudView(*activity)->getParent(), content.get());
}

// A failed build is tried again without waiting for something else to lay
// the frame out (in a quiet world nothing may for a long while), a few times
// in a row per size.
TEST_F(HudBuildTest, ASizeWhoseBuildFailedIsTriedAgainWithoutAnotherLayout) {
  MainActivityProbe::watchHud(*activity, content);
  layOut();
  using Size = std::pair<int, int>;
  ASSERT_EQ(recording().builds, std::vector<Size>{Size(1280, 720)});

  for (const int failing : {1, 3}) {
    SCOPED_TRACE(failing);
    const Size size = failing == 1 ? Size(1600, 900) : Size(1920, 1080);
    recording().builds.clear();
    recording().failingBuilds = failing;
    host->setSurfaceSize(size.first, size.second, 1.0f);
    layOut();
    EXPECT_TRUE(recording().builds.empty());
    for (int turn = 0; turn < 8; ++turn) {
      advance(1000);
      layOut();
    }
    EXPECT_EQ(recording().failingBuilds, 0);
    EXPECT_EQ(recording().builds, std::vector<Size>{size});
    EXPECT_EQ(activity->hudWidth, size.first);
    EXPECT_EQ(activity->hud()->getParent(), content.get());
  }

  // A build that keeps failing is tried a bounded number of times.
  recording().builds.clear();
  recording().failingBuilds = 1000;
  host->setSurfaceSize(1024, 640, 1.0f);
  layOut();
  for (int turn = 0; turn < 40; ++turn) {
    advance(1000);
    layOut();
  }
  EXPECT_TRUE(recording().builds.empty());
  EXPECT_LE(1000 - recording().failingBuilds, 8);
  EXPECT_EQ(activity->hudWidth, 1920);
  recording().failingBuilds = 0;
}

// A step that fails while a built HUD takes the old one's place (the walk
// stopped for the new controls) never leaves the new size counted as built
// with no HUD for it in the frame: the new HUD stands, drawn for that size.
TEST_F(HudBuildTest, AFailureWhileTheNewHudTakesItsPlaceLeavesTheHudForTheNewSize) {
  MainActivityProbe::watchHud(*activity, content);
  layOut();
  using Size = std::pair<int, int>;
  ASSERT_EQ(recording().builds, std::vector<Size>{Size(1280, 720)});

  recording().failingStops = 1;
  host->setSurfaceSize(1920, 1080, 1.0f);
  layOut();
  layOut();
  EXPECT_EQ(recording().failingStops, 0);
  EXPECT_GE(failuresWith("game", "the walk would not stop"), 1);
  EXPECT_EQ(recording().builds, (std::vector<Size>{{1280, 720}, {1920, 1080}}));
  ASSERT_TRUE(activity->hud());
  EXPECT_EQ(MainActivityProbe::hudView(*activity), activity->hud());
  EXPECT_EQ(activity->hud()->getParent(), content.get());
  EXPECT_EQ(activity->hud()->getWidth(), 1920);
  EXPECT_EQ(content->getChildCount(), 1);
  EXPECT_EQ(activity->hudWidth, 1920);
  EXPECT_EQ(activity->hudHeight, 1080);
}

TEST_F(HudBuildTest, ARequestedRebuildRendersOnlyTheStillOpenWindow) {
  MainActivityProbe::buildHud(*activity, 1280, 720);
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed before the layout" : "still open");
    recording().builds.clear();
    recording().reflows.clear();
    activity->openDialog = std::make_shared<droid::Dialog>(activity.get(), 0);
    activity->openDialog->show();
    activity->windowKey = "shop";

    activity->requestWindowReflow("shop");
    if (closed) activity->closeDialog();
    layOut();
    EXPECT_EQ(recording().builds.size(), 1u);
    EXPECT_EQ(recording().reflows,
              closed ? std::vector<std::string>{} : std::vector<std::string>{"shop"});
    EXPECT_EQ(MainActivityProbe::reflowKey(*activity), "");
    // The listener was one-shot.
    content->requestLayout();
    layOut();
    EXPECT_EQ(recording().builds.size(), 1u);
    activity->closeDialog();
  }
}

TEST_F(HudBuildTest, NothingIsBuiltOutsideTheWorld) {
  leaveWorld();
  MainActivityProbe::watchHud(*activity, content);
  activity->requestWindowReflow("inventory");
  layOut();
  layOut();
  EXPECT_TRUE(recording().builds.empty());
  EXPECT_FALSE(activity->hud());
  EXPECT_TRUE(recording().reflows.empty());
}

TEST_F(HudBuildTest, TheFrameRatePillSamplesTheWorldView) {
  MainActivityProbe::buildHud(*activity, 1280, 720);
  EXPECT_EQ(activity->hud()->frameSource().view, nullptr);
  const auto fixture = [](const std::string& name) {
    return droid::JSONObject(droid::Files::readString(
        droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/game/world/fixture/" + name)));
  };
  MainActivityProbe::worldView(*activity) =
      std::make_shared<WorldView>(activity.get(), activity->updater, fixture("catalog.json"),
                                  fixture("world.json"), activity.get());
  const NativeHud::FrameSource source = activity->hud()->frameSource();
  EXPECT_EQ(source.view, activity->worldView().get());
  EXPECT_EQ(source.frames, &activity->worldView()->framesPublished);
  EXPECT_EQ(source.paused, &activity->worldView()->paused);
  MainActivityProbe::worldView(*activity).reset();
}

TEST_F(HudBuildTest, ALanguageChangeInTheWorldRebuildsTheHudAndTheOpenWindow) {
  MainActivityProbe::buildHud(*activity, 1280, 720);
  for (const char* window : {"skills", ""}) {
    SCOPED_TRACE(window);
    recording().builds.clear();
    recording().reflows.clear();
    if (*window != 0) {
      activity->openDialog = std::make_shared<droid::Dialog>(activity.get(), 0);
      activity->openDialog->show();
      activity->windowKey = window;
    }
    activity->commands().moving = true;
    activity->changeLanguage(activity->i18n->code() == "en" ? "es" : "en");
    EXPECT_FALSE(activity->commands().moving);
    layOut();
    EXPECT_EQ(recording().builds.size(), 1u);
    EXPECT_EQ(recording().reflows,
              *window != 0 ? std::vector<std::string>{window} : std::vector<std::string>{});
    activity->closeDialog();
  }
  // The current language changes nothing.
  recording().builds.clear();
  activity->changeLanguage(activity->i18n->code());
  layOut();
  EXPECT_TRUE(recording().builds.empty());
}

}  // namespace
}  // namespace orvek
