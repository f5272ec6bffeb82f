// The JSON text writer: compact text for bodies and records, indented text
// for files people read. Output is UTF-8; "/" is written "\/".

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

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

// The output text, written through a pointer into a buffer kept sized to its
// capacity, so that a token is one bounds check and one copy. A text written
// into an empty string goes through the thread's scratch buffer, which keeps
// its room from one text to the next, and is copied out once at the end: a
// long text then costs neither the zero-filling nor the copies of a string
// grown step by step, nor fresh pages for every step.
class Sink {
 public:
  // `scratch`: the text may go through the scratch buffer, and `finish`
  // will be called once it is complete.
  explicit Sink(std::string& out, bool scratch = false) : out_(out) {
    if (scratch && out.empty() && !tScratchBusy) {
      tScratchBusy = true;
      buffer_ = &tScratch;
      if (buffer_->size() < 256) buffer_->resize(256);
      at_ = 0;
    } else {
      buffer_ = &out;
      at_ = out.size();
      out.resize(out.capacity() > at_ + 64 ? out.capacity() : at_ + 256);
    }
  }
  ~Sink() {
    if (buffer_ == &out_) {
      out_.resize(at_);
      return;
    }
    // A buffer grown for an unusually long text is not kept.
    if (buffer_->size() > kScratchKept) std::string().swap(*buffer_);
    tScratchBusy = false;
  }
  // Hands the complete text to the output string.
  void finish() {
    if (buffer_ != &out_) out_.assign(buffer_->data(), at_);
  }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  // Room for `n` more bytes; returns where they go.
  char* room(std::size_t n) {
    if (buffer_->size() - at_ < n) grow(n);
    return buffer_->data() + at_;
  }
  void advance(std::size_t n) { at_ += n; }

  void put(char c) {
    *room(1) = c;
    ++at_;
  }
  void append(const char* p, std::size_t n) {
    std::memcpy(room(n), p, n);
    at_ += n;
  }
  void append(std::string_view s) { append(s.data(), s.size()); }
  void spaces(std::size_t n) {
    std::memset(room(n), ' ', n);
    at_ += n;
  }

 private:
  static constexpr std::size_t kScratchKept = 16u << 20;
  static thread_local std::string tScratch;
  static thread_local bool tScratchBusy;

  void grow(std::size_t n) {
    std::size_t size = buffer_->size() * 2;
    if (size < at_ + n) size = at_ + n;
    buffer_->resize(size);
  }

  std::string& out_;
  std::string* buffer_;
  std::size_t at_;
};

thread_local std::string Sink::tScratch;
thread_local bool Sink::tScratchBusy = false;

void appendUnitEscape(Sink& out, unsigned unit) {
  char* p = out.room(6);
  p[0] = '\\';
  p[1] = 'u';
  p[2] = kHex[(unit >> 12) & 0xF];
  p[3] = kHex[(unit >> 8) & 0xF];
  p[4] = kHex[(unit >> 4) & 0xF];
  p[5] = kHex[unit & 0xF];
  out.advance(6);
}

// The first position at or after `i` whose byte needs a look (below 0x20, a
// quote, a backslash, a slash or 0xED), or `n`; eight bytes at a time.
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

void appendQuoted(Sink& out, std::string_view s) {
  const char* p = s.data();
  const std::size_t n = s.size();
  // The common cases: a short text (a key, a word) copied and checked in one
  // go, or a longer one without anything to escape.
  if (n < 16) {
    char* o = out.room(n + 2);
    o[0] = '"';
    unsigned char look = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const unsigned char c = static_cast<unsigned char>(p[k]);
      o[k + 1] = static_cast<char>(c);
      look |= kEscapes.kind[c];
    }
    if (look == 0) {
      o[n + 1] = '"';
      out.advance(n + 2);
      return;
    }
  }
  std::size_t i = scanPlain(p, 0, n);
  if (i == n) {
    char* o = out.room(n + 2);
    o[0] = '"';
    std::memcpy(o + 1, p, n);
    o[n + 1] = '"';
    out.advance(n + 2);
    return;
  }
  out.put('"');
  std::size_t run = 0;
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
      out.append(p + run, i - run);
      appendUnitEscape(out, 0xD000u | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu));
      i += 2;
      run = i + 1;
      continue;
    }
    out.append(p + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out.append("\\\"", 2);
        break;
      case '\\':
        out.append("\\\\", 2);
        break;
      case '/':
        out.append("\\/", 2);
        break;
      case '\b':
        out.append("\\b", 2);
        break;
      case '\t':
        out.append("\\t", 2);
        break;
      case '\n':
        out.append("\\n", 2);
        break;
      case '\f':
        out.append("\\f", 2);
        break;
      case '\r':
        out.append("\\r", 2);
        break;
      default:
        appendUnitEscape(out, c);
        break;
    }
  }
  out.append(p + run, n - run);
  out.put('"');
}

void appendInteger(Sink& out, long long value) {
  char* p = out.room(24);
  out.advance(static_cast<std::size_t>(std::to_chars(p, p + 24, value).ptr - p));
}

