// The JSON containers' block pool: per-thread free lists by size class, cut
// from slabs; see json_pool.h.

#include "droid/data/json_pool.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "droid/lang/system.h"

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
// A thread that has cut this many slabs holds a large tree of blocks; its
// further slabs are large pages, whose blocks a walk over the tree reaches
// with fewer address-translation misses.
constexpr std::size_t kSmallSlabs = 16;
// A thread keeps at most kKeep free blocks of a class; beyond that it passes
// kBatch of them to the shared batches, where a thread that runs short takes
// them again. So blocks freed on one thread (a reader dropping what another
// decoded) flow back instead of piling up there while the other cuts slabs.
constexpr std::size_t kBatch = 256;
constexpr std::size_t kKeep = 2 * kBatch;

// A free block: its link, and the block three links on when it was freed
// (a hint, null when unknown), whose fetch a taking of this block starts:
// the fetch of a block then begins three takings before it is handed out,
// with no wait on a chain of links.
struct FreeBlock {
  FreeBlock* next;
  FreeBlock* ahead;
};

std::size_t classOf(std::size_t bytes) { return (bytes + kStep - 1) / kStep - 1; }
std::size_t blockSize(std::size_t cls) { return (cls + 1) * kStep; }

// A free block's link, read through the poisoning of a free block.
FreeBlock* linkOf(FreeBlock* block, std::size_t cls) {
  ORVEK_POOL_UNPOISON(block, sizeof(FreeBlock));
  FreeBlock* next = block->next;
  ORVEK_POOL_POISON(block, blockSize(cls));
  return next;
}

void setLink(FreeBlock* block, FreeBlock* next, std::size_t cls) {
  ORVEK_POOL_UNPOISON(block, sizeof(FreeBlock));
  block->next = next;
  block->ahead = nullptr;
  ORVEK_POOL_POISON(block, blockSize(cls));
}

// Puts the block on top of the list `head`, with the hint of the block three
// links on (the top two of a list are at hand: just freed or taken).
void pushLink(FreeBlock* block, FreeBlock* head, std::size_t cls) {
  FreeBlock* ahead = nullptr;
  if (head != nullptr) {
    FreeBlock* second = linkOf(head, cls);
    if (second != nullptr) ahead = linkOf(second, cls);
  }
  ORVEK_POOL_UNPOISON(block, sizeof(FreeBlock));
  block->next = head;
  block->ahead = ahead;
  ORVEK_POOL_POISON(block, blockSize(cls));
}

// A chain of free blocks of one class.
struct Batch {
  FreeBlock* head;
  std::size_t count;
};

// What all threads share: the slabs (kept for the life of the process) and
// the batches of free blocks passed on by threads.
struct Shared {
  std::mutex lock;
  std::vector<void*> slabs;
  std::size_t slabBytes = 0;
  // Large-page slabs touched ahead and not yet taken (see JsonPool::ready),
  // and the rest of the one being handed out in ordinary slabs' sizes.
  std::vector<char*> stock;
  char* pieces = nullptr;
  char* piecesEnd = nullptr;
  std::array<std::vector<Batch>, kClasses> batches;
};

Shared& shared() {
  // Never destroyed: blocks may be released during the process's exit.
  static Shared* const instance = new Shared();
  return *instance;
}

// One thread's lists and the rest of its current slab.
struct Lists {
  std::array<FreeBlock*, kClasses> free{};
  std::array<std::size_t, kClasses> count{};
  // The block a free made the list's (kBatch + 2)th from its end, while the
  // list is that long (null when unknown): the last of the newest kBatch
  // once the list passes kKeep, found without a walk down the list.
  std::array<FreeBlock*, kClasses> cut{};
  char* cursor = nullptr;
  char* end = nullptr;
  std::size_t slabs = 0;
  bool ended = false;
};

thread_local Lists tLists;

void giveBatch(FreeBlock* head, std::size_t count, std::size_t cls) {
  if (head == nullptr) return;
  Shared& all = shared();
  std::lock_guard<std::mutex> hold(all.lock);
  all.batches[cls].push_back(Batch{head, count});
}

