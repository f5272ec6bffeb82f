#include "game/net/Wire.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "droid/data/json_build.h"
#include "droid/data/json_impl.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/unicode.h"
#include "game/net/NetErrors.h"

namespace orvek {

namespace {

[[noreturn]] void fail(const char* message) { throw droid::IOException(message); }
// A payload that cannot be read.
[[noreturn]] void refuse(const char* message) { throw UnreadableStateException(message); }

// True when no byte has its top bit set; eight bytes at a time.
bool isAscii(const uint8_t* p, size_t n) {
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    any |= word;
  }
  for (; i < n; ++i) any |= p[i];
  return (any & 0x8080808080808080ULL) == 0;
}

// The same for up to 16 bytes with 16 readable at p: two words, the bytes
// past n masked off.
bool isAsciiShort(const uint8_t* p, size_t n) {
  uint64_t low, high;
  std::memcpy(&low, p, 8);
  std::memcpy(&high, p + 8, 8);
  const auto keep = [](size_t bytes) {
    return bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1;
  };
  const uint64_t any = (low & keep(n)) | (n > 8 ? high & keep(n - 8) : 0);
  return (any & 0x8080808080808080ULL) == 0;
}

// The bytes of a UTF-8 text's first `units` UTF-16 units (all of them when it
// has no more), never ending inside a sequence. A whole sequence of four
// bytes is two units, any other whole sequence one; a byte of no whole
// sequence is one, as its repair gives it.
size_t unitsPrefix(const uint8_t* p, size_t n, size_t units) {
  size_t count = 0;
  size_t i = 0;
  while (i < n) {
    const uint8_t b = p[i];
    const size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                          : b >= 0xE0 && b <= 0xEF ? 3
                          : b >= 0xF0 && b <= 0xF4 ? 4
                                                   : 1;
    size_t k = 1;
    while (k < length && i + k < n && (p[i + k] & 0xC0) == 0x80) ++k;
    const size_t width = k < length ? k : length == 4 ? 2 : 1;
    if (count + width > units) return i;
    count += width;
    i += k;
  }
  return n;
}

// The longest text a std::string holds inside itself (libstdc++'s 15 bytes).
constexpr size_t kShortText = 15;

// Makes a text of up to kShortText bytes, with kShortText readable at p, in
// `out`, which holds nothing. It is made in place as kShortText bytes and cut
// to n, so that the copy is of a known size and needs no call; held inside
// its std::string, it takes no memory, so the making cannot fail.
[[gnu::always_inline]] inline void makeShortText(droid::Obj& out, const uint8_t* p, size_t n) {
  std::construct_at(&out, std::string_view(reinterpret_cast<const char*>(p), kShortText));
  std::get<5>(out).resize(n);
}

// Makes a value in `out`, which holds nothing: there is nothing to let go
// first, so the value is made in place without the variant's reset. The
// making cannot fail, so `out` is never left without a value.
template <class Value>
void make(droid::Obj& out, Value&& value) {
  static_assert(std::is_nothrow_constructible_v<droid::Obj, Value>);
  std::construct_at(&out, std::forward<Value>(value));
}

}  // namespace

// ---------------------------------------------------------------- encoding

void Wire::Out::head(uint8_t type, uint64_t number, int bytes) {
  uint8_t buffer[9];
  buffer[0] = type;
  for (int i = 0; i < bytes; ++i) {
    buffer[1 + i] = static_cast<uint8_t>(number >> (8 * (bytes - 1 - i)));
  }
  write(buffer, 0, static_cast<size_t>(1 + bytes));
}

void Wire::Out::text(const std::string& text) {
  const uint64_t n = text.size();
  if (n <= 31) {
    const uint8_t b = static_cast<uint8_t>(0xA0 + n);
    write(&b, 0, 1);
  } else if (n <= 0xFF) {
    head(0xD9, n, 1);
  } else if (n <= 0xFFFF) {
    head(0xDA, n, 2);
  } else {
    head(0xDB, n, 4);
  }
  if (n > 0) write(reinterpret_cast<const uint8_t*>(text.data()), 0, text.size());
}

