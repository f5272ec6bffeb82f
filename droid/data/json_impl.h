#pragma once
// Internals shared by the JSON values, reader and writer. Not for use outside
// droid/data.

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "droid/data/json.h"
#include "droid/data/json_build.h"
#include "droid/data/json_elements.h"
#include "droid/data/json_pool.h"

namespace droid {

namespace detail {

// A member name in 16 bytes: up to 15 bytes inside, a longer one in a block
// of the pool. Half the size of a std::string and moved by a plain copy of
// its bytes, so that members are cheap to gather and to move into place.
class JsonKey {
 public:
  JsonKey() noexcept { clear(); }
  explicit JsonKey(std::string_view text) {
    if (text.size() <= kInline) {
      // The 16 bytes are put together in two words and stored at once: a
      // key is moved on right after it is made, and a wide read of bytes
      // just stored one by one would wait for them.
      std::uint64_t low, high;
      packInline(text.data(), text.size(), low, high);
#if defined(__SSE2__)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes_),
                       _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)));
#else
      std::memcpy(bytes_, &low, 8);
      std::memcpy(bytes_ + 8, &high, 8);
#endif
    } else {
      if (text.size() > 0xFFFFFFFFu) throw std::length_error("JSON name too long");
      char* block = static_cast<char*>(JsonPool::allocate(text.size()));
      std::memcpy(block, text.data(), text.size());
      const auto size = static_cast<std::uint32_t>(text.size());
      std::memcpy(bytes_, &block, sizeof block);
      std::memcpy(bytes_ + 8, &size, sizeof size);
      bytes_[kInline] = kLong;
    }
  }
  JsonKey(const JsonKey& other) : JsonKey(other.view()) {}

  // True when the n bytes at p (n up to kInline, 16 bytes readable there)
  // are plain ASCII.
  static bool asciiName(const char* p, std::size_t n) noexcept {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return (_mm_movemask_epi8(bytes) & ((1u << n) - 1)) == 0;
#else
    for (std::size_t i = 0; i < n; ++i) {
      if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
    }
    return true;
#endif
  }
  // The name of the n bytes at p (n up to kInline, 16 bytes readable
  // there), put together in one 16-byte store.
  struct Short {};
  static constexpr Short kShort{};
  JsonKey(Short, const char* p, std::size_t n) noexcept { (void)makeShort(p, n); }
  // The same, giving the name's insideTag, worked out from the bytes before
  // they are stored: reading them back from the store would wait for it.
  JsonKey(Short, const char* p, std::size_t n, unsigned& tag) noexcept { tag = makeShort(p, n); }
  // A name held inside, from the 16 bytes `insideBytes` gave.
  struct Raw {};
  static constexpr Raw kRaw{};
  JsonKey(Raw, const char* bytes) noexcept { std::memcpy(bytes_, bytes, sizeof bytes_); }
  // The 16 bytes of a name held inside.
  void insideBytes(char* to) const noexcept { std::memcpy(to, bytes_, sizeof bytes_); }
  JsonKey(JsonKey&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.clear();
  }
  JsonKey& operator=(JsonKey other) noexcept {
    release();
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.clear();
    return *this;
  }
  ~JsonKey() { release(); }

  std::string_view view() const noexcept {
    if (bytes_[kInline] != kLong) {
      return std::string_view(bytes_, kInline - static_cast<std::size_t>(bytes_[kInline]));
    }
    return std::string_view(longData(), longSize());
  }
  operator std::string_view() const noexcept { return view(); }

  // Names held inside compare as their 16 bytes (the room after the name is
  // zero); true only for equal names, false also when either is held apart.
  bool sameInside(const JsonKey& other) const noexcept {
    if (bytes_[kInline] == kLong) return false;
    std::uint64_t a[2], b[2];
    std::memcpy(a, bytes_, sizeof a);
    std::memcpy(b, other.bytes_, sizeof b);
    return a[0] == b[0] && a[1] == b[1];
  }
  // The 16 bytes compared: equal only for equal names held inside, given that
  // `other` is held inside (a name held apart never matches it).
  bool sameBytes(const JsonKey& other) const noexcept {
    std::uint64_t a[2], b[2];
    std::memcpy(a, bytes_, sizeof a);
    std::memcpy(b, other.bytes_, sizeof b);
    return ((a[0] ^ b[0]) | (a[1] ^ b[1])) == 0;
  }
  bool inside() const noexcept { return bytes_[kInline] != kLong; }
  bool empty() const noexcept { return bytes_[kInline] == static_cast<char>(kInline); }
  // Six bits drawn from the 16 bytes: equal names held inside have equal tags.
  unsigned insideTag() const noexcept {
    std::uint64_t a[2];
    std::memcpy(a, bytes_, sizeof a);
    return tagOf(a[0], a[1]);
  }
  std::string str() const { return std::string(view()); }

  // The longest name held inside.
  static constexpr std::size_t kInline = 15;

 private:
  static constexpr char kLong = static_cast<char>(0x7F);
  // From kInline - n on: n bytes of ones, then zeros (the mask of a name of
  // n bytes in 16).
  static constexpr unsigned char kShortKeep[31] = {
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};

  static unsigned tagOf(std::uint64_t low, std::uint64_t high) noexcept {
    return static_cast<unsigned>(((low ^ (high * 0xC2B2AE3D27D4EB4FULL)) * 0x9E3779B97F4A7C15ULL) >>
                                 58);
  }

  // Stores the name of the n bytes at p (n up to kInline, 16 bytes readable
  // there) in one 16-byte store and returns its tag.
  unsigned makeShort(const char* p, std::size_t n) noexcept {
#if defined(__SSE2__)
    // The bytes past the name cleared and the room left put in the last.
    const __m128i keep =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kShortKeep + kInline - n));
    const __m128i room =
        _mm_insert_epi16(_mm_setzero_si128(), static_cast<int>(kInline - n) << 8, 7);
    const __m128i name = _mm_or_si128(
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), keep), room);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes_), name);
    return tagOf(static_cast<std::uint64_t>(_mm_cvtsi128_si64(name)),
                 static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(name, name))));
