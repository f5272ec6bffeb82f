/*
 * Hands states from the receiving side to a single taker under one lock. push appends an entry and
 * thins or drops old ones to keep the bounds, pop takes from the front, and the counters full_ and
 * thin_ are changed along with the deque so that together they equal its length.
 */
#include "game/net/StateQueue.h"

#include <utility>

namespace orvek {

namespace {

// The frame without its "state": the members the hand-out reads of a frame
// beside its snapshot.
droid::JSONObject withoutState(const droid::JSONObject& message) {
  droid::JSONObject out;
  if (!message) return out;
  for (const std::string& key : message.keys()) {
    if (key != "state") out.put(key, message.opt(key));
  }
  return out;
}

}  // namespace

bool StateQueue::push(droid::JSONObject snapshot, droid::JSONObject message, int64_t receivedAt,
                      int64_t receivedMs) {
  if (!snapshot) return false;
  Entry entry;
  // Read before message is moved into the entry below.
  entry.welcome = message && message.optBoolean("welcome", false);
  entry.snapshot = std::move(snapshot);
  entry.message = std::move(message);
  entry.receivedAt = receivedAt;
  entry.receivedMs = receivedMs;
  std::lock_guard<std::mutex> hold(lock_);
  const bool wasEmpty = entries_.empty();
  ++full_;
  entries_.push_back(std::move(entry));
  if (full_ > MAX_FULL) {
    // The oldest full entry thins; a later full one takes its welcome.
    auto oldest = entries_.begin();
    while (oldest->thin()) ++oldest;
    // At least MAX_FULL + 1 = 4 full entries are queued here, the new one among them, so both
    // searches end inside the deque. With A, B, C and D full, A thins and B takes its welcome.
    auto next = oldest + 1;
    while (next->thin()) ++next;
    next->welcome = next->welcome || oldest->welcome;
    oldest->welcome = false;
    oldest->snapshot = droid::JSONObject(nullptr);
    oldest->message = withoutState(oldest->message);
    --full_;
    ++thin_;
  }
  while (thin_ > MAX_THIN) {
    auto oldest = entries_.begin();
    while (!oldest->thin()) ++oldest;
    entries_.erase(oldest);
    --thin_;
    ++dropped_;
  }
  return wasEmpty;
}

std::optional<StateQueue::Entry> StateQueue::pop(bool& more) {
  std::lock_guard<std::mutex> hold(lock_);
  more = false;
  if (entries_.empty()) return std::nullopt;
  Entry entry = std::move(entries_.front());
  entries_.pop_front();
  if (entry.thin()) {
    --thin_;
  } else {
    --full_;
  }
  more = !entries_.empty();
  return entry;
}

void StateQueue::clear() {
  std::lock_guard<std::mutex> hold(lock_);
  entries_.clear();
  full_ = 0;
  thin_ = 0;
}

size_t StateQueue::size() const {
  std::lock_guard<std::mutex> hold(lock_);
  return entries_.size();
}

size_t StateQueue::takeDropped() {
  std::lock_guard<std::mutex> hold(lock_);
  // Reading resets the count, so a dropped entry is reported once.
  return std::exchange(dropped_, 0);
}

}  // namespace orvek
