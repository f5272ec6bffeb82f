#pragma once
// A copy of a list, taken to walk it while the walk may change the original
// (a child that removes itself from its own notice, a window that closes
// another). The copy's storage is borrowed from a pool of the calling thread
// and goes back to it cleared, so that a walk made on every frame allocates
// nothing once the pool holds lists long enough for it. The pool stays
// bounded: it keeps at most kKeptLists lists, and a list that grew past
// kKeptRoom entries (one huge walk) is freed instead of kept.

#include <cstddef>
#include <utility>
#include <vector>

namespace droid {

template <class T>
class PooledCopy {
 public:
  static constexpr std::size_t kKeptLists = 64;
  static constexpr std::size_t kKeptRoom = 4096;

  explicit PooledCopy(const std::vector<T>& from) : list_(borrow()) {
    list_.assign(from.begin(), from.end());
  }
  // An empty list to fill, with the same borrowed storage.
  PooledCopy() : list_(borrow()) {}
  ~PooledCopy() { giveBack(std::move(list_)); }
  PooledCopy(const PooledCopy&) = delete;
  PooledCopy& operator=(const PooledCopy&) = delete;

  std::vector<T>& list() { return list_; }
  const std::vector<T>& list() const { return list_; }
  auto begin() { return list_.begin(); }
  auto end() { return list_.end(); }
  auto begin() const { return list_.begin(); }
  auto end() const { return list_.end(); }
  std::size_t size() const { return list_.size(); }
  bool empty() const { return list_.empty(); }
  T& operator[](std::size_t i) { return list_[i]; }
  const T& operator[](std::size_t i) const { return list_[i]; }

  // The lists the calling thread keeps for reuse (for tests).
  static std::size_t keptForTesting() {
    const std::vector<std::vector<T>>* kept = pool();
    return kept ? kept->size() : 0;
  }

 private:
  // A thread's pool; once it is gone (the thread's end), copies are plain.
  struct Pool {
    std::vector<std::vector<T>> lists;
    ~Pool() { closed() = true; }
  };
  static bool& closed() {
    thread_local bool gone = false;
    return gone;
  }
  static std::vector<std::vector<T>>* pool() {
    if (closed()) return nullptr;
    thread_local Pool kept;
    return &kept.lists;
  }
  static std::vector<T> borrow() {
    std::vector<std::vector<T>>* kept = pool();
    if (!kept || kept->empty()) return {};
    std::vector<T> list = std::move(kept->back());
    kept->pop_back();
    return list;
  }
  static void giveBack(std::vector<T>&& list) {
    // Cleared before the pool is touched: the entries' destructors may walk
    // (and borrow) again.
    list.clear();
    if (list.capacity() == 0 || list.capacity() > kKeptRoom) return;
    std::vector<std::vector<T>>* kept = pool();
    if (!kept || kept->size() >= kKeptLists) return;
    if (kept->capacity() == 0) kept->reserve(kKeptLists);
    kept->push_back(std::move(list));
  }

  std::vector<T> list_;
};

}  // namespace droid
