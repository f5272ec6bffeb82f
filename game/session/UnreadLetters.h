#pragma once
// The letters of the inbox the player has not read yet, as far as the client
// knows: the inbox as the server last sent it, then what the world told of
// since (how many wait at entry, each letter that arrives) and each letter
// read. The HUD marks the mail with it. UI thread only.
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class UnreadLetters {
 public:
  // Most letters counted; the mark shows "9+" long before.
  static constexpr int kMost = 999;

  // The world told how many letters wait.
  void told(long long count);
  // The world told of one letter that arrived.
  void arrived();
  // One unread letter was read.
  void read();
  // The inbox as the server sent it: its letters whose "read" is false.
  void inbox(const std::vector<droid::JSONObject>& letters);
  // A new connection: none known until the world tells.
  void reset() { count_ = 0; }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

}  // namespace orvek
