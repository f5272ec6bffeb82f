/*
 * Computes SHA-256 through an OpenSSL context that each MessageDigest owns and reuses from one
 * message to the next. The constructor and digest() both go through begin(), so update() always
 * finds an initialised context. Failures become a DigestException that names the step and carries
 * either OpenSSL's error code or the status of an injected test failure. The fetched algorithm and
 * the pending injected failure are shared by all threads.
 */
#include "game/net/Sha256.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "droid/content/openssl_once.h"

namespace orvek {

namespace {
EVP_MD_CTX* ctxOf(void* p) { return static_cast<EVP_MD_CTX*>(p); }

using Step = DigestException::Step;

// The injected failure: step + 1 (0 for none) and its status.
std::atomic<int> injectedStep{0};
std::atomic<long long> injectedStatus{0};

// The relaxed load spares the usual case an atomic exchange. The exchange lets just one thread
// take the failure, and a different step leaves it pending: Hash is 2 and is stored as 3, so
// Create, which expects 2, doesn't match.
bool injected(Step step) {
  int expected = static_cast<int>(step) + 1;
  return injectedStep.load(std::memory_order_relaxed) != 0 &&
         injectedStep.compare_exchange_strong(expected, 0);
}

// Fails with OpenSSL's latest error code, clearing this thread's queue.
[[noreturn]] void fail(const char* message, Step step) {
  const unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  throw DigestException(message, step, static_cast<long long>(code));
}

// SHA-256 from the default provider, fetched once per process (a fetch per
// digest costs more than hashing a short text); a failed fetch is tried
// again by the next digest. Kept until the process ends.
const EVP_MD* sha256Algorithm() {
  static std::atomic<EVP_MD*> fetched{nullptr};
  static std::mutex fetching;
  if (EVP_MD* md = fetched.load(std::memory_order_acquire)) return md;
  std::lock_guard<std::mutex> guard(fetching);
  // Another thread may have finished the fetch while this one waited for the mutex; without this
  // second look it would fetch again and overwrite the pointer.
  if (EVP_MD* md = fetched.load(std::memory_order_relaxed)) return md;
  droid::openSslOnce();
  EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  if (md) fetched.store(md, std::memory_order_release);
  return md;
}

[[noreturn]] void failInjected(const char* message, Step step) {
  throw DigestException(message, step, injectedStatus.load());
}
}  // namespace

void MessageDigest::failNextForTesting(DigestException::Step step, long long status) {
  // The status goes in before the step, since a thread that sees the step may read the status at
  // once.
  injectedStatus.store(status);
  injectedStep.store(static_cast<int>(step) + 1);
}

MessageDigest::MessageDigest() {
  if (injected(Step::Create)) failInjected("SHA-256 indisponível.", Step::Create);
  ctx_ = EVP_MD_CTX_new();
  if (!ctx_) fail("SHA-256 indisponível.", Step::Create);
  try {
    begin();
  } catch (...) {
    // The destructor doesn't run for an object whose constructor throws, so the context is freed
    // here.
    EVP_MD_CTX_free(ctxOf(ctx_));
    throw;
  }
}

MessageDigest::~MessageDigest() { EVP_MD_CTX_free(ctxOf(ctx_)); }

void MessageDigest::begin() {
  if (injected(Step::Algorithm)) failInjected("SHA-256 indisponível.", Step::Algorithm);
  const EVP_MD* md = sha256Algorithm();
  if (!md || EVP_DigestInit_ex(ctxOf(ctx_), md, nullptr) != 1) {
    fail("SHA-256 indisponível.", Step::Algorithm);
  }
}

void MessageDigest::update(const uint8_t* data, int offset, int length) {
  // Returns ahead of the injection check, so an empty update doesn't use up a pending Hash
  // failure.
  if (length <= 0) return;
  if (injected(Step::Hash)) failInjected("SHA-256 falhou.", Step::Hash);
  if (EVP_DigestUpdate(ctxOf(ctx_), data + offset, static_cast<size_t>(length)) != 1) {
    fail("SHA-256 falhou.", Step::Hash);
  }
}

std::vector<uint8_t> MessageDigest::digest() {
  if (injected(Step::Hash)) {
    // Restarts first, as the real failure path below does, so the object can take a new message
    // after the exception.
    begin();
    failInjected("SHA-256 falhou.", Step::Hash);
  }
  std::vector<uint8_t> out(32);
  unsigned int size = 0;
  const bool ok = EVP_DigestFinal_ex(ctxOf(ctx_), out.data(), &size) == 1 && size == 32;
  // Read before begin(), whose own OpenSSL calls could change the error queue.
  const unsigned long code = ok ? 0 : ERR_peek_last_error();
  if (!ok) ERR_clear_error();
  begin();
  if (!ok) throw DigestException("SHA-256 falhou.", Step::Hash, static_cast<long long>(code));
  return out;
}

// An empty input skips the loop and yields the digest of the empty message.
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
    // High half first, with leading zeros kept: 0x0A gives "0a".
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace orvek
