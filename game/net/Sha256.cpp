#include "game/net/Sha256.h"

#include <openssl/evp.h>

#include <algorithm>

#include "droid/lang/exceptions.h"

namespace orvek {

namespace {
EVP_MD_CTX* ctxOf(void* p) { return static_cast<EVP_MD_CTX*>(p); }
}  // namespace

MessageDigest::MessageDigest() {
  ctx_ = EVP_MD_CTX_new();
  if (!ctx_) throw droid::IllegalStateException("SHA-256 indisponível.");
  begin();
}

MessageDigest::~MessageDigest() { EVP_MD_CTX_free(ctxOf(ctx_)); }

void MessageDigest::begin() {
  if (EVP_DigestInit_ex(ctxOf(ctx_), EVP_sha256(), nullptr) != 1) {
    throw droid::IllegalStateException("SHA-256 indisponível.");
  }
}

void MessageDigest::update(const uint8_t* data, int offset, int length) {
  if (length <= 0) return;
  if (EVP_DigestUpdate(ctxOf(ctx_), data + offset, static_cast<size_t>(length)) != 1) {
    throw droid::IllegalStateException("SHA-256 falhou.");
  }
}

std::vector<uint8_t> MessageDigest::digest() {
  std::vector<uint8_t> out(32);
  unsigned int size = 0;
  const bool ok = EVP_DigestFinal_ex(ctxOf(ctx_), out.data(), &size) == 1 && size == 32;
  begin();
  if (!ok) throw droid::IllegalStateException("SHA-256 falhou.");
  return out;
}

std::vector<uint8_t> MessageDigest::sha256(const std::vector<uint8_t>& bytes) {
  MessageDigest md;
  // Large inputs go in pieces that fit the int range of update().
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t n = std::min<size_t>(bytes.size() - done, size_t{1} << 30);
    md.update(bytes.data(), static_cast<int>(done), static_cast<int>(n));
    done += n;
  }
  return md.digest();
}

std::string MessageDigest::hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace orvek
