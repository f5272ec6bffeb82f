/*
 * Seals small secrets and opens them again, checking that description, entropy, sealed bytes and
 * key file all have to match. The key lives in a file that the tests inspect, delete and damage
 * directly, so they share that state with each other. A blob can be opened only while the key that
 * sealed it is in place.
 */
#include "droid/content/data_protection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "droid/data/io.h"

namespace {

using droid::DataProtection;

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(DataProtection, SealsAndOpensWithTheSameDescriptionAndEntropy) {
  const std::vector<uint8_t> sealed =
      DataProtection::protect(bytes("segredo"), u"desc", bytes("e"));
  // nonce + ciphertext + tag
  EXPECT_EQ(sealed.size(), 12u + 7u + 16u);
  EXPECT_EQ(DataProtection::unprotect(sealed, u"desc", bytes("e")), bytes("segredo"));
  // Two seals of the same data differ (a fresh nonce each time).
  EXPECT_NE(DataProtection::protect(bytes("segredo"), u"desc", bytes("e")), sealed);
  // The empty secret seals too.
  EXPECT_TRUE(DataProtection::unprotect(DataProtection::protect({}, u"", {}), u"", {}).empty());

  struct stat st {};
  // Sealing above has created the key file. It holds 32 bytes and only its owner may read or write
  // it.
  ASSERT_EQ(::stat(DataProtection::keyPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
}

TEST(DataProtection, EveryChangeFailsToOpen) {
  const std::vector<uint8_t> sealed = DataProtection::protect(bytes("abc"), u"desc", bytes("e1"));
  struct Case {
    const char* what;
    std::vector<uint8_t> blob;
    std::u16string description;
    std::vector<uint8_t> entropy;
  };
  std::vector<Case> cases;
  cases.push_back({"other entropy", sealed, u"desc", bytes("e2")});
  // Differs from the original in the case of one letter.
  cases.push_back({"other description", sealed, u"Desc", bytes("e1")});
  // One position in each part of the blob: byte 0 is in the nonce, byte 12 is the first of the
  // ciphertext and the last byte is in the tag.
  for (size_t at : {size_t{0}, size_t{12}, sealed.size() - 1}) {
    std::vector<uint8_t> changed = sealed;
    changed[at] ^= 1;
    cases.push_back({"a flipped byte", changed, u"desc", bytes("e1")});
  }
  // One byte less than a nonce and a tag need together (12 + 16 = 28), so no valid blob can be
  // this short.
  cases.push_back({"too short", std::vector<uint8_t>(27), u"desc", bytes("e1")});
  for (const Case& c : cases) {
    EXPECT_THROW(DataProtection::unprotect(c.blob, c.description, c.entropy),
                 droid::GeneralSecurityException)
        << c.what;
  }
}

TEST(DataProtection, ALostKeyFailsAndADamagedOneIsReplacedOnSeal) {
  const std::vector<uint8_t> sealed = DataProtection::protect(bytes("abc"), u"d", {});
  const std::string key = DataProtection::keyPath();
  std::filesystem::remove(key);
  try {
    DataProtection::unprotect(sealed, u"d", {});
    ADD_FAILURE() << "opened without a key";
  } catch (const droid::GeneralSecurityException& e) {
    EXPECT_STREQ(e.javaName(), "java.security.GeneralSecurityException");
  }
  // Five bytes where 32 are needed: opening fails on such a key, and the next seal puts a usable
  // one in its place.
  droid::Files::write(droid::File(key), bytes("short"));
  EXPECT_THROW(DataProtection::unprotect(sealed, u"d", {}), droid::GeneralSecurityException);
  const std::vector<uint8_t> again = DataProtection::protect(bytes("xyz"), u"d", {});
  EXPECT_EQ(DataProtection::unprotect(again, u"d", {}), bytes("xyz"));
}

}  // namespace