#else
    std::uint64_t low, high;
    packInline(p, n, low, high);
    std::memcpy(bytes_, &low, 8);
    std::memcpy(bytes_ + 8, &high, 8);
    return tagOf(low, high);
#endif
  }

  static std::uint64_t load8(const char* p) noexcept {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  }
  static std::uint64_t load4(const char* p) noexcept {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }

  // The name's bytes (n up to kInline), zero after them and the room left in
  // the last byte, as the two words of a little-endian machine; reads only
  // the n bytes at p.
  static void packInline(const char* p, std::size_t n, std::uint64_t& low,
                         std::uint64_t& high) noexcept {
    static_assert(std::endian::native == std::endian::little);
    if (n >= 8) {
      low = load8(p);
      high = n == 8 ? 0 : load8(p + n - 8) >> (8 * (16 - n));
    } else if (n >= 4) {
      // Two overlapping four-byte reads cover the n bytes.
      const std::uint64_t tail = load4(p + n - 4) << (8 * (n - 4));
      low = load4(p) | tail;
      high = 0;
    } else {
      low = 0;
      for (std::size_t i = 0; i < n; ++i) {
        low |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
      }
      high = 0;
    }
    high |= static_cast<std::uint64_t>(kInline - n) << 56;
  }

  void clear() noexcept {
    std::memset(bytes_, 0, sizeof bytes_);
    bytes_[kInline] = static_cast<char>(kInline);
  }
  char* longData() const noexcept {
    char* p;
    std::memcpy(&p, bytes_, sizeof p);
    return p;
  }
  std::uint32_t longSize() const noexcept {
    std::uint32_t n;
    std::memcpy(&n, bytes_ + 8, sizeof n);
    return n;
  }
  void release() noexcept {
    if (bytes_[kInline] == kLong) JsonPool::release(longData(), longSize());
  }

  char bytes_[16];
};

}  // namespace detail

