/*
 * Binds the commands to the context's own state, notices and windows by reference, so those must
 * outlive them.
 */
#include "game/input/PlayerCommands.h"

#include "game/input/CommandContext.h"
#include "game/input/GameController.h"

namespace orvek {

PlayerCommands::PlayerCommands(CommandContext& owner)
    : activity(owner), state(owner.state()), notices(owner.notices()), windows(owner.windows()) {
  controller = std::make_unique<GameController>(owner);
}

// Defined here, where GameController is complete, as its unique_ptr needs.
PlayerCommands::~PlayerCommands() = default;

}  // namespace orvek
