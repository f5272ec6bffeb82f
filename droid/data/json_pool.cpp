// The JSON containers' block pool: per-thread free lists by size class, cut
// from slabs; see json_pool.h.

#include "droid/data/json_pool.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ORVEK_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEK_POOL_ASAN 1
#endif
#endif
#ifdef ORVEK_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define ORVEK_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ORVEK_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ORVEK_POOL_POISON(p, n) ((void)(p), (void)(n))
#define ORVEK_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace droid::detail {

namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = JsonPool::kLargest / kStep;
constexpr std::size_t kSlab = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

std::size_t classOf(std::size_t bytes) { return (bytes + kStep - 1) / kStep - 1; }
std::size_t blockSize(std::size_t cls) { return (cls + 1) * kStep; }

// What all threads share: the slabs (kept for the life of the process) and
// the free blocks left by threads that have ended.
struct Shared {
  std::mutex lock;
  std::vector<void*> slabs;
  std::array<FreeBlock*, kClasses> reserve{};
};

Shared& shared() {
  // Never destroyed: blocks may be released during the process's exit.
  static Shared* const instance = new Shared();
  return *instance;
}

// One thread's lists and the rest of its current slab.
struct Lists {
  std::array<FreeBlock*, kClasses> free{};
  char* cursor = nullptr;
  char* end = nullptr;
  bool ended = false;
};

thread_local Lists tLists;

// Hands the thread's free blocks to the reserve when the thread ends.
struct Handover {
  bool armed = false;
  ~Handover() {
    Lists& lists = tLists;
    Shared& all = shared();
    std::lock_guard<std::mutex> hold(all.lock);
    for (std::size_t cls = 0; cls < kClasses; ++cls) {
      FreeBlock* block = lists.free[cls];
      while (block != nullptr) {
        ORVEK_POOL_UNPOISON(block, sizeof(FreeBlock));
        FreeBlock* next = block->next;
        block->next = all.reserve[cls];
        ORVEK_POOL_POISON(block, blockSize(cls));
        all.reserve[cls] = block;
        block = next;
      }
      lists.free[cls] = nullptr;
    }
    lists.ended = true;
  }
};

thread_local Handover tHandover;

void* sharedAllocate(std::size_t cls) {
  Shared& all = shared();
  std::lock_guard<std::mutex> hold(all.lock);
  if (FreeBlock* block = all.reserve[cls]) {
    ORVEK_POOL_UNPOISON(block, blockSize(cls));
    all.reserve[cls] = block->next;
    return block;
  }
  void* block = ::operator new(blockSize(cls));
  all.slabs.push_back(block);
  return block;
}

void sharedRelease(void* p, std::size_t cls) {
  Shared& all = shared();
  std::lock_guard<std::mutex> hold(all.lock);
  auto* block = static_cast<FreeBlock*>(p);
  block->next = all.reserve[cls];
  ORVEK_POOL_POISON(block, blockSize(cls));
  all.reserve[cls] = block;
}

void* carve(Lists& lists, std::size_t cls) {
  const std::size_t size = blockSize(cls);
  if (static_cast<std::size_t>(lists.end - lists.cursor) < size) {
    // The rest of the old slab goes to the lists in the largest blocks that fit.
    while (static_cast<std::size_t>(lists.end - lists.cursor) >= kStep) {
      const std::size_t rest = static_cast<std::size_t>(lists.end - lists.cursor);
      const std::size_t fit = classOf(rest < JsonPool::kLargest ? rest : JsonPool::kLargest);
      auto* block = reinterpret_cast<FreeBlock*>(lists.cursor);
      ORVEK_POOL_UNPOISON(block, sizeof(FreeBlock));
      block->next = lists.free[fit];
      ORVEK_POOL_POISON(block, blockSize(fit));
      lists.free[fit] = block;
      lists.cursor += blockSize(fit);
    }
    char* slab = static_cast<char*>(::operator new(kSlab));
    {
      Shared& all = shared();
      std::lock_guard<std::mutex> hold(all.lock);
      all.slabs.push_back(slab);
    }
    ORVEK_POOL_POISON(slab, kSlab);
    lists.cursor = slab;
    lists.end = slab + kSlab;
    // Take what ended threads left first, before cutting into the new slab.
    Shared& all = shared();
    std::lock_guard<std::mutex> hold(all.lock);
    for (std::size_t c = 0; c < kClasses; ++c) {
      if (all.reserve[c] == nullptr) continue;
      FreeBlock* first = all.reserve[c];
      all.reserve[c] = nullptr;
      // Appends the reserve's chain to the thread's list.
      FreeBlock* last = first;
      for (;;) {
        ORVEK_POOL_UNPOISON(last, sizeof(FreeBlock));
        FreeBlock* next = last->next;
        if (next == nullptr) break;
        ORVEK_POOL_POISON(last, blockSize(c));
        last = next;
      }
      last->next = lists.free[c];
      ORVEK_POOL_POISON(last, blockSize(c));
      lists.free[c] = first;
    }
  }
  void* block = lists.cursor;
  lists.cursor += size;
  ORVEK_POOL_UNPOISON(block, size);
  return block;
}

}  // namespace

void* JsonPool::allocate(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes > kLargest) return ::operator new(bytes);
  const std::size_t cls = classOf(bytes);
  Lists& lists = tLists;
  if (FreeBlock* block = lists.free[cls]) {
    ORVEK_POOL_UNPOISON(block, blockSize(cls));
    FreeBlock* next = block->next;
    lists.free[cls] = next;
    // The next block of the class is fetched while this one is filled.
    if (next != nullptr) __builtin_prefetch(next, 1);
    return block;
  }
  if (lists.ended) return sharedAllocate(cls);
  (void)tHandover.armed;  // registers the handover at the thread's end
  return carve(lists, cls);
}

void JsonPool::release(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  if (bytes == 0) bytes = 1;
  if (bytes > kLargest) {
    ::operator delete(p);
    return;
  }
  const std::size_t cls = classOf(bytes);
  Lists& lists = tLists;
  if (lists.ended) {
    sharedRelease(p, cls);
    return;
  }
  auto* block = static_cast<FreeBlock*>(p);
  block->next = lists.free[cls];
  ORVEK_POOL_POISON(block, blockSize(cls));
  lists.free[cls] = block;
}

}  // namespace droid::detail