namespace detail {

using JsonEntry = std::pair<JsonKey, Obj>;

// Ends the life of a value, letting go of what it holds: only text and
// containers have anything to free.
inline void destroyValue(Obj& value) noexcept {
  switch (value.index()) {
    case 5:
      std::destroy_at(std::get_if<5>(&value));
      break;
    case 6:
      std::destroy_at(std::get_if<6>(&value));
      break;
    case 7:
      std::destroy_at(std::get_if<7>(&value));
      break;
    default:
      break;
  }
}

// The most text a std::string holds inside itself, without a block apart
// (zero until set, which only makes every text count as owning a block).
inline const std::size_t kTextInside = std::string().capacity();

// True when letting go of the member frees something: a name held apart, a
// container, or text with room beyond what its std::string holds inside.
inline bool entryOwns(const JsonEntry& e) noexcept {
  if (!e.first.inside()) return true;
  switch (e.second.index()) {
    case 5:
      return std::get<5>(e.second).capacity() > kTextInside;
    case 6:
    case 7:
      return true;
    default:
      return false;
  }
}

// Starts fetching the shared block of a container value, ahead of a copy or
// release of its handle.
inline void prefetchHandle(const Obj& value);

// Moves n members from `from` to the raw storage at `to`, leaving `from` as
// raw storage. Names, numbers and handles move as their bytes; text moves by
// its own move, since a short std::string points into itself. Returns the
// members among the first 64 that own something (entryOwns), one bit each.
inline std::uint64_t relocateEntries(JsonEntry* to, JsonEntry* from, std::size_t n) noexcept {
  if (n == 0) return 0;
  std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), n * sizeof(JsonEntry));
  std::uint64_t owning = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (from[i].second.index() == 5) {
      ::new (static_cast<void*>(&to[i].second)) Obj(std::move(from[i].second));
      destroyValue(from[i].second);
    }
    if (i < 64 && entryOwns(to[i])) owning |= std::uint64_t{1} << i;
  }
  return owning;
}

// The members of an object in order: in the object's own block, which has
// room for as many as the object was made for, until they outgrow it; then in
// a block apart. Of the first 64 members, those that may own something to
// free are marked, so that letting go of the object touches only them: a
// member reached for changing is marked, whatever becomes of it.
class JsonEntries {
 public:
  using Entry = JsonEntry;

  JsonEntries(Entry* inside, std::uint32_t room) noexcept
      : items_(inside), count_(0), capacity_(room), apart_(false) {}
  JsonEntries(const JsonEntries&) = delete;
  JsonEntries& operator=(const JsonEntries&) = delete;

  std::size_t size() const noexcept { return count_; }
  bool empty() const noexcept { return count_ == 0; }
  Entry* data() noexcept {
    owning_ = ~std::uint64_t{0};
    return items_;
  }
  const Entry* data() const noexcept { return items_; }
  Entry& operator[](std::size_t i) noexcept {
    owning_ |= bitOf(i);
    return items_[i];
  }
  const Entry& operator[](std::size_t i) const noexcept { return items_[i]; }
  Entry* begin() noexcept { return data(); }
  Entry* end() noexcept { return data() + count_; }
  const Entry* begin() const noexcept { return items_; }
  const Entry* end() const noexcept { return items_ + count_; }
  Entry& back() noexcept { return (*this)[count_ - 1]; }

