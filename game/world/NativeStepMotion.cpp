/*
 * Walks a character from tile to tile ahead of the server's answer and fits that prediction to the
 * records which arrive later. `setIntent` and `sample` begin steps through `begin`, which sends a
 * walk action and keeps the step in `pending` until `accept` finds its answer in `walkResults`. At
 * most one step is in progress, in `current`; `position` stays on its starting tile until `finish`
 * moves it to the target. When an answer contradicts the prediction, `reconcile` rebuilds the
 * motion from the record. All times are milliseconds on one clock that the caller supplies, and a
 * record must be taken in before the first `sample`.
 */
#include "game/world/NativeStepMotion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"

namespace orvek {

namespace {

// A finite JSON number (numeric text does not count).
bool finiteNumber(const droid::Obj& value, double& out) {
  // Integers and floating-point numbers are separate alternatives of the value; only the second
  // can be infinite or NaN, so only it is tested.
  if (value.index() == 3) {
    out = static_cast<double>(std::get<3>(value));
    return true;
  }
  if (value.index() == 4) {
    out = std::get<4>(value);
    return std::isfinite(out);
  }
  return false;
}

// Reads 0 for a field that is absent or not a number, which is why records go through `validate`
// before their fields are used.
double number(const droid::JSONObject& record, const char* key) {
  double v = 0;
  finiteNumber(record.opt(key), v);
  return v;
}

// A number beyond the int range is held at the nearest end of it.
int cellOf(const droid::JSONObject& record, const char* key) {
  return saturated<int>(number(record, key));
}

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

NativeStepMotion::NativeStepMotion(Walkable walkable, Sender sender)
    : walkable(std::move(walkable)),
      sender(std::move(sender)),
      lastStepEnd(-std::numeric_limits<double>::infinity()) {}

// Throws on the first bad field and changes nothing, so a caller that validates first keeps its
// old state when a record is refused.
void NativeStepMotion::validate(const droid::JSONObject& record) {
  static const char* const kFields[] = {"x",
                                        "y",
                                        "prevX",
                                        "prevY",
                                        "nextX",
                                        "nextY",
                                        "floor",
                                        "moveSequence",
                                        "moveElapsedMs",
                                        "moveStartedAt",
                                        "moveDurationMs"};
  for (const char* key : kFields) {
    double v = 0;
    if (!record || !finiteNumber(record.opt(key), v))
      throw droid::IllegalArgumentException(
          std::string("Missing or invalid authoritative motion field: ") + key);
  }
  if (record.opt("moving").index() != 2 || record.opt("walkResults").index() != 7)
    throw droid::IllegalArgumentException("Missing authoritative motion state or acknowledgements");
  if (!(number(record, "moveDurationMs") > 0))
    throw droid::IllegalArgumentException("Invalid authoritative step duration");
}

double NativeStepMotion::duration_(const droid::JSONObject& record) {
  const double d = number(record, "moveDurationMs");
  if (!(d > 0)) throw droid::IllegalArgumentException("Invalid authoritative step duration");
  return d;
}

// Picks how long one frame shows from the step's length, then counts whole frames, so the result
// moves in jumps of `frameTime`. With 8 frames and a 300 ms step the divisor is 5 and a frame
// lasts 60 ms; a `walkTime` of 130 gives 2 * `frameTime`.
double NativeStepMotion::walkAnimationTime(double walkTime, double stepDuration, int frames,
                                           double frameTime) {
  double perFrame;
  if (frames < 3) {
    perFrame = std::clamp(stepDuration / frames, 20.0, 205.0);
  } else {
    const int divisor = static_cast<int>(frames / 1.5);
    perFrame = std::clamp(stepDuration / divisor, 30.0, 80.0);
  }
  return std::floor(std::max(walkTime, 0.0) / perFrame) * frameTime;
}

// Records the step's scheduled end rather than `t`, so a late frame adds no time to the walk. The
// step stays in `pending` if its answer has not come yet.
void NativeStepMotion::finish(double t) {
  if (!current || t < current->startedAt + current->duration) return;
  position = current->to;
  walkTime += current->duration;
  lastStepEnd = current->startedAt + current->duration;
  current.reset();
}

void NativeStepMotion::advance(double t, bool step) {
  finish(t);
  if (step) begin(t);
}

void NativeStepMotion::begin(double t) {
  // With two steps unanswered no third is sent, so the prediction runs at most two tiles ahead of
  // the server's answers.
  if (!position || current || t < nextStepAt || pending.size() > 1) return;
  if (intentX == 0 && intentY == 0) return;
  const Point from = *position;
  Point to;
  // No tile lies past the end of the int range (where a server's cell is held).
  if (__builtin_add_overflow(from.x, intentX, &to.x) ||
      __builtin_add_overflow(from.y, intentY, &to.y))
    return;
  if (!walkable || !walkable(to.x, to.y, floor)) return;
  droid::JSONObject action;
  action.put("type", "walkStep");
  action.put("dx", intentX);
  action.put("dy", intentY);
  action.put("fromX", from.x);
  action.put("fromY", from.y);
  action.put("floor", floor);
  // Sent only after every local check has passed, and the step starts only with a positive
  // sequence number, since that number is what later matches the answer to it.
  const int sequence = sender ? sender(action) : 0;
  if (sequence <= 0) return;
  const double gap = t - lastStepEnd;
  // A step begun within 50 ms of the last one's end is dated back to that end, so a held direction
  // walks without a pause at each tile. If the last step ended at 1000 and this frame is at 1016,
  // the new step is already 16 ms along.
  const double startTime = gap >= 0 && gap <= 50 ? lastStepEnd : t;
  start(from, to, startTime, false, sequence);
}

void NativeStepMotion::start(Point from, Point to, double startTime, bool confirmed,
                             int64_t sequence) {
  // Chained steps keep adding to `walkTime`, so the walk cycle runs on across tiles; a longer gap
  // starts it afresh. Written as a negation, though the first step's infinite gap resets it as
  // well.
  if (!(startTime - lastStepEnd <= 50)) walkTime = 0;
  if (to.x > from.x)
    direction = "2";
  else if (to.x < from.x)
    direction = "6";
  else if (to.y > from.y)
    direction = "4";
  else
    direction = "0";
  auto segment = std::make_shared<Segment>();
  segment->from = from;
  segment->to = to;
  segment->startedAt = startTime;
  // Copied into the segment, so a new duration arriving in mid-step does not make the step under
  // way jump.
  segment->duration = stepDuration;
  segment->sequence = sequence;
  segment->confirmed = confirmed;
  current = segment;
  // A step taken from a server record awaits no answer and must not count against the limit in
  // `begin`.
  if (!confirmed) pending.push_back(segment);
  nextStepAt = startTime + stepDuration;
}

// Reduces the input to one axis, the longer one: (3, -5) becomes (0, -1). On a tie a vertical walk
// stays vertical and anything else goes horizontal, so an exact diagonal does not flip the axis
// between calls. Finishing first lets the new direction begin at once if the old step is over.
void NativeStepMotion::setIntent(int dx, int dy, double t) {
  finish(t);
  if (dx != 0 && dy != 0) {
    const int ax = std::abs(dx), ay = std::abs(dy);
    const bool vertical = ay > ax || (ay == ax && intentY != 0);
    if (vertical) {
      intentX = 0;
      intentY = sign(dy);
    } else {
      intentX = sign(dx);
      intentY = 0;
    }
  } else {
    intentX = sign(dx);
    intentY = sign(dy);
  }
  begin(t);
}

NativeStepMotion::Sample NativeStepMotion::sample(double t) {
  // Ending a step and beginning the next before reading keeps a continuous walk from showing a
  // standing sample between two tiles.
  advance(t, true);
  Sample s;
  if (current) {
    // 100 ms into a 400 ms step from x 10 to x 11 gives p = 0.25 and x = 10.25.
    const double p = std::clamp((t - current->startedAt) / current->duration, 0.0, 1.0);
    s.x = current->from.x + p * (current->to.x - current->from.x);
    s.y = current->from.y + p * (current->to.y - current->from.y);
    s.walkTime = std::max(t - current->startedAt, 0.0) + walkTime;
    s.moving = true;
  } else {
    const Point& p = position.value();
    s.x = p.x;
    s.y = p.y;
    s.walkTime = walkTime;
    s.moving = false;
  }
  s.stepDuration = stepDuration;
  s.direction = direction;
  return s;
}

void NativeStepMotion::accept(const droid::JSONObject& incoming, double now, double arrival) {
  validate(incoming);
  // A first record, another floor or a sequence running backwards leaves nothing to compare the
  // prediction with, so everything starts over, the intent included.
  if (!position || cellOf(incoming, "floor") != floor ||
      number(incoming, "moveSequence") < number(record, "moveSequence")) {
    reset(incoming, now);
    return;
  }
  finish(now);
  const droid::JSONObject previous = record;
  record = incoming;
  stepDuration = duration_(incoming);
  const Point at{cellOf(incoming, "x"), cellOf(incoming, "y")};

  bool reconcileNeeded = false;
  bool landed = false;
  for (const droid::JSONObject& result : Json::list(Json::array(incoming, "walkResults"))) {
    const long long id = result.optLong("id", 0);
    auto it = std::find_if(pending.begin(), pending.end(),
                           [&](const std::shared_ptr<Segment>& s) { return s->sequence == id; });
    // Answers to steps no longer pending, such as one repeated in a later record, are passed over.
    if (it == pending.end()) continue;
    const Segment& segment = **it;
    if (!result.optBoolean("accepted", false) || intOf(result, "x", 0) != segment.to.x ||
        intOf(result, "y", 0) != segment.to.y || intOf(result, "floor", 0) != floor) {
      reconcileNeeded = true;
      break;
    }
    (*it)->confirmed = true;
    // Must come before the erase, which may destroy the segment that `segment` refers to.
    if (at == segment.to) landed = true;
    pending.erase(it);
  }

  if (reconcileNeeded) {
    reconcile(incoming, arrival);
    // Holds the next step back at least 100 ms; otherwise the `begin` below could send the refused
    // step again at once.
    nextStepAt = std::max(now + 100, nextStepAt);
  } else if (landed || !pending.empty()) {
    // The prediction stands.
  } else if (number(incoming, "moveSequence") != number(previous, "moveSequence")) {
    // The server moved the character without answering a predicted step; a step already heading
    // for that tile is left to run.
    if (!(current && current->to == at)) reconcile(incoming, arrival);
  } else if (!current && !(position && *position == at)) {
    reconcile(incoming, arrival);
  }
  begin(now);
}

// Drops the predictions and takes the server's tile. If the record is inside a step to a
// neighbouring tile, diagonals included, that step is resumed part way: with `t` 5000, 120 ms
// elapsed and a 400 ms duration it starts at 4880. Any other distance puts the character straight
// on the tile.
void NativeStepMotion::reconcile(const droid::JSONObject& incoming, double t) {
  pending.clear();
  current.reset();
  const Point at{cellOf(incoming, "x"), cellOf(incoming, "y")};
  position = at;
  nextStepAt = t;
  const Point prev{cellOf(incoming, "prevX"), cellOf(incoming, "prevY")};
  const double elapsed = std::max(number(incoming, "moveElapsedMs"), 0.0);
  const bool moving = incoming.optBoolean("moving", false);
  // Widened before subtracting, because two cells at opposite ends of the int range would overflow
  // an int.
  const long long distance = std::max(std::llabs(static_cast<long long>(at.x) - prev.x),
                                      std::llabs(static_cast<long long>(at.y) - prev.y));
  if (moving && elapsed < stepDuration && distance == 1) {
    position = prev;
    start(prev, at, t - elapsed, true, saturated<int64_t>(number(incoming, "moveSequence")));
  }
}

void NativeStepMotion::reset(const droid::JSONObject& incoming, double t) {
  validate(incoming);
  record = incoming;
  floor = cellOf(incoming, "floor");
  position = Point{cellOf(incoming, "x"), cellOf(incoming, "y")};
  current.reset();
  pending.clear();
  intentX = 0;
  intentY = 0;
  nextStepAt = t;
  stepDuration = duration_(incoming);
  walkTime = 0;
  // Makes the next step's gap infinite, so it cannot be joined to a step from before the reset.
  lastStepEnd = -std::numeric_limits<double>::infinity();
  direction = incoming.opt("direction").index() == 5 ? incoming.optString("direction") : "S";
}

}  // namespace orvek
