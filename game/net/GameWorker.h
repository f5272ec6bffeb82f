#pragma once
// The game connection's single-thread workers: one detached thread started on
// first use runs queued tasks in FIFO order (optionally bounded), each with an
// owner tag so an owner can withdraw its waiting tasks, plus one fixed-rate
// task. The thread holds the shared state, so destroying the worker while a
// task runs is safe.

#include <memory>
#include <string>

#include "droid/app/looper.h"

namespace orvek::detail {

class GameWorker {
 public:
  GameWorker(std::string name, int capacity);
  ~GameWorker();
  GameWorker(const GameWorker&) = delete;
  GameWorker& operator=(const GameWorker&) = delete;

  // Queues at the back; droid::RejectedExecutionException "Fila cheia." when
  // `capacity` tasks wait, "Executor encerrado." after a shutdown.
  void execute(droid::Runnable task, const void* owner = nullptr);
  // Sets the one fixed-rate task (replacing any other).
  void scheduleAtFixedRate(droid::Runnable task, long long initialDelayMillis,
                           long long periodMillis);
  void removeIf(const void* owner);
  void clear();
  // Stops accepting work; waiting tasks still run.
  void shutdown();
  // Stops accepting work and drops the waiting tasks.
  void shutdownNow();
  bool isShutdown() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace orvek::detail
