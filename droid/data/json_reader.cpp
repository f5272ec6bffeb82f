// The lenient JSON text reader: comments, single quotes, unquoted words,
// "=" and "=>" as name separators, ";" as separator, missing array elements,
// hexadecimal and octal integers. One pass over the bytes, one recursion
// level per nested container.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

#include "droid/data/json_impl.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/unicode.h"

namespace droid {

namespace {

// Containers nested deeper than this are refused, so that a hostile text
// cannot exhaust the stack.
constexpr int kMaxDepth = 512;

// What a read may take, counted in bytes of memory as it is taken: every
// element its slot, every member its entry and its share of the key index,
// every object its block header and every array its record, every text that
// does not fit inside its value its bytes, and the gathering stack and a
// large object's members each new block they grow into. A text may take
// kBytesPerByte for each byte of its length plus kBudgetFloor, its own bytes
// among them: one whose decoded form stays within that decodes, and one that
// would take more
// (millions of empty objects, or of single digits, each a whole value) is
// refused as over the decoding budget, before the memory is taken. Real
// documents stay below: a game state takes about seven times its length,
// and small ones are far under the floor whatever their shape.
constexpr std::int64_t kBytesPerByte = 8;
// What a refusal for the budget says (then where the reader stood).
constexpr const char* kOverBudget = "Over the decoding budget";
constexpr std::int64_t kBudgetFloor = std::int64_t{8} << 20;
// An object's block header and an array's record with its shared count,
// in the pool's 16-byte steps.
constexpr std::int64_t kObjectCost =
    static_cast<std::int64_t>((sizeof(JSONObject::Impl) + 15) / 16 * 16);
constexpr std::int64_t kArrayCost =
    static_cast<std::int64_t>((sizeof(JSONArray::Impl) + 32 + 15) / 16 * 16);
constexpr std::int64_t kElementCost = sizeof(Obj) + 8;
constexpr std::int64_t kMemberCost = sizeof(detail::JsonEntry) + 4;
// A text whose bytes fit inside its std::string or its key takes no block.
constexpr std::size_t kInsideText = 15;

// Bytes that end an unquoted word.
struct WordEnds {
  bool table[256] = {};
  constexpr WordEnds() {
    for (unsigned char c : std::string_view("{}[]/\\:,=;# \t\f\r\n")) table[c] = true;
  }
};
constexpr WordEnds kWordEnds;

using droid::core::appendUtf8;

int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of the longest start of `s` of at most `units` UTF-16 units,
// never ending inside a sequence: a whole sequence of four bytes is two
// units, any other whole sequence one, a byte of no whole sequence one.
std::size_t unitsPrefix(std::string_view s, std::size_t units) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                               : b >= 0xE0 && b <= 0xEF ? 3
                               : b >= 0xF0 && b <= 0xF4 ? 4
                                                        : 1;
    std::size_t k = 1;
    while (k < length && i + k < s.size() &&
           (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80) {
      ++k;
    }
    const std::size_t width = k < length ? k : length == 4 ? 2 : 1;
    if (count + width > units) return i;
    count += width;
    i += k;
  }
  return s.size();
}

bool hasNonAscii(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return true;
  }
  return false;
}

bool asciiEqualsIgnoreCase(std::string_view word, const char* lower) {
  std::size_t n = std::strlen(lower);
  if (word.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != lower[i]) return false;
  }
  return true;
}

// The first position at or after `pos` holding the quote or a backslash, or
// `n`; eight bytes at a time.
std::size_t scanPlain(const char* s, std::size_t pos, std::size_t n, char quote) {
  static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  const std::uint64_t quotes = kOnes * static_cast<unsigned char>(quote);
  const std::uint64_t backslashes = kOnes * static_cast<unsigned char>('\\');
  while (pos + 8 <= n) {
    std::uint64_t word;
    std::memcpy(&word, s + pos, 8);
    const std::uint64_t a = word ^ quotes;
    const std::uint64_t b = word ^ backslashes;
    const std::uint64_t hit = ((a - kOnes) & ~a & kHigh) | ((b - kOnes) & ~b & kHigh);
    if (hit != 0) return pos + static_cast<std::size_t>(__builtin_ctzll(hit) / 8);
    pos += 8;
  }
  while (pos < n && s[pos] != quote && s[pos] != '\\') ++pos;
  return pos;
}

