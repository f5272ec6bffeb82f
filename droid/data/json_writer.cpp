// The JSON text writer: compact text for bodies and records, indented text
// for files people read. Output is UTF-8; "/" is written "\/".

#include <cmath>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "droid/data/json_impl.h"
#include "droid/lang/exceptions.h"

namespace droid {

namespace {

// What a byte of a string needs when written: 0 itself, 1 a short escape or
// "\u00xx", 2 a look at whether it starts a lone-surrogate pattern.
struct EscapeTable {
  unsigned char kind[256] = {};
  constexpr EscapeTable() {
    for (int c = 0; c < 0x20; ++c) kind[c] = 1;
    kind[static_cast<unsigned char>('"')] = 1;
    kind[static_cast<unsigned char>('\\')] = 1;
    kind[static_cast<unsigned char>('/')] = 1;
    kind[0xED] = 2;
  }
};
constexpr EscapeTable kEscapes;

constexpr char kHex[] = "0123456789abcdef";

// "00" to "99", two bytes a pair.
struct PairTable {
  char text[200] = {};
  constexpr PairTable() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr PairTable kPairs;

// Room a caller makes before writing any one scalar value (a number, a word,
// the separator before it): the longest is a double's text.
constexpr std::size_t kScalarRoom = 32;
// Room made per member: the separator, a quoted short name and its colon, and
// then a scalar value.
constexpr std::size_t kMemberRoom = 24 + kScalarRoom;
// A 16-byte block is read and stored whole, so that much slack follows the
// room a short text asks for.
constexpr std::size_t kBlock = 16;

// The output text, written through a pointer that the writing functions
// carry and hand back, into a buffer kept sized to its capacity: a token is
// one bounds check and plain stores. A text written into an empty string
// goes through the thread's scratch buffer, which keeps its room from one
// text to the next, and is copied out once at the end: a long text then
// costs neither the zero-filling nor the copies of a string grown step by
// step, nor fresh pages for every step.
class Sink {
 public:
  // `scratch`: the text may go through the scratch buffer, and `finish`
  // will be called once it is complete.
  explicit Sink(std::string& out, bool scratch = false) : out_(out) {
    std::size_t at;
    if (scratch && out.empty() && !tScratchBusy) {
      tScratchBusy = true;
      buffer_ = &tScratch;
      if (buffer_->size() < 256) buffer_->resize(256);
      at = 0;
    } else {
      buffer_ = &out;
      at = out.size();
      out.resize(out.capacity() > at + 64 ? out.capacity() : at + 256);
    }
    begin_ = buffer_->data();
    end_ = begin_ + buffer_->size();
    start_ = at;
    done_ = at;
  }
  ~Sink() {
    if (buffer_ == &out_) {
      out_.resize(done_);
      return;
    }
    // A buffer grown for an unusually long text is not kept.
    if (buffer_->size() > kScratchKept) std::string().swap(*buffer_);
    tScratchBusy = false;
  }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  // Where the text starts.
  char* start() const noexcept { return begin_ + start_; }
  // Marks the text complete up to `at` and hands it to the output string.
  void finish(char* at) {
    done_ = static_cast<std::size_t>(at - begin_);
    if (buffer_ != &out_) out_.assign(begin_, done_);
  }

  // Room for `n` more bytes at `at`; returns where they go (the buffer may
  // have moved).
  char* room(char* at, std::size_t n) {
    if (static_cast<std::size_t>(end_ - at) < n) return grow(at, n);
    return at;
  }
  char* append(char* at, const char* p, std::size_t n) {
    at = room(at, n);
    std::memcpy(at, p, n);
    return at + n;
  }
  char* put(char* at, char c) {
    at = room(at, 1);
    *at = c;
    return at + 1;
  }

 private:
  static constexpr std::size_t kScratchKept = 16u << 20;
  static thread_local std::string tScratch;
  static thread_local bool tScratchBusy;