  void reserve(std::size_t n) {
    if (n > capacity_) moveApart(n);
  }
  Entry& emplace_back(JsonKey&& key, Obj&& value) {
    if (count_ == capacity_) moveApart(capacity_ < 4 ? 4 : 2 * static_cast<std::size_t>(capacity_));
    Entry* e = ::new (static_cast<void*>(items_ + count_)) Entry(std::move(key), std::move(value));
    if (entryOwns(*e)) owning_ |= bitOf(count_);
    ++count_;
    return *e;
  }
  // True when the members fill the room they have.
  bool full() const noexcept { return count_ == capacity_; }
  // A new member holding nothing, not marked: the caller fills it and then
  // marks it through markOwning. There must be room for it.
  Entry& emplaceUnmarked(JsonKey&& key) noexcept {
    Entry* e = ::new (static_cast<void*>(items_ + count_))
        Entry(std::piecewise_construct, std::forward_as_tuple(std::move(key)), std::tuple<>());
    ++count_;
    return *e;
  }
  // Removes the last member, which holds nothing and whose name is held
  // inside (one just made by emplaceUnmarked).
  void popEmpty() noexcept { destroyEntry(items_[--count_]); }
  // Member i for a caller that marks it later through markOwning.
  Entry& unmarked(std::size_t i) noexcept { return items_[i]; }
  // The raw storage of the next member, for a reader that makes its name and
  // value there and then counts it through addMade. There must be room.
  Entry* nextRaw() noexcept { return items_ + count_; }
  void addMade() noexcept { ++count_; }
  // After relocateEntries moved every member elsewhere: holds none, and
  // lets go of nothing but its block apart.
  void forgetRelocated() noexcept {
    count_ = 0;
    owning_ = 0;
  }
  // Marks the member whose value place is `value`, whatever it holds.
  void markValue(const Obj& value) noexcept {
    const auto at = static_cast<std::size_t>(reinterpret_cast<const char*>(&value) -
                                             reinterpret_cast<const char*>(&items_[0].second)) /
                    sizeof(Entry);
    owning_ |= bitOf(at);
  }
  // Marks the members from `first` on that own something (entryOwns).
  void markOwning(std::size_t first) noexcept {
    for (std::size_t i = first; i < count_ && i < 64; ++i) {
      if (entryOwns(items_[i])) owning_ |= std::uint64_t{1} << i;
    }
  }
  // Fills empty members with n relocated ones: `fill` moves them into the
  // raw storage it is given and returns their relocateEntries marks.
  template <class Fill>
  void fillRaw(std::size_t n, Fill&& fill) {
    if (n > capacity_) moveApart(n);
    owning_ = fill(items_);
    count_ = static_cast<std::uint32_t>(n);
  }
  // Removes the member at `at` (below size); those behind move down.
  void erase(std::size_t at) noexcept {
    for (std::size_t i = at; i + 1 < count_; ++i) items_[i] = std::move(items_[i + 1]);
    destroyEntry(items_[count_ - 1]);
    if (at < 64) {
      const std::uint64_t below = (std::uint64_t{1} << at) - 1;
      owning_ = (owning_ & below) | ((owning_ >> 1) & ~below);
      // The member that moved into the last marked place was never marked.
      if (count_ > 64) owning_ |= std::uint64_t{1} << 63;
    }
    --count_;
  }
  // Start fetching the members that own something, and (those fetched
  // before) the blocks of the containers among them, ahead of destroy.
  void prefetchOwning() const noexcept {
    for (std::uint64_t owning = marks(); owning != 0; owning &= owning - 1) {
      __builtin_prefetch(&items_[std::countr_zero(owning)].second);
    }
  }
  void prefetchOwned() const noexcept {
    for (std::uint64_t owning = marks(); owning != 0; owning &= owning - 1) {
      prefetchHandle(items_[std::countr_zero(owning)].second);
    }
  }
  // Lets go of every member and of the block apart.
  void destroy() noexcept {
    std::uint64_t owning = marks();
    // The containers among them are fetched together before the first is
    // let go, so that their misses overlap instead of following each other.
    if ((owning & (owning - 1)) != 0) {
      for (std::uint64_t ahead = owning; ahead != 0; ahead &= ahead - 1) {
        prefetchHandle(items_[std::countr_zero(ahead)].second);
      }
    }
    while (owning != 0) {
      destroyEntry(items_[std::countr_zero(owning)]);
      owning &= owning - 1;
    }
    for (std::uint32_t i = 64; i < count_; ++i) destroyEntry(items_[i]);
    count_ = 0;
    owning_ = 0;
    if (apart_) JsonPool::release(items_, static_cast<std::size_t>(capacity_) * sizeof(Entry));
  }

