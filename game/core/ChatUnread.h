#pragma once
// Chat messages the player has not seen yet: one total for the chat button's
// badge and one count per chat tab. Each message counts once by its id; the
// player's own messages and whatever the chat popover shows at the time are
// not counted. The first state after a reset only records what it holds, so
// a reconnection does not count the history again. UI thread only.

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "droid/data/json.h"

namespace orvek {

class ChatUnread {
 public:
  static constexpr size_t kRemembered = 500;
  // The most channels with a count of their own; a message of a further
  // channel counts only in the total.
  static constexpr size_t kCountedTabs = 64;

  // Takes in a presented state; `openTab` is the tab the chat popover shows
  // (empty while it is closed). Returns the new total.
  int accept(const droid::JSONObject& state, const std::optional<std::string>& openTab);
  // The tab's messages count as read ("all": every tab).
  void shown(const std::string& name);
  int tab(const std::string& name) const;
  // The message's tab: its "channel", "local" belonging to "all".
  static std::string tabOf(const droid::JSONObject& message);
  void reset();
  void clear() { total = 0; }
  int count() const { return total; }

  // The ids taken in, oldest first, and the same ids for the look-up.
  std::deque<std::string> seenIds;
  std::unordered_set<std::string> seen;
  std::unordered_map<std::string, int> tabCounts;
  bool primed = false;
  int total = 0;
};

}  // namespace orvek