  [[gnu::noinline]] char* grow(char* at, std::size_t n) {
    const auto used = static_cast<std::size_t>(at - begin_);
    std::size_t size = buffer_->size() * 2;
    if (size < used + n) size = used + n;
    buffer_->resize(size);
    begin_ = buffer_->data();
    end_ = begin_ + size;
    return begin_ + used;
  }

  std::string& out_;
  std::string* buffer_;
  char* begin_;
  char* end_;
  // Where the text starts, and where it ends once complete (where it
  // started while it is not).
  std::size_t start_;
  std::size_t done_;
};

thread_local std::string Sink::tScratch;
thread_local bool Sink::tScratchBusy = false;

// Bit k set where byte k of the 16 at `p` needs a look (below 0x20, a quote,
// a backslash, a slash or 0xED).
inline unsigned lookMask(const char* p) noexcept {
#if defined(__SSE2__)
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(b, _mm_set1_epi8(0x1F)), b);
  const __m128i marks = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('"')), _mm_cmpeq_epi8(b, _mm_set1_epi8('\\'))),
      _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('/')),
                   _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(0xED)))));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, marks)));
#else
  unsigned mask = 0;
  for (unsigned k = 0; k < 16; ++k) {
    if (kEscapes.kind[static_cast<unsigned char>(p[k])] != 0) mask |= 1u << k;
  }
  return mask;
#endif
}

// Copies the 16 bytes at `from` to `to`.
inline void copyBlock(char* to, const char* from) noexcept { std::memcpy(to, from, kBlock); }

char* appendUnitEscape(Sink& sink, char* o, unsigned unit) {
  o = sink.room(o, 6);
  o[0] = '\\';
  o[1] = 'u';
  o[2] = kHex[(unit >> 12) & 0xF];
  o[3] = kHex[(unit >> 8) & 0xF];
  o[4] = kHex[(unit >> 4) & 0xF];
  o[5] = kHex[unit & 0xF];
  return o + 6;
}

// The first position at or after `i` whose byte needs a look, or `n`; eight
// bytes at a time.
std::size_t scanPlain(const char* p, std::size_t i, std::size_t n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  auto zeroByte = [](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
  while (i + 8 <= n) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    // Bytes below 0x20: (w - 0x20 per byte) borrows into the top bit only for
    // them, as long as the byte's own top bit is clear.
    const std::uint64_t hit = ((w - kOnes * 0x20) & ~w & kHigh) | zeroByte(w ^ (kOnes * '"')) |
                              zeroByte(w ^ (kOnes * '\\')) | zeroByte(w ^ (kOnes * '/')) |
                              zeroByte(w ^ (kOnes * 0xED));
    if (hit != 0) return i + static_cast<std::size_t>(__builtin_ctzll(hit) / 8);
    i += 8;
  }
  while (i < n && kEscapes.kind[static_cast<unsigned char>(p[i])] == 0) ++i;
  return i;
}

// The rest of a quoted text from position `i`, the first byte that needs a
// look; `o` is where byte `i` goes, the opening quote and the bytes before
// it written. Returns the end, after the closing quote.
[[gnu::noinline]] char* appendEscaped(Sink& sink, char* o, const char* p, std::size_t n,
                                      std::size_t i) {
  std::size_t run = i;
  for (; i < n; i = scanPlain(p, i + 1, n)) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    const unsigned char kind = kEscapes.kind[c];
    if (kind == 0) continue;
    if (kind == 2) {
      // ED A0..BF 80..BF is a lone UTF-16 surrogate held in the text; it
      // leaves as its escape so that the output is valid UTF-8.
      if (i + 2 >= n) continue;
      const unsigned char b1 = static_cast<unsigned char>(p[i + 1]);
      const unsigned char b2 = static_cast<unsigned char>(p[i + 2]);
      if (b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) continue;
      o = sink.append(o, p + run, i - run);
      o = appendUnitEscape(sink, o, 0xD000u | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu));
      i += 2;
      run = i + 1;
      continue;
    }
    o = sink.append(o, p + run, i - run);
    run = i + 1;
    char e = 0;
    switch (c) {
      case '"':
        e = '"';
        break;
      case '\\':
        e = '\\';
        break;
      case '/':
        e = '/';
        break;
      case '\b':
        e = 'b';
        break;
      case '\t':
        e = 't';
        break;
      case '\n':
        e = 'n';
        break;
      case '\f':
        e = 'f';
        break;
      case '\r':
        e = 'r';
        break;
      default:
        o = appendUnitEscape(sink, o, c);
        continue;
    }
    o = sink.room(o, 2);
    o[0] = '\\';
    o[1] = e;
    o += 2;
  }
  o = sink.append(o, p + run, n - run);
  return sink.put(o, '"');
}

