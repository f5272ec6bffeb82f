#include "game/input/PlayerCommands.h"

#include "game/input/CommandContext.h"

namespace orvek {

PlayerCommands::PlayerCommands(CommandContext& owner)
    : activity(owner), state(owner.state()), notices(owner.notices()), windows(owner.windows()) {}

PlayerCommands::~PlayerCommands() = default;

}  // namespace orvek