void Wire::Out::value(const droid::Obj& value) {
  switch (value.index()) {
    case 0:
    case 1: {
      const uint8_t b = 0xC0;
      write(&b, 0, 1);
      return;
    }
    case 2: {
      const uint8_t b = std::get<2>(value) ? 0xC3 : 0xC2;
      write(&b, 0, 1);
      return;
    }
    case 3: {
      const long long v = std::get<3>(value);
      if (v >= 0) {
        const uint64_t u = static_cast<uint64_t>(v);
        if (u <= 0x7F) {
          const uint8_t b = static_cast<uint8_t>(u);
          write(&b, 0, 1);
        } else if (u <= 0xFF) {
          head(0xCC, u, 1);
        } else if (u <= 0xFFFF) {
          head(0xCD, u, 2);
        } else if (u <= 0xFFFFFFFFull) {
          head(0xCE, u, 4);
        } else {
          head(0xCF, u, 8);
        }
      } else {
        const uint64_t bits = static_cast<uint64_t>(v);
        if (v >= -32) {
          const uint8_t b = static_cast<uint8_t>(bits);
          write(&b, 0, 1);
        } else if (v >= -128) {
          head(0xD0, bits, 1);
        } else if (v >= -32768) {
          head(0xD1, bits, 2);
        } else if (v >= -2147483648LL) {
          head(0xD2, bits, 4);
        } else {
          head(0xD3, bits, 8);
        }
      }
      return;
    }
    case 4: {
      const double d = std::get<4>(value);
      if (!std::isfinite(d)) fail("Número inválido.");
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      head(0xCB, bits, 8);
      return;
    }
    case 5:
      text(std::get<5>(value));
      return;
    case 6: {
      const droid::JSONObject& object = std::get<6>(value);
      const std::vector<std::string> keys = object.keys();
      const uint64_t n = keys.size();
      if (n <= 15) {
        const uint8_t b = static_cast<uint8_t>(0x80 + n);
        write(&b, 0, 1);
      } else if (n <= 0xFFFF) {
        head(0xDE, n, 2);
      } else {
        head(0xDF, n, 4);
      }
      for (const std::string& key : keys) {
        text(key);
        this->value(object.opt(key));
      }
      return;
    }
    case 7: {
      const droid::JSONArray& array = std::get<7>(value);
      const int length = array.length();
      const uint64_t n = static_cast<uint64_t>(length);
      if (n <= 15) {
        const uint8_t b = static_cast<uint8_t>(0x90 + n);
        write(&b, 0, 1);
      } else if (n <= 0xFFFF) {
        head(0xDC, n, 2);
      } else {
        head(0xDD, n, 4);
      }
      for (int i = 0; i < length; ++i) this->value(array.opt(i));
      return;
    }
    default:
      throw droid::IOException("Valor sem representação: " + value.toString());
  }
}

std::vector<uint8_t> Wire::frame(int type, const droid::JSONObject& message) {
  Out out;
  const uint8_t room[6] = {0, 0, 0, 0, 0, 0};
  out.write(room, 0, sizeof room);
  out.value(droid::Obj(message));
  std::vector<uint8_t> bytes = out.toByteArray();
  const uint32_t length = static_cast<uint32_t>(bytes.size() - 6);
  const uint16_t kind = static_cast<uint16_t>(type);
  bytes[0] = static_cast<uint8_t>(kind >> 8);
  bytes[1] = static_cast<uint8_t>(kind);
  bytes[2] = static_cast<uint8_t>(length >> 24);
  bytes[3] = static_cast<uint8_t>(length >> 16);
  bytes[4] = static_cast<uint8_t>(length >> 8);
  bytes[5] = static_cast<uint8_t>(length);
  return bytes;
}

// ---------------------------------------------------------------- decoding

Wire::Header Wire::header(const uint8_t* bytes) {
  Header header;
  header.type = (bytes[0] << 8) | bytes[1];
  header.length = (static_cast<uint64_t>(bytes[2]) << 24) |
                  (static_cast<uint64_t>(bytes[3]) << 16) | (static_cast<uint64_t>(bytes[4]) << 8) |
                  bytes[5];
  return header;
}