// The names an object read before at the same depth had, member by member,
// as their text stood (`"name":`), so that the next object of the same shape
// (the rows of a state) has each name recognised by one comparison of its
// text instead of being scanned and put together. Only a guess: a name is
// taken from it only when the text holds exactly those bytes, which read the
// long way give that name and that separator.
constexpr int kShapeDepths = 12;
constexpr std::size_t kShapeMembers = 32;
// The longest name whose text, quotes and colon, fits in 16 bytes.
constexpr std::size_t kShapeName = 13;

struct ExpectedName {
#if defined(__SSE2__)
  // The text `"name":`, zero after it.
  __m128i text;
#endif
  // The name as a key held inside, as its 16 bytes.
  char key[16];
  // The low `length` bits set: the bytes of the text to compare.
  std::uint16_t bits;
  // The bytes of the text; 0 when nothing is expected.
  std::uint8_t length;
  std::uint8_t tag;
};

// Per thread, kept from one read to the next: the shapes of a state repeat
// from one message to the next.
thread_local ExpectedName tShapes[kShapeDepths][kShapeMembers];
// Per thread and depth, the member count of the last object read there, up
// to kScanMembers (0 when it had none or more).
thread_local std::uint8_t tRooms[kShapeDepths];
// The same for arrays, up to a chunk's worth of elements.
thread_local std::uint8_t tArrayRooms[kShapeDepths];

// The members of the objects being read, innermost last, in storage of
// their own: moved into an object's contents as their bytes (text aside)
// when it ends.
class MemberStack {
 public:
  using Entry = detail::JsonEntry;

  MemberStack() = default;
  MemberStack(const MemberStack&) = delete;
  MemberStack& operator=(const MemberStack&) = delete;
  ~MemberStack() {
    for (std::size_t i = 0; i < size_; ++i) std::destroy_at(items_ + i);
    ::operator delete(items_);
  }

  std::size_t size() const noexcept { return size_; }
  Entry& operator[](std::size_t i) noexcept { return items_[i]; }
  // The bytes of the block the next push moves the stack into, or 0 when
  // there is room.
  std::size_t growthBytes() const noexcept {
    return size_ < capacity_ ? 0 : nextCapacity() * sizeof(Entry);
  }
  std::size_t bytes() const noexcept { return capacity_ * sizeof(Entry); }

  void push(detail::JsonKey&& key, Obj&& value) {
    if (size_ == capacity_) grow();
    Entry* to = items_ + size_;
    // The name and a value other than text move as their bytes; `key` and
    // `value` are left holding nothing without being let go.
    std::memcpy(static_cast<void*>(&to->first), static_cast<const void*>(&key), sizeof key);
    ::new (static_cast<void*>(&key)) detail::JsonKey();
    if (value.index() == 5) {
      ::new (static_cast<void*>(&to->second)) Obj(std::move(value));
    } else {
      std::memcpy(static_cast<void*>(&to->second), static_cast<const void*>(&value), sizeof value);
      ::new (static_cast<void*>(&value)) Obj();
    }
    ++size_;
  }

  // Moves the members from `base` on to the raw storage at `to`.
  std::uint64_t relocate(std::size_t base, Entry* to) noexcept {
    const std::uint64_t owning = detail::relocateEntries(to, items_ + base, size_ - base);
    size_ = base;
    return owning;
  }

 private:
  std::size_t nextCapacity() const noexcept { return capacity_ == 0 ? 64 : 2 * capacity_; }

  void grow() {
    const std::size_t capacity = nextCapacity();
    auto* items = static_cast<Entry*>(::operator new(capacity * sizeof(Entry)));
    detail::relocateEntries(items, items_, size_);
    ::operator delete(items_);
    items_ = items;
    capacity_ = capacity;
  }

