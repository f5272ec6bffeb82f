#pragma once
// The elements of a JSON array, kept in chunks of up to kChunk values that
// lists cut from one another share: a list made of another's runs with a few
// elements changed (a row list after a delta) copies the handles of the
// chunks it shares, not of every element, and a shared chunk is copied only
// when one of its lists changes it. Not for use outside droid/data.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "droid/data/json.h"

namespace droid::detail {

class JsonElements {
 public:
  static constexpr std::uint32_t kChunk = 16;

  // A chunk: its header, then room for `capacity` values of which the first
  // `count` are live.
  struct Chunk {
    std::atomic<std::uint32_t> refs;
    std::uint32_t count;
    std::uint32_t capacity;
    std::uint32_t spare;
    Obj* items() noexcept { return reinterpret_cast<Obj*>(this + 1); }
    const Obj* items() const noexcept { return reinterpret_cast<const Obj*>(this + 1); }
  };

  JsonElements() noexcept = default;
  JsonElements(const JsonElements&) = delete;
  JsonElements& operator=(const JsonElements&) = delete;
  ~JsonElements() { clear(); }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  const Obj& operator[](std::size_t i) const noexcept {
    if (uniform_) return spine_[i / kChunk]->items()[i % kChunk];
    const std::size_t c = chunkOf(i);
    return spine_[c]->items()[i - startOf(c)];
  }
  // The element for changing: its chunk is first made this list's own.
  Obj& at(std::size_t i);

  // Room for `count` elements in all (a hint for the first chunk's size).
  void reserve(std::size_t count);
  // A new element holding nothing.
  Obj& emplace_back();
  void push_back(const Obj& value) { emplace_back() = value; }
  void push_back(Obj&& value) { emplace_back() = std::move(value); }
  // Pads with nothing up to `count` elements (never shrinks).
  void grow(std::size_t count) {
    while (size_ < count) emplace_back();
  }
  // Removes the element at `i` (below size) and returns it.
  Obj erase(std::size_t i);
  void clear() noexcept;

  // Appends the elements [begin, end) of `from`: chunks lying wholly inside
  // the range and at least half full are shared, the rest copied.
  void appendRange(const JsonElements& from, std::size_t begin, std::size_t end);

  // The chunks in order, for passes over every element.
  std::size_t chunkCount() const noexcept { return chunks_; }
  const Obj* chunkItems(std::size_t c) const noexcept { return spine_[c]->items(); }
  std::size_t chunkSize(std::size_t c) const noexcept { return spine_[c]->count; }

  template <class F>
  bool allOf(F&& f) const {
    for (std::size_t c = 0; c < chunks_; ++c) {
      const Obj* items = spine_[c]->items();
      const std::uint32_t n = spine_[c]->count;
      for (std::uint32_t k = 0; k < n; ++k) {
        if (!f(items[k])) return false;
      }
    }
    return true;
  }

 private:
  static Chunk* newChunk(std::uint32_t capacity);
  static void releaseChunk(Chunk* chunk) noexcept;
  // A copy of the chunk's values with room for `capacity`.
  static Chunk* cloneChunk(const Chunk* chunk, std::uint32_t capacity);

  // The chunk holding element i of a list that is not uniform.
  std::size_t chunkOf(std::size_t i) const noexcept;
  std::size_t startOf(std::size_t c) const noexcept { return c == 0 ? 0 : ends_[c - 1]; }
  // Makes chunk c this list's own, with room for at least `capacity`.
  Chunk* own(std::size_t c, std::uint32_t capacity);
  // Appends a chunk to the spine.
  void pushChunk(Chunk* chunk);
  void growSpine(std::size_t capacity);
  // Room in `ends_` for every place of the spine.
  void reserveEnds();
  // Recomputes `uniform_` and, when it is false, the chunk ends (whose room
  // reserveEnds made).
  void reindex() noexcept;

  // spine_ points at one_ until a second chunk comes.
  Chunk* one_ = nullptr;
  Chunk** spine_ = &one_;
  std::uint32_t chunks_ = 0;
  std::uint32_t spineCapacity_ = 1;
  std::size_t size_ = 0;
  // End of every chunk, as an element count; kept only when not uniform.
  std::uint32_t* ends_ = nullptr;
  std::uint32_t endsCapacity_ = 0;
  // Every chunk but the last holds kChunk values: element i lies in chunk
  // i / kChunk.
  bool uniform_ = true;
  // Room the first chunk is made with.
  std::uint32_t firstRoom_ = 0;
  // The chunk of the last lookup in a list that is not uniform, so that a
  // pass in order finds each next element's chunk without a search.
  mutable std::atomic<std::uint32_t> hint_{0};
};

}  // namespace droid::detail
