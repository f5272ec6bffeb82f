// Outside text as a URI: parsing never fails, keeps the text, gives a port in
// range and a host without the bytes an authority may not hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "droid/data/coord_uri.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  droid::Uri uri = droid::Uri::parse(text);
  if (uri.toString() != text) std::abort();
  if (uri.getPort() < -1 || uri.getPort() > 65535) std::abort();
  for (char c : uri.getHost()) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || c == '\\' || c == '@') std::abort();
    if (c >= 'A' && c <= 'Z') std::abort();
  }
  for (char c : uri.getScheme()) {
    if (c >= 'A' && c <= 'Z') std::abort();
  }
  if (uri.getPath().size() > text.size()) std::abort();
  return 0;
}
