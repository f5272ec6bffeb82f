#pragma once
// The live read-out of one analogue stick: its position as a dot in the
// circle of full travel, the edited dead zone as an inner circle, the ring
// lit while the stick is held in a direction, and three lines (the shaped
// intensity, the drift at rest and a verdict on it against the dead zone).
//
// The meter paints only what its last `sync` read, so its owner redraws it
// only when `sync` reports a change. Not touchable, no focus stop.
//
// UI thread only.

#include <functional>
#include <string>
#include <vector>

#include "game/pad/PadControllerView.h"
#include "game/pad/PadPart.h"

namespace orvek {

class PadStickMeter : public PadPart {
 public:
  // The display text of a translation key with its one argument ("" for
  // none).
  using Text = std::function<std::string(const std::string& key, const std::string& argument)>;

  // Where the drawing and the texts go in the frame, in logical units.
  struct Layout {
    float cx = 0;
    float cy = 0;
    float radius = 0;   // full travel; 0 or less draws no circle
    float textTop = 0;  // baseline of the first line
  };
  // One line of text under the circle.
  struct Line {
    std::string text;
    int weight = 400;
    int color = 0;
    float y = 0;
  };

  // Neither the style nor the source is owned.
  PadStickMeter(droid::Context* context, PadStyle* style, PadControllerView::Source* source,
                bool right, Text text);

  // Reads the source; true when anything shown changed.
  bool sync();
  bool touchable() const override { return false; }
  void paint(droid::Canvas& canvas) override;

  Layout layout() const;
  // The lines under the circle for what was last read.
  std::vector<Line> lines() const;

  PadControllerView::Source* source;
  bool right;  // false: the left stick
  Text text;
  float x = 0;  // the position shown, inside the unit circle (y down)
  float y = 0;
  float drift = -1;  // the drift shown; -1 for none
  float level = 0;   // the shaped intensity shown
  bool held = false;
  bool present = false;  // a device is live and has this stick
  int dead = -1;         // the draft stick's dead zone and sensitivity when last shown
  int sens = -1;
};

}  // namespace orvek
