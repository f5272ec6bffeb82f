// Memory in large pages for the pools of small blocks: the only place that
// maps memory from the system.

#include <sys/mman.h>

#include <cstdint>

#include "droid/lang/system.h"

namespace droid::core {

void* largePageMemory(std::size_t bytes) noexcept {
  if (bytes == 0 || bytes % kLargePage != 0) return nullptr;
  // Mapped one large page over, so that an aligned run of `bytes` lies
  // inside; the rest on either side goes back at once.
  const std::size_t mapped = bytes + kLargePage;
  void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kLargePage - 1) & ~(std::uintptr_t{kLargePage} - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t end = start + mapped;
  if (end > aligned + bytes)
    munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
  // Only a hint: without large pages the memory is used in ordinary ones.
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

}  // namespace droid::core
