// Memory in large pages for the pools of small blocks: the only place that
// asks the system for them.

#include <sys/mman.h>

#include <new>

#include "droid/lang/system.h"

namespace droid::core {

void* largePageMemory(std::size_t bytes) noexcept {
  if (bytes == 0 || bytes % kLargePage != 0) return nullptr;
  // From the allocator, aligned to a large page, so that its accounting (and
  // a sanitizer's) sees the memory like any other.
  void* memory = ::operator new(bytes, std::align_val_t(kLargePage), std::nothrow);
  if (memory == nullptr) return nullptr;
  // Only a hint: without large pages the memory is used in ordinary ones.
  madvise(memory, bytes, MADV_HUGEPAGE);
  return memory;
}

void releaseLargePageMemory(void* memory) noexcept {
  ::operator delete(memory, std::align_val_t(kLargePage));
}

}  // namespace droid::core
