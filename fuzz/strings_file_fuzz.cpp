// Strings files as arbitrary bytes: the element search never reads outside the
// text, and a decoded text is never longer than the element's content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "droid/content/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"diagnostic_shortcut_short", "n", ""}) {
    std::optional<std::string> found = droid::detail::findResourceString(text, name);
    if (found && found->size() > size) std::abort();
  }
  return 0;
}
