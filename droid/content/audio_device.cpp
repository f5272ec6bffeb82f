/*
 * Feeds a Mixer's output to SDL. open() gives SDL a callback and the Mixer's address, and SDL's
 * audio thread then asks for one buffer after another until close() has shut the device, so the
 * Mixer must outlive the open device.
 */
#include "droid/content/audio_device.h"

#include <SDL.h>

#include "droid/content/audio_mixer.h"

namespace droid::detail {

namespace {
void pull(void* user, Uint8* stream, int bytes) {
  auto* mixer = static_cast<Mixer*>(user);
  // A stereo float frame takes 8 bytes, so a 4096-byte buffer asks for 512 frames.
  const int frame = static_cast<int>(sizeof(float)) * Mixer::kChannels;
  mixer->render(reinterpret_cast<float*>(stream), bytes / frame);
}
}  // namespace

AudioDevice::~AudioDevice() { close(); }

bool AudioDevice::open(std::string& why) {
  if (device_ != 0) return true;
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = SDL_GetError();
      return false;
    }
    subsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = Mixer::kRate;
  want.format = AUDIO_F32SYS;
  want.channels = Mixer::kChannels;
  want.samples = 512;
  want.callback = pull;
  want.userdata = &mixer_;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware wants.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    why = SDL_GetError();
    // Undone here so that a later open() starts the subsystem again and close() does not quit it
    // twice.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  device_ = id;
  // SDL opens a device paused; the callback runs only after this.
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void AudioDevice::close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
}

}  // namespace droid::detail
