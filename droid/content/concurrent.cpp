/*
 * Runs tasks on background threads, in order of arrival or by due time. Both executors split into
 * a handle part (Impl), shared by the copies, and a state part, shared with the worker threads.
 * When the last copy goes, Impl marks the state as shut down, wakes the workers and detaches them;
 * they keep the state alive until they have finished. Queue, heap and flags are guarded by the
 * state's mutex, and tasks run with it released, so a task may itself submit work.
 */
#include "droid/content/concurrent.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "droid/content/support.h"
#include "droid/lang/exceptions.h"

namespace droid {

namespace detail {
void nameCurrentThread(const std::string& name) {
  // The system keeps at most 15 bytes and a terminator.
  std::string cut = name.substr(0, 15);
  // The call refuses a longer name and would leave the thread's name as it was.
  pthread_setname_np(pthread_self(), cut.c_str());
}
}  // namespace detail

namespace {

// An exception that left a thread's function would end the whole process, so a failure is logged
// here and the worker goes on to the next task.
void runGuarded(const Runnable& task, const std::string& name) {
  try {
    task.run();
  } catch (...) {
    detail::logFailure("Executor", "Task of " + name, std::current_exception());
  }
}

struct ExecutorState {
  std::mutex mutex;
  std::condition_variable work;
  std::deque<Runnable> queue;
  bool shutdown = false;
  bool started = false;
  std::string name;
  int capacity = 0;
};

// Holds the state by shared pointer because the executor may be gone while tasks still run.
void runWorker(std::shared_ptr<ExecutorState> state, Runnable first) {
  detail::nameCurrentThread(state->name);
  runGuarded(first, state->name);
  // Releases what the first task holds now; otherwise it would live as long as the worker.
  first.reset();
  for (;;) {
    Runnable task;
    {
      std::unique_lock<std::mutex> lock(state->mutex);
      state->work.wait(lock, [&] { return !state->queue.empty() || state->shutdown; });
      // The queue is tested, not the flag, so after shutdown() the remaining tasks still run and
      // the worker ends when none is left.
      if (state->queue.empty()) return;
      task = std::move(state->queue.front());
      state->queue.pop_front();
    }
    runGuarded(task, state->name);
  }
}

// The steady clock does not jump when the system time is set, so delays keep their length.
long long steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Clamps to the largest value instead of overflowing: anything above 9223372036854 ms becomes the
// maximum. Callers pass zero or more.
long long millisToNanos(long long ms) {
  constexpr long long kMax = std::numeric_limits<long long>::max() / 1000000;
  return ms > kMax ? std::numeric_limits<long long>::max() : ms * 1000000;
}

// Keeps a huge delay at the far end of time; a wrapped sum would be negative and make the task due
// at once.
long long addSaturated(long long a, long long b) {
  if (b > 0 && a > std::numeric_limits<long long>::max() - b) {
    return std::numeric_limits<long long>::max();
  }
  return a + b;
}

// The due time is in steady-clock nanoseconds and the period in milliseconds. The period's sign
// selects the kind: 0 runs once, above 0 repeats at a fixed rate, below 0 waits that long after
// each run ends. The cancel flag is shared with the caller.
struct ScheduledTask {
  long long due = 0;
  unsigned long long sequence = 0;
  Runnable runnable;
  ScheduledExecutor::Cancel cancelled;
  long long period = 0;
};

// Heap order: the top is the earliest due time, then the smallest sequence.
bool later(const ScheduledTask& a, const ScheduledTask& b) {
  // The standard heap functions put the largest element on top, so the order is reversed here.
  // Equal due times fall back to the sequence, which keeps tasks in the order they were queued.
  return a.due > b.due || (a.due == b.due && a.sequence > b.sequence);
}

struct ScheduledState {
  std::mutex mutex;
  std::condition_variable work;
  std::vector<ScheduledTask> heap;
  unsigned long long nextSequence = 0;
  bool shutdown = false;
  std::string name;
  int poolSize = 1;
  int startedThreads = 0;

