#pragma once
// The states the game connection has handed over that the UI thread has not
// taken yet, in arrival order and bounded whatever the UI thread's pace. At
// most MAX_FULL of them keep their snapshot: when another arrives, the oldest
// full one gives up its snapshot and its frame's "state" (the newer snapshots
// hold everything it said of the world) and stays as a thin entry, so that
// its reply, error and interaction still reach the player; a welcome it
// carried passes to the next full entry. At most MAX_THIN thin entries are
// kept; past that the oldest go. Thread-safe.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "droid/data/json.h"

namespace orvek {

class StateQueue {
 public:
  static constexpr size_t MAX_FULL = 3;
  static constexpr size_t MAX_THIN = 32;

  struct Entry {
    // Null on a thin entry.
    droid::JSONObject snapshot;
    droid::JSONObject message;
    int64_t receivedAt = 0;
    int64_t receivedMs = 0;
    // The frame's "welcome", or one of a thin entry before it.
    bool welcome = false;
    bool thin() const { return !snapshot; }
  };

  // Queues a state; true when the queue was empty, so that the caller posts
  // the one taker.
  bool push(droid::JSONObject snapshot, droid::JSONObject message, int64_t receivedAt,
            int64_t receivedMs);
  // The oldest entry, and whether more are waiting after it.
  std::optional<Entry> pop(bool& more);
  void clear();

  size_t size() const;
  // Thin entries let go of since the last call.
  size_t takeDropped();

 private:
  mutable std::mutex lock_;
  std::deque<Entry> entries_;
  size_t full_ = 0;
  size_t thin_ = 0;
  size_t dropped_ = 0;
};

}  // namespace orvek
