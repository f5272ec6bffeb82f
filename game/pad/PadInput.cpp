/*
 * Keeps the last known state of each connected controller by id and turns its differences from the
 * next snapshot into listener calls. A refresh stores the values first, then compares buttons,
 * triggers, sticks and unlabelled raw inputs in that order. Changes of a control go through `edge`
 * or `rawEdge`, where the device's debouncer decides whether the listener hears of them;
 * whole-stick directions skip the debouncer. Device references stay in use across listener calls,
 * so a listener must not call `update` from inside one.
 */
#include "game/pad/PadInput.h"

#include <algorithm>
#include <cmath>

#include "droid/lang/exceptions.h"

namespace orvek {

namespace {

using State = droid::GameControllerState;

// Positions in `edgeNames`: of the 25 edges the last ten are the names appended there, so the
// triggers start at 15, the left stick's directions at 17 and the right stick's at 21.
constexpr int kTriggers = 15;  // edge indices of "lt" and "rt"
constexpr int kLeftStick = 17;
constexpr int kRightStick = 21;
// Shaped stick magnitudes: a direction goes down at the first, and once
// down stays down until it falls below the second.
constexpr double kStickDown = 0.47;
constexpr double kStickHold = 0.176;
// Unnamed raw axis halves: down above the first, held above the second.
constexpr float kRawAxisDown = 0.55f;
constexpr float kRawAxisHold = 0.3f;

const std::string& noControl() {
  static const std::string empty;
  return empty;
}

}  // namespace

// Samples of 0.08 at 5000 ms, 0.03 at 5400 ms and 0.06 at 6000 ms leave `previous` at 0.03 and
// `low` at 0.06, so the reading stays 0.03 when a window opens.
void PadInput::Drift::sample(double distance, int64_t timeMs) {
  if (timeMs - since >= 1000) {
    previous = low;
    low = distance;
    since = timeMs;
  } else if (distance < low) {
    low = distance;
  }
}

const std::vector<std::string>& PadInput::edgeNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out(State::BUTTON_NAMES.begin(), State::BUTTON_NAMES.end());
    for (const char* name : {"lt", "rt", "ls.up", "ls.down", "ls.left", "ls.right", "rs.up",
                             "rs.down", "rs.left", "rs.right"})
      out.emplace_back(name);
    return out;
  }();
  return names;
}

const PadInput::Device* PadInput::device(const std::string& deviceId) const {
  const auto it = devices.find(deviceId);
  return it == devices.end() ? nullptr : &it->second;
}

std::set<std::string> PadInput::held(const Device& device) const {
  std::set<std::string> out;
  for (int i = 0; i < kEdges; ++i)
    if (device.down[i]) out.insert(edgeNames()[i]);
  for (std::size_t i = 0; i < device.rawDown.size(); ++i)
    if (device.rawDown[i]) out.insert(device.rawNames[i]);
  if (!device.leftDirection.empty()) out.insert("ls");
  if (!device.rightDirection.empty()) out.insert("rs");
  return out;
}

void PadInput::stick(const Device& device, bool right, const PadModel::Center* centre,
                     const PadModel::Stick& stick, double& x, double& y) {
  x = device.axes[right ? State::kRightX : State::kLeftX];
  y = device.axes[right ? State::kRightY : State::kLeftY];
  // The centre comes off before the inversion: 0.25 with a centre of 0.05 gives 0.2, inverted
  // -0.2. Inverting first would give -0.3.
  if (centre) {
    x -= right ? centre->rx : centre->lx;
    y -= right ? centre->ry : centre->ly;
  }
  if (stick.invertX) x = -x;
  if (stick.invertY) y = -y;
}

void PadInput::edge(Device& device, int index, bool down, int64_t timeMs) {
  // Recorded before the debouncer is asked, so a dropped press still counts as down: the next
  // snapshot does not try it again, and its release reaches the debouncer, which drops that as
  // well.
  device.down[index] = down;
  const std::string& name = edgeNames()[index];
  const bool pass = down ? device.debounce.press(name, timeMs) : device.debounce.release(name);
  if (pass && listener)
    listener->padEdge(device.id, name, device.alternatives[index], down, timeMs);
}