  Entry* items_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

class Parser {
 public:
  // textUnits: the most UTF-16 units a text value keeps (0: all of it).
  Parser(const std::string& text, std::uint64_t& position, std::size_t textUnits = 0)
      : text_(text),
        s_(text.data()),
        n_(text.size()),
        pos_(position),
        position_(position),
        // The text itself is held while it is read: it takes its share of
        // the budget first, so that text and values together keep to it.
        budget_(static_cast<std::int64_t>(text.size()) * (kBytesPerByte - 1) + kBudgetFloor),
        textUnits_(textUnits) {}
  // The position goes back to the tokener also when a read fails: it is
  // kept here meanwhile, where no store through another pointer can touch it.
  ~Parser() { position_ = pos_; }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // A text past the floor's share is looked over first, taking no memory:
  // each bracket and each separator outside a quoted text is at least a
  // container or a value of the tree, and a text whose containers and
  // values alone pass the budget is refused where that sum passes it,
  // before any value is made. So the refusal of a text that could never
  // decode costs nothing of the pool, whose memory stays with the process.
  void refuseOverBudgetAhead() {
    if (n_ <= static_cast<std::size_t>(kBudgetFloor / kBytesPerByte)) return;
    constexpr std::int64_t kLeastValue = std::min(kElementCost, kMemberCost);
    std::int64_t least = 0;
    char quote = 0;
    for (std::size_t i = pos_; i < n_; ++i) {
      const char c = s_[i];
      if (quote != 0) {
        if (c == '\\')
          ++i;
        else if (c == quote)
          quote = 0;
        continue;
      }
      if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '{') {
        least += kObjectCost;
      } else if (c == '[') {
        least += kArrayCost;
      } else if (c == ',') {
        least += kLeastValue;
      } else {
        continue;
      }
      if (least > budget_) {
        pos_ = i;
        syntaxError(kOverBudget);
      }
    }
  }

  void skipByteOrderMark() {
    if (pos_ == 0 && n_ > 2 && static_cast<unsigned char>(s_[0]) == 0xEF &&
        static_cast<unsigned char>(s_[1]) == 0xBB && static_cast<unsigned char>(s_[2]) == 0xBF) {
      pos_ = 3;
    }
  }

  // Skips white space and comments; the next byte (0..255), or -1 at the end.
  int nextCleanInternal() {
    // Compact text has no white space between its tokens.
    if (pos_ < n_) {
      const unsigned char c = static_cast<unsigned char>(s_[pos_]);
      if (c > ' ' && c != '/' && c != '#') {
        ++pos_;
        return c;
      }
    }
    while (pos_ < n_) {
      unsigned char c = static_cast<unsigned char>(s_[pos_++]);
      switch (c) {
        case '\t':
        case '\n':
        case '\r':
        case ' ':
          continue;
        case '#':
          skipToEndOfLine();
          continue;
        case '/': {
          if (pos_ == n_) return c;
          char peek = s_[pos_];
          if (peek == '*') {
            ++pos_;
            const void* end = memmem(s_ + pos_, n_ - pos_, "*/", 2);
            if (end == nullptr) syntaxError("Unterminated comment");
            pos_ = static_cast<std::uint64_t>(static_cast<const char*>(end) - s_) + 2;
            continue;
          }
          if (peek == '/') {
            ++pos_;
            skipToEndOfLine();
            continue;
          }
          return c;
        }
        default:
          return c;
      }
    }
    return -1;
  }

  Obj nextValue(int depth) {
    int c = nextCleanInternal();
    switch (c) {
      case -1:
        syntaxError("End of input");
      case '"':
      case '\'':
        return nextText(static_cast<char>(c));
      case '[':
        if (depth >= kMaxDepth) syntaxError("Aninhamento acima de 512 níveis");
        charge(kArrayCost);
        return readArray(depth + 1);
      case '{':
        if (depth >= kMaxDepth) syntaxError("Aninhamento acima de 512 níveis");
        charge(kObjectCost);
        return readObject(depth + 1);
      default:
        --pos_;
        return readLiteral();
    }
  }

  [[noreturn]] void syntaxError(const std::string& message) const {
    std::string text = message;
    text += " at character ";
    detail::appendInteger(text, static_cast<long long>(pos_));
    text += " of ";
    text += detail::echo(text_);
    throw JSONException(text);
  }

