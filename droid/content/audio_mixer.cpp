/*
 * Mixes the running voices into one stereo float buffer. The controlling calls and render() share
 * the voice table under one mutex, so a change takes effect between buffers, not within one.
 * Callers hold integer ids that join a slot with a generation; an id whose voice was destroyed no
 * longer matches its slot, and calls with it do nothing. A voice is created stopped, started,
 * advanced by render() until its passes are used up, and holds its slot until destroy().
 */
#include "droid/content/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace droid::detail {

namespace {
// Keeps ids within an int: the largest is (2^20 - 1) * 64 + 63 = 2^26 - 1.
constexpr int kGenerations = 1 << 20;
}

// Mono output averages the source channels: two channels with left 1 and right 0.5 give 0.375 for
// each. A mono source goes to the first two outputs. Otherwise source 0 feeds output 0 and source
// 1 feeds output 1, and further channels stay silent. Zero counts are taken as 1.
std::vector<float> outputMatrix(unsigned sourceChannels, unsigned outputChannels, float left,
                                float right) {
  const unsigned s = std::max(sourceChannels, 1u);
  const unsigned d = std::max(outputChannels, 1u);
  std::vector<float> m(static_cast<std::size_t>(s) * d, 0.0f);
  if (d == 1) {
    std::fill(m.begin(), m.end(), 0.5f * (left + right) / static_cast<float>(s));
  } else if (s == 1) {
    m[0] = left;
    m[1] = right;
  } else {
    m[0 * s + 0] = left;
    m[1 * s + 1] = right;
  }
  return m;
}

Mixer::Mixer() : voices_(kVoices) {}

// The caller must hold the mutex for as long as it uses the result. Id 67 is slot 3 (67 % 64) in
// generation 1 (67 / 64).
Mixer::Voice* Mixer::find(int voice) {
  if (voice < 0) return nullptr;
  Voice& v = voices_[static_cast<std::size_t>(voice % kVoices)];
  return v.used && v.generation == voice / kVoices ? &v : nullptr;
}

const Mixer::Voice* Mixer::find(int voice) const { return const_cast<Mixer*>(this)->find(voice); }

int Mixer::create(Samples samples, int channels, int sampleRate, int loopCount) {
  if (!samples || samples->empty() || channels < 1 || sampleRate < 1) return -1;
  if (samples->size() % static_cast<std::size_t>(channels) != 0) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  for (int slot = 0; slot < kVoices; ++slot) {
    Voice& v = voices_[static_cast<std::size_t>(slot)];
    if (v.used) continue;
    // Read before the slot is reset below, because the new id must differ from the one the slot
    // gave out last.
    int generation = (v.generation + 1) % kGenerations;
    v = Voice{};
    v.used = true;
    v.generation = generation;
    v.data = samples->data();
    v.frames = samples->size() / static_cast<std::size_t>(channels);
    v.channels = channels;
    v.sampleRate = sampleRate;
    // Source frames per output frame: 44100 Hz gives 0.91875, so the position moves a little less
    // than one frame each time.
    v.step = static_cast<double>(sampleRate) / kRate;
    v.loopsLeft = loopCount;
    v.gains = Gains{1, 0, 0, 1};
    v.keep = std::move(samples);
    return generation * kVoices + slot;
  }
  return -1;
}

void Mixer::destroy(int voice) {
  Samples released;  // freed here, after the lock, never by the callback
  std::lock_guard<std::mutex> lock(mutex_);
  if (Voice* v = find(voice)) {
    released = std::move(v->keep);
    int generation = v->generation;
    *v = Voice{};
    // The generation outlives the voice; without it the next create() would repeat an earlier id
    // and old holders would control the new voice.
    v->generation = generation;
  }
}

void Mixer::start(int voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Voice* v = find(voice)) v->running = true;
}

void Mixer::stop(int voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Voice* v = find(voice)) v->running = false;
}

void Mixer::setGains(int voice, const Gains& gains) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Voice* v = find(voice)) v->gains = gains;
}

void Mixer::setRatio(int voice, float ratio) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Voice* v = find(voice)) v->step = static_cast<double>(v->sampleRate) * ratio / kRate;
}

void Mixer::exitLoop(int voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Voice* v = find(voice)) v->loopsLeft = 0;
}

bool Mixer::finished(int voice) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Voice* v = find(voice);
  return !v || v->done;
}

void Mixer::renderVoice(Voice& v, float* out, int frames) {
  const int c = v.channels;
  const std::size_t n = v.frames;
  const bool stereo = c >= 2;
  constexpr float kScale = 1.0f / 32768.0f;
  for (int f = 0; f < frames; ++f) {
    std::size_t i = static_cast<std::size_t>(v.position);
    float frac = static_cast<float>(v.position - static_cast<double>(i));
    // The frame after the last is the first when another pass follows.
    std::size_t j = i + 1 < n ? i + 1 : (v.loopsLeft > 0 ? 0 : i);
    const std::int16_t* a = v.data + i * static_cast<std::size_t>(c);
    const std::int16_t* b = v.data + j * static_cast<std::size_t>(c);
    float s0 = (a[0] + (b[0] - a[0]) * frac) * kScale;
    float s1 = stereo ? (a[1] + (b[1] - a[1]) * frac) * kScale : 0.0f;
    out[2 * f] += v.gains[0] * s0 + v.gains[1] * s1;
    out[2 * f + 1] += v.gains[2] * s0 + v.gains[3] * s1;
    v.position += v.step;
    if (v.position >= static_cast<double>(n)) {
      // One step may cross several passes of a very short sample.
      double passes = std::floor(v.position / static_cast<double>(n));
      if (v.loopsLeft != kLoopInfinite) {
        // With 2 frames and a step of 5, position 0 moves to 5, which ends 2 passes. One loop left
        // is too few, so the voice is done; with three left, one remains and playing goes on at
        // position 1.
        if (passes > v.loopsLeft) {
          v.done = true;
          v.running = false;
          return;
        }
        v.loopsLeft -= static_cast<int>(passes);
      }
      v.position = std::fmod(v.position, static_cast<double>(n));
    }
  }
}

void Mixer::render(float* out, int frames) {
  if (frames <= 0) return;
  std::fill(out, out + static_cast<std::size_t>(frames) * kChannels, 0.0f);
  std::lock_guard<std::mutex> lock(mutex_);
  for (Voice& v : voices_) {
    if (v.used && v.running && !v.done) renderVoice(v, out, frames);
  }
  for (int i = 0; i < frames * kChannels; ++i) {
    // NaN is tested first because clamp would return it unchanged: its comparisons with the limits
    // are both false.
    out[i] = std::isnan(out[i]) ? 0.0f : std::clamp(out[i], -1.0f, 1.0f);
  }
}

}  // namespace droid::detail