  void push(ScheduledTask task) {
    heap.push_back(std::move(task));
    std::push_heap(heap.begin(), heap.end(), later);
  }
  // The heap must not be empty. pop_heap moves the top to the back, where it can be taken out.
  ScheduledTask pop() {
    std::pop_heap(heap.begin(), heap.end(), later);
    ScheduledTask top = std::move(heap.back());
    heap.pop_back();
    return top;
  }
};

// Body of one pool thread. It holds the lock except while waiting or running a task, and looks at
// the heap afresh after every wait, since an earlier task may have arrived or another thread may
// have taken this one.
void runScheduled(std::shared_ptr<ScheduledState> state, int n) {
  detail::nameCurrentThread(state->name + "-" + std::to_string(n));
  std::unique_lock<std::mutex> lock(state->mutex);
  for (;;) {
    if (state->heap.empty()) {
      // Left only with an empty heap, so one-shot tasks kept by shutdown() still run when due.
      if (state->shutdown) return;
      state->work.wait(lock);
      continue;
    }
    long long now = steadyNanos();
    if (state->heap.front().due > now) {
      auto until =
          std::chrono::steady_clock::time_point(std::chrono::nanoseconds(state->heap.front().due));
      state->work.wait_until(lock, until);
      continue;
    }
    ScheduledTask task = state->pop();
    // A cancelled task stays in the heap until its time comes and is dropped here.
    if (task.cancelled->load()) continue;
    lock.unlock();
    bool failed = false;
    try {
      task.runnable.run();
    } catch (...) {
      failed = true;
      detail::logFailure("ScheduledExecutor", "Task of " + state->name, std::current_exception());
    }
    lock.lock();
    // A running task is not in the heap, so the shutdown calls cannot remove it; testing the flag
    // here stops it from repeating. A run that threw also ends the repetition.
    if (task.period != 0 && !failed && !task.cancelled->load() && !state->shutdown) {
      task.sequence = state->nextSequence++;
      // With a period of 100 ms, a run due at 0 that ends at 250 is next due at 100 at a fixed
      // rate, so missed runs follow at once. With a fixed delay it is next due at 350.
      task.due = task.period > 0 ? addSaturated(task.due, millisToNanos(task.period))
                                 : addSaturated(steadyNanos(), millisToNanos(-task.period));
      state->push(std::move(task));
      state->work.notify_one();
    }
  }
}

}  // namespace

struct Executor::Impl {
  std::shared_ptr<ExecutorState> state = std::make_shared<ExecutorState>();
  std::thread thread;

  ~Impl() {
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->shutdown = true;
    }
    state->work.notify_all();
    // Never joined: the worker still runs what is queued, then ends.
    if (thread.joinable()) thread.detach();
  }
};

Executor::Executor(std::string name, int capacity) : impl_(std::make_shared<Impl>()) {
  impl_->state->name = std::move(name);
  impl_->state->capacity = capacity;
}

Executor::~Executor() = default;

void Executor::execute(Runnable task) {
  if (task.empty()) throw NullPointerException("Runnable");
  ExecutorState& s = *impl_->state;
  std::unique_lock<std::mutex> lock(s.mutex);
  if (s.shutdown) throw RejectedExecutionException("Task rejected from " + s.name + " (shutdown)");
  if (s.started) {
    // Counts waiting tasks only: with capacity 2, one may run while two wait, and the next is
    // refused.
    if (s.capacity > 0 && s.queue.size() >= static_cast<std::size_t>(s.capacity)) {
      throw RejectedExecutionException("Task rejected from " + s.name + " (queue capacity " +
                                       std::to_string(s.capacity) + ")");
    }
    s.queue.push_back(std::move(task));
    lock.unlock();
    s.work.notify_one();
    return;
  }
  // The first task goes straight to the new worker, never through the queue.
  // The thread is made under the lock so that a failure to start it leaves the
  // executor as it was.
  impl_->thread = std::thread(runWorker, impl_->state, std::move(task));
  // Set only after the thread exists; if its creation throws, the next call tries again.
  s.started = true;
}

void Executor::shutdown() {
  {
    std::lock_guard<std::mutex> lock(impl_->state->mutex);
    impl_->state->shutdown = true;
  }
  impl_->state->work.notify_all();
}

void Executor::shutdownNow() {
  std::deque<Runnable> dropped;  // destroyed after the lock is released
  {
    std::lock_guard<std::mutex> lock(impl_->state->mutex);
    impl_->state->shutdown = true;
    // Leaves the queue empty, so the worker ends after its current task. Destroying tasks can run
    // foreign code, which must not happen under the mutex.
    dropped.swap(impl_->state->queue);
  }
  impl_->state->work.notify_all();
}

bool Executor::isShutdown() const {
  std::lock_guard<std::mutex> lock(impl_->state->mutex);
  return impl_->state->shutdown;
}

