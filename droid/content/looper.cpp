#include "droid/content/looper.h"

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "droid/content/support.h"
#include "droid/lang/exceptions.h"

namespace droid {

namespace {
constexpr long long kFront = std::numeric_limits<long long>::min();
constexpr long long kNever = std::numeric_limits<long long>::max();

// What a removal takes out, let go of after the lock (their destructors may
// post): a few on the stack, so that removing allocates nothing.
class Dropped {
 public:
  void add(Runnable&& r) {
    if (count_ < few_.size()) {
      few_[count_++] = std::move(r);
    } else {
      more_.push_back(std::move(r));
    }
  }

 private:
  std::array<Runnable, 16> few_;
  std::size_t count_ = 0;
  std::vector<Runnable> more_;
};
}  // namespace

struct Looper::Impl {
  struct Entry {
    Runnable runnable;
    long long when = 0;
    long long sequence = 0;
    const void* token = nullptr;
  };

  static bool before(const Entry& a, const Entry& b) {
    return a.when < b.when || (a.when == b.when && a.sequence < b.sequence);
  }
  // From the start of runDue until its last entry has returned, so that an
  // entry (even the batch's last one) sees the batch as running.
  bool batchInProgress() const { return running; }
  // Takes the entries that match out of the queue and out of the rest of the
  // batch that is running, into `dropped`; the caller holds the lock and lets
  // go of `dropped` after it (their destructors may post). True if any did.
  template <typename Matches>
  bool take(const Matches& matches, Dropped& dropped) {
    bool removed = false;
    auto kept = queue.begin();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
      if (matches(*it)) {
        dropped.add(std::move(it->runnable));
        removed = true;
      } else {
        if (kept != it) *kept = std::move(*it);
        ++kept;
      }
    }
    queue.erase(kept, queue.end());
    for (std::size_t i = cursor; i < batch.size(); ++i) {
      auto& e = batch[i];
      if (!e.runnable.empty() && matches(e)) {
        dropped.add(std::move(e.runnable));
        e.runnable.reset();
        removed = true;
      }
    }
    return removed;
  }

  Impl() {
    queue.reserve(kRoom);
    batch.reserve(kRoom);
  }

  std::thread::id owner = std::this_thread::get_id();
  mutable std::mutex mutex;
  std::vector<Entry> queue;
  std::vector<Entry> batch;
  std::size_t cursor = 0;
  bool running = false;
  long long nextSequence = 1;
  long long frontSequence = 0;
  std::shared_ptr<const std::function<void()>> wake;
};

Looper::Looper() : impl_(std::make_shared<Impl>()) {}

Looper* Looper::getMainLooper() {
  // Created once and never torn down: entries left at exit are never run.
  static Looper* const main = new Looper();
  return main;
}

Looper* Looper::myLooper() {
  Looper* main = getMainLooper();
  return main->isCurrentThread() ? main : nullptr;
}

bool Looper::isCurrentThread() const { return std::this_thread::get_id() == impl_->owner; }

void Looper::enqueue(const Runnable& r, long long when, const void* token) {
  if (r.empty()) return;
  std::shared_ptr<const std::function<void()>> wake;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    Impl::Entry entry{r, when, 0, token};
    entry.sequence = when == kFront ? --impl_->frontSequence : impl_->nextSequence++;
    auto& q = impl_->queue;
    q.insert(std::upper_bound(q.begin(), q.end(), entry, Impl::before), std::move(entry));
    if (!isCurrentThread()) wake = impl_->wake;
  }
  if (wake && *wake) (*wake)();
}

bool Looper::remove(const Runnable& r, const void* token) {
  if (r.empty()) return false;
  auto matches = [&](const Impl::Entry& e) {
    return e.runnable.sameAs(r) && (token == nullptr || e.token == token);
  };
  Dropped dropped;  // released after the lock: destructors may post
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->take(matches, dropped);
}

void Looper::removeToken(const void* token) {
  Dropped dropped;  // released after the lock: destructors may post
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->take([token](const Impl::Entry& e) { return e.token == token; }, dropped);
}

void Looper::runDue(long long now) {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->batchInProgress()) return;
    impl_->batch.clear();
    impl_->cursor = 0;
    auto& q = impl_->queue;
    auto end = q.begin();
    while (end != q.end() && end->when <= now) ++end;
    if (end == q.begin()) return;
    impl_->batch.insert(impl_->batch.end(), std::make_move_iterator(q.begin()),
                        std::make_move_iterator(end));
    q.erase(q.begin(), end);
    impl_->running = true;
  }
  for (;;) {
    Runnable handle;
    {
      std::lock_guard<std::mutex> lock(impl_->mutex);
      if (impl_->cursor >= impl_->batch.size()) {
        impl_->batch.clear();
        impl_->cursor = 0;
        impl_->running = false;
        return;
      }
      handle = std::move(impl_->batch[impl_->cursor].runnable);
      impl_->batch[impl_->cursor].runnable.reset();
      ++impl_->cursor;
    }
    if (handle.empty()) continue;
    // A failing entry must not stall the queue behind it.
    try {
      handle.run();
    } catch (...) {
      detail::logFailure("Looper", "Looper entry", std::current_exception());
    }
  }
}

long long Looper::nextDue() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (impl_->batchInProgress()) return 0;
  return impl_->queue.empty() ? kNever : impl_->queue.front().when;
}

void Looper::setWakeHook(std::function<void()> hook) {
  auto shared = std::make_shared<const std::function<void()>>(std::move(hook));
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->wake = std::move(shared);
}

Handler::Handler() : looper_(Looper::getMainLooper()) {
  if (!looper_->isCurrentThread()) {
    throw RuntimeException(
        "Can't create handler inside thread that has not called Looper.prepare()");
  }
}

bool Handler::post(const Runnable& r) {
  looper_->enqueue(r, detail::uptimeMillis(), this);
  return true;
}

bool Handler::postDelayed(const Runnable& r, long long delayMillis) {
  long long now = detail::uptimeMillis();
  long long delay = delayMillis < 0 ? 0 : delayMillis;
  // Saturate instead of overflowing into the past.
  long long when = delay > kNever - now ? kNever : now + delay;
  looper_->enqueue(r, when, this);
  return true;
}

bool Handler::postAtTime(const Runnable& r, long long uptimeMillis) {
  looper_->enqueue(r, uptimeMillis, this);
  return true;
}

bool Handler::postAtFrontOfQueue(const Runnable& r) {
  looper_->enqueue(r, kFront, this);
  return true;
}

void Handler::removeCallbacks(const Runnable& r) { looper_->remove(r, this); }

void Handler::removeCallbacksAndMessages(std::nullptr_t) { looper_->removeToken(this); }

}  // namespace droid