// Writes the text quoted. `wide`: the 16 bytes at `p` may be read even when
// the text is shorter. Plain runs are checked and copied 16 bytes at a time.
inline char* appendQuoted(Sink& sink, char* o, const char* p, std::size_t n, bool wide) {
  if (n <= kBlock && wide) {
    o = sink.room(o, kBlock + 2);
    *o = '"';
    const unsigned look = lookMask(p) & ((1u << n) - 1);
    copyBlock(o + 1, p);
    if (look == 0) {
      o[n + 1] = '"';
      return o + n + 2;
    }
    const auto first = static_cast<std::size_t>(__builtin_ctz(look));
    return appendEscaped(sink, o + 1 + first, p, n, first);
  }
  if (n < kBlock) {
    o = sink.room(o, n + 2);
    *o = '"';
    const std::size_t first = scanPlain(p, 0, n);
    std::memcpy(o + 1, p, first);
    if (first == n) {
      o[n + 1] = '"';
      return o + n + 2;
    }
    return appendEscaped(sink, o + 1 + first, p, n, first);
  }
  // Blocks in turn, then the last 16 bytes (overlapping the block before).
  o = sink.room(o, n + 2);
  *o++ = '"';
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    const unsigned look = lookMask(p + i);
    copyBlock(o + i, p + i);
    if (look != 0) {
      const std::size_t first = i + static_cast<std::size_t>(__builtin_ctz(look));
      return appendEscaped(sink, o + first, p, n, first);
    }
  }
  if (i < n) {
    const std::size_t last = n - kBlock;
    const unsigned look = lookMask(p + last) >> (i - last);
    copyBlock(o + last, p + last);
    if (look != 0) {
      const std::size_t first = i + static_cast<std::size_t>(__builtin_ctz(look));
      return appendEscaped(sink, o + first, p, n, first);
    }
  }
  o[n] = '"';
  return o + n + 1;
}

// A string's own text: 16 bytes may be read from its start, since a string
// holds at least 15 bytes and its terminator.
inline char* appendQuoted(Sink& sink, char* o, const std::string& s) {
  return appendQuoted(sink, o, s.data(), s.size(), s.capacity() >= kBlock - 1);
}

// Digits of an unsigned integer, two at a time from the end.
inline char* appendUnsigned(char* o, std::uint64_t u) {
  if (u < 10) {
    *o = static_cast<char>('0' + u);
    return o + 1;
  }
  if (u < 100) {
    std::memcpy(o, kPairs.text + 2 * u, 2);
    return o + 2;
  }
  static constexpr std::uint64_t kPowers[20] = {1ULL,
                                                10ULL,
                                                100ULL,
                                                1000ULL,
                                                10000ULL,
                                                100000ULL,
                                                1000000ULL,
                                                10000000ULL,
                                                100000000ULL,
                                                1000000000ULL,
                                                10000000000ULL,
                                                100000000000ULL,
                                                1000000000000ULL,
                                                10000000000000ULL,
                                                100000000000000ULL,
                                                1000000000000000ULL,
                                                10000000000000000ULL,
                                                100000000000000000ULL,
                                                1000000000000000000ULL,
                                                10000000000000000000ULL};
  // An estimate of the digit count from the bit count, then one correction.
  const int bits = 64 - __builtin_clzll(u);
  const int guess = (bits * 1233) >> 12;
  const int digits = guess + (u >= kPowers[guess] ? 1 : 0);
  char* q = o + digits;
  while (u >= 100) {
    const auto pair = static_cast<std::size_t>(u % 100);
    u /= 100;
    q -= 2;
    std::memcpy(q, kPairs.text + 2 * pair, 2);
  }
  if (u >= 10) {
    std::memcpy(q - 2, kPairs.text + 2 * u, 2);
  } else {
    q[-1] = static_cast<char>('0' + u);
  }
  return o + digits;
}

