#include "droid/content/openssl_once.h"

#include <openssl/crypto.h>

#include <mutex>

namespace droid {

void openSslOnce() {
  static std::once_flag once;
  std::call_once(once, [] { OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); });
}

namespace {

// A binary that links this file starts OpenSSL before main, ahead of any other
// library's first call.
[[gnu::constructor]] void startOpenSsl() { openSslOnce(); }

}  // namespace

}  // namespace droid
