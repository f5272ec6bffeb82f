#pragma once
// Background work off the UI thread: a named single worker with a FIFO queue
// (Executor) and a small named pool that runs tasks at times (ScheduledExecutor).
// Results go back to the UI thread only through the main looper.

#include <atomic>
#include <memory>
#include <string>

#include "droid/content/looper.h"

namespace droid {

// One named worker thread, started by the first task, running tasks one at a
// time in the order they were accepted. Copies share one executor.
class Executor {
 public:
  struct Impl;

  // capacity: the most queued tasks; 0 or less means no limit.
  Executor(std::string name, int capacity);
  ~Executor();
  Executor(const Executor&) = default;
  Executor& operator=(const Executor&) = default;

  // Throws NullPointerException for an empty task, RejectedExecutionException
  // after shutdown or with a full bounded queue.
  void execute(Runnable task);
  // Queued tasks still run; new ones are refused.
  void shutdown();
  // Queued tasks are dropped unrun; the running one finishes.
  void shutdownNow();
  bool isShutdown() const;
  // Tasks waiting in the queue (the running one is not counted).
  int queued() const;

 private:
  std::shared_ptr<Impl> impl_;
};

// Up to poolSize named threads ("name-1", "name-2", ...) that run tasks once
// after a delay, at a fixed rate or with a fixed delay between runs.
class ScheduledExecutor {
 public:
  struct Impl;
  using Cancel = std::shared_ptr<std::atomic<bool>>;

  ScheduledExecutor(int poolSize, std::string name);
  ~ScheduledExecutor();
  ScheduledExecutor(const ScheduledExecutor&) = default;
  ScheduledExecutor& operator=(const ScheduledExecutor&) = default;

  // Each returns the task's cancellation flag: storing true cancels it.
  Cancel schedule(Runnable task, long long delayMillis);
  Cancel scheduleAtFixedRate(Runnable task, long long initialDelayMillis, long long periodMillis);
  Cancel scheduleWithFixedDelay(Runnable task, long long initialDelayMillis, long long delayMillis);
  // Periodic tasks are cancelled; one-shot tasks still run at their times.
  void shutdown();
  // Every queued task is cancelled; a running one finishes.
  void shutdownNow();

 private:
  std::shared_ptr<Impl> impl_;
};

namespace detail {
// Names the calling thread for the system's tools (the first 15 bytes; the
// whole name stays in the log lines).
void nameCurrentThread(const std::string& name);
}  // namespace detail

}  // namespace droid
