// Outside text as Base64 in both alphabets: decoding either works or throws
// droid::IllegalArgumentException; the bytes survive encoding and decoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "droid/data/codec.h"
#include "droid/lang/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (bool urlSafe : {false, true}) {
    try {
      std::vector<uint8_t> bytes = droid::Base64::decode(text, urlSafe);
      if (bytes.size() > size) std::abort();
    } catch (const droid::IllegalArgumentException&) {
    }
  }
  const std::vector<uint8_t> bytes(data, data + size);
  for (bool urlSafe : {false, true}) {
    for (bool padding : {false, true}) {
      if (droid::Base64::decode(droid::Base64::encode(bytes, urlSafe, padding), urlSafe) != bytes) {
        std::abort();
      }
    }
  }
  return 0;
}
