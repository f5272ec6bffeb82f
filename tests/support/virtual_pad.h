#pragma once
// An SDL virtual game controller ("Test pad", vendor 0x045E) that the
// platform's controller service reads like a real one. `ready()` tells
// whether it attached (`error()` says why not); the destructor closes the
// service's controllers, detaches the pad and ends SDL's controller input.

#include <SDL2/SDL.h>

#include <string>

#include "platform/controller.h"
#include "platform/qa_pad.h"

namespace testing_support {

class VirtualPad {
 public:
  VirtualPad() {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
      error_ = SDL_GetError();
      return;
    }
    started_ = true;
    index_ = platform::attachVirtualController("Test pad", 0x42);
    if (index_ < 0) {
      error_ = SDL_GetError();
      return;
    }
    joystick_ = SDL_JoystickOpen(index_);
    if (!joystick_) error_ = SDL_GetError();
  }
  ~VirtualPad() {
    platform::closeControllers();
    if (joystick_) SDL_JoystickClose(joystick_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool ready() const { return joystick_ != nullptr; }
  const std::string& error() const { return error_; }
  // Holds the button (an SDL_GameControllerButton) down or lets it go.
  void set(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
  }

 private:
  bool started_ = false;
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
  std::string error_;
};

}  // namespace testing_support
