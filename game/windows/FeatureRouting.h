#pragma once
// Where a state message's "feature" member goes: the hunting contracts, a
// window laid out by the server, the skin boxes, the ranking board or the
// mail. Every routed message but a "hunts" one becomes the activity's last
// feature message, from which the hub builds the same window again after a
// change of screen size. UI thread only.
#include <cstdint>

#include "droid/data/json.h"

namespace orvek {

class CommandContext;
class NativeHunts;

class FeatureRouting {
 public:
  FeatureRouting() = delete;

  // Routes one feature message: "hunts" → the hunts model with "data"
  // (not stored); else stored, then a "layout" (taken strictly: one that
  // is no object throws JSONException) → the layout window; "vaza" or
  // "skinBoxes" → the skin boxes with "data"; "ranking" → the ranking
  // board, whose section starts again at 0 unless the ranking window is
  // the open one; "mail" → the mail window with the whole message; any
  // other view opens nothing. What a target throws passes to the caller.
  static void feature(CommandContext* activity, NativeHunts& hunts, int32_t& rankingSection,
                      const droid::JSONObject& message);
};

}  // namespace orvek
