#include "droid/lang/jstr.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "droid/lang/exceptions.h"

namespace droid::jstr {

namespace {

using core::appendUtf8;
using core::asciiPrefix;
using core::decodeUtf8;
using core::Utf8Step;

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

bool isSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

[[noreturn]] void outOfBounds(const std::string& message) {
  throw IndexOutOfBoundsException(message);
}

// Reads the UTF-16 units of a UTF-8 text one by one, exactly as toU16 would
// produce them, without building them.
class UnitReader {
 public:
  explicit UnitReader(std::string_view text, size_t pos = 0)
      : data_(bytesOf(text)), size_(text.size()), pos_(pos) {}

  bool done() const { return pending_ == 0 && pos_ >= size_; }

  char16_t next() {
    if (pending_ != 0) {
      const char16_t low = pending_;
      pending_ = 0;
      return low;
    }
    if (data_[pos_] < 0x80) return data_[pos_++];
    const char32_t cp = decodeUtf8(data_, size_, pos_).value;
    if (cp < 0x10000) return static_cast<char16_t>(cp);
    pending_ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    return static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
  }

  // Units left, read to the end.
  size_t drain() {
    size_t count = 0;
    while (!done()) {
      next();
      ++count;
    }
    return count;
  }

 private:
  const unsigned char* data_;
  size_t size_;
  size_t pos_;
  char16_t pending_ = 0;  // the low half of a pair still to come (never 0 when set)
};

// The result of walking over units: `pos` is the byte where the next unit
// starts; when `split`, the last unit passed was the high half of the
// four-byte character at `pos`, so the next unit is its low half. `dirty` is
// set when a step walked over was an ill-formed part or a surrogate pattern.
struct Walk {
  size_t pos;
  size_t units;
  bool split;
  bool dirty;
};

// Walks from byte `pos` (a step boundary) over at most `count` units, ASCII
// runs a word at a time.
Walk advance(std::string_view text, size_t pos, size_t count) {
  const unsigned char* p = bytesOf(text);
  const size_t n = text.size();
  Walk w{pos, 0, false, false};
  while (w.units < count && w.pos < n) {
    if (p[w.pos] < 0x80) {
      const size_t run = asciiPrefix(p + w.pos, std::min(n - w.pos, count - w.units));
      w.pos += run;
      w.units += run;
      continue;
    }
    // The common two- and three-byte characters first (E0 and ED need the
    // full step: their second byte has a narrower range or marks a surrogate).
    const unsigned lead = p[w.pos];
    if (lead >= 0xC2 && lead <= 0xDF) {
      if (w.pos + 1 < n && (p[w.pos + 1] & 0xC0) == 0x80) {
        w.pos += 2;
        ++w.units;
        continue;
      }
    } else if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED) {
      if (w.pos + 2 < n && (p[w.pos + 1] & 0xC0) == 0x80 && (p[w.pos + 2] & 0xC0) == 0x80) {
        w.pos += 3;
        ++w.units;
        continue;
      }
    }
    size_t next = w.pos;
    const Utf8Step step = decodeUtf8(p, n, next);
    if (!step.valid || isSurrogate(step.value)) w.dirty = true;
    if (step.value >= 0x10000) {
      if (w.units + 2 > count) {
        ++w.units;
        w.split = true;
        return w;
      }
      w.units += 2;
    } else {
      ++w.units;
    }
    w.pos = next;
  }
  return w;
}

// The first occurrence of a non-empty needle at or after pos, or npos.
size_t findBytes(std::string_view text, std::string_view needle, size_t pos) {
  if (pos > text.size()) return std::string_view::npos;
  const void* found = memmem(text.data() + pos, text.size() - pos, needle.data(), needle.size());
  return found ? static_cast<size_t>(static_cast<const char*>(found) - text.data())
               : std::string_view::npos;
}

// Units in the bytes [from, to), both step boundaries.
size_t countUnits(std::string_view text, size_t from, size_t to) {
  return advance(text.substr(0, to), from, std::numeric_limits<size_t>::max()).units;
}

// True when the text is well-formed UTF-8 without surrogate patterns, so that
// its bytes and its units correspond one to one.
bool isClean(std::string_view text) {
  const unsigned char* p = bytesOf(text);
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    i += asciiPrefix(p + i, n - i);
    if (i >= n) break;
    const Utf8Step step = decodeUtf8(p, n, i);
    if (!step.valid || isSurrogate(step.value)) return false;
  }
  return true;
}

// True when the text holds the three-byte pattern of a surrogate.
bool hasSurrogatePattern(std::string_view text) {
  for (size_t i = text.find('\xED'); i != std::string_view::npos; i = text.find('\xED', i + 1)) {
    if (i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0xA0 &&
        static_cast<unsigned char>(text[i + 1]) <= 0xBF) {
      return true;
    }
  }
  return false;
}

