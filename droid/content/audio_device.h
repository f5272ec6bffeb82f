#pragma once
// The process's one sound output: an SDL audio device at 48 kHz, float
// samples, two channels, whose callback pulls the mix from a Mixer. This is
// the only place that talks to SDL's audio API.

#include <cstdint>
#include <string>

namespace droid::detail {

class Mixer;

class AudioDevice {
 public:
  explicit AudioDevice(Mixer& mixer) : mixer_(mixer) {}
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Opens the default output and starts pulling; false (with the reason) when
  // there is none, in which case nothing is heard and nothing else changes.
  bool open(std::string& why);
  // Stops the callback and closes the device; safe to call more than once.
  void close();
  bool isOpen() const { return device_ != 0; }

 private:
  Mixer& mixer_;
  std::uint32_t device_ = 0;
  bool subsystem_ = false;
};

}  // namespace droid::detail