void appendNumber(Sink& out, double x) {
  detail::checkDouble(x);
  if (x == 0) {
    out.append(std::signbit(x) ? std::string_view("-0") : std::string_view("0"));
    return;
  }
  constexpr double kTwo63 = 9223372036854775808.0;
  if (x >= kTwo63) {
    out.append(x == kTwo63 ? std::string("9223372036854775807") : detail::doubleText(x));
    return;
  }
  if (x <= -kTwo63) {
    out.append(x == -kTwo63 ? std::string("-9223372036854775808") : detail::doubleText(x));
    return;
  }
  const long long whole = static_cast<long long>(x);
  if (static_cast<double>(whole) == x) {
    appendInteger(out, whole);
  } else {
    out.append(detail::doubleText(x));
  }
}

class Stringer {
 public:
  Stringer(std::string& out, int indent) : out_(out, true), indent_(indent > 0 ? indent : 0) {}

  // Hands the written text to the output string.
  void finish() { out_.finish(); }

  void value(const Obj& v) {
    switch (v.index()) {
      case 2:
        if (std::get<2>(v)) {
          out_.append("true", 4);
        } else {
          out_.append("false", 5);
        }
        break;
      case 3:
        appendInteger(out_, std::get<3>(v));
        break;
      case 4:
        appendNumber(out_, std::get<4>(v));
        break;
      case 5:
        appendQuoted(out_, std::get<5>(v));
        break;
      case 6:
        object(*detail::JsonAccess::get(std::get<6>(v)));
        break;
      case 7:
        array(*detail::JsonAccess::get(std::get<7>(v)));
        break;
      default:
        out_.append("null", 4);
        break;
    }
  }

  void object(const JSONObject::Impl& d) {
    out_.put('{');
    if (d.entries.empty()) {
      out_.put('}');
      return;
    }
    enter(&d);
    bool first = true;
    for (const auto& e : d.entries) {
      if (!first) out_.put(',');
      first = false;
      newline();
      appendQuoted(out_, e.first);
      if (indent_ > 0) {
        out_.append(": ", 2);
      } else {
        out_.put(':');
      }
      value(e.second);
    }
    leave();
    newline();
    out_.put('}');
  }

  void array(const JSONArray::Impl& d) {
    out_.put('[');
    if (d.values.empty()) {
      out_.put(']');
      return;
    }
    enter(&d);
    bool first = true;
    const std::size_t n = d.values.size();
    std::size_t i = 0;
    d.values.allOf([&](const Obj& v) {
      // A long list of containers (rows) is written fetching the rows ahead:
      // the shared block of one, the members of a nearer one, and the
      // containers among the members of the next.
      if (n >= 8) {
        if (i + detail::kPrefetchFar < n)
          detail::prefetchHandle(d.values[i + detail::kPrefetchFar]);
        if (i + detail::kPrefetchNear < n)
          detail::prefetchMembers(d.values[i + detail::kPrefetchNear]);
        if (i + 2 < n) detail::prefetchMemberHandles(d.values[i + 2]);
      }
      ++i;
      if (!first) out_.put(',');
      first = false;
      newline();
      value(v);
      return true;
    });
    leave();
    newline();
    out_.put(']');
  }

 private:
  // A container met again on the path being written holds itself, and its
  // text would never end. The path is searched only once it is deeper than
  // any ordinary document.
  void enter(const void* contents) {
    if (path_.size() >= 32) {
      for (const void* p : path_) {
        if (p == contents) throw JSONException("Valor contém a si mesmo");
      }
    }
    path_.push_back(contents);
  }

  void leave() { path_.pop_back(); }

  void newline() {
    if (indent_ > 0) {
      out_.put('\n');
      out_.spaces(path_.size() * static_cast<std::size_t>(indent_));
    }
  }

  Sink out_;
  const int indent_;
  std::vector<const void*> path_;
};

}  // namespace

namespace detail {

void writeJson(std::string& out, const Obj& value, int indent) {
  Stringer stringer(out, indent);
  stringer.value(value);
  stringer.finish();
}

}  // namespace detail

std::string JSONObject::toString() const {
  const Impl& d = impl();
  std::string out;
  try {
    Stringer stringer(out, 0);
    stringer.object(d);
    stringer.finish();
  } catch (const JSONException&) {
    return "null";
  }
  return out;
}

std::string JSONObject::toString(int indent) const {
  const Impl& d = impl();
  std::string out;
  Stringer stringer(out, indent);
  stringer.object(d);
  stringer.finish();
  return out;
}

std::string JSONArray::toString() const {
  const Impl& d = impl();
  std::string out;
  try {
    Stringer stringer(out, 0);
    stringer.array(d);
    stringer.finish();
  } catch (const JSONException&) {
    return "null";
  }
  return out;
}

std::string JSONArray::toString(int indent) const {
  const Impl& d = impl();
  std::string out;
  Stringer stringer(out, indent);
  stringer.array(d);
  stringer.finish();
  return out;
}

std::string JSONObject::quote(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  {
    Sink sink(out);
    appendQuoted(sink, text);
  }
  return out;
}

std::string JSONObject::numberToString(double value) {
  std::string out;
  {
    Sink sink(out);
    appendNumber(sink, value);
  }
  return out;
}

}  // namespace droid
