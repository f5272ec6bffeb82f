/*
 * Turns lines appended to a file into input on an SDL virtual game controller. stepQaPad reads the
 * new bytes, cuts them into lines and hands each to run, which plugs the pad in or out or sets a
 * button or an axis. The file position, the unfinished line and the open joystick stay in one
 * static Pad between steps, and a null joystick there means that the pad is out.
 */
#include "platform/qa_pad.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace platform {

namespace {

#ifdef ORVEK_QA_PAD_BUILD
constexpr bool kBuilt = true;
#else
constexpr bool kBuilt = false;
#endif

// Commands are read at most this often, and at most this much at a time.
constexpr Uint64 kReadEveryMs = 50;
constexpr long kReadLimit = 4096;

struct Pad {
  std::string path;
  long offset = 0;
  std::string partial;
  Uint64 nextRead = 0;
  SDL_Joystick* joystick = nullptr;
};

// The environment is read on the first call only, so a later change of the variable has no effect.
// When kBuilt is false the path stays empty and stepQaPad returns at once.
Pad& pad() {
  static Pad p = [] {
    Pad made;
    const char* value = kBuilt ? std::getenv("ORVEK_QA_PAD") : nullptr;
    if (value) made.path = value;
    return made;
  }();
  return p;
}

void detach(Pad& p) {
  if (!p.joystick) return;
  // The instance id is taken while the handle is still open. Device indices shift as controllers
  // come and go, so the index from attach is not kept and the loop finds the pad again by its id.
  const SDL_JoystickID id = SDL_JoystickInstanceID(p.joystick);
  SDL_JoystickClose(p.joystick);
  p.joystick = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) {
      SDL_JoystickDetachVirtual(i);
      break;
    }
  }
}

void attach(Pad& p) {
  if (p.joystick) return;
  const int index = attachVirtualController("QA pad", 0x51);
  if (index >= 0) p.joystick = SDL_JoystickOpen(index);
  if (!p.joystick) {
    std::fprintf(stderr, "QA pad: cannot attach: %s\n", SDL_GetError());
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    return;
  }
}

void run(Pad& p, const std::string& line) {
  std::istringstream in(line);
  std::string verb, name;
  in >> verb;
  if (verb == "attach") return attach(p);
  if (verb == "detach") return detach(p);
  if (!p.joystick || !(in >> name)) return;
  if (verb == "press" || verb == "release") {
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
    if (button != SDL_CONTROLLER_BUTTON_INVALID)
      SDL_JoystickSetVirtualButton(p.joystick, button, verb == "press" ? 1 : 0);
  } else if (verb == "axis") {
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
    long value = 0;
    if (axis != SDL_CONTROLLER_AXIS_INVALID && (in >> value) && value >= -32768 && value <= 32767)
      SDL_JoystickSetVirtualAxis(p.joystick, axis, static_cast<Sint16>(value));
  }
}

}  // namespace

void stepQaPad() {
  Pad& p = pad();
  if (p.path.empty() || SDL_GetTicks64() < p.nextRead) return;
  p.nextRead = SDL_GetTicks64() + kReadEveryMs;
  std::FILE* file = std::fopen(p.path.c_str(), "rb");
  if (!file) return;
  std::string added;
  if (std::fseek(file, p.offset, SEEK_SET) == 0) {
    char buffer[kReadLimit];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
    added.assign(buffer, n);
  }
  std::fclose(file);
  p.offset += static_cast<long>(added.size());
  p.partial += added;
  std::size_t end;
  // A line cut off by the end of a read waits in partial: "press a\nrel" runs "press a" and keeps
  // "rel" until the rest and its newline arrive.
  while ((end = p.partial.find('\n')) != std::string::npos) {
    const std::string line = p.partial.substr(0, end);
    p.partial.erase(0, end + 1);
    run(p, line);
  }
}

int attachVirtualController(const char* name, unsigned short product) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.vendor_id = 0x045E;
  desc.product_id = product;
  desc.name = name;
  return SDL_JoystickAttachVirtualEx(&desc);
}

void closeQaPad() {
  Pad& p = pad();
  detach(p);
}

}  // namespace platform
