#pragma once
// The QA pad of a build for the local world: an SDL virtual game controller
// inside the client process that a test drives from outside it. The
// environment variable ORVEK_QA_PAD names a file to which the test appends
// one command a line:
//   attach                 plugs the pad in (an Xbox-family "QA pad")
//   detach                 pulls it out
//   press <button>         holds a button down (SDL's names: "a", "b",
//   release <button>       "start", "dpleft" ...) or lets it go
//   axis <axis> <value>    sets an axis ("leftx", "lefty" ...), -32768..32767
// The controller list is read again within a second of an attach or a
// detach. Each step reads the whole lines added since the last one and applies them
// in order; a line it cannot read is skipped. Other builds never read the
// variable, and without it the pad does nothing.

namespace platform {

// One step of the pad, before the controllers are polled. UI thread only;
// the joystick and game-controller subsystems of SDL must be initialised.
void stepQaPad();

// Pulls the pad out (shut-down).
void closeQaPad();

// Attaches an SDL virtual game controller of the Xbox family with every
// standard button and axis, named `name`; answers its device index, or -1
// (SDL_GetError says why). The QA pad is one; tests attach others.
int attachVirtualController(const char* name, unsigned short product);

}  // namespace platform