void Wire::In::need(uint64_t count) const {
  // In 64 bits: a forged 32-bit length never wraps the comparison.
  const uint64_t left = bytes.size() - static_cast<uint64_t>(position);
  if (count > left) refuse("Mensagem truncada.");
}

uint64_t Wire::In::number(int size) {
  need(static_cast<uint64_t>(size));
  uint64_t value = 0;
  const uint8_t* p = bytes.data() + position;
  for (int i = 0; i < size; ++i) value = (value << 8) | p[i];
  position += size;
  return value;
}

std::string Wire::In::string(uint64_t length) {
  need(length);
  const uint8_t* p = bytes.data() + position;
  position += static_cast<int32_t>(length);
  // Well-formed UTF-8 is taken as it is; anything else is repaired.
  if (isAscii(p, static_cast<size_t>(length))) {
    return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(length));
  }
  return droid::jstr::fromUtf8Bytes(p, static_cast<size_t>(length));
}

static_assert(Wire::In::MEMBER_COST >= static_cast<int64_t>(sizeof(droid::detail::JsonEntry)),
              "a member is charged at least its entry");

// The block header in the pool's 16-byte steps; the array's record as the
// shared allocation makes it (its count beside it).
const int64_t Wire::In::MAP_COST =
    static_cast<int64_t>((sizeof(droid::JSONObject::Impl) + 15) / 16 * 16);
const int64_t Wire::In::ARRAY_COST =
    static_cast<int64_t>((sizeof(droid::JSONArray::Impl) + 32 + 15) / 16 * 16);

size_t Wire::In::charge(long long count, int64_t slotBytes, int64_t ownBytes) {
  // The count is known before any member is read: the whole container is
  // charged at once, so that a payload cannot reserve more than its budget.
  const int64_t room = budget_ - ownBytes;
  if (room < 0 || count > room / slotBytes) refuse(OVER_BUDGET);
  budget_ = room - count * slotBytes;
  return static_cast<size_t>(count);
}

void Wire::In::chargeText(uint64_t length) {
  if (length <= kShortText) return;
  if (length >= static_cast<uint64_t>(budget_)) refuse(OVER_BUDGET);
  budget_ -= static_cast<int64_t>(length) + 1;
}

void Wire::In::value(int depth, droid::Obj& out) {
  // Values are made in their final place (a member or element slot), so
  // that no value is moved on its way into its container.
  if (depth > MAX_DEPTH) refuse("Mensagem aninhada demais.");
  need(1);
  const uint8_t type = bytes[static_cast<size_t>(position++)];
  if (type <= 0x7F) {
    make(out, static_cast<long long>(type));
    return;
  }
  if (type <= 0x8F) return map(type & 0x0F, depth + 1, out);
  if (type <= 0x9F) return array(type & 0x0F, depth + 1, out);
  if (type <= 0xBF) return string(type & 0x1F, out);
  if (type >= 0xE0) {
    make(out, static_cast<long long>(type) - 256);
    return;
  }
  switch (type) {
    case 0xC0:
      make(out, droid::JsonNull());
      return;
    case 0xC2:
      make(out, false);
      return;
    case 0xC3:
      make(out, true);
      return;
    case 0xCB: {
      const uint64_t bits = number(8);
      double d;
      std::memcpy(&d, &bits, sizeof d);
      make(out, d);
      return;
    }
    case 0xCC:
      make(out, static_cast<long long>(number(1)));
      return;
    case 0xCD:
      make(out, static_cast<long long>(number(2)));
      return;
    case 0xCE:
      make(out, static_cast<long long>(number(4)));
      return;
    case 0xCF: {
      const uint64_t u = number(8);
      if (u <= static_cast<uint64_t>(INT64_MAX)) {
        make(out, static_cast<long long>(u));
      } else {
        make(out, static_cast<double>(u >> 1) * 2.0);
      }
      return;
    }
    case 0xD0:
      make(out, static_cast<long long>(static_cast<int8_t>(number(1))));
      return;
    case 0xD1:
      make(out, static_cast<long long>(static_cast<int16_t>(number(2))));
      return;
    case 0xD2:
      make(out, static_cast<long long>(static_cast<int32_t>(number(4))));
      return;
    case 0xD3:
      make(out, static_cast<long long>(number(8)));
      return;
    case 0xD9:
      return string(number(1), out);
    case 0xDA:
      return string(number(2), out);
    case 0xDB:
      return string(number(4), out);
    case 0xDC:
      return array(static_cast<long long>(number(2)), depth + 1, out);
    case 0xDD:
      return array(static_cast<long long>(number(4)), depth + 1, out);
    case 0xDE:
      return map(static_cast<long long>(number(2)), depth + 1, out);
    case 0xDF:
      return map(static_cast<long long>(number(4)), depth + 1, out);
    default:
      refuse("Campo de tipo desconhecido.");
  }
}

