#pragma once
// Speech bubbles above actors: "global" and "local" chat above the player who
// sent it, "monster_say" combat events above the monster. Every utterance is
// shown once, wrapped into at most three lines of 26 characters, for 5000 ms
// from the time of the state that brought it. A "welcome" state (and the
// first state) only marks what it holds as seen. Thread-safe: `accept`,
// `speech` and `shown` take the store's lock (after the world view's scene
// lock).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class OverheadSpeech {
 public:
  static constexpr size_t MEMORY = 512;  // remembered utterance ids
  static constexpr int LINE = 26;        // characters per line
  static constexpr int MAX_LINES = 3;
  static constexpr int64_t LIFETIME = 5000;  // ms

  struct Speech {
    std::vector<std::string> lines;
    int64_t start = 0;
    // The speaker's key, as `speech` takes it.
    std::string key;

    // 0 before the start and from 5000 ms on; a 200 ms fade-in and a 250 ms
    // fade-out.
    double alpha(int64_t now) const;
  };

  void accept(const droid::JSONObject& state, bool welcome, int64_t now);
  // The bubble of a speaker while it is younger than 5000 ms; an older one
  // is dropped.
  std::shared_ptr<const Speech> speech(const std::string& key, int64_t now);

  // A bubble shown and the hash of its speaker's key.
  struct Shown {
    std::size_t hash = 0;
    std::shared_ptr<const Speech> speech;
  };
  // Every bubble younger than 5000 ms into `out`, by hash, which keeps its
  // room: a frame that looks for the bubbles of many speakers takes the lock
  // once and hashes each key once. The older ones are dropped.
  void shown(int64_t now, std::vector<Shown>& out);
  // The bubble of the speaker `key` among `shown`; null for none.
  static const Speech* find(const std::vector<Shown>& shown, const std::string& key);

  // The key of a player's chat: "id" + "/" + "characterId"; the second form
  // writes it into `out` (keeping its room).
  static std::string key(const droid::JSONObject& actor);
  static void key(const droid::JSONObject& actor, std::string& out);
  static std::vector<std::string> wrap(const std::string& text);
  // Characters, a surrogate pair counting one.
  static int length(const std::string& text);
  static bool spoken(const std::string& channel);

 private:
  bool remember(const std::string& id);

  std::deque<std::string> seenOrder;
  std::unordered_set<std::string> seen;
  std::unordered_map<std::string, std::shared_ptr<const Speech>> bubbles;
  bool primed = false;
  std::mutex mutex;
};

}  // namespace orvek