 private:
  static std::uint64_t bitOf(std::size_t i) noexcept { return i < 64 ? std::uint64_t{1} << i : 0; }
  // The marks of the members there are.
  std::uint64_t marks() const noexcept {
    return count_ < 64 ? owning_ & ((std::uint64_t{1} << count_) - 1) : owning_;
  }

  static void destroyEntry(Entry& e) noexcept {
    destroyValue(e.second);
    e.first.~JsonKey();
  }
  void moveApart(std::size_t capacity) {
    if (capacity > 0xFFFFFFFFu) throw std::length_error("JSON object too large");
    auto* block = static_cast<Entry*>(JsonPool::allocate(capacity * sizeof(Entry)));
    relocateEntries(block, items_, count_);
    if (apart_) JsonPool::release(items_, static_cast<std::size_t>(capacity_) * sizeof(Entry));
    items_ = block;
    capacity_ = static_cast<std::uint32_t>(capacity);
    apart_ = true;
  }

  Entry* items_;
  std::uint32_t count_;
  std::uint32_t capacity_;
  // Bit i: member i may own something to free.
  std::uint64_t owning_ = 0;
  bool apart_;
};

}  // namespace detail

// An object's contents: this header, then room for the members it was made
// for, in one block of the pool.
struct JSONObject::Impl {
  // Below this many entries lookups scan; from it on the key index is kept.
  static constexpr std::size_t kIndexFrom = 16;

  using Entry = detail::JsonEntry;

  explicit Impl(std::uint32_t members) noexcept
      : room(members), entries(reinterpret_cast<Entry*>(this + 1), members) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  detail::JsonShared shared;
  // Members the block holds after the header.
  std::uint32_t room;
  detail::JsonEntries entries;
  // The key index: an open-addressed table of entry positions plus one (0
  // is a free slot), probed linearly from the key's hash; its size, a power
  // of two at least twice the entry count, is kept in the word before it,
  // so that the contents of the many small objects without one stay a
  // 16-byte step smaller. Null below kIndexFrom entries.
  std::uint32_t* index = nullptr;

  // The slots of the key index (0 without one).
  std::uint32_t indexSize() const noexcept { return index == nullptr ? 0 : index[-1]; }

  // The bytes of the block holding contents made for `members` members.
  static std::size_t blockBytes(std::size_t members) noexcept {
    return sizeof(Impl) + members * sizeof(Entry);
  }

  static bool sameKey(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && (b.empty() || std::memcmp(a.data(), b.data(), b.size()) == 0);
  }

  static std::size_t hashKey(std::string_view key) noexcept {
    return std::hash<std::string_view>()(key);
  }