 private:
  // A text value, its opening quote read. The common text has no escapes:
  // made straight from its bytes.
  Obj nextText(char quote) {
    const std::size_t end = scanPlain(s_, pos_, n_, quote);
    if (end < n_ && s_[end] == quote) {
      const std::string_view text(s_ + pos_, end - pos_);
      pos_ = end + 1;
      if (std::size_t kept = 0; cuts(text, kept)) return Obj(chargedText(cut(text, kept)));
      if (text.size() > kInsideText) charge(static_cast<std::int64_t>(text.size()) + 1);
      return Obj(text);
    }
    return Obj(keptText(nextString(quote)));
  }

  // True when the text is longer than a text value keeps; `kept` is then the
  // bytes of its start that stay (one unit left for the "…").
  bool cuts(std::string_view text, std::size_t& kept) const {
    // A text of no more bytes than units has no more units either.
    if (textUnits_ == 0 || text.size() <= textUnits_) return false;
    if (unitsPrefix(text, textUnits_) == text.size()) return false;
    kept = unitsPrefix(text, textUnits_ - 1);
    return true;
  }
  static std::string cut(std::string_view text, std::size_t kept) {
    std::string out;
    out.reserve(kept + 3);
    out.append(text.substr(0, kept));
    out += "\u2026";
    return out;
  }
  // A text value as it is kept: cut when it is longer than a value keeps.
  std::string keptText(std::string text) {
    if (std::size_t kept = 0; cuts(text, kept)) return chargedText(cut(text, kept));
    return chargedText(std::move(text));
  }

  void skipToEndOfLine() {
    while (pos_ < n_) {
      char c = s_[pos_++];
      if (c == '\r' || c == '\n') return;
    }
  }

