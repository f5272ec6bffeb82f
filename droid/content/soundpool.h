#pragma once
// Short sound samples played as streams. Samples are loaded from files by id
// (decoded on the pool's loader thread, installed on the main thread through
// the main looper) and played as streams with a left and right gain, a
// priority, a loop count and a rate, mixed into the process's one output.
// A pool is used from one thread (the main thread).

#include <functional>
#include <memory>
#include <string>

namespace droid {

class SoundPool {
 public:
  struct Impl;
  using OnLoadCompleteListener = std::function<void(SoundPool*, int sampleId, int status)>;

  class Builder {
   public:
    Builder& setMaxStreams(int maxStreams) {
      maxStreams_ = maxStreams;
      return *this;
    }
    // Stored with the pool and not read (usage and content type codes).
    Builder& setAudioAttributes(int usage, int contentType) {
      usage_ = usage;
      contentType_ = contentType;
      return *this;
    }
    // Starts the audio engine if needed. Without an output device the pool
    // still works and is silent.
    std::shared_ptr<SoundPool> build() const;

   private:
    int maxStreams_ = 1;
    int usage_ = 0;
    int contentType_ = 0;
  };

  ~SoundPool();
  SoundPool(const SoundPool&) = delete;
  SoundPool& operator=(const SoundPool&) = delete;

  // The new sample's id (1, 2, ...), or 0 for a released pool or a missing file.
  int load(const std::string& path, int priority);
  // Called on the main thread after each load: status 0 ready, 1 failed.
  void setOnLoadCompleteListener(OnLoadCompleteListener listener);
  // The new stream's id (1, 2, ...), or 0 when nothing plays. loop: extra
  // passes, negative for endless; rate 0.5 .. 2.0.
  int play(int sampleId, float leftVolume, float rightVolume, int priority, int loop, float rate);
  void pause(int streamId);
  void resume(int streamId);
  void stop(int streamId);
  void setVolume(int streamId, float leftVolume, float rightVolume);
  void setRate(int streamId, float rate);
  // loop 0 makes the current pass of a looping stream its last; other values do nothing.
  void setLoop(int streamId, int loop);
  void autoPause();
  void autoResume();
  bool unload(int sampleId);
  // Stops every stream, drops the samples, ends the loader and withdraws the
  // pool's pending load notices; later loads and plays give 0.
  void release();

 private:
  SoundPool(int maxStreams, int usage, int contentType);
  std::shared_ptr<Impl> impl_;
};

namespace detail {
// Releases the audio output at exit; pools left afterwards stay silent.
void shutdownAudio();

// The loop count a stream plays with: 255 (endless) for a negative loop, else
// at most 254 extra passes.
int streamLoopCount(int loop);
// The playback rate limited to 0.5 .. 2.0.
float streamRate(float rate);

// Test seams: called before the first pool is built, the engine opens no
// device and the test pulls the mix itself with renderAudio.
void useManualAudioOutput();
void renderAudio(float* out, int frames);
bool audioDeviceOpen();
}  // namespace detail

}  // namespace droid