  // Position of the key, or -1.
  std::ptrdiff_t find(std::string_view key) const {
    if (index != nullptr) {
      const std::size_t mask = indexSize() - 1;
      for (std::size_t slot = hashKey(key) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t at = index[slot];
        if (at == 0) return -1;
        if (sameKey(entries[at - 1].first, key)) return static_cast<std::ptrdiff_t>(at - 1);
      }
    }
    if (key.size() <= detail::JsonKey::kInline) return scanInside(detail::JsonKey(key));
    const std::size_t n = entries.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (!entries[i].first.inside() && sameKey(entries[i].first, key)) {
        return static_cast<std::ptrdiff_t>(i);
      }
    }
    return -1;
  }

  // Position of the key, or -1; a short key without the index is compared
  // as its bytes.
  std::ptrdiff_t find(const detail::JsonKey& key) const {
    if (index != nullptr || !key.inside()) return find(key.view());
    return scanInside(key);
  }

  // Appends a key known to be absent.
  void append(detail::JsonKey key, Obj value) {
    entries.emplace_back(std::move(key), std::move(value));
    if (index != nullptr) {
      if (entries.size() * 2 > indexSize()) {
        rebuildIndex();
      } else {
        indexEntry(entries.size() - 1);
      }
    } else if (entries.size() >= kIndexFrom) {
      rebuildIndex();
    }
  }

  // Stores a value that is not nothing: in place for a present key, else
  // appended.
  void set(std::string_view key, Obj value) {
    std::ptrdiff_t at = find(key);
    if (at >= 0) {
      entries[static_cast<std::size_t>(at)].second = std::move(value);
    } else {
      append(detail::JsonKey(key), std::move(value));
    }
  }

  // Removes the key and returns its value (nothing when absent).
  Obj erase(std::string_view key) {
    std::ptrdiff_t at = find(key);
    if (at < 0) return Obj();
    Obj out = std::move(entries[static_cast<std::size_t>(at)].second);
    entries.erase(static_cast<std::size_t>(at));
    // Positions behind the removed entry moved down: index afresh.
    dropIndex();
    if (entries.size() >= kIndexFrom) rebuildIndex();
    return out;
  }

  void rebuildIndex() {
    std::size_t size = 32;
    while (size < entries.size() * 2) size *= 2;
    // Two words ahead of the slots, the second their count: the slots stay
    // on an 8-byte boundary.
    auto* table = static_cast<std::uint32_t*>(
        detail::JsonPool::allocate((size + kIndexHead) * sizeof(std::uint32_t)));
    std::memset(table, 0, (size + kIndexHead) * sizeof(std::uint32_t));
    table[kIndexHead - 1] = static_cast<std::uint32_t>(size);
    dropIndex();
    index = table + kIndexHead;
    for (std::size_t i = 0; i < entries.size(); ++i) indexEntry(i);
  }

  void dropIndex() noexcept {
    if (index != nullptr) {
      detail::JsonPool::release(index - kIndexHead,
                                (indexSize() + kIndexHead) * sizeof(std::uint32_t));
    }
    index = nullptr;
  }

 private:
  // The words ahead of the key index's slots.
  static constexpr std::size_t kIndexHead = 2;

  std::ptrdiff_t scanInside(const detail::JsonKey& key) const noexcept {
    const std::size_t n = entries.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (entries[i].first.sameBytes(key)) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
  }

  void indexEntry(std::size_t position) {
    const std::size_t mask = indexSize() - 1;
    const detail::JsonEntries& members = entries;  // read only: marks nothing
    std::size_t slot = hashKey(members[position].first) & mask;
    while (index[slot] != 0) slot = (slot + 1) & mask;
    index[slot] = static_cast<std::uint32_t>(position + 1);
  }
};

static_assert(std::is_standard_layout_v<JSONObject::Impl>,
              "a handle reaches the count as the contents' first member");
// With the header a multiple of 16 bytes, contents of an even count of
// members fill their block of the pool to the byte.
static_assert(sizeof(JSONObject::Impl) % 16 == 0 && sizeof(detail::JsonEntry) == 56);

struct JSONArray::Impl {
  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl();

  detail::JsonElements values;
  // A record derived from the values (a caller's index of them), kept until
  // the contents first change. Held alone (a counted handle would make the
  // contents of every list a 16-byte step larger).
  std::unique_ptr<const detail::JsonMemo> memo;
};
// With the counts of its shared block, a list's contents take 64 bytes.
static_assert(sizeof(JSONArray::Impl) == 48);

