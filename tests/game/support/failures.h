#pragma once
// The failures the real activity has recorded, as a test counts them.

#include <string>

#include "droid/data/io.h"
#include "game/core/MainActivity.h"
#include "game/diag/FailureLog.h"

namespace orvek::test {

// How many recorded failures mention `text`, each with its count.
inline int recordedFailures(MainActivity& activity, const std::string& text) {
  int n = 0;
  for (const droid::JSONObject& f :
       FailureLog::read(droid::File(activity.getFilesDir(), FailureLog::FILE))) {
    if (f.toString().find(text) != std::string::npos) n += f.optInt("count", 1);
  }
  return n;
}

}  // namespace orvek::test
