// Outside bytes as a zip archive: opening, listing, looking up and reading
// every entry either works or throws a droid exception; nothing may crash.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "droid/data/zip.h"
#include "droid/lang/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("zip_fuzz", MFD_CLOEXEC);
  if (fd < 0) return 0;
  size_t written = 0;
  while (written < size) {
    ssize_t n = write(fd, data + written, size - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  try {
    droid::ZipFile zip(droid::File("/proc/self/fd/" + std::to_string(fd)));
    int reads = 0;
    for (const droid::ZipFile::Entry& entry : zip.entries()) {
      const droid::ZipFile::Entry* found = zip.getEntry(entry.name);
      if (found == nullptr) __builtin_trap();
      if (++reads > 64) continue;
      try {
        std::vector<uint8_t> bytes = zip.getInputStream(entry)->readAllBytes();
        if (entry.method == 8 && bytes.size() > entry.size) __builtin_trap();
      } catch (const droid::Throwable&) {
      }
    }
    zip.getEntry("");
    zip.getEntry("assets");
    zip.close();
  } catch (const droid::Throwable&) {
  }
  close(fd);
  return 0;
}
