#pragma once
// Sealing of small secrets for the current user of this machine: AES-256-GCM
// under a random 32-byte key kept in the file ".seal-key" (rights 0600) of
// the data folder's "files". A sealed blob is nonce (12 bytes), ciphertext,
// tag (16 bytes); the description (as UTF-16LE) and the entropy are bound to
// it as additional authenticated data, so it opens only with both unchanged.
//
// Every failure to open a blob (wrong key, other description or entropy, a
// damaged blob, no key) is droid::GeneralSecurityException; its message names
// the failing step and an OpenSSL or errno code, never the data.

#include <cstdint>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"

namespace droid {

class DataProtection {
 public:
  // A failure of the seal with the system's code (an OpenSSL error or errno).
  class Failure : public GeneralSecurityException {
   public:
    Failure(const std::string& message, unsigned long code)
        : GeneralSecurityException(message + " (" + std::to_string(code) + ")"), code(code) {}
    unsigned long code;
  };

  static constexpr int NONCE = 12;
  static constexpr int TAG = 16;

  // Cryptographically random bytes; false when the generator fails.
  static bool random(uint8_t* buffer, size_t length);
  // Seals the data; the key file is made on first use. Throws Failure.
  static std::vector<uint8_t> protect(const std::vector<uint8_t>& data,
                                      const std::u16string& description,
                                      const std::vector<uint8_t>& entropy);
  // Opens a blob sealed with the same description and entropy. Throws Failure.
  // The caller should wipe the result when done with it.
  static std::vector<uint8_t> unprotect(const std::vector<uint8_t>& sealed,
                                        const std::u16string& description,
                                        const std::vector<uint8_t>& entropy);
  // Overwrites the bytes with zeros in a way the compiler keeps.
  static void wipe(void* data, size_t length);
  static void wipe(std::vector<uint8_t>& bytes) { wipe(bytes.data(), bytes.size()); }

  // The key file in use: "<data folder>/files/.seal-key".
  static std::string keyPath();
};

}  // namespace droid
