#pragma once
// The god-slot picker of the god class: a grid of its class skills, six to a
// row; a tap asks the server to bind the skill to the slot the picker was
// opened for ("godSlot") and the picker closes once the server has agreed.
// It keeps no state of its own. UI thread.

namespace orvek {

class CommandContext;

class NativeGodSlots {
 public:
  NativeGodSlots() = delete;

  // Opens the picker for god slot `slot` (0 to 4) as the window "godSlots".
  static void pick(CommandContext* activity, int slot);
};

}  // namespace orvek