namespace detail {

// New, empty contents from the pool with room for `members` members in
// their block; one count, for the handle that adopts them.
inline JSONObject::Impl* newObjectContents(std::size_t members) {
  if (members > 0xFFFFFFFFu) throw std::length_error("JSON object too large");
  void* block = JsonPool::allocate(JSONObject::Impl::blockBytes(members));
  return ::new (block) JSONObject::Impl(static_cast<std::uint32_t>(members));
}
inline std::shared_ptr<JSONArray::Impl> newArray() {
  return std::allocate_shared<JSONArray::Impl>(JsonPoolAllocator<JSONArray::Impl>());
}

// Reaches the contents behind handles, for the reader and the writer.
struct JsonAccess {
  // Adopts the one count of new contents.
  static JSONObject make(JSONObject::Impl* adopted) noexcept { return JSONObject(adopted); }
  static JSONArray make(std::shared_ptr<JSONArray::Impl> impl) noexcept {
    return JSONArray(std::move(impl));
  }
  static const JSONObject::Impl* get(const JSONObject& o) noexcept { return o.impl_; }
  static const JSONArray::Impl* get(const JSONArray& a) noexcept { return a.impl_.get(); }
  static JSONArray::Impl& contents(JSONArray& a) { return a.implMutable(); }
  static JSONObject::Impl& contents(JSONObject& o) { return o.implMutable(); }
};

// Starts fetching the shared block of a container handle (an object's count
// leads its contents; an array's counts lie just before them).
inline void prefetchHandle(const Obj& value) {
  if (value.index() == 6) {
    // The header may cross into a second cache line: both are fetched.
    const char* contents = reinterpret_cast<const char*>(JsonAccess::get(std::get<6>(value)));
    __builtin_prefetch(contents, 1);
    __builtin_prefetch(contents + sizeof(JSONObject::Impl) - 1, 1);
  } else if (value.index() == 7) {
    __builtin_prefetch(reinterpret_cast<const char*>(JsonAccess::get(std::get<7>(value))) - 16, 1);
  }
}

// New, empty object contents (room for `members` members in their block).
inline JSONObject newObject(std::size_t members = 0) {
  return JsonAccess::make(newObjectContents(members));
}

inline JsonFill::JsonFill(JSONObject& object)
    : contents_(&JsonAccess::contents(object)), first_(contents_->entries.size()) {
  // Names already present are not in the tags: every name is then compared.
  if (first_ != 0) seen_ = ~std::uint64_t{0};
}

inline JsonFill::JsonFill(JSONObject::Impl& contents, Marked) noexcept
    : contents_(&contents),
      first_(contents.entries.size()),
      marks_(false),
      scanned_(first_ == 0 && contents.index == nullptr &&
               contents.room < JSONObject::Impl::kIndexFrom) {
  if (first_ != 0) seen_ = ~std::uint64_t{0};
}

inline JsonFill::~JsonFill() {
  if (marks_) contents_->entries.markOwning(first_);
}

inline void JsonFill::mayOwn(const Obj& member) noexcept { contents_->entries.markValue(member); }

inline Obj* JsonFill::slotShort(const char* p, std::size_t n) {
  if (!JsonKey::asciiName(p, n)) return nullptr;
  JSONObject::Impl& d = *contents_;
  // New contents with room below the key index's threshold are scanned
  // while that room lasts.
  if ((!scanned_ && (d.index != nullptr || d.entries.size() + 1 >= JSONObject::Impl::kIndexFrom)) ||
      d.entries.full()) {
    return &slot(std::string_view(p, n));
  }
  // The name is made in its member's place; a repeat, rare, is taken out
  // again.
  unsigned tag;
  JsonEntry& made = d.entries.emplaceUnmarked(JsonKey(JsonKey::kShort, p, n, tag));
  const std::uint64_t bit = std::uint64_t{1} << tag;
  if ((seen_ & bit) != 0) {
    for (std::size_t i = 0, last = d.entries.size() - 1; i < last; ++i) {
      JsonEntry& e = d.entries.unmarked(i);
      if (e.first.sameBytes(made.first)) {
        d.entries.popEmpty();
        e.second = Obj();
        return &e.second;
      }
    }
  }
  seen_ |= bit;
  return &made.second;
}

// Starts fetching the first members or elements of a container value whose
// shared block is at hand (fetched a few steps before), ahead of a walk
// through them. A long list of containers is walked fetching the block of
// the one kPrefetchFar ahead and the members of the one kPrefetchNear ahead.
inline void prefetchMembers(const Obj& value) {
  const char* first = nullptr;
  std::size_t bytes = 0;
  if (value.index() == 6) {
    const JSONObject::Impl* d = JsonAccess::get(std::get<6>(value));
    first = reinterpret_cast<const char*>(d->entries.data());
    bytes = d->entries.size() * sizeof(JSONObject::Impl::Entry);
  } else if (value.index() == 7) {
    const JSONArray::Impl* d = JsonAccess::get(std::get<7>(value));
    if (d->values.chunkCount() == 0) return;
    first = reinterpret_cast<const char*>(d->values.chunkItems(0));
    bytes = d->values.chunkSize(0) * sizeof(Obj);
  }
  if (bytes > 1024) bytes = 1024;
  for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(first + at);
}
// Starts fetching the shared blocks of the containers among an object's
// first members, whose members were fetched a few steps before.
inline void prefetchMemberHandles(const Obj& value) {
  if (value.index() != 6) return;
  const JSONObject::Impl* d = JsonAccess::get(std::get<6>(value));
  const std::size_t n = d->entries.size() < 16 ? d->entries.size() : 16;
  for (std::size_t k = 0; k < n; ++k) prefetchHandle(d->entries[k].second);
}
constexpr std::size_t kPrefetchFar = 12;
constexpr std::size_t kPrefetchNear = 6;

// Start fetching, ahead of the release of an object value held by one
// handle alone, the members that own something (its block fetched a few
// steps before), and the blocks of the containers among them (those
// members fetched a few steps before). A shared object only loses a count.
inline const JSONObject::Impl* lastHeld(const Obj& value) {
  if (value.index() != 6) return nullptr;
  const JSONObject::Impl* d = JsonAccess::get(std::get<6>(value));
  return d->shared.refs.load(std::memory_order_relaxed) == 1 ? d : nullptr;
}
inline void prefetchOwning(const Obj& value) {
  if (const JSONObject::Impl* d = lastHeld(value)) d->entries.prefetchOwning();
}
inline void prefetchOwned(const Obj& value) {
  if (const JSONObject::Impl* d = lastHeld(value)) d->entries.prefetchOwned();
}

// Platform class name of a value's kind, as JSON failure messages print it.
const char* javaClass(const Obj& value);

// How much of an input or value text a failure message may quote.
constexpr std::size_t kEchoLimit = 200;

// The text, cut to about kEchoLimit bytes (at a character boundary) with "…"
// when longer; "…" alone inside a JSONQuietScope.
std::string echo(std::string_view text);

// Fails with "Forbidden numeric value: " for NaN and infinities.
void checkDouble(double value);

// The platform's text of a double ("1.0E7", "-0.0", "NaN").
std::string doubleText(double value);

// Appends the decimal digits of an integer.
void appendInteger(std::string& out, long long value);

// Writes the value as JSON text: compact for indent 0. Throws JSONException
// for NaN and infinite numbers and for a container that holds itself.
void writeJson(std::string& out, const Obj& value, int indent);

// Reads the text as one value, as the text constructors do; with textUnits
// above 0, each text value longer than that many UTF-16 units is cut to
// textUnits - 1 of them and "…" (member names stay whole).
Obj readJson(const std::string& text, std::size_t textUnits = 0);

// Parses an integer of the given radix in the platform's way; false where
// parseLong would throw NumberFormatException.
bool parseLongText(std::string_view text, int radix, long long& out);

// Reads a floating-point literal of the platform's syntax.
bool parseDoubleText(std::string_view text, double& out);

// Case-insensitive equality of the string library.
bool equalsIgnoreCaseText(const std::string& a, const std::string& b);

}  // namespace detail
}  // namespace droid
