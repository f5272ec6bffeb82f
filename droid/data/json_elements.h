#pragma once
// The elements of a JSON array, kept in chunks of up to kChunk values under a
// tree of nodes of up to kFan subtrees each; lists cut from one another share
// chunks and whole subtrees. A list made of another's runs with a few
// elements changed (a row list after a delta) takes one count on each shared
// subtree and builds only the nodes on the way to the elements it changed, so
// its cost follows the elements changed, not the elements held. A shared
// chunk or node is copied only when one of its lists changes it. The last
// chunk (the tail) stays outside the tree, so that appending is a store into
// it. Not for use outside droid/data.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "droid/data/json.h"

namespace droid::detail {

class JsonElements {
 public:
  static constexpr std::uint32_t kChunkBits = 4;
  static constexpr std::uint32_t kChunk = 1u << kChunkBits;
  static constexpr std::uint32_t kFanBits = 5;
  static constexpr std::uint32_t kFan = 1u << kFanBits;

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

  // A node of the tree: `count` subtrees one level lower (chunks at height
  // 1), with the number of elements up to the end of each. A subtree at
  // height h holds at most kChunk * kFan^h elements, so that element i lies
  // at or after subtree i >> (kChunkBits + kFanBits * (h - 1)).
  struct Node {
    std::atomic<std::uint32_t> refs;
    std::uint32_t height;
    std::uint32_t count;
    // Chunks under the node.
    std::uint32_t chunks;
    std::uint32_t ends[kFan];
    void* children[kFan];
  };

  JsonElements() noexcept = default;
  JsonElements(const JsonElements&) = delete;
  JsonElements& operator=(const JsonElements&) = delete;
  ~JsonElements() { clear(); }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  const Obj& operator[](std::size_t i) const noexcept {
    if (i >= treeSize_) return tail_->items()[i - treeSize_];
    if (dense_) {
      // Every chunk and node before the last full: the path follows from
      // the index.
      const void* at = root_;
      for (std::uint32_t h = height_; h > 0; --h) {
        at = static_cast<const Node*>(at)
                 ->children[(i >> (kChunkBits + kFanBits * (h - 1))) & (kFan - 1)];
      }
      return static_cast<const Chunk*>(at)->items()[i & (kChunk - 1)];
    }
    return relaxedAt(i);
  }
  // The element for changing: its chunk (and the nodes above it) is first
  // made this list's own.
  Obj& at(std::size_t i);

  // Room for `count` elements in all (a hint for the first chunk's size).
  void reserve(std::size_t count) {
    if (size_ == 0) firstRoom_ = static_cast<std::uint8_t>(count < kChunk ? count : kChunk);
  }
  // A new element holding nothing.
  Obj& emplace_back() {
    Chunk* last = tail_;
    if (last == nullptr || last->count == last->capacity ||
        last->refs.load(std::memory_order_acquire) != 1) {
      last = roomAtEnd();
    }
    Obj* slot = new (last->items() + last->count) Obj();
    ++last->count;
    ++size_;
    return *slot;
  }
  void push_back(const Obj& value) { emplace_back() = value; }
  void push_back(Obj&& value) { emplace_back() = std::move(value); }
  // Pads with nothing up to `count` elements (never shrinks).
  // An array held in its one chunk, not shared, that has room to spare
  // moves its values into a chunk of their exact size.
  void fitTail();
  void grow(std::size_t count) {
    while (size_ < count) emplace_back();
  }
  // Removes the element at `i` (below size) and returns it.
  Obj erase(std::size_t i);
  void clear() noexcept;

  // Appends the elements [begin, end) of `from`: subtrees lying wholly
  // inside the range and at least half full are shared, as are such chunks;
  // the rest is copied.
  void appendRange(const JsonElements& from, std::size_t begin, std::size_t end);

  // The chunks in order, for passes over every element. The first is found
  // at once, a later one by a walk: passes go through allOf.
  std::size_t chunkCount() const noexcept { return chunks_; }
  const Obj* chunkItems(std::size_t c) const noexcept { return chunkAt(c)->items(); }
  std::size_t chunkSize(std::size_t c) const noexcept { return chunkAt(c)->count; }
  std::size_t chunkRoom(std::size_t c) const noexcept { return chunkAt(c)->capacity; }

