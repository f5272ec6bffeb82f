/*
 * Converts bytes to and from Base64 and keeps a running CRC-32, with lookup tables built at
 * compile time. Encoding maps three bytes to four characters; decoding collects four 6-bit values
 * in one word, writes three bytes, and settles a short last unit after the loop. The checksum
 * carries over between updates, so data fed in pieces gives the same value as in one call.
 */
#include "droid/data/codec.h"

#include <array>

#include "droid/lang/exceptions.h"
#include "droid/lang/numbers.h"

namespace droid {
namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

using DecodeTable = std::array<int8_t, 256>;

// Characters outside the alphabet map to -1, '=' among them, which decode() then tells apart. The
// cast to uint8_t keeps the index from going negative.
constexpr DecodeTable makeDecodeTable(const char* alphabet) {
  DecodeTable table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
  return table;
}

constexpr DecodeTable kDecodeStandard = makeDecodeTable(kStandard);
constexpr DecodeTable kDecodeUrlSafe = makeDecodeTable(kUrlSafe);

constexpr std::array<uint32_t, 256> makeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // Shifts the low bit out eight times, so an entry holds the effect of one whole byte and
    // update() needs a single lookup per byte.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrc32 = makeCrcTable();

[[noreturn]] void wrongEndingUnit() {
  throw IllegalArgumentException("Input byte array has wrong 4-byte ending unit");
}

}  // namespace

std::string Base64::encode(const std::vector<uint8_t>& bytes, bool urlSafe, bool padding) {
  const char* alphabet = urlSafe ? kUrlSafe : kStandard;
  const size_t n = bytes.size();
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  size_t i = 0;
  // The bytes 77, 97, 110 split into 19, 22, 5, 46, which is "TWFu" in the standard alphabet.
  for (; i + 3 <= n; i += 3) {
    const unsigned b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
    out += alphabet[b0 >> 2];
    out += alphabet[((b0 << 4) & 0x3F) | (b1 >> 4)];
    out += alphabet[((b1 << 2) & 0x3F) | (b2 >> 6)];
    out += alphabet[b2 & 0x3F];
  }
  // One byte left fills two characters, the second holding its low two bits: 77 gives 19 and 16,
  // "TQ" before padding.
  if (n - i == 1) {
    const unsigned b0 = bytes[i];
    out += alphabet[b0 >> 2];
    out += alphabet[(b0 << 4) & 0x30];
    if (padding) out += "==";
  } else if (n - i == 2) {
    const unsigned b0 = bytes[i], b1 = bytes[i + 1];
    out += alphabet[b0 >> 2];
    out += alphabet[((b0 << 4) & 0x3F) | (b1 >> 4)];
    out += alphabet[(b1 << 2) & 0x3C];
    if (padding) out += '=';
  }
  return out;
}

std::vector<uint8_t> Base64::decode(const std::string& text, bool urlSafe) {
  const DecodeTable& table = urlSafe ? kDecodeUrlSafe : kDecodeStandard;
  const size_t n = text.size();
  std::vector<uint8_t> out;
  if (n > 3) out.reserve(n / 4 * 3);
  uint32_t bits = 0;
  // Where the next 6 bits go: 18, 12, 6, 0 through a unit, so it also tells how many characters
  // are held.
  int shift = 18;
  size_t i = 0;
  bool padded = false;
  while (i < n) {
    const uint8_t c = static_cast<uint8_t>(text[i++]);
    const int v = table[c];
    if (v >= 0) {
      bits |= static_cast<uint32_t>(v) << shift;
      shift -= 6;
      if (shift < 0) {
        out.push_back(static_cast<uint8_t>(bits >> 16));
        out.push_back(static_cast<uint8_t>(bits >> 8));
        out.push_back(static_cast<uint8_t>(bits));
        bits = 0;
        shift = 18;
      }
      continue;
    }
    if (c != '=')
      throw IllegalArgumentException("Illegal base64 character " +
                                     jstr::toHexString(static_cast<int>(c)));
    if (shift == 18) wrongEndingUnit();
    // Two characters held need two '='. With three held, one '=' is enough and the bytes are
    // written after the loop; with one held, the check there throws.
    if (shift == 6) {
      if (i >= n || text[i] != '=') wrongEndingUnit();
      ++i;
      out.push_back(static_cast<uint8_t>(bits >> 16));
      // Keeps the code below from writing this byte a second time.
      padded = true;
    }
    break;
  }
  if (!padded) {
    if (shift == 6) {
      out.push_back(static_cast<uint8_t>(bits >> 16));
    } else if (shift == 0) {
      out.push_back(static_cast<uint8_t>(bits >> 16));
      out.push_back(static_cast<uint8_t>(bits >> 8));
    } else if (shift == 12) {
      throw IllegalArgumentException("Last unit does not have enough valid bits");
    }
  }
  // Text left after the padding is an error: "TQ==A" reports position 4.
  if (i < n) {
    throw IllegalArgumentException("Input byte array has incorrect ending byte at " +
                                   std::to_string(i));
  }
  return out;
}

void CRC32::update(const uint8_t* buffer, int offset, int length) {
  if (length <= 0) return;
  // Inverted on entry and again on exit, so value_ is a finished checksum between calls and 0 is
  // the right start.
  uint32_t c = ~value_;
  const uint8_t* p = buffer + offset;
  for (int k = 0; k < length; ++k) c = (c >> 8) ^ kCrc32[(c ^ p[k]) & 0xFF];
  value_ = ~c;
}

}  // namespace droid
