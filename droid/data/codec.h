#pragma once
// Base64 (RFC 4648, standard and URL-safe alphabets) with the platform's
// decoding messages, and the running CRC-32 of zip, gzip and PNG.

#include <cstdint>
#include <string>
#include <vector>

namespace droid {

class Base64 {
 public:
  // No line breaks are ever inserted; '=' padding only when `padding`.
  static std::string encode(const std::vector<uint8_t>& bytes, bool urlSafe, bool padding);
  // Padding is optional; any character outside the alphabet (blanks and line
  // breaks included) throws droid::IllegalArgumentException.
  static std::vector<uint8_t> decode(const std::string& text, bool urlSafe);
};

class CRC32 {
 public:
  // Adds buffer[offset .. offset + length) to the checksum; a length of 0 or
  // below changes nothing. The range is the caller's to keep valid.
  void update(const uint8_t* buffer, int offset, int length);
  uint32_t getValue() const { return value_; }
  void reset() { value_ = 0; }

 private:
  uint32_t value_ = 0;
};

}  // namespace droid
