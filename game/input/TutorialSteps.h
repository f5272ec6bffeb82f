#pragma once
// The HUD tutorial as the commands and the HUD ask it: whether an action is
// the step's practice, whether a key belongs to the tutorial, and bringing it
// in line with a changed HUD. The activity holds the one tutorial of a built
// game (game/features). UI thread only.

#include <string>

namespace orvek {

class TutorialSteps {
 public:
  virtual ~TutorialSteps() = default;

  // Brings the layer in line with the step and the show condition; `force`
  // rebuilds the card even when the layer is in place.
  virtual void sync(bool force) = 0;
  // True when `event` ("target", "loot", "inventory", or "" for the next
  // button) was the shown step's practice: the command then does nothing else.
  virtual bool practice(const std::string& event) = 0;
  // True when the tutorial consumes the key (Escape, Enter at steps 1 and 5).
  virtual bool shortcut(int keyCode, bool repeat) = 0;
  // Shows step 1 again (the settings window's replay).
  virtual void replay() = 0;
};

}  // namespace orvek
