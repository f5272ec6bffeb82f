#pragma once
// Which sound cues to play: names cues for the combat events, effects and
// private messages of each presented state (each once, however many states
// repeat it), for a confirmed action and for a feedback event. Playing,
// volume and limits belong to the cue player. UI thread only.

#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class NativeSoundPolicy {
 public:
  static constexpr size_t kRemembered = 4096;

  // Keeps the metadata's "casts" and "runes" tables.
  explicit NativeSoundPolicy(const droid::JSONObject& metadata);

  // The cues of one state in order; every key met is recorded. A welcome
  // state records what it holds and sounds nothing.
  std::vector<std::string> accept(const droid::JSONObject& state, bool welcome);
  // True (and recorded) the first time a key is met.
  bool first(const std::string& key);
  // The cue of one combat event, "" for none.
  std::string combat(const droid::JSONObject& event, const droid::JSONObject& player);

  static std::string command(const std::string& type);
  static std::string feedback(const droid::JSONObject& event, const droid::JSONObject& feedback);

  droid::JSONObject casts;
  droid::JSONObject runes;
  // The keys met, oldest first (at most kRemembered), and the same keys
  // hashed for the lookup.
  std::deque<std::string> seenKeys;
  std::unordered_set<std::string> seenIndex;
};

}  // namespace orvek
