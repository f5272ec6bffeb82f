/*
 * Loads the cues into a sound pool and plays them. A name from `sound` or from the policy goes
 * through `request`, which plays a loaded cue at once and otherwise leaves it in `waiting` until
 * `loaded` is told that its sample is ready. Failures in `loaded` and `play` are only stored, and
 * the next `accept` throws them. `active` holds the streams believed to be sounding, which limits
 * new plays and lets volume changes and `pause` reach them.
 */
#include "game/audio/NativeAudio.h"

#include <algorithm>
#include <cmath>

#include "droid/content/assets.h"
#include "droid/content/soundpool.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/lang/unicode.h"
#include "game/audio/NativeSoundPolicy.h"
#include "game/diag/StoredSetting.h"
#include "game/net/Api.h"

namespace orvek {

namespace {

constexpr int kMetadataLimit = 65536;
constexpr int kUsageGame = 14;
constexpr int kContentSonification = 4;

constexpr const char* kTag = "NativeAudio";

bool validVolume(double v) { return std::isfinite(v) && v >= 0 && v <= 1; }

}  // namespace

NativeAudio::NativeAudio(droid::AssetManager& assets, droid::SharedPreferences prefs,
                         const droid::File& folder)
    : preferences(std::move(prefs)), alive(std::make_shared<std::atomic<bool>>(true)) {
  // A bad stored volume is put back to full rather than keeping the
  // player out of the world; one of another type is also recorded.
  volume = StoredSetting::decimal(folder, preferences, "effectsVolume", 1.0f);
  if (!validVolume(volume)) {
    droid::Log::w(kTag, "Invalid saved effects volume; reset to 1.0");
    volume = 1.0;
    preferences.edit().putFloat("effectsVolume", 1.0f).apply();
  }
  muted = StoredSetting::flag(folder, preferences, "effectsMuted", false);

  const std::vector<uint8_t> bytes = Api::read(assets.open("orvek-audio.json"), kMetadataLimit);
  const droid::JSONObject metadata(droid::jstr::fromUtf8Bytes(bytes));
  policy = std::make_shared<NativeSoundPolicy>(metadata);
  pool = droid::SoundPool::Builder()
             .setMaxStreams(kStreams)
             .setAudioAttributes(kUsageGame, kContentSonification)
             .build();
  // The listener may be called after this player is gone: it holds the flag
  // alive and reads it first.
  std::atomic<bool>* flag = alive.get();
  std::shared_ptr<std::atomic<bool>> keep = alive;
  // Set before the first `load`, so that no completion is missed.
  pool->setOnLoadCompleteListener([this, flag, keep](droid::SoundPool*, int sampleId, int status) {
    if (!flag->load()) return;
    loaded(sampleId, status);
  });

  try {
    const droid::JSONObject durations = metadata.getJSONObject("durations");
    for (const std::string& name : durations.keys()) {
      auto cue = std::make_shared<Cue>();
      cue->durationMs = durations.getLong(name);
      // The duration decides how long a play counts as sounding, so it must be positive.
      if (cue->durationMs < 1) {
        throw droid::IllegalStateException("Invalid combat audio metadata: " + name);
      }
      const std::string path = "orvek-cues/" + name + ".ogg";
      if (!assets.exists(path)) throw droid::FileNotFoundException(path);
      cue->sampleId = pool->load(assets.absolutePath(path), 1);
      if (cue->sampleId == 0) {
        throw droid::IllegalStateException("Combat audio sample could not be loaded: " + name);
      }
      cues[name] = cue;
      // Both maps share the cue. `waiting` holds bare pointers to it, which stay good because no
      // method here removes a cue from the maps.
      cuesBySample[cue->sampleId] = cue;
    }
  } catch (...) {
    // The destructor does not run when a constructor throws, so the flag and the pool are dealt
    // with here.
    closed = true;
    alive->store(false);
    releasePool();
    throw;
  }
}

NativeAudio::~NativeAudio() {
  // The flag goes down before the pool is released, so a late listener call returns without
  // touching this player.
  alive->exchange(false);
  close();
}

void NativeAudio::releasePool() {
  if (pool) pool->release();
}

void NativeAudio::loaded(int sampleId, int status) {
  if (closed) return;
  const auto found = cuesBySample.find(sampleId);
  if (found == cuesBySample.end() || status != 0) {
    failure = std::make_exception_ptr(
        droid::IllegalStateException("Combat audio sample could not be decoded"));
    return;
  }
  Cue* cue = found->second.get();
  cue->loaded = true;
  std::vector<Cue*> rest;
  int plays = 0;
  // A cue requested twice while loading is counted twice and played twice; requests for other cues
  // keep their order.
  for (Cue* entry : waiting) {
    if (entry == cue) {
      ++plays;
    } else {
      rest.push_back(entry);
    }
  }
  waiting = std::move(rest);
  if (paused || muted) return;
  for (int i = 0; i < plays; ++i) play(cue, droid::SystemClock::uptimeMillis());
}

void NativeAudio::request(const std::string& name) {
  if (name.empty() || closed || paused || muted) return;
  if (volume == 0) return;
  const auto found = cues.find(name);
  // Reached only when sound is on: while muted, paused or at volume 0, an undefined name passes
  // without an exception.
  if (found == cues.end()) throw droid::IllegalStateException("Undefined combat sound: " + name);
  Cue* cue = found->second.get();
  if (cue->loaded) {
    // With 12 requests already waiting, a further one is dropped.
    play(cue, droid::SystemClock::uptimeMillis());
  } else if (waiting.size() < static_cast<size_t>(kStreams)) {
    waiting.push_back(cue);
  }
}

void NativeAudio::sound(const std::string& name) { request(name); }

void NativeAudio::accept(const droid::JSONObject& state, bool welcome) {
  if (closed) throw droid::IllegalStateException("Combat audio is closed");
  // `failure` stays set after it was thrown; `silent` is what keeps it from being thrown again.
  if (failure && !silent) {
    silent = true;
    waiting.clear();
    std::rethrow_exception(failure);
  }
  const std::vector<std::string> names = policy->accept(state, welcome);
  if (silent) return;
  for (const std::string& name : names) request(name);
}

// The pool does not report here when a stream ends, so the end is reckoned from the cue's
// duration. A stream whose time is exactly `now` is over.
void NativeAudio::pruneActive(long long now) {
  active.erase(std::remove_if(active.begin(), active.end(),
                              [now](const ActiveStream& s) { return s.untilMs <= now; }),
               active.end());
}

void NativeAudio::play(Cue* cue, long long now) {
  pruneActive(now);
  // With 12 streams still counted, the play is dropped, not put off.
  if (active.size() >= static_cast<size_t>(kStreams)) return;
  const float v = static_cast<float>(static_cast<double>(cue->volume) * volume);
  const int stream = pool->play(cue->sampleId, v, v, 1, 0, 1.0f);
  // The pool returns stream 0 when it could not play.
  if (stream == 0) {
    failure = std::make_exception_ptr(droid::IllegalStateException("Combat audio playback failed"));
    return;
  }
  active.push_back({stream, cue->volume, now + cue->durationMs});
}

void NativeAudio::refreshVolume() {
  if (closed) return;
  pruneActive(droid::SystemClock::uptimeMillis());
  for (const ActiveStream& s : active) {
    // Muted streams run on at volume 0, so unmuting before they end makes them audible again.
    // `s.volume` is the cue's own volume without the player's setting, so repeated changes do not
    // multiply up.
    const float v = muted ? 0.0f : static_cast<float>(static_cast<double>(s.volume) * volume);
    pool->setVolume(s.streamId, v, v);
  }
}

void NativeAudio::setVolume(double v) {
  if (!validVolume(v)) throw droid::IllegalArgumentException("Invalid effects volume");
  volume = v;
  preferences.edit().putFloat("effectsVolume", static_cast<float>(v)).apply();
  refreshVolume();
}

void NativeAudio::toggle() {
  muted = !muted;
  preferences.edit().putBoolean("effectsMuted", muted).apply();
  // Cues still waiting for their sample are forgotten, so they do not sound after a later switch
  // back.
  waiting.clear();
  refreshVolume();
}

void NativeAudio::pause() {
  if (closed) return;
  paused = true;
  waiting.clear();
  // Stopped for good: `resume` only lets new requests through.
  for (const ActiveStream& s : active) pool->stop(s.streamId);
  active.clear();
}

void NativeAudio::resume() {
  if (!closed) paused = false;
}

void NativeAudio::close() {
  // Makes a second call harmless, such as the destructor's after an explicit `close`.
  if (closed) return;
  closed = true;
  waiting.clear();
  active.clear();
  releasePool();
}

}  // namespace orvek
