// Decodes arbitrary bytes as one MessagePack payload. What decodes must
// encode and decode again to the same object, and encoding is stable.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/net/Wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> payload(data, data + size);
  droid::JSONObject message(nullptr);
  try {
    message = orvek::Wire::unpack(payload);
  } catch (const droid::IOException&) {
    return 0;
  }
  const std::vector<std::uint8_t> first = orvek::Wire::frame(16, message);
  const droid::JSONObject back =
      orvek::Wire::unpack(std::vector<std::uint8_t>(first.begin() + 6, first.end()));
  if (back.toString() != message.toString()) __builtin_trap();
  if (orvek::Wire::frame(16, back) != first) __builtin_trap();
  return 0;
}
