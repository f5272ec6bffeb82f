// Fuzzes the jpeg road of the image decoders (seeded with a small jpeg file).
#include "fuzz/image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::decodeAll(data, size);
  return 0;
}
