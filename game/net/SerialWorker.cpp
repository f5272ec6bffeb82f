/*
 * Runs queued tasks one after another on a single thread per worker, plus at most one periodic
 * task that gets its turn when the queue is empty. Callers change the shared State under its
 * mutex, and `loop` reads it on the worker's thread, which the first accepted task or schedule
 * starts. Tasks run, and are released, with that mutex free, so they may call back into the same
 * worker. The thread is detached and holds its own reference to the State, which therefore
 * outlives the SerialWorker object if a task is still running.
 */
#include <thread>

#include "droid/content/concurrent.h"
#include "droid/lang/system.h"
#include "game/net/Api.h"

namespace orvek {

// `name` and `capacity` are set before the thread exists and then only read; the other fields need
// `mutex`. `shut` refuses new work but lets the queue drain, while `stopNow` ends the loop before
// its next task.
struct SerialWorker::State {
  std::string name;
  int capacity = 0;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::pair<droid::Runnable, const void*>> queue;
  bool shut = false;
  bool stopNow = false;
  bool started = false;
  droid::Runnable periodic;
  long long nextAt = 0;
  long long period = 0;
};

namespace {

std::mutex listenerMutex;
SerialWorker::FailureListener failureListener;  // guarded by listenerMutex

// A failure that escapes a task is logged and handed to the failure listener;
// the worker goes on with the next task.
void report(const std::string& worker, std::exception_ptr failure) {
  std::string text = "unknown failure";
  try {
    std::rethrow_exception(failure);
  } catch (const droid::Throwable& t) {
    text = std::string(t.javaName()) + ": " + t.what();
  } catch (const std::exception& e) {
    text = std::string("std::exception: ") + e.what();
  } catch (...) {
  }
  droid::Log::e("OrvekNet", worker + ": task failed: " + text);
  SerialWorker::FailureListener listener;
  {
    std::lock_guard<std::mutex> lock(listenerMutex);
    // Copied so that the listener runs without the lock and may itself call setFailureListener.
    listener = failureListener;
  }
  if (!listener) return;
  try {
    listener(worker, failure);
  } catch (...) {
    droid::Log::e("OrvekNet", worker + ": failure listener failed");
  }
}

bool runGuarded(const std::string& worker, const droid::Runnable& task) {
  try {
    task.run();
    return true;
  } catch (...) {
    report(worker, std::current_exception());
    return false;
  }
}

void loop(const std::shared_ptr<SerialWorker::State>& s) {
  droid::detail::nameCurrentThread(s->name);
  std::unique_lock<std::mutex> lock(s->mutex);
  for (;;) {
    if (s->stopNow) return;
    if (!s->queue.empty()) {
      droid::Runnable task = std::move(s->queue.front().first);
      s->queue.pop_front();
      lock.unlock();
      runGuarded(s->name, task);
      // Releasing the task can run destructors of what it captured; one that calls execute() would
      // deadlock if the mutex were held here.
      task.reset();
      lock.lock();
      continue;
    }
    // Tested after the queue, so tasks accepted before shutdown() still run.
    if (s->shut) return;
    if (s->periodic.empty()) {
      s->wake.wait(lock);
      continue;
    }
    const long long now = droid::SystemClock::uptimeMillis();
    if (now < s->nextAt) {
      s->wake.wait_for(lock, std::chrono::milliseconds(s->nextAt - now));
      continue;
    }
    droid::Runnable copy = s->periodic;
    // Advanced from the planned time, not from now, so delays don't add up: with a period of 1000,
    // a run due at 5000 that starts at 5300 is followed by one due at 6000. It is done before
    // unlocking, so a schedule set during the run keeps its own `nextAt`.
    s->nextAt += s->period;
    lock.unlock();
    const bool failed = !runGuarded(s->name, copy);
    lock.lock();
    // A failing fixed-rate task ends its own schedule (not a replacement's).
    if (failed && s->periodic.sameAs(copy)) s->periodic.reset();
    lock.unlock();
    copy.reset();
    lock.lock();
  }
}

void startLocked(const std::shared_ptr<SerialWorker::State>& s) {
  if (s->started) return;
  s->started = true;
  std::thread([s] { loop(s); }).detach();
}

}  // namespace

SerialWorker::SerialWorker(std::string name, int capacity) : state_(std::make_shared<State>()) {
  state_->name = std::move(name);
  state_->capacity = capacity;
}

SerialWorker::~SerialWorker() { shutdownNow(); }

// A capacity of 0 or less means no limit. Only waiting tasks count: with capacity 2, one running
// and two waiting, the next call throws.
void SerialWorker::execute(droid::Runnable task, const void* owner) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->shut || state_->stopNow) {
    throw droid::RejectedExecutionException("Executor encerrado.");
  }
  if (state_->capacity > 0 && state_->queue.size() >= static_cast<size_t>(state_->capacity)) {
    throw droid::RejectedExecutionException("Fila cheia.");
  }
  state_->queue.emplace_back(std::move(task), owner);
  startLocked(state_);
  state_->wake.notify_all();
}

// Replaces any earlier schedule. The old task is held in `previous`, declared outside the locked
// block, so it is released after the mutex.
void SerialWorker::scheduleAtFixedRate(droid::Runnable task, long long initialDelay,
                                       long long period) {
  droid::Runnable previous;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->shut || state_->stopNow) {
      throw droid::RejectedExecutionException("Executor encerrado.");
    }
    previous = std::move(state_->periodic);
    state_->periodic = std::move(task);
    state_->period = period;
    state_->nextAt = droid::SystemClock::uptimeMillis() + initialDelay;
    startLocked(state_);
    state_->wake.notify_all();
  }
}

// `owner` is only compared, never dereferenced. A task already running has left the queue and
// isn't affected.
void SerialWorker::removeIf(const void* owner) {
  std::deque<std::pair<droid::Runnable, const void*>> removed;
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto& q = state_->queue;
  for (auto it = q.begin(); it != q.end();) {
    if (it->second == owner) {
      removed.push_back(std::move(*it));
      it = q.erase(it);
    } else {
      ++it;
    }
  }
}

void SerialWorker::clear() {
  // Declared before the lock, so it is destroyed after the unlock.
  std::deque<std::pair<droid::Runnable, const void*>> removed;
  std::lock_guard<std::mutex> lock(state_->mutex);
  removed.swap(state_->queue);
}

void SerialWorker::shutdown() {
  droid::Runnable periodic;
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->shut = true;
  periodic = std::move(state_->periodic);
  // The loop tests `periodic.empty()`, so the handle is emptied explicitly instead of relying on
  // its moved-from state.
  state_->periodic.reset();
  state_->wake.notify_all();
}

// Doesn't wait for or interrupt a running task; the loop sees `stopNow` once that task returns.
void SerialWorker::shutdownNow() {
  std::deque<std::pair<droid::Runnable, const void*>> dropped;
  droid::Runnable periodic;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    dropped.swap(state_->queue);
    state_->shut = true;
    state_->stopNow = true;
    periodic = std::move(state_->periodic);
    state_->periodic.reset();
    state_->wake.notify_all();
  }
  // The dropped tasks' captured state is released here, outside the lock.
}

// True as soon as shutdown is requested, even while queued tasks are still running.
bool SerialWorker::isShutdown() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->shut;
}

const std::string& SerialWorker::name() const { return state_->name; }

void SerialWorker::setFailureListener(FailureListener listener) {
  std::lock_guard<std::mutex> lock(listenerMutex);
  failureListener = std::move(listener);
}

}  // namespace orvek
