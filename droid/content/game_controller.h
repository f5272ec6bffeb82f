// The record in which the host reports one game controller to the application.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace droid {

struct GameControllerState {
  // One input of the controller as the platform reports it.
  struct Raw {
    std::string name;   // "B1", "D1↑", "A1-", ...
    std::string label;  // the standard control it stands for, or empty
    bool analog = false;
    float value = 0;  // 0..1
  };

  static constexpr int kButtons = 15;
  static constexpr int kAxes = 6;
  // Standard buttons, by index.
  static constexpr std::array<const char*, kButtons> BUTTON_NAMES = {
      "south", "east",   "west", "north",   "lb",        "rb",        "l3",        "r3",
      "start", "select", "home", "dpad.up", "dpad.down", "dpad.left", "dpad.right"};
  // Standard axes: left stick x and y, right stick x and y (y positive
  // downward, -1..1), left and right trigger (0..1).
  enum Axis { kLeftX, kLeftY, kRightX, kRightY, kLeftTrigger, kRightTrigger };

  std::string id;
  std::string name;
  std::string family;      // "xbox", "playstation", "switch" or empty
  std::string connection;  // "usb" or "bluetooth"
  int vendorId = 0;
  int productId = 0;
  bool connected = false;
  bool mapped = false;
  std::array<bool, kButtons> hasButton{};
  std::array<bool, kButtons> buttons{};
  std::array<bool, kAxes> hasAxis{};
  std::array<float, kAxes> axes{};
  std::vector<Raw> raw;
};

}  // namespace droid
