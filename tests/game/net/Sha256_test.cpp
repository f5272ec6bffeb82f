/*
 * Checks SHA-256 against known digests, in one call and in pieces, and pins the build constants.
 */
#include "game/net/Sha256.h"

#include <gtest/gtest.h>

#include "game/net/BuildInfo.h"
#include "game/net/Updater.h"

namespace orvek {
namespace {

std::string hexOf(const std::vector<uint8_t>& d) { return Updater::hex(d); }

TEST(MessageDigest, StandardDigests) {
  EXPECT_EQ(hexOf(MessageDigest::sha256({})),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hexOf(MessageDigest::sha256({'a', 'b', 'c'})),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(MessageDigest, PiecesDigestAndRestart) {
  const std::vector<uint8_t> data = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  MessageDigest md;
  // Offsets 0 to 2 and then 3 to 7 cover all eight bytes; the calls between them, with lengths 0
  // and -1, must add nothing.
  md.update(data.data(), 0, 3);
  md.update(data.data(), 5, 0);
  md.update(data.data(), 5, -1);
  md.update(data.data(), 3, 5);
  EXPECT_EQ(md.digest(), MessageDigest::sha256(data));
  // digest() starts over, so a second call gives the digest of empty input.
  EXPECT_EQ(md.digest(), MessageDigest::sha256({}));
}

TEST(BuildInfo, Constants) {
  EXPECT_EQ(BuildInfo::VERSION, "1.0.74");
  EXPECT_EQ(BuildInfo::CODE, 70);
  EXPECT_EQ(BuildInfo::PLATFORM, "linux");
  EXPECT_EQ(BuildInfo::USER_AGENT, "OrvekDevizu-Linux/1.0.74");
}

}  // namespace
}  // namespace orvek
