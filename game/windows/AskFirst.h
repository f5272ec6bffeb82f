#pragma once
// A question before what cannot be undone: a dialog with the question, a
// button named for the act and one that keeps things as they are, both in
// the player's language.

#include <functional>
#include <string>

namespace orvek {

class CommandContext;

// Runs `then` with the activity only when the player presses `act`.
void askFirst(CommandContext* activity, const std::string& question, const std::string& act,
              std::function<void(CommandContext*)> then);

}  // namespace orvek