// At most 20 digits and a sign.
inline char* appendInteger(char* o, long long value) {
  std::uint64_t u = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *o++ = '-';
    u = 0 - u;
  }
  return appendUnsigned(o, u);
}

// `count` digits of `u` (below 10^count), leading zeros written.
inline char* appendFraction(char* o, std::uint64_t u, int count) {
  char* q = o + count;
  while (q - o >= 2) {
    const auto pair = static_cast<std::size_t>(u % 100);
    u /= 100;
    q -= 2;
    std::memcpy(q, kPairs.text + 2 * pair, 2);
  }
  if (q > o) q[-1] = static_cast<char>('0' + u);
  return o + count;
}

// The platform's text of a double that is not whole, from 0.001 up to 10^7
// and of at most 15 significant digits, or nullptr. Such a value reads back
// from exactly one decimal of at most 15 digits: the first count of decimals
// whose rounded scaled value divides back to the value gives that decimal,
// which is then also the shortest one the general path finds.
inline char* appendPlainFraction(char* o, double x) {
  static constexpr double kScales[18] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                         1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
  const double m = std::fabs(x);
  if (!(m >= 1e-3 && m < 1e7)) return nullptr;
  for (int k = 1; k < 18; ++k) {
    const double scaled = m * kScales[k];
    if (scaled >= 1e15) return nullptr;
    const auto digits = static_cast<std::int64_t>(scaled + 0.5);
    if (static_cast<double>(digits) / kScales[k] != m) continue;
    if (x < 0) *o++ = '-';
    // The decimal is no whole number and lies far closer to m than to one,
    // so m's whole part is the decimal's.
    const auto whole = static_cast<std::int64_t>(m);
    o = appendUnsigned(o, static_cast<std::uint64_t>(whole));
    *o++ = '.';
    return appendFraction(
        o, static_cast<std::uint64_t>(digits - whole * static_cast<std::int64_t>(kScales[k])), k);
  }
  return nullptr;
}

// A number as JSON writes it: whole values as integers, others in the
// platform's text. Room for kScalarRoom bytes is made by the caller.
char* appendNumber(Sink& sink, char* o, double x) {
  if (!std::isfinite(x)) detail::checkDouble(x);
  if (x == 0) {
    if (std::signbit(x)) *o++ = '-';
    *o = '0';
    return o + 1;
  }
  constexpr double kTwo63 = 9223372036854775808.0;
  if (x < kTwo63 && x > -kTwo63) {
    const long long whole = static_cast<long long>(x);
    if (static_cast<double>(whole) == x) return appendInteger(o, whole);
    if (char* end = appendPlainFraction(o, x)) return end;
  } else if (x == kTwo63) {
    return sink.append(o, "9223372036854775807", 19);
  } else if (x == -kTwo63) {
    return sink.append(o, "-9223372036854775808", 20);
  }
  const std::string text = detail::doubleText(x);
  return sink.append(o, text.data(), text.size());
}

