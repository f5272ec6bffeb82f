// The chunked, shared element lists of the JSON arrays; see json_elements.h.

#include "droid/data/json_elements.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "droid/data/json_impl.h"
#include "droid/data/json_pool.h"

namespace droid::detail {

namespace {

// The most elements a list holds (a few below 2^32, so that a full tail
// never passes the count).
constexpr std::size_t kMostElements = 0xFFFFFFFFu - JsonElements::kChunk;
// Trees stay far lower (a level holds at least kFan / 2 times the one
// below); the bound keeps the path arrays below fixed.
constexpr std::uint32_t kMostHeight = 24;

constexpr std::size_t chunkBytes(std::uint32_t capacity) {
  return sizeof(JsonElements::Chunk) + capacity * sizeof(Obj);
}

// Lets go of the values, fetching the shared blocks of the containers a few
// steps ahead (into `next` past the end) so that a long list of rows does not
// wait on one reference count's cache miss after another; of an object that
// only this list holds, the members that own something fewer steps ahead,
// and the blocks of the containers among them fewer still.
void destroyValues(Obj* items, std::uint32_t count, const Obj* next, std::uint32_t nextCount) {
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::uint32_t ahead = k + static_cast<std::uint32_t>(kPrefetchFar);
    if (ahead < count) {
      prefetchHandle(items[ahead]);
    } else if (ahead - count < nextCount) {
      prefetchHandle(next[ahead - count]);
    }
    if (k + kPrefetchNear < count) prefetchOwning(items[k + kPrefetchNear]);
    if (k + kPrefetchNear / 2 < count) prefetchOwned(items[k + kPrefetchNear / 2]);
    items[k].~Obj();
  }
}

// Both chunks and nodes begin with their count of holders.
std::atomic<std::uint32_t>& refsOf(void* block) {
  return *static_cast<std::atomic<std::uint32_t>*>(block);
}

// Lets go of one holder's count; true when that was the last one.
bool dropRef(std::atomic<std::uint32_t>& refs) noexcept {
  return refs.load(std::memory_order_acquire) == 1 ||
         refs.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

// The last in-order lookups of this thread, by list: the chunk found and
// the elements it holds, valid while the list's stamp is the one kept.
struct Cursor {
  const JsonElements* list;
  std::uint64_t stamp;
  const JsonElements::Chunk* chunk;
  std::size_t start;
  std::size_t count;
};
constexpr std::size_t kCursors = 4;
thread_local Cursor cursors[kCursors];
std::atomic<std::uint64_t> nextStamp{1};

Cursor& cursorOf(const JsonElements* list) {
  const auto at = reinterpret_cast<std::uintptr_t>(list);
  return cursors[((at >> 6) ^ (at >> 10)) & (kCursors - 1)];
}

}  // namespace

JsonElements::Chunk* JsonElements::newChunk(std::uint32_t capacity) {
  void* block = JsonPool::allocate(chunkBytes(capacity));
  auto* chunk = static_cast<Chunk*>(block);
  new (&chunk->refs) std::atomic<std::uint32_t>(1);
  chunk->count = 0;
  chunk->capacity = capacity;
  chunk->spare = 0;
  return chunk;
}

void JsonElements::releaseChunk(Chunk* chunk) noexcept {
  if (!dropRef(chunk->refs)) return;
  destroyValues(chunk->items(), chunk->count, nullptr, 0);
  JsonPool::release(chunk, chunkBytes(chunk->capacity));
}

void JsonElements::fitTail() {
  Chunk* chunk = tail_;
  if (root_ != nullptr || chunk == nullptr || chunk->count == chunk->capacity ||
      chunk->refs.load(std::memory_order_acquire) != 1) {
    return;
  }
  tail_ = moveChunk(chunk, chunk->count);
}

JsonElements::Chunk* JsonElements::moveChunk(Chunk* chunk, std::uint32_t capacity) {
  Chunk* made = newChunk(capacity);
  Obj* from = chunk->items();
  Obj* to = made->items();
  for (std::uint32_t k = 0; k < chunk->count; ++k) {
    new (to + k) Obj(std::move(from[k]));
    from[k].~Obj();
  }
  made->count = chunk->count;
  JsonPool::release(chunk, chunkBytes(chunk->capacity));
  return made;
}

JsonElements::Chunk* JsonElements::cloneChunk(const Chunk* chunk, std::uint32_t capacity) {
  Chunk* copy = newChunk(std::max(capacity, chunk->count));
  const Obj* from = chunk->items();
  Obj* to = copy->items();
  try {
    for (std::uint32_t k = 0; k < chunk->count; ++k) {
      if (k + kPrefetchFar < chunk->count) prefetchHandle(from[k + kPrefetchFar]);
      new (to + k) Obj(from[k]);
      copy->count = k + 1;
    }
  } catch (...) {
    releaseChunk(copy);
    throw;
  }
  return copy;
}

JsonElements::Node* JsonElements::newNode(std::uint32_t height) {
  auto* node = static_cast<Node*>(JsonPool::allocate(sizeof(Node)));
  new (&node->refs) std::atomic<std::uint32_t>(1);
  node->height = height;
  node->count = 0;
  node->chunks = 0;
  return node;
}

void JsonElements::releaseNode(Node* node) noexcept {
  if (!dropRef(node->refs)) return;
  if (node->height > 1) {
    for (std::uint32_t c = 0; c < node->count; ++c) {
      releaseNode(static_cast<Node*>(node->children[c]));
    }
  } else {
    for (std::uint32_t c = 0; c < node->count; ++c) {
      // The values of the chunk after the next are fetched whole: the walk
      // of the next one's reads into them ahead of its own end.
      if (c + 2 < node->count) {
        const char* ahead = static_cast<const char*>(node->children[c + 2]);
        for (std::size_t at = 0; at < chunkBytes(kChunk); at += 64) __builtin_prefetch(ahead + at);
      }
      auto* chunk = static_cast<Chunk*>(node->children[c]);
      if (!dropRef(chunk->refs)) continue;
      const Chunk* next =
          c + 1 < node->count ? static_cast<const Chunk*>(node->children[c + 1]) : nullptr;
      destroyValues(chunk->items(), chunk->count, next ? next->items() : nullptr,
                    next ? next->count : 0);
      JsonPool::release(chunk, chunkBytes(chunk->capacity));
    }
  }
  JsonPool::release(node, sizeof(Node));
}

JsonElements::Node* JsonElements::cloneNode(const Node* node) {
  Node* copy = newNode(node->height);
  copy->count = node->count;
  copy->chunks = node->chunks;
  std::memcpy(copy->ends, node->ends, node->count * sizeof(std::uint32_t));
  std::memcpy(copy->children, node->children, node->count * sizeof(void*));
  for (std::uint32_t c = 0; c < node->count; ++c) {
    refsOf(copy->children[c]).fetch_add(1, std::memory_order_relaxed);
  }
  return copy;
}

bool JsonElements::ownChunk(void*& slot, std::uint32_t capacity) {
  auto* chunk = static_cast<Chunk*>(slot);
  const bool mine = chunk->refs.load(std::memory_order_acquire) == 1;
  if (mine && chunk->capacity >= capacity) return false;
  Chunk* made;
  if (mine) {
    // Only more room: the values move over.
    made = moveChunk(chunk, capacity);
  } else {
    made = cloneChunk(chunk, capacity);
    releaseChunk(chunk);
  }
  slot = made;
  return true;
}

std::uint64_t JsonElements::stamp() const noexcept {
  std::uint64_t now = stamp_.load(std::memory_order_relaxed);
  if (now != 0) return now;
  const std::uint64_t fresh = nextStamp.fetch_add(1, std::memory_order_relaxed);
  // A lookup on another thread may have stamped the list meanwhile.
  if (stamp_.compare_exchange_strong(now, fresh, std::memory_order_relaxed)) return fresh;
  return now;
}

const JsonElements::Chunk* JsonElements::leafOf(std::size_t i, std::size_t& start) const noexcept {
  const void* at = root_;
  std::size_t base = 0;
  for (std::uint32_t h = height_; h > 0; --h) {
    const Node* node = static_cast<const Node*>(at);
    const std::size_t local = i - base;
    // No subtree holds more than its full size: the element lies at or
    // after the subtree that the index names.
    std::uint32_t c = static_cast<std::uint32_t>(local >> (kChunkBits + kFanBits * (h - 1)));
    while (node->ends[c] <= local) ++c;
    if (c > 0) base += node->ends[c - 1];
    at = node->children[c];
  }
  start = base;
  return static_cast<const Chunk*>(at);
}

const Obj& JsonElements::relaxedAt(std::size_t i) const noexcept {
  Cursor& cursor = cursorOf(this);
  if (cursor.list == this && cursor.stamp == stamp_.load(std::memory_order_relaxed) &&
      i - cursor.start < cursor.count) {
    return cursor.chunk->items()[i - cursor.start];
  }
  std::size_t start = 0;
  const Chunk* chunk = leafOf(i, start);
  cursor = Cursor{this, stamp(), chunk, start, chunk->count};
  return chunk->items()[i - start];
}

const JsonElements::Chunk* JsonElements::chunkAt(std::size_t c) const noexcept {
  if (tail_ != nullptr && c + 1 == chunks_) return tail_;
  const Node* node = static_cast<const Node*>(root_);
  for (;;) {
    std::uint32_t k = 0;
    if (node->height == 1) return static_cast<const Chunk*>(node->children[c]);
    for (;; ++k) {
      const Node* child = static_cast<const Node*>(node->children[k]);
      if (c < child->chunks) break;
      c -= child->chunks;
    }
    node = static_cast<const Node*>(node->children[k]);
  }
}

void JsonElements::pushTree(void* subtree, std::uint32_t height, std::size_t count,
                            std::uint32_t chunks) {
  if (root_ == nullptr) {
    if (height > 0) {
      root_ = subtree;
      height_ = static_cast<std::uint8_t>(height);
      treeSize_ = static_cast<std::uint32_t>(count);
      dense_ = false;
      return;
    }
    Node* node = newNode(1);
    node->children[0] = subtree;
    node->ends[0] = static_cast<std::uint32_t>(count);
    node->count = 1;
    node->chunks = 1;
    root_ = node;
    height_ = 1;
    treeSize_ = static_cast<std::uint32_t>(count);
    dense_ = count == kChunk;
    return;
  }
  if (height >= kMostHeight - 1) throw std::length_error("JSON array too deep");
  // A taller subtree: the root first rises above it.
  while (height_ <= height) {
    raiseRoot();
    dense_ = false;
  }
  // The lowest node on the right edge with room, at least one level above
  // the subtree: the subtree goes in there, under a chain of new nodes down
  // to its own level.
  Node* path[kMostHeight];
  std::uint32_t depth = 0;
  std::uint32_t target = kMostHeight;
  for (Node* node = static_cast<Node*>(root_);;) {
    path[depth] = node;
    if (node->count < kFan) target = depth;
    if (node->height == height + 1) break;
    node = static_cast<Node*>(node->children[node->count - 1]);
    ++depth;
  }
  if (target == kMostHeight) {
    // The right edge is full: a new root above.
    if (height_ + 1u >= kMostHeight) throw std::length_error("JSON array too deep");
    raiseRoot();
    for (std::uint32_t d = depth + 1; d > 0; --d) path[d] = path[d - 1];
    path[0] = static_cast<Node*>(root_);
    target = 0;
  }
  // The chain below the target, made before anything changes.
  void* below = subtree;
  try {
    for (std::uint32_t h = height + 1; h < path[target]->height; ++h) {
      Node* node = newNode(h);
      node->children[0] = below;
      node->ends[0] = static_cast<std::uint32_t>(count);
      node->count = 1;
      node->chunks = chunks;
      below = node;
    }
    // The nodes from the root to the target become this list's own.
    for (std::uint32_t d = 0; d <= target; ++d) {
      if (path[d]->refs.load(std::memory_order_acquire) == 1) continue;
      Node* copy = cloneNode(path[d]);
      if (d == 0) {
        root_ = copy;
      } else {
        path[d - 1]->children[path[d - 1]->count - 1] = copy;
      }
      releaseNode(path[d]);
      path[d] = copy;
    }
  } catch (...) {
    // The chain's nodes let go of each other but not of the subtree.
    while (below != subtree) {
      Node* node = static_cast<Node*>(below);
      below = node->children[0];
      JsonPool::release(node, sizeof(Node));
    }
    throw;
  }
  Node* into = path[target];
  // Only full chunks, each beside a full last subtree, keep the path to an
  // element following from its index.
  if (dense_) {
    if (height > 0 || count != kChunk) {
      dense_ = false;
    } else if (into->height > 1) {
      const std::size_t full = std::size_t{kChunk} << (kFanBits * (into->height - 1));
      const std::size_t last =
          into->ends[into->count - 1] - (into->count > 1 ? into->ends[into->count - 2] : 0);
      if (last != full) dense_ = false;
    }
  }
  const std::uint32_t before = into->count == 0 ? 0 : into->ends[into->count - 1];
  into->children[into->count] = below;
  into->ends[into->count] = before + static_cast<std::uint32_t>(count);
  ++into->count;
  into->chunks += chunks;
  for (std::uint32_t d = 0; d < target; ++d) {
    path[d]->ends[path[d]->count - 1] += static_cast<std::uint32_t>(count);
    path[d]->chunks += chunks;
  }
  treeSize_ += static_cast<std::uint32_t>(count);
}

void JsonElements::flushTail() {
  if (tail_ == nullptr) return;
  pushTree(tail_, 0, tail_->count, 1);
  tail_ = nullptr;
}

JsonElements::Chunk* JsonElements::roomAtEnd() {
  if (size_ >= kMostElements) throw std::length_error("JSON array too long");
  if (tail_ == nullptr || tail_->count == kChunk) {
    const std::uint32_t room = size_ == 0 ? (firstRoom_ == 0 ? 4 : firstRoom_) : kChunk;
    Chunk* chunk = newChunk(room);
    try {
      flushTail();
    } catch (...) {
      JsonPool::release(chunk, chunkBytes(room));
      throw;
    }
    tail_ = chunk;
    ++chunks_;
    return chunk;
  }
  const std::uint32_t room = tail_->count == tail_->capacity
                                 ? std::min<std::uint32_t>(kChunk, tail_->capacity * 2)
                                 : tail_->capacity;
  void* slot = tail_;
  ownChunk(slot, room);
  tail_ = static_cast<Chunk*>(slot);
  return tail_;
}

void JsonElements::raiseRoot() {
  Node* up = newNode(height_ + 1u);
  up->children[0] = root_;
  up->ends[0] = treeSize_;
  up->count = 1;
  up->chunks = static_cast<Node*>(root_)->chunks;
  root_ = up;
  ++height_;
}

void** JsonElements::ownPath(std::size_t i, std::size_t& base, Node** path, std::uint32_t* taken) {
  void** slot = &root_;
  base = 0;
  std::uint32_t depth = 0;
  for (std::uint32_t h = height_; h > 0; --h, ++depth) {
    Node* node = static_cast<Node*>(*slot);
    if (node->refs.load(std::memory_order_acquire) != 1) {
      Node* copy = cloneNode(node);
      releaseNode(node);
      *slot = copy;
      node = copy;
    }
    const std::size_t local = i - base;
    std::uint32_t c = static_cast<std::uint32_t>(local >> (kChunkBits + kFanBits * (h - 1)));
    while (node->ends[c] <= local) ++c;
    if (c > 0) base += node->ends[c - 1];
    if (path != nullptr) {
      path[depth] = node;
      taken[depth] = c;
    }
    slot = &node->children[c];
  }
  return slot;
}

Obj& JsonElements::at(std::size_t i) {
  if (i >= treeSize_) {
    void* slot = tail_;
    ownChunk(slot, tail_->capacity);
    tail_ = static_cast<Chunk*>(slot);
    return tail_->items()[i - treeSize_];
  }
  std::size_t base = 0;
  void** slot = ownPath(i, base);
  if (ownChunk(*slot, static_cast<Chunk*>(*slot)->capacity)) {
    stamp_.store(0, std::memory_order_relaxed);
  }
  return static_cast<Chunk*>(*slot)->items()[i - base];
}

Obj JsonElements::takeOut(Chunk* chunk, std::uint32_t k) noexcept {
  Obj* items = chunk->items();
  Obj out = std::move(items[k]);
  for (std::uint32_t m = k + 1; m < chunk->count; ++m) items[m - 1] = std::move(items[m]);
  items[chunk->count - 1].~Obj();
  --chunk->count;
  return out;
}

Obj JsonElements::erase(std::size_t i) {
  if (i >= treeSize_) {
    void* slot = tail_;
    ownChunk(slot, tail_->capacity);
    tail_ = static_cast<Chunk*>(slot);
    Obj out = takeOut(tail_, static_cast<std::uint32_t>(i - treeSize_));
    --size_;
    if (tail_->count == 0) {
      JsonPool::release(tail_, chunkBytes(tail_->capacity));
      tail_ = nullptr;
      --chunks_;
    }
    return out;
  }
  // The path down, made this list's own, with the subtree taken at each node.
  Node* path[kMostHeight];
  std::uint32_t taken[kMostHeight];
  std::size_t base = 0;
  void** slot = ownPath(i, base, path, taken);
  const std::uint32_t depth = height_;
  ownChunk(*slot, static_cast<Chunk*>(*slot)->capacity);
  auto* chunk = static_cast<Chunk*>(*slot);
  Obj out = takeOut(chunk, static_cast<std::uint32_t>(i - base));
  --size_;
  --treeSize_;
  for (std::uint32_t d = 0; d < depth; ++d) {
    for (std::uint32_t c = taken[d]; c < path[d]->count; ++c) --path[d]->ends[c];
  }
  // An emptied chunk leaves its node, and an emptied node its parent.
  if (chunk->count == 0) {
    JsonPool::release(chunk, chunkBytes(chunk->capacity));
    --chunks_;
    for (std::uint32_t d = 0; d < depth; ++d) --path[d]->chunks;
    for (std::uint32_t d = depth; d > 0; --d) {
      Node* node = path[d - 1];
      const std::uint32_t c = taken[d - 1];
      std::memmove(node->children + c, node->children + c + 1,
                   (node->count - c - 1) * sizeof(void*));
      std::memmove(node->ends + c, node->ends + c + 1,
                   (node->count - c - 1) * sizeof(std::uint32_t));
      --node->count;
      if (node->count > 0) break;
      JsonPool::release(node, sizeof(Node));
      if (d == 1) {
        root_ = nullptr;
        height_ = 0;
      }
    }
  }
  dense_ = false;
  stamp_.store(0, std::memory_order_relaxed);
  return out;
}

void JsonElements::clear() noexcept {
  if (root_ != nullptr) releaseNode(static_cast<Node*>(root_));
  if (tail_ != nullptr) releaseChunk(tail_);
  root_ = nullptr;
  tail_ = nullptr;
  stamp_.store(0, std::memory_order_relaxed);
  size_ = 0;
  treeSize_ = 0;
  chunks_ = 0;
  height_ = 0;
  firstRoom_ = 0;
  dense_ = true;
}

void JsonElements::share(void* subtree, std::uint32_t height, std::size_t count,
                         std::uint32_t chunks) {
  refsOf(subtree).fetch_add(1, std::memory_order_relaxed);
  try {
    flushTail();
    pushTree(subtree, height, count, chunks);
  } catch (...) {
    if (height == 0) {
      releaseChunk(static_cast<Chunk*>(subtree));
    } else {
      releaseNode(static_cast<Node*>(subtree));
    }
    throw;
  }
  size_ += static_cast<std::uint32_t>(count);
  chunks_ += chunks;
}

void JsonElements::appendChunk(Chunk* chunk, std::size_t begin, std::size_t end) {
  if (begin == 0 && end == chunk->count && chunk->count >= kChunk / 2) {
    share(chunk, 0, chunk->count, 1);
    return;
  }
  const Obj* items = chunk->items();
  for (std::size_t k = begin; k < end; ++k) {
    if (k + kPrefetchFar < end) prefetchHandle(items[k + kPrefetchFar]);
    emplace_back() = items[k];
  }
}

void JsonElements::appendSubtree(const void* at, std::uint32_t height, std::size_t base,
                                 std::size_t count, std::size_t begin, std::size_t end) {
  if (height == 0) {
    appendChunk(const_cast<Chunk*>(static_cast<const Chunk*>(at)), begin - base, end - base);
    return;
  }
  const Node* node = static_cast<const Node*>(at);
  if (begin == base && end == base + count && node->count >= kFan / 2) {
    share(const_cast<Node*>(node), height, count, node->chunks);
    return;
  }
  const std::size_t local = begin - base;
  std::uint32_t c = static_cast<std::uint32_t>(local >> (kChunkBits + kFanBits * (height - 1)));
  while (node->ends[c] <= local) ++c;
  for (; c < node->count; ++c) {
    const std::size_t from = base + (c > 0 ? node->ends[c - 1] : 0);
    const std::size_t to = base + node->ends[c];
    if (from >= end) break;
    if (height == 1 && from >= begin && to <= end) {
      // A run of whole chunks at least half full goes over in one step.
      std::uint32_t last = c;
      while (last < node->count && base + node->ends[last] <= end &&
             static_cast<const Chunk*>(node->children[last])->count >= kChunk / 2) {
        ++last;
      }
      if (last > c) {
        shareChunks(reinterpret_cast<Chunk* const*>(node->children + c), last - c);
        c = last - 1;
        continue;
      }
    }
    appendSubtree(node->children[c], height - 1, from, to - from, std::max(begin, from),
                  std::min(end, to));
  }
}

void JsonElements::shareChunks(Chunk* const* chunks, std::uint32_t n) {
  flushTail();
  while (n > 0) {
    // The lowest node of the right edge, when it and the nodes above it are
    // this list's own and it has room.
    Node* path[kMostHeight];
    std::uint32_t depth = 0;
    Node* node = static_cast<Node*>(root_);
    while (node != nullptr && node->refs.load(std::memory_order_acquire) == 1) {
      path[depth++] = node;
      if (node->height == 1) break;
      node = static_cast<Node*>(node->children[node->count - 1]);
    }
    if (depth == 0 || path[depth - 1]->height != 1 || path[depth - 1]->count == kFan) {
      // A new node, or copies of shared ones, on the way.
      share(chunks[0], 0, chunks[0]->count, 1);
      ++chunks;
      --n;
      continue;
    }
    Node* into = path[depth - 1];
    const std::uint32_t take = std::min(n, kFan - into->count);
    std::uint32_t end = into->ends[into->count - 1];
    const std::uint32_t first = end;
    for (std::uint32_t k = 0; k < take; ++k) {
      if (k + 4 < take) __builtin_prefetch(chunks[k + 4]);
      Chunk* chunk = chunks[k];
      chunk->refs.fetch_add(1, std::memory_order_relaxed);
      if (chunk->count != kChunk) dense_ = false;
      end += chunk->count;
      into->children[into->count] = chunk;
      into->ends[into->count] = end;
      ++into->count;
    }
    into->chunks += take;
    const std::uint32_t added = end - first;
    for (std::uint32_t d = 0; d + 1 < depth; ++d) {
      path[d]->ends[path[d]->count - 1] += added;
      path[d]->chunks += take;
    }
    treeSize_ += added;
    size_ += added;
    chunks_ += take;
    chunks += take;
    n -= take;
  }
}

void JsonElements::appendRange(const JsonElements& from, std::size_t begin, std::size_t end) {
  end = std::min<std::size_t>(end, from.size_);
  if (begin >= end) return;
  if (&from == this) {
    // A list's own run: copied aside first, as appending may move its chunks.
    std::vector<Obj> run;
    run.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) run.push_back((*this)[i]);
    for (Obj& value : run) emplace_back() = std::move(value);
    return;
  }
  if (size_ + (end - begin) > kMostElements) throw std::length_error("JSON array too long");
  const bool whole = size_ == 0 && begin == 0 && end >= from.treeSize_;
  if (begin < from.treeSize_) {
    appendSubtree(from.root_, from.height_, 0, from.treeSize_, begin,
                  std::min<std::size_t>(end, from.treeSize_));
    // The whole tree shared as it is keeps its layout.
    if (whole && root_ == from.root_) dense_ = from.dense_;
  }
  if (end > from.treeSize_) {
    appendChunk(from.tail_, begin > from.treeSize_ ? begin - from.treeSize_ : 0,
                end - from.treeSize_);
  }
}

}  // namespace droid::detail
