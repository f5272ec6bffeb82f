#pragma once
// The software mixer behind every sound pool: a fixed set of voices, each
// playing shared 16-bit samples with a 2x2 gain matrix, a loop count and a
// frequency ratio, mixed into 48 kHz float stereo. render() is what the audio
// device's callback calls; it never allocates or frees.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace droid::detail {

class Mixer {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kChannels = 2;
  static constexpr int kVoices = 64;
  static constexpr int kLoopInfinite = 255;

  // Gains from source channel s to output channel d at [d * 2 + s].
  using Gains = std::array<float, 4>;
  using Samples = std::shared_ptr<const std::vector<std::int16_t>>;

  Mixer();

  // A stopped voice over the samples, or -1 when every voice is taken or the
  // samples are not whole frames. loopCount: extra passes, 255 for endless.
  int create(Samples samples, int channels, int sampleRate, int loopCount);
  void destroy(int voice);
  void start(int voice);
  void stop(int voice);
  void setGains(int voice, const Gains& gains);
  void setRatio(int voice, float ratio);
  // Makes the current pass the last one.
  void exitLoop(int voice);
  // True once the voice has played all its passes (or the id is stale).
  bool finished(int voice) const;

  // Mixes `frames` stereo frames into out (overwritten).
  void render(float* out, int frames);

 private:
  struct Voice {
    bool used = false;
    bool running = false;
    bool done = false;
    int generation = 0;
    const std::int16_t* data = nullptr;
    std::size_t frames = 0;
    int channels = 0;
    int sampleRate = 0;
    double position = 0;
    double step = 1;
    int loopsLeft = 0;
    Gains gains{};
    Samples keep;  // touched only by the controlling thread
  };
  Voice* find(int voice);
  const Voice* find(int voice) const;
  void renderVoice(Voice& v, float* out, int frames);

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
};

// The output matrix for a source of `sourceChannels` on `outputChannels`
// (entries at destination * sourceChannels + source).
std::vector<float> outputMatrix(unsigned sourceChannels, unsigned outputChannels, float left,
                                float right);

}  // namespace droid::detail