// Fetching ahead. A container's text needs its contents in steps, each a
// cache miss the next one waits on: the container's block, its members,
// the blocks of the containers among them, their members, and so on. In a
// long list of rows, step k of the row kFetchLag - k places ahead is started
// while a row is written, so that every step has a row's writing time to
// arrive before the next one reads it. Without it, the time spent depends on
// where the rows lie: rows built from blocks just freed by another document
// lie in the opposite order to the one they are written in, which the
// processor's own fetching does not follow.

// Starts fetching a line. The barrier keeps the fetches where they are
// written: moved behind the loads of the steps after them, they would start
// only once those loads had waited for their own misses.
inline void fetchLine(const void* p) noexcept {
  __builtin_prefetch(p);
  asm volatile("" ::: "memory");
}

inline const void* blockOf(const Obj& v) noexcept {
  if (v.index() == 6) return detail::JsonAccess::get(*std::get_if<6>(&v));
  if (v.index() == 7) return detail::JsonAccess::get(*std::get_if<7>(&v));
  return nullptr;
}

// The first members or elements of a container whose block is at hand.
template <class F>
inline void eachChild(const Obj& v, F&& f) {
  constexpr std::size_t kMost = 16;
  if (v.index() == 6) {
    const auto& entries = detail::JsonAccess::get(*std::get_if<6>(&v))->entries;
    const std::size_t n = entries.size() < kMost ? entries.size() : kMost;
    const auto* e = entries.data();
    for (std::size_t k = 0; k < n; ++k) f(e[k].second);
  } else if (v.index() == 7) {
    const auto& values = detail::JsonAccess::get(*std::get_if<7>(&v))->values;
    if (values.chunkCount() == 0) return;
    const std::size_t size = values.chunkSize(0);
    const std::size_t n = size < kMost ? size : kMost;
    const Obj* items = values.chunkItems(0);
    for (std::size_t k = 0; k < n; ++k) f(items[k]);
  }
}

template <int kStep>
inline void fetchStep(const Obj& v) {
  if constexpr (kStep == 0) {
    if (const void* block = blockOf(v)) fetchLine(block);
  } else if constexpr (kStep == 1) {
    std::uintptr_t first = 0;
    std::size_t bytes = 0;
    if (v.index() == 6) {
      const auto& entries = detail::JsonAccess::get(*std::get_if<6>(&v))->entries;
      first = reinterpret_cast<std::uintptr_t>(entries.data());
      bytes = entries.size() * sizeof entries[0];
    } else if (v.index() == 7) {
      // The element count lies in the chunk's header, just before its values.
      const auto& values = detail::JsonAccess::get(*std::get_if<7>(&v))->values;
      if (values.chunkCount() == 0) return;
      first = reinterpret_cast<std::uintptr_t>(values.chunkItems(0)) - 64;
      bytes = 256;
    }
    if (bytes > 1024) bytes = 1024;
    for (std::size_t at = 0; at < bytes; at += 64) {
      fetchLine(reinterpret_cast<const void*>(first + at));
    }
  } else {
    eachChild(v, [](const Obj& child) { fetchStep<kStep - 2>(child); });
  }
}

// A row is written this many places after the row whose block is fetched.
constexpr std::size_t kFetchLag = 8;
constexpr std::size_t kFetchRing = 16;

// The fetch steps run while row `at` is met (its block) or, once every row
// is met, would be: step k for row at - k, for the rows among the `seen`
// met so far, kept in a ring.
inline void fetchSteps(const Obj* const* met, std::size_t at, std::size_t seen) {
  static_assert(kFetchRing > kFetchLag && (kFetchRing & (kFetchRing - 1)) == 0);
  auto row = [&](std::size_t k) -> const Obj* {
    if (at < k || at - k >= seen) return nullptr;
    return met[(at - k) % kFetchRing];
  };
  if (const Obj* v = row(0)) fetchStep<0>(*v);
  if (const Obj* v = row(1)) fetchStep<1>(*v);
  if (const Obj* v = row(2)) fetchStep<2>(*v);
  if (const Obj* v = row(3)) fetchStep<3>(*v);
  if (const Obj* v = row(4)) fetchStep<4>(*v);
  if (const Obj* v = row(5)) fetchStep<5>(*v);
}

