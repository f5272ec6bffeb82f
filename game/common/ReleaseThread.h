#pragma once
// Letting go of a large JSON tree (a full state of thousands of rows) walks
// every container in it. A thread whose time is counted in frames (the UI
// thread) hands the trees it is done with to a ReleaseThread, which lets go
// of them on a thread of its own, started with the first one. Only the
// handle passes: a tree that another handle still shares is only counted
// down there, and its contents go with the last handle, wherever that is.
// So nothing still read through a handle is ever freed under it.
//
// At most kWaiting handles wait; past that, and when no thread can be
// started, the caller lets go of the handle itself. The destructor lets go
// of what waits and joins the thread. Thread-safe.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "droid/data/json.h"

namespace orvek {

class ReleaseThread {
 public:
  static constexpr size_t kWaiting = 8;

  ReleaseThread() = default;
  ~ReleaseThread();
  ReleaseThread(const ReleaseThread&) = delete;
  ReleaseThread& operator=(const ReleaseThread&) = delete;

  // Takes the handle; an empty one is ignored.
  void release(droid::JSONObject value) noexcept;
  // Returns once everything handed over before the call has been let go of.
  void drain();

 private:
  void run();

  std::mutex lock_;
  std::condition_variable work_, done_;
  std::deque<droid::JSONObject> waiting_;
  // Handed over and not yet let go of (waiting or being let go of).
  size_t pending_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace orvek
