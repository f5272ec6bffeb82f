/*
 * Compares the messages of a presented state with the ids remembered from earlier ones and counts
 * what is new. `accept` does this work and calls `shown` for the open tab, which takes counts away
 * again. Both share the remembered ids, the counts and `primed`, which `reset` returns to their
 * start.
 */
#include "game/core/ChatUnread.h"

#include "game/common/Json.h"

namespace orvek {

namespace {

// One more unread message of the tab, unless it would be a channel past the
// bound.
void countTab(std::unordered_map<std::string, int>& counts, const std::string& name) {
  const auto found = counts.find(name);
  if (found != counts.end())
    ++found->second;
  else if (counts.size() < ChatUnread::kCountedTabs)
    counts.emplace(name, 1);
}

}  // namespace

int ChatUnread::accept(const droid::JSONObject& state, const std::optional<std::string>& openTab) {
  const droid::JSONObject social = Json::object(state, "social");
  const std::string self = Json::text(social, "selfId");
  for (const droid::JSONObject& message : Json::list(Json::array(social, "messages"))) {
    std::string id = Json::text(message, "id");
    // The id is remembered before history and own messages are skipped, so neither counts when a
    // later state repeats it.
    if (id.empty() || !seen.insert(id).second) continue;
    seenIds.push_back(std::move(id));
    if (!primed || Json::text(message, "senderId") == self) continue;
    const std::string tabName = tabOf(message);
    if (openTab) {
      // With "all" open nothing is counted; with another tab open, the remaining tabs still gain.
      if (*openTab != "all" && *openTab != tabName) countTab(tabCounts, tabName);
    } else {
      ++total;
      countTab(tabCounts, tabName);
    }
  }
  // Both containers drop the same ids: with 503 held, the three oldest go.
  while (seenIds.size() > kRemembered) {
    seen.erase(seenIds.front());
    seenIds.pop_front();
  }
  primed = true;
  if (openTab) {
    total = 0;
    shown(*openTab);
  }
  return total;
}

void ChatUnread::shown(const std::string& name) {
  if (name == "all") {
    tabCounts.clear();
  } else {
    tabCounts.erase(name);
  }
}

int ChatUnread::tab(const std::string& name) const {
  const auto found = tabCounts.find(name);
  return found == tabCounts.end() ? 0 : found->second;
}

std::string ChatUnread::tabOf(const droid::JSONObject& message) {
  std::string channel = Json::text(message, "channel");
  return channel == "local" ? std::string("all") : channel;
}

void ChatUnread::reset() {
  seenIds.clear();
  seen.clear();
  tabCounts.clear();
  primed = false;
  total = 0;
}

}  // namespace orvek
