// Ogg Vorbis samples: every input is made to start with "OggS" so that all of
// it reaches the Vorbis decoder, which must decode or refuse it, never crash.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "droid/content/sound_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  if (bytes.size() < 4) bytes.resize(4);
  std::memcpy(bytes.data(), "OggS", 4);
  droid::detail::DecodedSound out;
  if (droid::detail::decodeSound(bytes.data(), bytes.size(), out)) {
    if (out.channels < 1 || out.sampleRate < 1 || out.samples.empty()) __builtin_trap();
  }
  return 0;
}
