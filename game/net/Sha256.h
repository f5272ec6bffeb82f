#pragma once
// SHA-256 (FIPS 180-4) over OpenSSL's libcrypto: server error keys, content
// objects and the client installer are named and checked by it.

#include <cstdint>
#include <string>
#include <vector>

namespace orvek {

class MessageDigest {
 public:
  // IllegalStateException "SHA-256 indisponível." when no digest can be made.
  MessageDigest();
  ~MessageDigest();
  MessageDigest(const MessageDigest&) = delete;
  MessageDigest& operator=(const MessageDigest&) = delete;

  // Starts a new message, dropping what was added so far.
  void begin();
  // Adds data[offset .. offset + length); a length of 0 or less does nothing.
  void update(const uint8_t* data, int offset, int length);
  // The 32-byte digest of the message so far; then a new message begins.
  std::vector<uint8_t> digest();

  static std::vector<uint8_t> sha256(const std::vector<uint8_t>& bytes);
  // Lower-case hexadecimal, two digits per byte.
  static std::string hex(const std::vector<uint8_t>& bytes);

 private:
  void* ctx_ = nullptr;  // EVP_MD_CTX
};

}  // namespace orvek
