#pragma once
// The UI thread's timed queue of work. Any thread posts a Runnable to the one
// main looper; the host runs what is due once per pump step (runDue) and sleeps
// until nextDue(), or until another thread's post calls the wake hook.

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace droid {

// A shared handle to one callable. Copies are the same Runnable; identity (the
// shared callable's address) is what removal from a queue compares.
class Runnable {
 public:
  Runnable() = default;
  Runnable(std::function<void()> fn)  // NOLINT(google-explicit-constructor)
      : fn_(std::make_shared<std::function<void()>>(std::move(fn))) {}
  template <typename F,
            typename = std::enable_if_t<std::is_invocable_r_v<void, F&> &&
                                        !std::is_same_v<std::decay_t<F>, Runnable> &&
                                        !std::is_same_v<std::decay_t<F>, std::function<void()>> &&
                                        !std::is_same_v<std::decay_t<F>, std::nullptr_t>>>
  Runnable(F&& fn)  // NOLINT(google-explicit-constructor)
      : fn_(std::make_shared<std::function<void()>>(std::forward<F>(fn))) {}
  Runnable(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)

  // True when there is nothing to run (no callable, or an empty one).
  bool empty() const noexcept { return !fn_ || !*fn_; }
  explicit operator bool() const noexcept { return !empty(); }

  // Runs the callable; an empty Runnable does nothing.
  void run() const {
    if (!empty()) (*fn_)();
  }
  void operator()() const { run(); }

  // Same callable: copies of one Runnable, never two built separately.
  bool sameAs(const Runnable& other) const noexcept { return fn_ && fn_ == other.fn_; }
  friend bool operator==(const Runnable& a, const Runnable& b) noexcept { return a.fn_ == b.fn_; }

  const void* identity() const noexcept { return fn_.get(); }
  void reset() noexcept { fn_.reset(); }

 private:
  std::shared_ptr<std::function<void()>> fn_;
};

class Looper {
 public:
  struct Impl;

  // Entries the queue holds, and a batch runs, in room made with the looper:
  // up to this many, posting a Runnable already made, running and removing
  // allocate nothing.
  static constexpr std::size_t kRoom = 1024;

  // The main looper, created on the first call in the process (from here,
  // myLooper() or Handler()) with the calling thread as its owner.
  static Looper* getMainLooper();
  // The main looper when called on its owner thread, else null.
  static Looper* myLooper();

  bool isCurrentThread() const;

  // Queues r at uptime `when`; the token is only compared (null: no owner).
  // Posts from another thread than the owner call the wake hook.
  void enqueue(const Runnable& r, long long when, const void* token);
  // Removes every pending entry of r (of every token when token is null).
  bool remove(const Runnable& r, const void* token);
  // Removes every pending entry with this token, whatever its Runnable.
  void removeToken(const void* token);
  // Runs every entry due at `now`; on the owner thread only. An entry that
  // throws is logged and the next entries still run.
  void runDue(long long now);
  // The earliest entry's time; the largest long long when empty; 0 while a
  // batch runs.
  long long nextDue() const;

  // The host's wake: called after a post from another thread than the owner,
  // with no lock held. The host turns it into a wake of its event wait.
  void setWakeHook(std::function<void()> hook);

  Looper(const Looper&) = delete;
  Looper& operator=(const Looper&) = delete;

 private:
  Looper();
  std::shared_ptr<Impl> impl_;
};

// The posting front of the main looper; its address marks its own posts.
class Handler {
 public:
  // Binds to the main looper; off its owner thread throws RuntimeException.
  Handler();
  explicit Handler(Looper* looper) : looper_(looper) {}

  Looper* getLooper() const { return looper_; }

  bool post(const Runnable& r);
  bool postDelayed(const Runnable& r, long long delayMillis);
  bool postAtTime(const Runnable& r, long long uptimeMillis);
  bool postAtFrontOfQueue(const Runnable& r);
  void removeCallbacks(const Runnable& r);
  // Withdraws everything this handler posted. Only the null token is accepted.
  void removeCallbacksAndMessages(std::nullptr_t);

 private:
  Looper* looper_;
};

}  // namespace droid
