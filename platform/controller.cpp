/*
 * Polls SDL joysticks and reports a controller's state through a callback when it changes.
 * pollControllers() refreshes SDL, looks for arrivals and removals when a scan is due, then steps
 * the open devices; step() fills the raw and standard inputs, and send() drops a state equal to
 * the last one sent. The device map and scan time are shared without a lock, so calls must not
 * overlap. SDL's joystick subsystem must be running while polling, and closeControllers() belongs
 * before its shutdown.
 */
#include "platform/controller.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace {

using State = droid::GameControllerState;

constexpr const char* kArrows[4] = {"\u2191", "\u2192", "\u2193", "\u2190"};
// Index k means the same direction here and in kArrows, so both must keep one order.
constexpr Uint8 kHatBits[4] = {SDL_HAT_UP, SDL_HAT_RIGHT, SDL_HAT_DOWN, SDL_HAT_LEFT};

// Standard buttons 0..14 as SDL game-controller buttons ("home" is never
// reported, like the gamepads of other platforms).
constexpr SDL_GameControllerButton kPadButtons[State::kButtons] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
// The triggers must stay at 4 and 5, because open() looks them up as kPadAxes[4 + t].
constexpr SDL_GameControllerAxis kPadAxes[State::kAxes] = {
    SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,       SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};

// One open controller, which owns its SDL handle. Copying is off because two copies would close
// the same handle.
struct Device {
  // Borrowed from gamepad when that is set, otherwise owned.
  SDL_Joystick* joystick = nullptr;
  SDL_GameController* gamepad = nullptr;
  SDL_JoystickID instance = -1;
  int buttonCount = 0, hatCount = 0, axisCount = 0;
  // Resting reading of each axis, 0, 0.5 or 1, chosen in the first step().
  std::vector<double> rest;
  // Where hats and axes start in state.raw, after the buttons. With 10 buttons, 1 hat and 2 axes,
  // the hat takes 10 to 13 and the axes 14 to 17.
  std::size_t switchBase = 0, axisBase = 0;
  State state;
  State last;
  bool rested = false;
  bool sent = false;

  Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  ~Device() {
    if (gamepad)
      SDL_GameControllerClose(gamepad);  // also closes the joystick
    else if (joystick)
      SDL_JoystickClose(joystick);
  }
};

std::map<std::string, std::unique_ptr<Device>> devices;
Uint64 nextScan = 0;

std::string familyOf(int vendor) {
  switch (vendor) {
    case 1118:
      return "xbox";
    case 1356:
      return "playstation";
    case 1406:
      return "switch";
    default:
      return "";
  }
}

// Leaves the raw entries and their labels in place, so same() can still compare them one by one.
void zeroInputs(State& s) {
  s.buttons.fill(false);
  s.axes.fill(0);
  for (State::Raw& r : s.raw) r.value = 0;
}

// Compares just what can change between two sends; names, ids and labels are fixed once the device
// is stored.
bool same(const State& a, const State& b) {
  if (a.connected != b.connected || a.raw.size() != b.raw.size()) return false;
  for (int i = 0; i < State::kButtons; ++i)
    if (a.buttons[i] != b.buttons[i]) return false;
  for (int i = 0; i < State::kAxes; ++i)
    if (!(a.axes[i] == b.axes[i])) return false;
  for (std::size_t i = 0; i < a.raw.size(); ++i)
    if (!(a.raw[i].value == b.raw[i].value)) return false;
  return true;
}

void send(Device& d, const ControllerCallback& callback) {
  // The first state goes out even with nothing pressed, which is how the receiver learns of the
  // controller.
  if (d.sent && same(d.state, d.last)) return;
  d.last = d.state;
  d.sent = true;
  callback(d.state);
}

// The stable id: the SDL GUID, then the serial where the device has one.
// Identical controllers without serials are told apart by a count.
std::string idOf(SDL_Joystick* joystick) {
  // Room for 32 hex digits and the terminator.
  char guid[33] = {};
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), guid, sizeof guid);
  std::string id = guid;
  if (const char* serial = SDL_JoystickGetSerial(joystick); serial && *serial)
    id += std::string("/") + serial;
  std::string unique = id;
  // If "g" is taken the next device becomes "g#2", then "g#3".
  for (int n = 2; devices.count(unique); ++n) unique = id + "#" + std::to_string(n);
  return unique;
}

