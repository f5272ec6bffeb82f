/*
 * Seals and opens small byte strings with AES-256-GCM under a key file that is made when first
 * needed. Sealing loads the key or makes one, draws a fresh nonce, and writes nonce, ciphertext
 * and tag into one vector; opening splits that vector again and lets the tag decide whether the
 * plaintext may leave. Both directions build the additional data through the same helper, so a
 * change there makes existing blobs unreadable. Key bytes live in a stack buffer and are wiped as
 * soon as the cipher context has taken them.
 */
#include "droid/content/data_protection.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "droid/content/context.h"
#include "droid/content/openssl_once.h"
#include "droid/data/io.h"
#include "droid/lang/system.h"

namespace droid {

namespace {

// Both the cipher's key length and the exact length of the key file; with another value, existing
// key files would count as damaged.
constexpr size_t KEY_SIZE = 32;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Takes the oldest error of this thread's OpenSSL queue and drops the rest, so that a later
// failure does not report a stale code. Gives 0 when the queue is empty.
unsigned long sslCode() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  return code;
}

// The additional data: the description as UTF-16LE, then the entropy.
std::vector<uint8_t> associated(const std::u16string& description,
                                const std::vector<uint8_t>& entropy) {
  std::vector<uint8_t> out;
  out.reserve(description.size() * 2 + entropy.size());
  for (char16_t unit : description) {
    // Low byte first by arithmetic, so the result does not depend on the machine's byte order:
    // description "Hi" with entropy {7} gives 48 00 69 00 07 in hex.
    out.push_back(static_cast<uint8_t>(unit & 0xFF));
    out.push_back(static_cast<uint8_t>(unit >> 8));
  }
  out.insert(out.end(), entropy.begin(), entropy.end());
  return out;
}

// Reads exactly KEY_SIZE bytes of the key file; false when it is missing.
// A file of another size is a damaged key.
bool readKey(const std::string& path, uint8_t* key) {
  // With O_NOFOLLOW a symbolic link at this path makes the open fail with ELOOP, which is reported
  // as a Failure and not as a missing key.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    throw DataProtection::Failure("The seal key cannot be read", static_cast<unsigned long>(errno));
  }
  size_t have = 0;
  uint8_t extra = 0;
  int error = 0;
  while (have < KEY_SIZE) {
    const ssize_t n = ::read(fd, key + have, KEY_SIZE - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A read of 0 means the file ended early: a 20-byte file gives 20, then 0, and ends as
      // EINVAL.
      error = n < 0 ? errno : EINVAL;
      break;
    }
    have += static_cast<size_t>(n);
  }
  // Probes for a byte past the key. Only a clean end of file (0) passes; a 33-byte file returns 1
  // here and is refused.
  if (error == 0 && ::read(fd, &extra, 1) != 0) error = EINVAL;
  ::close(fd);
  if (error != 0) {
    DataProtection::wipe(key, KEY_SIZE);
    throw DataProtection::Failure("The seal key is damaged", static_cast<unsigned long>(error));
  }
  return true;
}

