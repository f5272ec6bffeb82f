/*
 * Holds at most one shown message and a line of waiting ones, and moves on only when called with
 * the current uptime. Both offer and current first retire a message whose time has run out, so
 * decisions rest on what is on screen at that moment. An offer may merge into an earlier receipt,
 * be refused as a repeat, take the screen or join the line. The merge helpers above the methods
 * work on JSON receipts and touch no queue state.
 */
#include "game/core/FeedbackQueue.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "game/common/Json.h"

namespace orvek {

namespace {

// The limit itself still counts as fresh: information offered at 1000 may be shown at 5000 but not
// at 5001.
bool stale(const FeedbackQueue::Entry& entry, int64_t now) {
  const int64_t age = now - entry.offeredAt;
  return age > (entry.error ? FeedbackQueue::ERROR_STALE_MS : FeedbackQueue::INFO_STALE_MS);
}

// A count read saturated into 0..INT_MAX.
long long counted(const droid::JSONObject& object, const char* key) {
  // With both operands held to this range, the sums made below fit easily in 64 bits before they
  // are cut back to INT_MAX.
  return std::clamp<long long>(object.optLong(key, 0), 0, INT_MAX);
}

// The text with its one run of digits taken out, and the number it read;
// false when the text holds no run or more than one.
bool oneNumber(const std::string& text, std::string& shape, long long& number) {
  size_t begin = text.find_first_of("0123456789");
  if (begin == std::string::npos) return false;
  size_t end = text.find_first_not_of("0123456789", begin);
  if (end == std::string::npos) end = text.size();
  // A second run, as in "1,200", gives no single number to add. The limit of nine digits keeps
  // stoll from overflowing.
  if (text.find_first_of("0123456789", end) != std::string::npos || end - begin > 9) return false;
  shape = text.substr(0, begin) + "#" + text.substr(end);
  number = std::stoll(text.substr(begin, end - begin));
  return true;
}

std::string mergedDetail(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  std::string shapeA, shapeB;
  long long numberA = 0, numberB = 0;
  if (oneNumber(a, shapeA, numberA) && oneNumber(b, shapeB, numberB) && shapeA == shapeB) {
    const size_t at = shapeA.find('#');
    return shapeA.substr(0, at) + std::to_string(std::min<long long>(numberA + numberB, INT_MAX)) +
           shapeA.substr(at + 1);
  }
  return a == b ? a : a + " \u00B7 " + b;
}

}  // namespace

droid::JSONObject FeedbackQueue::mergeReceipts(const droid::JSONObject& first,
                                               const droid::JSONObject& second) {
  droid::JSONObject out;
  out.put("title", first.optString("title"));
  std::vector<droid::JSONObject> items;
  long long more = counted(first, "more") + counted(second, "more");
  for (const droid::JSONObject* receipt : {&first, &second}) {
    for (const droid::JSONObject& item : Json::list(Json::array(*receipt, "items"))) {
      const std::string base = item.has("baseId") ? item.optString("baseId") : item.optString("id");
      // A count of 0 or 1 is shown as one item.
      const long long count = std::max(1LL, counted(item, "count"));
      const auto same = std::find_if(items.begin(), items.end(), [&](const droid::JSONObject& o) {
        return (o.has("baseId") ? o.optString("baseId") : o.optString("id")) == base;
      });
      if (same != items.end()) {
        // The first item seen keeps its fields and only its count grows: 2 and then 3 of one base
        // id give 5. The change lands on a copy, so the receipts passed in stay as they were.
        same->put("count",
                  std::min<long long>(std::max(1LL, counted(*same, "count")) + count, INT_MAX));
      } else if (static_cast<int>(items.size()) < RECEIPT_ITEMS) {
        droid::JSONObject copy = Json::copy(item);
        copy.put("count", count);
        items.push_back(copy);
      } else {
        // Each item entry that finds the list full adds one here, whatever its own count.
        more = std::min<long long>(more + 1, INT_MAX);
      }
    }
  }
  droid::JSONArray list;
  for (const droid::JSONObject& item : items) list.put(droid::Obj(item));
  out.put("items", droid::Obj(list));
  out.put("more", std::min<long long>(more, INT_MAX));
  const std::string detail = mergedDetail(first.optString("detail"), second.optString("detail"));
  if (!detail.empty()) out.put("detail", detail);
  return out;
}

bool FeedbackQueue::addToReceipt(const std::string& key, const droid::JSONObject& payload,
                                 int64_t now) {
  const auto joins = [&](const std::shared_ptr<Entry>& entry) {
    return entry && !entry->error && entry->key == key && entry->payload &&
           entry->payload.optString("title") == payload.optString("title");
  };
  // Errors are queued at the front, so the back holds the latest information if there is any. The
  // slot gets a new entry instead of a changed one because the activity redraws only when the
  // pointer differs.
  std::shared_ptr<Entry>* latest = !waiting.empty() ? &waiting.back() : &shown;
  if (!joins(*latest)) return false;
  *latest = std::make_shared<Entry>(key, (*latest)->text, false, now,
                                    mergeReceipts((*latest)->payload, payload));
  if (latest == &shown) shownUntil = now + duration(false);
  return true;
}

std::shared_ptr<FeedbackQueue::Entry> FeedbackQueue::current(int64_t now) {
  if (shown) {
    if (now < shownUntil) return shown;
    shown.reset();
  }
  while (!waiting.empty()) {
    std::shared_ptr<Entry> next = std::move(waiting.front());
    waiting.pop_front();
    // Age is checked when a message's turn comes, so one that waited too long behind others is
    // dropped unseen.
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
    // A refused repeat leaves the time alone, so a message offered every second passes again 3000
    // ms after its last accepted offer.
    if (now - found->offeredAt < REPEAT_MS) return false;
    found->offeredAt = now;
  } else {
    recent.push_back({key, now});
  }
  // A renewed key keeps its place, so the records dropped first are those inserted first, not
  // those used least recently.
  if (recent.size() > RECENT_LIMIT)
    recent.erase(recent.begin(), recent.begin() + static_cast<long>(recent.size() - RECENT_LIMIT));
  return true;
}

// Needs a waiting entry to remove; offer calls it only at the limit. The oldest information goes
// first.
void FeedbackQueue::evictOne() {
  auto info = std::find_if(waiting.begin(), waiting.end(),
                           [](const std::shared_ptr<Entry>& entry) { return !entry->error; });
  // All errors: the front one, which is the error queued last.
  waiting.erase(info != waiting.end() ? info : waiting.begin());
}

bool FeedbackQueue::offer(const std::string& text, bool error, bool force, int64_t now,
                          droid::JSONObject payload, bool news) {
  // Called for its effect: an expired message must leave the screen before the tests below look at
  // it.
  current(now);
  std::string key = (error ? "error:" : "info:") + text;
  if (!error && payload && addToReceipt(key, payload, now)) return true;
  // Forced messages and those with a payload skip the filter and leave no key in the repeat
  // memory.
  const bool filtered = !force && !payload;
  if (filtered && !admit(key, now)) return false;
  auto entry =
      std::make_shared<Entry>(std::move(key), text, error, now, std::move(payload), news && !error);

  if (!shown) {
    shownUntil = now + duration(error);
    shown = std::move(entry);
    return true;
  }
  // The information replaced here is dropped and does not return to the line.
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
