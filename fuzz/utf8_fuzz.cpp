// Outside bytes through every decoder: nothing may crash, the UTF-16 form must
// survive a trip through UTF-8, and the outward conversions must give
// well-formed UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "droid/lang/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::u16string units = droid::jstr::toU16(text);
  if (units.size() > size) std::abort();
  if (droid::jstr::toU16(droid::jstr::fromU16(units)) != units) std::abort();

  const std::vector<uint8_t> out = droid::jstr::utf8Bytes(text);
  if (droid::jstr::fromUtf8Bytes(out) != std::string(out.begin(), out.end())) std::abort();
  const std::string clean = droid::jstr::fromUtf8Bytes(data, size);
  if (droid::jstr::fromUtf8Bytes(reinterpret_cast<const uint8_t*>(clean.data()), clean.size()) !=
      clean) {
    std::abort();
  }
  if (droid::jstr::toCp1252(text).size() > size) std::abort();
  (void)droid::jstr::stripMarks(text);
  return 0;
}
