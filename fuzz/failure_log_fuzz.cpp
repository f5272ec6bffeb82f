// Outside bytes as a failure log file: reading either gives entries or throws
// the log's IOException; merging a new failure into what was read keeps the
// bound. Nothing may crash.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "droid/lang/exceptions.h"
#include "game/diag/FailureLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("failure_log_fuzz", MFD_CLOEXEC);
  if (fd < 0) return 0;
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, data + written, size - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  try {
    std::vector<droid::JSONObject> list =
        orvek::FailureLog::read(droid::File("/proc/self/fd/" + std::to_string(fd)));
    if (!list.empty()) orvek::FailureLog::same(list.front(), list.back());
    orvek::FailureLog::merge(list, orvek::FailureLog::entry("game", droid::IOException("x"), 1));
    if (list.size() > static_cast<size_t>(orvek::FailureLog::LIMIT)) __builtin_trap();
    if (!list.empty()) orvek::FailureLog::merge(list, list.back());
  } catch (const droid::IOException&) {
  }
  close(fd);
  return 0;
}
