#pragma once
// The memory of the JSON containers: their contents and member arrays come
// from per-thread lists of free blocks in 16-byte size steps (up to 1 KiB),
// cut from 64 KiB slabs (2 MiB slabs in large pages once a thread holds a
// large tree), so that building and dropping a tree of thousands of small
// containers costs a list push or pop per block instead of a trip through
// the general allocator. A block freed on another thread joins that
// thread's lists; the lists of a thread that ends pass to a shared reserve
// that the others draw on. Slabs stay with the process; a stock of slabs
// touched ahead (`ready`) goes first, before a thread makes a new one. Not
// for use outside droid/data.

#include <cstddef>
#include <new>

namespace droid::detail {

struct JsonPool {
  // Blocks above this size go to the general allocator.
  static constexpr std::size_t kLargest = 1024;

  static void* allocate(std::size_t bytes);
  static void release(void* block, std::size_t bytes) noexcept;

  // Tops the stock of slabs made ready ahead up to `bytes` (at most
  // kMostReady): large-page slabs, each page touched now, that a thread
  // takes before it makes a slab of its own. So a large tree built later
  // (a game state decoded on a fresh connection's thread) waits on no page
  // of new memory, whose first touch (the system's page faults) can cost
  // several times the decode itself.
  static void ready(std::size_t bytes);
  static constexpr std::size_t kMostReady = std::size_t{64} << 20;
  // The bytes in the stock, and of every slab made so far.
  static std::size_t readyBytes();
  static std::size_t slabBytes();
};

// An allocator over the pool, for the containers' contents and vectors.
template <class T>
struct JsonPoolAllocator {
  using value_type = T;

  JsonPoolAllocator() noexcept = default;
  template <class U>
  JsonPoolAllocator(const JsonPoolAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(JsonPool::allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { JsonPool::release(p, n * sizeof(T)); }

  template <class U>
  friend bool operator==(const JsonPoolAllocator&, const JsonPoolAllocator<U>&) noexcept {
    return true;
  }
};

}  // namespace droid::detail
