// Game controllers read through SDL's joystick and game-controller API and
// reported as droid::GameControllerState snapshots.
#pragma once

#include <functional>

#include "droid/content/game_controller.h"

namespace platform {

using ControllerCallback = std::function<void(const droid::GameControllerState&)>;

// One polling step: rescans the controller list at most every 900 ms, reads
// every controller and hands each changed snapshot to the callback, in
// byte-wise order of the controllers' ids. UI thread only; the joystick and
// game-controller subsystems of SDL must be initialised.
void pollControllers(const ControllerCallback& callback);

// Lets go of every input of every controller already reported (the window
// lost activation): one snapshot per controller that had any input active.
void releaseControllers(const ControllerCallback& callback);

// Closes every controller without reporting anything (shut-down).
void closeControllers();

namespace detail {
// Makes the next polling step rescan the controller list at once.
void rescanControllersNow();
}  // namespace detail

}  // namespace platform
