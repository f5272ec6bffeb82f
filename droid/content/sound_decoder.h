#pragma once
// Turns the bytes of a sound file (Ogg Vorbis, or RIFF WAVE with 8- or 16-bit
// integer PCM) into interleaved signed 16-bit samples.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace droid::detail {

struct DecodedSound {
  int channels = 0;
  int sampleRate = 0;
  // Interleaved samples; not trimmed to whole frames.
  std::vector<std::int16_t> samples;
};

// The most samples a file may decode to (64 MiB of sound, about eleven
// minutes of 48 kHz stereo): a few bytes of Vorbis can ask for far more.
constexpr std::size_t kMaxDecodedSamples = std::size_t{1} << 25;

// False for content that is not understood (nothing is logged); `out` is then
// left empty. Never throws for any input except on exhausted memory.
bool decodeSound(const std::uint8_t* data, std::size_t size, DecodedSound& out);

}  // namespace droid::detail
