#pragma once
// The game's short sound effects ("cues"): every cue of the packaged metadata
// "orvek-audio.json" is loaded into one sound pool when the game is built;
// cues play by name or as the sound policy derives them from each state. At
// most 12 plays count as sounding and at most 12 requests wait for their
// sample to load. A load or playback failure is thrown by the next state,
// once per player (one is built for each entry into the world): after that
// the states play nothing, so that a broken sample does not fail every
// later state, while named cues still sound.
// The effects volume and the mute switch live in the activity's preferences.
// UI thread only.

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "droid/content/preferences.h"
#include "droid/data/io.h"
#include "droid/data/json.h"

namespace droid {
class AssetManager;
class SoundPool;
}  // namespace droid

namespace orvek {

class NativeSoundPolicy;

class NativeAudio {
 public:
  static constexpr int kStreams = 12;

  struct Cue {
    int32_t sampleId = 0;
    float volume = 1.0f;
    int64_t durationMs = 1;
    bool loaded = false;
  };
  struct ActiveStream {
    int32_t streamId;
    float volume;
    int64_t untilMs;
  };

  // Loads the metadata and every sample; throws on any inconsistency (and is
  // then closed, its pool released). A stored volume or mute switch of
  // another type is recorded in the failure log of `folder` and reset.
  NativeAudio(droid::AssetManager& assets, droid::SharedPreferences preferences,
              const droid::File& folder);
  ~NativeAudio();
  NativeAudio(const NativeAudio&) = delete;
  NativeAudio& operator=(const NativeAudio&) = delete;

  void accept(const droid::JSONObject& state, bool welcome);
  void sound(const std::string& name);
  void setVolume(double volume);
  void toggle();
  void pause();
  void resume();
  void close();
  void refreshVolume();
  void play(Cue* cue, long long now);

  droid::SharedPreferences preferences;
  std::shared_ptr<NativeSoundPolicy> policy;
  std::shared_ptr<droid::SoundPool> pool;
  std::unordered_map<std::string, std::shared_ptr<Cue>> cues;
  std::unordered_map<int, std::shared_ptr<Cue>> cuesBySample;
  std::vector<Cue*> waiting;
  std::vector<ActiveStream> active;
  double volume = 1.0;
  bool muted = false;
  bool paused = false;
  bool closed = false;
  // Set once a failure was thrown: the states play nothing any more.
  bool silent = false;
  std::exception_ptr failure;
  std::shared_ptr<std::atomic<bool>> alive;

 private:
  void loaded(int sampleId, int status);
  // Steps of `sound` that apply to each requested name.
  void request(const std::string& name);
  void releasePool();
  void pruneActive(long long now);
};

}  // namespace orvek
