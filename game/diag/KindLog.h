#pragma once
// The failures and unknown values of what a server sends, logged and
// recorded once per kind: a kind is a short name the caller chooses ("shop
// row", "event row"), never a server value, and the kinds kept are bounded,
// so that however many bad rows a server sends the log holds one line each.
// The line quotes the failure cut to a length a log line can carry.
//
// UI thread only (one log per owner).

#include <cstddef>
#include <exception>
#include <string>
#include <unordered_set>
#include <utility>

#include "droid/data/io.h"

namespace orvek {

class KindLog {
 public:
  // The most kinds one log tells apart.
  static constexpr size_t kKinds = 256;
  // The longest failure text a line quotes, in UTF-16 units.
  static constexpr int kQuoted = 160;

  explicit KindLog(std::string tag) : tag_(std::move(tag)) {}

  // True the first time `kind` is seen, within the bound; past it one line
  // says that further kinds are not logged, and the answer is false.
  bool first(const std::string& kind);
  // Logs "kind skipped: " + the cut failure text and records the failure
  // under `stage` in the folder's failure log, the first time of the kind.
  void skipped(const droid::File& folder, const std::string& stage, const std::string& kind,
               const std::exception& failure);
  template <class Context>
  void skipped(Context* context, const std::string& stage, const std::string& kind,
               const std::exception& failure) {
    if (context != nullptr) skipped(droid::File(context->getFilesDir()), stage, kind, failure);
  }
  // Forgets every kind (a new session).
  void clear() {
    kinds_.clear();
    capped_ = false;
  }

 private:
  std::string tag_;
  std::unordered_set<std::string> kinds_;
  bool capped_ = false;
};

}  // namespace orvek
