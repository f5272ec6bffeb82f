// Window input: SDL events turned into the host's key, character, pointer and
// wheel reports.
#pragma once

#include <SDL2/SDL_events.h>

#include <array>

#include "platform/platform.h"

namespace platform {

struct Input {
  std::array<bool, 256> keyDown{};
  std::array<int, 256> keyCode{};       // the code each held key went down with
  std::array<int, 256> keyCharacter{};  // and its character
  std::array<int, 256> keyRepeat{};
  int pressedButton = 0;  // 0 none, 1 left, 2 right
  long long downTime = 0;
  bool altChord = false;  // the last key went down with the left Alt held
  bool minimized = false;
};

// Delivers one input event to the client; true when it was input.
bool dispatchInput(Input& input, const SDL_Event& event, Client& client);

// Releases every held key with the code it went down with, then cancels a
// held mouse button (the window lost activation).
void releaseKeys(Input& input, Client& client);

// Cancels a held mouse button at the pointer's place; nothing when none is held.
void cancelPointer(Input& input, Client& client);

// The pointer left the window: a hover exit at its last place, unless a
// button is held.
void hoverExit(Input& input, Client& client);

// The code points of a UTF-8 text (ill-formed bytes become U+FFFD).
std::vector<char32_t> codePoints(const char* text);

}  // namespace platform