// True when a byte search for the target finds exactly its unit matches in the
// text: the target is clean and holds no U+FFFD (which the text's ill-formed
// parts read as), and a target with supplementary characters is only searched
// in a text without surrogate patterns (two joined halves read as a pair).
bool byteSearchable(std::string_view text, std::string_view target) {
  if (!isClean(target) || target.find("\xEF\xBF\xBD") != std::string_view::npos) return false;
  const bool supplementary = std::any_of(
      target.begin(), target.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xF0; });
  return !supplementary || !hasSurrogatePattern(text);
}

int toInt(size_t value) { return static_cast<int>(value); }

std::string substringImpl(std::string_view text, int begin, int end, bool toEnd) {
  auto fail = [&](size_t len) {
    const int e = toEnd ? toInt(len) : end;
    outOfBounds("begin " + std::to_string(begin) + ", end " + std::to_string(e) + ", length " +
                std::to_string(len));
  };
  if (begin < 0 || (!toEnd && end < begin)) fail(static_cast<size_t>(length(text)));
  const Walk head = advance(text, 0, static_cast<size_t>(begin));
  if (head.units < static_cast<size_t>(begin)) fail(head.units);
  const size_t want = toEnd ? std::numeric_limits<size_t>::max()
                            : static_cast<size_t>(end) - static_cast<size_t>(begin);
  if (want == 0) return {};

  // The low half of a pair cut at the start.
  std::string prefix;
  size_t from = head.pos;
  size_t taken = 0;
  if (head.split) {
    size_t next = head.pos;
    const char32_t cp = decodeUtf8(bytesOf(text), text.size(), next).value;
    appendUtf8(prefix, 0xDC00 + ((cp - 0x10000) & 0x3FF));
    from = next;
    taken = 1;
  }
  const Walk body = advance(text, from, want - taken);
  if (!toEnd && taken + body.units < want) fail(static_cast<size_t>(begin) + taken + body.units);

  const std::string_view middle = text.substr(from, body.pos - from);
  std::string out;
  if (!body.dirty) {
    out.reserve(prefix.size() + middle.size() + 3);
    out.append(prefix);
    out.append(middle);
  } else {
    out = prefix + fromU16(toU16(middle));
  }
  if (body.split) {
    // The high half of a pair cut at the end.
    size_t next = body.pos;
    const char32_t cp = decodeUtf8(bytesOf(text), text.size(), next).value;
    appendUtf8(out, 0xD800 + ((cp - 0x10000) >> 10));
  }
  return out;
}

// The UTF-8 of a unit that is neither a surrogate nor U+FFFD, for byte searches.
bool plainUnit(char16_t ch) { return !isSurrogate(ch) && ch != 0xFFFD; }

}  // namespace

int length(std::string_view text) {
  return toInt(advance(text, 0, std::numeric_limits<size_t>::max()).units);
}

char16_t charAt(std::string_view text, int index) {
  if (index >= 0) {
    const Walk w = advance(text, 0, static_cast<size_t>(index));
    if (w.units == static_cast<size_t>(index) && (w.split || w.pos < text.size())) {
      size_t next = w.pos;
      const char32_t cp = decodeUtf8(bytesOf(text), text.size(), next).value;
      if (cp < 0x10000) return static_cast<char16_t>(cp);
      return static_cast<char16_t>(w.split ? 0xDC00 + ((cp - 0x10000) & 0x3FF)
                                           : 0xD800 + ((cp - 0x10000) >> 10));
    }
  }
  outOfBounds("index " + std::to_string(index) + ", length " + std::to_string(length(text)));
}

std::string substring(std::string_view text, int begin, int end) {
  return substringImpl(text, begin, end, false);
}

std::string substring(std::string_view text, int begin) {
  return substringImpl(text, begin, 0, true);
}

int indexOf(std::string_view text, char16_t ch, int fromIndex) {
  const size_t from = static_cast<size_t>(std::max(fromIndex, 0));
  const Walk w = advance(text, 0, from);
  if (w.units < from) return -1;
  size_t pos = w.pos;
  size_t index = from;
  if (w.split) {
    UnitReader reader(text, pos);
    reader.next();
    if (reader.next() == ch) return toInt(index);
    pos += 4;
    ++index;
  }
  if (plainUnit(ch)) {
    std::string needle;
    appendUtf8(needle, ch);
    const size_t found =
        needle.size() == 1 ? text.find(needle[0], pos) : findBytes(text, needle, pos);
    if (found == std::string_view::npos) return -1;
    return toInt(index + countUnits(text, pos, found));
  }
  UnitReader reader(text, pos);
  for (; !reader.done(); ++index) {
    if (reader.next() == ch) return toInt(index);
  }
  return -1;
}

