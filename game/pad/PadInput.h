#pragma once
// Controller snapshots turned into the events the game understands: a
// controller came or went, a control or an unnamed raw input went down or
// up (debounced), a whole stick changed direction, new values were stored.
//
// The host hands over a snapshot only when something in it changed; the
// owner passes each one to `update` with the uptime, the profile in force and
// the device's calibration. Triggers and sticks become edges here through the
// profile's threshold, inversion, dead zone and sensitivity; each stick also
// keeps a drift sample (the smallest distance from its centre per second).
//
// UI thread only, no locks. The listener is called synchronously from
// `update` and `releaseAll` and may read `current` and `device` meanwhile.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "droid/content/game_controller.h"
#include "game/pad/PadModel.h"

namespace orvek {

class PadInput {
 public:
  static constexpr int kEdges = 25;

  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void padConnection(const std::string& deviceId, const std::string& model,
                               bool connected) = 0;
    // A named control (its edge name and the raw name the host mapped to
    // it, possibly empty) or an unnamed raw input (an empty control and its
    // raw name) went down or up.
    virtual void padEdge(const std::string& deviceId, const std::string& control,
                         const std::string& alternative, bool down, int64_t timeMs) = 0;
    // "ls" or "rs" points to a new direction (empty: centred).
    virtual void padStick(const std::string& deviceId, const std::string& whole,
                          const std::string& direction, int64_t timeMs) = 0;
    // A connected snapshot was stored; the last call of its update.
    virtual void padValues(const std::string& deviceId) = 0;
  };

  // The smallest distance of a stick from its centre in the current
  // one-second window and the window before.
  struct Drift {
    double low = 1000000000.0;
    double previous = 1000000000.0;
    int64_t since = 0;

    void sample(double distance, int64_t timeMs);
    // The smaller of the two windows; above 1 before the first sample.
    double reading() const { return low < previous ? low : previous; }
  };

  // One connected controller.
  struct Device {
    std::string id;
    std::string name;
    std::string family;
    std::string connection;
    std::string model;
    uint32_t vendor = 0;
    uint32_t product = 0;
    bool mapped = false;
    std::array<bool, droid::GameControllerState::kButtons> hasButton{};
    std::array<bool, droid::GameControllerState::kButtons> pressed{};
    std::array<bool, droid::GameControllerState::kAxes> hasAxis{};
    std::array<float, droid::GameControllerState::kAxes> axes{};
    std::vector<droid::GameControllerState::Raw> raws;
    std::vector<std::string> rawNames;             // "raw:" + the raw input's name
    std::array<std::string, kEdges> alternatives;  // per edge: the raw name mapped to it
    std::array<bool, kEdges> down{};
    std::vector<bool> rawDown;
    std::string leftDirection;
    std::string rightDirection;
    Drift leftDrift;
    Drift rightDrift;
    PadModel::Debounce debounce;
  };

  // The listener is not owned; null makes no calls.
  explicit PadInput(Listener* listener = nullptr) : listener(listener) {}

  // Stores one snapshot and reports what changed. `profile` null: values
  // only, no edges; `centre` null: the sticks as they come.
  // IllegalStateException "Controller inputs changed while connected: <id>"
  // (nothing stored) when a known device's raw inputs changed in number.
  void update(const droid::GameControllerState& state, int64_t timeMs,
              const PadModel::Profile* profile, const PadModel::Center* centre);
  // Reports every control of every device as released and zeroes the stored
  // values; devices stay, and so do their debouncers.
  void releaseAll(int64_t timeMs);

  const Device* device(const std::string& deviceId) const;
  // Everything reported down: edge names, raw names, "ls" and "rs" while
  // they point somewhere.
  std::set<std::string> held(const Device& device) const;
  // The calibrated and inverted stick vector, unshaped.
  static void stick(const Device& device, bool right, const PadModel::Center* centre,
                    const PadModel::Stick& stick, double& x, double& y);
  // Buttons in snapshot order, "lt", "rt", then the four directions of
  // "ls" and of "rs".
  static const std::vector<std::string>& edgeNames();

  // The id of the device of the latest connected snapshot; empty with none.
  const std::string& current() const { return current_; }

  void edge(Device& device, int index, bool down, int64_t timeMs);
  void rawEdge(Device& device, uint64_t index, bool down, int64_t timeMs);
  void wholeStick(Device& device, bool right, const std::string& direction, int64_t timeMs);
  void sticks(Device& device, bool right, const PadModel::Profile& profile,
              const PadModel::Center* centre, int64_t timeMs);

 private:
  Device& add(const droid::GameControllerState& state);
  void connected(Device& device, const droid::GameControllerState& state, bool isNew,
                 int64_t timeMs, const PadModel::Profile* profile, const PadModel::Center* centre);
  // Releases every named control, raw input and whole stick of the device.
  void letGo(Device& device, int64_t timeMs);

  Listener* listener;
  std::map<std::string, Device, std::less<>> devices;
  std::string current_;
};

}  // namespace orvek