template <bool kIndent>
class Stringer {
 public:
  Stringer(std::string& out, int indent)
      : sink_(out, true), indent_(static_cast<std::size_t>(indent > 0 ? indent : 0)) {}

  void writeObject(const JSONObject::Impl& d) { sink_.finish(object(sink_.start(), d)); }
  void writeArray(const JSONArray::Impl& d) { sink_.finish(array(sink_.start(), d)); }
  void writeValue(const Obj& v) { sink_.finish(value(sink_.room(sink_.start(), kScalarRoom), v)); }

 private:
  // Writes a value; room for kScalarRoom bytes is made by the caller.
  char* value(char* o, const Obj& v) {
    switch (v.index()) {
      case 2: {
        static constexpr char kWords[2][8] = {"false", "true"};
        const bool b = *std::get_if<2>(&v);
        std::memcpy(o, kWords[b ? 1 : 0], 8);
        return o + (b ? 4 : 5);
      }
      case 3:
        return appendInteger(o, *std::get_if<3>(&v));
      case 4:
        return appendNumber(sink_, o, *std::get_if<4>(&v));
      case 5:
        return appendQuoted(sink_, o, *std::get_if<5>(&v));
      case 6:
        return object(o, *detail::JsonAccess::get(*std::get_if<6>(&v)));
      case 7:
        return array(o, *detail::JsonAccess::get(*std::get_if<7>(&v)));
      default:
        std::memcpy(o, "null", 4);
        return o + 4;
    }
  }

  // Writes a member's quoted name and its colon; then room for kScalarRoom
  // bytes is left. A name held inside its key is checked and copied as one
  // 16-byte block; room for that is made by the caller.
  char* name(char* o, const detail::JsonKey& key) {
    const std::string_view text = key.view();
    const std::size_t n = text.size();
    if constexpr (sizeof key >= kBlock) {
      if (text.data() == reinterpret_cast<const char*>(&key) && n <= kBlock) {
        const unsigned look = lookMask(text.data()) & ((1u << n) - 1);
        if (look == 0) {
          *o = '"';
          copyBlock(o + 1, text.data());
          o[n + 1] = '"';
          o[n + 2] = ':';
          if constexpr (kIndent) {
            o[n + 3] = ' ';
            return o + n + 4;
          }
          return o + n + 3;
        }
      }
    }
    o = appendQuoted(sink_, o, text.data(), n, false);
    o = sink_.room(o, 2 + kScalarRoom);
    *o++ = ':';
    if constexpr (kIndent) *o++ = ' ';
    return o;
  }

  char* object(char* o, const JSONObject::Impl& d) {
    o = sink_.room(o, 2);
    *o++ = '{';
    const std::size_t n = d.entries.size();
    if (n == 0) {
      *o = '}';
      return o + 1;
    }
    enter(&d);
    const auto* entries = d.entries.data();
    for (std::size_t i = 0; i < n; ++i) {
      o = sink_.room(o, kMemberRoom);
      if (i != 0) *o++ = ',';
      if constexpr (kIndent) o = newline(o);
      o = name(o, entries[i].first);
      o = value(o, entries[i].second);
    }
    leave();
    if constexpr (kIndent) o = newline(o);
    return sink_.put(o, '}');
  }

