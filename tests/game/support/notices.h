#pragma once
// The notices the real activity offers, as a test reads them: the looper runs
// what is due, the last notice's "error:" or "info:" key and text is taken and
// the feedback queue is emptied for the next look.

#include <string>

#include "droid/content/looper.h"
#include "droid/lang/system.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"

namespace orvek::test {

// The last notice offered since the previous call, "" for none.
inline std::string takeNotice(MainActivity& activity) {
  droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
  const auto& recent = MainActivityProbe::feedback(activity)->recent;
  std::string out = recent.empty() ? "" : recent.back().key;
  activity.clearFeedback();
  return out;
}

}  // namespace orvek::test
