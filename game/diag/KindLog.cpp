/*
 * Lets the first failure of a kind through to the log line and the failure log and drops its
 * repeats; `skipped` asks `first` before it does anything else.
 */
#include "game/diag/KindLog.h"

#include "droid/lang/system.h"
#include "game/common/PlainText.h"
#include "game/diag/FailureLog.h"

namespace orvek {

bool KindLog::first(const std::string& kind) {
  if (kinds_.count(kind)) return false;
  // Repeats have returned above, so only a 257th distinct kind gets here and brings the notice.
  if (kinds_.size() >= kKinds) {
    if (!capped_) droid::Log::w(tag_, "Further kinds of failure are not logged.");
    capped_ = true;
    return false;
  }
  kinds_.insert(kind);
  return true;
}

void KindLog::skipped(const droid::File& folder, const std::string& stage, const std::string& kind,
                      const std::exception& failure) {
  if (!first(kind)) return;
  droid::Log::w(tag_, kind + " skipped: " + plaintext::cut(failure.what(), kQuoted));
  FailureLog::record(folder, stage, failure);
}

}  // namespace orvek
