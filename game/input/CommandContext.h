#pragma once
// The game's context as the areas above the world scene see it: what every
// area may ask (GameContext), and the command layer, the world view and the
// HUD's controls while in the world. The activity is the one implementation.

#include <memory>

#include "game/session/GameContext.h"

namespace orvek {

class HudControls;
class PlayerCommands;
class WorldView;

class CommandContext : public GameContext {
 public:
  // The player's commands, one for the activity's life.
  virtual PlayerCommands& commands() = 0;
  // The world view while in the world; null outside it.
  virtual WorldView* scene() = 0;
  // The HUD's controls while a HUD is built; null otherwise.
  virtual HudControls* hudControls() = 0;

  // The context as a command context, for holders that keep it weakly.
  std::shared_ptr<CommandContext> sharedCommandContext() {
    return std::static_pointer_cast<CommandContext>(shared_from_this());
  }
};

}  // namespace orvek
