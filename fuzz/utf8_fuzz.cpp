// Outside bytes through every decoder: nothing may crash, the UTF-16 form must
// survive a trip through UTF-8, the outward conversions must give well-formed
// UTF-8, and the string operations must count and cut as the UTF-16 form does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "droid/lang/jstr.h"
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

  // The byte walks of the string operations agree with the UTF-16 form.
  const int length = droid::jstr::length(text);
  if (length != static_cast<int>(units.size())) std::abort();
  if (length > 0) {
    const int mid = length / 2;
    if (droid::jstr::charAt(text, mid) != units[mid]) std::abort();
    if (droid::jstr::substring(text, mid) != droid::jstr::fromU16(units.substr(mid))) std::abort();
    if (droid::jstr::substring(text, 0, mid) != droid::jstr::fromU16(units.substr(0, mid))) {
      std::abort();
    }
  }
  return 0;
}