int lastIndexOf(std::string_view text, char16_t ch) {
  if (plainUnit(ch)) {
    std::string needle;
    appendUtf8(needle, ch);
    const size_t found = text.rfind(needle);
    if (found == std::string_view::npos) return -1;
    return toInt(countUnits(text, 0, found));
  }
  int last = -1;
  UnitReader reader(text);
  for (int index = 0; !reader.done(); ++index) {
    if (reader.next() == ch) last = index;
  }
  return last;
}

int indexOf(std::string_view text, std::string_view target, int fromIndex) {
  const size_t from = static_cast<size_t>(std::max(fromIndex, 0));
  const Walk w = advance(text, 0, from);
  if (target.empty()) return toInt(w.units);
  if (w.units < from) return -1;
  if (byteSearchable(text, target)) {
    // A clean target starts with a whole character, never with the low half
    // of a pair, so a start inside a pair moves on to the next character.
    const size_t pos = w.split ? w.pos + 4 : w.pos;
    const size_t index = w.split ? from + 1 : from;
    const size_t found = findBytes(text, target, pos);
    if (found == std::string_view::npos) return -1;
    return toInt(index + countUnits(text, pos, found));
  }
  const std::u16string units = toU16(text);
  const size_t found = units.find(toU16(target), from);
  return found == std::u16string::npos ? -1 : toInt(found);
}

int lastIndexOf(std::string_view text, std::string_view target) {
  if (target.empty()) return length(text);
  if (byteSearchable(text, target)) {
    const size_t found = text.rfind(target);
    return found == std::string_view::npos ? -1 : toInt(countUnits(text, 0, found));
  }
  const std::u16string units = toU16(text);
  const size_t found = units.rfind(toU16(target));
  return found == std::u16string::npos ? -1 : toInt(found);
}

bool startsWith(std::string_view text, std::string_view prefix, int offset) {
  if (offset < 0) return false;
  const Walk w = advance(text, 0, static_cast<size_t>(offset));
  if (w.units < static_cast<size_t>(offset)) return false;
  if (prefix.empty()) return true;
  if (!w.split && byteSearchable(text, prefix)) {
    return text.substr(w.pos, prefix.size()) == prefix;
  }
  const std::u16string units = toU16(text);
  const std::u16string want = toU16(prefix);
  return units.size() - static_cast<size_t>(offset) >= want.size() &&
         units.compare(static_cast<size_t>(offset), want.size(), want) == 0;
}

namespace {

// The byte where two texts stop being equal, moved back to just after an ASCII
// byte (or to 0): the units before it are the same in both texts, and both
// decode from there in step.
size_t commonStart(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t m = 0;
  while (m + 8 <= n && std::memcmp(a.data() + m, b.data() + m, 8) == 0) m += 8;
  while (m < n && a[m] == b[m]) ++m;
  while (m > 0 && static_cast<unsigned char>(a[m - 1]) >= 0x80) --m;
  return m;
}

// Walks the units of a and b in step from their common start; `differ` gets
// each pair of differing units and returns non-zero to stop with that result.
// Returns that result, or the difference of the lengths.
template <class Differ>
int walkPairs(std::string_view a, std::string_view b, Differ differ) {
  const size_t start = commonStart(a, b);
  UnitReader ra(a, start);
  UnitReader rb(b, start);
  while (!ra.done() && !rb.done()) {
    const char16_t c1 = ra.next();
    const char16_t c2 = rb.next();
    if (c1 != c2) {
      const int r = differ(c1, c2);
      if (r != 0) return r;
    }
  }
  return toInt(ra.drain()) - toInt(rb.drain());
}

}  // namespace

int compareTo(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  return walkPairs(a, b, [](char16_t c1, char16_t c2) { return int(c1) - int(c2); });
}

int compareToIgnoreCase(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  return walkPairs(a, b, [](char16_t c1, char16_t c2) {
    const char16_t u1 = toUpperCaseChar(c1);
    const char16_t u2 = toUpperCaseChar(c2);
    if (u1 == u2) return 0;
    return int(toLowerCaseChar(u1)) - int(toLowerCaseChar(u2));
  });
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a == b) return true;
  bool unequal = false;
  const int r = walkPairs(a, b, [&unequal](char16_t c1, char16_t c2) {
    const char16_t u1 = toUpperCaseChar(c1);
    const char16_t u2 = toUpperCaseChar(c2);
    if (u1 == u2 || toLowerCaseChar(u1) == toLowerCaseChar(u2)) return 0;
    unequal = true;
    return 1;
  });
  return !unequal && r == 0;
}

