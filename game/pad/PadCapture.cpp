// The binding capture: the next control, combination or whole stick the
// player moves, once everything held at the start has been let go.
#include "game/pad/PadModel.h"

namespace orvek::PadModel {

// Turns a stream of presses, releases and stick moves into one binding. The controls held at the
// start form a waiting set that further presses join, and no control is taken until the set is
// empty. After that `press`, `release` or `stick` can end the capture through `finish`, which
// stores the result and disarms it; events that arrive while it is inactive change nothing.
void Capture::start(const std::string& action, const std::set<std::string>& heldControls,
                    int64_t timeMs) {
  active_ = true;
  action_ = action;
  result_.clear();
  pending.clear();
  ignored = heldControls;
  last_ = timeMs;
}

Capture::Result Capture::press(const std::string& control, int64_t timeMs) {
  if (!active_) return Pending;
  last_ = timeMs;
  if (!ignored.empty()) {
    ignored.insert(control);
    return Pending;
  }
  if (action_ == "move") {
    const std::string_view w = wholeOf(control);
    if (w == "dpad") return finish("dpad");
    // The capture stays open here because a whole stick is taken in `stick`, once it reports a
    // direction.
    if (w == "ls" || w == "rs") return Pending;
    return StickOnly;
  }
  if (direction(control)) {
    if (pending.empty()) return finish(control);
    if (modifier(pending)) return finish(combo(pending, control));
    return Pending;
  }
  // The first control is held back, since it may open a combination: a modifier joins with the
  // next control, any other waits for its own release.
  if (pending.empty()) {
    pending = control;
    return Pending;
  }
  if (control == pending || !modifier(pending)) return Pending;
  return finish(combo(pending, control));
}

Capture::Result Capture::release(const std::string& control, int64_t timeMs) {
  if (!active_) return Pending;
  last_ = timeMs;
  if (ignored.erase(control)) return Pending;
  if (!pending.empty() && pending == control) return finish(std::string(pending));
  return Pending;
}

Capture::Result Capture::stick(const std::string& whole, const std::string& direction,
                               int64_t timeMs) {
  if (!active_) return Pending;
  last_ = timeMs;
  if (direction.empty()) {
    ignored.erase(whole);
    return Pending;
  }
  if (ignored.empty() && action_ == "move") return finish(whole);
  return Pending;
}

Capture::Result Capture::finish(const std::string& control) {
  result_ = control;
  active_ = false;
  pending.clear();
  ignored.clear();
  return Done;
}

void Capture::cancel() {
  active_ = false;
  pending.clear();
  ignored.clear();
}

}  // namespace orvek::PadModel