// Returns null if the device cannot be opened. A device without a mapping, or whose gamepad open
// fails, is opened as a plain joystick with mapped false.
std::unique_ptr<Device> open(int index) {
  auto d = std::make_unique<Device>();
  if (SDL_IsGameController(index)) {
    d->gamepad = SDL_GameControllerOpen(index);
    if (d->gamepad) d->joystick = SDL_GameControllerGetJoystick(d->gamepad);
  }
  if (!d->joystick) d->joystick = SDL_JoystickOpen(index);
  if (!d->joystick) return nullptr;
  d->instance = SDL_JoystickInstanceID(d->joystick);
  // SDL reports failure as a negative count; zero keeps the counts usable as sizes.
  d->buttonCount = std::max(0, SDL_JoystickNumButtons(d->joystick));
  d->hatCount = std::max(0, SDL_JoystickNumHats(d->joystick));
  d->axisCount = std::max(0, SDL_JoystickNumAxes(d->joystick));
  State& s = d->state;
  s.vendorId = SDL_JoystickGetVendor(d->joystick);
  s.productId = SDL_JoystickGetProduct(d->joystick);
  s.family = familyOf(s.vendorId);
  if (const char* name = SDL_JoystickName(d->joystick)) s.name = name;
  s.connection = "usb";  // SDL does not tell wireless links apart
  s.mapped = d->gamepad != nullptr;

  // Labels: where the game-controller mapping binds a standard control to a
  // raw button or hat direction. Axis halves stay unlabelled.
  std::vector<std::string> buttonLabel(d->buttonCount), hatLabel(d->hatCount * 4);
  if (d->gamepad) {
    for (int b = 0; b < State::kButtons; ++b) {
      if (kPadButtons[b] == SDL_CONTROLLER_BUTTON_INVALID) continue;
      SDL_GameControllerButtonBind bind =
          SDL_GameControllerGetBindForButton(d->gamepad, kPadButtons[b]);
      if (bind.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON && bind.value.button >= 0 &&
          bind.value.button < d->buttonCount) {
        buttonLabel[bind.value.button] = State::BUTTON_NAMES[b];
      } else if (bind.bindType == SDL_CONTROLLER_BINDTYPE_HAT && bind.value.hat.hat >= 0 &&
                 bind.value.hat.hat < d->hatCount) {
        // Hat 1 pointing right lands at 1 * 4 + 1 = 5. A mask that combines directions matches
        // none and gives no label.
        for (int k = 0; k < 4; ++k)
          if (bind.value.hat.hat_mask == kHatBits[k])
            hatLabel[bind.value.hat.hat * 4 + k] = State::BUTTON_NAMES[b];
      }
    }
    // Triggers can be bound to raw buttons too. This runs last, so a trigger's label wins over one
    // set above.
    for (int t = 0; t < 2; ++t) {
      SDL_GameControllerButtonBind bind =
          SDL_GameControllerGetBindForAxis(d->gamepad, kPadAxes[4 + t]);
      if (bind.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON && bind.value.button >= 0 &&
          bind.value.button < d->buttonCount)
        buttonLabel[bind.value.button] = t == 0 ? "lt" : "rt";
    }
  }
  for (int i = 0; i < d->buttonCount; ++i)
    s.raw.push_back({"B" + std::to_string(i + 1), buttonLabel[i], false, 0});
  d->switchBase = s.raw.size();
  for (int j = 0; j < d->hatCount; ++j)
    for (int k = 0; k < 4; ++k)
      s.raw.push_back({"D" + std::to_string(j + 1) + kArrows[k], hatLabel[j * 4 + k], false, 0});
  d->axisBase = s.raw.size();
  for (int k = 0; k < d->axisCount; ++k) {
    s.raw.push_back({"A" + std::to_string(k + 1) + "-", "", true, 0});
    s.raw.push_back({"A" + std::to_string(k + 1) + "+", "", true, 0});
  }
  s.connected = true;
  return d;
}

void scan(const ControllerCallback& callback) {
  const int count = SDL_NumJoysticks();
  // On an SDL error the open devices stay, rather than being taken for unplugged.
  if (count < 0) return;
  std::vector<SDL_JoystickID> present;
  for (int i = 0; i < count; ++i) {
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(i);
    if (instance < 0) continue;
    present.push_back(instance);
    bool known = false;
    for (const auto& [id, d] : devices) known = known || d->instance == instance;
    if (known) continue;
    // A device that fails to open is not stored, so the next scan tries it again.
    if (std::unique_ptr<Device> d = open(i)) {
      // Must come before the device is stored, or it would find its own id taken.
      d->state.id = idOf(d->joystick);
      std::string id = d->state.id;
      devices.emplace(std::move(id), std::move(d));
    }
  }
  for (auto it = devices.begin(); it != devices.end();) {
    Device& d = *it->second;
    if (std::find(present.begin(), present.end(), d.instance) != present.end() &&
        SDL_JoystickGetAttached(d.joystick)) {
      ++it;
      continue;
    }
    // A device that was never reported needs no goodbye. The callback comes before the erase,
    // which destroys the state it is given.
    if (d.sent) {
      zeroInputs(d.state);
      d.state.connected = false;
      callback(d.state);
    }
    it = devices.erase(it);
  }
}

