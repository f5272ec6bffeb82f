// The deep stack on which the regular-expression engine runs. libstdc++'s
// matcher recurses at least once per character it consumes (several frames per
// character for groups and alternatives), which overflows an ordinary 8 MiB
// thread stack long before the input limit under the sanitizers. Each thread
// that matches gets one private stack, mapped on first use (pages are committed
// only as they are touched) and unmapped when the thread ends; the engine is
// entered there through a ucontext switch. The depth guard stops the engine once
// the recursion has used all but kHeadroom of it, leaving room for the runs of
// states that do not look at the text.

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <utility>

#include "droid/lang/jregex_internal.h"

#if defined(__SANITIZE_ADDRESS__)
#define DROID_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DROID_ASAN_FIBERS 1
#endif
#endif
#ifdef DROID_ASAN_FIBERS
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace droid::jregex::detail {
namespace {

// Under AddressSanitizer "(a)*" takes about 6 KiB of stack per character.
constexpr std::size_t kStackSize = std::size_t{256} << 20;
constexpr std::size_t kHeadroom = std::size_t{16} << 20;
// A run that went deeper than kTrimDepth gives back all pages but the top kKeptTop.
constexpr std::size_t kTrimDepth = std::size_t{16} << 20;
constexpr std::size_t kKeptTop = std::size_t{1} << 20;
// Cleared below the throwing frame, for the frames of the throw itself.
constexpr std::size_t kThrowMargin = std::size_t{64} << 10;

// Set while the calling thread runs a job on its deep stack.
thread_local bool onDeepStack = false;

class DeepStack {
 public:
  DeepStack() = default;
  DeepStack(const DeepStack&) = delete;
  DeepStack& operator=(const DeepStack&) = delete;
  ~DeepStack() {
    if (base_ != nullptr) munmap(base_, kStackSize);
  }

  void run(void (*job)(void*, std::uintptr_t), void* arg) {
    if (running_) {
      // Only engine code runs on the deep stack, which never comes back here;
      // should it ever, keep to the same stack and guard.
      job(arg, guard());
      return;
    }
    if (base_ == nullptr) create();
    job_ = job;
    arg_ = arg;
    error_ = nullptr;
    running_ = true;
    onDeepStack = true;
#ifdef DROID_ASAN_FIBERS
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, base_, kStackSize);
#endif
    swapcontext(&caller_, &context_);
#ifdef DROID_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
    running_ = false;
    onDeepStack = false;
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  }

  void clearFrom(std::uintptr_t here) {
#ifdef DROID_ASAN_FIBERS
    if (base_ == nullptr || !running_) return;
    const auto bottom = reinterpret_cast<std::uintptr_t>(base_);
    const std::uintptr_t top = bottom + kStackSize;
    const std::uintptr_t from = here > bottom + kThrowMargin ? here - kThrowMargin : bottom;
    if (top > from) __asan_unpoison_memory_region(reinterpret_cast<void*>(from), top - from);
#else
    (void)here;
#endif
  }

  void trim(std::uintptr_t lowest) {
    if (base_ == nullptr || running_) return;
    const auto top = reinterpret_cast<std::uintptr_t>(base_) + kStackSize;
    if (lowest < top && top - lowest > kTrimDepth) {
      madvise(base_, kStackSize - kKeptTop, MADV_DONTNEED);
    }
  }

 private:
  std::uintptr_t guard() const { return reinterpret_cast<std::uintptr_t>(base_) + kHeadroom; }

  void create() {
    void* base = mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    // The lowest page stays inaccessible, so that an overflow faults at once.
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0) mprotect(base, static_cast<std::size_t>(page), PROT_NONE);
    if (getcontext(&context_) != 0) {
      munmap(base, kStackSize);
      throw std::bad_alloc();
    }
    base_ = static_cast<char*>(base);
    context_.uc_stack.ss_sp = base_;
    context_.uc_stack.ss_size = kStackSize;
    context_.uc_link = nullptr;
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    makecontext(&context_, reinterpret_cast<void (*)()>(&DeepStack::entry), 2,
                static_cast<unsigned>(self & 0xFFFFFFFFu), static_cast<unsigned>(self >> 32));
  }

  // The body of the deep stack: runs one job per switch and never returns.
  static void entry(unsigned low, unsigned high) {
    auto* self = reinterpret_cast<DeepStack*>((std::uintptr_t{high} << 32) | low);
#ifdef DROID_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(nullptr, &self->callerBottom_, &self->callerSize_);
#endif
    for (;;) {
      try {
        self->job_(self->arg_, self->guard());
      } catch (...) {
        self->error_ = std::current_exception();
      }
#ifdef DROID_ASAN_FIBERS
      __sanitizer_start_switch_fiber(&self->fake_, self->callerBottom_, self->callerSize_);
#endif
      swapcontext(&self->context_, &self->caller_);
#ifdef DROID_ASAN_FIBERS
      __sanitizer_finish_switch_fiber(self->fake_, &self->callerBottom_, &self->callerSize_);
#endif
    }
  }

  char* base_ = nullptr;
  ucontext_t context_{};
  ucontext_t caller_{};
  void (*job_)(void*, std::uintptr_t) = nullptr;
  void* arg_ = nullptr;
  std::exception_ptr error_;
  bool running_ = false;
#ifdef DROID_ASAN_FIBERS
  void* fake_ = nullptr;
  const void* callerBottom_ = nullptr;
  std::size_t callerSize_ = 0;
#endif
};

// The shallow runs: at most kShallowBudget of the thread's stack, and never
// more than a quarter of what is left, so the rest stays free.
constexpr std::uintptr_t kShallowBudget = std::uintptr_t{1} << 20;
constexpr std::uintptr_t kShallowMinimum = std::uintptr_t{256} << 10;

// The lowest address of the calling thread's stack, or 0 when it is unknown.
std::uintptr_t threadStackLow() {
  thread_local const std::uintptr_t low = [] {
    std::uintptr_t result = 0;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* address = nullptr;
      std::size_t size = 0;
      if (pthread_attr_getstack(&attr, &address, &size) == 0) {
        result = reinterpret_cast<std::uintptr_t>(address);
      }
      pthread_attr_destroy(&attr);
    }
    return result;
  }();
  return low;
}

}  // namespace

bool runShallow(void (*job)(void*, std::uintptr_t), void* arg) {
  if (onDeepStack) return false;
  const std::uintptr_t low = threadStackLow();
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (low == 0 || here <= low || here - low < kShallowMinimum) return false;
  const std::uintptr_t budget = std::min(kShallowBudget, (here - low) / 4);
  job(arg, here - budget);
  return true;
}

static DeepStack& deepStack() {
  thread_local DeepStack stack;
  return stack;
}

void runDeep(void (*job)(void*, std::uintptr_t), void* arg) { deepStack().run(job, arg); }

void trimDeepStack(std::uintptr_t lowest) { deepStack().trim(lowest); }

void clearStackBeforeThrow() {
  if (!onDeepStack) return;
  deepStack().clearFrom(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
}

}  // namespace droid::jregex::detail
