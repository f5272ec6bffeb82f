#pragma once
// The game's context as the areas above the world scene see it: what every
// area may ask (GameContext), and the command layer, the world view and the
// HUD's controls while in the world. The activity is the one implementation.

#include <memory>
#include <string>

#include "game/session/GameContext.h"

namespace orvek {

class HudControls;
class InventoryTargets;
class PlayerCommands;
class TutorialSteps;
class WorldView;

class CommandContext : public GameContext {
 public:
  // The player's commands, one for the activity's life.
  virtual PlayerCommands& commands() = 0;
  // The world view while in the world; null outside it.
  virtual WorldView* scene() = 0;
  // The HUD's controls while a HUD is built; null otherwise.
  virtual HudControls* hudControls() = 0;
  // The stand-alone inventory window while it is open; null otherwise.
  virtual InventoryTargets* openInventory() = 0;
  // The HUD tutorial of the built game; null before the first build.
  virtual TutorialSteps* tutorial() = 0;

  // The merchant shop shows its selling side.
  virtual bool shopSelling() = 0;

  // The chat command: opens or closes the chat popover.
  virtual void chat() = 0;
  // Opens the chat on its private tab writing to the player's key.
  virtual void privateChat(const std::string& key) = 0;
  // Enter in the world: opens the chat when it is closed, then gives the
  // composer the focus.
  virtual void chatFromKeyboard() = 0;
  // Escape: closes an open chat; false when none was open.
  virtual bool dismissChat() = 0;
  // Brings an open chat up to date with the snapshot.
  virtual void refreshChat() = 0;

  // The context as a command context, for holders that keep it weakly.
  std::shared_ptr<CommandContext> sharedCommandContext() {
    return std::static_pointer_cast<CommandContext>(shared_from_this());
  }
};

}  // namespace orvek
