// Outside bytes as a stored diagnostic record: loading gives an object or
// sets the file aside; a loaded record can be bounded again or is refused
// with "Diagnostic bound". Nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "droid/lang/exceptions.h"
#include "game/diag/Diagnostics.h"

namespace {

char made[] = "/tmp/orvek-record-fuzz-XXXXXX";

const std::string& folder() {
  static const std::string path = [] {
    if (mkdtemp(made) == nullptr) std::abort();
    // The text log goes below the same folder, never into the user's files.
    setenv("XDG_DATA_HOME", made, 1);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    });
    return std::string(made);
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
