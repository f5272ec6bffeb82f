#pragma once
// SHA-256 (FIPS 180-4) over OpenSSL's libcrypto: server error keys, content
// objects and the client installer are named and checked by it.

#include <cstdint>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"

namespace orvek {

// A failure of the digest, with the step that failed and OpenSSL's error
// code (0 when OpenSSL queued none).
class DigestException : public droid::IllegalStateException {
 public:
  enum class Step { Algorithm, Create, Hash };
  DigestException(const std::string& message, Step step, long long status)
      : droid::IllegalStateException(message), step(step), status(status) {}
  Step step;
  long long status;
};

class MessageDigest {
 public:
  // DigestException "SHA-256 indisponível." when no digest can be made
  // (Create: no context; Algorithm: SHA-256 cannot be set up).
  MessageDigest();
  ~MessageDigest();
  MessageDigest(const MessageDigest&) = delete;
  MessageDigest& operator=(const MessageDigest&) = delete;

  // Starts a new message, dropping what was added so far.
  void begin();
  // Adds data[offset .. offset + length); a length of 0 or less does nothing.
  // DigestException "SHA-256 falhou." (Hash) on failure, as digest().
  void update(const uint8_t* data, int offset, int length);
  // The 32-byte digest of the message so far; then a new message begins.
  std::vector<uint8_t> digest();

  // Test seam: the next digest step of this kind, on any thread, fails once
  // with the status.
  static void failNextForTesting(DigestException::Step step, long long status);

  static std::vector<uint8_t> sha256(const std::vector<uint8_t>& bytes);
  // Lower-case hexadecimal, two digits per byte.
  static std::string hex(const std::vector<uint8_t>& bytes);

 private:
  void* ctx_ = nullptr;  // EVP_MD_CTX
};

}  // namespace orvek
