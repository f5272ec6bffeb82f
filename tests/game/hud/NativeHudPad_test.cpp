// The touch direction pad on the real HUD inside the activity's window: the
// knob, the first finger's control, the direction handed to the movement
// intent and the resets.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/hud/hud_fixture.h"
#include "game/hud/native_hud_probe.h"

namespace orvek {
namespace {

using droid::MotionEvent;
using P = std::pair<int32_t, int32_t>;
constexpr int MATCH = droid::LayoutParams::MATCH_PARENT;

// Touches go straight to the pad, bypassing the window, and their effect is read back from the
// activity's commands, so each test covers the path from finger to movement intent.
class PadTest : public test::HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    hud = build("{}");
    auto host = std::make_shared<droid::FrameLayout>(activity.get());
    activity->setContentView(host);
    host->addView(hud, MATCH, MATCH);
    // The activity reaches its pad through its current HUD.
    MainActivityProbe::hud(*activity) = hud;
    pad = NativeHudProbe::pad(*hud);
    // A new HUD has its pad GONE (8), which layout skips. Making it VISIBLE (0) before the frame
    // lets that frame lay it out at the 155 pixels the touch coordinates below count on.
    pad->setVisibility(0);
    frame();
  }
  // An event of the given fingers (id, x, y) in the pad's coordinates.
  static MotionEvent touch(int action, std::vector<MotionEvent::Pointer> fingers) {
    // The single pointer that obtain makes at 0, 0 is replaced by the given fingers, so their
    // order in the list is the pointer index the action refers to.
    MotionEvent e = *MotionEvent::obtain(0, 0, action, 0, 0, 0);
    e.pointers = std::move(fingers);
    return e;
  }
  static MotionEvent::Pointer finger(int id, float x, float y) { return {id, x, y, 1}; }
  // The pad must report every event as handled, even those it ignores, such as moves of a second
  // finger.
  void send(MotionEvent e) { EXPECT_TRUE(pad->dispatchTouchEvent(e)); }
  // A step per axis with y growing downward: (0, -1) is up, (-1, 0) is left and (0, 0) is no walk.
  P intent() const { return activity->commands().heldDirection; }
  // Rest means half transparent, the knob back in the centre and no finger tracked (-1).
  bool atRest() const {
    return pad->getAlpha() == 0.5f && pad->thumb->getTranslationX() == 0 &&
           pad->thumb->getTranslationY() == 0 && pad->input.trackedPointer() == -1;
  }

  std::shared_ptr<NativeHud> hud;
  std::shared_ptr<NativeHudProbe::DirectionPad> pad;
};

TEST_F(PadTest, BuiltHiddenOnTheHudAtTheJoystickRectangle) {
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->getParent(), hud.get()) << "on the HUD itself, not in its content";
  EXPECT_EQ(pad->getWidth(), 155);
  EXPECT_EQ(pad->getHeight(), 155);
  EXPECT_EQ(pad->contentDescription, activity->t("hud.move"));
  EXPECT_EQ(pad->arrows[3]->contentDescription, activity->t("hud.move_left"));
  EXPECT_TRUE(atRest());
  // The fixture has already shown its own pad, so the initial visibility has to be read from a
  // second HUD.
  auto fresh = build("{}");
  EXPECT_EQ(NativeHudProbe::pad(*fresh)->getVisibility(), 8);
  // The knob is centred, 0.4 of the pad wide.
  EXPECT_EQ(pad->thumb->getWidth(), hud->px(0.4f * 112));
  EXPECT_EQ(pad->thumb->getLeft(), hud->px((112 - 0.4f * 112) / 2));
}

TEST_F(PadTest, CentreMovesNothingAndTheCornerStopsOnTheCircle) {
  // 77.5 is half of 155, the exact centre, so the finger takes control (full alpha) without giving
  // a direction.
  send(touch(MotionEvent::ACTION_DOWN, {finger(0, 77.5f, 77.5f)}));
  EXPECT_EQ(pad->getAlpha(), 1.0f);
  EXPECT_EQ(pad->thumb->getTranslationX(), 0);
  EXPECT_EQ(pad->thumb->getTranslationY(), 0);
  EXPECT_EQ(intent(), P(0, 0));
  EXPECT_FALSE(activity->commands().moving);

  send(touch(MotionEvent::ACTION_MOVE, {finger(0, 0, 0)}));
  // The finger is 77.5 from the centre on both axes, but the knob stops 0.28 of the pad away: 0.28
  // * 155 = 43.4, and 43.4 / sqrt(2) = 30.69 on each axis.
  EXPECT_NEAR(pad->thumb->getTranslationX(), -30.69f, 0.01f);
  EXPECT_NEAR(pad->thumb->getTranslationY(), -30.69f, 0.01f);
  // Both offsets are equal on the diagonal; the tie goes to the horizontal axis.
  EXPECT_EQ(intent(), P(-1, 0));
  EXPECT_TRUE(activity->commands().moving);
  EXPECT_TRUE(pad->arrows[3]->isActivated());
  EXPECT_FALSE(pad->arrows[0]->isActivated());

  send(touch(MotionEvent::ACTION_UP, {finger(0, 0, 0)}));
  EXPECT_TRUE(atRest());
  EXPECT_EQ(intent(), P(0, 0));
  EXPECT_FALSE(pad->arrows[3]->isActivated());
}

