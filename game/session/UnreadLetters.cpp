#include "game/session/UnreadLetters.h"

#include <algorithm>

namespace orvek {

void UnreadLetters::told(long long count) {
  count_ = static_cast<int>(std::clamp<long long>(count, 0, kMost));
}

void UnreadLetters::arrived() { count_ = std::min(count_ + 1, kMost); }

void UnreadLetters::read() { count_ = std::max(count_ - 1, 0); }

void UnreadLetters::inbox(const std::vector<droid::JSONObject>& letters) {
  long long unread = 0;
  for (const droid::JSONObject& letter : letters) {
    if (!letter.optBoolean("read", false)) ++unread;
  }
  told(unread);
}

}  // namespace orvek