void Wire::In::string(uint64_t length, droid::Obj& out) {
  need(length);
  const uint8_t* p = bytes.data() + position;
  // A text longer than any window lays out is cut as it is read: only what
  // is kept is made (and charged).
  if (length > static_cast<uint64_t>(TEXT_UNITS) &&
      unitsPrefix(p, static_cast<size_t>(length), TEXT_UNITS) < length) {
    const size_t kept = unitsPrefix(p, static_cast<size_t>(length), TEXT_UNITS - 1);
    chargeText(kept + 3);
    std::string text = droid::jstr::fromUtf8Bytes(p, kept);
    text += "\u2026";
    position += static_cast<int32_t>(length);
    make(out, std::move(text));
    return;
  }
  chargeText(length);
  // Most texts are short and have the next 16 bytes of the payload at hand.
  if (length <= kShortText && bytes.size() - static_cast<size_t>(position) >= 16) {
    if (isAsciiShort(p, static_cast<size_t>(length))) {
      position += static_cast<int32_t>(length);
      makeShortText(out, p, static_cast<size_t>(length));
      return;
    }
  } else if (isAscii(p, static_cast<size_t>(length))) {
    position += static_cast<int32_t>(length);
    make(out, std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(length)));
    return;
  }
  make(out, string(length));
}

void Wire::In::map(long long count, int depth, droid::Obj& out) {
  // Every member takes at least two bytes: a count the payload cannot hold is
  // refused before anything is built.
  need(static_cast<uint64_t>(count) * 2);
  // A map of many members keeps a key index of 4 bytes a slot, at least
  // twice as many slots as members.
  int64_t own = MAP_COST;
  if (count >= static_cast<long long>(droid::JSONObject::Impl::kIndexFrom)) {
    int64_t slots = 32;
    while (slots < 2 * count && slots < (int64_t{1} << 40)) slots *= 2;
    own += slots * 4;
  }
  droid::JSONObject::Impl* const contents =
      droid::detail::newObjectContents(charge(count, MEMBER_COST, own));
  make(out, droid::detail::JsonAccess::make(contents));
  // Members made here as numbers and short texts under short names own
  // nothing; every other member is marked before its value is made.
  droid::detail::JsonFill fill(*contents, droid::detail::JsonFill::kMarked);
  if (count > 0 && depth > MAX_DEPTH) refuse("Mensagem aninhada demais.");
  const uint8_t* const data = bytes.data();
  const size_t size = bytes.size();
  // The position is kept here while the members are read and handed back
  // around each call that reads on: as a member of the reader, it was
  // stored and loaded again around every store into a member, each load
  // waiting on the store before it.
  size_t at = static_cast<size_t>(position);
  for (long long i = 0; i < count; ++i) {
    if (at >= size) {
      position = static_cast<int32_t>(at);
      need(1);
    }
    const uint8_t type = data[at];
    droid::Obj* member = nullptr;
    // Most names are short texts with the next 16 bytes of the payload at
    // hand: made in their member's place.
    if (type >= 0xA0 && type <= 0xA0 + kShortText && size - at > 16) {
      const size_t length = type & 0x1F;
      member = fill.slotShort(reinterpret_cast<const char*>(data + at + 1), length);
      if (member != nullptr) at += 1 + length;
    }
    if (member == nullptr) {
      position = static_cast<int32_t>(at);
      member = &slot(fill, depth);
      at = static_cast<size_t>(position);
      fill.mayOwn(*member);
    }
    // The commonest values, small integers, short texts and doubles, are
    // read here without the call.
    if (at < size) {
      const uint8_t head = data[at];
      if (head <= 0x7F) {
        ++at;
        make(*member, static_cast<long long>(head));
        continue;
      }
      if (head >= 0xA0 && head <= 0xBF) {
        const size_t length = head & 0x1F;
        const uint8_t* p = data + at + 1;
        if (length <= kShortText && size - at > 16 && isAsciiShort(p, length)) {
          at += 1 + length;
          makeShortText(*member, p, length);
        } else {
          position = static_cast<int32_t>(at + 1);
          fill.mayOwn(*member);
          string(length, *member);
          at = static_cast<size_t>(position);
        }
        continue;
      }
      if (head == 0xCB && size - at > 8) {
        uint64_t bits;
        std::memcpy(&bits, data + at + 1, sizeof bits);
        bits = __builtin_bswap64(bits);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        at += 9;
        make(*member, d);
        if (!std::isfinite(d)) {
          position = static_cast<int32_t>(at);
          check(*member);
        }
        continue;
      }
    }
    position = static_cast<int32_t>(at);
    fill.mayOwn(*member);
    value(depth, *member);
    at = static_cast<size_t>(position);
    if (member->index() == 4) check(*member);
  }
  position = static_cast<int32_t>(at);
}

