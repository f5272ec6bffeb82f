// Stick shaping, the debouncer and the router from controls to actions.
#include <algorithm>
#include <cmath>

#include "game/pad/PadModel.h"

namespace orvek::PadModel {

namespace {

// Turns presses, releases and stick directions into calls on output: run for one-shot actions,
// steer for walking. Router::press looks a control up alone or paired with the held modifier, and
// act puts walking directions into moves and sends the rest to run. The last entry of moves is the
// direction walked, and steer reports it when it differs from heading. The output may call back,
// so act, release and steer copy their string before calling it.
bool walking(std::string_view action) {
  return action == "up" || action == "down" || action == "left" || action == "right";
}

}  // namespace

double shaped(double value, const Stick& stick) {
  const double d = stick.dead / 100.0;
  const double x = std::clamp((value - d) / (1 - d), 0.0, 1.0);
  return x * stick.sens / 100.0;
}

bool triggerDown(double value, int thresholdPercent, bool wasDown) {
  const double t = thresholdPercent / 100.0;
  // The lower bar for letting go stops a trembling trigger from repeating: at threshold 40 it goes
  // down at 0.40 and up below 0.22.
  return wasDown ? value >= 0.55 * t : value >= t;
}

std::string dominant(double x, double y, std::string_view current) {
  const double ax = std::abs(x), ay = std::abs(y);
  bool horizontal;
  if (current == "left" || current == "right") {
    // The current axis leads until the other is over 15 percent larger, so a near-diagonal stick
    // does not flicker: with ax 0.5, ay must pass 0.575.
    horizontal = !(ay > 1.15 * ax);
  } else if (current == "up" || current == "down") {
    horizontal = ax > 1.15 * ay;
  } else {
    horizontal = ax >= ay;
  }
  if (horizontal) return x < 0 ? "left" : "right";
  return y < 0 ? "up" : "down";
}

bool Debounce::press(std::string_view control, int64_t timeMs) {
  const auto it = last.find(control);
  if (it == last.end()) {
    last.emplace(std::string(control), timeMs);
    return true;
  }
  // A refused press leaves last alone, so time counts from the accepted one: after a press at 0,
  // one at 40 is refused and one at 60 passes.
  if (timeMs - it->second > 59) {
    it->second = timeMs;
    return true;
  }
  if (!dropped.contains(control)) dropped.emplace(control);
  return false;
}

// False means the press was refused, so this release has no accepted press to end.
bool Debounce::release(std::string_view control) {
  const auto it = dropped.find(control);
  if (it == dropped.end()) return true;
  dropped.erase(it);
  return false;
}

void Debounce::clear() {
  last.clear();
  dropped.clear();
}

const std::string* Router::bindingOf(std::string_view control) const {
  const auto it = bindings.find(control);
  return it == bindings.end() ? nullptr : &it->second;
}

// The binding of the control's whole stick, for a standard direction.
const std::string* Router::wholeBinding(std::string_view control) const {
  const std::string_view w = wholeOf(control);
  return w.empty() ? nullptr : bindingOf(w);
}

void Router::removeMove(std::string_view control) {
  std::erase_if(moves, [&](const auto& move) { return move.first == control; });
}

void Router::apply(const Profile& profile) {
  held.clear();
  comboUsed = false;
  moves.clear();
  steer();
  bindings = profile.bindings;
  bound.clear();
  comboModifiers.clear();
  for (const auto& [key, action] : bindings) {
    const auto [mod, base] = split(key);
    // A key such as lb+south marks both halves as bound, and lb as a modifier.
    bound.emplace(base);
    if (!mod.empty()) {
      bound.emplace(mod);
      comboModifiers.emplace(mod);
    }
  }
}

// The result refers to one of the arguments, so both must outlive it. If neither is bound, name
// wins.
const std::string& Router::resolve(const std::string& name, const std::string& alternative) const {
  if (name.empty()) return alternative;
  if (!bound.contains(name) && !alternative.empty() && bound.contains(alternative))
    return alternative;
  return name;
}

void Router::press(const std::string& control, int64_t timeMs) {
  if (held.empty() || control == held) {
    if (wholeBinding(control)) {
      if (wholeOf(control) == "dpad") act(control, std::string(directionOf(control)));
      return;
    }
    // The modifier may be starting a combination, so its own action waits for release. A repeated
    // press keeps the first heldAt.
    if (comboModifiers.contains(control)) {
      if (held.empty()) {
        held = control;
        heldAt = timeMs;
        comboUsed = false;
      }
      return;
    }
    if (const std::string* action = bindingOf(control)) act(control, *action);
    return;
  }
  scratch.assign(held).append("+").append(control);
  if (const std::string* action = bindingOf(scratch)) {
    // Set before act, because the action may apply another profile and that reset of comboUsed
    // must stand.
    comboUsed = true;
    act(control, *action);
    return;
  }
  if (wholeBinding(control)) {
    if (wholeOf(control) == "dpad") act(control, std::string(directionOf(control)));
    return;
  }
  if (const std::string* action = bindingOf(control); action && walking(*action)) {
    act(control, *action);
    return;
  }
  // Even an unbound partner uses up the modifier's tap; the walking cases above return earlier and
  // leave it intact.
  comboUsed = true;
}

void Router::release(const std::string& control, int64_t timeMs) {
  if (!held.empty() && control == held) {
    const bool consumed = comboUsed;
    const std::string modifier = std::move(held);
    held.clear();
    comboUsed = false;
    // Only a lone press of up to 400 ms counts as a tap.
    if (consumed || timeMs - heldAt > 400) return;
    const std::string* action = bindingOf(modifier);
    if (action && !walking(*action)) {
      // A copy: the output may apply another profile while it runs this one.
      const std::string run = *action;
      output->run(run);
    }
    return;
  }
  const std::size_t before = moves.size();
  removeMove(control);
  // Letting go of the newest direction falls back to the one before: with left and then up held,
  // releasing up walks left again.
  if (moves.size() != before) steer();
}

void Router::stick(const std::string& whole, const std::string& direction) {
  if (!bindingOf(whole)) return;
  removeMove(whole);
  if (!direction.empty()) moves.emplace_back(whole, direction);
  steer();
}

void Router::act(const std::string& control, const std::string& action) {
  if (walking(action)) {
    std::string direction = action;  // may be a binding of the map or an entry of moves
    // Keeps one entry per control and makes a repeated press the newest.
    removeMove(control);
    moves.emplace_back(control, std::move(direction));
    steer();
    return;
  }
  const std::string run = action;  // the output may replace the bindings meanwhile
  output->run(run);
}

void Router::steer() {
  static const std::string stopped;
  const std::string& newest = moves.empty() ? stopped : moves.back().second;
  if (newest == heading) return;
  heading = newest;
  const std::string direction = heading;  // the output may call back and change it
  output->steer(direction);
}

void Router::releaseAll() {
  held.clear();
  comboUsed = false;
  moves.clear();
  steer();
}

// Unlike releaseAll, this does not tell the output. Clearing heading lets the next direction be
// reported even if it equals the old one.
void Router::stopWalking() {
  moves.clear();
  heading.clear();
}

void Router::drop(std::string_view control) { removeMove(control); }

// Follows the lookup order of press without changing state; beside a held modifier, an unpaired
// single binding counts only if it walks.
std::string Router::preview(std::string_view control) const {
  bool walkingOnly = false;
  if (!held.empty() && control != held) {
    if (const std::string* action = bindingOf(combo(held, control))) return *action;
    walkingOnly = true;
  }
  if (const std::string* action = wholeBinding(control))
    return wholeOf(control) == "dpad" ? std::string(directionOf(control)) : *action;
  if (const std::string* action = bindingOf(control)) {
    if (walkingOnly && !walking(*action)) return "";
    return *action;
  }
  return "";
}

}  // namespace orvek::PadModel
