// The touch direction pad: the first finger on the pad drives the knob and
// the walking direction until it lifts; a second finger is ignored.

#include <cmath>
#include <exception>

#include "droid/content/resources.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/diag/FailureLog.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeHudParts.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"

namespace orvek {

namespace {

// Turns touches on the pad into a walking direction and moves the knob along with them. Each touch
// event reaches handle, which passes the finger's position to input and, separately, to dragThumb
// for the picture. The callback given to input runs steer, which lights the matching arrow and
// writes the direction into the activity's commands. Lifting the finger, a cancelled gesture,
// leaving the window and resetJoystick all bring the pad back to rest.
constexpr int PAD_ART = 0x7f020004;   // drawable-nodpi/orvek_direction_pad.png
constexpr int KNOB_ART = 0x7f020005;  // drawable-nodpi/orvek_knob.9.png
constexpr float REST_ALPHA = 0.5f;
constexpr int POINTER_UP = 6;

}  // namespace

NativeHud::DirectionPad::DirectionPad(NativeHud* owner)
    : HudFrame(owner->activity, HudFrame::reachAt(owner->unit)),
      hud(owner),
      input([this](int dx, int dy) { steer(dx, dy); }) {
  CommandContext* activity = hud->activity;
  contentDescription = activity->t("hud.move");
  setBackground(activity->getResources().getDrawable(PAD_ART));
  setAlpha(REST_ALPHA);

  const NativeHudGeometry::Bounds& box = hud->geometry.joystick;
  const float w = box.width, h = box.height;
  const float c = w / 3;
  static constexpr const char* NAMES[4] = {"hud.move_up", "hud.move_right", "hud.move_down",
                                           "hud.move_left"};
  // Column and row in a 3 x 3 grid, in the same order as directions, because steer pairs the two
  // by index. With a pad 120 wide a cell is 40, so the up arrow sits at (41, 1) and is 38 wide.
  static constexpr int CELLS[4][2] = {{1, 0}, {2, 1}, {1, 2}, {0, 1}};
  for (size_t i = 0; i < arrows.size(); ++i) {
    auto arrow = hud->label("", 26, static_cast<int>(0xFFFFEDCFu), 700);
    arrow->setGravity(droid::Gravity::CENTER);
    arrow->contentDescription = activity->t(NAMES[i]);
    hud->add(this, arrow, static_cast<float>(CELLS[i][0]) * c + 1,
             static_cast<float>(CELLS[i][1]) * c + 1, c - 2, c - 2);
    arrows[i] = arrow;
  }

  thumb = std::make_shared<droid::View>(activity);
  thumb->setBackground(activity->getResources().getDrawable(KNOB_ART));
  const float s = 0.4f * w;
  hud->add(this, thumb, (w - s) / 2, (h - s) / 2, s, s);
}

NativeHud::DirectionPad::~DirectionPad() = default;

bool NativeHud::DirectionPad::onInterceptTouchEvent(droid::MotionEvent&) { return true; }

bool NativeHud::DirectionPad::onTouchEvent(droid::MotionEvent& event) {
  try {
    handle(event);
  } catch (const std::exception& e) {
    FailureLog::record(hud->activity, "game", e);
  }
  return true;
}

void NativeHud::DirectionPad::handle(droid::MotionEvent& event) {
  const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
  // The pointer's index sits in bits 8 to 15 of the action: 0x0106 is POINTER_UP for index 1.
  const int index = (event.getAction() >> 8) & 0xFF;
  const auto letParent = [this](bool disallow) {
    if (droid::ViewGroup* group = getParent()) group->requestDisallowInterceptTouchEvent(disallow);
  };
  switch (event.getActionMasked()) {
    case droid::MotionEvent::ACTION_DOWN: {
      if (index >= event.getPointerCount()) return;
      setAlpha(1);
      // True forbids the parent to intercept, so it cannot claim the drag halfway; the end of the
      // touch passes false.
      letParent(true);
      const float x = event.getX(index), y = event.getY(index);
      input.press(event.getPointerId(index), x, y, w, h);
      dragThumb(x, y);
      return;
    }
    case droid::MotionEvent::ACTION_MOVE: {
      // Pointer indices shift as fingers come and go, so the finger is found by its id. When none
      // is tracked, or the tracked one is gone, the pad resets.
      const int tracked = input.trackedPointer();
      for (int i = 0; tracked >= 0 && i < event.getPointerCount(); ++i) {
        if (event.getPointerId(i) != tracked) continue;
        const float x = event.getX(i), y = event.getY(i);
        input.move(tracked, x, y, w, h);
        dragThumb(x, y);
        return;
      }
      reset();
      return;
    }
    case droid::MotionEvent::ACTION_UP:
    case POINTER_UP: {
      if (index >= event.getPointerCount()) return;
      input.release(event.getPointerId(index));
      if (input.trackedPointer() < 0) {
        thumb->setTranslationX(0);
        thumb->setTranslationY(0);
        setAlpha(REST_ALPHA);
        letParent(false);
      }
      return;
    }
    case droid::MotionEvent::ACTION_CANCEL:
      reset();
      letParent(false);
      return;
    default:
      // A second finger going down, and everything else: only the first
      // finger drives the pad.
      return;
  }
}

void NativeHud::DirectionPad::onDetachedFromWindow() {
  reset();
  HudFrame::onDetachedFromWindow();
}

// The translation counts from the centred place set in the constructor. On a 200 x 200 pad r is
// 56, so a touch at (200, 100) gives (100, 0), scaled to (56, 0).
void NativeHud::DirectionPad::dragThumb(float x, float y) {
  const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
  float dx = x - w / 2, dy = y - h / 2;
  const float r = 0.28f * w;
  const float d = std::hypot(dx, dy);
  if (d > r) {
    dx *= r / d;
    dy *= r / d;
  }
  thumb->setTranslationX(dx);
  thumb->setTranslationY(dy);
}

// Arrows are refreshed even when the intent is unchanged; (0, 0) matches none of them. sendIntent
// takes no arguments, so both fields must be written before it.
void NativeHud::DirectionPad::steer(int dx, int dy) {
  for (size_t i = 0; i < arrows.size(); ++i) {
    arrows[i]->setActivated(directions[i] == std::make_pair(dx, dy));
  }
  CommandContext* activity = hud->activity;
  const bool moving = dx != 0 || dy != 0;
  if (activity->commands().heldDirection == std::make_pair(dx, dy) &&
      activity->commands().moving == moving)
    return;
  activity->commands().heldDirection = {dx, dy};
  activity->commands().moving = moving;
  activity->commands().sendIntent();
}

void NativeHud::DirectionPad::reset() {
  input.cancel();
  thumb->setTranslationX(0);
  thumb->setTranslationY(0);
  setAlpha(REST_ALPHA);
}

// Does nothing while there is no pad.
void NativeHud::resetJoystick() {
  if (pad) pad->reset();
}

}  // namespace orvek