void PadInput::rawEdge(Device& device, uint64_t index, bool down, int64_t timeMs) {
  device.rawDown[index] = down;
  const std::string& name = device.rawNames[index];
  const bool pass = down ? device.debounce.press(name, timeMs) : device.debounce.release(name);
  if (pass && listener) listener->padEdge(device.id, noControl(), name, down, timeMs);
}

void PadInput::wholeStick(Device& device, bool right, const std::string& direction,
                          int64_t timeMs) {
  std::string& stored = right ? device.rightDirection : device.leftDirection;
  if (stored == direction) return;
  stored = direction;
  if (listener) {
    static const std::string names[2] = {"ls", "rs"};
    listener->padStick(device.id, names[right], stored, timeMs);
  }
}

void PadInput::sticks(Device& device, bool right, const PadModel::Profile& profile,
                      const PadModel::Center* centre, int64_t timeMs) {
  if (!device.hasAxis[right ? State::kRightX : State::kLeftX]) return;
  const PadModel::Stick& s = right ? profile.right : profile.left;
  double cx, cy;
  stick(device, right, centre, PadModel::Stick(), cx, cy);
  const double dx = s.invertX ? -cx : cx;
  const double dy = s.invertY ? -cy : cy;
  (right ? device.rightDrift : device.leftDrift).sample(std::hypot(cx, cy), timeMs);

  // In the order of the edge names; y grows downwards, so up is -dy. A push of (0.6, -0.8) gives
  // 0.8, 0, 0, 0.6, and each part is shaped by itself, so up and right can be down together.
  const double parts[4] = {std::max(0.0, -dy), std::max(0.0, dy), std::max(0.0, -dx),
                           std::max(0.0, dx)};
  const int first = right ? kRightStick : kLeftStick;
  for (int j = 0; j < 4; ++j) {
    const int k = first + j;
    const double m = PadModel::shaped(parts[j], s);
    const bool now = device.down[k] ? m >= kStickHold : m >= kStickDown;
    if (now != device.down[k]) edge(device, k, now, timeMs);
  }

  const std::string& d = right ? device.rightDirection : device.leftDirection;
  // The whole stick goes by the length of the vector and has one direction at a time. The stored
  // direction doubles as its down state: empty needs 0.47 to start, anything else holds from
  // 0.176.
  const double m = PadModel::shaped(std::hypot(dx, dy), s);
  const bool active = d.empty() ? m >= kStickDown : m >= kStickHold;
  if (active) {
    const std::string n = PadModel::dominant(dx, dy, d);
    if (n != d) wholeStick(device, right, n, timeMs);
  } else if (!d.empty()) {
    wholeStick(device, right, noControl(), timeMs);
  }
}

PadInput::Device& PadInput::add(const State& state) {
  Device d;
  d.id = state.id;
  d.name = state.name;
  d.family = state.family;
  d.connection = state.connection;
  d.model = PadModel::model(state.family, state.connection);
  d.vendor = static_cast<uint32_t>(state.vendorId);
  d.product = static_cast<uint32_t>(state.productId);
  d.mapped = state.mapped;
  d.hasButton = state.hasButton;
  d.hasAxis = state.hasAxis;
  d.raws = state.raw;
  d.rawDown.assign(state.raw.size(), false);
  for (const State::Raw& r : state.raw) {
    d.rawNames.push_back("raw:" + r.name);
    if (r.label.empty()) continue;
    // The first raw input with a matching label wins. One named A5 and labelled "lt" puts "raw:A5"
    // into alternatives[15].
    for (int i = 0; i < kEdges; ++i)
      if (edgeNames()[i] == r.label && d.alternatives[i].empty())
        d.alternatives[i] = d.rawNames.back();
  }
  return devices.emplace(state.id, std::move(d)).first->second;
}