  char* array(char* o, const JSONArray::Impl& d) {
    o = sink_.room(o, 2);
    *o++ = '[';
    const std::size_t n = d.values.size();
    if (n == 0) {
      *o = ']';
      return o + 1;
    }
    enter(&d);
    bool first = true;
    auto element = [&](const Obj& v) {
      o = sink_.room(o, 1 + kScalarRoom);
      if (!first) *o++ = ',';
      first = false;
      if constexpr (kIndent) o = newline(o);
      o = value(o, v);
    };
    if (n >= kFetchLag && d.values[0].index() >= 6) {
      // A long list of containers (rows): each row is written kFetchLag
      // places after it is met, the fetch steps running over the rows met
      // since.
      const Obj* met[kFetchRing];
      std::size_t seen = 0;
      d.values.allOf([&](const Obj& v) {
        met[seen % kFetchRing] = &v;
        ++seen;
        fetchSteps(met, seen - 1, seen);
        if (seen > kFetchLag) element(*met[(seen - 1 - kFetchLag) % kFetchRing]);
        return true;
      });
      for (std::size_t w = seen > kFetchLag ? seen - kFetchLag : 0; w < seen; ++w) {
        fetchSteps(met, w + kFetchLag, seen);
        element(*met[w % kFetchRing]);
      }
    } else {
      d.values.allOf([&](const Obj& v) {
        element(v);
        return true;
      });
    }
    leave();
    if constexpr (kIndent) o = newline(o);
    return sink_.put(o, ']');
  }

  // A container met again on the path being written holds itself, and its
  // text would never end. The path is searched only once it is deeper than
  // any ordinary document.
  void enter(const void* contents) {
    if (depth_ < kShallow) {
      shallow_[depth_++] = contents;
      return;
    }
    for (const void* p : shallow_) {
      if (p == contents) throw JSONException("Valor contém a si mesmo");
    }
    for (const void* p : deep_) {
      if (p == contents) throw JSONException("Valor contém a si mesmo");
    }
    deep_.push_back(contents);
    ++depth_;
  }

  void leave() {
    if (--depth_ >= kShallow) deep_.pop_back();
  }

  // A line break and the indentation of the current depth, then room for
  // kMemberRoom bytes.
  char* newline(char* o) {
    const std::size_t spaces = depth_ * indent_;
    o = sink_.room(o, 1 + spaces + kMemberRoom);
    *o++ = '\n';
    std::memset(o, ' ', spaces);
    return o + spaces;
  }

  static constexpr std::size_t kShallow = 32;

  Sink sink_;
  const std::size_t indent_;
  std::size_t depth_ = 0;
  const void* shallow_[kShallow];
  std::vector<const void*> deep_;
};

// Runs `write` on a compact or an indented writer.
template <class F>
void withStringer(std::string& out, int indent, F&& write) {
  if (indent > 0) {
    Stringer<true> stringer(out, indent);
    write(stringer);
  } else {
    Stringer<false> stringer(out, 0);
    write(stringer);
  }
}

}  // namespace

namespace detail {

void writeJson(std::string& out, const Obj& value, int indent) {
  withStringer(out, indent, [&](auto& s) { s.writeValue(value); });
}

}  // namespace detail

std::string JSONObject::toString() const {
  const Impl& d = impl();
  std::string out;
  try {
    Stringer<false> stringer(out, 0);
    stringer.writeObject(d);
  } catch (const JSONException&) {
    return "null";
  }
  return out;
}

std::string JSONObject::toString(int indent) const {
  const Impl& d = impl();
  std::string out;
  withStringer(out, indent, [&](auto& s) { s.writeObject(d); });
  return out;
}

std::string JSONArray::toString() const {
  const Impl& d = impl();
  std::string out;
  try {
    Stringer<false> stringer(out, 0);
    stringer.writeArray(d);
  } catch (const JSONException&) {
    return "null";
  }
  return out;
}

std::string JSONArray::toString(int indent) const {
  const Impl& d = impl();
  std::string out;
  withStringer(out, indent, [&](auto& s) { s.writeArray(d); });
  return out;
}

std::string JSONObject::quote(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  {
    Sink sink(out);
    sink.finish(appendQuoted(sink, sink.start(), text));
  }
  return out;
}

std::string JSONObject::numberToString(double value) {
  std::string out;
  {
    Sink sink(out);
    sink.finish(appendNumber(sink, sink.room(sink.start(), kScalarRoom), value));
  }
  return out;
}

}  // namespace droid
