#pragma once
// The HUD as the command layer sees it: the spells and support skills on
// its buttons, the views of its named controls, its joystick, its cancel
// mode and the hit tests of an item dropped on it. The HUD implements it;
// the command layer reaches the current one through
// CommandContext::hudControls() (none outside the world).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/json.h"
#include "game/pad/PadModel.h"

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
  // The same, plus the eleven slots as "slot.N" and the controls only a
  // controller reaches ("chat", "mapToggle", "shortcutsToggle").
  virtual std::shared_ptr<droid::View> padControl(const std::string& name) const = 0;
  // The button of hotkey slot `index` (0 to 6 the hotbar, 7 to 10 the
  // floating hotkeys); null when this HUD has none.
  virtual std::shared_ptr<droid::View> slotButton(int index) const = 0;
  // The key badge beside a control (an empty label removes it) and the key
  // label inside hotbar slot `index` (0 to 6).
  virtual void setKeyBadge(const std::string& name, const std::string& label) = 0;
  virtual void setSlotKey(int index, const std::string& label) = 0;
  // Replaces the controller badges by control name; `present` hides the key
  // badges while a controller is in use.
  virtual void setPadBadges(const std::map<std::string, std::vector<PadModel::Token>>& badges,
                            bool present) = 0;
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
