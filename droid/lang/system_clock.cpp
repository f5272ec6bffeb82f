// Clocks, sleeping and the random generator: the only place that reads the
// system's clocks and its random source.

#include <sys/random.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>

#include "droid/lang/system.h"

namespace droid {

namespace {

constexpr long long kNanosPerMilli = 1000000;
constexpr long long kNanosPerSecond = 1000000000;

long long readClock(clockid_t clock) noexcept {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<long long>(ts.tv_sec) * kNanosPerSecond + ts.tv_nsec;
}

// The origin of uptimeMillis: the monotonic reading of the first call, which
// the static initialiser below makes before the program's entry point runs.
long long uptimeOriginFor(long long now) noexcept {
  static const long long origin = now;
  return origin;
}

[[maybe_unused]] const long long kUptimeOrigin = uptimeOriginFor(readClock(CLOCK_MONOTONIC));

// A clock that tests may freeze: while frozen it reads the value set (and
// advanced) from any thread, else the real clock.
class FrozenClock {
 public:
  template <class Real>
  long long read(Real real) const noexcept {
    const long long frozen = value_.load(std::memory_order_relaxed);
    return frozen != kReal ? frozen : real();
  }
  void set(long long millis) noexcept {
    // The sentinel itself cannot be a frozen value.
    value_.store(millis == kReal ? kReal + 1 : millis, std::memory_order_relaxed);
  }
  // Only a frozen clock moves.
  void advance(long long millis) noexcept {
    long long current = value_.load(std::memory_order_relaxed);
    while (current != kReal &&
           !value_.compare_exchange_weak(current, current + millis, std::memory_order_relaxed)) {
    }
  }
  void reset() noexcept { value_.store(kReal, std::memory_order_relaxed); }

 private:
  // LLONG_MIN means "not frozen": the real clock is read.
  static constexpr long long kReal = LLONG_MIN;
  std::atomic<long long> value_{kReal};
};

constinit FrozenClock testUptime;
constinit FrozenClock testElapsed;

// Four 32-bit values from the kernel's random source.
void seedWords(uint32_t (&words)[4]) {
  unsigned char* out = reinterpret_cast<unsigned char*>(words);
  size_t filled = 0;
  while (filled < sizeof words) {
    ssize_t n = getrandom(out + filled, sizeof words - filled, 0);
    if (n > 0) {
      filled += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  if (filled < sizeof words) {
    // getrandom is unavailable: the library's non-deterministic device.
    std::random_device device;
    for (uint32_t& w : words) w = device();
  }
}

struct RandomState {
  std::mutex lock;
  std::mt19937_64 generator;
  RandomState() {
    uint32_t words[4];
    seedWords(words);
    std::seed_seq seq(std::begin(words), std::end(words));
    generator.seed(seq);
  }
};

RandomState& randomState() {
  static RandomState state;
  return state;
}

}  // namespace

long long System::nanoTime() noexcept { return readClock(CLOCK_MONOTONIC); }

long long System::currentTimeMillis() noexcept {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / kNanosPerMilli;
}

void System::arraycopy(const void* source, void* destination, size_t size) noexcept {
  if (size == 0) return;
  std::memmove(destination, source, size);
}

long long SystemClock::uptimeMillis() noexcept {
  return testUptime.read([] {
    const long long now = readClock(CLOCK_MONOTONIC);
    const long long elapsed = now - uptimeOriginFor(now);
    return elapsed > 0 ? elapsed / kNanosPerMilli : 0;
  });
}

long long SystemClock::elapsedRealtime() noexcept {
  // It keeps counting while the machine sleeps.
  return testElapsed.read([] { return readClock(CLOCK_BOOTTIME) / kNanosPerMilli; });
}

void SystemClock::sleep(long long millis) noexcept {
  if (millis <= 0) return;
  if (millis > INT_MAX) millis = INT_MAX;
  timespec request{static_cast<time_t>(millis / 1000),
                   static_cast<long>(millis % 1000 * kNanosPerMilli)};
  timespec remaining{};
  while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

void SystemClock::setUptimeForTesting(long long millis) noexcept { testUptime.set(millis); }
void SystemClock::advanceUptimeForTesting(long long millis) noexcept { testUptime.advance(millis); }
void SystemClock::resetUptimeForTesting() noexcept { testUptime.reset(); }

void SystemClock::setElapsedForTesting(long long millis) noexcept { testElapsed.set(millis); }
void SystemClock::advanceElapsedForTesting(long long millis) noexcept {
  testElapsed.advance(millis);
}
void SystemClock::resetElapsedForTesting() noexcept { testElapsed.reset(); }

namespace jmath {

double random() {
  RandomState& state = randomState();
  uint64_t x;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    x = state.generator();
  }
  return static_cast<double>(x >> 11) * 0x1.0p-53;
}

int hypotInt(int x, int y) noexcept {
  const double h = std::hypot(static_cast<double>(x), static_cast<double>(y));
  if (h >= 2147483647.0) return INT_MAX;
  return static_cast<int>(h);
}

}  // namespace jmath

}  // namespace droid
