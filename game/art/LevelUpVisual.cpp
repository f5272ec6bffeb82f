/*
 * Gives each key a queue of banners with fixed start times, so what shows is worked out from the
 * time passed in and no timer is needed. Finished entries are dropped whenever a key is added to
 * or asked about, and expire() does the same for keys nobody asks about.
 */
#include "game/art/LevelUpVisual.h"

#include <iterator>

namespace orvek {

namespace {

constexpr long long kDuration = 800;

// A banner that starts at 1000 still counts at 1799 and goes at 1800.
void dropFinished(std::deque<LevelUpVisual::Entry>& queue, long long now) {
  while (!queue.empty() && queue.front().start + kDuration - 1 < now) queue.pop_front();
}

}  // namespace

// Banners added at 1000 and 1200 start at 1000 and 1800. Only the pointer is stored, so the banner
// must outlive its entry.
void LevelUpVisual::add(const std::string& key, long long now, const Banner* banner) {
  std::deque<Entry>& queue = queues_[key];
  dropFinished(queue, now);
  long long start = now;
  if (!queue.empty() && queue.back().start + kDuration > now)
    start = queue.back().start + kDuration;
  queue.push_back({start, banner});
}

bool LevelUpVisual::addSkill(const std::string& key, long long now, const std::string& skill) {
  // Iterating by reference matters: the queue keeps a pointer into SKILLS, and a copy would end
  // with the loop.
  for (const Skill& entry : SKILLS) {
    if (entry.skill == skill) {
      add(key, now, &entry.banner);
      return true;
    }
  }
  return false;
}

const LevelUpVisual::Entry* LevelUpVisual::current(const std::string& key, long long now) {
  const auto found = queues_.find(key);
  if (found == queues_.end()) return nullptr;
  dropFinished(found->second, now);
  if (found->second.empty()) {
    // Removing the emptied key lets empty() become true again.
    queues_.erase(found);
    return nullptr;
  }
  const Entry& front = found->second.front();
  return front.start > now ? nullptr : &front;
}

int LevelUpVisual::frame(const std::string& key, long long now) {
  const Entry* entry = current(key, now);
  // The entry lasts 800 ms, so the result stays within 0 to 7; 250 ms in gives 2.
  return entry ? static_cast<int>((now - entry->start) / 100) : -1;
}

const LevelUpVisual::Banner* LevelUpVisual::banner(const std::string& key, long long now) {
  const Entry* entry = current(key, now);
  return entry ? entry->banner : nullptr;
}

void LevelUpVisual::expire(long long now) {
  for (auto it = queues_.begin(); it != queues_.end();) {
    dropFinished(it->second, now);
    it = it->second.empty() ? queues_.erase(it) : std::next(it);
  }
}

}  // namespace orvek
