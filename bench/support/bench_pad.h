#pragma once
// The controller the controller benchmarks feed: connected, with every button
// and axis.

#include "droid/content/game_controller.h"

namespace bench_support {

// A connected, mapped controller that has every standard button and axis,
// all at rest.
inline droid::GameControllerState benchPad() {
  droid::GameControllerState s;
  s.id = "usb:045e/0042";
  s.name = "Bench pad";
  s.family = "xbox";
  s.connection = "usb";
  s.vendorId = 0x045E;
  s.connected = true;
  s.mapped = true;
  s.hasButton.fill(true);
  s.hasAxis.fill(true);
  return s;
}

}  // namespace bench_support
