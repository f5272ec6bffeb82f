/*
 * Runs queued tasks and one repeating task on a single detached thread that starts with the first
 * task given. Callers and the thread meet only in the shared state: public methods change it under
 * its mutex and notify, and the loop wakes, takes one piece of work and runs it with the mutex
 * released. The thread owns a reference to that state, so it can finish its current task after the
 * worker object is gone.
 */
#include "game/net/GameWorker.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"

namespace orvek::detail {

struct GameWorker::State {
  std::string name;
  int capacity = 0;
  std::mutex mutex;
  std::condition_variable wake;
  // Each task is paired with its owner tag, which is only compared as a pointer and never
  // dereferenced.
  std::deque<std::pair<droid::Runnable, const void*>> queue;
  bool shut = false;
  bool stopNow = false;
  bool started = false;
  droid::Runnable periodic;
  long long nextAt = 0;
  long long period = 0;

  static void loop(std::shared_ptr<State> self) {
    std::unique_lock<std::mutex> hold(self->mutex);
    for (;;) {
      if (self->stopNow) return;
      // Waiting tasks go before the periodic one, which gets a turn only when the queue is empty.
      // Nothing here catches what a queued task throws, so tasks must handle their own exceptions.
      if (!self->queue.empty()) {
        droid::Runnable task = std::move(self->queue.front().first);
        self->queue.pop_front();
        hold.unlock();
        task.run();
        // Destroys the task while the mutex is free, since releasing its captures may run code
        // that calls back into this worker.
        task = droid::Runnable();
        hold.lock();
        continue;
      }
      if (self->shut) return;
      if (!self->periodic) {
        self->wake.wait(hold);
        continue;
      }
      const long long now = droid::SystemClock::uptimeMillis();
      if (now < self->nextAt) {
        self->wake.wait_for(hold, std::chrono::milliseconds(self->nextAt - now));
        continue;
      }
      droid::Runnable task = self->periodic;
      // Advances from the planned time, not from now, so late runs are caught up. With period 2000
      // and nextAt 10000, a thread busy until 14500 runs the task three times in a row and then
      // waits for 16000.
      self->nextAt += self->period;
      hold.unlock();
      bool failed = false;
      try {
        task.run();
      } catch (...) {
        failed = true;
      }
      task = droid::Runnable();
      hold.lock();
      if (failed) self->periodic = droid::Runnable();
    }
  }

  void startLocked(const std::shared_ptr<State>& self) {
    if (started) return;
    started = true;
    std::thread(&State::loop, self).detach();
  }
};

GameWorker::GameWorker(std::string name, int capacity) : state_(std::make_shared<State>()) {
  state_->name = std::move(name);
  state_->capacity = capacity;
}

GameWorker::~GameWorker() { shutdownNow(); }

void GameWorker::execute(droid::Runnable task, const void* owner) {
  std::lock_guard<std::mutex> hold(state_->mutex);
  if (state_->shut || state_->stopNow)
    throw droid::RejectedExecutionException("Executor encerrado.");
  // Capacity 0 means unbounded. The running task has already left the queue, so a capacity of 64
  // allows 64 waiting besides it.
  if (state_->capacity > 0 && state_->queue.size() >= static_cast<size_t>(state_->capacity)) {
    throw droid::RejectedExecutionException("Fila cheia.");
  }
  state_->queue.emplace_back(std::move(task), owner);
  state_->startLocked(state_);
  state_->wake.notify_all();
}

void GameWorker::scheduleAtFixedRate(droid::Runnable task, long long initialDelayMillis,
                                     long long periodMillis) {
  std::lock_guard<std::mutex> hold(state_->mutex);
  if (state_->shut || state_->stopNow)
    throw droid::RejectedExecutionException("Executor encerrado.");
  state_->periodic = std::move(task);
  state_->period = periodMillis;
  state_->nextAt = droid::SystemClock::uptimeMillis() + initialDelayMillis;
  state_->startLocked(state_);
  state_->wake.notify_all();
}

void GameWorker::removeIf(const void* owner) {
  // Declared outside the locked block so that the withdrawn tasks are destroyed after the mutex is
  // released. A task already running is not affected.
  std::deque<std::pair<droid::Runnable, const void*>> dropped;
  {
    std::lock_guard<std::mutex> hold(state_->mutex);
    auto& queue = state_->queue;
    for (auto it = queue.begin(); it != queue.end();) {
      if (it->second == owner) {
        dropped.push_back(std::move(*it));
        it = queue.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void GameWorker::clear() {
  std::deque<std::pair<droid::Runnable, const void*>> dropped;
  std::lock_guard<std::mutex> hold(state_->mutex);
  dropped.swap(state_->queue);
  // Released after the lock (declared first, destroyed last).
}

void GameWorker::shutdown() {
  droid::Runnable periodic;
  std::lock_guard<std::mutex> hold(state_->mutex);
  state_->shut = true;
  periodic = std::move(state_->periodic);
  state_->periodic = droid::Runnable();
  state_->wake.notify_all();
}

// Neither interrupts nor waits for a running task; the loop sees stopNow once that task returns.
void GameWorker::shutdownNow() {
  std::deque<std::pair<droid::Runnable, const void*>> dropped;
  droid::Runnable periodic;
  std::lock_guard<std::mutex> hold(state_->mutex);
  dropped.swap(state_->queue);
  state_->shut = true;
  state_->stopNow = true;
  periodic = std::move(state_->periodic);
  state_->periodic = droid::Runnable();
  state_->wake.notify_all();
}

bool GameWorker::isShutdown() const {
  std::lock_guard<std::mutex> hold(state_->mutex);
  return state_->shut;
}

}  // namespace orvek::detail