  template <class F>
  bool allOf(F&& f) const {
    if (root_ != nullptr && !allOfNode(static_cast<const Node*>(root_), f)) return false;
    if (tail_ != nullptr) {
      const Obj* items = tail_->items();
      for (std::uint32_t k = 0, n = tail_->count; k < n; ++k) {
        if (!f(items[k])) return false;
      }
    }
    return true;
  }

 private:
  template <class F>
  static bool allOfNode(const Node* node, F& f) {
    for (std::uint32_t c = 0; c < node->count; ++c) {
      if (node->height > 1) {
        if (!allOfNode(static_cast<const Node*>(node->children[c]), f)) return false;
        continue;
      }
      const Chunk* chunk = static_cast<const Chunk*>(node->children[c]);
      const Obj* items = chunk->items();
      for (std::uint32_t k = 0, n = chunk->count; k < n; ++k) {
        if (!f(items[k])) return false;
      }
    }
    return true;
  }

  static Chunk* newChunk(std::uint32_t capacity);
  static void releaseChunk(Chunk* chunk) noexcept;
  // Moves value k out of a chunk of this list's own; those behind move down.
  static Obj takeOut(Chunk* chunk, std::uint32_t k) noexcept;
  // A copy of the chunk's values with room for `capacity`.
  static Chunk* cloneChunk(const Chunk* chunk, std::uint32_t capacity);
  // A chunk of `capacity` (at least the count) that the values of a chunk
  // held by no one else move into; the old chunk goes.
  static Chunk* moveChunk(Chunk* chunk, std::uint32_t capacity);
  static Node* newNode(std::uint32_t height);
  static void releaseNode(Node* node) noexcept;
  // A copy of the node, taking a count on each of its subtrees.
  static Node* cloneNode(const Node* node);
  // Makes the chunk at `slot` its holder's own, with room for `capacity`;
  // true when the chunk was replaced.
  static bool ownChunk(void*& slot, std::uint32_t capacity);
  // Puts a new root above the tree, with the old root its only child.
  void raiseRoot();
  // Walks down to the chunk holding element i of the tree (below treeSize_),
  // making every node on the way this list's own; returns the chunk's slot
  // and sets `base` to the element its first is. With `path`, records each
  // node and the child taken from it (the tree's height of each).
  void** ownPath(std::size_t i, std::size_t& base, Node** path = nullptr,
                 std::uint32_t* taken = nullptr);

  // Element i of the tree (below treeSize_) when it is not dense.
  const Obj& relaxedAt(std::size_t i) const noexcept;
  // The chunk holding element i of the tree, and the element its first is.
  const Chunk* leafOf(std::size_t i, std::size_t& start) const noexcept;
  const Chunk* chunkAt(std::size_t c) const noexcept;
  std::uint64_t stamp() const noexcept;

  // Makes room for one more element at the end and returns the tail.
  Chunk* roomAtEnd();
  // Moves the tail into the tree.
  void flushTail();
  // Appends a subtree of height `height` (0: a chunk) of `count` elements
  // and `chunks` chunks, on which the caller has taken a count for the tree.
  void pushTree(void* subtree, std::uint32_t height, std::size_t count, std::uint32_t chunks);
  // Shares the subtree (or chunk, at height 0) at the end of the list.
  void share(void* subtree, std::uint32_t height, std::size_t count, std::uint32_t chunks);
  void appendSubtree(const void* at, std::uint32_t height, std::size_t base, std::size_t count,
                     std::size_t begin, std::size_t end);
  void appendChunk(Chunk* chunk, std::size_t begin, std::size_t end);
  // Shares the n chunks at the end of the list, filling the last node.
  void shareChunks(Chunk* const* chunks, std::uint32_t n);

  // The tree of every chunk but the tail (a Node, or null).
  void* root_ = nullptr;
  Chunk* tail_ = nullptr;
  // A number for in-order lookups to recognise the list's chunks by (0 until
  // a lookup needs one; back to 0 when a chunk of the tree is replaced).
  mutable std::atomic<std::uint64_t> stamp_{0};
  std::uint32_t size_ = 0;
  std::uint32_t treeSize_ = 0;
  std::uint32_t chunks_ = 0;
  std::uint8_t height_ = 0;
  // Room the first chunk is made with.
  std::uint8_t firstRoom_ = 0;
  // Every chunk of the tree holds kChunk values and every node but the
  // last on each level is full: the path to an element follows from its
  // index.
  bool dense_ = true;
};

}  // namespace droid::detail
