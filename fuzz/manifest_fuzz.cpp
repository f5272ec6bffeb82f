// Outside bytes as a signed update manifest and as a stored sequence record.
// Refusals are droid exceptions; nothing is ever accepted unsigned.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "droid/data/codec.h"
#include "droid/data/io.h"
#include "droid/lang/exceptions.h"
#include "game/net/Updater.h"

namespace {

struct Setup {
  Setup() {
    EVP_PKEY* key = EVP_RSA_gen(3072);
    unsigned char* der = nullptr;
    const int n = i2d_PUBKEY(key, &der);
    orvek::Updater::setUpdateKeyForTesting(
        droid::Base64::encode(std::vector<uint8_t>(der, der + n), false, true));
    OPENSSL_free(der);
    EVP_PKEY_free(key);
    folder = (std::filesystem::temp_directory_path() / "orvek-manifest-fuzz").string();
    std::filesystem::create_directories(folder);
  }
  std::string folder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  static orvek::Updater updater(droid::File(setup.folder), "https://h",
                                std::make_shared<orvek::PassThroughTranslator>());
  const std::vector<uint8_t> bytes(data, data + size);
  try {
    updater.verify(bytes);
    std::abort();  // no key but the fresh one signed anything
  } catch (const droid::Throwable&) {
  }
  const droid::File record(updater.updates(), "fuzz-record.json");
  droid::Files::write(record, bytes);
  try {
    if (updater.trustedSequence(record) <= 0) std::abort();
  } catch (const droid::Throwable&) {
  }
  return 0;
}