int hashCode(std::string_view text) {
  const unsigned char* p = bytesOf(text);
  const size_t n = text.size();
  uint32_t h = 0;
  size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      // Eight ASCII bytes at once: h * 31^8 + the bytes weighted 31^7 .. 31^0
      // (the weights wrap in 32 bits like the step-by-step form).
      if (i + 8 <= n && asciiPrefix(p + i, 8) == 8) {
        static constexpr uint32_t kPow[9] = {
            1u, 31u, 961u, 29791u, 923521u, 28629151u, 887503681u, 1742810335u, 2487512833u};
        uint32_t sum = 0;
        for (int k = 0; k < 8; ++k) sum += p[i + k] * kPow[7 - k];
        h = h * kPow[8] + sum;
        i += 8;
      } else {
        h = 31 * h + p[i++];
      }
      continue;
    }
    const char32_t cp = decodeUtf8(p, n, i).value;
    if (cp < 0x10000) {
      h = 31 * h + cp;
    } else {
      h = 31 * h + (0xD800 + ((cp - 0x10000) >> 10));
      h = 31 * h + (0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return static_cast<int>(h);
}

std::string trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string strip(std::string_view text) {
  const unsigned char* p = bytesOf(text);
  const size_t n = text.size();
  size_t i = 0;
  size_t begin = n;
  size_t end = 0;
  bool dirty = false;
  while (i < n) {
    const size_t at = i;
    const Utf8Step step = decodeUtf8(p, n, i);
    if (step.valid && core::isWhitespaceCodePoint(step.value)) continue;
    if (begin == n) begin = at;
    end = i;
    if (!step.valid || isSurrogate(step.value)) dirty = true;
  }
  if (begin >= end) return {};
  const std::string_view kept = text.substr(begin, end - begin);
  // Ill-formed parts come out as U+FFFD, joined halves of a pair as the pair.
  return dirty ? fromU16(toU16(kept)) : std::string(kept);
}

bool isBlank(std::string_view text) {
  const unsigned char* p = bytesOf(text);
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const Utf8Step step = decodeUtf8(p, n, i);
    if (!step.valid || !core::isWhitespaceCodePoint(step.value)) return false;
  }
  return true;
}

std::string replace(std::string_view text, char16_t oldChar, char16_t newChar) {
  // In a clean text the units of a character that is no surrogate are its bytes;
  // a surrogate may also be half of a four-byte character.
  if (!isSurrogate(oldChar) && !isSurrogate(newChar) && isClean(text)) {
    if (oldChar == newChar) return std::string(text);
    std::string from;
    std::string to;
    appendUtf8(from, oldChar);
    appendUtf8(to, newChar);
    if (from.size() == 1 && to.size() == 1) {
      std::string out(text);
      std::replace(out.begin(), out.end(), from[0], to[0]);
      return out;
    }
    return replace(text, std::string_view(from), std::string_view(to));
  }
  std::u16string units = toU16(text);
  std::replace(units.begin(), units.end(), oldChar, newChar);
  return fromU16(units);
}

std::string replace(std::string_view text, std::string_view target, std::string_view replacement) {
  std::string out;
  if (target.empty()) {
    out.reserve(text.size() + (text.size() + 1) * replacement.size());
    out.append(replacement);
    UnitReader reader(text);
    while (!reader.done()) {
      appendUtf8(out, reader.next());
      out.append(replacement);
    }
    return out;
  }
  size_t pos = 0;
  size_t found = findBytes(text, target, 0);
  if (found == std::string_view::npos) return std::string(text);
  out.reserve(text.size());
  while (found != std::string_view::npos) {
    out.append(text.data() + pos, found - pos);
    out.append(replacement);
    pos = found + target.size();
    found = findBytes(text, target, pos);
  }
  out.append(text.data() + pos, text.size() - pos);
  return out;
}

std::string join(std::string_view separator, const std::vector<std::string>& parts) {
  std::string out;
  if (parts.empty()) return out;
  size_t size = separator.size() * (parts.size() - 1);
  for (const auto& part : parts) size += part.size();
  out.reserve(size);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(parts[i]);
  }
  return out;
}

std::string repeat(std::string_view text, int count) {
  if (count < 0) throw IllegalArgumentException("count is negative: " + std::to_string(count));
  std::string out;
  out.reserve(text.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out.append(text);
  return out;
}

std::string valueOf(bool value) { return value ? "true" : "false"; }

std::string valueOf(char16_t unit) { return fromCodePoint(unit); }

}  // namespace droid::jstr
