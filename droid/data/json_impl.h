#pragma once
// Internals shared by the JSON values, reader and writer. Not for use outside
// droid/data.

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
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
  bool inside() const noexcept { return bytes_[kInline] != kLong; }
  std::string str() const { return std::string(view()); }

 private:
  static constexpr std::size_t kInline = 15;
  static constexpr char kLong = static_cast<char>(0x7F);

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

struct JSONObject::Impl {
  // Below this many entries lookups scan; from it on the key index is kept.
  static constexpr std::size_t kIndexFrom = 12;

  using Entry = std::pair<detail::JsonKey, Obj>;
  std::vector<Entry, detail::JsonPoolAllocator<Entry>> entries;
  // The key index: an open-addressed table of entry positions plus one (0 is
  // a free slot), probed linearly from the key's hash; its size is a power of
  // two at least twice the entry count. Empty below kIndexFrom entries.
  std::vector<std::uint32_t, detail::JsonPoolAllocator<std::uint32_t>> index;

  static bool sameKey(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && (b.empty() || std::memcmp(a.data(), b.data(), b.size()) == 0);
  }

  static std::size_t hashKey(std::string_view key) noexcept {
    return std::hash<std::string_view>()(key);
  }

  // Position of the key, or -1.
  std::ptrdiff_t find(std::string_view key) const {
    if (!index.empty()) {
      const std::size_t mask = index.size() - 1;
      for (std::size_t slot = hashKey(key) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t at = index[slot];
        if (at == 0) return -1;
        if (sameKey(entries[at - 1].first, key)) return static_cast<std::ptrdiff_t>(at - 1);
      }
    }
    const std::size_t n = entries.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (sameKey(entries[i].first, key)) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
  }

  // Position of the key, or -1; a short key without the index is compared
  // as its bytes.
  std::ptrdiff_t find(const detail::JsonKey& key) const {
    if (!index.empty() || !key.inside()) return find(key.view());
    const std::size_t n = entries.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (entries[i].first.sameInside(key)) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
  }

  // Appends a key known to be absent.
  void append(detail::JsonKey key, Obj value) {
    entries.emplace_back(std::move(key), std::move(value));
    if (!index.empty()) {
      if (entries.size() * 2 > index.size()) {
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
    entries.erase(entries.begin() + at);
    // Positions behind the removed entry moved down: index afresh.
    index.clear();
    if (entries.size() >= kIndexFrom) rebuildIndex();
    return out;
  }

  void rebuildIndex() {
    std::size_t size = 32;
    while (size < entries.size() * 2) size *= 2;
    index.assign(size, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) indexEntry(i);
  }

 private:
  void indexEntry(std::size_t position) {
    const std::size_t mask = index.size() - 1;
    std::size_t slot = hashKey(entries[position].first) & mask;
    while (index[slot] != 0) slot = (slot + 1) & mask;
    index[slot] = static_cast<std::uint32_t>(position + 1);
  }
};

struct JSONArray::Impl {
  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl();

  detail::JsonElements values;
  // A record derived from the values (a caller's index of them), kept until
  // the contents first change.
  std::shared_ptr<const detail::JsonMemo> memo;
};

namespace detail {

// New, empty contents from the pool.
inline std::shared_ptr<JSONObject::Impl> newObject() {
  return std::allocate_shared<JSONObject::Impl>(JsonPoolAllocator<JSONObject::Impl>());
}
inline std::shared_ptr<JSONArray::Impl> newArray() {
  return std::allocate_shared<JSONArray::Impl>(JsonPoolAllocator<JSONArray::Impl>());
}

// Reaches the contents behind handles, for the reader and the writer.
struct JsonAccess {
  static JSONObject make(std::shared_ptr<JSONObject::Impl> impl) noexcept {
    return JSONObject(std::move(impl));
  }
  static JSONArray make(std::shared_ptr<JSONArray::Impl> impl) noexcept {
    return JSONArray(std::move(impl));
  }
  static const JSONObject::Impl* get(const JSONObject& o) noexcept { return o.impl_.get(); }
  static const JSONArray::Impl* get(const JSONArray& a) noexcept { return a.impl_.get(); }
  static JSONArray::Impl& contents(JSONArray& a) { return a.implMutable(); }
  static JSONObject::Impl& contents(JSONObject& o) { return o.implMutable(); }
};

// Starts fetching the shared block of a container value, ahead of a copy or
// release of its handle.
void prefetchHandle(const Obj& value);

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

// Reads the text as one value, as the text constructors do.
Obj readJson(const std::string& text);

// Parses an integer of the given radix in the platform's way; false where
// parseLong would throw NumberFormatException.
bool parseLongText(std::string_view text, int radix, long long& out);

// Reads a floating-point literal of the platform's syntax.
bool parseDoubleText(std::string_view text, double& out);

// Case-insensitive equality of the string library.
bool equalsIgnoreCaseText(const std::string& a, const std::string& b);

}  // namespace detail
}  // namespace droid