TEST_F(PadTest, OnlyTheFirstFingerDrivesThePad) {
  // 5 is ACTION_POINTER_DOWN, and the bits from 8 up hold the index of the pointer that changed,
  // here 1.
  constexpr int SECOND_DOWN = 5 | (1 << 8);
  send(touch(MotionEvent::ACTION_DOWN, {finger(0, 150, 77)}));
  EXPECT_EQ(intent(), P(1, 0));
  // A second finger on the left changes nothing, moving or lifting.
  send(touch(SECOND_DOWN, {finger(0, 150, 77), finger(1, 5, 77)}));
  send(touch(MotionEvent::ACTION_MOVE, {finger(0, 150, 80), finger(1, 2, 77)}));
  EXPECT_EQ(intent(), P(1, 0));
  // 6 is ACTION_POINTER_UP, with index 1 for the second finger.
  send(touch(6 | (1 << 8), {finger(0, 150, 80), finger(1, 2, 77)}));
  EXPECT_EQ(pad->input.trackedPointer(), 0);
  EXPECT_EQ(pad->getAlpha(), 1.0f);
  send(touch(MotionEvent::ACTION_MOVE, {finger(0, 77, 150)}));
  EXPECT_EQ(intent(), P(0, 1)) << "the first finger is still in control";

  // The first finger lifting returns to rest while the second still touches.
  send(touch(SECOND_DOWN, {finger(0, 77, 150), finger(1, 5, 77)}));
  // With no index bits set, the pointer going up is index 0, the tracked finger.
  send(touch(6, {finger(0, 77, 150), finger(1, 5, 77)}));
  EXPECT_TRUE(atRest());
  EXPECT_EQ(intent(), P(0, 0));
  // The remaining finger does not inherit control; its move leaves the pad at rest.
  send(touch(MotionEvent::ACTION_MOVE, {finger(1, 2, 20)}));
  EXPECT_TRUE(atRest());
  EXPECT_EQ(intent(), P(0, 0));
}

TEST_F(PadTest, OneDirectionIsHandedOverOnce) {
  send(touch(MotionEvent::ACTION_DOWN, {finger(0, 150, 77)}));
  ASSERT_EQ(intent(), P(1, 0));
  // Nothing writes the intent again while the direction stays.
  activity->commands().heldDirection = {7, 7};
  // The finger stays 62.5 right of the centre and at most 22.5 above or below it, so the direction
  // remains (1, 0).
  for (float y : {60.0f, 70.0f, 90.0f, 100.0f}) {
    send(touch(MotionEvent::ACTION_MOVE, {finger(0, 140, y)}));
  }
  // (7, 7) is no direction the pad produces, so its survival proves that nothing was written.
  EXPECT_EQ(intent(), P(7, 7));
  send(touch(MotionEvent::ACTION_MOVE, {finger(0, 77, 2)}));
  EXPECT_EQ(intent(), P(0, -1));
  EXPECT_TRUE(pad->arrows[0]->isActivated());
}

TEST_F(PadTest, ResetsReturnToRestAndStopTheWalk) {
  struct Case {
    const char* name;
    void (*reset)(NativeHud&, MainActivity&);
  };
  // The cases run in order on one HUD and activity, so the chat stays shown and the activity
  // paused in later ones. A null reset stands for the cancel event, which is sent as a touch.
  const Case cases[] = {
      {"resetJoystick", [](NativeHud& h, MainActivity&) { h.resetJoystick(); }},
      {"chat shown", [](NativeHud& h, MainActivity&) { h.setChatVisible(true); }},
      {"pause", [](NativeHud&, MainActivity& a) { a.onPause(); }},
      {"stop moving", [](NativeHud&, MainActivity& a) { a.stopMoving(); }},
      {"cancel", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    send(touch(MotionEvent::ACTION_DOWN, {finger(0, 77, 150)}));
    // Checked before each reset, so that a press that never started a walk cannot pass as a
    // successful reset.
    ASSERT_EQ(intent(), P(0, 1));
    ASSERT_TRUE(activity->commands().moving);
    if (c.reset) {
      c.reset(*hud, *activity);
    } else {
      send(touch(MotionEvent::ACTION_CANCEL, {finger(0, 77, 150)}));
    }
    EXPECT_TRUE(atRest());
    EXPECT_EQ(intent(), P(0, 0));
    EXPECT_FALSE(activity->commands().moving);
    EXPECT_FALSE(pad->arrows[2]->isActivated());
  }
  // The chat panel closing leaves the pad alone.
  send(touch(MotionEvent::ACTION_DOWN, {finger(0, 77, 150)}));
  hud->setChatVisible(false);
  EXPECT_EQ(intent(), P(0, 1));
  // Leaving the window is a reset too.
  hud->getParent()->removeView(hud.get());
  // The finger from the last press was never lifted, so only the removal can have brought the pad
  // to rest.
  EXPECT_TRUE(atRest());
  EXPECT_EQ(intent(), P(0, 0));
}

TEST_F(PadTest, TheArrowsNeverSeeATouch) {
  int clicks = 0;
  pad->arrows[0]->setOnClickListener([&clicks](droid::View*) { ++clicks; });
  const float x = pad->arrows[0]->getLeft() + 10.0f, y = pad->arrows[0]->getTop() + 10.0f;
  send(touch(MotionEvent::ACTION_DOWN, {finger(0, x, y)}));
  EXPECT_EQ(intent(), P(0, -1));
  send(touch(MotionEvent::ACTION_UP, {finger(0, x, y)}));
  // Gives a click posted for later the time to run before the count is checked.
  advance(500);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(pad->arrows[0]->isPressed());
}

}  // namespace
}  // namespace orvek
