// The diagnostics' loop and frame samples: one beat and one UI frame as the
// activity records them every tick and every frame, the recent-performance
// section read over full rings (128 beats, 512 frames), and the upload tick
// of the 250 ms beat when no upload is due. Allocations and mutex
// locks per iteration are counted by a replaced operator new and a wrapped
// pthread_mutex_lock.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>

#include "bench/counting_new.h"
#include "droid/content/concurrent.h"
#include "droid/lang/system.h"
#include "game/diag/Diagnostics.h"
#include "game/net/Api.h"

namespace {

std::atomic<long long> locks{0};

// The locks that 1,000 more calls take, per call, as the "locks" counter;
// outside the timed loop, whose own start and end the benchmark library
// guards with a lock.
template <class Call>
void countLocks(benchmark::State& state, Call&& call) {
  const long long before = locks.load();
  for (int i = 0; i < 1000; ++i) call();
  state.counters["locks"] = static_cast<double>(locks.load() - before) / 1000;
}

orvek::Diagnostics& diagnostics() {
  static orvek::Diagnostics d{droid::File("/nonexistent/orvek-diag-bench")};
  return d;
}

void BM_Beat(benchmark::State& state) {
  orvek::Diagnostics& d = diagnostics();
  long long time = 1000;
  const long long allocs = allocations.load();
  for (auto _ : state) {
    d.beat(time, time / 16, 2);
    time += 250;
    benchmark::ClobberMemory();
  }
  countAllocations(state, allocs);
  countLocks(state, [&] {
    time += 250;
    d.beat(time, time / 16, 2);
  });
}
BENCHMARK(BM_Beat);

void BM_Frame(benchmark::State& state) {
  orvek::Diagnostics& d = diagnostics();
  long long time = 1000;
  const long long allocs = allocations.load();
  for (auto _ : state) {
    d.frame(time, 16.7f);
    time += 17;
    benchmark::ClobberMemory();
  }
  countAllocations(state, allocs);
  countLocks(state, [&] {
    time += 17;
    d.frame(time, 16.7f);
  });
}
BENCHMARK(BM_Frame);

// Full rings within the last 30 seconds: beats 200 ms apart with a stall and
// a covered stretch, frame times of 10 to 41 ms.
void BM_RecentFullRings(benchmark::State& state) {
  orvek::Diagnostics d{droid::File("/nonexistent/orvek-diag-bench")};
  const long long now = 100000;
  for (int k = 0; k < orvek::Diagnostics::BEATS; ++k) {
    d.beat(now - (orvek::Diagnostics::BEATS - 1 - k) * 200, k * 12 - (k == 60 ? 12 : 0),
           k > 90 && k < 100 ? 1 : 2);
  }
  for (int j = 0; j < orvek::Diagnostics::FRAMES; ++j) {
    d.frame(now - (orvek::Diagnostics::FRAMES - 1 - j) * 17, 10.0f + static_cast<float>(j % 32));
  }
  const long long allocs = allocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(d.recent(now, 60, 1500, 59.9f));
  }
  countAllocations(state, allocs);
  countLocks(state, [&] { benchmark::DoNotOptimize(d.recent(now, 60, 1500, 59.9f)); });
}
BENCHMARK(BM_RecentFullRings);

// A signed-in client whose last upload is not 10 s ago: every tick finds
// nothing due.
void BM_TickNotDue(benchmark::State& state) {
  auto d = std::make_shared<orvek::Diagnostics>(droid::File("/nonexistent/orvek-diag-bench"));
  auto api = std::make_shared<orvek::Api>("https://127.0.0.1:9");
  api->csrfToken = "token";
  droid::Executor executor("bench-tick", 0);
  d->setLastUploadTickForTesting(droid::System::nanoTime() + 3600LL * 1000000000LL);
  const long long allocs = allocations.load();
  for (auto _ : state) {
    d->tick(api, executor, 1000, 60.0f, 1280, 720, 2, 10, 20, 30, 40);
    benchmark::ClobberMemory();
  }
  countAllocations(state, allocs);
  countLocks(state, [&] { d->tick(api, executor, 1000, 60.0f, 1280, 720, 2, 10, 20, 30, 40); });
  if (d->uploading()) state.SkipWithError("an upload started");
  executor.shutdownNow();
}
BENCHMARK(BM_TickNotDue);

}  // namespace

// Every mutex lock of the process passes here on its way to the C library's.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
  using Lock = int (*)(pthread_mutex_t*);
  static std::atomic<Lock> real{nullptr};
  Lock lock = real.load(std::memory_order_acquire);
  if (!lock) {
    lock = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    real.store(lock, std::memory_order_release);
  }
  locks.fetch_add(1, std::memory_order_relaxed);
  return lock(mutex);
}
