// Dragging an item that lies on the ground: the real activity's touch
// listener on the world view, fed by the UI host's own dispatch.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/FeedbackQueue.h"
#include "game/core/main_activity_probe.h"
#include "game/input/drag_fixture.h"
#include "game/world/WorldView.h"

namespace orvek {
namespace {

using droid::MotionEvent;

class GroundDragTest : public test::DragFixture {
 protected:
  void SetUp() override {
    DragFixture::SetUp();
    world = std::make_shared<WorldView>(activity.get(), activity->updater, test::catalog(),
                                        droid::JSONObject(), activity.get());
    screen->addView(world, std::make_shared<droid::FrameLayout::LayoutParams>(1000, 600, -1));
    MainActivityProbe::worldView(*activity) = world;
    world->setOnTouchListener([this](droid::View* view, MotionEvent& e) {
      return activity->commands().groundTouch(view, e);
    });
    frame();
    world->tileSize = 48;
    world->cameraX = 0;
    world->cameraY = 0;
    enterWorld();
    // A potion on tile (2, 3) of the player's floor; one on another floor at (4, 3).
    droid::JSONObject state = Json::obj("player", Json::obj("x", 1, "y", 1, "floor", 2));
    droid::JSONArray entities;
    entities.put(droid::Obj(
        Json::obj("kind", "item", "id", "g1", "x", 2, "y", 3, "floor", 2, "item", withArt())));
    entities.put(droid::Obj(
        Json::obj("kind", "item", "id", "g2", "x", 4, "y", 3, "floor", 5, "item", withArt())));
    state.put("entities", droid::Obj(entities));
    activity->snapshot = state;
  }
  void TearDown() override {
    leaveWorld();
    world->setOnTouchListener(nullptr);
    activity->commands().groundGesture = nullptr;
    DragFixture::TearDown();
  }
  std::string lastNotice() {
    advance(0);
    const auto& recent = MainActivityProbe::feedback(*activity)->recent;
    return recent.empty() ? "" : recent.back().key;
  }

  std::shared_ptr<WorldView> world;
};

TEST_F(GroundDragTest, APressOnAGroundItemDragsItOntoATile) {
  // Tile (2, 3) spans x 96 to 144 and y 144 to 192.
  activity->commands().areaSelection = "rune:r1";
  send(MotionEvent::ACTION_DOWN, 120, 170, true);
  EXPECT_FALSE(activity->commands().groundGesture) << "no drag while a rune is armed";
  send(MotionEvent::ACTION_UP, 120, 170, true);
  activity->commands().areaSelection.clear();

  send(MotionEvent::ACTION_DOWN, 200, 170, true);
  EXPECT_FALSE(activity->commands().groundGesture) << "an item of another floor";
  send(MotionEvent::ACTION_UP, 200, 170, true);

  send(MotionEvent::ACTION_DOWN, 120, 170, true);
  ASSERT_TRUE(activity->commands().groundGesture);
  EXPECT_TRUE(send(MotionEvent::ACTION_MOVE, 160, 170, true)) << "the lift takes the touch";
  send(MotionEvent::ACTION_MOVE, 300, 250, true);
  send(MotionEvent::ACTION_UP, 300, 250, true);
  EXPECT_FALSE(activity->commands().groundGesture) << "the release ends the gesture";
  // The drop asked to move the item; without a connection the player hears so.
  EXPECT_EQ(lastNotice(), "info:" + activity->t("main.connection.waiting"));
}

}  // namespace
}  // namespace orvek