droid::Obj& Wire::In::slot(droid::detail::JsonFill& fill, int depth) {
  need(1);
  const uint8_t type = bytes[static_cast<size_t>(position)];
  uint64_t length;
  if (type >= 0xA0 && type <= 0xBF) {
    ++position;
    length = type & 0x1F;
  } else if (type >= 0xD9 && type <= 0xDB) {
    ++position;
    length = number(1 << (type - 0xD9));
  } else {
    // Any other key is read as the value it is (its own failure first),
    // and only then refused for not being a text.
    droid::Obj key;
    value(depth, key);
    refuse("Campo sem nome.");
  }
  need(length);
  chargeText(length);
  const uint8_t* p = bytes.data() + position;
  if (isAscii(p, static_cast<size_t>(length))) {
    position += static_cast<int32_t>(length);
    return fill.slot(
        std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(length)));
  }
  const std::string key = string(length);
  return fill.slot(key);
}

void Wire::In::check(const droid::Obj& number) {
  try {
    droid::detail::JsonBuild::check(number);
  } catch (const droid::JSONException& e) {
    throw UnreadableStateException(e.what(), std::current_exception());
  }
}

void Wire::In::array(long long count, int depth, droid::Obj& out) {
  need(static_cast<uint64_t>(count));
  make(out, droid::detail::JsonBuild::array(charge(count, ELEMENT_COST, ARRAY_COST)));
  droid::detail::JsonElements& elements =
      droid::detail::JsonAccess::contents(std::get<7>(out)).values;
  for (long long i = 0; i < count; ++i) {
    droid::Obj& element = elements.emplace_back();
    // A list of rows: maps of up to 15 members, read without the dispatch.
    const size_t at = static_cast<size_t>(position);
    if (depth <= MAX_DEPTH && at < bytes.size() && (bytes[at] & 0xF0) == 0x80) {
      ++position;
      map(bytes[at] & 0x0F, depth + 1, element);
      continue;
    }
    value(depth, element);
    if (element.index() == 4) check(element);
  }
}

droid::JSONObject Wire::unpack(const std::vector<uint8_t>& payload) {
  // The reader's position is 32-bit; the connection's own limit is far below.
  if (payload.size() > static_cast<size_t>(INT32_MAX)) refuse("Mensagem excessiva.");
  In in(payload);
  droid::Obj value;
  in.value(0, value);
  if (value.index() != 6 || static_cast<size_t>(in.position) != payload.size()) {
    refuse("Mensagem inválida.");
  }
  return std::get<6>(std::move(value));
}

}  // namespace orvek