// Hands the thread's free blocks to the shared batches when the thread ends.
struct Handover {
  bool armed = false;
  ~Handover() {
    Lists& lists = tLists;
    lists.ended = true;
    for (std::size_t cls = 0; cls < kClasses; ++cls) {
      try {
        giveBatch(lists.free[cls], lists.count[cls], cls);
      } catch (...) {
        // No room to record the batch: its blocks are not used again.
      }
      lists.free[cls] = nullptr;
      lists.count[cls] = 0;
      lists.cut[cls] = nullptr;
    }
  }
};

thread_local Handover tHandover;

// A shared batch of the class as the thread's list; false when there is none.
bool takeBatch(Lists& lists, std::size_t cls) {
  Shared& all = shared();
  std::lock_guard<std::mutex> hold(all.lock);
  std::vector<Batch>& batches = all.batches[cls];
  if (batches.empty()) return false;
  lists.free[cls] = batches.back().head;
  lists.count[cls] = batches.back().count;
  lists.cut[cls] = nullptr;
  batches.pop_back();
  return true;
}

// A block for a thread that has ended (its lists are gone): from a shared
// batch, else one of its own from the general allocator (kept as a slab).
void* endedAllocate(std::size_t cls) {
  Shared& all = shared();
  std::lock_guard<std::mutex> hold(all.lock);
  std::vector<Batch>& batches = all.batches[cls];
  while (!batches.empty()) {
    Batch& batch = batches.back();
    if (batch.head == nullptr) {
      batches.pop_back();
      continue;
    }
    FreeBlock* block = batch.head;
    batch.head = linkOf(block, cls);
    --batch.count;
    ORVEK_POOL_UNPOISON(block, blockSize(cls));
    return block;
  }
  void* block = ::operator new(blockSize(cls));
  all.slabs.push_back(block);
  return block;
}

void endedRelease(void* p, std::size_t cls) {
  auto* block = static_cast<FreeBlock*>(p);
  Shared& all = shared();
  std::lock_guard<std::mutex> hold(all.lock);
  std::vector<Batch>& batches = all.batches[cls];
  if (batches.empty() || batches.back().count >= kBatch) batches.push_back(Batch{nullptr, 0});
  setLink(block, batches.back().head, cls);
  batches.back().head = block;
  ++batches.back().count;
}

// Keeps a new slab where a leak check finds it; the memory is never given
// back.
void keepSlab(void* slab, std::size_t bytes) {
  Shared& all = shared();
  std::lock_guard<std::mutex> hold(all.lock);
  all.slabs.push_back(slab);
  all.slabBytes += bytes;
}

// A slab of the stock (poisoned, every page touched), null when the stock is
// empty: a whole large page for a thread that holds a large tree, else an
// ordinary slab's size cut from one, so that a thread that makes a few
// blocks and ends takes no more of it than it would have made.
char* takeStock(bool large, std::size_t& bytes) {
  Shared& all = shared();
  std::lock_guard<std::mutex> hold(all.lock);
  if (!large && all.pieces == all.piecesEnd && !all.stock.empty()) {
    all.pieces = all.stock.back();
    all.piecesEnd = all.pieces + core::kLargePage;
    all.stock.pop_back();
  }
  if (!large && all.pieces != all.piecesEnd) {
    char* slab = all.pieces;
    all.pieces += kSlab;
    bytes = kSlab;
    return slab;
  }
  if (all.stock.empty()) return nullptr;
  char* slab = all.stock.back();
  all.stock.pop_back();
  bytes = core::kLargePage;
  return slab;
}

