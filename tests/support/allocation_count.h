#pragma once
// The allocations the calling thread makes while a call runs, for tests
// that hold a path to making none once it has warmed up. Counted through
// AddressSanitizer's allocation hooks; `available()` is false in builds
// without it (a test then checks what it can without the count).

#include <cstddef>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#define TEST_ALLOCATION_COUNT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_ALLOCATION_COUNT 1
#endif
#endif

#if defined(TEST_ALLOCATION_COUNT)
// From the sanitizer runtime (GCC ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace test {

class AllocationCount {
 public:
  static bool available() {
#if defined(TEST_ALLOCATION_COUNT)
    return installed();
#else
    return false;
#endif
  }

  // Runs the call and returns the allocations this thread made in it
  // (other threads' are not counted).
  static long long of(const std::function<void()>& call) {
    available();
    counting() = true;
    const long long before = count();
    try {
      call();
    } catch (...) {
      counting() = false;
      throw;
    }
    counting() = false;
    return count() - before;
  }

 private:
  static bool& counting() {
    thread_local bool on = false;
    return on;
  }
  static long long& count() {
    thread_local long long made = 0;
    return made;
  }

#if defined(TEST_ALLOCATION_COUNT)
  static void onMalloc(const volatile void*, std::size_t) {
    if (counting()) ++count();
  }
  static void onFree(const volatile void*) {}
  static bool installed() {
    static const bool ok = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    return ok;
  }
#endif
};

}  // namespace test
