/*
 * Queues handles and drops them one at a time on a worker thread. The worker starts under lock_
 * with the first handle, and pending_ falls only after a handle is dropped, which is what drain
 * waits for. Once stopping_ is set, release queues nothing more and run empties the queue before
 * it returns.
 */
#include "game/common/ReleaseThread.h"

#include <pthread.h>

#include <exception>
#include <utility>

namespace orvek {

ReleaseThread::~ReleaseThread() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  work_.notify_one();
  // The thread lets go of what waits before it ends.
  if (thread_.joinable()) thread_.join();
}

void ReleaseThread::release(droid::JSONObject value) noexcept {
  if (!value) return;
  {
    std::unique_lock<std::mutex> hold(lock_);
    if (!stopping_ && waiting_.size() < kWaiting) {
      try {
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        waiting_.push_back(std::move(value));
        ++pending_;
      } catch (const std::exception&) {
        // No thread or no room: the handle goes below, on this thread.
      }
    }
  }
  // The move into the queue empties value, so a handle still set here was not taken.
  if (!value) {
    work_.notify_one();
    return;
  }
  value = droid::JSONObject(nullptr);
}

void ReleaseThread::drain() {
  std::unique_lock<std::mutex> hold(lock_);
  done_.wait(hold, [this] { return pending_ == 0; });
}

void ReleaseThread::run() {
  pthread_setname_np(pthread_self(), "Orvek-Release");
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    work_.wait(hold, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    droid::JSONObject value = std::move(waiting_.front());
    waiting_.pop_front();
    // Dropped unlocked, so that release does not wait while a large tree is freed.
    hold.unlock();
    value = droid::JSONObject(nullptr);
    hold.lock();
    --pending_;
    if (pending_ == 0) done_.notify_all();
  }
}

}  // namespace orvek
