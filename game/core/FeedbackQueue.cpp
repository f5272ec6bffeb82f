#include "game/core/FeedbackQueue.h"

#include <algorithm>

namespace orvek {

namespace {

bool stale(const FeedbackQueue::Entry& entry, int64_t now) {
  const int64_t age = now - entry.offeredAt;
  return age > (entry.error ? FeedbackQueue::ERROR_STALE_MS : FeedbackQueue::INFO_STALE_MS);
}

}  // namespace

std::shared_ptr<FeedbackQueue::Entry> FeedbackQueue::current(int64_t now) {
  if (shown) {
    if (now < shownUntil) return shown;
    shown.reset();
  }
  while (!waiting.empty()) {
    std::shared_ptr<Entry> next = std::move(waiting.front());
    waiting.pop_front();
    if (stale(*next, now)) continue;
    shownUntil = now + duration(next->error);
    shown = std::move(next);
    return shown;
  }
  return nullptr;
}

bool FeedbackQueue::admit(const std::string& key, int64_t now) {
  if (shown && shown->key == key) return false;
  for (const auto& entry : waiting)
    if (entry->key == key) return false;
  auto found = std::find_if(recent.begin(), recent.end(),
                            [&](const RecentKey& record) { return record.key == key; });
  if (found != recent.end()) {
    if (now - found->offeredAt < REPEAT_MS) return false;
    found->offeredAt = now;
  } else {
    recent.push_back({key, now});
  }
  if (recent.size() > RECENT_LIMIT)
    recent.erase(recent.begin(), recent.begin() + static_cast<long>(recent.size() - RECENT_LIMIT));
  return true;
}

void FeedbackQueue::evictOne() {
  auto info = std::find_if(waiting.begin(), waiting.end(),
                           [](const std::shared_ptr<Entry>& entry) { return !entry->error; });
  // All errors: the front one, which is the error queued last.
  waiting.erase(info != waiting.end() ? info : waiting.begin());
}

bool FeedbackQueue::offer(const std::string& text, bool error, bool force, int64_t now,
                          droid::JSONObject payload, bool news) {
  current(now);
  std::string key = (error ? "error:" : "info:") + text;
  const bool filtered = !force && !payload;
  if (filtered && !admit(key, now)) return false;
  auto entry =
      std::make_shared<Entry>(std::move(key), text, error, now, std::move(payload), news && !error);

  if (!shown) {
    shownUntil = now + duration(error);
    shown = std::move(entry);
    return true;
  }
  if (error && !shown->error) {
    shownUntil = now + duration(true);
    shown = std::move(entry);
    return true;
  }
  if (waiting.size() >= WAITING_LIMIT) evictOne();
  if (error) {
    waiting.push_front(std::move(entry));
  } else {
    waiting.push_back(std::move(entry));
  }
  return true;
}

void FeedbackQueue::clear() {
  shown.reset();
  shownUntil = 0;
  waiting.clear();
  recent.clear();
}

}  // namespace orvek