// Writes a new random key under a temporary name with the rights 0600 and
// moves it into place, so that a reader never sees half a key.
void makeKey(const std::string& path, uint8_t* key) {
  if (!DataProtection::random(key, KEY_SIZE)) {
    throw DataProtection::Failure("The random generator failed", sslCode());
  }
  // The temporary name lies in the same folder, so the rename stays on one file system and is
  // atomic. The unlink clears a leftover of an interrupted run, which O_EXCL would otherwise
  // refuse.
  const std::string next = path + ".next";
  ::unlink(next.c_str());
  const int fd = ::open(next.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    // Saved first, because the calls that follow may change errno.
    const int error = errno;
    DataProtection::wipe(key, KEY_SIZE);
    throw DataProtection::Failure("The seal key cannot be made", static_cast<unsigned long>(error));
  }
  size_t done = 0;
  int error = 0;
  while (done < KEY_SIZE) {
    const ssize_t n = ::write(fd, key + done, KEY_SIZE - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The bytes must be on disk before the rename, or a crash could leave the final name pointing at
  // an incomplete key.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  ::close(fd);
  if (error == 0 && ::rename(next.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(next.c_str());
    DataProtection::wipe(key, KEY_SIZE);
    throw DataProtection::Failure("The seal key cannot be written",
                                  static_cast<unsigned long>(error));
  }
}

}  // namespace

// Also creates the folder, so that makeKey has a place to write; a folder that could not be made
// shows up when the file is opened.
std::string DataProtection::keyPath() {
  const std::string files = detail::dataDir() + "/files";
  core::makePrivateFolders(files);
  return files + "/.seal-key";
}

bool DataProtection::random(uint8_t* buffer, size_t length) {
  if (length == 0) return true;
  openSslOnce();
  return RAND_bytes(buffer, static_cast<int>(length)) == 1;
}

void DataProtection::wipe(void* data, size_t length) {
  if (data != nullptr && length > 0) OPENSSL_cleanse(data, length);
}

std::vector<uint8_t> DataProtection::protect(const std::vector<uint8_t>& data,
                                             const std::u16string& description,
                                             const std::vector<uint8_t>& entropy) {
  openSslOnce();
  uint8_t key[KEY_SIZE];
  const std::string path = keyPath();
  bool have = false;
  try {
    have = readKey(path, key);
  } catch (const Failure&) {
    // A damaged key cannot open anything sealed under it: replace it.
    have = false;
  }
  if (!have) makeKey(path, key);

  // Sized for the whole blob at once: 5 bytes of data give 12 + 5 + 16 = 33, and empty data still
  // gives 28.
  std::vector<uint8_t> out(NONCE + data.size() + TAG);
  // The nonce must be new for each blob: GCM loses both secrecy and authenticity when a nonce
  // repeats under one key.
  if (!random(out.data(), NONCE)) {
    wipe(key, KEY_SIZE);
    throw Failure("The random generator failed", sslCode());
  }
  const std::vector<uint8_t> aad = associated(description, entropy);
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int length = 0;
  // The order matters: choose the cipher, set the nonce length, and only then hand over key and
  // nonce.
  bool ok = ctx &&
            EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NONCE, nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key, out.data()) == 1;
  wipe(key, KEY_SIZE);
  // A null output pointer tells OpenSSL that these bytes are authenticated only, not encrypted.
  // They must go in before the data.
  ok = ok && (aad.empty() || EVP_EncryptUpdate(ctx.get(), nullptr, &length, aad.data(),
                                               static_cast<int>(aad.size())) == 1);
  int written = 0;
  if (ok && !data.empty()) {
    ok = EVP_EncryptUpdate(ctx.get(), out.data() + NONCE, &length, data.data(),
                           static_cast<int>(data.size())) == 1;
    written = length;
  }
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), out.data() + NONCE + written, &length) == 1;
  // The tag exists only after the final step, which itself adds no bytes in GCM mode.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TAG,
                                 out.data() + NONCE + data.size()) == 1;
  if (!ok) {
    wipe(out);
    throw Failure("The data could not be sealed", sslCode());
  }
  return out;
}

std::vector<uint8_t> DataProtection::unprotect(const std::vector<uint8_t>& sealed,
                                               const std::u16string& description,
                                               const std::vector<uint8_t>& entropy) {
  openSslOnce();
  // 28 bytes is the blob of empty data. Anything shorter would make the unsigned subtraction for
  // the ciphertext size wrap around.
  if (sealed.size() < static_cast<size_t>(NONCE + TAG)) {
    throw Failure("The sealed data is too short", static_cast<unsigned long>(EINVAL));
  }
  uint8_t key[KEY_SIZE];
  // Unlike protect, a missing key is not made here: a new key could not open an existing blob.
  if (!readKey(keyPath(), key)) {
    throw Failure("The seal key is missing", static_cast<unsigned long>(ENOENT));
  }
  const size_t size = sealed.size() - NONCE - TAG;
  std::vector<uint8_t> out(size);
  std::vector<uint8_t> tag(sealed.end() - TAG, sealed.end());
  const std::vector<uint8_t> aad = associated(description, entropy);
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int length = 0;
  bool ok = ctx &&
            EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NONCE, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key, sealed.data()) == 1;
  wipe(key, KEY_SIZE);
  ok = ok && (aad.empty() || EVP_DecryptUpdate(ctx.get(), nullptr, &length, aad.data(),
                                               static_cast<int>(aad.size())) == 1);
  int written = 0;
  if (ok && size > 0) {
    ok = EVP_DecryptUpdate(ctx.get(), out.data(), &length, sealed.data() + NONCE,
                           static_cast<int>(size)) == 1;
    written = length;
  }
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TAG, tag.data()) == 1;
  // The tag is checked here: any change of key, nonce, data, description
  // or entropy fails.
  ok = ok && EVP_DecryptFinal_ex(ctx.get(), out.data() + written, &length) == 1;
  if (!ok) {
    // The update step has already written plaintext that the tag did not confirm, so it is wiped
    // before the throw.
    wipe(out);
    const unsigned long code = sslCode();
    // A tag mismatch can leave OpenSSL's error queue empty; EBADMSG then stands in for the code 0.
    throw Failure("The sealed data cannot be opened", code != 0 ? code : EBADMSG);
  }
  return out;
}

}  // namespace droid