// An SDL axis (-32768..32767, centre 0) as 0..1 with the centre at exactly 0.5.
double axisReading(SDL_Joystick* j, int k) {
  const double a = SDL_JoystickGetAxis(j, k);
  // The two sides have different lengths, hence two divisors: -32768 gives 0.5 - 0.5 = 0 and 32767
  // gives 0.5 + 0.5 = 1.
  return a < 0 ? 0.5 + a / 65536.0 : 0.5 + a / 65534.0;
}

float padAxis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
  // -32768 / 32767 falls just below -1, so the clamp is needed.
  return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f, -1.0f,
                    1.0f);
}

void step(Device& d, const ControllerCallback& callback) {
  State& s = d.state;
  // An unplugged device is reported once with all inputs released; send() drops the repeats until
  // scan() removes it.
  if (!SDL_JoystickGetAttached(d.joystick)) {
    if (d.sent) {
      zeroInputs(s);
      send(d, callback);
    }
    return;
  }
  if (!d.rested) {
    d.rest.resize(d.axisCount);
    for (int k = 0; k < d.axisCount; ++k) {
      const double v = axisReading(d.joystick, k);
      // A first reading of 0.02 rests at 0 and one of 0.98 at 1, as a trigger may; anything
      // between 0.15 and 0.85 counts as centred.
      d.rest[k] = v < 0.15 ? 0 : v > 0.85 ? 1 : 0.5;
    }
    if (d.gamepad) {
      s.hasButton.fill(true);
      // Entry 10 of kPadButtons has no SDL button.
      s.hasButton[10] = false;
      s.hasAxis.fill(true);
    }
    d.rested = true;
  }
  for (int i = 0; i < d.buttonCount; ++i)
    s.raw[i].value = SDL_JoystickGetButton(d.joystick, i) ? 1.0f : 0.0f;
  for (int j = 0; j < d.hatCount; ++j) {
    const Uint8 p = SDL_JoystickGetHat(d.joystick, j);
    for (int k = 0; k < 4; ++k)
      s.raw[d.switchBase + 4 * j + k].value = (p & kHatBits[k]) ? 1.0f : 0.0f;
  }
  for (int k = 0; k < d.axisCount; ++k) {
    const double r = d.rest[k], v = axisReading(d.joystick, k);
    // Splits the travel from rest into two halves of 0 to 1. Resting at 0.5, a reading of 0.25
    // gives low 0.5 and high 0; resting at 0, a reading of 0.3 gives low 0 and high 0.3. The tests
    // avoid dividing by zero at either end.
    const double low = r > 0 ? std::clamp((r - v) / r, 0.0, 1.0) : 0.0;
    const double high = 1 - r > 0 ? std::clamp((v - r) / (1 - r), 0.0, 1.0) : 0.0;
    s.raw[d.axisBase + 2 * k].value = static_cast<float>(low);
    s.raw[d.axisBase + 2 * k + 1].value = static_cast<float>(high);
  }
  if (d.gamepad) {
    if (SDL_GameControllerGetAttached(d.gamepad)) {
      for (int b = 0; b < State::kButtons; ++b)
        s.buttons[b] = kPadButtons[b] != SDL_CONTROLLER_BUTTON_INVALID &&
                       SDL_GameControllerGetButton(d.gamepad, kPadButtons[b]) != 0;
      // SDL's stick y already grows downward.
      for (int a = 0; a < State::kAxes; ++a) s.axes[a] = padAxis(d.gamepad, kPadAxes[a]);
      // Triggers run from 0 to 1, unlike the sticks.
      s.axes[State::kLeftTrigger] = std::max(0.0f, s.axes[State::kLeftTrigger]);
      s.axes[State::kRightTrigger] = std::max(0.0f, s.axes[State::kRightTrigger]);
    } else {
      s.buttons.fill(false);
      s.axes.fill(0);
    }
  }
  send(d, callback);
}

}  // namespace

// The callback must not call closeControllers(), which would clear the map while it is being
// walked.
void pollControllers(const ControllerCallback& callback) {
  // Comes first because the later button, hat and axis reads return what this refreshed.
  SDL_JoystickUpdate();
  const Uint64 now = SDL_GetTicks64();
  if (now >= nextScan) {
    scan(callback);
    nextScan = now + 900;
  }
  for (auto& [id, d] : devices) step(*d, callback);
}

// Reports all inputs as released but keeps the devices open and connected. An input still held
// differs from that state, so the next poll reports it again.
void releaseControllers(const ControllerCallback& callback) {
  for (auto& [id, d] : devices) {
    if (!d->sent) continue;
    zeroInputs(d->state);
    send(*d, callback);
  }
}

// Closes the devices without any callback, so call releaseControllers() first if the receiver
// should see inputs let go. The reset makes the next poll scan at once.
void closeControllers() {
  devices.clear();
  nextScan = 0;
}

namespace detail {
void rescanControllersNow() { nextScan = 0; }
}  // namespace detail

}  // namespace platform
