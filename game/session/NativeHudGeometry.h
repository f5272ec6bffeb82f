#pragma once
// The fixed design of the in-game HUD: for a viewport in pixels, the HUD
// unit (pixels per HUD unit) at which the reference screen fits, and the
// rectangle of every HUD control in HUD units (not rounded; users multiply
// by `unit` or convert with hu() and round).
//
// The reference design is 923 x 426 units in landscape and 470.5 x 836 in
// portrait (a viewport narrower than tall); the viewport always shows at
// least that much. A geometry is an immutable value, rebuilt with the HUD.

#include <array>
#include <vector>

namespace orvek {

class NativeHudGeometry {
 public:
  struct Bounds {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
  };

  // The controls in the order of controls().
  static constexpr std::array<const char*, 29> CONTROL_NAMES = {
      "profile", "notice", "connection", "fps",    "resource", "minimap", "hotbar", "joystick",
      "chat",    "mail",   "bell",       "bag",    "party",    "menu",    "heal",   "speed",
      "attack",  "spell1", "spell2",     "spell3", "spell4",   "spell5",  "target", "loot",
      "mount",   "follow", "pvp",        "guild",  "shortcuts"};

  // A viewport of width x height pixels at the display density (1.0 at
  // 96 DPI). Less than one pixel either way, or a density of 0 or less:
  // IllegalArgumentException "Invalid HUD viewport".
  NativeHudGeometry(int width, int height, float density);

  // Pointers into this geometry in the order of CONTROL_NAMES.
  std::vector<const Bounds*> controls() const;
  // Floating hotkey button 0 to 3: a 31 x 31 square.
  Bounds floatingHotkey(int index) const;
  // The toggle at the minimap's top-right corner.
  Bounds mapToggleBounds() const;

  bool portrait;
  // `unit` / density: the HUD scale against density-independent pixels.
  float scale;
  float unit;
  float width;
  float height;
  float slot = 40;
  Bounds profile, notice, connection, fps, resource, minimap, hotbar, joystick, chat, bag, bell,
      menu, heal, speed, attack, party, mail, target, loot, mount, follow, pvp, guild, shortcuts,
      spell1, spell2, spell3, spell4, spell5;
  // The status icon row: after the "resource" rectangle, as wide as its icons.
  Bounds statusRow;
  // The height of the clock strip under the minimap and of the coordinate
  // strip under it, in HUD units.
  float stripHeight = 0;

 private:
  // The base line of the right-hand buttons.
  float base() const { return portrait ? height - 82 : height; }
};

}  // namespace orvek
