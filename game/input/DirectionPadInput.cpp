/*
 * Turns one finger's touches into a grid direction: press() and move() hand the point to choose(),
 * which picks an axis, and update() reports only changes. Other pointers are ignored until
 * release() or cancel() sets the tracked one back to -1.
 */
#include "game/input/DirectionPadInput.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvek {

namespace {

constexpr float kDeadZone = 0.18f;
// The other axis must lead by this much before the pad turns.
constexpr float kHysteresis = 1.15f;

}  // namespace

DirectionPadInput::DirectionPadInput(std::function<void(int, int)> callback)
    : callback_(std::move(callback)) {}

void DirectionPadInput::press(int pointerId, float x, float y, float width, float height) {
  if (pointer_ != -1) return;
  pointer_ = pointerId;
  // The pointer is already claimed, so a later move can still choose once the pad has a size.
  if (pointerId == -1 || !(width > 0) || !(height > 0)) return;
  choose(x, y, width, height);
}

void DirectionPadInput::move(int pointerId, float x, float y, float width, float height) {
  if (pointer_ == -1 || pointerId != pointer_ || !(width > 0) || !(height > 0)) return;
  choose(x, y, width, height);
}

void DirectionPadInput::release(int pointerId) {
  if (pointerId != pointer_) return;
  pointer_ = -1;
  update(0, 0);
}

void DirectionPadInput::cancel() {
  pointer_ = -1;
  update(0, 0);
}

void DirectionPadInput::update(int dx, int dy) {
  if (dx == dx_ && dy == dy_) return;
  // Stored before the callback runs, so that it reads the new direction from dx() and dy().
  dx_ = dx;
  dy_ = dy;
  if (callback_) callback_(dx, dy);
}

void DirectionPadInput::choose(float x, float y, float width, float height) {
  const float nx = (x - width * 0.5f) / (width * 0.5f);
  const float ny = (y - height * 0.5f) / (height * 0.5f);
  const float ax = std::fabs(nx);
  const float ay = std::fabs(ny);
  // Near the centre the last direction is kept, not cleared.
  if (std::max(ax, ay) < kDeadZone) return;
  bool horizontal;
  // While heading sideways with ax at 0.5, ay must exceed 0.575 to turn.
  if (dx_ != 0) {
    horizontal = !(ay > ax * kHysteresis);
  } else if (dy_ != 0) {
    horizontal = ax > ay * kHysteresis;
  } else {
    horizontal = ax >= ay;
  }
  if (horizontal) {
    update(nx < 0 ? -1 : 1, 0);
  } else {
    update(0, ny < 0 ? -1 : 1);
  }
}

}  // namespace orvek