  std::string nextString(char quote) {
    std::string out;
    std::uint32_t pendingHigh = 0;  // a high surrogate waiting for its low half
    std::size_t pos = pos_;
    const char* s = s_;
    const std::size_t n = n_;
    for (;;) {
      std::size_t run = scanPlain(s, pos, n, quote);
      if (run == n) {
        pos_ = n;
        syntaxError("Unterminated string");
      }
      if (run > pos) {
        if (pendingHigh != 0) {
          appendUtf8(out, pendingHigh);
          pendingHigh = 0;
        }
        out.append(s + pos, run - pos);
      }
      pos = run + 1;
      if (s[run] == quote) {
        if (pendingHigh != 0) appendUtf8(out, pendingHigh);
        pos_ = pos;
        return out;
      }
      // A backslash escape.
      if (pos == n) {
        pos_ = pos;
        syntaxError("Unterminated escape sequence");
      }
      char e = s[pos++];
      if (e == 'u') {
        if (n - pos < 4) {
          pos_ = pos;
          syntaxError("Unterminated escape sequence");
        }
        std::uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
          int h = hexValue(static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]));
          if (h < 0) {
            pos_ = pos;
            syntaxError("Invalid escape sequence: " + detail::echo(std::string_view(s + pos, 4)));
          }
          unit = unit * 16 + static_cast<std::uint32_t>(h);
        }
        pos += 4;
        if (pendingHigh != 0) {
          if (unit >= 0xDC00 && unit <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
            pendingHigh = 0;
            continue;
          }
          appendUtf8(out, pendingHigh);
          pendingHigh = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          pendingHigh = unit;
        } else {
          appendUtf8(out, unit);
        }
        continue;
      }
      if (pendingHigh != 0) {
        appendUtf8(out, pendingHigh);
        pendingHigh = 0;
      }
      switch (e) {
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        default:
          out += e;
          break;
      }
    }
  }

  // Takes the cost of a value from the budget.
  void charge(std::int64_t cost) {
    budget_ -= cost;
    if (budget_ < 0) syntaxError(kOverBudget);
  }

  std::string chargedText(std::string text) {
    if (text.size() > kInsideText) charge(static_cast<std::int64_t>(text.size()) + 1);
    return text;
  }

  // A new element holding nothing, charged its slot.
  Obj& addElement(detail::JsonElements& values) {
    charge(kElementCost);
    return values.emplace_back();
  }

  // The elements are made in the array's own chunks as they are read; the
  // first chunk has room for as many as the last array at the same depth
  // had (up to a chunk's worth).
  Obj readArray(int depth) {
    auto impl = detail::newArray();
    detail::JsonElements& values = impl->values;
    std::uint8_t* const room = depth < kShapeDepths ? &tArrayRooms[depth] : nullptr;
    if (room != nullptr && *room != 0) values.reserve(*room);
    bool separated = false;
    for (;;) {
      int c = nextCleanInternal();
      switch (c) {
        case -1:
          syntaxError("Unterminated array");
        case ']':
          if (separated) addElement(values);
          return finishArray(std::move(impl), room);
        case ',':
        case ';':
          addElement(values);
          separated = true;
          continue;
        default:
          --pos_;
      }
      Obj& slot = addElement(values);
      {
        // The slot holds nothing: the value moves in without a reset.
        Obj value = nextValue(depth);
        std::construct_at(&slot, std::move(value));
      }
      switch (nextCleanInternal()) {
        case ']':
          return finishArray(std::move(impl), room);
        case ',':
        case ';':
          separated = true;
          continue;
        default:
          syntaxError("Unterminated array");
      }
    }
  }

  static Obj finishArray(std::shared_ptr<JSONArray::Impl> impl, std::uint8_t* room) {
    if (room != nullptr) {
      const std::size_t n = impl->values.size();
      *room = static_cast<std::uint8_t>(
          n < detail::JsonElements::kChunk ? n : std::size_t{detail::JsonElements::kChunk});
    }
    // Room the guess left over is given back.
    impl->values.fitTail();
    return detail::JsonAccess::make(std::move(impl));
  }

  Obj readObject(int depth) {
    const std::size_t base = members_.size();
    // An object with many members leaves the stack for contents of its own,
    // whose key index finds repeated names.
    JSONObject large(nullptr);
    // One bit for each name read so far, chosen by its bytes: a name whose
    // bit is clear is new, and the members read so far need no scan.
    std::uint64_t seen = 0;
    int first = nextCleanInternal();
    if (first == '}') return finishObject(base, std::move(large));
    if (first != -1) --pos_;
    ExpectedName* const shape = depth < kShapeDepths ? tShapes[depth] : nullptr;
    // An object at a depth where the one before had a few members is read
    // straight into contents with room for as many: the rows of a state
    // have the same members, so most are made in their final place and
    // never gathered and moved. Contents left with room to spare are moved
    // into contents of their exact size at the end; an object that outgrows
    // its room goes on as a large one.
    std::uint8_t* const room = depth < kShapeDepths ? &tRooms[depth] : nullptr;
    JSONObject made(nullptr);
    JSONObject::Impl* in = nullptr;
    if (room != nullptr && *room != 0) {
      made = detail::newObject(*room);
      in = &detail::JsonAccess::contents(made);
    }
    // The members made in place are marked by what they hold once they are
    // all made, also when the read fails and they are let go.
    struct Marks {
      JSONObject::Impl* contents;
      ~Marks() {
        if (contents != nullptr) contents->entries.markOwning(0);
      }
    } marks{in};
    for (std::size_t member = 0;; ++member) {
      charge(kMemberCost);
      ExpectedName* const expected =
          shape != nullptr && member < kShapeMembers ? shape + member : nullptr;
      detail::JsonKey key = expectedName(expected);
      unsigned tag;
      if (!key.empty()) {
        tag = expected->tag;
      } else {
        const std::uint64_t before = pos_;
        key = nextName(depth);
        tag = key.inside() ? key.insideTag() : 64;
        if (expected != nullptr) remember(*expected, before, key, tag);
        int separator = nextCleanInternal();
        if (separator != ':' && separator != '=') {
          syntaxError("Expected ':' after " + detail::echo(key));
        }
      }
      if (pos_ < n_ && s_[pos_] == '>') ++pos_;
      const std::uint64_t bit = tag < 64 ? std::uint64_t{1} << tag : 0;
      if (in != nullptr && !in->entries.full()) {
        // A repeated name takes the new value in its first place.
        Obj* repeat = nullptr;
        if (bit == 0 || (seen & bit) != 0) {
          for (std::size_t i = 0, n = in->entries.size(); i < n; ++i) {
            detail::JsonEntry& e = in->entries.unmarked(i);
            if (bit != 0 ? e.first.sameBytes(key) : JSONObject::Impl::sameKey(e.first, key)) {
              repeat = &e.second;
              break;
            }
          }
        }
        seen |= bit;
        if (repeat != nullptr) {
          *repeat = nextValue(depth);
          checkNumber(*repeat);
        } else {
          // The value is made where it stays, and counted once it is made.
          detail::JsonEntry* e = in->entries.nextRaw();
          ::new (static_cast<void*>(&e->first)) detail::JsonKey(std::move(key));
          try {
            ::new (static_cast<void*>(&e->second)) Obj(nextValue(depth));
          } catch (...) {
            e->first.~JsonKey();
            throw;
          }
          in->entries.addMade();
          checkNumber(e->second);
        }
      } else {
        Obj value = nextValue(depth);
        checkNumber(value);
        if (in != nullptr) {
          // Past the room: the members made are marked, and the object goes
          // on as a large one.
          in->entries.markOwning(0);
          marks.contents = nullptr;
          in = nullptr;
          large = std::move(made);
        }
        if (large) {
          JSONObject::Impl& contents = detail::JsonAccess::contents(large);
          // A new member of a full object moves them all to a block twice the size.
          if (contents.entries.full()) {
            charge(
                static_cast<std::int64_t>(2 * contents.entries.size() * sizeof(detail::JsonEntry)));
          }
          contents.set(key, std::move(value));
        } else {
          bool repeated = false;
          if (bit == 0 || (seen & bit) != 0) {
            for (std::size_t i = base; i < members_.size(); ++i) {
              if (bit != 0 ? members_[i].first.sameBytes(key)
                           : JSONObject::Impl::sameKey(members_[i].first, key)) {
                members_[i].second = std::move(value);
                repeated = true;
                break;
              }
            }
          }
          seen |= bit;
          if (!repeated) {
            const std::size_t growth = members_.growthBytes();
            const std::size_t held = growth != 0 ? members_.bytes() : 0;
            charge(static_cast<std::int64_t>(growth));
            members_.push(std::move(key), std::move(value));
            // The old block went once the members moved into the new one.
            budget_ += static_cast<std::int64_t>(held);
            if (members_.size() - base > kScanMembers) {
              large = moveMembers(base, 4 * kScanMembers);
            }
          }
        }
      }
      switch (nextCleanInternal()) {
        case '}':
          if (in != nullptr) {
            in->entries.markOwning(0);
            marks.contents = nullptr;
            return finishInPlace(std::move(made), room);
          }
          if (room != nullptr) {
            const std::size_t n =
                large ? static_cast<std::size_t>(large.length()) : members_.size() - base;
            *room = n <= kScanMembers ? static_cast<std::uint8_t>(n) : 0;
          }
          return finishObject(base, std::move(large));
        case ',':
        case ';':
          continue;
        default:
          syntaxError("Unterminated object");
      }
    }
  }

  // A double of a member is a finite one.
  static void checkNumber(const Obj& value) {
    if (value.index() == 4 && !std::isfinite(std::get<4>(value))) {
      detail::checkDouble(std::get<4>(value));
    }
  }

  // An object read in place, its members marked: kept when it fills its
  // room exactly, else moved into contents of its exact size. The next
  // object at its depth is made with room for as many members.
  static Obj finishInPlace(JSONObject made, std::uint8_t* room) {
    JSONObject::Impl& d = detail::JsonAccess::contents(made);
    const std::size_t n = d.entries.size();
    *room = static_cast<std::uint8_t>(n);
    if (n != d.room) {
      JSONObject exact = detail::newObject(n);
      detail::JsonEntry* from = d.entries.data();
      detail::JsonAccess::contents(exact).entries.fillRaw(
          n, [&](detail::JsonEntry* to) { return detail::relocateEntries(to, from, n); });
      d.entries.forgetRelocated();
      made = std::move(exact);
    }
    if (n >= JSONObject::Impl::kIndexFrom) detail::JsonAccess::contents(made).rebuildIndex();
    return made;
  }

  // The expected name with its separator, when the text at the position
  // holds exactly it (the position is then past the separator); else an
  // empty key, the position unchanged.
  detail::JsonKey expectedName(const ExpectedName* expected) {
#if defined(__SSE2__)
    if (expected != nullptr && expected->length != 0 && n_ - pos_ >= 16) {
      const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s_ + pos_));
      const auto same =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(at, expected->text)));
      if ((same & expected->bits) == expected->bits) {
        pos_ += expected->length;
        return detail::JsonKey(detail::JsonKey::kRaw, expected->key);
      }
    }
