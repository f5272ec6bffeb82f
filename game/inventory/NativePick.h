#pragma once
// The command row of a multi-select ("pick") mode on a reference-layout
// window: outside the mode one button that starts it, inside a cancel
// button and a confirm button whose look says whether anything is marked.
// It fills the two gaps of the window's pager row, between the previous-page
// arrow, the page label and the next-page arrow. Stateless: the caller owns
// the mode and the marks and builds the bar at every render. UI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "droid/content/looper.h"
#include "droid/data/json.h"

namespace orvek {

class GameContext;
class ReferenceWindow;

class NativePick {
 public:
  // The left gap and the right gap of the pager {"prev", "next", "label":
  // {"rect"}} boxes, each x, y, width and height in design pixels.
  // IllegalStateException "Reference UI layout is missing: <key>".
  static std::vector<std::vector<float>> rects(const droid::JSONObject& pager);
  // Adds the bar's buttons to the window, tagged tagPrefix + ".pick.start",
  // ".pick.cancel" and ".pick.confirm".
  static void bar(GameContext* activity, ReferenceWindow& window, const droid::JSONObject& pager,
                  bool picking, int32_t count, const std::string& startText,
                  const std::string& confirmText, const std::string& tagPrefix,
                  droid::Runnable onStart, droid::Runnable onCancel, droid::Runnable onConfirm);
};

}  // namespace orvek
