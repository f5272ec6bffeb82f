#pragma once
// The open inventory window as the drag roads of other areas see it: whether
// a screen point lies on it, and the move target there. The inventory window
// implements it; the activity hands out the stand-alone one while it is
// open. UI thread.

#include "droid/data/json.h"

namespace orvek {

class InventoryTargets {
 public:
  virtual ~InventoryTargets() = default;

  // The window is on screen and holds the screen point.
  virtual bool holdsPoint(float x, float y) const = 0;
  // The move target under the point: the bag cell there, else the bag of
  // the up button or the main bag on the worn bag's slot; an empty handle
  // elsewhere.
  virtual droid::JSONObject targetAt(float x, float y) = 0;
};

}  // namespace orvek
