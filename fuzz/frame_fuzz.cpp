// Reads arbitrary bytes as the game port's stream of frames, as the
// connection's reader does: header, size limit, payload, decode. Decoded
// maps must encode again and decode to the same object.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/net/Wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (size - at >= 6) {
    const orvek::Wire::Header header = orvek::Wire::header(data + at);
    at += 6;
    if (header.length > 8388608 || header.length > size - at) return 0;
    std::vector<std::uint8_t> payload(data + at, data + at + header.length);
    at += header.length;
    try {
      const droid::JSONObject message = orvek::Wire::unpack(payload);
      const std::vector<std::uint8_t> again = orvek::Wire::frame(header.type, message);
      if (orvek::Wire::header(again.data()).type != header.type) __builtin_trap();
      const std::vector<std::uint8_t> body(again.begin() + 6, again.end());
      if (orvek::Wire::unpack(body).toString() != message.toString()) __builtin_trap();
    } catch (const droid::IOException&) {
      return 0;
    }
  }
  return 0;
}
