// Outside bytes as gzip data: reading either works or throws a droid
// exception, never past the reader's limit; and the bytes themselves survive
// a trip through the writer and the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "droid/data/streams.h"
#include "droid/data/zip.h"
#include "droid/lang/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> input(data, data + size);
  constexpr size_t kLimit = size_t{4} << 20;
  try {
    droid::GZIPInputStream in(std::make_shared<droid::ByteArrayInputStream>(input), kLimit);
    uint8_t buffer[512];
    size_t total = 0;
    for (;;) {
      int n = in.read(buffer, 0, sizeof buffer);
      if (n < 0) break;
      if (n == 0) std::abort();
      total += static_cast<size_t>(n);
    }
    if (total > kLimit) std::abort();
    in.close();
  } catch (const droid::Throwable&) {
  }

  auto sink = std::make_shared<droid::ByteArrayOutputStream>();
  droid::GZIPOutputStream out(sink);
  out.write(data, 0, size / 2);
  out.write(data, size / 2, size - size / 2);
  out.close();
  droid::GZIPInputStream back(std::make_shared<droid::ByteArrayInputStream>(sink->toByteArray()));
  if (back.readAllBytes() != input) std::abort();
  return 0;
}
