#pragma once
// The player's own steps, predicted: a held direction moves the character one
// tile at a time at once, one "walkStep" action per step, and each
// authoritative player record confirms the sent steps, replays the server's
// step in progress, or snaps the prediction back when a step was refused or
// the positions drifted apart.
//
// Times are uptime milliseconds as doubles. No lock of its own: the world
// view calls it under its scene lock only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class NativeStepMotion {
 public:
  struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
  };

  // One animated step.
  struct Segment {
    Point from;
    Point to;
    double startedAt = 0;
    double duration = 0;
    // The sent action's sequence (predicted) or the record's "moveSequence"
    // (replayed).
    int64_t sequence = 0;
    bool confirmed = false;
  };

  struct Sample {
    double x = 0;
    double y = 0;
    double walkTime = 0;
    double stepDuration = 0;
    bool moving = false;
    std::string direction;
  };

  // May the player step onto (x, y, floor)?
  using Walkable = std::function<bool(int, int, int)>;
  // Sends a "walkStep" action; its sequence (> 0) when sent, else 0 or less.
  using Sender = std::function<int(droid::JSONObject)>;

  NativeStepMotion(Walkable walkable, Sender sender);

  // Takes in an authoritative player record that arrived at `arrival`.
  void accept(const droid::JSONObject& record, double now, double arrival);
  void accept(const droid::JSONObject& record, double now) { accept(record, now, now); }
  // Forgets every prediction and starts again from the record.
  void reset(const droid::JSONObject& record, double t);
  // The held direction (any magnitudes; one axis is kept).
  void setIntent(int dx, int dy, double t);
  // Advances to t and samples the player; std::bad_optional_access before
  // any record.
  Sample sample(double t);
  // Finishes a segment that has ended; with `step` also starts the next one.
  void advance(double t, bool step);
  void begin(double t);
  void start(Point from, Point to, double startTime, bool confirmed, int64_t sequence);
  // Snaps to the record's tile and replays its step in progress.
  void reconcile(const droid::JSONObject& record, double t);

  // Throws IllegalArgumentException for a missing or mistyped motion field.
  static void validate(const droid::JSONObject& record);
  // The record's "moveDurationMs".
  static double duration_(const droid::JSONObject& record);
  static double walkAnimationTime(double walkTime, double stepDuration, int frames,
                                  double frameTime);

  // True once a record has placed the player.
  bool hasPosition() const { return position.has_value(); }

  Walkable walkable;
  Sender sender;
  // Sent and not yet acknowledged, oldest first.
  std::vector<std::shared_ptr<Segment>> pending;
  droid::JSONObject record{nullptr};
  std::optional<Point> position;
  std::shared_ptr<Segment> current;
  int floor = 0;
  int intentX = 0;
  int intentY = 0;
  std::string direction = "S";
  double nextStepAt = 0;
  double stepDuration = 0;
  double walkTime = 0;
  double lastStepEnd = 0;

 private:
  void finish(double t);
};

}  // namespace orvek
