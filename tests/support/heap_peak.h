#pragma once
// The peak of the heap taken while a call runs, for tests that bound the
// memory of a decode. Measured through AddressSanitizer's allocation hooks,
// which see every allocation with its size; `available()` is false in builds
// without it. And the memory held now, in every build.

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#define TEST_HEAP_PEAK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_HEAP_PEAK 1
#endif
#endif

#if defined(TEST_HEAP_PEAK)
// From the sanitizer runtime (GCC ships no header for them).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace test {

// The memory the process's code holds now, for tests that bound what a call
// leaves behind, in every build: under AddressSanitizer the bytes of every
// live allocation (the sanitizer keeps freed blocks aside on its own),
// elsewhere the bytes of the allocator's blocks in use, in every arena and
// mapped on their own. Neither counts what the allocator keeps of what was
// freed, which the resident memory does (as it pleases the allocator).
inline std::size_t heldBytes() {
#if defined(TEST_HEAP_PEAK)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

class HeapPeak {
 public:
  static bool available() {
#if defined(TEST_HEAP_PEAK)
    return installed();
#else
    return false;
#endif
  }

  // Runs the call (whatever it throws is swallowed) and returns the most
  // bytes it held at once beyond what was held when it began.
  static std::size_t of(const std::function<void()>& call) {
    available();
    state().current = 0;
    state().peak = 0;
    state().active = true;
    try {
      call();
    } catch (...) {
    }
    state().active = false;
    return static_cast<std::size_t>(state().peak.load());
  }

  // Runs the call and returns the bytes the calling thread took in it and
  // had not given back when it ended (what it gave back of older blocks
  // counts against that), whatever other threads do meanwhile. Only where
  // `available()`; 0 elsewhere.
  static long long keptByThisThread(const std::function<void()>& call) {
    if (!available()) return 0;
    threadKept() = 0;
    threadOn() = true;
    call();
    threadOn() = false;
    return threadKept();
  }

 private:
  static bool& threadOn() {
    thread_local bool on = false;
    return on;
  }
  static long long& threadKept() {
    thread_local long long kept = 0;
    return kept;
  }

  struct State {
    std::atomic<bool> active{false};
    std::atomic<long long> current{0};
    std::atomic<long long> peak{0};
  };
  static State& state() {
    static State s;
    return s;
  }

#if defined(TEST_HEAP_PEAK)
  static void onMalloc(const volatile void*, std::size_t size) {
    if (threadOn()) threadKept() += static_cast<long long>(size);
    State& s = state();
    if (!s.active.load(std::memory_order_relaxed)) return;
    const long long now =
        s.current.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long peak = s.peak.load(std::memory_order_relaxed);
    while (now > peak && !s.peak.compare_exchange_weak(peak, now)) {
    }
  }
  static void onFree(const volatile void* ptr) {
    if (threadOn() && ptr != nullptr) {
      threadKept() -= static_cast<long long>(__sanitizer_get_allocated_size(ptr));
    }
    State& s = state();
    if (!s.active.load(std::memory_order_relaxed) || ptr == nullptr) return;
    s.current.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(ptr)));
  }
  static bool installed() {
    static const bool ok = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    return ok;
  }
#endif
};

}  // namespace test