void* carve(Lists& lists, std::size_t cls) {
  const std::size_t size = blockSize(cls);
  if (static_cast<std::size_t>(lists.end - lists.cursor) < size) {
    // The rest of the old slab goes to the lists in the largest blocks that fit.
    while (static_cast<std::size_t>(lists.end - lists.cursor) >= kStep) {
      const std::size_t rest = static_cast<std::size_t>(lists.end - lists.cursor);
      const std::size_t fit = classOf(rest < JsonPool::kLargest ? rest : JsonPool::kLargest);
      auto* block = reinterpret_cast<FreeBlock*>(lists.cursor);
      setLink(block, lists.free[fit], fit);
      lists.free[fit] = block;
      ++lists.count[fit];
      lists.cut[fit] = nullptr;
      lists.cursor += blockSize(fit);
    }
    // A slab of the stock made ready ahead first: its pages are in place.
    const bool large = lists.slabs >= kSmallSlabs;
    std::size_t bytes = 0;
    char* slab = takeStock(large, bytes);
    if (slab == nullptr) {
      bytes = core::kLargePage;
      if (large) slab = static_cast<char*>(core::largePageMemory(bytes));
      if (slab == nullptr) {
        bytes = kSlab;
        slab = static_cast<char*>(::operator new(kSlab));
      }
      keepSlab(slab, bytes);
      ORVEK_POOL_POISON(slab, bytes);
    }
    ++lists.slabs;
    lists.cursor = slab;
    lists.end = slab + bytes;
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
  if (lists.free[cls] == nullptr) {
    if (lists.ended) return endedAllocate(cls);
    (void)tHandover.armed;  // registers the handover at the thread's end
    if (!takeBatch(lists, cls)) return carve(lists, cls);
  }
  FreeBlock* block = lists.free[cls];
  ORVEK_POOL_UNPOISON(block, blockSize(cls));
  FreeBlock* next = block->next;
  const char* ahead = reinterpret_cast<const char*>(block->ahead);
  lists.free[cls] = next;
  if (lists.count[cls]-- == kBatch + 2) lists.cut[cls] = nullptr;
  // The block three on is fetched, for writing, while this one is filled:
  // its first 512 bytes (a block of a stale hint is only fetched in vain).
  if (ahead != nullptr) {
    const std::size_t size = blockSize(cls) < 512 ? blockSize(cls) : 512;
    for (std::size_t at = 0; at < size; at += 64) __builtin_prefetch(ahead + at, 1);
  }
  return block;
}

void JsonPool::ready(std::size_t bytes) {
  if (bytes > kMostReady) bytes = kMostReady;
  Shared& all = shared();
  for (;;) {
    if (readyBytes() >= bytes) return;
    auto* slab = static_cast<char*>(core::largePageMemory(core::kLargePage));
    if (slab == nullptr) return;
    // One store a page brings the page in (the whole large page where the
    // system gives one).
    for (std::size_t at = 0; at < core::kLargePage; at += 4096) {
      *static_cast<volatile char*>(slab + at) = 0;
    }
    ORVEK_POOL_POISON(slab, core::kLargePage);
    std::lock_guard<std::mutex> hold(all.lock);
    all.slabs.push_back(slab);
    all.slabBytes += core::kLargePage;
    all.stock.push_back(slab);
  }
}

std::size_t JsonPool::readyBytes() {
  Shared& all = shared();
  std::lock_guard<std::mutex> hold(all.lock);
  return all.stock.size() * core::kLargePage + static_cast<std::size_t>(all.piecesEnd - all.pieces);
}

std::size_t JsonPool::slabBytes() {
  Shared& all = shared();
  std::lock_guard<std::mutex> hold(all.lock);
  return all.slabBytes;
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
    endedRelease(p, cls);
    return;
  }
  auto* block = static_cast<FreeBlock*>(p);
  pushLink(block, lists.free[cls], cls);
  lists.free[cls] = block;
  const std::size_t count = ++lists.count[cls];
  if (count == kBatch + 2) lists.cut[cls] = block;
  if (count > kKeep) {
    // The newest kBatch blocks go to the shared batches.
    FreeBlock* last = lists.cut[cls];
    if (last == nullptr) {
      last = block;
      for (std::size_t i = 1; i < kBatch; ++i) last = linkOf(last, cls);
    }
    FreeBlock* rest = linkOf(last, cls);
    setLink(last, nullptr, cls);
    lists.free[cls] = rest;
    lists.count[cls] -= kBatch;
    lists.cut[cls] = nullptr;
    try {
      giveBatch(block, kBatch, cls);
    } catch (...) {
      // No room to record the batch: the blocks stay with this thread.
      setLink(last, rest, cls);
      lists.free[cls] = block;
      lists.count[cls] += kBatch;
      lists.cut[cls] = last;
    }
  }
}

}  // namespace droid::detail