void PadInput::update(const State& state, int64_t timeMs, const PadModel::Profile* profile,
                      const PadModel::Center* centre) {
  const auto it = devices.find(state.id);
  if (it == devices.end()) {
    if (state.connected) connected(add(state), state, true, timeMs, profile, centre);
    return;
  }
  Device& device = it->second;
  if (state.connected) {
    connected(device, state, false, timeMs, profile, centre);
    return;
  }
  // The releases go out while the device is still stored, so the listener can look it up. Id and
  // model are copied because the erase destroys them.
  letGo(device, timeMs);
  const std::string id = device.id, model = device.model;
  devices.erase(it);
  // Falls back to the first id in map order, before the listener hears of the removal, so
  // `current` no longer names the lost device.
  if (current_ == id) current_ = devices.empty() ? std::string() : devices.begin()->first;
  if (listener) listener->padConnection(id, model, false);
}

void PadInput::connected(Device& device, const State& state, bool isNew, int64_t timeMs,
                         const PadModel::Profile* profile, const PadModel::Center* centre) {
  if (state.raw.size() != device.raws.size())
    throw droid::IllegalStateException("Controller inputs changed while connected: " + device.id);
  device.pressed = state.buttons;
  device.axes = state.axes;
  for (std::size_t i = 0; i < device.raws.size(); ++i) device.raws[i].value = state.raw[i].value;
  current_ = device.id;
  if (isNew && listener) listener->padConnection(device.id, device.model, true);
  // Without a profile the edge states stay as they were, so a button pressed meanwhile and still
  // held is reported by the first update that brings one.
  if (!profile) {
    if (listener) listener->padValues(device.id);
    return;
  }
  for (int i = 0; i < State::kButtons; ++i)
    if (device.pressed[i] != device.down[i]) edge(device, i, device.pressed[i], timeMs);
  for (int t = 0; t < 2; ++t) {
    const int k = kTriggers + t;
    const bool now = PadModel::triggerDown(device.axes[State::kLeftTrigger + t], profile->trigger,
                                           device.down[k]);
    if (now != device.down[k]) edge(device, k, now, timeMs);
  }
  sticks(device, false, *profile, centre, timeMs);
  sticks(device, true, *profile, centre, timeMs);
  for (std::size_t i = 0; i < device.raws.size(); ++i) {
    const State::Raw& r = device.raws[i];
    // Labelled inputs are left to the named controls, which carry the raw name as their
    // alternative, so one press does not arrive twice.
    if (!r.label.empty()) continue;
    const bool was = device.rawDown[i];
    const bool now = r.analog ? r.value > (was ? kRawAxisHold : kRawAxisDown) : r.value >= 0.5f;
    if (now != was) rawEdge(device, i, now, timeMs);
  }
  if (listener) listener->padValues(device.id);
}

void PadInput::letGo(Device& device, int64_t timeMs) {
  for (int k = 0; k < kEdges; ++k) {
    if (!device.down[k]) continue;
    device.down[k] = false;
    const std::string& name = edgeNames()[k];
    // The debouncer is asked first so that it settles its record of a dropped press even without a
    // listener.
    if (device.debounce.release(name) && listener)
      listener->padEdge(device.id, name, device.alternatives[k], false, timeMs);
  }
  for (std::size_t i = 0; i < device.rawDown.size(); ++i)
    if (device.rawDown[i]) rawEdge(device, i, false, timeMs);
  wholeStick(device, false, noControl(), timeMs);
  wholeStick(device, true, noControl(), timeMs);
}

// With every `down` cleared, a button still held in the next snapshot counts as a new press. Drift
// samples and `current_` are left alone, and `padValues` is not called.
void PadInput::releaseAll(int64_t timeMs) {
  for (auto& [id, device] : devices) {
    letGo(device, timeMs);
    device.pressed.fill(false);
    device.axes.fill(0);
    for (State::Raw& r : device.raws) r.value = 0;
  }
}

}  // namespace orvek
