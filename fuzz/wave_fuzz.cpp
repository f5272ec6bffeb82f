// Sound files come from the install folder and the update store: a WAVE file
// (or anything else) must decode or be refused, never crash.
#include <cstddef>
#include <cstdint>

#include "droid/content/sound_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  droid::detail::DecodedSound out;
  if (droid::detail::decodeSound(data, size, out)) {
    // A success always carries samples of a real format.
    if (out.channels < 1 || out.sampleRate < 1 || out.samples.empty()) __builtin_trap();
  }
  return 0;
}
