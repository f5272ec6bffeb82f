#pragma once
// The allocations the calling thread makes while a call runs, for tests
// that hold a path to making none once it has warmed up. Counted through
// AddressSanitizer's allocation hooks; `available()` is false in builds
// without it (a test then checks what it can without the count).
// `ours` leaves out what the system's libraries (the rasteriser, the font
// engine) allocate for their own work.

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
#include <dlfcn.h>
#include <execinfo.h>

#include <cstring>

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
  static long long of(const std::function<void()>& call) { return run(call, false); }

  // The same, counting only the allocations asked for by the program's own
  // code: the first caller beyond the allocator and the C and C++ runtimes
  // lies in the test's executable.
  static long long ours(const std::function<void()>& call) { return run(call, true); }

 private:
  static long long run(const std::function<void()>& call, bool onlyOurs) {
    available();
    ownOnly() = onlyOurs;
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
  static bool& ownOnly() {
    thread_local bool on = false;
    return on;
  }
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
    if (!counting()) return;
    if (!ownOnly()) {
      ++count();
      return;
    }
    counting() = false;  // what the stack walk allocates is not the call's
    if (askedByOurs()) ++count();
    counting() = true;
  }
  static void onFree(const volatile void*) {}
  // Walks past this hook and the sanitizer's allocator (and the runtimes'
  // own allocating code, a std::string's for one) to the first other caller.
  static bool askedByOurs() {
    void* frames[40];
    const int n = backtrace(frames, 40);
    // 0: the stack walk's own frames; 1: this hook; 2: the allocator.
    int phase = 0;
    for (int i = 0; i < n; i++) {
      Dl_info info{};
      if (!dladdr(frames[i], &info) || !info.dli_fname) return false;
      const char* file = info.dli_fname;
      const bool runtime = std::strstr(file, "libasan") || std::strstr(file, "libubsan");
      if (phase == 0) {
        if (!runtime) phase = 1;
        continue;
      }
      if (phase == 1) {
        if (runtime) phase = 2;
        continue;
      }
      if (runtime || std::strstr(file, "libstdc++") || std::strstr(file, "libc.so")) continue;
      return std::strcmp(file, executable()) == 0;
    }
    return false;
  }
  static const char* executable() {
    static const char* const file = [] {
      Dl_info info{};
      return dladdr(reinterpret_cast<void*>(&AllocationCount::askedByOurs), &info) && info.dli_fname
                 ? info.dli_fname
                 : "";
    }();
    return file;
  }
  static bool installed() {
    static const bool ok = [] {
      void* warm[1];
      backtrace(warm, 1);  // its first call loads the unwinder
      executable();
      return __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    }();
    return ok;
  }
#endif
};

}  // namespace test
