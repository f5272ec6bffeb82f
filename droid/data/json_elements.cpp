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

constexpr std::size_t chunkBytes(std::uint32_t capacity) {
  return sizeof(JsonElements::Chunk) + capacity * sizeof(Obj);
}

// Lets go of the values, fetching the shared blocks of the containers a few
// steps ahead (into `next` past the end) so that a long list of rows does not
// wait on one reference count's cache miss after another.
void destroyValues(Obj* items, std::uint32_t count, const Obj* next, std::uint32_t nextCount) {
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::uint32_t ahead = k + static_cast<std::uint32_t>(kPrefetchFar);
    if (ahead < count) {
      prefetchHandle(items[ahead]);
    } else if (ahead - count < nextCount) {
      prefetchHandle(next[ahead - count]);
    }
    items[k].~Obj();
  }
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
  if (chunk->refs.load(std::memory_order_acquire) != 1 &&
      chunk->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) {
    return;
  }
  destroyValues(chunk->items(), chunk->count, nullptr, 0);
  JsonPool::release(chunk, chunkBytes(chunk->capacity));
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

std::size_t JsonElements::chunkOf(std::size_t i) const noexcept {
  std::size_t c = hint_.load(std::memory_order_relaxed);
  if (c < chunks_ && startOf(c) <= i && i < ends_[c]) return c;
  if (c + 1 < chunks_ && ends_[c] <= i && i < ends_[c + 1]) {
    ++c;
  } else {
    c = static_cast<std::size_t>(std::upper_bound(ends_, ends_ + chunks_, i) - ends_);
  }
  hint_.store(static_cast<std::uint32_t>(c), std::memory_order_relaxed);
  return c;
}

JsonElements::Chunk* JsonElements::own(std::size_t c, std::uint32_t capacity) {
  Chunk* chunk = spine_[c];
  const bool mine = chunk->refs.load(std::memory_order_acquire) == 1;
  if (mine && chunk->capacity >= capacity) return chunk;
  Chunk* made;
  if (mine) {
    // Only more room: the values move over.
    made = newChunk(capacity);
    Obj* from = chunk->items();
    Obj* to = made->items();
    for (std::uint32_t k = 0; k < chunk->count; ++k) {
      new (to + k) Obj(std::move(from[k]));
      from[k].~Obj();
    }
    made->count = chunk->count;
    JsonPool::release(chunk, chunkBytes(chunk->capacity));
  } else {
    made = cloneChunk(chunk, capacity);
    releaseChunk(chunk);
  }
  spine_[c] = made;
  return made;
}

void JsonElements::pushChunk(Chunk* chunk) {
  if (chunks_ == spineCapacity_) growSpine(spineCapacity_ * 2);
  const bool breaks = uniform_ && chunks_ > 0 && spine_[chunks_ - 1]->count != kChunk;
  if (breaks || !uniform_) reserveEnds();
  spine_[chunks_++] = chunk;
  size_ += chunk->count;
  if (breaks) {
    reindex();
  } else if (!uniform_) {
    ends_[chunks_ - 1] = static_cast<std::uint32_t>(size_);
  }
}

void JsonElements::growSpine(std::size_t capacity) {
  if (capacity > 0xFFFFFFFFu) throw std::length_error("JSON array too long");
  auto** spine = static_cast<Chunk**>(JsonPool::allocate(capacity * sizeof(Chunk*)));
  if (chunks_ > 0) std::memcpy(spine, spine_, chunks_ * sizeof(Chunk*));
  if (spine_ != &one_) JsonPool::release(spine_, spineCapacity_ * sizeof(Chunk*));
  spine_ = spine;
  spineCapacity_ = static_cast<std::uint32_t>(capacity);
}

void JsonElements::reserveEnds() {
  if (endsCapacity_ >= spineCapacity_) return;
  auto* ends =
      static_cast<std::uint32_t*>(JsonPool::allocate(spineCapacity_ * sizeof(std::uint32_t)));
  if (ends_ != nullptr) {
    std::memcpy(ends, ends_, endsCapacity_ * sizeof(std::uint32_t));
    JsonPool::release(ends_, endsCapacity_ * sizeof(std::uint32_t));
  }
  ends_ = ends;
  endsCapacity_ = spineCapacity_;
}

void JsonElements::reindex() noexcept {
  uniform_ = true;
  for (std::uint32_t c = 0; c + 1 < chunks_; ++c) {
    if (spine_[c]->count != kChunk) {
      uniform_ = false;
      break;
    }
  }
  hint_.store(0, std::memory_order_relaxed);
  if (uniform_) return;
  // The room was made beforehand (reserveEnds).
  std::uint32_t end = 0;
  for (std::uint32_t c = 0; c < chunks_; ++c) {
    end += spine_[c]->count;
    ends_[c] = end;
  }
}

void JsonElements::reserve(std::size_t count) {
  if (chunks_ == 0) {
    firstRoom_ = static_cast<std::uint32_t>(std::min<std::size_t>(count, kChunk));
  }
  const std::size_t wanted = (count + kChunk - 1) / kChunk;
  if (wanted > spineCapacity_) growSpine(wanted);
}

