#pragma once
// The HUD as the command layer sees it: the spells and support skills on
// its buttons, the views of its named controls, its joystick, its cancel
// mode and the hit tests of an item dropped on it. The HUD implements it;
// the command layer reaches the current one through
// CommandContext::hudControls() (none outside the world).

#include <memory>
#include <string>

#include "droid/data/json.h"

namespace droid {
class View;
}  // namespace droid

namespace orvek {

class HudControls {
 public:
  virtual ~HudControls() = default;

  // The class spell on spell button `index` (0 to 4); an empty object when none.
  virtual droid::JSONObject classSpell(int index) = 0;
  // The support skill of the heal (0) or speed (1) button; an empty object when none.
  virtual droid::JSONObject supportSkill(int index) = 0;
  // The view of a named HUD control; null when this HUD has none.
  virtual std::shared_ptr<droid::View> keybindControl(const std::string& name) const = 0;
  // Lets the joystick go back to its centre.
  virtual void resetJoystick() = 0;
  // A press on the world cancels the target instead of acting.
  virtual bool cancelling() const = 0;
  // The screen point lies on one of the shown HUD's control rectangles.
  virtual bool controlAt(float x, float y) const = 0;
  // The binding index (0 to 10) of the first shown hotkey slot under the
  // screen point, hotbar before floating hotkeys; -1 for none.
  virtual int hotbarSlotAt(float x, float y) const = 0;
};

}  // namespace orvek
