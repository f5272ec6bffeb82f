// Outside text as a URL of the HTTP connection, a URI of the API client and a
// resource path of the updater. Refusals are the documented exceptions; what
// passes keeps the promised shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "droid/lang/exceptions.h"
#include "game/net/Http.h"
#include "game/net/NetErrors.h"
#include "game/net/Updater.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const orvek::ParsedUri uri = orvek::parseUri(text);
  if (uri.path.size() > text.size() || uri.host.size() > text.size()) std::abort();
  try {
    orvek::HttpURLConnection connection(text);
    if (connection.target().empty() || connection.port() < 0 || connection.port() > 65535) {
      std::abort();
    }
  } catch (const droid::IOException&) {
  }
  try {
    const std::string path = orvek::Updater::resourcePath(text);
    if (path.empty() || path[0] != '/' || path.find('\\') != std::string::npos) std::abort();
    if (path.find("/../") != std::string::npos || path.find("/./") != std::string::npos) {
      std::abort();
    }
  } catch (const orvek::URISyntaxException&) {
  } catch (const droid::SecurityException&) {
  }
  return 0;
}
