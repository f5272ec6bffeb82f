// Outside "Set-Cookie" values (one per input line) into the API client's jar:
// never a failure, never an empty name, and the saved-session text of the jar
// always restores.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/net/Api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> values;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    values.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  orvek::Api api("https://h");
  api.putCookies("/api/login", values);
  for (const auto& cookie : api.cookiesFor("/api/x")) {
    if (cookie.name.empty() || cookie.path.empty()) std::abort();
  }
  orvek::Api restored("https://h");
  try {
    restored.restoreSession(api.cookie(), "t");
  } catch (const droid::IllegalArgumentException&) {
    // Only a name that holds "; " could split differently: none can.
    std::abort();
  }
  return 0;
}
