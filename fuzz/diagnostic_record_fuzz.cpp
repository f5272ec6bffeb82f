// Outside bytes as a stored diagnostic record: loading gives an object or
// sets the file aside; a loaded record can be bounded again or is refused
// with "Diagnostic bound". Nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "droid/lang/exceptions.h"
#include "game/diag/Diagnostics.h"

namespace {

const std::string& folder() {
  static const std::string path = [] {
    char pattern[] = "/tmp/orvek-record-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orvek::Diagnostics diagnostics{droid::File(folder())};
  const std::string path = folder() + "/diagnostic-crash.json";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  droid::JSONObject record = diagnostics.load("diagnostic-crash.json");
  if (record) {
    try {
      if (diagnostics.bounded(record).size() > orvek::Diagnostics::RECORD_LIMIT) __builtin_trap();
    } catch (const droid::IOException&) {
    }
  }
  std::remove(path.c_str());
  return 0;
}
