// The HUD views behind the named keyboard controls.
#include <string>

#include "droid/view/buttons.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeMinimap.h"

namespace orvek {

std::shared_ptr<droid::View> NativeHud::keybindControl(const std::string& name) const {
  if (name == "target") return attackButton;
  if (name == "loot") return lootButton;
  if (name == "inventory") return bagButton;
  if (name == "party") return partyButton;
  if (name == "mail") return mailButton;
  if (name == "events") return eventsButton;
  if (name == "menu") return menuButton;
  if (name == "follow") return followToggle;
  if (name == "pvp") return pvpToggle;
  if (name == "profile") return profileFrame;
  if (name == "zoomIn") return minimap ? minimap->zoomInButton : nullptr;
  if (name == "zoomOut") return minimap ? minimap->zoomOutButton : nullptr;
  // The spell, support and hotbar slot views join here as the HUD gains them.
  return nullptr;
}

}  // namespace orvek