Obj& JsonElements::emplace_back() {
  if (size_ >= 0xFFFFFFFFu) throw std::length_error("JSON array too long");
  Chunk* last = chunks_ == 0 ? nullptr : spine_[chunks_ - 1];
  if (last == nullptr || last->count == kChunk) {
    const std::uint32_t room = last == nullptr ? (firstRoom_ == 0 ? 4 : firstRoom_) : kChunk;
    Chunk* chunk = newChunk(room);
    try {
      pushChunk(chunk);
    } catch (...) {
      JsonPool::release(chunk, chunkBytes(room));
      throw;
    }
    last = chunk;
  } else if (last->count == last->capacity || last->refs.load(std::memory_order_acquire) != 1) {
    const std::uint32_t room = last->count == last->capacity
                                   ? std::min<std::uint32_t>(kChunk, last->capacity * 2)
                                   : last->capacity;
    last = own(chunks_ - 1, room);
  }
  Obj* slot = new (last->items() + last->count) Obj();
  ++last->count;
  ++size_;
  if (!uniform_) ++ends_[chunks_ - 1];
  return *slot;
}

Obj& JsonElements::at(std::size_t i) {
  const std::size_t c = uniform_ ? i / kChunk : chunkOf(i);
  const std::size_t start = uniform_ ? c * kChunk : startOf(c);
  Chunk* chunk = own(c, spine_[c]->capacity);
  return chunk->items()[i - start];
}

Obj JsonElements::erase(std::size_t i) {
  const std::size_t c = uniform_ ? i / kChunk : chunkOf(i);
  const std::size_t start = uniform_ ? c * kChunk : startOf(c);
  // A chunk short of kChunk before the last one makes the list not uniform.
  if (c + 1 < chunks_) reserveEnds();
  Chunk* chunk = own(c, spine_[c]->capacity);
  Obj* items = chunk->items();
  const std::uint32_t k = static_cast<std::uint32_t>(i - start);
  Obj out = std::move(items[k]);
  for (std::uint32_t m = k + 1; m < chunk->count; ++m) items[m - 1] = std::move(items[m]);
  items[chunk->count - 1].~Obj();
  --chunk->count;
  --size_;
  if (chunk->count == 0) {
    JsonPool::release(chunk, chunkBytes(chunk->capacity));
    std::memmove(spine_ + c, spine_ + c + 1, (chunks_ - c - 1) * sizeof(Chunk*));
    --chunks_;
  }
  if (c + 1 < chunks_ || !uniform_) reindex();
  return out;
}

void JsonElements::clear() noexcept {
  for (std::uint32_t c = 0; c < chunks_; ++c) {
    Chunk* chunk = spine_[c];
    if (chunk->refs.load(std::memory_order_acquire) != 1 &&
        chunk->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) {
      continue;
    }
    const Chunk* next = c + 1 < chunks_ ? spine_[c + 1] : nullptr;
    destroyValues(chunk->items(), chunk->count, next ? next->items() : nullptr,
                  next ? next->count : 0);
    JsonPool::release(chunk, chunkBytes(chunk->capacity));
  }
  if (spine_ != &one_) JsonPool::release(spine_, spineCapacity_ * sizeof(Chunk*));
  if (ends_ != nullptr) JsonPool::release(ends_, endsCapacity_ * sizeof(std::uint32_t));
  one_ = nullptr;
  spine_ = &one_;
  chunks_ = 0;
  spineCapacity_ = 1;
  size_ = 0;
  ends_ = nullptr;
  endsCapacity_ = 0;
  uniform_ = true;
  firstRoom_ = 0;
  hint_.store(0, std::memory_order_relaxed);
}

void JsonElements::appendRange(const JsonElements& from, std::size_t begin, std::size_t end) {
  end = std::min(end, from.size_);
  if (begin >= end) return;
  if (&from == this) {
    // A list's own run: copied aside first, as appending may move its chunks.
    std::vector<Obj> run;
    run.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) run.push_back((*this)[i]);
    for (Obj& value : run) emplace_back() = std::move(value);
    return;
  }
  std::size_t c = from.uniform_ ? begin / kChunk : from.chunkOf(begin);
  std::size_t offset = begin - (from.uniform_ ? c * kChunk : from.startOf(c));
  std::size_t at = begin;
  while (at < end) {
    Chunk* chunk = from.spine_[c];
    const std::size_t take = std::min<std::size_t>(end - at, chunk->count - offset);
    if (offset == 0 && take == chunk->count && chunk->count >= kChunk / 2) {
      chunk->refs.fetch_add(1, std::memory_order_relaxed);
      try {
        pushChunk(chunk);
      } catch (...) {
        releaseChunk(chunk);
        throw;
      }
    } else {
      const Obj* items = chunk->items() + offset;
      for (std::size_t k = 0; k < take; ++k) {
        if (k + kPrefetchFar < take) prefetchHandle(items[k + kPrefetchFar]);
        emplace_back() = items[k];
      }
    }
    at += take;
    ++c;
    offset = 0;
  }
}

}  // namespace droid::detail