#else
    (void)expected;
#endif
    return detail::JsonKey();
  }

  // Keeps the name read at `before` as the one expected there next time,
  // when its text is the plain `"name":` of a short name.
  void remember(ExpectedName& expected, std::uint64_t before, const detail::JsonKey& key,
                unsigned tag) const {
#if defined(__SSE2__)
    const std::string_view name = key.view();
    const std::size_t length = name.size() + 3;
    if (!key.inside() || name.empty() || name.size() > kShapeName || n_ - before < 16 ||
        s_[before] != '"' || pos_ != before + name.size() + 2 || s_[pos_] != ':' ||
        std::memcmp(s_ + before + 1, name.data(), name.size()) != 0) {
      expected.length = 0;
      return;
    }
    const __m128i keep =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirstBytes + 16 - length));
    expected.text =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s_ + before)), keep);
    key.insideBytes(expected.key);
    expected.bits = static_cast<std::uint16_t>((1u << length) - 1);
    expected.length = static_cast<std::uint8_t>(length);
    expected.tag = static_cast<std::uint8_t>(tag);
#else
    (void)expected, (void)before, (void)key, (void)tag;
#endif
  }

  // From 16 - n on: n bytes of ones, then zeros.
  static constexpr unsigned char kFirstBytes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                    0,    0,    0,    0,    0,    0,    0,    0,
                                                    0,    0,    0,    0,    0,    0,    0,    0};

  // A member name: any value that is a string.
  detail::JsonKey nextName(int depth) {
    const std::uint64_t before = pos_;
    int c = nextCleanInternal();
    if (c == '"' || c == '\'') {
      // The common name has no escapes: taken straight from the text.
      const std::size_t end = scanPlain(s_, pos_, n_, static_cast<char>(c));
      if (end < n_ && s_[end] == c) {
        const std::size_t length = end - pos_;
        if (length <= detail::JsonKey::kInline && n_ - pos_ >= 16) {
          // With 16 bytes at hand, a short name is put together at once.
          detail::JsonKey key(detail::JsonKey::kShort, s_ + pos_, length);
          pos_ = end + 1;
          return key;
        }
        if (length > kInsideText) charge(static_cast<std::int64_t>(length));
        detail::JsonKey key(std::string_view(s_ + pos_, length));
        pos_ = end + 1;
        return key;
      }
      return detail::JsonKey(chargedText(nextString(static_cast<char>(c))));
    }
    pos_ = before;
    // A name stays whole, also one without quotes.
    const std::size_t units = std::exchange(textUnits_, 0);
    Obj name = nextValue(depth);
    textUnits_ = units;
    if (name.index() != 5) {
      syntaxError("Names must be strings, but " + detail::echo(name.toString()) + " is of type " +
                  detail::javaClass(name));
    }
    return detail::JsonKey(std::get<5>(name));
  }

  // Up to this many members, repeated names are found by a scan of the stack.
  static constexpr std::size_t kScanMembers = 32;

  // The members gathered from `base` on, moved into new contents with room
  // for `reserve` members (at least for them all) in their own block.
  JSONObject moveMembers(std::size_t base, std::size_t reserve) {
    const std::size_t n = members_.size() - base;
    JSONObject object = detail::newObject(std::max(reserve, n));
    JSONObject::Impl& d = detail::JsonAccess::contents(object);
    d.entries.fillRaw(n, [&](detail::JsonEntry* to) { return members_.relocate(base, to); });
    if (n >= JSONObject::Impl::kIndexFrom) d.rebuildIndex();
    return object;
  }

  Obj finishObject(std::size_t base, JSONObject large) {
    if (!large) return moveMembers(base, 0);
    return large;
  }

  Obj readLiteral() {
    const std::size_t start = pos_;
    // Most literals of a game state are short decimal numbers: read in one
    // pass, up to the byte that ends the word. Anything else is read below
    // as a whole word.
    {
      std::size_t i = start;
      const bool negative = i < n_ && s_[i] == '-';
      if (negative) ++i;
      const std::size_t first = i;
      std::uint64_t digits = 0;
      unsigned d = 0;
      while (i < n_ && i - first < 18 &&
             (d = static_cast<unsigned char>(s_[i]) - static_cast<unsigned>('0')) <= 9) {
        digits = digits * 10 + d;
        ++i;
      }
      const std::size_t whole = i - first;
      if (whole >= 1) {
        const bool ends = i == n_ || kWordEnds.table[static_cast<unsigned char>(s_[i])];
        // A decimal integer of at most 18 digits, which cannot overflow.
        if (ends && (s_[first] != '0' || whole == 1)) {
          pos_ = i;
          const auto v = static_cast<long long>(digits);
          return Obj(negative ? -v : v);
        }
        // A plain decimal of at most 15 digits with a point and digits after
        // it: the digits as an integer are exact in a double, and so is the
        // power of ten, so their quotient is the correctly rounded value.
        if (!ends && s_[i] == '.' && whole <= 15) {
          const std::size_t point = i++;
          while (i < n_ && i - first <= 16 &&
                 (d = static_cast<unsigned char>(s_[i]) - static_cast<unsigned>('0')) <= 9) {
            digits = digits * 10 + d;
            ++i;
          }
          const std::size_t places = i - point - 1;
          if (places >= 1 && whole + places <= 15 &&
              (i == n_ || kWordEnds.table[static_cast<unsigned char>(s_[i])])) {
            static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            pos_ = i;
            const double value = static_cast<double>(digits) / kTens[places];
            return Obj(negative ? -value : value);
          }
        }
      }
    }
    std::size_t end = start;
    while (end < n_ && !kWordEnds.table[static_cast<unsigned char>(s_[end])]) ++end;
    if (end == start) syntaxError("Expected literal value");
    pos_ = end;
    std::string_view word(s_ + start, end - start);

    const bool wide = hasNonAscii(word);

    if (wide) {
      std::string w(word);
      if (detail::equalsIgnoreCaseText(w, "null")) return Obj(JsonNull());
      if (detail::equalsIgnoreCaseText(w, "true")) return Obj(true);
      if (detail::equalsIgnoreCaseText(w, "false")) return Obj(false);
    } else if (word.size() == 4 || word.size() == 5) {
      if (asciiEqualsIgnoreCase(word, "null")) return Obj(JsonNull());
      if (asciiEqualsIgnoreCase(word, "true")) return Obj(true);
      if (asciiEqualsIgnoreCase(word, "false")) return Obj(false);
    }

    if (word.find('.') == std::string_view::npos) {
      std::string_view number = word;
      int radix = 10;
      if (word.size() > 1 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        number.remove_prefix(2);
        radix = 16;
      } else if (word.size() > 1 && word[0] == '0') {
        number.remove_prefix(1);
        radix = 8;
      }
      long long value = 0;
      if (detail::parseLongText(number, radix, value)) return Obj(value);
    }
    double d = 0;
    if (detail::parseDoubleText(word, d)) return Obj(d);
    return Obj(keptText(std::string(word)));
  }

  const std::string& text_;
  const char* s_;
  std::size_t n_;
  std::uint64_t pos_;
  std::uint64_t& position_;
  std::int64_t budget_;
  std::size_t textUnits_;
  MemberStack members_;
};

}  // namespace

namespace detail {

Obj readJson(const std::string& text, std::size_t textUnits) {
  std::uint64_t position = 0;
  Parser parser(text, position, textUnits);
  parser.skipByteOrderMark();
  parser.refuseOverBudgetAhead();
  return parser.nextValue(0);
}

}  // namespace detail

Obj JSONTokener::nextValue() {
  Parser parser(text_, position);
  parser.skipByteOrderMark();
  return parser.nextValue(0);
}

int JSONTokener::nextClean() {
  Parser parser(text_, position);
  parser.skipByteOrderMark();
  int c = parser.nextCleanInternal();
  return c < 0 ? 0 : c;
}

}  // namespace droid