int Executor::queued() const {
  std::lock_guard<std::mutex> lock(impl_->state->mutex);
  return static_cast<int>(impl_->state->queue.size());
}

struct ScheduledExecutor::Impl {
  std::shared_ptr<ScheduledState> state = std::make_shared<ScheduledState>();
  std::vector<std::thread> threads;

  ~Impl() {
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->shutdown = true;
    }
    state->work.notify_all();
    for (auto& t : threads) {
      if (t.joinable()) t.detach();
    }
  }

  // Shared path of the three schedule calls, which differ in the period passed. Negative delays
  // count as zero.
  Cancel enqueue(Runnable task, long long delayMillis, long long period) {
    if (task.empty()) throw NullPointerException("Runnable");
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::unique_lock<std::mutex> lock(state->mutex);
    if (state->shutdown) {
      throw RejectedExecutionException("Task rejected from " + state->name + " (shutdown)");
    }
    ScheduledTask t;
    t.due = addSaturated(steadyNanos(), millisToNanos(std::max(delayMillis, 0LL)));
    t.sequence = state->nextSequence;
    t.runnable = std::move(task);
    t.cancelled = flag;
    t.period = period;
    if (state->startedThreads < state->poolSize) {
      // Started before the task is pushed, so a failure leaves no trace.
      threads.reserve(threads.size() + 1);
      // Threads are added one per call up to the pool size, even if others are idle. The new one
      // blocks on the mutex until this call has pushed the task. Its number starts at 1.
      threads.emplace_back(runScheduled, state, state->startedThreads + 1);
      ++state->startedThreads;
    }
    ++state->nextSequence;
    state->push(std::move(t));
    lock.unlock();
    state->work.notify_one();
    return flag;
  }
};

ScheduledExecutor::ScheduledExecutor(int poolSize, std::string name)
    : impl_(std::make_shared<Impl>()) {
  impl_->state->poolSize = poolSize <= 0 ? 1 : poolSize;
  impl_->state->name = std::move(name);
}

ScheduledExecutor::~ScheduledExecutor() = default;

ScheduledExecutor::Cancel ScheduledExecutor::schedule(Runnable task, long long delayMillis) {
  return impl_->enqueue(std::move(task), delayMillis, 0);
}

ScheduledExecutor::Cancel ScheduledExecutor::scheduleAtFixedRate(Runnable task,
                                                                 long long initialDelayMillis,
                                                                 long long periodMillis) {
  if (periodMillis <= 0) throw IllegalArgumentException("period <= 0");
  return impl_->enqueue(std::move(task), initialDelayMillis, periodMillis);
}

ScheduledExecutor::Cancel ScheduledExecutor::scheduleWithFixedDelay(Runnable task,
                                                                    long long initialDelayMillis,
                                                                    long long delayMillis) {
  if (delayMillis <= 0) throw IllegalArgumentException("delay <= 0");
  // The negative sign marks a fixed delay for the worker.
  return impl_->enqueue(std::move(task), initialDelayMillis, -delayMillis);
}

void ScheduledExecutor::shutdown() {
  std::vector<ScheduledTask> dropped;
  {
    std::lock_guard<std::mutex> lock(impl_->state->mutex);
    ScheduledState& s = *impl_->state;
    s.shutdown = true;
    std::vector<ScheduledTask> kept;
    for (auto& t : s.heap) {
      if (t.period != 0) {
        // Tells the holder of the flag that the task will not run again.
        t.cancelled->store(true);
        dropped.push_back(std::move(t));
      } else {
        kept.push_back(std::move(t));
      }
    }
    // Same due times and sequences: the one-shot tasks keep their order.
    s.heap = std::move(kept);
    // Taking elements out of the array breaks the heap order, which push() and pop() rely on.
    std::make_heap(s.heap.begin(), s.heap.end(), later);
  }
  impl_->state->work.notify_all();
}

void ScheduledExecutor::shutdownNow() {
  std::vector<ScheduledTask> dropped;
  {
    std::lock_guard<std::mutex> lock(impl_->state->mutex);
    ScheduledState& s = *impl_->state;
    s.shutdown = true;
    // Reaches queued tasks only; the flag of a task that is running stays as it is.
    for (auto& t : s.heap) t.cancelled->store(true);
    dropped.swap(s.heap);
  }
  impl_->state->work.notify_all();
}

}  // namespace droid
